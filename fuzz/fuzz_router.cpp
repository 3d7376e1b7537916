// Builds a lattice from arbitrary bytes (blocks with moats, bare blocks,
// seeds and endpoints, coordinates up to the 32-bit bounds, NaN and infinite
// canvas values), then routes legs on it and adds them back as wires, with
// any amount. Nothing may fail: every leg runs from `from` to `to` in
// axis-parallel steps, a searched leg along lattice edges and ending with
// the heading of its last move.
//
// Between the legs it also routes whole courses through up to four
// waypoints and rebuilds courses from waypoints over the same blocks (with
// and without the lattice, crossings tolerated or not), checking the tags,
// the edges and the corners they give; at the end the crossings of every
// course collected on the way are compared with a search over all pairs of
// segments.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "fuzz/bytes.hpp"
#include "editor/render/crossings.hpp"
#include "editor/widget/auto_route.hpp"
#include "editor/widget/reconstruct.hpp"
#include "editor/widget/waypoint_router.hpp"
#include "router/router.hpp"

namespace {

using namespace tavrendol::router;
using tavrendol::doc::Waypoint;
using tavrendol::editor::model::Crossing;
using tavrendol::editor::model::RouteGeometry;
using tavrendol::geom::GridPoint;
using tavrendol::editor::widget::LegPoint;
using tavrendol::editor::widget::LegTag;

class Input : public tavrendol::fuzzing::Bytes {
 public:
  using Bytes::Bytes;

  // Mostly small coordinates near the origin, sometimes the bounds.
  std::int32_t coord() {
    const std::uint8_t kind = byte();
    switch (kind % 8) {
      case 0: return std::numeric_limits<std::int32_t>::min() + (kind >> 3);
      case 1: return std::numeric_limits<std::int32_t>::max() - (kind >> 3);
      case 2: return raw<std::int32_t>();
      case 3: return (kind & 8) ? 134217727 : -134217728;
      default: return static_cast<std::int8_t>(byte()) / 2;
    }
  }

  float canvas() {
    const std::uint8_t kind = byte();
    switch (kind % 10) {
      case 0: return std::numeric_limits<float>::quiet_NaN();
      case 1: return (kind & 16) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
      case 2: return (kind & 16) ? 1e30f : -1e30f;
      case 3: return raw<float>();
      case 4: return 15.0f * static_cast<float>(coord()) + 7.5f;
      default: return 15.0f * static_cast<float>(static_cast<std::int8_t>(byte()) / 2);
    }
  }

  Cost cost() {
    const std::uint8_t kind = byte();
    switch (kind % 6) {
      case 0: return Cost{raw<std::int64_t>()};
      case 1: return Cost{std::numeric_limits<std::int64_t>::max()};
      case 2: return Cost{-static_cast<std::int64_t>(byte()) * tavrendol::router::costs::STEP.raw};
      default: return Cost{static_cast<std::int64_t>(byte()) * tavrendol::router::costs::MOAT_OUTER_RING.raw};
    }
  }

