#pragma once
// Drawing a new route from pin to pin through waypoints.
// Until the tool is built, its frame paints the scope and asks for nothing.

#include <optional>
#include <vector>

#include "tools/frame.hpp"

namespace tavrendol::tools::route {

struct RouteTool {
};
std::optional<Transition> widget(RouteTool& tool, const Frame& frame);

}  // namespace tavrendol::tools::route
