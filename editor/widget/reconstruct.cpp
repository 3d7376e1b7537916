#include "editor/widget/reconstruct.hpp"

#include <algorithm>
#include <limits>

namespace tavrendol::editor::widget {

using model::RouteGeometry;

namespace {

using doc::Waypoint;
using model::RouteEdge;
using router::Block;
using router::Point;

using router::AxisSpan;

// Whether visit(list) holds for the list of a run that covers any of the
// lines lo … hi, each such run visited once, found by one binary search.
template <class F>
bool any_run_over(const router::AxisRuns& runs, std::int64_t lo, std::int64_t hi, F&& visit) {
  const std::vector<std::int64_t>& bounds = runs.bounds;
  if (bounds.empty() || hi < bounds.front() || lo >= bounds.back()) return false;
  const std::int64_t first = std::max(lo, bounds.front());
  auto k = static_cast<std::size_t>(std::upper_bound(bounds.begin(), bounds.end(), first) - bounds.begin()) - 1;
  for (; k + 1 < bounds.size() && bounds[k] <= hi; ++k) {
    const std::uint32_t from = runs.offsets[k];
    const std::uint32_t to = runs.offsets[k + 1];
    if (visit(std::span<const std::uint32_t>(runs.indices).subspan(from, to - from))) return true;
  }
  return false;
}

// Collinear when (L − K) × (P − K) vanishes. The coordinates' differences
// span 33 bits, so their products are taken in 128 bits: in 64 they could
// wrap and call a bend straight.
bool collinear(Point k, Point l, Point p) noexcept {
  const __int128 lhs = static_cast<__int128>(std::int64_t{l.x} - k.x) * (std::int64_t{p.y} - k.y);
  const __int128 rhs = static_cast<__int128>(std::int64_t{l.y} - k.y) * (std::int64_t{p.x} - k.x);
  return lhs == rhs;
}

// Positions of locked waypoints, sorted for lookup.
std::vector<Point> locked_positions(std::span<const Waypoint> waypoints) {
  std::vector<Point> locked;
  for (const Waypoint& w : waypoints) {
    if (w.locked) locked.push_back(to_point(w.pos));
  }
  std::sort(locked.begin(), locked.end());
  return locked;
}

// The interior corners as waypoints, each locked when a locked input stood
// there; none for two corners or fewer.
std::vector<Waypoint> interior_waypoints(const Corners& corners, const std::vector<Point>& locked) {
  std::vector<Waypoint> out;
  if (corners.size() <= 2) return out;
  out.reserve(corners.size() - 2);
  for (std::size_t i = 1; i + 1 < corners.size(); ++i) {
    out.push_back(Waypoint{to_grid(corners[i]), std::binary_search(locked.begin(), locked.end(), corners[i])});
  }
  return out;
}

void write_course(RouteGeometry& geometry, const Corners& corners, Endpoints ends) {
  geometry.edges = edges_of(corners);
  geometry.start = to_grid(ends.from);
  geometry.end = to_grid(ends.to);
}

bool aligned(Point a, Point b) noexcept { return a.x == b.x || a.y == b.y; }

}  // namespace

namespace {

// Lists the blocks of every run by (begin, index) along the line and fills
// the prefix reach of their ends.
template <class Extent>
void order_by_begin(router::AxisRuns& runs, std::span<const Block> blocks, Extent extent,
                    std::vector<std::int64_t>& reach) {
  reach.resize(runs.indices.size());
  for (std::size_t k = 0; k < runs.offsets.size(); ++k) {
    const std::size_t first = runs.offsets[k];
    const std::size_t last = k + 1 < runs.offsets.size() ? runs.offsets[k + 1] : runs.indices.size();
    const auto begin = runs.indices.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = runs.indices.begin() + static_cast<std::ptrdiff_t>(last);
    std::sort(begin, end, [&](std::uint32_t a, std::uint32_t b) {
      const std::int64_t ba = extent(blocks[a]).first;
      const std::int64_t bb = extent(blocks[b]).first;
      return ba != bb ? ba < bb : a < b;
    });
    std::int64_t furthest = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = first; i < last; ++i) {
      furthest = std::max(furthest, extent(blocks[runs.indices[i]]).second);
      reach[i] = furthest;
    }
  }
}

std::pair<std::int64_t, std::int64_t> x_extent(const Block& b) noexcept { return {b.x0, b.x1}; }
std::pair<std::int64_t, std::int64_t> y_extent(const Block& b) noexcept { return {b.y0, b.y1}; }

// Whether f(i) holds for a block i of the run `on` (a list of `runs`) whose
// extent along the line may reach past `above` and begins before `below`;
// the others cannot meet the span between, and are skipped.
template <class Extent, class F>
bool any_between(const router::AxisRuns& runs, std::span<const std::int64_t> reach,
                 std::span<const std::uint32_t> on, std::span<const Block> blocks, Extent extent, std::int64_t above,
                 std::int64_t below, F&& f) {
  if (on.empty()) return false;
  const auto first = static_cast<std::size_t>(on.data() - runs.indices.data());
  const std::span<const std::int64_t> ends = reach.subspan(first, on.size());
  std::size_t i =
      static_cast<std::size_t>(std::upper_bound(ends.begin(), ends.end(), above) - ends.begin());
  for (; i < on.size() && extent(blocks[on[i]]).first < below; ++i) {
    if (f(on[i])) return true;
  }
  return false;
}

}  // namespace