  std::optional<Heading> heading() {
    const std::uint8_t h = byte() % 5;
    if (h == 4) return std::nullopt;
    return static_cast<Heading>(h);
  }
};

[[noreturn]] void broken(const char* what, Point from, Point to) {
  std::fprintf(stderr, "%s: (%d, %d) → (%d, %d)\n", what, from.x, from.y, to.x, to.y);
  std::abort();
}

Region region_of(Input& in) {
  switch (in.byte() % 4) {
    case 0: return Region{-64, 64, -64, 64};
    case 1: return WHOLE_SCOPE_REGION;
    case 2: {
      constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
      constexpr std::int32_t hi = std::numeric_limits<std::int32_t>::max();
      return Region{lo, hi, lo, hi};
    }
    default: {
      const std::int32_t x0 = in.coord(), x1 = in.coord(), y0 = in.coord(), y1 = in.coord();
      return Region{x0, x1, y0, y1};  // possibly empty
    }
  }
}

void check_leg(const ClosedRouter& r, const RoutedLeg& leg, Point from, Point to) {
  if (leg.points.empty()) broken("no points", from, to);
  if (leg.points.front() != from || leg.points.back() != to) broken("wrong ends", from, to);
  for (std::size_t i = 1; i < leg.points.size(); ++i) {
    const Point a = leg.points[i - 1];
    const Point b = leg.points[i];
    if (a.x != b.x && a.y != b.y) broken("diagonal step", from, to);
  }
  if (leg.fallback) {
    if (leg.points.size() != 3) broken("fallback is not an L", from, to);
    return;
  }
  if (leg.points.size() == 2 && !r.channels().lattice().node_at(from)) return;  // a straight leg off the lattice
  const Lattice& g = r.channels().lattice();
  for (std::size_t i = 1; i < leg.points.size(); ++i) {
    const auto a = g.node_at(leg.points[i - 1]);
    const auto b = g.node_at(leg.points[i]);
    if (leg.points.size() > 2 || from == to) {
      if (!a || !b) broken("searched leg leaves the lattice", from, to);
      const std::uint32_t e = g.edge_towards(*a, heading_of_move(leg.points[i - 1], leg.points[i]));
      if (e == NO_EDGE || g.other_end(e, *a) != *b) broken("searched step is not an edge", from, to);
    }
  }
  if (leg.points.size() >= 2 && leg.heading != heading_of_move(leg.points[leg.points.size() - 2], leg.points.back())) {
    broken("heading is not the last move's", from, to);
  }
}

// ---- Whole courses ---------------------------------------------------------

constexpr std::size_t MAX_COURSES = 48;

Point at(GridPoint p) { return Point{p.x, p.y}; }
bool aligned(Point a, Point b) { return a.x == b.x || a.y == b.y; }

// The edges of a geometry run end to end, each along one axis (or of no
// length), from its start to its end; none only when nothing was routed.
void check_edges(const RouteGeometry& g, const char* what) {
  const Point from = at(g.start);
  const Point to = at(g.end);
  if (g.edges.empty()) return;
  if (at(g.edges.begin()->second.from) != from || at(std::prev(g.edges.end())->second.to) != to) {
    broken(what, from, to);
  }
  std::uint64_t id = 0;
  Point last = from;
  for (const auto& [key, edge] : g.edges) {
    if (key != ++id) broken("edges are not numbered 1, 2, 3, …", from, to);
    if (at(edge.from) != last) broken("edges do not chain", from, to);
    if (!aligned(at(edge.from), at(edge.to))) broken("diagonal edge", from, to);
    last = at(edge.to);
  }
}

// The expected tag of each leg of a request, in course order.
std::vector<LegTag> legs_of(const tavrendol::editor::widget::RouteRequest& request) {
  namespace tag = tavrendol::editor::widget::leg_tag;
  std::vector<LegTag> legs;
  const auto& w = request.waypoints;
  if (w.empty()) return {tag::Direct{}};
  legs.push_back(tag::FromStart{w.front()});
  for (std::size_t i = 1; i < w.size(); ++i) legs.push_back(tag::Between{w[i - 1], w[i]});
  legs.push_back(tag::ToEnd{w.back()});
  return legs;
}

// A routed course: leg after leg in key order, each leg at least one point
// from its start to its end in axis-parallel steps; then its geometry.
RouteGeometry check_course(const tavrendol::editor::widget::RouteRequest& request, const tavrendol::editor::widget::RoutedCourse& course) {
  const Point start = request.start;
  const Point end = request.end;
  const std::vector<LegTag> legs = legs_of(request);
  std::vector<Point> stops{start};
  for (auto key : request.waypoints) stops.push_back(request.positions.at(key));
  stops.push_back(end);

  std::size_t leg = 0;
  std::size_t legs_with_steps = 0;
  std::size_t steps = 0;
  for (std::size_t i = 0; i < course.points.size();) {
    std::size_t j = i;
    while (j < course.points.size() && course.points[j].leg == course.points[i].leg) ++j;
    if (leg >= legs.size() || !(course.points[i].leg == legs[leg])) broken("legs out of order", start, end);
    if (course.points[i].at != stops[leg] || course.points[j - 1].at != stops[leg + 1]) {
      broken("a leg misses its waypoints", start, end);
    }
    for (std::size_t k = i + 1; k < j; ++k) {
      if (!aligned(course.points[k - 1].at, course.points[k].at)) broken("diagonal step in a course", start, end);
    }
    legs_with_steps += j - i > 1;
    steps += j - i - 1;
    ++leg;
    i = j;
  }
  if (leg != legs.size()) broken("a leg is missing", start, end);

  RouteGeometry g = tavrendol::editor::widget::geometry_from_points(course.points);
  if (at(g.start) != start || at(g.end) != end) broken("geometry ends are not the course's", start, end);
  check_edges(g, "geometry does not run from start to end");
  // Every leg with a step has edges of its own; runs only merge steps.
  if (g.edges.size() < legs_with_steps || g.edges.size() > steps) broken("edges span a waypoint", start, end);
  return g;
}

std::vector<Cost> weights_of(const ClosedRouter& r) {
  std::vector<Cost> weights;
  for (const Edge& e : r.channels().lattice().edges) weights.push_back(e.weight);
  return weights;
}

// The points of a course's first leg.
std::vector<Point> first_leg(const tavrendol::editor::widget::RoutedCourse& course) {
  std::vector<Point> points;
  for (const LegPoint& p : course.points) {
    if (p.leg != course.points.front().leg) break;
    points.push_back(p.at);
  }
  return points;
}

// What the searched leg through `points` costs, move by move from its start
// with no heading; none where a step is no move of the lattice (a fallback,
// or a straight leg drawn across several nodes or off the lattice).
std::optional<Cost> price_of(const ClosedRouter& r, const std::vector<Point>& points) {
  const Lattice& g = r.channels().lattice();
  if (points.empty()) return std::nullopt;
  const std::optional<std::uint32_t> start = g.node_at(points.front());
  if (!start) return std::nullopt;
  SearchState state{*start, std::nullopt};
  Cost total{};
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (points[i] == points[i - 1]) continue;
    const std::optional<std::uint32_t> next = g.node_at(points[i]);
    if (!next) return std::nullopt;
    const std::vector<Move> moves = r.channels().successors(state);
    const auto move = std::find_if(moves.begin(), moves.end(), [&](const Move& m) { return m.to.node == *next; });
    if (move == moves.end()) return std::nullopt;
    total = saturating_add(total, move->cost);
    state = move->to;
  }
  return total;
}

