#pragma once
// Which revisions stand: the chain of states that undo walks back through and
// redo walks forward through. Undo and redo never move the history backwards;
// each restores earlier content as a new revision, and the trail remembers
// which revision that step took back or replayed.

#include <cstdint>
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "doc/rev.hpp"

namespace tavrendol::doc {

// One step on a stack: the revision the step produced (the name by which it
// is undone or redone) and the top just before it (the revision whose content
// the step replaced).
struct Entry {
  Rev rev;
  Rev previous;
  friend constexpr bool operator==(Entry, Entry) = default;
};

// The kind of a recorded step.
enum class TrailStep : std::uint8_t {
  Edit,
  Undo,
  Redo,
};

namespace undo_refusal {
struct Spent {
  friend constexpr bool operator==(Spent, Spent) = default;
};
// The step names another revision than the one on top of its stack.
struct Stale {
  Rev top;
  friend constexpr bool operator==(Stale, Stale) = default;
};
}  // namespace undo_refusal

// Why an undo or redo step cannot be taken.
struct UndoRefusal {
  std::variant<undo_refusal::Spent, undo_refusal::Stale> value;

  // "nothing stands ready to be taken back", or
  // "the step names a rev this trail no longer holds on top (Rev(7))"
  std::string message() const;

  friend bool operator==(const UndoRefusal&, const UndoRefusal&) = default;
};

// Spent, or Stale { top: Rev(7) }
std::string debug_string(const UndoRefusal& refusal);

// Its owner sets the starting state; a fresh trail stands at revision 0.
struct Trail {
  std::vector<Entry> undo;  // oldest first; the last entry is the top
  std::vector<Entry> redo;  // oldest first; the last entry is the top
  Rev top;                  // the revision whose content is on view

  // Records step `rev` of the given kind. An undo or redo also names the
  // revision it takes back or replays; an edit ignores `named`.
  void record(Rev rev, TrailStep step, Rev named);

  // The step that undoing (forward false) or redoing `named` would take: the
  // top entry of its stack, whose `previous` revision holds the content to
  // restore. Refused when the stack is empty or its top names another rev.
  std::expected<Entry, UndoRefusal> ready(Rev named, bool forward) const;

  // The standing revisions in history order: what each undoable step
  // replaced, oldest first, then the top, then what each redoable step
  // replaced, newest first.
  std::vector<Rev> standings() const;

  friend bool operator==(const Trail&, const Trail&) = default;
};

}  // namespace tavrendol::doc