Obstacles Obstacles::of(std::vector<Block> blocks) {
  std::vector<AxisSpan> rows;
  std::vector<AxisSpan> cols;
  rows.reserve(blocks.size());
  cols.reserve(blocks.size());
  for (const Block& b : blocks) {
    rows.push_back({b.y0, std::int64_t{b.y1} + 1});
    cols.push_back({b.x0, std::int64_t{b.x1} + 1});
  }
  Obstacles o;
  o.rows = router::AxisRuns::of(rows);
  o.cols = router::AxisRuns::of(cols);
  order_by_begin(o.rows, blocks, x_extent, o.row_reach);
  order_by_begin(o.cols, blocks, y_extent, o.col_reach);
  o.blocks = std::move(blocks);
  return o;
}

Obstacles Obstacles::over(std::shared_ptr<const Obstacles> under, std::vector<std::uint32_t> hidden,
                          std::vector<Block> blocks) {
  Obstacles o = of(std::move(blocks));
  std::sort(hidden.begin(), hidden.end());
  hidden.erase(std::unique(hidden.begin(), hidden.end()), hidden.end());
  o.under = std::move(under);
  o.hidden = std::move(hidden);
  return o;
}

namespace {

// Whether the index names a block of the layer that the layer above hides.
bool hidden_in(std::span<const std::uint32_t> hidden, std::uint32_t i) noexcept {
  return !hidden.empty() && std::binary_search(hidden.begin(), hidden.end(), i);
}

}  // namespace

bool Obstacles::blocked(Point from, Point to) const noexcept {
  const bool horizontal = from.y == to.y;
  if (!horizontal && from.x != to.x) return false;
  // Only a block overlapping the open span between the ends can block.
  const std::int64_t lo = horizontal ? std::min(from.x, to.x) : std::min(from.y, to.y);
  const std::int64_t hi = horizontal ? std::max(from.x, to.x) : std::max(from.y, to.y);
  std::span<const std::uint32_t> skip;
  for (const Obstacles* layer = this; layer != nullptr; layer = layer->under.get()) {
    auto crosses = [&](std::uint32_t i) {
      return !hidden_in(skip, i) && layer->blocks[i].edge_crossing(from, to).has_value();
    };
    const bool found = horizontal ? any_between(layer->rows, layer->row_reach, layer->rows.at(from.y), layer->blocks,
                                                x_extent, lo, hi, crosses)
                                  : any_between(layer->cols, layer->col_reach, layer->cols.at(from.x), layer->blocks,
                                                y_extent, lo, hi, crosses);
    if (found) return true;
    skip = layer->hidden;
  }
  return false;
}

bool Obstacles::hugs(Point from, Point to) const noexcept {
  const bool horizontal = from.y == to.y;
  if (!horizontal && from.x != to.x) return false;
  const std::int64_t line = horizontal ? from.y : from.x;
  // Only a block overlapping the open span between the ends can hug; a
  // segment of no length is tried against every block of its lines.
  const bool point = from == to;
  const std::int64_t lo = point ? std::numeric_limits<std::int64_t>::min()
                      : horizontal ? std::min(from.x, to.x)
                                   : std::min(from.y, to.y);
  const std::int64_t hi = point ? std::numeric_limits<std::int64_t>::max()
                      : horizontal ? std::max(from.x, to.x)
                                   : std::max(from.y, to.y);
  std::span<const std::uint32_t> skip;
  for (const Obstacles* layer = this; layer != nullptr; layer = layer->under.get()) {
    auto hugging = [&](std::uint32_t i) { return !hidden_in(skip, i) && layer->blocks[i].hugs_wire(from, to, 1); };
    // The test does not depend on which of the lines listed the block.
    const bool found =
        horizontal
            ? any_run_over(layer->rows, line - 1, line + 1,
                           [&](std::span<const std::uint32_t> on) {
                             return any_between(layer->rows, layer->row_reach, on, layer->blocks, x_extent, lo, hi,
                                                hugging);
                           })
            : any_run_over(layer->cols, line - 1, line + 1, [&](std::span<const std::uint32_t> on) {
                return any_between(layer->cols, layer->col_reach, on, layer->blocks, y_extent, lo, hi, hugging);
              });
    if (found) return true;
    skip = layer->hidden;
  }
  return false;
}