void route_request(ClosedRouter& r, Input& in, Point start, Point end, bool no_bump,
                   const std::vector<Point>& ends, std::vector<RouteGeometry>& courses) {
  tavrendol::editor::widget::RouteRequest request;
  request.start = start;
  request.end = end;
  request.no_bump = no_bump;
  // Distinct keys in any order: the caller's list, not the map, gives the course order.
  for (int n = in.byte() % 5; n > 0; --n) {
    std::uint64_t key = in.byte() % 4 == 0 ? in.raw<std::uint64_t>() : in.byte();
    while (request.positions.contains(key)) ++key;
    const std::uint8_t k = in.byte();
    const Point p = !ends.empty() && k % 4 != 0 ? ends[k % ends.size()] : Point{in.coord(), in.coord()};
    request.waypoints.push_back(key);
    request.positions.emplace(key, p);
  }
  const tavrendol::editor::widget::RoutedCourse course = request.route(r);
  if (no_bump) {
    // The router is left as it was, so the same request routes again at the
    // same cost: its first leg starts from the same state, and whether a leg
    // falls back depends on the lattice alone. Which of several equally
    // cheap ways the search returns may differ, since the first routing can
    // have measured bounds that order its queue differently.
    const std::vector<Cost> weights = weights_of(r);
    const tavrendol::editor::widget::RoutedCourse again = request.route(r);
    if (weights_of(r) != weights) broken("no_bump changed the router", start, end);
    if (again.fallback != course.fallback) broken("no_bump routed a fallback once", start, end);
    const std::vector<Point> first = first_leg(course);
    const std::vector<Point> first_again = first_leg(again);
    const std::optional<Cost> price = price_of(r, first);
    const std::optional<Cost> price_again = price_of(r, first_again);
    if (price && price_again ? *price != *price_again : first != first_again) {
      broken("the same leg routed at another cost", start, end);
    }
  }
  RouteGeometry g = check_course(request, course);
  if (courses.size() < MAX_COURSES) courses.push_back(std::move(g));
}

