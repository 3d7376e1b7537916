#pragma once
// What Store::write records.

#include <variant>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/rev.hpp"

namespace tavrendol::store::handle {

namespace change {
// A change the editor made; an undoable step.
struct Edit {
  doc::Commit commit;
  friend bool operator==(const Edit&, const Edit&) = default;
};
// One of the commits a new container starts with; it cannot be undone.
struct Seed {
  doc::Commit commit;
  // The document the commit was taken from (Document::creating_commit),
  // whose records the new revision then shares instead of copying; or none.
  // It need only outlive the write.
  const doc::Document* alike = nullptr;
  friend bool operator==(const Seed&, const Seed&) = default;
};
// Takes back the rev named.
struct Undo {
  doc::Rev rev;
  friend bool operator==(const Undo&, const Undo&) = default;
};
// Replays the rev named.
struct Redo {
  doc::Rev rev;
  friend bool operator==(const Redo&, const Redo&) = default;
};
}  // namespace change

using Change = std::variant<change::Edit, change::Seed, change::Undo, change::Redo>;

}  // namespace tavrendol::store::handle