bool Obstacles::inside(Point p) const noexcept {
  std::span<const std::uint32_t> skip;
  for (const Obstacles* layer = this; layer != nullptr; layer = layer->under.get()) {
    auto holds = [&](std::uint32_t i) {
      const Block& b = layer->blocks[i];
      return !hidden_in(skip, i) && b.x0 <= p.x && p.x <= b.x1 && b.y0 <= p.y && p.y <= b.y1;
    };
    if (any_between(layer->rows, layer->row_reach, layer->rows.at(p.y), layer->blocks, x_extent,
                    std::int64_t{p.x} - 1, std::int64_t{p.x} + 1, holds)) {
      return true;
    }
    skip = layer->hidden;
  }
  return false;
}

namespace {

// corners_of into a buffer the caller reuses (cleared first).
void corners_into(std::span<const Point> points, Corners& out) {
  out.clear();
  out.reserve(points.size());
  for (const Point& p : points) {
    if (!out.empty() && out.back() == p) continue;
    if (out.size() >= 2 && collinear(out[out.size() - 2], out.back(), p)) {
      out.back() = p;
      continue;
    }
    out.push_back(p);
  }
}

}  // namespace

Corners corners_of(std::span<const Point> points) {
  Corners out;
  corners_into(points, out);
  return out;
}

Corners geometry_corners(const RouteGeometry& geometry) {
  std::vector<Point> points;
  points.reserve(geometry.edges.size() + 2);
  points.push_back(to_point(geometry.start));
  for (const auto& [id, edge] : geometry.edges) points.push_back(to_point(edge.to));
  points.push_back(to_point(geometry.end));
  return corners_of(points);
}

model::EdgeMap edges_of(std::span<const Point> corners) {
  model::EdgeMap edges;
  if (corners.size() < 2) return edges;
  edges.reserve(corners.size() - 1);
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) edges.push(RouteEdge{to_grid(corners[i]), to_grid(corners[i + 1])});
  return edges;
}

namespace {

// The rebuild on a built lattice or on windows of one alike: both answer a
// leg and take a wire's cost the same way.
template <class Router>
std::optional<Rebuilt> legs_on(std::span<const Waypoint> waypoints, RouteGeometry& geometry, Endpoints ends,
                               const Obstacles& obstacles, bool tolerate_crossings, Router* router) {
  // A waypoint buried in a block can only be reached through it; with a
  // lattice to route around, it is given up instead.
  const bool drop_buried = !tolerate_crossings && router != nullptr;
  std::vector<Point> points;
  points.reserve(waypoints.size() + 2);
  points.push_back(ends.from);
  for (const Waypoint& w : waypoints) {
    const Point p = to_point(w.pos);
    if (drop_buried && obstacles.inside(p)) continue;
    points.push_back(p);
  }
  points.push_back(ends.to);

  std::vector<Point> course;
  course.reserve(points.size());
  course.push_back(ends.from);
  std::optional<router::Heading> heading;
  bool fallback = false;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Point a = points[i];
    const Point b = points[i + 1];
    if (a == b) continue;
    if (aligned(a, b) && !obstacles.hugs(a, b) && (tolerate_crossings || !obstacles.blocked(a, b))) {
      course.push_back(b);
      heading = router::heading_of_move(a, b);
      continue;
    }
    if (router == nullptr) return std::nullopt;
    const router::RoutedLeg leg = router->route_leg(a, b, heading);
    if (leg.points.size() < 2) {
      course.push_back(b);
    } else {
      course.insert(course.end(), leg.points.begin() + 1, leg.points.end());
    }
    heading = leg.heading;
    fallback = fallback || leg.fallback;
  }

  const std::vector<Point> locked = locked_positions(waypoints);
  const Corners corners = corners_of(course);
  write_course(geometry, corners, ends);
  Rebuilt rebuilt{interior_waypoints(corners, locked), fallback};
  if (router != nullptr) {
    for (const auto& [id, edge] : geometry.edges) {
      router->add_wire_cost(to_point(edge.from), to_point(edge.to), router::costs::WIRE);
    }
  }
  return rebuilt;
}

}  // namespace

std::optional<Rebuilt> reconstruct_legs(std::span<const Waypoint> waypoints, RouteGeometry& geometry, Endpoints ends,
                                        const Obstacles& obstacles, bool tolerate_crossings,
                                        router::ClosedRouter* router) {
  return legs_on(waypoints, geometry, ends, obstacles, tolerate_crossings, router);
}