// ---- Rebuilding from waypoints -----------------------------------------------

bool locked_at(const std::vector<Waypoint>& waypoints, GridPoint p) {
  return std::any_of(waypoints.begin(), waypoints.end(), [&](const Waypoint& w) { return w.locked && w.pos == p; });
}

// A rebuilt geometry: from anchor to anchor; a zero-length edge only at the
// very end (a course folding back onto its corner before last); the new
// waypoints are the interior corners, locked where a locked waypoint stood.
void check_rebuilt(const RouteGeometry& g, const tavrendol::editor::widget::Rebuilt& rebuilt, tavrendol::editor::widget::Endpoints ends,
                   const std::vector<Waypoint>& waypoints) {
  if (at(g.start) != ends.from || at(g.end) != ends.to) broken("rebuilt geometry lost its anchors", ends.from, ends.to);
  if (g.edges.empty() && ends.from != ends.to) broken("rebuilt geometry has no edges", ends.from, ends.to);
  check_edges(g, "rebuilt geometry does not run between the anchors");
  std::vector<GridPoint> corners;
  for (const auto& [id, edge] : g.edges) {
    if (corners.empty()) corners.push_back(edge.from);
    corners.push_back(edge.to);
  }
  for (std::size_t i = 0; i + 2 < corners.size(); ++i) {
    if (corners[i] == corners[i + 1]) broken("repeated corner", ends.from, ends.to);
  }
  const std::size_t interior = corners.size() > 2 ? corners.size() - 2 : 0;
  if (rebuilt.waypoints.size() != interior) broken("waypoints are not the interior corners", ends.from, ends.to);
  for (std::size_t i = 0; i < interior; ++i) {
    const Waypoint& w = rebuilt.waypoints[i];
    if (w.pos != corners[i + 1] || w.locked != locked_at(waypoints, w.pos)) {
      broken("waypoint or lock misplaced", ends.from, ends.to);
    }
  }
}

// Without a lattice every leg must be laid straight, so the rebuild succeeds
// exactly when every pair of consecutive points is aligned and clear, and
// then follows the points themselves. A course that never comes back to a
// point it left has no repeated corner and no three in a line.
void check_straight(const std::optional<tavrendol::editor::widget::Rebuilt>& rebuilt, const RouteGeometry& g,
                    const std::vector<Point>& points, const tavrendol::editor::widget::Obstacles& obstacles, bool tolerate) {
  const Point from = points.front();
  const Point to = points.back();
  std::vector<Point> course{from};
  bool straight = true;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point a = points[i - 1];
    const Point b = points[i];
    if (a == b) continue;
    straight = straight && aligned(a, b) && !obstacles.hugs(a, b) && (tolerate || !obstacles.blocked(a, b));
    course.push_back(b);
  }
  if (rebuilt.has_value() != straight) broken("rebuild without a lattice misjudged a leg", from, to);
  if (!rebuilt) return;
  if (rebuilt->fallback) broken("fallback without a lattice", from, to);
  std::vector<Point> corners;
  for (const auto& [id, edge] : g.edges) {
    if (corners.empty()) corners.push_back(at(edge.from));
    corners.push_back(at(edge.to));
  }
  for (const Point c : corners) {
    if (std::find(course.begin(), course.end(), c) == course.end()) broken("corner off the course", from, to);
  }
  std::vector<Point> seen = course;
  std::sort(seen.begin(), seen.end());
  if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) return;
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
    if (corners[i] == corners[i + 1]) broken("repeated corner on a simple course", from, to);
    if (i + 2 < corners.size()) {
      const Point k = corners[i], l = corners[i + 1], p = corners[i + 2];
      const bool on_a_line = (k.x == l.x && l.x == p.x) || (k.y == l.y && l.y == p.y);
      if (on_a_line) broken("three corners in a line", from, to);
    }
  }
}

