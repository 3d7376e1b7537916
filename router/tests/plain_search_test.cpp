// Legs searched before the router prepares its tables: on the lattice's own
// graph, they cost what the prepared search finds and fall back where it
// does; a leg that grows large, and legs that together take more states
// than the lattice has nodes, have the tables prepared.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "router/router.hpp"
#include "router/search_tuning.hpp"
#include "router/tests/path_cost.hpp"

namespace tavrendol::router {
namespace plain_search_cases {

using std::nullopt;
using Points = std::vector<Point>;

using testing::path_cost;

// Random lattices of ±30: blocks with their moats, or bare blocks beside a
// bare wall that cuts the lattice in two (pockets and halves no leg can
// join), random seeds of random costs, and wire costs laid on random runs,
// as placed wires (and, now and then, wires taken back) leave them. Legs
// between wire ends and random points that may be no node, at every
// heading, searched on a copy of the router whose tables are not prepared,
// and on a copy whose tables are.
TEST(PlainSearch, LegsCostWhatThePreparedSearchFindsAndFallBackWhereItDoes) {
  std::mt19937 rng(91);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::optional<Heading> headings[] = {nullopt, Heading::North, Heading::South, Heading::East, Heading::West};
  int plain = 0;
  int unreachable = 0;
  int off_lattice = 0;
  for (int round = 0; round < 80; ++round) {
    ChannelLatticeBuilder b(Region{-30, 30, -30, 30});
    const bool walled = round % 3 == 0;
    if (walled) b.blocks.push_back({pick(-5, 5), -30, pick(5, 8), 30});
    for (int i = pick(0, 5); i > 0; --i) {
      const int x = pick(-25, 20);
      const int y = pick(-25, 20);
      if (walled) {
        b.blocks.push_back({x, y, x + pick(0, 6), y + pick(0, 6)});
      } else {
        b.add_block(15.0f * x, 15.0f * y, 15.0f * (x + pick(0, 6)), 15.0f * (y + pick(0, 6)));
      }
    }
    for (int i = pick(0, 4); i > 0; --i) {
      b.seeds.push_back({pick(-30, 30), pick(-30, 30), Cost::from_units(0.1 * pick(0, 30)), pick(0, 1) == 1});
    }
    Points ends;
    for (int i = pick(3, 8); i > 0; --i) ends.push_back({pick(-30, 30), pick(-30, 30)});
    b.endpoints = ends;
    ClosedRouter r = std::move(b).build_closed();
    // Wire costs on runs between ends and along their rows and columns.
    for (int i = pick(0, 6); i > 0; --i) {
      const Point from = ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
      const int reach = pick(-60, 60);
      const Point to = pick(0, 1) == 1 ? Point{from.x + reach, from.y} : Point{from.x, from.y + reach};
      r.add_wire_cost(from, to, Cost{costs::WIRE.raw * pick(1, 3)});
      if (pick(0, 3) == 0) r.add_wire_cost(from, to, Cost{-costs::WIRE.raw});
    }
    ClosedRouter prepared = r;
    prepared.prepare_landmarks();
    for (int leg = 0; leg < 12; ++leg) {
      auto end = [&] {
        return pick(0, 4) == 0 ? Point{pick(-30, 30), pick(-30, 30)}
                               : ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
      };
      const Point from = end();
      const Point to = end();
      const std::optional<Heading> h = headings[pick(0, 4)];
      const std::string where = "round " + std::to_string(round) + " leg " + std::to_string(leg);
      ClosedRouter fresh = r;
      const RoutedLeg got = fresh.route_leg(from, to, h);
      const RoutedLeg want = prepared.route_leg(from, to, h);
      ASSERT_EQ(got.fallback, want.fallback) << where;
      if (got.fallback) {
        EXPECT_EQ(got, want) << where;
        const Lattice& g = r.channels().lattice();
        ++(g.node_at(from) && g.node_at(to) ? unreachable : off_lattice);
        continue;
      }
      ++plain;
      EXPECT_FALSE(fresh.search_buffers().bounds_ready) << where;
      EXPECT_EQ(fresh.search_buffers().plain_legs, 1u) << where;
      EXPECT_EQ(got.points.front(), from) << where;
      EXPECT_EQ(got.points.back(), to) << where;
      const std::optional<Cost> cost = path_cost(r, got.points, h);
      ASSERT_TRUE(cost.has_value()) << where;
      EXPECT_EQ(cost, path_cost(r, want.points, h)) << where;
      // The heading it arrives with is that of its last move.
      if (got.points.size() > 1) {
        EXPECT_EQ(got.heading, heading_of_move(got.points[got.points.size() - 2], got.points.back())) << where;
      } else {
        EXPECT_EQ(got.heading, h) << where;
      }
    }
  }
  // The rounds reach every outcome.
  EXPECT_GT(plain, 400);
  EXPECT_GT(unreachable, 10);
  EXPECT_GT(off_lattice, 10);
}

// A dense lattice of 81 × 81 wire ends with a wall across its middle; the
// legs run from above the wall to below it, or into a box walled all
// round. A plain search that takes its budget gives up, the router prepares
// its tables and searches afresh, and the leg costs what a router prepared
// from the start finds; a plain search given all the job has left falls
// back there.
TEST(PlainSearch, ALegThatGrowsLargeIsSearchedAgainOnPreparedTables) {
  ChannelLatticeBuilder b(Region{-100, 100, -100, 100});
  for (int x = -80; x <= 80; x += 2) {
    for (int y = -80; y <= 80; y += 2) b.endpoints.push_back({x, y});
  }
  b.blocks.push_back({-75, -3, 75, 3});
  // The box round (60, 60): a wall on every side.
  b.blocks.push_back({50, 50, 70, 52});
  b.blocks.push_back({50, 68, 70, 70});
  b.blocks.push_back({50, 52, 52, 68});
  b.blocks.push_back({68, 52, 70, 68});
  const ClosedRouter built = std::move(b).build_closed();
  ClosedRouter reference = built;
  reference.prepare_landmarks();

  struct Case {
    const char* name;
    Point from;
    Point to;
    std::optional<std::uint64_t> allowance;
    bool plain;     // answered by the plain search
    bool prepared;  // the tables prepared afterwards
    bool fallback;
  };
  const Case cases[] = {
      {"a short leg", {-10, -20}, {10, -30}, nullopt, true, false, false},
      {"a leg round the wall", {0, -10}, {0, 10}, nullopt, false, true, false},
      {"a leg into the walled box", {0, -40}, {60, 60}, nullopt, false, true, true},
      {"a leg round the wall, the job's allowance short of the budget", {0, -10}, {0, 10},
       tavrendol::router::tuning::PLAIN_BUDGET / 2, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClosedRouter r = built;
    if (c.allowance) r.allow_states(*c.allowance);
    const RoutedLeg got = r.route_leg(c.from, c.to, Heading::South);
    const RoutedLeg want = reference.route_leg(c.from, c.to, Heading::South);
    EXPECT_EQ(r.search_buffers().plain_legs, c.plain ? 1u : 0u);
    EXPECT_EQ(r.search_buffers().bounds_ready, c.prepared);
    ASSERT_EQ(got.fallback, c.fallback);
    if (c.fallback) continue;
    ASSERT_FALSE(want.fallback);
    EXPECT_EQ(path_cost(built, got.points, Heading::South), path_cost(built, want.points, Heading::South));
  }
}

// Small legs one after another, on one router: each is plain until they
// have taken together a share of the lattice's nodes in states, and the next
// one prepares the tables; the landmarks follow once the searches since have
// taken more states than the lattice has nodes, as on a prepared router.
TEST(PlainSearch, SmallLegsThatTakeAShareOfTheLatticesNodesEarnThePreparedTables) {
  ChannelLatticeBuilder b(Region{-20, 20, -20, 20});
  for (int x = -16; x <= 16; x += 4) {
    for (int y = -16; y <= 16; y += 4) b.endpoints.push_back({x, y});
  }
  b.blocks.push_back({-2, -2, 2, 2});
  ClosedRouter r = std::move(b).build_closed();
  const std::size_t nodes = r.channels().lattice().nodes.size();
  std::uint64_t legs = 0;
  while (r.search_buffers().taken_total * tuning::PLAIN_SHARE <= nodes) {
    ASSERT_FALSE(r.route_leg({-16, -16}, {16, 16}, Heading::East).fallback);
    ++legs;
    ASSERT_EQ(r.search_buffers().plain_legs, legs);
    ASSERT_FALSE(r.search_buffers().bounds_ready);
  }
  ASSERT_FALSE(r.route_leg({-16, -16}, {16, 16}, Heading::East).fallback);
  EXPECT_EQ(r.search_buffers().plain_legs, legs);
  EXPECT_TRUE(r.search_buffers().bounds_ready);
  while (r.search_buffers().taken_total <= nodes) {
    ASSERT_FALSE(r.search_buffers().landmarks_ready);
    ASSERT_FALSE(r.route_leg({-16, -16}, {16, 16}, Heading::East).fallback);
  }
  ASSERT_FALSE(r.route_leg({-16, -16}, {16, 16}, Heading::East).fallback);
  EXPECT_TRUE(r.search_buffers().landmarks_ready);
}

}  // namespace plain_search_cases
}  // namespace tavrendol::router
