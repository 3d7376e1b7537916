#pragma once
// Adding a label to a route.
// Until the tool is built, its frame paints the scope and asks for nothing.

#include <optional>
#include <vector>

#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::route {

struct AddRouteLabel {
  std::optional<RouteId> route;
  // Labelling this route.
  static AddRouteLabel labelling(RouteId route) { return AddRouteLabel{route}; }
};
std::optional<Transition> widget(AddRouteLabel& tool, const Frame& frame);

}  // namespace tavrendol::tools::route