void rebuild(ClosedRouter& r, Input& in, tavrendol::editor::widget::Endpoints ends, bool with_router,
             const tavrendol::editor::widget::Obstacles& obstacles, const std::vector<Point>& stops,
             std::vector<RouteGeometry>& courses) {
  std::vector<Waypoint> waypoints;
  for (int n = in.byte() % 5; n > 0; --n) {
    const std::uint8_t k = in.byte();
    const Point p = !stops.empty() && k % 4 != 0 ? stops[k % stops.size()] : Point{in.coord(), in.coord()};
    waypoints.push_back(Waypoint{GridPoint{p.x, p.y}, (k & 64) != 0});
  }
  const RouteGeometry previous = courses.empty() ? RouteGeometry{} : courses.back();
  std::vector<Point> points{ends.from};
  for (const Waypoint& w : waypoints) points.push_back(at(w.pos));
  points.push_back(ends.to);

  // Without a lattice a straight leg through a block is kept only when
  // crossings are tolerated, so whatever succeeds untolerated succeeds
  // tolerated, the same way.
  std::optional<RouteGeometry> strict;
  for (const bool tolerate : {false, true}) {
    RouteGeometry g = previous;
    const std::optional<tavrendol::editor::widget::Rebuilt> rebuilt =
        tavrendol::editor::widget::reconstruct_legs(waypoints, g, ends, obstacles, tolerate, nullptr);
    if (!rebuilt) {
      if (!(g == previous)) broken("a failed rebuild touched the geometry", ends.from, ends.to);
    } else {
      check_rebuilt(g, *rebuilt, ends, waypoints);
    }
    check_straight(rebuilt, g, points, obstacles, tolerate);
    if (!tolerate && rebuilt) strict = g;
    if (tolerate && strict && !(*strict == g)) broken("tolerating crossings changed a clear course", ends.from, ends.to);
    if (rebuilt && courses.size() < MAX_COURSES) courses.push_back(std::move(g));
  }
  if (!with_router) return;
  for (const bool tolerate : {false, true}) {
    RouteGeometry g = previous;
    const std::optional<tavrendol::editor::widget::Rebuilt> rebuilt =
        tavrendol::editor::widget::reconstruct_legs(waypoints, g, ends, obstacles, tolerate, &r);
    if (!rebuilt) broken("a rebuild with a lattice failed", ends.from, ends.to);
    check_rebuilt(g, *rebuilt, ends, waypoints);
    if (courses.size() < MAX_COURSES) courses.push_back(std::move(g));
  }
}

// ---- Crossings ---------------------------------------------------------------

// Every horizontal edge against every vertical edge of another route, then
// who hops at each site: the later of two single wires, else every vertical.
std::vector<std::vector<Crossing>> hops_by_all_pairs(const std::vector<tavrendol::editor::render::RouteCourse>& routes) {
  struct Segment {
    std::size_t route;
    std::int64_t line, lo, hi;
  };
  std::vector<Segment> horizontal;
  std::vector<Segment> vertical;
  for (std::size_t k = 0; k < routes.size(); ++k) {
    if (!routes[k].second) continue;
    for (const auto& [id, e] : routes[k].second->edges) {
      if (e.from.y == e.to.y && e.from.x != e.to.x) {
        horizontal.push_back({k, e.from.y, std::min(e.from.x, e.to.x), std::max(e.from.x, e.to.x)});
      } else if (e.from.x == e.to.x && e.from.y != e.to.y) {
        vertical.push_back({k, e.from.x, std::min(e.from.y, e.to.y), std::max(e.from.y, e.to.y)});
      }
    }
  }
  std::map<std::pair<std::int64_t, std::int64_t>, std::pair<std::set<std::size_t>, std::set<std::size_t>>> sites;
  for (const Segment& v : vertical) {
    for (const Segment& h : horizontal) {
      if (h.route != v.route && h.lo < v.line && v.line < h.hi && v.lo < h.line && h.line < v.hi) {
        auto& site = sites[{v.line, h.line}];
        site.first.insert(h.route);
        site.second.insert(v.route);
      }
    }
  }
  std::vector<std::vector<Crossing>> hops(routes.size());
  for (const auto& [xy, site] : sites) {
    const GridPoint p{static_cast<std::int32_t>(xy.first), static_cast<std::int32_t>(xy.second)};
    const auto& [across, down] = site;
    if (across.size() == 1 && down.size() == 1 && *down.begin() <= *across.begin()) {
      hops[*across.begin()].push_back(Crossing{p, false});
    } else {
      for (std::size_t k : down) hops[k].push_back(Crossing{p, true});
    }
  }
  return hops;
}

