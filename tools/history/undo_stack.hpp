#pragma once
// The session's undo history of editing states, not of documents: each undo
// point records where the user was (the opened block path, the head
// revision, the document's pending name, the camera and the selection).
// Document revisions live in the document's trail; stepping this stack tells
// the session which revision and view to return to. Views that settle become
// points after a pause (see the undoer); edits and renames become points at
// once. The kernel calls `feed`, `edited` or `landed` once per frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/id.hpp"
#include "doc/rev.hpp"
#include "doc/trail.hpp"
#include "editor/model/deletable.hpp"
#include "geom/pos2.hpp"
#include "paint/vantage.hpp"
#include "tools/history/undoer.hpp"

namespace tavrendol::tools::history {

// What changed the view last; the texts label view steps.
enum class Cause : std::uint8_t {
  CameraMove = 0,
  ZoomToFit = 1,
  Focus = 2,
  ChangeOfScope = 3,
  Edit = 4,
  Rename = 5,
};

// "the camera move", "zoom to fit", "the focus", "the change of scope",
// "the edit", "the rename".
std::string_view label(Cause cause) noexcept;

// The active tool's selection, and for a route being edited (no drag under
// way) the world point at which it was picked.
struct Selection {
  editor::model::Deletable selected;
  std::optional<geom::Pos2> route_mark;
  friend bool operator==(const Selection&, const Selection&) = default;
};

// One undo point.
struct State {
  std::vector<doc::BlockId> path;
  std::optional<std::string> name;  // the document's pending name
  std::optional<Selection> selection;
  doc::Rev rev;
  paint::Vantage camera;
  Cause cause = Cause::CameraMove;

  // Whether two states stand at the same place: camera (exact float
  // equality, so a NaN never equals), path, revision and name. The
  // selection and the cause are not compared, so a selection change alone
  // never makes an undo point.
  friend bool operator==(const State& a, const State& b) noexcept {
    return a.camera.zoom == b.camera.zoom && a.camera.pan.x == b.camera.pan.x &&
           a.camera.pan.y == b.camera.pan.y && a.path == b.path && a.rev == b.rev && a.name == b.name;
  }
};

using StateUndoer = Undoer<State>;

class UndoStack {
 public:
  // An empty stack; a session builds its own with `reconstructed`.
  UndoStack() = default;

  // The stack a freshly opened session has: one undo point per standing of
  // the trail up to its top (each the given state at that revision), and
  // the standings after the top as redo points, the nearest last.
  static UndoStack reconstructed(const doc::Trail& trail, const State& state);

  // A frame that made no document change.
  void feed(Duration now, const State& state) { undoer_.feed_state(now, state); }
  // A frame whose gestures changed the document: both the state before and
  // the state after become points, in that order.
  void edited(Duration now, const State& before, const State& after);
  // A history step or a revision view landed here.
  void landed(const State& state) { undoer_.add_undo(state); }

  // Where an undo (redo) from `current` would land; the stack is unchanged.
  std::optional<State> peek(bool redo, const State& current) const;
  // Performs it: the state landed on, none when there was nothing to step.
  std::optional<State> step(bool redo, const State& current);

  const StateUndoer& undoer() const noexcept { return undoer_; }

 private:
  StateUndoer undoer_;
};

// A rename of the document, for the label of its history entry.
struct Rename {
  std::string from;
  std::string to;

  // "Rename document “plan.old” to “Notes”": the names without their last
  // extension.
  static std::string label(std::string_view from, std::string_view to);
};

}  // namespace tavrendol::tools::history
