#pragma once
// A session's state around one drawing, for tests of the drawing's edits: the
// head, its index, the presentation, the open gesture and the scope path.

#include <string>
#include <utility>
#include <vector>

#include "editor/drawing/drawing.hpp"
#include "editor/tests/edit_fixture.hpp"

namespace tavrendol::editor::edit_testing {

struct Session {
  Document head;
  DocIndex index;
  widget::drawing::Presentation presentation;
  widget::drawing::Gesture gesture;
  std::vector<BlockId> path;

  explicit Session(Document doc, bool read_only = false, std::vector<BlockId> scope = {})
      : head(std::move(doc)),
        index(DocIndex::of(head)),
        gesture(widget::drawing::Gesture::open(edit::describe::Label::verb("Edit"), read_only)),
        path(std::move(scope)) {}

  widget::drawing::Drawing drawing() {
    return widget::drawing::Drawing::make(head, index, path, presentation, gesture);
  }
  std::vector<std::string> ops() const { return narrated(gesture.builder); }
  const Document& predicted() const { return gesture.staged ? gesture.staged->document : head; }
};

}  // namespace tavrendol::editor::edit_testing