void check_hops(const std::vector<RouteGeometry>& courses) {
  std::vector<tavrendol::editor::render::RouteCourse> routes;
  std::uint32_t id = 1;
  for (const RouteGeometry& g : courses) {
    // Now and then a route without a course, which contributes nothing.
    if (id % 7 == 3) routes.emplace_back(tavrendol::doc::RouteId{id++}, nullptr);
    routes.emplace_back(tavrendol::doc::RouteId{id++}, std::make_shared<const RouteGeometry>(g));
  }
  if (tavrendol::editor::render::route_hops(routes) != hops_by_all_pairs(routes)) {
    std::fprintf(stderr, "route_hops differs from the all-pairs search over %zu routes\n", routes.size());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in(data, size);
  ChannelLatticeBuilder b(region_of(in));
  for (int n = in.byte() % 8; n > 0; --n) {
    if (in.byte() % 4 == 0) {
      const std::int32_t x0 = in.coord(), y0 = in.coord(), x1 = in.coord(), y1 = in.coord();
      b.blocks.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
    } else {
      const float x0 = in.canvas(), y0 = in.canvas(), x1 = in.canvas(), y1 = in.canvas();
      b.add_block(x0, y0, x1, y1);
    }
  }
  for (int n = in.byte() % 8; n > 0; --n) {
    const std::int32_t x = in.coord(), y = in.coord();
    const Cost c = in.cost();
    b.seeds.push_back({x, y, c, (in.byte() & 1) != 0});
  }
  for (int n = in.byte() % 8; n > 0; --n) {
    const std::int32_t x = in.coord(), y = in.coord();
    b.endpoints.push_back({x, y});
  }
  const std::vector<Point> ends = b.endpoints;
  const tavrendol::editor::widget::Obstacles obstacles = tavrendol::editor::widget::Obstacles::of(b.blocks);
  ClosedRouter r = std::move(b).build_closed();
  std::vector<RouteGeometry> courses;

  while (!in.empty()) {
    auto point = [&]() -> Point {
      const std::uint8_t k = in.byte();
      if (!ends.empty() && k % 4 != 0) return ends[k % ends.size()];
      const std::int32_t x = in.coord(), y = in.coord();
      return Point{x, y};
    };
    const Point from = point();
    const Point to = point();
    const std::optional<Heading> heading = in.heading();
    const std::uint8_t how = in.byte();
    switch (how >> 2 & 3) {
      case 1:
        route_request(r, in, from, to, (how & 16) != 0, ends, courses);
        continue;
      case 2:
        rebuild(r, in, tavrendol::editor::widget::Endpoints{from, to}, (how & 16) != 0, obstacles, ends, courses);
        continue;
      default:
        break;
    }
    const RoutedLeg leg = (how & 1) ? route_leg_preferring_straight(r, from, to, heading)
                                    : r.route_leg(from, to, heading);
    check_leg(r, leg, from, to);
    if (how & 2) r.bump_leg(leg.points, in.cost());
  }
  check_hops(courses);
  const std::vector<RouterDebugMark> marks = r.debug_marks();
  if (marks.size() < r.channels().lattice().nodes.size()) std::abort();
  return 0;
}
