#include "editor/widget/auto_route.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "editor/model/units.hpp"

namespace tavrendol::editor::widget {

using model::RouteGeometry;

namespace {

using doc::Waypoint;
using model::RouteEdge;
using router::Point;
using widget::RouteRequest;

bool vertical_run(Point from, Point to) noexcept {
  return std::llabs(std::int64_t{to.x} - from.x) <= std::llabs(std::int64_t{to.y} - from.y);
}

std::int32_t shifted(std::int32_t v, std::int32_t by) noexcept {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{v} + by, INT32_MIN, INT32_MAX));
}

// A preview leg this many bare steps long that must go round something has
// a line table measured for its end before it is searched. Left to itself
// the router first tries such a leg plainly, then on its axis bounds, then
// on its landmarks, and measures a table only once all of them have grown
// large and given up: a straight run through the channel a dragged block
// now sits in expands every state along its length whose bound is below
// the detour's cost, thousands of states that are thrown away with each
// restart. The table is one pass over the lattice where the landmarks take
// one per landmark, and it counts the turns the detour must take, which no
// landmark does, so the search keeps close to the course it lays.
constexpr std::int64_t FAR_LEG_STEPS = 512;
// ... on a lattice no larger than this many nodes per step of the leg, so
// that measuring (a pass over every node) costs about what the searches it
// spares do. A lattice over a whole scope is left to the router's own
// triggers.
constexpr std::int64_t FAR_LEG_NODES_PER_STEP = 16;

std::int64_t bare_steps(Point a, Point b) noexcept {
  return std::llabs(std::int64_t{b.x} - a.x) + std::llabs(std::int64_t{b.y} - a.y);
}

// Measures a line table for the end of the request's first leg that is far
// and not a clear straight run, on the line across the leg's longer axis
// (as the router picks it for a leg that grows large). Measuring changes no
// leg's cost, only how many states the search takes to prove it. A router
// with its landmarks measured already is left as it is.
void measure_for_far_legs(const RouteRequest& request, router::ClosedRouter& router) {
  if (router.pending() || router.search_buffers().landmarks_ready) return;
  const auto nodes = static_cast<std::int64_t>(router.channels().lattice().nodes.size());
  auto far_and_bent = [&](Point from, Point to) {
    const std::int64_t steps = bare_steps(from, to);
    if (steps < FAR_LEG_STEPS || nodes > steps * FAR_LEG_NODES_PER_STEP) return false;
    const bool straight = (from.x == to.x) != (from.y == to.y);
    return !straight || router.is_wire_blocked(from, to) || router.wire_hugs_block(from, to);
  };
  Point from = request.start;
  std::optional<std::pair<Point, Point>> far;
  auto leg_to = [&](Point to) {
    if (!far && far_and_bent(from, to)) far = std::pair{from, to};
    from = to;
  };
  for (const widget::WaypointKey key : request.waypoints) leg_to(request.positions.at(key));
  leg_to(request.end);
  if (!far) return;
  const auto [a, b] = *far;
  const bool row = std::llabs(std::int64_t{b.y} - a.y) >= std::llabs(std::int64_t{b.x} - a.x);
  router.prepare_line_bound(b, row);
}

// Routes the request, writes the course into the geometry and places every
// new edge on the router on top of the legs the request placed.
bool route_into(const RouteRequest& request, RouteGeometry& geometry, Endpoints ends, router::ClosedRouter& router) {
  measure_for_far_legs(request, router);
  const widget::RoutedCourse course = request.route(router);
  geometry = geometry_from_points(course.points);
  geometry.start = widget::to_grid(ends.from);
  geometry.end = widget::to_grid(ends.to);
  for (const auto& [id, edge] : geometry.edges) {
    router.add_wire_cost(widget::to_point(edge.from), widget::to_point(edge.to), router::costs::WIRE);
  }
  return course.fallback;
}

RouteRequest request_between(Endpoints ends) {
  RouteRequest request;
  request.start = ends.from;
  request.end = ends.to;
  request.no_bump = false;
  return request;
}

}  // namespace

RouteGeometry geometry_from_points(std::span<const LegPoint> points) {
  RouteGeometry geometry;
  if (points.empty()) return geometry;
  geometry.start = widget::to_grid(points.front().at);
  geometry.end = widget::to_grid(points.back().at);

  // The run being grown: its tag, start and current end.
  const LegPoint* run_tag = nullptr;
  Point run_from;
  Point run_to;
  auto emit = [&] { geometry.edges.push(RouteEdge{widget::to_grid(run_from), widget::to_grid(run_to)}); };
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const LegPoint& a = points[i];
    const LegPoint& b = points[i + 1];
    // Where two legs meet the point is listed under both: no segment.
    if (!(a.leg == b.leg)) continue;
    if (run_tag != nullptr && run_tag->leg == a.leg && vertical_run(run_from, run_to) == vertical_run(a.at, b.at)) {
      run_to = b.at;
      continue;
    }
    if (run_tag != nullptr) emit();
    run_tag = &a;
    run_from = a.at;
    run_to = b.at;
  }
  if (run_tag != nullptr) emit();
  return geometry;
}

bool reroute_preview_closed(std::span<const Waypoint> waypoints, RouteGeometry& geometry, Endpoints ends,
                            GridOffset offset, router::ClosedRouter& router) {
  RouteRequest request = request_between(ends);
  request.waypoints.reserve(waypoints.size());
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    request.waypoints.push_back(i);
    request.positions.emplace(i, Point{shifted(waypoints[i].pos.x, offset.dx), shifted(waypoints[i].pos.y, offset.dy)});
  }
  return route_into(request, geometry, ends, router);
}

bool reroute_preview_excluding(std::span<const Waypoint> waypoints, RouteGeometry& geometry, Endpoints ends,
                               std::span<const std::size_t> dropped, router::ClosedRouter& router) {
  auto buried = [&](Point p) { return router.inside_block(p); };
  RouteRequest request = request_between(ends);
  std::vector<Point> kept;
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    const Point p = widget::to_point(waypoints[i].pos);
    if (std::find(dropped.begin(), dropped.end(), i) != dropped.end()) continue;
    if (buried(p)) continue;
    if (std::find(kept.begin(), kept.end(), p) != kept.end()) continue;
    kept.push_back(p);
    request.waypoints.push_back(i);
    request.positions.emplace(i, p);
  }
  return route_into(request, geometry, ends, router);
}

std::optional<std::size_t> hit_waypoint(std::span<const Waypoint> waypoints, float x, float y, float radius) {
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    const geom::Pos2 w = model::to_canvas(waypoints[i].pos);
    if (std::hypot(w.x - x, w.y - y) <= radius) return i;
  }
  return std::nullopt;
}

}  // namespace tavrendol::editor::widget
