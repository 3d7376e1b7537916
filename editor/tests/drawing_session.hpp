#pragma once
// A session's state around one drawing, for tests of the drawing's edits: the
// head, its index, the presentation, the open gesture (named by a verb, which
// must be static text) and the scope path.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/drawing/drawing.hpp"
#include "editor/tests/edit_fixture.hpp"
#include "editor/tests/scope_fixture.hpp"

namespace tavrendol::editor::edit_testing {

struct Session : testing::Presented {
  explicit Session(Document document, bool read_only = false, std::vector<BlockId> scope = {},
                   std::string_view verb = "Edit")
      : Presented(std::move(document), std::move(scope),
                  present::Gesture::open(edit::Label::verb(verb), read_only)) {}

  std::vector<std::string> ops() const { return narrated(gesture.builder); }
  const Document& predicted() const { return gesture.staged ? gesture.staged->document : head; }
};

}  // namespace tavrendol::editor::edit_testing
