/*
 * Runs the add-label tool, whose small mode machine lives in `tool.mode`: NOTHING, HOVERED or
 * MIDPOINT. Each frame resets the mode to NOTHING and sets it again only if the frame keeps it.
 * `route_hit` finds the route under the pointer, and `route_midpoint` finds the point halfway
 * along a course's length. `add_label` adds the label and, for a wire's first label, goes on to
 * naming the route.
 */
#include "tools/route/route_labels.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "editor/widget/display.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/scene.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::route {

using doc::RouteId;
using editor::drawing::Drawing;
using editor::drawing::DrawingView;
using paint::PointerKind;

namespace {

namespace mode = editor::render::route_mode;

// The route hook: the hovered route highlighted, when there is one.
void render_all(const DrawingView& drawing, const editor::model::Style& style, std::optional<RouteId> hovered) {
  // With nothing hovered, the scene is rendered plainly.
  if (!hovered) return editor::widget::render(drawing, style);
  editor::widget::DrawingPasses(drawing)
      .route_mode([r = *hovered](RouteId id) { return id == r ? editor::render::RouteMode{mode::Highlighted{}} : editor::render::RouteMode{mode::Normal{}}; })
      .draw(style);
}

}  // namespace

std::optional<Transition> widget(AddRouteLabel& tool, const Frame& frame) {
  frame.recording.set_pointer_hint(pointer_hint::CREATE);
  Drawing& drawing = frame.drawing;
  const editor::model::Style& style = frame.style;
  const paint::Interaction& in = frame.interaction;
  const geom::Pos2 pos = in.pos();
  // Any branch that does not set the mode again leaves it at NOTHING; for example, a hover in
  // HOVERED mode over empty space drops the highlight from the next frame.
  const std::uint32_t mode = std::exchange(tool.mode, AddRouteLabel::NOTHING);
  std::optional<Transition> transition;

  if (mode == AddRouteLabel::HOVERED) {
    render_all(drawing, style, tool.route);
    if (in.kind == PointerKind::Click) {
      // A click just off the wire still labels the one hovered last.
      const RouteId route = route::route_hit(drawing, pos).value_or(tool.route);
      transition = route::add_label(drawing, route, style, pos);
    } else if (in.kind == PointerKind::Hover) {
      if (const std::optional<RouteId> route = route::route_hit(drawing, pos)) {
        tool.mode = AddRouteLabel::HOVERED;
        tool.route = *route;
      }
    } else {
      // Other pointer kinds keep the hovered route without another hit test.
      tool.mode = AddRouteLabel::HOVERED;
    }
  } else if (mode == AddRouteLabel::MIDPOINT) {
    // MIDPOINT labels the tool's route once, at half its course length. Without a course or
    // midpoint no label is added, and the mode still falls back to NOTHING.
    if (const auto geometry = drawing.route_geometry(tool.route)) {
      const std::vector<geom::Pos2> points = geometry->points();
      if (const std::optional<geom::Pos2> middle = route::route_midpoint(points))
        transition = route::add_label(drawing, tool.route, style, *middle);
    }
    render_all(drawing, style, std::nullopt);
  } else {
    std::optional<RouteId> hovered;
    if (in.kind == PointerKind::Hover) {
      hovered = route::route_hit(drawing, pos);
      if (hovered) {
        tool.mode = AddRouteLabel::HOVERED;
        tool.route = *hovered;
      }
    } else if (in.kind == PointerKind::Click) {
      if (const std::optional<RouteId> route = route::route_hit(drawing, pos))
        transition = route::add_label(drawing, *route, style, pos);
    }
    // Here the scene is rendered after the hit test, so a newly hovered route is highlighted in
    // the same frame.
    render_all(drawing, style, hovered);
  }
  return transition;
}

}  // namespace tavrendol::tools::route

namespace tavrendol::tools::route {

std::optional<RouteId> route_hit(const DrawingView& drawing, geom::Pos2 point) {
  namespace hit = editor::widget::hit_detail;
  // A point the hit helpers cannot use hits nothing.
  if (!hit::usable(point)) return std::nullopt;
  // Only the routes whose bounds hold the point can have an edge under it;
  // they come in the scope's order.
  for (const auto& [id, wire] : drawing.route_candidates(hit::point_rect(point))) {
    const auto geometry = drawing.route_geometry(id);
    // The first candidate in scope order with an edge under the point wins.
    if (geometry && geometry->hovered_edge(point)) return id;
  }
  return std::nullopt;
}

std::optional<geom::Pos2> route_midpoint(std::span<const geom::Pos2> points) {
  // An empty course has no midpoint, and a single point is its own midpoint.
  if (points.empty()) return std::nullopt;
  if (points.size() == 1) return points.front();
  float total = 0.0f;
  for (std::size_t i = 1; i < points.size(); ++i)
    total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  // For example, (0,0),(4,0),(4,6) has length 10, so rest is 5. The first segment takes 4, leaving
  // 1, which lands on the second segment at (4,1).
  float rest = total / 2.0f;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const geom::Pos2 a = points[i - 1];
    const geom::Pos2 b = points[i];
    const float h = std::hypot(b.x - a.x, b.y - a.y);
    if (rest <= h) {
      // A zero-length segment reached with nothing left lands on its start and avoids dividing by
      // zero.
      if (h == 0.0f) return a;
      return geom::Pos2{a.x + (b.x - a.x) * rest / h, a.y + (b.y - a.y) * rest / h};
    }
    rest -= h;
  }
  // Reached only when rounding leaves `rest` just above the last segment's length.
  return points.back();
}

Transition add_label(Drawing& drawing, RouteId route, const editor::model::Style& style, geom::Pos2 point) {
  const std::optional<editor::model::Wire> wire = drawing.find_wire(route);
  const std::optional<doc::RouteLabelId> label = drawing.add_route_label(route, point);
  // The wire is looked up before the label is added. Naming follows only when that lookup showed
  // no labels; otherwise, or when either step fails, the select tool follows.
  if (!wire || !label || !wire->labels.empty()) return Transition{select::SelectTool{}};
  if (std::optional<create::RenameRoute> naming = create::RenameRoute::new_with_route_and_label(drawing, route, *label, style))
    return Transition{std::move(*naming)};
  return Transition{select::SelectTool{}};
}

}  // namespace tavrendol::tools::route
