/*
 * Checks how RouteRequest::route splits a course from start through ordered waypoints to the end
 * into tagged legs on a router built by lattice, and how route_fixed_legs and route_to_head split
 * the same work into fixed legs plus a last leg to a head. Each test builds its own router,
 * because routing with bumping on raises the weights of the edges a course uses. The tests compare
 * tagged point lists, edge weights, the fallback flag and the heading handed from one leg to the
 * next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editor/tests/routing_fixture.hpp"
#include "editor/widget/waypoint_router.hpp"

namespace tavrendol::editor::widget {
namespace waypoint_router_cases {

using router::Point;
using testing::lattice;
using testing::weight_between;
using testing::wire_units;

// Gives every point the same leg tag, in the given order, so an expected leg is written as one tag
// and its points.
std::vector<LegPoint> tagged(const LegTag& tag, std::initializer_list<Point> points) {
  std::vector<LegPoint> out;
  for (const Point& p : points) out.push_back({tag, p});
  return out;
}

// Joins legs end to end without dropping anything, so a meeting point appears at the end of one
// leg and again at the start of the next.
std::vector<LegPoint> concat(std::initializer_list<std::vector<LegPoint>> parts) {
  std::vector<LegPoint> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(RouteRequest, TagsEveryPointWithItsLegAndListsMeetingPointsUnderBoth) {
  const struct {
    const char* name;
    std::vector<WaypointKey> keys;
    std::vector<LegPoint> expected;
  } cases[] = {
      {"no waypoints: one Direct leg", {}, tagged(leg_tag::Direct{}, {{0, 0}, {8, 3}})},
      {"two waypoints: FromStart, Between, ToEnd",
       {7, 9},
       concat({tagged(leg_tag::FromStart{7}, {{0, 0}, {4, 0}}), tagged(leg_tag::Between{7, 9}, {{4, 0}, {4, 3}}),
               tagged(leg_tag::ToEnd{9}, {{4, 3}, {8, 3}})})},
  };
  for (const auto& c : cases) {
    // A fresh router per case, so the second case does not route over weights the first one
    // bumped.
    router::ClosedRouter r = lattice({{0, 0}, {8, 3}, {4, 0}, {4, 3}});
    // Positions for keys 7 and 9 are given in both cases; only the listed keys decide which legs
    // are routed.
    RouteRequest request{c.keys, {{7, {4, 0}}, {9, {4, 3}}}, {0, 0}, {8, 3}, false};
    // The Direct case is diagonal: searched, one corner.
    const RoutedCourse course = request.route(r);
    // Only the ends and tags of the Direct leg are checked, because the search may place its one
    // corner either way.
    if (c.keys.empty()) {
      ASSERT_GE(course.points.size(), 2u) << c.name;
      for (const LegPoint& p : course.points) EXPECT_EQ(p.leg, LegTag{leg_tag::Direct{}}) << c.name;
      EXPECT_EQ(course.points.front().at, (Point{0, 0})) << c.name;
      EXPECT_EQ(course.points.back().at, (Point{8, 3})) << c.name;
    } else {
      EXPECT_EQ(course.points, c.expected) << c.name;
    }
    EXPECT_FALSE(course.fallback) << c.name;
  }
}

TEST(RouteRequest, PlacesEachLegOnTheRouterUnlessToldNotTo) {
  // With no_bump false every edge a leg uses is bumped; with it true the weights are left alone.
  for (bool no_bump : {false, true}) {
    router::ClosedRouter r = lattice({{0, 0}, {4, 0}, {4, 3}, {8, 3}});
    const RouteRequest request{{1}, {{1, {4, 0}}}, {0, 0}, {4, 3}, no_bump};
    const auto first = weight_between(r, {0, 0}, {4, 0});
    const auto second = weight_between(r, {4, 0}, {4, 3});
    const auto aside = weight_between(r, {4, 3}, {8, 3});
    // Confirms every edge exists before routing, since the reads after it dereference
    // weight_between's result.
    ASSERT_TRUE(first && second && aside);
    request.route(r);
    // Each edge on the course gains wire_units(10.0) exactly once, e.g. the first leg's edge
    // (0,0)-(4,0) rises by that amount.
    const router::Cost added = no_bump ? router::Cost{} : wire_units(10.0);
    EXPECT_EQ(weight_between(r, {0, 0}, {4, 0})->raw, first->raw + added.raw) << no_bump;
    EXPECT_EQ(weight_between(r, {4, 0}, {4, 3})->raw, second->raw + added.raw) << no_bump;
    EXPECT_EQ(weight_between(r, {4, 3}, {8, 3})->raw, aside->raw) << "an edge off the course: " << no_bump;
  }
}

TEST(RouteRequest, ReportsAFallbackOfAnyLeg) {
  // The first and last legs are straight; the middle one joins two points
  // off the lattice and falls back to an L.
  router::ClosedRouter r = lattice({{0, 0}, {3, 12}});
  // Waypoint 1 sits at (0,5) and waypoint 2 at (3,9), neither of them on the lattice.
  const RouteRequest request{{1, 2}, {{1, {0, 5}}, {2, {3, 9}}}, {0, 0}, {3, 12}, false};
  const RoutedCourse course = request.route(r);
  EXPECT_TRUE(course.fallback);
  const std::vector<LegPoint> middle = tagged(leg_tag::Between{1, 2}, {{0, 5}, {3, 5}, {3, 9}});
  // Points 0 and 1 are the straight first leg, so the middle leg's three points are the course's
  // points 2 to 4.
  EXPECT_EQ(std::vector<LegPoint>(course.points.begin() + 2, course.points.begin() + 5), middle);
}

TEST(RouteRequest, CarriesTheArrivingHeadingIntoTheNextLeg) {
  // Arriving at (4,0) going East, a leg to (0,3) that set off West would
  // double back; it turns South first instead.
  router::ClosedRouter r = lattice({{0, 0}, {4, 0}, {0, 3}, {4, 3}});
  // Bumping is off, so route_fixed_legs below sees the same weights that route used.
  const RouteRequest request{{1}, {{1, {4, 0}}}, {0, 0}, {0, 3}, true};
  const RoutedCourse course = request.route(r);
  const std::vector<LegPoint> expected = concat(
      {tagged(leg_tag::FromStart{1}, {{0, 0}, {4, 0}}), tagged(leg_tag::ToEnd{1}, {{4, 0}, {4, 3}, {0, 3}})});
  EXPECT_EQ(course.points, expected);

  // The fixed legs hand the same heading to the leg to the pointer.
  const FixedLegs fixed = route_fixed_legs(r, request.positions, {0, 0}, request.waypoints);
  EXPECT_EQ(fixed.heading, router::Heading::East);
  // route_to_head appends the leg to the given head, so with the request's end as head it equals
  // the whole course.
  EXPECT_EQ(route_to_head(r, fixed, {0, 3}), expected);
}

TEST(FixedLegs, RouteNothingOnTheRouterAndEndAtTheLastWaypoint) {
  router::ClosedRouter r = lattice({{0, 0}, {4, 0}, {4, 3}, {8, 3}});
  const std::map<WaypointKey, Point> positions{{5, {4, 0}}, {6, {4, 3}}};

  // With no waypoints there is nothing fixed: no last key, no points, no heading, and the end is
  // the start itself.
  const FixedLegs none = route_fixed_legs(r, positions, {0, 0}, {});
  EXPECT_EQ(none.last, std::nullopt);
  EXPECT_TRUE(none.points.empty());
  EXPECT_EQ(none.end, (Point{0, 0}));
  EXPECT_EQ(none.heading, std::nullopt);
  // The only leg is then tagged Direct; (0,0) to (8,0) is straight, so it has just its two ends.
  EXPECT_EQ(route_to_head(r, none, {8, 0}), tagged(leg_tag::Direct{}, {{0, 0}, {8, 0}}));

  const auto before = weight_between(r, {0, 0}, {4, 0});
  const std::vector<WaypointKey> keys{5, 6};
  const FixedLegs two = route_fixed_legs(r, positions, {0, 0}, keys);
  EXPECT_EQ(two.last, 6u);
  EXPECT_EQ(two.end, (Point{4, 3}));
  // (4,0) to (4,3) is a move towards larger y, which the router names South.
  EXPECT_EQ(two.heading, router::Heading::South);
  EXPECT_EQ(two.points,
            concat({tagged(leg_tag::FromStart{5}, {{0, 0}, {4, 0}}), tagged(leg_tag::Between{5, 6}, {{4, 0}, {4, 3}})}));
  EXPECT_EQ(route_to_head(r, two, {8, 3}),
            concat({two.points, tagged(leg_tag::ToEnd{6}, {{4, 3}, {8, 3}})}));
  // Fixed legs place nothing: the weights are the same as before they were routed.
  EXPECT_EQ(weight_between(r, {0, 0}, {4, 0}), before);
}

TEST(RouteRequestDeathTest, AMissingKeyIsFatal) {
  router::ClosedRouter r = lattice({{0, 0}});
  // Key 3 is listed but the positions hold only key 4, so looking it up must abort.
  const RouteRequest request{{3}, {{4, {1, 1}}}, {0, 0}, {2, 2}, false};
  EXPECT_DEATH(request.route(r), "no entry found for key");
  EXPECT_DEATH(route_fixed_legs(r, request.positions, {0, 0}, request.waypoints), "no entry found for key");
}

}  // namespace
}  // namespace tavrendol::editor::widget
