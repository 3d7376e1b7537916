// Closed routing: pin anchors with overrides, the intact test, the settle
// and preview modes of route_update_closed, and the routes a rebuild
// reaches.

#include "editor/widget/closed_routing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "editor/tests/routing_scene.hpp"
#include "editor/widget/reconstruct.hpp"

namespace tavrendol::editor::widget {

using doc::PinId;
using doc::RouteId;
using drawing::Drawing;

namespace closed_routing_cases {

using doc::PinSide;
using geom::Pos2;
using model::ShapeKind;
using testing::course;
using testing::RoutingScene;
using testing::RoutingSession;
using namespace testing::shape_ids;

// Keeps only span lines that begin with "enter ", drops that six-character prefix, and joins the
// span name and its fields with a space.
std::vector<std::string> span_names(const base::CaptureSink& sink) {
  std::vector<std::string> out;
  for (const auto& line : sink.lines()) {
    if (line.is_span && line.message.starts_with("enter ")) out.push_back(line.message.substr(6) + " " + line.fields);
  }
  return out;
}

// A match is either exact or a prefix followed by a space or '='. For example,
// "closed_route_deferred" matches "closed_route_deferred deferred=1".
bool has_span(const base::CaptureSink& sink, const std::string& name_and_fields) {
  for (const std::string& s : span_names(sink)) {
    if (s == name_and_fields || s.starts_with(name_and_fields + " ") || s.starts_with(name_and_fields + "=")) return true;
  }
  return false;
}

TEST(ClosedRouting, PinAnchorsFollowSlotsPortsAndOverrides) {
  // b2 is 13 steps tall: its height holds rows 0 to 3, while its pins sit
  // on rows 4 to 9, so they draw from row 4 up.
  RoutingScene sc;
  // b2 sits at (0, 0), 4 wide and 13 tall.
  sc.block(2, 0, 0, 4, 13);
  sc.pin(21, 2, PinSide::West, 4).pin(22, 2, PinSide::West, 9).pin(23, 2, PinSide::East, 5);
  // Ports 7 and 8 share the same rectangle; only the trailing true on port 8 differs, which the
  // cases show as flipped.
  sc.pin(7, 0, PinSide::West, 0, {{2, 30}, {4, 2}}).pin(8, 0, PinSide::West, 0, {{2, 30}, {4, 2}}, true);
  sc.block(3, 40, 0, 4, 4, 9);  // outside this scope
  sc.pin(31, 3, PinSide::West, 0);
  RoutingSession s(sc);
  Drawing d = s.drawing();

  // b2 moved to canvas x 150..210, so an east anchor lands 15 past its right edge at 225.
  const geom::Rect moved{{150, 0}, {210, 195}};
  struct Case {
    const char* name;
    std::uint32_t pin;
    Overrides overrides;
    std::optional<Pos2> anchor;
  };
  // Each anchor sits 15 outside its side, at x -15 west of x 0. An override slot below the first
  // row is held at that row's y 30. A missing pin, or a pin whose block is out of scope, gives
  // nullopt.
  const Case cases[] = {
      {"lowest pin drawn on the first row", 21, {}, Pos2{-15, 30}},
      {"slot 6 override at y0 + 30 + 90", 21, {{}, {{PinId{21}, 6, PinSide::West}}}, Pos2{-15, 120}},
      {"override side taken over the record", 21, {{}, {{PinId{21}, 6, PinSide::East}}}, Pos2{75, 120}},
      {"override above the first row", 21, {{}, {{PinId{21}, 2, PinSide::West}}}, Pos2{-15, 30}},
      {"moved block", 23, {{{block_id(2), moved}}, {}}, Pos2{225, 75}},
      {"first rectangle override wins", 23, {{{block_id(2), moved}, {block_id(2), {{0, 0}, {1, 1}}}}, {}},
       Pos2{225, 75}},
      {"west port not flipped anchors right", 7, {}, Pos2{105, 465}},
      {"west port flipped anchors left", 8, {}, Pos2{15, 465}},
      {"pin of a block outside the scope", 31, {}, std::nullopt},
      {"missing pin", 99, {}, std::nullopt},
  };
  // The case name is printed when an anchor differs.
  for (const Case& c : cases) EXPECT_EQ(anchor_pos_overridden(d, PinId{c.pin}, c.overrides), c.anchor) << c.name;
}

// b2 on the left with p21 on its east side, b3 lower right with p31 on
// its west side; r1 joins them with a bend.
RoutingScene two_blocks() {
  RoutingScene s;
  s.block(2, 0, 0, 4, 5).block(3, 20, 6, 4, 5);
  s.pin(21, 2, PinSide::East, 0).pin(31, 3, PinSide::West, 0);
  s.route(1, 21, 31);
  return s;
}

TEST(ClosedRouting, SettlingAnUntouchedDiagramPromotesTheCornersOfIntactRoutes) {
  RoutingScene sc = two_blocks();
  // r2 points at p99, which no block holds.
  sc.route(2, 21, 99);  // its to-pin is gone
  RoutingSession s(sc);
  Drawing d = s.drawing();
  const auto* g = d.presentation().route_geometry.find(RouteId{1});
  ASSERT_NE(g, nullptr);
  const widget::Corners corners = widget::geometry_corners(*g);
  ASSERT_GT(corners.size(), 2u);
  std::vector<doc::Waypoint> expected;
  // The expected waypoints are r1's inner corners in grid steps, unpinned; the first and last
  // corners are the ends and are not stored.
  for (std::size_t i = 1; i + 1 < corners.size(); ++i) expected.push_back({widget::to_grid(corners[i]), false});

  base::CaptureSink sink;
  std::vector<RouteWaypoints> result;
  {
    base::ScopedSink scoped(sink);
    // With no rip-up, overrides, riders or foreground, this is the settle pass over the whole
    // scope.
    result = route_update_closed(d, {}, {}, {}, nullptr);
  }
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].first, RouteId{1});
  EXPECT_EQ(result[0].second, expected);
  // The span counts both routes, yet only r1 is returned; r2, with its missing pin, yields
  // nothing.
  EXPECT_TRUE(has_span(sink, "route_update_closed routes=2 ripup=0"));
  EXPECT_FALSE(has_span(sink, "closed_route_deferred"));

