#pragma once
// Editing one route: its selection, and dragging its corners and edges.
// Until the tool is built, its frame paints the scope and asks for nothing.

#include <optional>
#include <vector>

#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::route {

struct EditRoute {
  std::optional<RouteId> route;
  // Where the route was picked.
  geom::Pos2 mark;
  bool dragging = false;
  // The route picked at `mark`, no drag under way.
  static EditRoute on(RouteId route, geom::Pos2 mark) { return EditRoute{route, mark, false}; }
};
std::optional<Transition> widget(EditRoute& tool, const Frame& frame);
void preview(EditRoute& tool, const Frame& frame);
std::optional<Deletable> selection(const EditRoute& tool);

}  // namespace tavrendol::tools::route
