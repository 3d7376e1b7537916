#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "editor/tests/routing_fixture.hpp"
#include "editor/widget/reconstruct.hpp"

namespace tavrendol::editor::widget {
namespace reconstruct_cases {

using doc::Waypoint;
using model::RouteEdge;
using router::Block;
using router::Point;
using Points = std::vector<Point>;
using Waypoints = std::vector<Waypoint>;

constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();

// The corners of a geometry as written: start, then every edge's end.
Points course_of(const RouteGeometry& g) {
  Points out{to_point(g.start)};
  for (const auto& [id, e] : g.edges) out.push_back(to_point(e.to));
  return out;
}

std::vector<model::EdgeId> ids_of(const RouteGeometry& g) {
  std::vector<model::EdgeId> ids;
  for (const auto& [id, e] : g.edges) ids.push_back(id);
  return ids;
}

Waypoint wp(std::int32_t x, std::int32_t y, bool locked = false) { return Waypoint{{x, y}, locked}; }

// A geometry that no rebuild would write, to see whether one was written.
RouteGeometry untouched() {
  RouteGeometry g;
  g.edges.push(RouteEdge{{-7, -7}, {-7, 7}});
  g.start = {-7, -7};
  g.end = {-7, 7};
  return g;
}

TEST(CornersOf, DropsRepeatsAndLetsACollinearPointReplaceTheLast) {
  const struct {
    const char* name;
    Points in;
    Points out;
  } cases[] = {
      {"repeats and a straight run", {{0, 0}, {0, 0}, {5, 0}, {9, 0}, {9, 4}}, {{0, 0}, {9, 0}, {9, 4}}},
      {"a point behind the last on its line replaces it", {{0, 0}, {6, 0}, {3, 0}}, {{0, 0}, {3, 0}}},
      {"diagonal collinear points merge too", {{0, 0}, {2, 2}, {5, 5}, {5, 9}}, {{0, 0}, {5, 5}, {5, 9}}},
      {"nothing", {}, {}},
      {"one point", {{3, 4}}, {{3, 4}}},
      {"a 64-bit cross product would wrap", {{MIN, MIN}, {MAX, MIN}, {MIN, MAX}}, {{MIN, MIN}, {MAX, MIN}, {MIN, MAX}}},
      {"i32 bounds on one line", {{MIN, 0}, {0, 0}, {MAX, 0}}, {{MIN, 0}, {MAX, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(corners_of(c.in), c.out) << c.name;
}

TEST(EdgesOf, NumbersTheEdgesFromOne) {
  const Points corners{{0, 0}, {4, 0}, {4, 3}, {9, 3}};
  RouteGeometry g;
  g.edges = edges_of(corners);
  EXPECT_EQ(ids_of(g), (std::vector<model::EdgeId>{1, 2, 3}));
  EXPECT_EQ(*g.edge(2), (RouteEdge{{4, 0}, {4, 3}}));
  EXPECT_TRUE(edges_of(Points{{1, 1}}).empty());
}

TEST(GeometryCorners, ReducesTheCourseIncludingStartAndEnd) {
  RouteGeometry g;
  g.start = {0, 0};
  g.edges.push(RouteEdge{{0, 0}, {3, 0}});
  g.edges.push(RouteEdge{{3, 0}, {6, 0}});
  g.edges.push(RouteEdge{{6, 0}, {6, 4}});
  g.end = {6, 4};
  EXPECT_EQ(geometry_corners(g), (Points{{0, 0}, {6, 0}, {6, 4}}));

  const Waypoints waypoints{wp(3, 0, true), wp(6, 0, true)};
  EXPECT_EQ(promote_corners_to_waypoints(waypoints, g), (Waypoints{wp(6, 0, true)}));
  EXPECT_EQ(course_of(g), (Points{{0, 0}, {6, 0}, {6, 4}}));
  EXPECT_EQ(ids_of(g), (std::vector<model::EdgeId>{1, 2}));
  EXPECT_EQ(g.start, (geom::GridPoint{0, 0}));
  EXPECT_EQ(g.end, (geom::GridPoint{6, 4}));
}

TEST(ReconstructCornersDirect, BendsByTheElbowOrderRule) {
  const struct {
    const char* name;
    Points corners;
    Endpoints ends;
    Points expected;
  } cases[] = {
      {"no corners: across, then down", {}, {{0, 0}, {4, 3}}, {{0, 0}, {4, 0}, {4, 3}}},
      {"first pair across, last pair down", {{3, 2}}, {{0, 0}, {6, 5}}, {{0, 0}, {3, 0}, {3, 5}, {6, 5}}},
      {"a middle pair after a horizontal segment goes across",
       {{3, 0}, {5, 4}},
       {{0, 0}, {8, 9}},
       {{0, 0}, {5, 0}, {5, 9}, {8, 9}}},
      {"a middle pair after a vertical segment goes down",
       {{0, 3}, {4, 5}},
       {{0, 0}, {9, 9}},
       {{0, 0}, {0, 5}, {4, 5}, {4, 9}, {9, 9}}},
      {"aligned points need no elbow", {{4, 0}}, {{0, 0}, {4, 7}}, {{0, 0}, {4, 0}, {4, 7}}},
      {"a corner on the start is skipped", {{0, 0}}, {{0, 0}, {2, 2}}, {{0, 0}, {0, 2}, {2, 2}}},
  };
  for (const auto& c : cases) {
    RouteGeometry g = untouched();
    reconstruct_corners_direct(c.corners, g, c.ends);
    EXPECT_EQ(course_of(g), c.expected) << c.name;
    EXPECT_EQ(to_point(g.start), c.ends.from) << c.name;
    EXPECT_EQ(to_point(g.end), c.ends.to) << c.name;
  }
}

TEST(Obstacles, BlockedAndHuggingTestsLookOnlyAtTheSegmentsLines) {
  // Rows 4 … 6, columns 4 … 6.
  const Obstacles o = Obstacles::of({Block{4, 4, 6, 6}});
  const struct {
    const char* name;
    Point from, to;
    bool blocked, hugs;
  } cases[] = {
      {"through the middle row, one from both edges", {0, 5}, {9, 5}, true, true},
      {"along the top edge", {0, 4}, {9, 4}, true, true},
      {"one row above", {0, 3}, {9, 3}, false, true},
      {"two rows above", {0, 2}, {9, 2}, false, false},
      {"down the middle column", {5, 0}, {5, 9}, true, true},
      {"down one column beside", {7, 0}, {7, 9}, false, true},
      {"ending on the left edge", {0, 5}, {4, 5}, false, false},
      {"diagonal through it", {0, 0}, {9, 9}, false, false},
      {"far out on the i32 bounds", {MIN, MAX}, {MAX, MAX}, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(o.blocked(c.from, c.to), c.blocked) << c.name;
    EXPECT_EQ(o.hugs(c.from, c.to), c.hugs) << c.name;
  }
  // A block spanning every row costs one run, not four billion entries.
  const Obstacles tall = Obstacles::of({Block{0, MIN, 2, MAX}});
  EXPECT_TRUE(tall.blocked({-5, 7}, {5, 7}));
  EXPECT_TRUE(tall.hugs({3, MIN}, {3, MAX}));
  EXPECT_TRUE(tall.inside({1, MAX}));
}

TEST(ReconstructLegs, StraightClearPairsNeedNoRouter) {
  const Obstacles none = Obstacles::of({});
  RouteGeometry g = untouched();
  const auto rebuilt = reconstruct_legs({}, g, {{0, 0}, {8, 0}}, none, false, nullptr);
  ASSERT_TRUE(rebuilt);
  EXPECT_TRUE(rebuilt->waypoints.empty());
  EXPECT_FALSE(rebuilt->fallback);
  EXPECT_EQ(course_of(g), (Points{{0, 0}, {8, 0}}));
  EXPECT_EQ(ids_of(g), (std::vector<model::EdgeId>{1}));
}

TEST(ReconstructLegs, ToleratedStraightLegsStayWhileADiagonalPairFailsWithoutARouter) {
  // Wide enough that a line through its middle does not hug it.
  const Obstacles o = Obstacles::of({Block{2, -3, 8, 3}});
  const struct {
    const char* name;
    Waypoints waypoints;
    Endpoints ends;
    bool tolerate;
    std::optional<Points> course;
  } cases[] = {
      {"straight through the block, tolerated", {}, {{0, 0}, {10, 0}}, true, Points{{0, 0}, {10, 0}}},
      {"straight through the block, not tolerated", {}, {{0, 0}, {10, 0}}, false, std::nullopt},
      {"diagonal pair", {}, {{0, 0}, {10, 4}}, true, std::nullopt},
      {"a buried waypoint is kept without a router",
       {wp(5, 0)},
       {{0, 0}, {5, 8}},
       true,
       Points{{0, 0}, {5, 0}, {5, 8}}},
  };
  for (const auto& c : cases) {
    RouteGeometry g = untouched();
    const auto rebuilt = reconstruct_legs(c.waypoints, g, c.ends, o, c.tolerate, nullptr);
    ASSERT_EQ(rebuilt.has_value(), c.course.has_value()) << c.name;
    if (c.course) {
      EXPECT_EQ(course_of(g), *c.course) << c.name;
    } else {
      EXPECT_EQ(g, untouched()) << c.name;
    }
  }
}

TEST(ReconstructLegs, WithARouterABuriedWaypointIsDroppedAndTheCourseGoesAround) {
  const Obstacles o = Obstacles::of({Block{2, -3, 8, 3}});
  router::ClosedRouter r = testing::lattice({{0, 0}, {5, 8}}, {{2, -3, 8, 3}});
  RouteGeometry g = untouched();
  const auto rebuilt = reconstruct_legs(Waypoints{wp(5, 0, true)}, g, {{0, 0}, {5, 8}}, o, false, &r);
  ASSERT_TRUE(rebuilt);
  EXPECT_FALSE(rebuilt->fallback);
  for (const Waypoint& w : rebuilt->waypoints) EXPECT_NE(w.pos, (geom::GridPoint{5, 0}));
  for (const auto& [id, e] : g.edges) EXPECT_FALSE(o.blocked(to_point(e.from), to_point(e.to))) << id;
  EXPECT_EQ(to_point(g.start), (Point{0, 0}));
  EXPECT_EQ(to_point(g.end), (Point{5, 8}));

  // Tolerating crossings keeps the waypoint even with a router.
  router::ClosedRouter again = testing::lattice({{0, 0}, {5, 8}}, {{2, -3, 8, 3}});
  const auto kept = reconstruct_legs(Waypoints{wp(5, 0, true)}, g, {{0, 0}, {5, 8}}, o, true, &again);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->waypoints, (Waypoints{wp(5, 0, true)}));
}

TEST(ReconstructLegs, LocksFollowTheCornersThatStay) {
  // (5,0) stays a corner; (5,2) becomes collinear and goes; (5,6) stays
  // unlocked.
  const Obstacles none = Obstacles::of({});
  RouteGeometry g;
  const auto rebuilt =
      reconstruct_legs(Waypoints{wp(5, 0, true), wp(5, 2, true), wp(5, 6)}, g, {{0, 0}, {10, 6}}, none, false, nullptr);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->waypoints, (Waypoints{wp(5, 0, true), wp(5, 6)}));

  // A corner made by routing is unlocked unless a locked waypoint stood
  // there, even one the rebuild dropped.
  router::ClosedRouter r = testing::lattice({{0, 0}, {4, 3}});
  RouteGeometry routed;
  const auto searched = reconstruct_legs({}, routed, {{0, 0}, {4, 3}}, none, false, &r);
  ASSERT_TRUE(searched);
  ASSERT_EQ(searched->waypoints.size(), 1u);
  EXPECT_FALSE(searched->waypoints[0].locked);
  const geom::GridPoint corner = searched->waypoints[0].pos;

  // The same corner, now named by a locked waypoint buried in a block that
  // the lattice knows nothing of.
  const Obstacles burying = Obstacles::of({Block{corner.x, corner.y, corner.x, corner.y}});
  router::ClosedRouter fresh = testing::lattice({{0, 0}, {4, 3}});
  RouteGeometry relocked;
  const auto again = reconstruct_legs(Waypoints{Waypoint{corner, true}}, relocked, {{0, 0}, {4, 3}}, burying, false, &fresh);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->waypoints, (Waypoints{Waypoint{corner, true}}));
}

TEST(ReconstructLegs, ChargesEveryNewEdgeToTheRouter) {
  const Obstacles none = Obstacles::of({});
  router::ClosedRouter r = testing::lattice({{0, 0}, {4, 0}, {4, 3}, {8, 3}});
  const auto before = testing::weight_between(r, {4, 0}, {4, 3});
  const auto aside = testing::weight_between(r, {4, 3}, {8, 3});
  RouteGeometry g;
  ASSERT_TRUE(reconstruct_legs(Waypoints{wp(4, 0)}, g, {{0, 0}, {4, 3}}, none, false, &r));
  EXPECT_EQ(testing::weight_between(r, {4, 0}, {4, 3})->raw, before->raw + testing::wire_units(10.0).raw);
  EXPECT_EQ(testing::weight_between(r, {4, 3}, {8, 3}), aside);
}

}  // namespace
}  // namespace tavrendol::editor::widget
