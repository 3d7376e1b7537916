#include "editor/widget/reconstruct.hpp"

#include <algorithm>
#include <limits>

namespace tavrendol::editor::widget {

namespace {

using doc::Waypoint;
using model::RouteEdge;
using router::Block;
using router::Point;

using router::AxisSpan;

// The blocks on a line given in 64 bits; none off the 32-bit range.
std::span<const std::uint32_t> on_line(const router::AxisRuns& runs, std::int64_t line) noexcept {
  if (line < std::numeric_limits<std::int32_t>::min() || line > std::numeric_limits<std::int32_t>::max()) return {};
  return runs.at(static_cast<std::int32_t>(line));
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
  std::span<const std::uint32_t> skip;
  for (const Obstacles* layer = this; layer != nullptr; layer = layer->under.get()) {
    std::span<const std::uint32_t> candidates;
    if (from.y == to.y) {
      candidates = layer->rows.at(from.y);
    } else if (from.x == to.x) {
      candidates = layer->cols.at(from.x);
    } else {
      return false;
    }
    for (std::uint32_t i : candidates) {
      if (!hidden_in(skip, i) && layer->blocks[i].edge_crossing(from, to)) return true;
    }
    skip = layer->hidden;
  }
  return false;
}

bool Obstacles::hugs(Point from, Point to) const noexcept {
  const bool horizontal = from.y == to.y;
  if (!horizontal && from.x != to.x) return false;
  const std::int64_t line = horizontal ? from.y : from.x;
  std::span<const std::uint32_t> skip;
  for (const Obstacles* layer = this; layer != nullptr; layer = layer->under.get()) {
    const router::AxisRuns& runs = horizontal ? layer->rows : layer->cols;
    for (std::int64_t l = line - 1; l <= line + 1; ++l) {
      for (std::uint32_t i : on_line(runs, l)) {
        if (!hidden_in(skip, i) && layer->blocks[i].hugs_wire(from, to, 1)) return true;
      }
    }
    skip = layer->hidden;
  }
  return false;
}

bool Obstacles::inside(Point p) const noexcept {
  std::span<const std::uint32_t> skip;
  for (const Obstacles* layer = this; layer != nullptr; layer = layer->under.get()) {
    for (std::uint32_t i : layer->rows.at(p.y)) {
      const Block& b = layer->blocks[i];
      if (!hidden_in(skip, i) && b.x0 <= p.x && p.x <= b.x1 && b.y0 <= p.y && p.y <= b.y1) return true;
    }
    skip = layer->hidden;
  }
  return false;
}

Corners corners_of(std::span<const Point> points) {
  Corners out;
  out.reserve(points.size());
  for (const Point& p : points) {
    if (!out.empty() && out.back() == p) continue;
    if (out.size() >= 2 && collinear(out[out.size() - 2], out.back(), p)) {
      out.back() = p;
      continue;
    }
    out.push_back(p);
  }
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

EdgeMap edges_of(std::span<const Point> corners) {
  EdgeMap edges;
  if (corners.size() < 2) return edges;
  edges.reserve(corners.size() - 1);
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) edges.push(RouteEdge{to_grid(corners[i]), to_grid(corners[i + 1])});
  return edges;
}

std::optional<Rebuilt> reconstruct_legs(std::span<const Waypoint> waypoints, RouteGeometry& geometry, Endpoints ends,
                                        const Obstacles& obstacles, bool tolerate_crossings,
                                        router::ClosedRouter* router) {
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

std::vector<Waypoint> promote_corners_to_waypoints(std::span<const Waypoint> waypoints, RouteGeometry& geometry) {
  const Corners corners = geometry_corners(geometry);
  geometry.edges = edges_of(corners);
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
