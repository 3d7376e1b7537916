#pragma once
// Rebuilding a route's course from its stored waypoints.
//
// A route is stored as its two end pins and a list of waypoints; its drawn
// course is not stored. The rebuild joins the anchors and waypoints with
// straight legs where those are clear of the obstacles and routes the others
// on a lattice, reduces the result to its corners, writes it into the
// route's cached geometry and hands back the interior corners as the route's
// new waypoints, keeping the lock of every waypoint that stays in place.
//
// Also here: the obstacle index of one routing job with its blocked and
// hugging tests, the reduction of a polyline to its corners, and a
// search-free rebuild for dragging. Lattice steps and grid units are the
// same unit; corner lists are lattice points.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "doc/geometry.hpp"
#include "editor/model/route_geometry.hpp"
#include "geom/grid_rect.hpp"
#include "router/router.hpp"

namespace tavrendol::editor::widget {

// The two end points of a route on the lattice, its anchors.
struct Endpoints {
  router::Point from;
  router::Point to;
  friend constexpr bool operator==(Endpoints, Endpoints) = default;
};

// The obstacles of one routing job, indexed by every row and every column
// they occupy. Unlike the router's own index the spans are not widened: a
// block is listed on rows y0 … y1 and columns x0 … x1 exactly (none when
// a span is reversed). Runs of lines that list the same blocks share one
// entry, so a block as tall as the whole 32-bit range costs one.
//
// A job that moves a few blocks of a large scope need not index the scope
// again: it lays its own blocks over a shared index of the scope and hides
// the shared blocks they replace. The tests below are yes-or-no questions,
// so the order in which the two layers are asked does not matter.
struct Obstacles {
  std::vector<router::Block> blocks;
  // Each run lists its blocks by where they begin along the line (x0 on a
  // row, y0 on a column), and the reach beside it holds, per list entry, the
  // furthest end (x1, y1) of the run's blocks up to that entry: a test visits
  // only the blocks whose extent may meet its segment, not the whole line.
  router::AxisRuns rows;
  router::AxisRuns cols;
  std::vector<std::int64_t> row_reach;
  std::vector<std::int64_t> col_reach;
  // The shared layer under this one, and the indices of its blocks that this
  // job hides (ascending); no layer for a job that indexed everything itself.
  std::shared_ptr<const Obstacles> under;
  std::vector<std::uint32_t> hidden;

  // Takes the list; block indices are positions in it.
  static Obstacles of(std::vector<router::Block> blocks);
  // `blocks` laid over `under`, whose blocks at the `hidden` indices no
  // longer count.
  static Obstacles over(std::shared_ptr<const Obstacles> under, std::vector<std::uint32_t> hidden,
                        std::vector<router::Block> blocks);

  // A segment whose ends share y is horizontal and tried against the blocks
  // on that row; one whose ends share x is vertical and tried against the
  // blocks on that column; any other segment is not blocked.
  bool blocked(router::Point from, router::Point to) const noexcept;
  // Whether the segment runs alongside a block within one step: the blocks
  // on the neighbouring rows (or columns) and its own are tried. A diagonal
  // segment never hugs.
  bool hugs(router::Point from, router::Point to) const noexcept;
  // Whether a point lies inside a block, edges included.
  bool inside(router::Point p) const noexcept;
};

using Corners = std::vector<router::Point>;

// The polyline reduced to its corners: repeated points dropped, and a point
// collinear with the last two replacing the last (even when it lies behind
// it on the same line).
Corners corners_of(std::span<const router::Point> points);

// The corners of a geometry's course: its start, the end of every edge in
// order, its end.
Corners geometry_corners(const model::RouteGeometry& geometry);

// One edge per consecutive pair of corners, numbered 1, 2, 3, …; empty for
// fewer than two corners. The caller sets start and end.
model::EdgeMap edges_of(std::span<const router::Point> corners);

struct Rebuilt {
  std::vector<doc::Waypoint> waypoints;
  bool fallback = false;
};

// Rebuilds the course through the waypoints. Aligned pairs whose segment
// neither hugs a block nor (unless crossings are tolerated) runs through one
// stay straight; every other pair is routed on `router`. Without a router
// such a pair fails the rebuild: none, and the geometry is left as it was.
// With a router, waypoints inside a block are dropped (when crossings are
// not tolerated) and every new edge is placed on it as a wire.
std::optional<Rebuilt> reconstruct_legs(std::span<const doc::Waypoint> waypoints, model::RouteGeometry& geometry,
                                        Endpoints ends, const Obstacles& obstacles, bool tolerate_crossings,
                                        router::ClosedRouter* router);
// As above, each routed pair searched on windows of the lattice.
std::optional<Rebuilt> reconstruct_legs(std::span<const doc::Waypoint> waypoints, model::RouteGeometry& geometry,
                                        Endpoints ends, const Obstacles& obstacles, bool tolerate_crossings,
                                        router::WindowRouter* router);
// Without a router: a pair that is not straight fails the rebuild.
inline std::optional<Rebuilt> reconstruct_legs(std::span<const doc::Waypoint> waypoints,
                                               model::RouteGeometry& geometry, Endpoints ends,
                                               const Obstacles& obstacles, bool tolerate_crossings, std::nullptr_t) {
  return reconstruct_legs(waypoints, geometry, ends, obstacles, tolerate_crossings,
                          static_cast<router::ClosedRouter*>(nullptr));
}

// Whether rebuilding the course through the waypoints without a router,
// crossings tolerated, would succeed and lay exactly `course` (same start
// and end, same edges under the same numbers): the rebuild would then
// change nothing. It asks the obstacles the same questions as the rebuild,
// and only once the corners agree. `points` and `corners` are scratch
// buffers the caller reuses.
bool rebuilds_as(std::span<const doc::Waypoint> waypoints, const model::RouteGeometry& course, Endpoints ends,
                 const Obstacles& obstacles, std::vector<router::Point>& points, Corners& corners);

// Rebuilds the geometry's edges from its corners (start and end unchanged)
// and answers the interior corners as waypoints, locked where a locked input
// waypoint stood.
std::vector<doc::Waypoint> promote_corners_to_waypoints(std::span<const doc::Waypoint> waypoints,
                                                                  model::RouteGeometry& geometry);

// The waypoints promote_corners_to_waypoints answers, when the rebuild would
// leave the geometry as it is (its edges already run from corner to corner,
// numbered 1, 2, 3, …); none otherwise, the geometry untouched either way.
// `corners` is a buffer the caller reuses.
std::optional<std::vector<doc::Waypoint>> corners_as_waypoints(std::span<const doc::Waypoint> waypoints,
                                                               const model::RouteGeometry& geometry, Corners& corners);

// Rebuilds the geometry through the given points with one elbow per
// diagonal pair and no lattice: obstacles are not considered. The first pair
// bends horizontally first; later pairs bend vertically first after a
// vertical segment and on the pair that reaches the end, else horizontally.
void reconstruct_corners_direct(std::span<const router::Point> corners, model::RouteGeometry& geometry, Endpoints ends);

// Lattice and grid points are the same points.
constexpr geom::GridPoint to_grid(router::Point p) noexcept { return {p.x, p.y}; }
constexpr router::Point to_point(geom::GridPoint p) noexcept { return {p.x, p.y}; }

}  // namespace tavrendol::editor::widget
