#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "doc/document.hpp"
#include "doc/index.hpp"
#include "editor/drawing/services.hpp"
#include "editor/model/wire.hpp"
#include "editor/tests/routing_fixture.hpp"
#include "editor/widget/auto_route.hpp"
#include "router/tests/path_cost.hpp"

namespace tavrendol::editor::model {
namespace auto_route_cases {

using doc::FracVal;
using doc::Waypoint;
using doc::RouteId;
using doc::RouteLabelId;
using geom::GridPoint;
using model::RouteEdge;
using router::Point;
using widget::LegTag;
namespace tag = widget::leg_tag;
using Edges = std::vector<RouteEdge>;

Edges edges_in(const RouteGeometry& g) {
  Edges out;
  for (const auto& [id, e] : g.edges) out.push_back(e);
  return out;
}

std::vector<model::EdgeId> ids_in(const RouteGeometry& g) {
  std::vector<model::EdgeId> out;
  for (const auto& [id, e] : g.edges) out.push_back(id);
  return out;
}

TEST(GeometryFromPoints, MergesRunsWithinALegAndBreaksAtWaypoints) {
  const LegTag first = tag::FromStart{1};
  const LegTag last = tag::ToEnd{1};
  const LegTag direct = tag::Direct{};
  const struct {
    const char* name;
    std::vector<widget::LegPoint> points;
    Edges edges;
  } cases[] = {
      {"collinear legs meeting at a waypoint give two edges",
       {{first, {0, 0}}, {first, {4, 0}}, {last, {4, 0}}, {last, {9, 0}}},
       {{{0, 0}, {4, 0}}, {{4, 0}, {9, 0}}}},
      {"a searched leg's straight steps merge",
       {{direct, {0, 0}}, {direct, {2, 0}}, {direct, {5, 0}}, {direct, {5, 3}}, {direct, {5, 7}}},
       {{{0, 0}, {5, 0}}, {{5, 0}, {5, 7}}}},
      {"a fallback whose middle is its end leaves a zero-length edge",
       {{direct, {0, 0}}, {direct, {5, 0}}, {direct, {5, 0}}},
       {{{0, 0}, {5, 0}}, {{5, 0}, {5, 0}}}},
      {"a one-point leg between two legs makes no edge",
       {{first, {0, 0}}, {first, {3, 0}}, {tag::Between{1, 2}, {3, 0}}, {tag::ToEnd{2}, {3, 0}}, {tag::ToEnd{2}, {3, 5}}},
       {{{0, 0}, {3, 0}}, {{3, 0}, {3, 5}}}},
      {"one point", {{direct, {2, 3}}}, {}},
  };
  for (const auto& c : cases) {
    const RouteGeometry g = widget::geometry_from_points(c.points);
    EXPECT_EQ(edges_in(g), c.edges) << c.name;
    EXPECT_EQ(g.start, widget::to_grid(c.points.front().at)) << c.name;
    EXPECT_EQ(g.end, widget::to_grid(c.points.back().at)) << c.name;
    std::vector<model::EdgeId> numbered;
    for (std::size_t i = 1; i <= c.edges.size(); ++i) numbered.push_back(i);
    EXPECT_EQ(ids_in(g), numbered) << c.name;
  }
  const RouteGeometry empty = widget::geometry_from_points({});
  EXPECT_TRUE(empty.edges.empty());
  EXPECT_EQ(empty.start, (GridPoint{0, 0}));
  EXPECT_EQ(empty.end, (GridPoint{0, 0}));
}

TEST(ReroutePreviewClosed, MovesEveryWaypointAndChargesTheCourseTwice) {
  router::ClosedRouter r = testing::lattice({{0, 0}, {3, 0}, {6, 4}});
  const auto before = testing::weight_between(r, {0, 0}, {3, 0});
  RouteGeometry g;
  const bool fallback = widget::reroute_preview_closed(std::vector<Waypoint>{{{2, 0}, false}}, g, {{0, 0}, {6, 4}}, {1, 0}, r);
  EXPECT_FALSE(fallback);
  EXPECT_EQ(edges_in(g), (Edges{{{0, 0}, {3, 0}}, {{3, 0}, {6, 0}}, {{6, 0}, {6, 4}}}));
  EXPECT_EQ(g.start, (GridPoint{0, 0}));
  EXPECT_EQ(g.end, (GridPoint{6, 4}));
  // Once for the leg, once for the edge.
  EXPECT_EQ(testing::weight_between(r, {0, 0}, {3, 0})->raw, before->raw + 2 * testing::wire_units(10.0).raw);
}

TEST(ReroutePreviewClosed, ReportsAFallbackAndSaturatesTheOffset) {
  router::ClosedRouter r = testing::lattice({{0, 0}, {6, 4}});
  RouteGeometry g;
  const std::int32_t max = std::numeric_limits<std::int32_t>::max();
  EXPECT_TRUE(widget::reroute_preview_closed(std::vector<Waypoint>{{{max - 1, 0}, false}}, g, {{0, 0}, {6, 4}}, {5, 0}, r));
  ASSERT_FALSE(g.edges.empty());
  EXPECT_EQ(g.edges.entry(0).second, (RouteEdge{{0, 0}, {max, 0}}));
}

TEST(ReroutePreviewExcluding, LeavesOutDroppedBuriedAndRepeatedWaypoints) {
  // Any of the left-out waypoints would make a leg fall back: (2,3) and
  // (9,9) are off every straight line, and a repeat of (5,0), which is no
  // lattice node, would make a fallback leg of one point thrice.
  router::ClosedRouter r = testing::lattice({{0, 0}, {5, 6}}, {{8, 8, 10, 10}});
  const std::vector<Waypoint> waypoints{{{2, 3}, false}, {{5, 0}, true}, {{5, 0}, false}, {{9, 9}, false}};
  const std::vector<std::size_t> dropped{0};
  RouteGeometry g;
  EXPECT_FALSE(widget::reroute_preview_excluding(waypoints, g, {{0, 0}, {5, 6}}, dropped, r));
  EXPECT_EQ(edges_in(g), (Edges{{{0, 0}, {5, 0}}, {{5, 0}, {5, 6}}}));

  // Without the exclusions the same course falls back.
  router::ClosedRouter again = testing::lattice({{0, 0}, {5, 6}}, {{8, 8, 10, 10}});
  EXPECT_TRUE(widget::reroute_preview_closed(waypoints, g, {{0, 0}, {5, 6}}, {0, 0}, again));
}

// What the search charges for a course, priced corner to corner from the
// lattice's own successors; none when a run is no lattice path.
std::optional<router::Cost> course_cost(const router::ClosedRouter& r, const RouteGeometry& g) {
  std::vector<Point> corners{widget::to_point(g.start)};
  for (const auto& [id, e] : g.edges) corners.push_back(widget::to_point(e.to));
  return router::testing::corners_cost(r, corners);
}

// A preview of a wire with a leg far longer than a plain search reaches
// (the carry wire a dragged block now sits on) has the router measure a
// line table for that leg's end before searching, and lays a course of the
// same cost as routing the request as it comes, with the router's own
// triggers, in fewer states. Random tall lattices: blocks across the leg's
// column or beside it, runs made dearer by other wires, legs straight or
// bent, some wires with a waypoint halfway so that the far leg is the first
// of two.
TEST(ReroutePreviewExcluding, AFarLegBlockedOnItsWayCostsWhatRoutingItAsItComesDoes) {
  std::mt19937 rng(8123);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int measured = 0;
  std::uint64_t previewed_states = 0;
  std::uint64_t as_it_comes_states = 0;
  for (int round = 0; round < 32; ++round) {
    const Point from{pick(-3, 3), 1300};
    const Point to{pick(-3, 3), pick(0, 4)};
    std::vector<testing::GridBlock> blocks;
    for (int i = pick(1, 5); i > 0; --i) {
      const int x = pick(-6, 4);
      const int y = pick(60, 1200);
      blocks.push_back({x, y, x + pick(1, 8), y + pick(1, 8)});
    }
    std::vector<Point> dearer;
    for (int i = pick(0, 3); i > 0; --i) dearer.push_back({pick(-8, 8), pick(100, 1200)});
    std::vector<Point> via;
    if (round % 3 == 2) via.push_back({pick(-3, 3), pick(560, 640)});
    auto make = [&] {
      router::ChannelLatticeBuilder b({-20, 20, -10, 1310});
      for (const testing::GridBlock& g : blocks) {
        b.add_block(static_cast<float>(g.x0) * 15.0f, static_cast<float>(g.y0) * 15.0f,
                    static_cast<float>(g.x1) * 15.0f, static_cast<float>(g.y1) * 15.0f);
      }
      b.endpoints = {from, to};
      for (const Point p : via) b.endpoints.push_back(p);
      for (const Point p : dearer) b.endpoints.push_back(p);
      router::ClosedRouter r = std::move(b).build_closed();
      for (const Point p : dearer) r.add_wire_cost({p.x, -10}, {p.x, 1310}, router::costs::WIRE);
      return r;
    };
    router::ClosedRouter previewed = make();
    router::ClosedRouter as_it_comes = make();
    const router::ClosedRouter priced = make();
    // A waypoint buried in a block is left out of the preview; so it is here.
    std::erase_if(via, [&](Point p) { return priced.inside_block(p); });

    std::vector<Waypoint> waypoints;
    for (const Point p : via) waypoints.push_back({widget::to_grid(p), false});
    RouteGeometry got;
    const bool fell_back = widget::reroute_preview_excluding(waypoints, got, {from, to}, {}, previewed);
    widget::RouteRequest request;
    request.start = from;
    request.end = to;
    for (std::size_t i = 0; i < via.size(); ++i) {
      request.waypoints.push_back(i);
      request.positions.emplace(i, via[i]);
    }
    const widget::RoutedCourse course = request.route(as_it_comes);
    RouteGeometry want = widget::geometry_from_points(course.points);
    want.start = widget::to_grid(from);
    want.end = widget::to_grid(to);

    ASSERT_EQ(fell_back, course.fallback) << "round " << round;
    if (fell_back) continue;
    EXPECT_EQ(course_cost(priced, got), course_cost(priced, want)) << "round " << round;
    ASSERT_TRUE(course_cost(priced, got).has_value()) << "round " << round;
    const router::detail::LegSearch& mine = previewed.search_buffers();
    const router::detail::LegSearch& theirs = as_it_comes.search_buffers();
    if (mine.lines_measured > theirs.lines_measured) {
      ++measured;
      previewed_states += mine.taken_total;
      as_it_comes_states += theirs.taken_total;
    }
  }
  // Some rounds measured where the router would not have, and the tables
  // spared their searches states.
  EXPECT_GT(measured, 0);
  EXPECT_LT(previewed_states, as_it_comes_states);
}

TEST(HitWaypoint, TakesTheFirstWithinTheRadiusNotTheNearest) {
  // Canvas (0, 0) and (15, 0).
  const std::vector<Waypoint> two{{{0, 0}, false}, {{1, 0}, false}};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    float x, y, radius;
    std::optional<std::size_t> hit;
  } cases[] = {
      {"both within: the first, though the second is nearer", 9.0f, 0.0f, 10.0f, 0u},
      {"on the radius counts", 10.0f, 0.0f, 10.0f, 0u},
      {"only the second within", 14.0f, 0.0f, 10.0f, 1u},
      {"none within", 100.0f, 100.0f, 10.0f, std::nullopt},
      {"a NaN pointer hits nothing", nan, 0.0f, 10.0f, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(widget::hit_waypoint(two, c.x, c.y, c.radius), c.hit) << c.name;
  EXPECT_EQ(widget::hit_waypoint({}, 0.0f, 0.0f, 10.0f), std::nullopt);
}

TEST(RouteLabels, ListsTheRoutesExistingLabelsAscendingWithTheirPositions) {
  using doc::Route;
  using doc::RouteLabel;
  doc::Content c;
  c.routes.emplace(RouteId{1}, std::make_shared<const Route>());
  c.routes.emplace(RouteId{2}, std::make_shared<const Route>());
  c.route_labels.emplace(RouteLabelId{3}, std::make_shared<const RouteLabel>(RouteLabel{RouteId{1}, FracVal{30}}));
  c.route_labels.emplace(RouteLabelId{1}, std::make_shared<const RouteLabel>(RouteLabel{RouteId{1}, FracVal{10}}));
  const doc::Document document(c);
  const doc::DocIndex index = doc::DocIndex::of(document);
  const drawing::View view{document, index};
  EXPECT_EQ(route_labels(view, RouteId{1}),
            (std::vector<LabelPlacement>{{RouteLabelId{1}, FracVal{10}}, {RouteLabelId{3}, FracVal{30}}}));
  EXPECT_TRUE(route_labels(view, RouteId{2}).empty());
  EXPECT_TRUE(route_labels(view, RouteId{9}).empty());

  // A label the index lists but the document no longer holds is skipped.
  c.route_labels.erase(RouteLabelId{3});
  const doc::Document without(c);
  EXPECT_EQ(route_labels(drawing::View{without, index}, RouteId{1}),
            (std::vector<LabelPlacement>{{RouteLabelId{1}, FracVal{10}}}));
}

TEST(TextAnchors, MapEachPlacementOntoTheCourse) {
  RouteGeometry g;
  g.edges.push(RouteEdge{{0, 0}, {4, 0}});
  g.edges.push(RouteEdge{{4, 0}, {4, 3}});
  g.start = {0, 0};
  g.end = {4, 3};
  const std::vector<LabelPlacement> placements{{RouteLabelId{1}, FracVal::from_canvas(30.0)},
                                               {RouteLabelId{2}, FracVal::from_canvas(75.0)},
                                               {RouteLabelId{3}, FracVal::from_canvas(1000.0)}};
  EXPECT_EQ(text_anchors(placements, g), (std::vector<geom::Pos2>{{30.0f, 0.0f}, {60.0f, 15.0f}, {60.0f, 45.0f}}));
}

}  // namespace
}  // namespace tavrendol::editor::model
