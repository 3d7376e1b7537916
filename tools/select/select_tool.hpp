#pragma once
// The select tool: the session's initial tool, which picks what the pointer
// lands on and starts the matching selection, move or route.
// Until the tool is built, its frame paints the scope and asks for nothing.

#include <optional>
#include <vector>

#include "tools/frame.hpp"

namespace tavrendol::tools::select {

struct SelectTool {
};
std::optional<Transition> widget(SelectTool& tool, const Frame& frame);

}  // namespace tavrendol::tools::select
