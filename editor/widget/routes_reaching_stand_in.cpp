// STAND-IN for the router's rebuild of a scope's routes: delete this file
// when the routing widgets define `Drawing::reconstruct_routes_reaching` and
// `Drawing::route_reaches`. Until then a rebuilt course runs from the start
// pin's anchor through the waypoints to the end pin's anchor, each leg
// across first and then down (an L), with no search around obstacles.

#include <optional>
#include <variant>

#include "base/overloaded.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::widget::drawing {

namespace {

std::optional<geom::GridPoint> anchor(const Drawing& drawing, PinId pin) {
  const auto found = drawing.pin_on_shape(pin);
  if (!found) return std::nullopt;
  std::optional<geom::Pos2> at;
  if (const auto* block = std::get_if<BlockShape>(&found->first.value)) {
    at = block->anchor_point_with_rect(block->rect(), pin);
  } else if (const auto* port = std::get_if<shape::port::PortShape>(&found->first.value)) {
    const geom::Rect r = port->rect();
    const float y = (r.min.y + r.max.y) * 0.5f;
    at = port->faces_right() ? geom::Pos2{r.max.x + 15.0f, y} : geom::Pos2{r.min.x - 15.0f, y};
  }
  if (!at) return std::nullopt;
  return geom::GridPoint{units::to_grid(at->x), units::to_grid(at->y)};
}

}  // namespace

bool Drawing::route_reaches(RouteId route, const RouteReach& reach) const {
  return std::visit(
      base::Overloaded{
          [](const presentation::route_reach::All&) { return true; },
          [&](const presentation::route_reach::Only& only) { return only.routes.contains(route); },
          [&](const presentation::route_reach::Near& near) {
            if (near.routes.contains(route)) return true;
            const RouteGeometry* g = presentation_->route_geometry.find(route);
            // A route with no geometry yet counts as reaching, so a rebuild always gives it one.
            if (g == nullptr) return true;
            auto inside = [&](geom::GridPoint p) {
              const geom::Pos2 c = units::to_canvas(p);
              return near.rect.min.x <= c.x && c.x <= near.rect.max.x && near.rect.min.y <= c.y &&
                     c.y <= near.rect.max.y;
            };
            // Only end points are tested: the start, the end, and each edge's two ends. A leg that
            // crosses the rect with both ends outside does not reach it.
            if (inside(g->start) || inside(g->end)) return true;
            for (const auto& [_, edge] : g->edges) {
              if (inside(edge.from) || inside(edge.to)) return true;
            }
            return false;
          },
      },
      reach);
}

void Drawing::reconstruct_routes_reaching(const RouteReach& reach) {
  for (RouteId id : scope_route_ids()) {
    if (!route_reaches(id, reach)) continue;
    const auto* route = view().document.route(id);
    const auto from = anchor(*this, route->from);
    const auto to = anchor(*this, route->to);
    // When either pin has no anchor, the route keeps whatever geometry it already had.
    if (!from || !to) continue;
    RouteGeometry geometry;
    geometry.start = *from;
    geometry.end = *to;
    geom::GridPoint at = *from;
    // Each leg runs across to the target's column, then down or up to it. From (0,0) to (3,2) it
    // makes the edges (0,0)-(3,0) and (3,0)-(3,2). A zero-length side is not pushed, so aligned
    // points give one edge.
    auto leg = [&](geom::GridPoint next) {
      const geom::GridPoint corner{next.x, at.y};
      if (corner != at) geometry.edges.push({at, corner});
      if (next != corner) geometry.edges.push({corner, next});
      at = next;
    };
    for (const auto& waypoint : route->waypoints) leg(waypoint.pos);
    leg(*to);
    presentation_->route_geometry.set(id, std::move(geometry));
  }
}

}  // namespace tavrendol::editor::widget::drawing
