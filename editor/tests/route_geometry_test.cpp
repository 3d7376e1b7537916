/*
 * Checks the course model: a course is a start and an end grid point plus edges held in an id map,
 * and the cases measure a canvas point against one edge and along the whole course, map a distance
 * back to a position, slide along by a pointer offset, hover-test edges and corners, run windows
 * over the id map, classify edges as horizontal, and keep a laid note per scene and route. Grid
 * points scale by 15 into canvas units, so (4, 3) sits at (60, 45).
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "editor/model/route_geometry.hpp"

namespace tavrendol::editor::model {
namespace route_geometry_cases {

using doc::FracVal;
using geom::GridPoint;
using geom::Pos2;
using model::EdgeId;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Pushes one edge per pair of neighbouring corners, so the edges get ids 1, 2, … in order, and
// takes start and end from the first and last corner. The list must hold at least one corner.
RouteGeometry course(std::initializer_list<GridPoint> corners) {
  RouteGeometry g;
  const GridPoint* prev = nullptr;
  for (const GridPoint& p : corners) {
    if (prev != nullptr) g.edges.push(RouteEdge{*prev, p});
    prev = &p;
  }
  g.start = *corners.begin();
  g.end = *(corners.end() - 1);
  return g;
}

// (0,0)→(4,0)→(4,3): 60 across, then 45 down.
RouteGeometry ell() { return course({{0, 0}, {4, 0}, {4, 3}}); }

// Distances along a course come back as FracVal, so expectations are written in canvas units and
// converted here.
FracVal units(double canvas) { return FracVal::from_canvas(canvas); }

TEST(EdgeDistance, FootOfThePerpendicularClampedToTheEdge) {
  const RouteEdge across{{0, 0}, {4, 0}};
  const RouteEdge point{{2, 2}, {2, 2}};
  const struct {
    const char* name;
    RouteEdge edge;
    Pos2 p;
    float along;
    float distance;
  } cases[] = {
      {"beside the middle", across, {30, 20}, 30, 20},
      {"before the start: clamped to it", across, {-15, 0}, 0, 15},
      {"past the end: clamped to it", across, {75, 0}, 60, 15},
      {"zero-length edge: the straight distance", point, {30 + 30, 30 + 40}, 0, 50},
  };
  // along is measured from the edge's from point and clamped to [0, length], and distance is taken
  // to that clamped foot. For the zero-length edge at canvas (30, 30), the point (60, 70) is 30
  // across and 40 down, hence 50.
  for (const auto& c : cases) {
    const model::EdgeDistance d = model::distance(c.edge, c.p);
    EXPECT_FLOAT_EQ(d.along, c.along) << c.name;
    EXPECT_FLOAT_EQ(d.distance, c.distance) << c.name;
  }
}

TEST(RouteGeometry, PointsAreTheStartThenEveryEdgeEnd) {
  EXPECT_EQ(ell().points(), (std::vector<Pos2>{{0, 0}, {60, 0}, {60, 45}}));
  RouteGeometry empty;
  empty.start = {2, -1};
  EXPECT_EQ(empty.points(), (std::vector<Pos2>{{30, -15}}));
  std::vector<Pos2> reused{{9, 9}, {9, 9}, {9, 9}, {9, 9}};
  // Four stale entries must give way to the ell's three points.
  ell().points_into(reused);
  EXPECT_EQ(reused, ell().points()) << "the buffer is cleared first";
}

TEST(RouteGeometry, EdgesKeepInsertionOrderAndNumberFromTheLargest) {
  RouteGeometry g;
  g.edges.insert(7, RouteEdge{{0, 0}, {1, 0}});
  g.edges.insert(3, RouteEdge{{1, 0}, {1, 1}});
  EXPECT_EQ(g.edges.push(RouteEdge{{1, 1}, {2, 1}}), EdgeId{8}) << "one more than the largest present";
  // Inserting id 3 again swaps the edge in place, so iteration stays 7, 3, 8.
  g.edges.insert(3, RouteEdge{{1, 0}, {1, 5}});
  std::vector<EdgeId> order;
  for (const auto& [id, e] : g.edges) order.push_back(id);
  EXPECT_EQ(order, (std::vector<EdgeId>{7, 3, 8})) << "replacing keeps the place";
  ASSERT_NE(g.edge(3), nullptr);
  EXPECT_EQ(g.edge(3)->to, (GridPoint{1, 5}));
  EXPECT_EQ(g.edge(4), nullptr);
  RouteGeometry fresh;
  EXPECT_EQ(fresh.edges.push(RouteEdge{}), EdgeId{1}) << "the first edge takes 1";
}

// (65, 10) lies 10 down the second edge, so 60 + 10 = 70. At the corner both edges are at distance
// 0, and the tie keeps the first edge's 60. Past the end the foot clamps: 60 + 45 = 105.
TEST(RouteGeometry, DistanceAlongTheCourse) {
  const struct {
    const char* name;
    RouteGeometry g;
    Pos2 p;
    double along;
  } cases[] = {
      {"on the second edge", ell(), {65, 10}, 70},
      {"at the corner both edges are at 0: the first stays", ell(), {60, 0}, 60},
      {"beside the first edge", ell(), {30, -8}, 30},
      {"beyond the end", ell(), {60, 200}, 105},
      {"no edges", RouteGeometry{}, {30, 30}, 0},
      {"NaN point: nothing is nearer than infinity", ell(), {NaN, 0}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.g.distance_along(c.p), units(c.along)) << c.name;
}

// CoursePoint pairs a canvas position with whether its edge is vertical. 70 uses up the first
// edge's 60 and goes 10 down the second, giving (60, 10). A zero-length edge is not horizontal, so
// distance 0 on one reports vertical.
TEST(RouteGeometry, MapDistanceToPosition) {
  const struct {
    const char* name;
    RouteGeometry g;
    double distance;
    CoursePoint at;
  } cases[] = {
      {"on the vertical edge", ell(), 70, {{60, 10}, true}},
      {"on the horizontal edge", ell(), 30, {{30, 0}, false}},
      {"exactly at the corner: still the first edge", ell(), 60, {{60, 0}, false}},
      {"past the end: the end point, not vertical", ell(), 200, {{60, 45}, false}},
      {"no edges: the end point", [] {
         RouteGeometry g;
         g.end = {3, 4};
         return g;
       }(), 10, {{45, 60}, false}},
      {"a zero-length first edge at 0 stands at its point", course({{1, 1}, {1, 1}, {5, 1}}), 0,
       {{15, 15}, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.g.map_linear_distance_to_position(units(c.distance)), c.at) << c.name;
}

// From 60 the pointer stands at (60, 0). Moved 20 down it is 20 along the second edge, giving 80.
// Moved 100 left it is at (-40, 0), which clamps to the start.
TEST(RouteGeometry, SlideAlongFollowsThePointer) {
  const struct {
    const char* name;
    RouteGeometry g;
    double from;
    geom::Vec2 offset;
    double to;
  } cases[] = {
      {"from the corner, down 20", ell(), 60, {0, 20}, 80},
      {"from the corner, left 100: the start", ell(), 60, {-100, 0}, 0},
      {"no edges", RouteGeometry{}, 60, {5, 5}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.g.slide_along(units(c.from), c.offset), units(c.to)) << c.name;
}

TEST(RouteGeometry, HoverTests) {
  const RouteGeometry g = ell();
  const struct {
    const char* name;
    Pos2 p;
    std::optional<EdgeId> edge;
    std::optional<float> edge_distance;
    std::optional<std::pair<EdgeId, EdgeId>> corner;
  } cases[] = {
      {"beside the first edge", {30, 10}, 1, 10.0f, std::nullopt},
      {"exactly at the radius is within", {30, 10.5f}, 1, 10.5f, std::nullopt},
      {"just outside the radius", {30, 10.6f}, std::nullopt, std::nullopt, std::nullopt},
      {"near the corner: no edge, the corner", {60, 5}, std::nullopt, 0.0f, std::pair<EdgeId, EdgeId>{1, 2}},
      {"near the start: nothing", {2, 3}, std::nullopt, std::nullopt, std::nullopt},
      {"beside the second edge", {52, 25}, 2, 8.0f, std::nullopt},
      {"NaN point", {NaN, NaN}, std::nullopt, std::nullopt, std::nullopt},
  };
  // The edge radius is 10.5. At (60, 5) the corner wins over any edge, yet the distance call still
  // gives 0 from the second edge. The start at (2, 3) reports no hover at all.
  for (const auto& c : cases) {
    EXPECT_EQ(g.hovered_edge(c.p), c.edge) << c.name;
    EXPECT_EQ(g.hovered_edge_distance(c.p), c.edge_distance) << c.name;
    EXPECT_EQ(g.hovered_corner(c.p), c.corner) << c.name;
  }
}

TEST(RouteGeometry, CollinearJointIsNoCornerAndTheNearestEdgeWins) {
  const RouteGeometry straight = course({{0, 0}, {2, 0}, {4, 0}});
  EXPECT_EQ(straight.hovered_corner({30, 0}), std::nullopt);
  EXPECT_EQ(straight.hovered_corner({30, 3}), std::nullopt);
  // A U: the point lies 9 from the first leg and 6 from the last; the
  // nearest distance wins whatever the order.
  const RouteGeometry u = course({{0, 0}, {0, 4}, {1, 4}, {1, 0}});
  // In canvas units the legs are at x 0 and x 15 and the bar at y 60, so (9, 20) is 9, 6 and 40
  // from them.
  EXPECT_EQ(u.hovered_edge_distance({9, 20}), 6.0f);
  EXPECT_EQ(u.hovered_edge({9, 20}), EdgeId{1}) << "the first qualifying edge, not the nearest";
}

TEST(IdMapWindows, RunsOfConsecutiveEntries) {
  model::IdMap<EdgeId, int> map;
  for (int v : {10, 20, 30}) map.push(v);
  using Window = std::vector<std::pair<EdgeId, int>>;
  // Each run of n consecutive entries in map order gives one window, so three entries give 3 - n +
  // 1 windows.
  EXPECT_EQ(model::windows(map, 2), (std::vector<Window>{{{1, 10}, {2, 20}}, {{2, 20}, {3, 30}}}));
  EXPECT_EQ(model::windows(map, 3), (std::vector<Window>{{{1, 10}, {2, 20}, {3, 30}}}));
  EXPECT_TRUE(model::windows(map, 4).empty()) << "fewer entries than the window";
  EXPECT_EQ(model::windows(map, 1).size(), 3u);
}

// Horizontal only when the x span strictly exceeds the y span, so (3, -3) and the zero edge are
// not. The last case spans 2^32 - 1 across, more than an int32 holds.
TEST(RouteEdge, HorizontalWhenItRunsFurtherAcrossThanDown) {
  const struct {
    RouteEdge e;
    bool horizontal;
  } cases[] = {
      {{{0, 0}, {4, 0}}, true},
      {{{0, 0}, {0, 4}}, false},
      {{{0, 0}, {0, 0}}, false},
      {{{0, 0}, {3, -3}}, false},
      {{{0, 0}, {-4, 3}}, true},
      {{{INT32_MIN, 0}, {INT32_MAX, 0}}, true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.e.is_horizontal(), c.horizontal);
}

// A note answers only for the scene and route it was made for, a later note
// replacing it; a scene numbered past 32 bits leaves none, and is never
// taken for the scene its low 32 bits would name. A copy starts without a
// note.
TEST(LaidNote, AnswersOnlyForTheSceneAndRouteItWasMadeFor) {
  constexpr std::uint64_t FAR = (std::uint64_t{1} << 32) + 7;
  const LaidNote::Box box{1, 2, 3, 4};
  const LaidNote::Box other{-5, -6, 7, 8};
  struct Ask {
    std::uint64_t scene;
    std::uint32_t route;
    std::optional<LaidNote::Box> box;
  };
  const struct {
    const char* name;
    std::vector<std::pair<std::uint64_t, LaidNote::Box>> notes;  // each for route 9
    std::vector<Ask> asks;
  } cases[] = {
      {"none made", {}, {{1, 9, std::nullopt}, {0, 0, std::nullopt}}},
      {"made", {{3, box}}, {{3, 9, box}, {4, 9, std::nullopt}, {3, 8, std::nullopt}}},
      {"replaced", {{3, box}, {5, other}}, {{5, 9, other}, {3, 9, std::nullopt}}},
      {"the largest 32-bit scene", {{UINT32_MAX, box}}, {{UINT32_MAX, 9, box}, {FAR, 9, std::nullopt}}},
      {"a scene past 32 bits", {{FAR, box}}, {{FAR, 9, std::nullopt}, {7, 9, std::nullopt}}},
      {"a scene past 32 bits after another", {{7, box}, {FAR, other}},
       {{7, 9, std::nullopt}, {FAR, 9, std::nullopt}}},
  };
  for (const auto& c : cases) {
    RouteGeometry course;
    // Each note is made for route 9 in turn. In the last case the far scene's note also leaves
    // scene 7 unanswered.
    for (const auto& [scene, b] : c.notes) course.laid.note(scene, 9, b);
    for (const Ask& a : c.asks) {
      const LaidNote::Box* got = course.laid.box_for(a.scene, a.route);
      ASSERT_EQ(got != nullptr, a.box.has_value()) << c.name << ", scene " << a.scene << ", route " << a.route;
      if (got != nullptr) {
        EXPECT_EQ((std::array{got->x0, got->y0, got->x1, got->y1}),
                  (std::array{a.box->x0, a.box->y0, a.box->x1, a.box->y1}))
            << c.name;
      }
    }
    const RouteGeometry copy = course;
    for (const Ask& a : c.asks) EXPECT_EQ(copy.laid.box_for(a.scene, a.route), nullptr) << c.name << " (copy)";
  }
}

}  // namespace
}  // namespace tavrendol::editor::model