  // Ripped up, the same route is rebuilt and healed instead.
  sink.clear();
  {
    base::ScopedSink scoped(sink);
    const std::vector<RouteId> ripup{RouteId{1}};
    // Ripping r1 up sends it through the deferred rebuild rather than corner promotion.
    result = route_update_closed(d, ripup, {}, {}, nullptr);
  }
  ASSERT_EQ(result.size(), 1u);
  EXPECT_TRUE(has_span(sink, "closed_route_deferred deferred=1"));
}

TEST(ClosedRouting, AnAnchorOneUlpOffIsNotIntact) {
  RoutingSession s(two_blocks());
  Drawing d = s.drawing();
  // No pin rides along in this test.
  const Riders still{[](PinId) { return false; }, {}, std::nullopt};

  // Nothing has moved, so settling returns nothing and previews nothing.
  EXPECT_TRUE(route_update_closed(d, {}, {}, still, nullptr).empty());
  EXPECT_TRUE(d.preview_route_ids().empty());

  // The smallest float above 300: it moves b3's left edge by one ulp, which is enough to break
  // intactness.
  const float x0 = std::nextafter(300.0f, 400.0f);
  const Overrides nudged{{{block_id(3), {{x0, 90}, {360, 165}}}}, {}};
  // Nothing is settled here either, but r1 is now drawn as a preview.
  EXPECT_TRUE(route_update_closed(d, {}, nudged, still, nullptr).empty());
  EXPECT_EQ(std::vector<RouteId>(d.preview_route_ids().begin(), d.preview_route_ids().end()),
            std::vector<RouteId>{RouteId{1}});
  EXPECT_TRUE(d.presentation().previewed.contains(RouteId{1}));
}

TEST(ClosedRouting, EmptyScopesAndForegroundsSettleNothing) {
  RoutingSession s(two_blocks());
  Drawing d = s.drawing();
  const Foreground none;
  // An empty foreground gives an empty result even though r1 exists.
  EXPECT_TRUE(route_update_closed(d, {}, {}, {}, &none).empty());

  RoutingScene inner = two_blocks();
  inner.block(5, 100, 100, 10, 10);
  // The session is scoped to b5, which holds no pins or routes.
  RoutingSession scoped(inner, {doc::BlockId{5}});
  Drawing e = scoped.drawing();
  EXPECT_TRUE(route_update_closed(e, {}, {}, {}, nullptr).empty());
  // Riders that take every pin still find nothing to reroute in this scope.
  EXPECT_TRUE(route_update_closed(e, {}, {}, Riders{[](PinId) { return true; }, {1, 1}, std::nullopt}, nullptr).empty());
  EXPECT_TRUE(e.preview_route_ids().empty());
}

