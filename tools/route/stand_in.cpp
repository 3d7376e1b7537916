// Stand-in frames of the routing tools, until they are built: each paints the scope
// and asks for nothing. Delete this file with the commit that builds them.

#include "editor/widget/display.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::route {

namespace {

// Paints the scene and returns no transition, so the active tool stays as it is on every frame.
std::optional<Transition> paint_only(const Frame& frame) {
  editor::widget::display::render(frame.drawing, frame.style);
  return std::nullopt;
}

}  // namespace

// The tool starts already in its routing phase: the first field is left empty, and the route is
// anchored at `anchor` from pin `start`. `return_to_select` is set so that the tool is marked to
// go back to selection.
RouteTool RouteTool::starting_at(PinId start, geom::Pos2 anchor) {
  RouteTool tool;
  tool.phase = route_phase::Routing{{}, anchor, start};
  tool.return_to_select = true;
  return tool;
}

// No edit-route tool is ever made here; every call gives nothing.
std::optional<EditRoute> EditRoute::drag_from(const Drawing&, RouteId, geom::Pos2) { return std::nullopt; }

std::optional<RouteId> EditRoute::route() const noexcept {
  // Any state alternative that has a `route` member yields that route. Alternatives without one
  // yield nothing.
  return std::visit(
      [](const auto& s) -> std::optional<RouteId> {
        if constexpr (requires { s.route; }) {
          return s.route;
        } else {
          return std::nullopt;
        }
      },
      state);
}

// Only the edge and point drag states count as dragging.
bool EditRoute::dragging() const noexcept {
  return std::holds_alternative<edit_route_state::EdgeDrag>(state) ||
         std::holds_alternative<edit_route_state::PointDrag>(state);
}

std::optional<geom::Pos2> EditRoute::mark() const noexcept {
  // A mark exists only in the Selected state.
  if (const auto* s = std::get_if<edit_route_state::Selected>(&state)) return s->point;
  return std::nullopt;
}

std::optional<Transition> widget(RouteTool&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(EditRoute&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(AddRouteLabel&, const Frame& frame) { return paint_only(frame); }
void preview(EditRoute&, const Frame&) {}

// A route is offered for deletion only when one is known and no drag is running.
std::optional<Deletable> selection(const EditRoute& tool) {
  const std::optional<RouteId> route = tool.route();
  if (!route || tool.dragging()) return std::nullopt;
  return Deletable{editor::shape::deletable::Route{*route}};
}

}  // namespace tavrendol::tools::route
