// The route tool's lattice searched in windows: every leg between the tool's
// endpoints costs what it costs on the scope's lattice built afresh with
// those endpoints, the scope's courses weighing on both. The courses here
// run long, across and far beyond the windows, so that a window is weighed
// by edges whose ends lie outside it, edges that only touch it, and edges of
// a nearby course that never come near it.

#include "editor/widget/tool_lattice.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "editor/tests/routing_scene.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/reconstruct.hpp"
#include "router/tests/path_cost.hpp"

namespace tavrendol::editor::widget {

namespace tool_lattice_cases {

using doc::Waypoint;
using router::Point;
using router::testing::path_cost;
using testing::RoutingScene;
using testing::RoutingSession;

// Blocks spread over a field several windows wide, and wires between pins
// far apart, through waypoints anywhere on the field: long courses that
// pass by and through one another's windows.
RoutingScene long_course_scene(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  RoutingScene sc;
  const std::vector<std::uint32_t> pins = sc.random_blocks(pick, pick(8, 16), -20, 140, -20, 140);
  const int routes = pick(6, 14);
  for (int r = 0; r < routes; ++r) {
    std::vector<Waypoint> waypoints;
    for (int w = 0; w < pick(0, 3); ++w) waypoints.push_back({{pick(-30, 150), pick(-30, 150)}, false});
    sc.route(static_cast<std::uint32_t>(r + 1), pins[static_cast<std::size_t>(pick(0, static_cast<int>(pins.size()) - 1))],
             pins[static_cast<std::size_t>(pick(0, static_cast<int>(pins.size()) - 1))], waypoints);
  }
  return sc;
}

TEST(ToolLattice, LegsCostWhatTheyCostOnTheLatticeBuiltAfreshUnderLongCourses) {
  std::mt19937 rng(8101);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int searched = 0;
  for (int trial = 0; trial < 12; ++trial) {
    const RoutingScene sc = long_course_scene(rng);
    RoutingSession s(sc);
    s.presentation.refresh_routes(s.index.view(s.head));
    const drawing::Drawing d = s.drawing();
    // The tool's endpoints: nodes of the scope's lattice, open points, and
    // the courses' corners moved by the first window's margin (16), so that
    // a window's side runs along a course or through its corner.
    const router::ClosedRouter bare = scratch_closed_router(d, {});
    const std::vector<Point>& nodes = bare.channels().lattice().nodes;
    ASSERT_FALSE(nodes.empty());
    std::vector<Point> corners;
    for (const auto& [id, _] : sc.content.routes) {
      if (const model::RouteGeometry* g = d.presentation().route_geometry.find(id)) {
        for (const auto& [_, edge] : g->edges) corners.push_back(to_point(edge.from));
      }
    }
    ASSERT_FALSE(corners.empty());
    auto any_of = [&](const std::vector<Point>& v) { return v[static_cast<std::size_t>(pick(0, static_cast<int>(v.size()) - 1))]; };
    std::vector<Point> ends;
    for (int k = 0; k < 8; ++k) {
      switch (pick(0, 3)) {
        case 0: ends.push_back(any_of(nodes)); break;
        case 1: ends.push_back({pick(-30, 150), pick(-30, 150)}); break;
        default: {
          const Point c = any_of(corners);
          const int side = pick(-1, 0) * 2 + 1;
          ends.push_back(pick(0, 1) == 0 ? Point{c.x + 16 * side, c.y} : Point{c.x, c.y + 16 * side});
        }
      }
    }
    router::ClosedRouter fresh = scratch_closed_router(d, ends);
    // Made afresh, and over an earlier lattice of the same drawing with
    // other endpoints, some of its lines read and wires placed on it: what
    // the later one takes over must answer as the fresh build does.
    std::vector<Point> others;
    for (int k = 0; k < 3; ++k) others.push_back(any_of(nodes));
    ToolLattice earlier(d, others);
    for (std::size_t k = 1; k < others.size(); ++k) {
      router::WindowRouter& r = earlier.router(d);
      r.bump_leg(router::route_leg_preferring_straight(r, others[k - 1], others[k], std::nullopt).points,
                 router::costs::WIRE);
    }
    ToolLattice afresh(d, ends);
    ToolLattice over_earlier(d, ends, &earlier);
    for (ToolLattice* made : {&afresh, &over_earlier}) {
      ToolLattice& lattice = *made;
      for (std::size_t i = 0; i < ends.size(); ++i) {
        for (std::size_t j = 0; j < ends.size(); ++j) {
          if (i == j) continue;
          const std::string where = "scene " + std::to_string(trial) + (made == &afresh ? " afresh" : " over earlier") +
                                    " leg " + std::to_string(i) + "→" + std::to_string(j);
          const router::RoutedLeg want = router::route_leg_preferring_straight(fresh, ends[i], ends[j], std::nullopt);
          const router::RoutedLeg got =
              router::route_leg_preferring_straight(lattice.router(d), ends[i], ends[j], std::nullopt);
          ASSERT_EQ(got.fallback, want.fallback) << where;
          if (want.fallback) continue;
          if (want.points.size() > 2) ++searched;
          // A clear straight leg is taken without a search, on both alike,
          // and is no path of moves between neighbouring nodes.
          if (got.points == want.points) continue;
          const std::optional<router::Cost> cost = path_cost(fresh, got.points, std::nullopt);
          ASSERT_TRUE(cost.has_value()) << where << ": not a path of the fresh lattice";
          EXPECT_EQ(*cost, path_cost(fresh, want.points, std::nullopt)) << where;
        }
      }
    }
  }
  EXPECT_GT(searched, 100);
}

}  // namespace tool_lattice_cases

}  // namespace tavrendol::editor::widget
