// How much memory the crossing search holds at once for courses rebuilt
// from stored waypoints: every allocation of this test program is counted
// while a measurement runs.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/tests/peak_heap.hpp"
#include "doc/geometry.hpp"
#include "editor/render/crossings.hpp"
#include "editor/widget/reconstruct.hpp"

namespace tavrendol::editor::render {
namespace crossings_memory_cases {

using geom::GridPoint;
using model::Crossing;
using model::RouteGeometry;

// The course a presentation lays for a route stored with these waypoints
// between the two anchors, on a scope without blocks.
std::shared_ptr<const RouteGeometry> rebuilt(GridPoint from, const std::vector<doc::Waypoint>& waypoints,
                                             GridPoint to) {
  auto g = std::make_shared<RouteGeometry>();
  const widget::Obstacles none = widget::Obstacles::of({});
  const auto result = widget::reconstruct_legs(waypoints, *g, widget::Endpoints{{from.x, from.y}, {to.x, to.y}},
                                               none, true, nullptr);
  EXPECT_TRUE(result.has_value());
  return g;
}

// A wire that runs round the same small loop `laps` times: every lap lays
// one more edge over the same stretch of two rows (or, `down`, of two
// columns).
std::vector<doc::Waypoint> looping(int laps, bool down) {
  const GridPoint loop[] = {{10, 0}, {10, 1}, {-10, 1}, {-10, 0}};
  std::vector<doc::Waypoint> w;
  for (int i = 0; i < laps; ++i) {
    for (const GridPoint p : loop) w.push_back({down ? GridPoint{p.y, p.x} : p, false});
  }
  return w;
}

// Two looping wires meet at four points whatever the number of laps: the
// search's peak memory must follow their edges, not the product of their
// laps, as one record per pair of overlapping edges would.
TEST(RouteHopsMemory, StaysInProportionToTheCoursesWhenWiresRunOverThemselvesManyTimes) {
  for (const int laps : {100, 200, 400, 800}) {
    std::vector<RouteCourse> routes;
    routes.emplace_back(doc::RouteId{1}, rebuilt({-10, 0}, looping(laps, false), {-20, 0}));
    routes.emplace_back(doc::RouteId{2}, rebuilt({0, -10}, looping(laps, true), {0, -20}));
    std::size_t edges = 0;
    for (const RouteCourse& r : routes) edges += r.second->edges.size();

    std::vector<std::vector<Crossing>> hops;
    const std::int64_t peak = peak_heap::during([&] { hops = route_hops(routes); });

    // The hops themselves do not depend on the laps.
    ASSERT_EQ(hops.size(), 2u) << laps;
    EXPECT_TRUE(hops[0].empty()) << laps;
    const std::vector<Crossing> expected{{{0, 0}, true}, {{0, 1}, true}, {{1, 0}, true}, {{1, 1}, true}};
    EXPECT_EQ(hops[1], expected) << laps;
    // A sweep over these edges needs a few words per edge.
    EXPECT_LE(peak, static_cast<std::int64_t>(256 * edges + 65536))
        << laps << " laps, " << edges << " edges: peak " << peak << " bytes";
  }
}

// Where bundles meet, every pair of a horizontal and a vertical wire meets
// at the same point, but only the vertical wires hop: the search's peak
// memory must follow the wires and their hops, not the pairs. The table
// holds bundles that cross in one point, and a bundle whose vertical wires
// pass the rows where the horizontal ones end (T-junctions, no hop at all).
TEST(RouteHopsMemory, StaysInProportionToTheWiresWhereBundlesMeet) {
  const struct {
    const char* name;
    int wires;
    bool crossing;
  } cases[] = {
      {"bundles crossing in one point", 1000, true},
      {"larger bundles crossing in one point", 3000, true},
      {"verticals through the ends of the horizontals", 3000, false},
  };
  for (const auto& c : cases) {
    std::vector<RouteCourse> routes;
    for (int k = 0; k < c.wires; ++k) {
      auto g = std::make_shared<RouteGeometry>();
      const std::int32_t end = c.crossing ? 10 : 0;
      if (k % 2 == 0) {
        g->edges.push(model::RouteEdge{{-10, 0}, {end, 0}});
      } else {
        g->edges.push(model::RouteEdge{{0, -10}, {0, 10}});
      }
      routes.emplace_back(doc::RouteId{static_cast<std::uint32_t>(k + 1)}, std::move(g));
    }
    std::vector<std::vector<Crossing>> hops;
    const std::int64_t peak = peak_heap::during([&] { hops = route_hops(routes); });
    std::size_t hopped = 0;
    for (const auto& list : hops) hopped += list.size();
    EXPECT_EQ(hopped, c.crossing ? static_cast<std::size_t>(c.wires / 2) : 0u) << c.name;
    EXPECT_LE(peak, static_cast<std::int64_t>(512 * c.wires + 65536)) << c.name << ": peak " << peak << " bytes";
  }
}

}  // namespace crossings_memory_cases
}  // namespace tavrendol::editor::render
