// End to end on the headless driver's grid: presenting it lays every wire,
// and settling it leaves every wire a course that runs through no adder and
// no port.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "doc/fixtures/scale.hpp"
#include "editor/tests/routing_scene.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/reconstruct.hpp"

namespace tavrendol::editor::widget {
namespace grid_routing_cases {

// The routes whose course is missing or runs through a routing shape.
std::vector<RouteId> blocked_routes(const Drawing& d) {
  const Obstacles obstacles = routing_obstacles(routing_shapes(d), {});
  std::vector<RouteId> out;
  for (RouteId id : d.scope_route_ids()) {
    const auto* g = d.presentation().route_geometry.find(id);
    bool blocked = g == nullptr || g->edges.empty();
    if (g != nullptr) {
      for (const auto& [_, edge] : g->edges) {
        blocked = blocked || obstacles.blocked(widget::to_point(edge.from), widget::to_point(edge.to));
      }
    }
    if (blocked) out.push_back(id);
  }
  return out;
}

// The whole driver's grid: 2 500 adders and 7 550 wires.
TEST(GridRouting, PresentedAndSettledGridRunsThroughNoShape) {
  constexpr std::size_t N = 50;
  testing::RoutingSession s(doc::fixtures::build_scale(N), {doc::BlockId{1}});
  Drawing d = s.drawing();
  const std::size_t routes = d.scope_route_ids().size();
  ASSERT_GT(routes, N * N);
  const std::vector<RouteWaypoints> settled = route_update_closed(d, {}, {}, {}, nullptr);
  EXPECT_EQ(settled.size(), routes);
  EXPECT_EQ(blocked_routes(d), std::vector<RouteId>{});
}

}  // namespace
}  // namespace tavrendol::editor::widget