TEST(ClosedRouting, SettlingHealsARouteRunningThroughABlock) {
  // p21 and p31 face each other on one row; b4 stands between them.
  RoutingScene sc;
  sc.block(2, 0, 0, 4, 5).block(3, 30, 0, 4, 5).block(4, 12, 0, 4, 5);
  sc.pin(21, 2, PinSide::East, 0).pin(31, 3, PinSide::West, 0);
  sc.route(1, 21, 31);
  RoutingSession s(sc);
  Drawing d = s.drawing();
  // Obstacles are taken before settling, so b4 stands in r1's straight path.
  const Obstacles obstacles = routing_obstacles(routing_shapes(d), {});

  base::CaptureSink sink;
  std::vector<RouteWaypoints> result;
  {
    base::ScopedSink scoped(sink);
    result = route_update_closed(d, {}, {}, {}, nullptr);
  }
  ASSERT_EQ(result.size(), 1u);
  EXPECT_FALSE(result[0].second.empty());
  const auto* g = d.presentation().route_geometry.find(RouteId{1});
  ASSERT_NE(g, nullptr);
  // Every edge of the healed geometry must pass clear of all blocks.
  for (const auto& [_, edge] : g->edges) {
    EXPECT_FALSE(obstacles.blocked(widget::to_point(edge.from), widget::to_point(edge.to)));
  }
  EXPECT_TRUE(has_span(sink, "closed_route_deferred deferred=1"));
  // Only the one deferred route is healed; the whole scope is not.
  EXPECT_FALSE(has_span(sink, "heal_whole_scope"));
}

TEST(ClosedRouting, PreviewReroutesRidersIntoThePresentationOnly) {
  RoutingSession s(two_blocks());
  Drawing d = s.drawing();
  // b3 dragged four steps down, p31 riding with it.
  const Overrides moved{{{block_id(3), {{300, 150}, {360, 225}}}}, {}};
  // p31 rides with b3 four steps down, matching the overridden rectangle.
  const Riders riders{[](PinId p) { return p == PinId{31}; }, {0, 4}, std::nullopt};
  EXPECT_TRUE(route_update_closed(d, {}, moved, riders, nullptr).empty());
  EXPECT_EQ(std::vector<RouteId>(d.preview_route_ids().begin(), d.preview_route_ids().end()),
            std::vector<RouteId>{RouteId{1}});
  const auto* g = d.presentation().route_geometry.find(RouteId{1});
  ASSERT_NE(g, nullptr);
  // r1 ended at (19, 8) before the drag; four steps down gives (19, 12).
  EXPECT_EQ(g->end, (geom::GridPoint{19, 12}));
  EXPECT_TRUE(d.presentation().previewed.contains(RouteId{1}));
}

TEST(ClosedRouting, RouteEndsAndShapesOfTheScope) {
  RoutingScene sc = two_blocks();
  sc.pin(7, 0, PinSide::East, 0, {{0, 30}, {4, 2}});
  RoutingSession s(sc);
  Drawing d = s.drawing();
  // Each end is one step outside its pin's side: b2's east edge at x 4 gives x 5, and b3's west
  // edge at x 20 gives x 19.
  EXPECT_EQ(route_ends(d, RouteId{1}), (Endpoints{{5, 2}, {19, 8}}));
  EXPECT_EQ(route_ends(d, RouteId{9}), std::nullopt);
  std::vector<model::ShapeId> ids;
  for (const auto& [id, _] : routing_shapes(d)) ids.push_back(id);
  // Shapes list the blocks first, then port 7.
  EXPECT_EQ(ids, (std::vector<model::ShapeId>{block_id(2), block_id(3), {ShapeKind::Port, 7}}));
}

TEST(ClosedRouting, NearReachesRoutesWithoutCourseWhereverTheyAre) {
  RoutingSession s(two_blocks());
  Drawing d = s.drawing();
  // A set course replaces r1's geometry with the segment (0, 0) to (10, 0).
  d.presentation().route_geometry.set(RouteId{1}, course({{0, 0}, {10, 0}}));
  const geom::Rect far{{1000, 1000}, {2000, 2000}};
  const geom::Rect edge{{150, -10}, {160, 10}};  // holds (150, 0) on its bound
  using model::route_reach::Near;
  EXPECT_FALSE(d.route_reaches(RouteId{1}, Near{far, {}}));
  // The point (150, 0) on the rectangle's bound counts as reached.
  EXPECT_TRUE(d.route_reaches(RouteId{1}, Near{edge, {}}));
  doc::IdSet<RouteId> listed;
  listed.insert(RouteId{1});
  // A route named in the list is reached wherever it lies.
  EXPECT_TRUE(d.route_reaches(RouteId{1}, Near{far, listed}));
  d.presentation().route_geometry.erase(RouteId{1});
  // With its geometry erased, r1 is reached even by the far rectangle.
  EXPECT_TRUE(d.route_reaches(RouteId{1}, Near{far, {}}));
}

}  // namespace
}  // namespace tavrendol::editor::widget
