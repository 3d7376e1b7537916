#pragma once
// After a history step the session recalls a selection: the tool that shows
// it again, from candidate selections tried in order (typically the state
// landed on, then the one left). A candidate whose shapes, route or pins the
// step took away yields nothing and the next is tried; when none yields a
// tool, the select tool.

#include <span>

#include "editor/drawing/drawing.hpp"
#include "tools/history/undo_stack.hpp"
#include "tools/tool.hpp"

namespace tavrendol::tools::history {

Tool tool_for(const editor::drawing::DrawingView& drawing, std::span<const Selection> candidates);

}  // namespace tavrendol::tools::history