std::optional<Rebuilt> reconstruct_legs(std::span<const Waypoint> waypoints, RouteGeometry& geometry, Endpoints ends,
                                        const Obstacles& obstacles, bool tolerate_crossings,
                                        router::WindowRouter* router) {
  return legs_on(waypoints, geometry, ends, obstacles, tolerate_crossings, router);
}

bool rebuilds_as(std::span<const Waypoint> waypoints, const RouteGeometry& course, Endpoints ends,
                 const Obstacles& obstacles, std::vector<Point>& points, Corners& corners) {
  // The rebuild writes the anchors as start and end.
  if (course.start != to_grid(ends.from) || course.end != to_grid(ends.to)) return false;
  points.clear();
  points.reserve(waypoints.size() + 2);
  points.push_back(ends.from);
  for (const Waypoint& w : waypoints) points.push_back(to_point(w.pos));
  points.push_back(ends.to);
  // With every leg straight the rebuild's course is the points themselves
  // (a leg between equal points adds nothing, which reducing to corners
  // does as well), so it lays edges_of(corners_of(points)).
  corners_into(points, corners);
  const std::size_t edges = corners.size() < 2 ? 0 : corners.size() - 1;
  if (course.edges.size() != edges) return false;
  for (std::size_t i = 0; i < edges; ++i) {
    const auto& [id, edge] = course.edges.entry(i);
    if (id != i + 1 || edge.from != to_grid(corners[i]) || edge.to != to_grid(corners[i + 1])) return false;
  }
  // Every leg the rebuild would lay straight: without a router, any other
  // fails it.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const Point a = points[i];
    const Point b = points[i + 1];
    if (a == b) continue;
    if (!aligned(a, b) || obstacles.hugs(a, b)) return false;
  }
  return true;
}

std::vector<Waypoint> promote_corners_to_waypoints(std::span<const Waypoint> waypoints, RouteGeometry& geometry) {
  const Corners corners = geometry_corners(geometry);
  geometry.edges = edges_of(corners);
  return interior_waypoints(corners, locked_positions(waypoints));
}

std::optional<std::vector<Waypoint>> corners_as_waypoints(std::span<const Waypoint> waypoints,
                                                          const RouteGeometry& geometry, Corners& corners) {
  // geometry_corners into the caller's buffer, point by point.
  corners.clear();
  corners.reserve(geometry.edges.size() + 2);
  auto add = [&](Point p) {
    if (!corners.empty() && corners.back() == p) return;
    if (corners.size() >= 2 && collinear(corners[corners.size() - 2], corners.back(), p)) {
      corners.back() = p;
      return;
    }
    corners.push_back(p);
  };
  add(to_point(geometry.start));
  for (const auto& [id, edge] : geometry.edges) add(to_point(edge.to));
  add(to_point(geometry.end));
  const std::size_t edges = corners.size() < 2 ? 0 : corners.size() - 1;
  if (geometry.edges.size() != edges) return std::nullopt;
  for (std::size_t i = 0; i < edges; ++i) {
    const auto& [id, edge] = geometry.edges.entry(i);
    if (id != i + 1 || edge.from != to_grid(corners[i]) || edge.to != to_grid(corners[i + 1])) return std::nullopt;
  }
  return interior_waypoints(corners, locked_positions(waypoints));
}

void reconstruct_corners_direct(std::span<const Point> corners, RouteGeometry& geometry, Endpoints ends) {
  std::vector<Point> points;
  points.reserve(corners.size() + 2);
  points.push_back(ends.from);
  points.insert(points.end(), corners.begin(), corners.end());
  points.push_back(ends.to);

  std::vector<Point> course;
  course.reserve(2 * points.size());
  course.push_back(ends.from);
  const std::size_t pairs = points.size() - 1;
  for (std::size_t i = 0; i < pairs; ++i) {
    const Point a = points[i];
    const Point b = points[i + 1];
    if (a == b) continue;
    if (!aligned(a, b)) {
      // Leave the start along its row; arrive at the end along its column;
      // in between, keep going the way the last segment went.
      bool vertical_first = false;
      if (i != 0) {
        const std::size_t n = course.size();
        const bool last_vertical = n >= 2 && course[n - 2].x == course[n - 1].x && course[n - 2].y != course[n - 1].y;
        vertical_first = last_vertical || i + 1 == pairs;
      }
      course.push_back(vertical_first ? Point{a.x, b.y} : Point{b.x, a.y});
    }
    course.push_back(b);
  }
  write_course(geometry, corners_of(course), ends);
}

}  // namespace tavrendol::editor::widget
