#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "router/router.hpp"
#include "router/tests/path_cost.hpp"

namespace tavrendol::router {
namespace leg_search_cases {

using std::nullopt;
using Points = std::vector<Point>;

ClosedRouter build(ChannelLatticeBuilder b) { return std::move(b).build_closed(); }

ClosedRouter endpoints_only(Region region, Points endpoints) {
  ChannelLatticeBuilder b(region);
  b.endpoints = std::move(endpoints);
  return build(std::move(b));
}

Cost units(double v) { return Cost::from_units(v); }

using testing::path_cost;

// The least cost by plain Dijkstra over every state, none when unreachable.
std::optional<Cost> least_cost(const ClosedRouter& r, Point from, Point to, std::optional<Heading> heading) {
  const Lattice& g = r.channels().lattice();
  auto start = g.node_at(from);
  auto goal = g.node_at(to);
  if (!start || !goal) return nullopt;
  auto index = [](SearchState s) { return s.node * 5 + (s.heading ? 1 + static_cast<std::uint32_t>(*s.heading) : 0); };
  std::vector<std::optional<Cost>> best(g.nodes.size() * 5);
  using Entry = std::pair<std::int64_t, std::pair<std::uint32_t, int>>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  auto code = [](std::optional<Heading> h) { return h ? static_cast<int>(*h) : -1; };
  const SearchState first{*start, heading};
  best[index(first)] = Cost{};
  queue.push({0, {first.node, code(heading)}});
  while (!queue.empty()) {
    auto [cost, key] = queue.top();
    queue.pop();
    const SearchState s{key.first, key.second < 0 ? nullopt : std::optional(static_cast<Heading>(key.second))};
    if (best[index(s)]->raw != cost) continue;
    if (s.node == *goal) return Cost{cost};
    for (const Move& m : r.channels().successors(s)) {
      const Cost c = saturating_add(Cost{cost}, m.cost);
      auto& b = best[index(m.to)];
      if (b && !(c < *b)) continue;
      b = c;
      queue.push({c.raw, {m.to.node, code(m.to.heading)}});
    }
  }
  return nullopt;
}

// Random blocks with their moats, between `least` and `most` of them, on a
// lattice of ±30 or more.
template <class Pick>
void add_random_blocks(ChannelLatticeBuilder& b, Pick& pick, int least, int most) {
  for (int i = pick(least, most); i > 0; --i) {
    const int x = pick(-25, 20);
    const int y = pick(-25, 20);
    b.add_block(15.0f * x, 15.0f * y, 15.0f * (x + pick(0, 6)), 15.0f * (y + pick(0, 6)));
  }
}

// A lattice of ±30 with 1 to 5 random blocks, and 3 to 8 random wire ends,
// which it holds as endpoints.
template <class Pick>
ChannelLatticeBuilder random_lattice_with_ends(Pick& pick, Points& ends) {
  ChannelLatticeBuilder b(Region{-30, 30, -30, 30});
  add_random_blocks(b, pick, 1, 5);
  for (int i = pick(3, 8); i > 0; --i) ends.push_back({pick(-30, 30), pick(-30, 30)});
  b.endpoints = ends;
  return b;
}

// A leg between two of the ends, with a random heading, routed and checked
// to cost what plain Dijkstra finds; the leg when one was searched, none
// when an end is off the lattice or no path joins them.
template <class Pick>
std::optional<RoutedLeg> random_leg_costs_least(ClosedRouter& r, const Points& ends, Pick& pick, int round,
                                                int leg) {
  const std::optional<Heading> headings[] = {nullopt, Heading::North, Heading::South, Heading::East, Heading::West};
  const Point from = ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
  const Point to = ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
  const std::optional<Heading> h = headings[pick(0, 4)];
  if (!r.channels().lattice().node_at(from) || !r.channels().lattice().node_at(to)) return nullopt;
  RoutedLeg got = r.route_leg(from, to, h);
  const std::optional<Cost> least = least_cost(r, from, to, h);
  EXPECT_EQ(got.fallback, !least.has_value()) << "round " << round << " leg " << leg;
  if (got.fallback || !least) return nullopt;
  EXPECT_EQ(path_cost(r, got.points, h), least) << "round " << round << " leg " << leg;
  return got;
}

TEST(LegSearch, FallsBackToAnLAlongTheRowOfFromThenTheColumnOfTo) {
  struct Case {
    const char* name;
    Point from;
    Point to;
    std::optional<Heading> heading;
    Points points;
    std::optional<Heading> last;
  };
  const Case cases[] = {
      {"down and right", {0, 0}, {3, 5}, nullopt, {{0, 0}, {3, 0}, {3, 5}}, Heading::South},
      {"up and left", {3, 5}, {0, 0}, Heading::East, {{3, 5}, {0, 5}, {0, 0}}, Heading::North},
      {"same row, east", {0, 0}, {4, 0}, nullopt, {{0, 0}, {4, 0}, {4, 0}}, Heading::East},
      {"same row, west", {4, 0}, {0, 0}, Heading::South, {{4, 0}, {0, 0}, {0, 0}}, Heading::West},
      {"same column", {0, 0}, {0, 5}, nullopt, {{0, 0}, {0, 0}, {0, 5}}, Heading::South},
      {"same point keeps the heading", {2, 2}, {2, 2}, Heading::West, {{2, 2}, {2, 2}, {2, 2}}, Heading::West},
      {"same point without heading", {2, 2}, {2, 2}, nullopt, {{2, 2}, {2, 2}, {2, 2}}, nullopt},
  };
  // A lattice without nodes, and one whose nodes miss `from`.
  ClosedRouter empty = endpoints_only(Region{-10, 10, -10, 10}, {});
  ClosedRouter elsewhere = endpoints_only(Region{-10, 10, -10, 10}, {{7, 7}});
  for (const Case& c : cases) {
    const RoutedLeg expected{c.points, true, c.last};
    EXPECT_EQ(empty.route_leg(c.from, c.to, c.heading), expected) << c.name;
    EXPECT_EQ(elsewhere.route_leg(c.from, c.to, c.heading), expected) << c.name;
    EXPECT_EQ(fallback_leg(c.from, c.to, c.heading), expected) << c.name;
  }
}

TEST(LegSearch, FromEqualToOnANodeIsOnePointWithTheGivenHeading) {
  ClosedRouter r = endpoints_only(Region{-10, 10, -10, 10}, {{0, 0}});
  for (std::optional<Heading> h : {std::optional<Heading>{}, std::optional(Heading::East), std::optional(Heading::North)}) {
    EXPECT_EQ(r.route_leg({0, 0}, {0, 0}, h), (RoutedLeg{{{0, 0}}, false, h}));
  }
}

TEST(LegSearch, MovesPayLengthWeightTurnsAndReversals) {
  // One node with four edges of length 10: the row weighs 0, the column 3.0.
  ChannelLatticeBuilder b(Region{-10, 10, -10, 10});
  b.endpoints.push_back({0, 0});
  b.seeds.push_back({0, 0, units(3.0), true});
  const ClosedRouter r = build(std::move(b));
  const std::uint32_t centre = *r.channels().lattice().node_at({0, 0});
  const std::uint32_t west = *r.channels().lattice().node_at({-10, 0});
  const std::uint32_t east = *r.channels().lattice().node_at({10, 0});
  const std::uint32_t north = *r.channels().lattice().node_at({0, -10});
  const std::uint32_t south = *r.channels().lattice().node_at({0, 10});
  struct Case {
    const char* name;
    std::optional<Heading> heading;
    double west, east, north, south;  // cost of each move, in units
  };
  const Case cases[] = {
      // 10 steps: 10.0 along the row, 10 × (1 + 3) = 40.0 along the column.
      {"no heading: no penalty", nullopt, 10.0, 10.0, 40.0, 40.0},
      // Doubling back west also pays the crossing column's weight, 3.0.
      {"heading east", Heading::East, 10.0 + 2500.0 + 3.0, 10.0, 40.0 + 25.0, 40.0 + 25.0},
      // Doubling back south pays the crossing row's weight, 0.
      {"heading north", Heading::North, 10.0 + 25.0, 10.0 + 25.0, 40.0, 40.0 + 2500.0},
  };
  for (const Case& c : cases) {
    const std::vector<Move> expected = {
        {{west, Heading::West}, units(c.west)},
        {{east, Heading::East}, units(c.east)},
        {{north, Heading::North}, units(c.north)},
        {{south, Heading::South}, units(c.south)},
    };
    EXPECT_EQ(r.channels().successors(SearchState{centre, c.heading}), expected) << c.name;
  }
}

TEST(LegSearch, ADeadEndIsLeftByDoublingBackOnce) {
  ClosedRouter r = endpoints_only(Region{-10, 10, -10, 10}, {{0, 0}});
  const RoutedLeg leg = r.route_leg({10, 0}, {-10, 0}, Heading::East);
  EXPECT_FALSE(leg.fallback);
  EXPECT_EQ(leg.heading, Heading::West);
  EXPECT_EQ(path_cost(r, leg.points, Heading::East), units(20.0 + 2500.0));
}

// Doubling back pays the crossing runs' weights as the wires placed so far
// have raised them: once a wire loads the crossing run, going on to the
// arm's bare end and doubling back there is the cheaper way.
TEST(LegSearch, DoublingBackPaysTheCrossingRunAsPlacedWiresLoadedIt) {
  struct Case {
    const char* name;
    std::optional<Heading> heading;
    Point goal, wire_from, wire_to, far_end;
  };
  const Case cases[] = {
      {"along the row, the column loaded", Heading::East, {-10, 0}, {0, -10}, {0, 10}, {10, 0}},
      {"along the column, the row loaded", Heading::South, {0, -10}, {-10, 0}, {10, 0}, {0, 10}},
  };
  for (const Case& c : cases) {
    ClosedRouter r = endpoints_only(Region{-10, 10, -10, 10}, {{0, 0}});
    const RoutedLeg before = r.route_leg({0, 0}, c.goal, c.heading);
    EXPECT_EQ(before.points, (Points{{0, 0}, c.goal})) << c.name;
    EXPECT_EQ(path_cost(r, before.points, c.heading), units(2500.0 + 10.0)) << c.name;
    r.add_wire_cost(c.wire_from, c.wire_to, units(30.0));
    const RoutedLeg after = r.route_leg({0, 0}, c.goal, c.heading);
    EXPECT_EQ(after.points, (Points{{0, 0}, c.far_end, {0, 0}, c.goal})) << c.name;
    EXPECT_EQ(path_cost(r, after.points, c.heading), units(10.0 + 2500.0 + 10.0 + 10.0)) << c.name;
  }
}

TEST(LegSearch, ABlockedPairThatTheLatticeCannotJoinFallsBackToTheStraightLine) {
  ChannelLatticeBuilder b(Region{-20, 20, -20, 20});
  b.blocks.push_back({4, -2, 6, 2});  // bare, without a moat
  b.endpoints = {{0, 0}, {10, 0}};
  ClosedRouter r = build(std::move(b));
  EXPECT_TRUE(r.is_wire_blocked({0, 0}, {10, 0}));
  EXPECT_EQ(route_leg_preferring_straight(r, {0, 0}, {10, 0}, nullopt),
            (RoutedLeg{{{0, 0}, {10, 0}, {10, 0}}, true, Heading::East}));
}

// A job searches at most its allowance of states: a leg whose search would
// take more than is left falls back, as does every leg after it that needs
// a search; straight legs, which need none, are still laid. A new job on
// the same router searches again.
TEST(LegSearch, LegsPastTheJobsAllowanceOfStatesFallBack) {
  ChannelLatticeBuilder b(Region{-40, 40, -40, 40});
  b.blocks.push_back({-4, -4, 4, 4});
  b.endpoints = {{-10, 0}, {10, 0}, {-10, 20}, {10, 20}};
  const ClosedRouter built = build(std::move(b));
  ClosedRouter measured = built;
  const RoutedLeg around = measured.route_leg({-10, 0}, {10, 0}, nullopt);
  ASSERT_FALSE(around.fallback);
  const std::uint64_t states = measured.search_buffers().taken_total;
  ASSERT_GT(states, 0u);

  ClosedRouter enough = built;
  enough.allow_states(states);
  EXPECT_EQ(enough.route_leg({-10, 0}, {10, 0}, nullopt), around);

  ClosedRouter short_of = built;
  short_of.allow_states(states - 1);
  EXPECT_TRUE(short_of.route_leg({-10, 0}, {10, 0}, nullopt).fallback);
  EXPECT_TRUE(short_of.route_leg({-10, 0}, {-10, 20}, nullopt).fallback);
  EXPECT_EQ(route_leg_preferring_straight(short_of, {-10, 20}, {10, 20}, nullopt),
            (RoutedLeg{{{-10, 20}, {10, 20}}, false, Heading::East}));
  short_of.start_job();
  EXPECT_EQ(short_of.route_leg({-10, 0}, {10, 0}, nullopt), around);
}

TEST(LegSearch, StraightLegsAreTakenOnlyWhenClearOfBlocksAndTheirSides) {
  ChannelLatticeBuilder b(Region{-20, 20, -20, 20});
  b.add_block(60.0f, 15.0f, 90.0f, 75.0f);  // lattice (4, 1) … (6, 5)
  b.endpoints = {{0, 0}, {10, 0}, {0, -3}, {10, -3}, {0, 8}};
  ClosedRouter r = build(std::move(b));
  struct Case {
    const char* name;
    Point from;
    Point to;
    bool straight;
  };
  const Case cases[] = {
      {"clear row", {0, -3}, {10, -3}, true},
      {"clear row, westward", {10, -3}, {0, -3}, true},
      {"clear column without a channel", {-15, -15}, {-15, 15}, true},
      {"row one step above the block", {0, 0}, {10, 0}, false},
      {"through the block", {0, 3}, {10, 3}, false},
      {"diagonal", {0, 0}, {10, -3}, false},
      {"same point", {0, 8}, {0, 8}, false},
  };
  for (const Case& c : cases) {
    const RoutedLeg leg = route_leg_preferring_straight(r, c.from, c.to, nullopt);
    EXPECT_EQ(leg.points.front(), c.from) << c.name;
    EXPECT_EQ(leg.points.back(), c.to) << c.name;
    if (c.straight) {
      EXPECT_EQ(leg, (RoutedLeg{{c.from, c.to}, false, heading_of_move(c.from, c.to)})) << c.name;
    } else {
      EXPECT_EQ(leg, r.route_leg(c.from, c.to, nullopt)) << c.name;
    }
  }
  // The hugging pair has a way round the block on the lattice.
  EXPECT_TRUE(r.wire_hugs_block({0, 0}, {10, 0}));
  EXPECT_FALSE(r.route_leg({0, 0}, {10, 0}, nullopt).fallback);
}

TEST(WireCost, AddsTheAmountToTheEdgesAlongTheSegmentOnly) {
  // Row 0 is cut at x = 0, 2, 5, 9 and 12: edges [-20, 0], [0, 2], [2, 5],
  // [5, 9], [9, 12], [12, 20].
  struct Case {
    const char* name;
    Point from;
    Point to;
    std::vector<double> row;  // the six weights afterwards
  };
  const Case cases[] = {
      {"three edges eastward", {0, 0}, {9, 0}, {0, 1, 1, 1, 0, 0}},
      {"the same three westward", {9, 0}, {0, 0}, {0, 1, 1, 1, 0, 0}},
      {"no segment", {5, 0}, {5, 0}, {0, 0, 0, 0, 0, 0}},
      {"from is not a node", {1, 0}, {9, 0}, {0, 0, 0, 0, 0, 0}},
      {"to off the row walks to the lattice's end", {0, 0}, {9, 20}, {0, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    ClosedRouter r = endpoints_only(Region{-20, 20, -20, 20}, {{0, 0}, {2, 0}, {5, 0}, {9, 0}, {12, 0}});
    r.add_wire_cost(c.from, c.to, units(1.0));
    std::vector<double> row;
    const Lattice& g = r.channels().lattice();
    for (const Edge& e : g.edges) {
      if (g.nodes[e.a].y == 0 && g.nodes[e.b].y == 0) {
        row.push_back(static_cast<double>(e.weight.raw) / 16777216.0);
      } else {
        EXPECT_EQ(e.weight.raw, 0) << c.name;
      }
    }
    EXPECT_EQ(row, c.row) << c.name;
  }
}

TEST(WireCost, ABumpedLegCostsTenMorePerStepInTheNextSearch) {
  ClosedRouter r = endpoints_only(Region{-20, 20, -20, 20}, {{0, 0}, {2, 0}, {5, 0}, {9, 0}, {12, 0}});
  const RoutedLeg before = r.route_leg({0, 0}, {9, 0}, nullopt);
  EXPECT_EQ(path_cost(r, before.points, nullopt), units(9.0));
  r.bump_leg(before.points, costs::WIRE);
  EXPECT_EQ(path_cost(r, before.points, nullopt), units(9.0 * 11.0));
  // Fewer than two points bump nothing.
  r.bump_leg(std::vector<Point>{{0, 0}}, costs::WIRE);
  EXPECT_EQ(path_cost(r, before.points, nullopt), units(9.0 * 11.0));
}

// Random small lattices: the search's cost is the least cost that plain
// Dijkstra finds over the same moves, wire costs included, and it falls
// back exactly where Dijkstra finds no path. Every other lattice measures
// its landmarks first, and every fourth also a line table for the wire ends
// on one row (one of them in every other such round on a column), so that
// their bounds (then made stale by the wires placed) take part.
TEST(LegSearch, FindsTheLeastCostOnRandomLattices) {
  std::mt19937 rng(17);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::optional<Heading> headings[] = {nullopt, Heading::North, Heading::South, Heading::East, Heading::West};
  int searched = 0;
  int unreachable = 0;
  for (int round = 0; round < 60; ++round) {
    ChannelLatticeBuilder b(Region{-30, 30, -30, 30});
    // Every third lattice is cut in two by a bare wall.
    if (round % 3 == 0) b.blocks.push_back({pick(-5, 5), -30, pick(5, 8), 30});
    for (int i = pick(0, 5); i > 0; --i) {
      const int x = pick(-25, 20);
      const int y = pick(-25, 20);
      if (round % 3 == 0) {
        b.blocks.push_back({x, y, x + pick(0, 6), y + pick(0, 6)});  // bare: leaves pockets
      } else {
        b.add_block(15.0f * x, 15.0f * y, 15.0f * (x + pick(0, 6)), 15.0f * (y + pick(0, 6)));
      }
    }
    for (int i = pick(0, 4); i > 0; --i) {
      b.seeds.push_back({pick(-30, 30), pick(-30, 30), units(0.1 * pick(0, 30)), pick(0, 1) == 1});
    }
    Points ends;
    for (int i = pick(2, 8); i > 0; --i) ends.push_back({pick(-30, 30), pick(-30, 30)});
    const bool lined = round % 4 == 3;
    const bool along_row = round % 8 == 3;
    if (lined) {
      // More ends on the line, so that many legs end on it.
      for (int i = 3; i > 0; --i) {
        ends.push_back(along_row ? Point{pick(-30, 30), ends[0].y} : Point{ends[0].x, pick(-30, 30)});
      }
    }
    b.endpoints = ends;
    ClosedRouter r = build(std::move(b));
    if (round % 2 == 1) r.prepare_landmarks();
    if (lined) r.prepare_line_bound(ends[0], along_row);
    for (int leg = 0; leg < 12; ++leg) {
      const Point from = ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
      const Point to = ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
      const std::optional<Heading> h = headings[pick(0, 4)];
      const RoutedLeg got = r.route_leg(from, to, h);
      const std::optional<Cost> least = least_cost(r, from, to, h);
      if (!r.channels().lattice().node_at(from) || !r.channels().lattice().node_at(to)) {
        EXPECT_TRUE(got.fallback);
        continue;
      }
      ASSERT_EQ(got.fallback, !least.has_value()) << "round " << round << " leg " << leg;
      if (got.fallback) {
        ++unreachable;
        continue;
      }
      ++searched;
      EXPECT_EQ(got.points.front(), from);
      EXPECT_EQ(got.points.back(), to);
      EXPECT_EQ(path_cost(r, got.points, h), least) << "round " << round << " leg " << leg;
      if (leg % 2 == 0) r.bump_leg(got.points, costs::WIRE);
    }
  }
  // The rounds exercise both outcomes.
  EXPECT_GT(searched, 100);
  EXPECT_GT(unreachable, 0);
}

// Lattices whose rows lie close together and lattices whose rows lie far
// apart, a few blocks and wire ends scattered over a wide region: the
// bounds rank every node's row either way, and every leg costs what plain
// Dijkstra finds.
TEST(LegSearch, FindsTheLeastCostWhetherRowsLieCloseOrFarApart) {
  struct Case {
    const char* name;
    int spread;  // blocks and ends lie within ±spread steps
  };
  const Case cases[] = {{"close", 40}, {"far apart", 60000}};
  std::mt19937 rng(29);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::optional<Heading> headings[] = {nullopt, Heading::North, Heading::South, Heading::East, Heading::West};
  for (const Case& c : cases) {
    int searched = 0;
    for (int round = 0; round < 12; ++round) {
      ChannelLatticeBuilder b(Region{-2 * c.spread, 2 * c.spread, -2 * c.spread, 2 * c.spread});
      for (int i = pick(1, 5); i > 0; --i) {
        const int x = pick(-c.spread, c.spread);
        const int y = pick(-c.spread, c.spread);
        b.add_block(15.0f * x, 15.0f * y, 15.0f * (x + pick(0, 6)), 15.0f * (y + pick(0, 6)));
      }
      Points ends;
      for (int i = pick(3, 6); i > 0; --i) ends.push_back({pick(-c.spread, c.spread), pick(-c.spread, c.spread)});
      b.endpoints = ends;
      ClosedRouter r = build(std::move(b));
      if (round % 2 == 1) r.prepare_landmarks();
      for (int leg = 0; leg < 8; ++leg) {
        const Point from = ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
        const Point to = ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
        const std::optional<Heading> h = headings[pick(0, 4)];
        const RoutedLeg got = r.route_leg(from, to, h);
        const std::optional<Cost> least = least_cost(r, from, to, h);
        ASSERT_EQ(got.fallback, !least.has_value()) << c.name << " round " << round << " leg " << leg;
        if (got.fallback) continue;
        ++searched;
        EXPECT_EQ(path_cost(r, got.points, h), least) << c.name << " round " << round << " leg " << leg;
        if (leg % 2 == 0) r.bump_leg(got.points, costs::WIRE);
      }
    }
    EXPECT_GT(searched, 40) << c.name;
  }
}

// A leg is the same whichever end the search sets out from, so the router
// is free to search it backwards; the leg still runs from `from` to `to`,
// its heading is that of its last move (the given one only for a leg that
// stays at its node), and placing it loads exactly its runs, as adding each
// run's cost alone does. Random jobs, with a line table measured on the
// line of one end of some legs, the other end of others, or of neither.
TEST(LegSearch, ALegRunsFromItsStartToItsEndWhicheverWayItWasSearched) {
  std::mt19937 rng(5701);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::optional<Heading> headings[] = {nullopt, Heading::North, Heading::South, Heading::East, Heading::West};
  int searched = 0;
  for (int round = 0; round < 30; ++round) {
    ChannelLatticeBuilder b(Region{-30, 30, -30, 30});
    add_random_blocks(b, pick, 1, 5);
    Points ends;
    for (int i = pick(3, 6); i > 0; --i) ends.push_back({pick(-30, 30), pick(-30, 30)});
    const bool along_row = round % 2 == 0;
    for (int i = 3; i > 0; --i) {
      ends.push_back(along_row ? Point{pick(-30, 30), ends[0].y} : Point{ends[0].x, pick(-30, 30)});
    }
    b.endpoints = ends;
    ClosedRouter r = build(std::move(b));
    if (round % 3 != 0) r.prepare_line_bound(ends[0], along_row);
    // A twin loaded run by run, beside the router loaded leg by leg.
    ClosedRouter twin = r;
    for (int leg = 0; leg < 12; ++leg) {
      const Point from = ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
      const Point to = ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
      const std::optional<Heading> h = leg % 4 == 3 ? headings[pick(0, 4)] : nullopt;
      const RoutedLeg got = r.route_leg(from, to, h);
      if (got.fallback) continue;
      const std::string where = "round " + std::to_string(round) + " leg " + std::to_string(leg);
      ASSERT_FALSE(got.points.empty()) << where;
      EXPECT_EQ(got.points.front(), from) << where;
      EXPECT_EQ(got.points.back(), to) << where;
      const std::size_t n = got.points.size();
      EXPECT_EQ(got.heading, n == 1 ? h : std::optional(heading_of_move(got.points[n - 2], got.points[n - 1])))
          << where;
      EXPECT_EQ(path_cost(r, got.points, h), least_cost(r, from, to, h)) << where;
      ++searched;
      r.bump_leg(got.points, costs::WIRE);
      for (std::size_t i = 1; i < n; ++i) twin.add_wire_cost(got.points[i - 1], got.points[i], costs::WIRE);
      const auto& loaded = r.channels().lattice().edges;
      const auto& by_runs = twin.channels().lattice().edges;
      ASSERT_EQ(loaded.size(), by_runs.size());
      for (std::size_t e = 0; e < loaded.size(); ++e) {
        ASSERT_EQ(loaded[e].weight, by_runs[e].weight) << where << " edge " << e;
      }
    }
  }
  EXPECT_GT(searched, 200);
}

// Legs large enough to earn the landmarks and then a line table: a dense
// grid of channels cut by a wall, some runs made dear, so that the ways
// round the wall are many and nearly as cheap as each other. The leg
// without a heading whose search grows large enough is searched backwards,
// with a table measured on the line of its start; the legs after it use
// that table whichever end lies on its line. Every leg costs what plain
// Dijkstra finds and runs from its start to its end.
TEST(LegSearch, LargeLegsCostWhatDijkstraFindsWithTheTablesTheyMeasure) {
  std::mt19937 rng(1957);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  ChannelLatticeBuilder b(Region{-100, 100, -100, 100});
  b.blocks.push_back({-1, -98, 1, 90});  // bare: the ways round it pass below
  Points ends;
  for (int x = -98; x <= 98; x += 2) {
    for (int y = -98; y <= 98; y += 2) ends.push_back({x, y});
  }
  for (int i = 0; i < 60; ++i) {
    b.seeds.push_back({pick(-98, 98), pick(-98, 98), units(0.5 * pick(1, 8)), pick(0, 1) == 1});
  }
  b.endpoints = ends;
  ClosedRouter r = build(std::move(b));
  struct Case {
    Point from;
    Point to;
    std::optional<Heading> heading;
  };
  const Case cases[] = {
      {{-90, 40}, {90, 40}, nullopt},
      {{-90, 20}, {90, 20}, nullopt},
      {{-98, -98}, {2, -98}, nullopt},
      {{-2, -98}, {98, -98}, nullopt},
      {{-4, -94}, {4, -94}, nullopt},
      {{-90, -94}, {4, -94}, nullopt},  // grows large enough for a table
      {{4, -94}, {-12, -94}, nullopt},
      {{-20, -94}, {60, 40}, nullopt},
      {{60, 40}, {-20, -94}, nullopt},
      {{-4, -94}, {12, -92}, Heading::South},
  };
  bool measured = false;
  for (const Case& c : cases) {
    const std::string where = std::to_string(c.from.x) + "," + std::to_string(c.from.y) + " to " +
                              std::to_string(c.to.x) + "," + std::to_string(c.to.y);
    const RoutedLeg got = r.route_leg(c.from, c.to, c.heading);
    ASSERT_FALSE(got.fallback) << where;
    EXPECT_EQ(got.points.front(), c.from) << where;
    EXPECT_EQ(got.points.back(), c.to) << where;
    EXPECT_EQ(path_cost(r, got.points, c.heading), least_cost(r, c.from, c.to, c.heading)) << where;
    r.bump_leg(got.points, costs::WIRE);
    if (!measured && r.search_buffers().line_ready) {
      // Measured for legs ending at the start of the leg that grew large.
      measured = true;
      const auto& line = r.search_buffers().line_ends;
      const std::uint32_t start = *r.channels().lattice().node_at(c.from);
      EXPECT_TRUE(std::any_of(line.begin(), line.end(), [&](const auto& e) { return e.node == start && e.lead == 0; }))
          << where;
    }
  }
  EXPECT_TRUE(measured);
}

// Random lattices whose wires all end on one row or column: a line table
// measured for one end of the line, then again for another half-way, bounds
// every leg to any end of the line, less that end's lead. Blocks across the
// line make the ways between its ends dear, and cheap channels beside the
// lattice's rim make far ends cheap to reach, so the ends' leads decide
// whether the bound holds. Every leg costs what plain Dijkstra finds.
TEST(LegSearch, LegsToTheEndsOfAMeasuredLineCostWhatDijkstraFinds) {
  std::mt19937 rng(8102);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::optional<Heading> headings[] = {nullopt, Heading::North, Heading::South, Heading::East, Heading::West};
  int searched = 0;
  for (int round = 0; round < 40; ++round) {
    const bool along_row = round % 2 == 0;
    auto on_line = [&](int along, int across) { return along_row ? Point{along, across} : Point{across, along}; };
    ChannelLatticeBuilder b(Region{-30, 30, -30, 30});
    const int line = pick(-20, -10);
    for (int i = pick(2, 6); i > 0; --i) {
      const int along = pick(-25, 20);
      const Point a = on_line(along, line - pick(1, 3));
      const Point c = on_line(along + pick(1, 5), line + pick(1, 3));
      b.add_block(15.0f * std::min(a.x, c.x), 15.0f * std::min(a.y, c.y), 15.0f * std::max(a.x, c.x),
                  15.0f * std::max(a.y, c.y));
    }
    for (int i = pick(1, 4); i > 0; --i) {
      const Point p = on_line(pick(0, 1) == 0 ? pick(-29, -26) : pick(26, 29), pick(-30, 30));
      b.seeds.push_back({p.x, p.y, units(0.1 * pick(0, 3)), along_row});
    }
    for (int i = pick(2, 5); i > 0; --i) {
      b.seeds.push_back({pick(-30, 30), pick(-30, 30), units(0.5 * pick(2, 40)), pick(0, 1) == 1});
    }
    Points ends;
    for (int i = pick(4, 9); i > 0; --i) ends.push_back(on_line(pick(-30, 30), line));
    Points starts;
    for (int i = pick(2, 5); i > 0; --i) starts.push_back({pick(-30, 30), pick(0, 30)});
    if (!along_row) {
      for (Point& p : starts) p = {p.y, p.x};
    }
    Points all = ends;
    all.insert(all.end(), starts.begin(), starts.end());
    b.endpoints = all;
    ClosedRouter r = build(std::move(b));
    if (round % 4 < 2) r.prepare_landmarks();
    r.prepare_line_bound(ends.front(), along_row);
    for (int leg = 0; leg < 16; ++leg) {
      if (leg == 8) r.prepare_line_bound(ends.back(), along_row);
      const Point from = all[static_cast<std::size_t>(pick(0, static_cast<int>(all.size()) - 1))];
      const Point to = ends[static_cast<std::size_t>(pick(0, static_cast<int>(ends.size()) - 1))];
      const std::optional<Heading> h = headings[pick(0, 4)];
      const RoutedLeg got = r.route_leg(from, to, h);
      const std::optional<Cost> least = least_cost(r, from, to, h);
      if (!r.channels().lattice().node_at(from) || !r.channels().lattice().node_at(to)) continue;
      ASSERT_EQ(got.fallback, !least.has_value()) << "round " << round << " leg " << leg;
      if (got.fallback) continue;
      ++searched;
      EXPECT_EQ(path_cost(r, got.points, h), least) << "round " << round << " leg " << leg;
      r.bump_leg(got.points, costs::WIRE);
    }
  }
  EXPECT_GT(searched, 200);
}

// Random routing jobs laid out as the editor lays them: blocks with their
// moats, pin anchors one step outside the sides with a channel two steps
// out, the anchors as endpoints; every wire in order, straight where clear
// and searched otherwise, then added back at 10.0 per step. Every searched
// wire costs exactly what plain Dijkstra finds on the weights of that
// moment, and falls back exactly where Dijkstra finds no way. Half the jobs
// measure their landmarks before the first wire, and every fourth a line
// table too, so that the wires placed make them stale; those measure a
// second table half-way, for the last anchor's line, as a search that
// stays large does, over the wires placed by then.
TEST(LegSearch, EveryWireOfARandomJobCostsWhatDijkstraFinds) {
  std::mt19937 rng(57);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::optional<Heading> headings[] = {nullopt, Heading::North, Heading::South, Heading::East, Heading::West};
  int searched = 0;
  for (int job = 0; job < 24; ++job) {
    ChannelLatticeBuilder b(job % 4 == 0 ? WHOLE_SCOPE_REGION : Region{-40, 60, -40, 60});
    Points anchors;
    for (int i = pick(2, 9); i > 0; --i) {
      const int x = pick(-30, 40);
      const int y = pick(-30, 40);
      const int w = pick(2, 8);
      const int h = pick(3, 9);
      b.add_block(15.0f * x, 15.0f * y, 15.0f * (x + w), 15.0f * (y + h));
      for (int k = pick(1, 4); k > 0; --k) {
        const bool west = pick(0, 1) == 0;
        const int row = y + pick(0, h);
        anchors.push_back({west ? x - 1 : x + w + 1, row});
        b.seeds.push_back({west ? x - 2 : x + w + 2, row, costs::SEED, false});
      }
    }
    b.endpoints = anchors;
    ClosedRouter r = build(std::move(b));
    if (job % 2 == 1) r.prepare_landmarks();
    if (job % 4 == 3) r.prepare_line_bound(anchors.front(), job % 8 == 3);
    for (int wire = 0; wire < 2 * static_cast<int>(anchors.size()); ++wire) {
      if (job % 4 == 3 && wire == static_cast<int>(anchors.size())) {
        r.prepare_line_bound(anchors.back(), job % 8 != 3);
      }
      const Point from = anchors[static_cast<std::size_t>(pick(0, static_cast<int>(anchors.size()) - 1))];
      const Point to = anchors[static_cast<std::size_t>(pick(0, static_cast<int>(anchors.size()) - 1))];
      const std::optional<Heading> h = wire % 3 == 0 ? headings[pick(0, 4)] : nullopt;
      const std::optional<Cost> least = least_cost(r, from, to, h);
      const RoutedLeg got = route_leg_preferring_straight(r, from, to, h);
      const bool straight = got.points.size() == 2 && !got.fallback &&
                            (from.x == to.x) != (from.y == to.y) && !r.is_wire_blocked(from, to) &&
                            !r.wire_hugs_block(from, to);
      if (!straight && r.channels().lattice().node_at(from) && r.channels().lattice().node_at(to)) {
        ASSERT_EQ(got.fallback, !least.has_value()) << "job " << job << " wire " << wire;
        if (!got.fallback) {
          ++searched;
          EXPECT_EQ(path_cost(r, got.points, h), least) << "job " << job << " wire " << wire;
        }
      }
      r.bump_leg(got.points, costs::WIRE);
    }
  }
  EXPECT_GT(searched, 100);
}

// Wire costs taken back, as moving a wire takes its course off the
// lattice: every run of one axis is loaded before the bounds are
// prepared, so that they count the load, and taken back after a search has
// prepared them (and, in some rounds, landmarks and a line table measured
// over the load). Every leg after that costs what plain Dijkstra finds on
// the lighter weights.
TEST(LegSearch, LegsAfterWireCostsAreTakenBackCostWhatDijkstraFinds) {
  std::mt19937 rng(29);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int searched = 0;
  for (int round = 0; round < 40; ++round) {
    Points ends;
    ClosedRouter r = build(random_lattice_with_ends(pick, ends));
    r.route_leg(ends[0], ends[0], nullopt);  // the graph, before any bound
    const bool rows = round % 2 == 0;
    const Lattice lattice = r.channels().lattice();
    const Cost load = units(40.0);
    auto load_every_run = [&](Cost amount) {
      for (const Edge& e : lattice.edges) {
        const Point a = lattice.nodes[e.a];
        const Point z = lattice.nodes[e.b];
        if ((a.y == z.y) == rows) r.add_wire_cost(a, z, amount);
      }
    };
    load_every_run(load);
    const Point first_from = ends[1];
    const Point first_to = ends[2];
    r.route_leg(first_from, first_to, nullopt);  // prepares the bounds over the load
    if (round % 4 >= 2) r.prepare_landmarks();
    if (round % 4 == 3) r.prepare_line_bound(ends[0], rows);
    load_every_run(Cost{-load.raw});
    for (int leg = 0; leg < 10; ++leg) {
      const std::optional<RoutedLeg> got = random_leg_costs_least(r, ends, pick, round, leg);
      if (!got) continue;
      ++searched;
      if (leg % 3 == 0) {
        r.bump_leg(got->points, costs::WIRE);
      } else if (leg % 3 == 1) {
        r.bump_leg(got->points, Cost{-costs::WIRE.raw});
      }
    }
  }
  EXPECT_GT(searched, 100);
}

// What the measuring passes price a move at: its cost before any turn, in
// sixteenths of a unit rounded down, held at 0xFFFF; none without an edge.
std::optional<std::uint32_t> measured_price(const ClosedRouter& r, std::uint32_t node, Heading d) {
  for (const Move& m : r.channels().successors(SearchState{node, d})) {
    if (m.to.heading == d) return static_cast<std::uint32_t>(std::min<std::int64_t>(m.cost.raw >> 20, 0xFFFF));
  }
  return nullopt;
}

std::optional<std::uint32_t> neighbour(const Lattice& g, std::uint32_t node, Heading d) {
  const std::uint32_t edge = g.edge_towards(node, d);
  if (edge == NO_EDGE) return nullopt;
  return g.other_end(edge, node);
}

// Random lattices, small and wide (where the runs out to the rim cost more
// than a move is priced at), some loaded with wires first: right after
// measuring, the landmark costs and the line table are what plain Dijkstra
// finds over the same moves at the measuring's prices. A landmark's costs
// run from the one node where they are 0, turns left out, sums held at
// 0xFFFFFFFE, all ones where unreachable. The line table of a state entered
// by a move is the least, over the line ends, of an end's lead plus the
// cost from the state to that end, a quarter turn counting 400 sixteenths
// and doubling back 40000; all ones where none is reached.
TEST(MeasuredBounds, LandmarkCostsAndLineTablesAreWhatPlainDijkstraFinds) {
  std::mt19937 rng(8120);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  constexpr std::uint32_t FAR = 0xFFFFFFFFu;
  constexpr std::uint64_t LANDMARK_CAP = 0xFFFFFFFEu;
  const Heading all[] = {Heading::North, Heading::South, Heading::East, Heading::West};
  int landmarks_checked = 0;
  int lines_checked = 0;
  for (int round = 0; round < 40; ++round) {
    const int wide = round % 3 == 2 ? 3000 : 30;
    ChannelLatticeBuilder b(Region{-wide, wide, -wide, wide});
    add_random_blocks(b, pick, 0, 5);
    for (int i = pick(0, 4); i > 0; --i) {
      b.seeds.push_back({pick(-30, 30), pick(-30, 30), units(0.5 * pick(0, 20)), pick(0, 1) == 1});
    }
    const bool along_row = round % 2 == 0;
    Points ends;
    for (int i = pick(3, 7); i > 0; --i) ends.push_back({pick(-30, 30), pick(-30, 30)});
    for (int i = pick(1, 4); i > 0; --i) {
      ends.push_back(along_row ? Point{pick(-30, 30), ends[0].y} : Point{ends[0].x, pick(-30, 30)});
    }
    b.endpoints = ends;
    ClosedRouter r = build(std::move(b));
    for (int wire = round % 4; wire > 0; --wire) {
      const RoutedLeg leg = r.route_leg(ends[static_cast<std::size_t>(pick(0, 2))], ends.back(), nullopt);
      r.bump_leg(leg.points, costs::WIRE);
    }
    const Lattice& g = r.channels().lattice();
    const std::size_t nodes = g.nodes.size();

    r.prepare_landmarks();
    const detail::LegSearch& measured = r.search_buffers();
    const std::size_t count = measured.landmark_count;
    ASSERT_EQ(measured.landmark_costs.size(), nodes * count);
    for (std::size_t l = 0; l < count; ++l) {
      std::vector<std::uint32_t> got(nodes);
      for (std::size_t n = 0; n < nodes; ++n) got[n] = measured.landmark_costs[n * count + l];
      ASSERT_EQ(std::count(got.begin(), got.end(), 0u), 1) << "round " << round << " landmark " << l;
      const auto source = static_cast<std::uint32_t>(std::find(got.begin(), got.end(), 0u) - got.begin());
      std::vector<std::uint32_t> want(nodes, FAR);
      using Entry = std::pair<std::uint64_t, std::uint32_t>;
      std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
      want[source] = 0;
      queue.push({0, source});
      while (!queue.empty()) {
        const auto [cost, node] = queue.top();
        queue.pop();
        if (cost != want[node]) continue;
        for (Heading d : all) {
          const auto next = neighbour(g, node, d);
          if (!next) continue;
          const std::uint64_t c = std::min(cost + *measured_price(r, node, d), LANDMARK_CAP);
          if (c >= want[*next]) continue;
          want[*next] = static_cast<std::uint32_t>(c);
          queue.push({c, *next});
        }
      }
      EXPECT_EQ(got, want) << "round " << round << " landmark " << l;
      ++landmarks_checked;
    }

    r.prepare_line_bound(ends[0], along_row);
    const detail::LegSearch& lined = r.search_buffers();
    ASSERT_FALSE(lined.line_ends.empty());
    // By node and axis: y, then x.
    std::vector<std::uint32_t> want(nodes * 2, FAR);
    using Entry = std::pair<std::uint64_t, std::uint32_t>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (const detail::LegSearch::LineEnd& e : lined.line_ends) {
      for (std::uint32_t a = 0; a < 2; ++a) {
        if (e.lead >= want[e.node * 2 + a]) continue;
        want[e.node * 2 + a] = e.lead;
        queue.push({e.lead, e.node * 2 + a});
      }
    }
    // Backwards: a state (n, a) entered by a move along axis a is reached
    // from every state of either neighbour of n on that axis, straight on
    // or after a quarter turn; doubling back is free.
    auto axis = [](Heading h) { return h == Heading::North || h == Heading::South ? 0u : 1u; };
    while (!queue.empty()) {
      const auto [cost, state] = queue.top();
      queue.pop();
      if (cost != want[state]) continue;
      const std::uint32_t a = state % 2;
      for (Heading d : all) {
        if (axis(d) != a) continue;
        const auto from = neighbour(g, state / 2, opposite(d));
        if (!from) continue;
        const std::uint64_t price = *measured_price(r, *from, d);
        for (std::uint32_t b = 0; b < 2; ++b) {
          const std::uint64_t c = cost + price + (b == a ? 0 : 400);
          std::uint32_t& slot = want[*from * 2 + b];
          if (c >= slot) continue;
          slot = static_cast<std::uint32_t>(c);
          queue.push({c, *from * 2 + b});
        }
      }
    }
    EXPECT_EQ(lined.line_units, want) << "round " << round;
    ++lines_checked;
  }
  EXPECT_GT(landmarks_checked, 100);
  EXPECT_EQ(lines_checked, 40);
}

// Random lattices, small and wide, some with blocks on the region's rim: the
// landmarks measured are the nodes off the rim nearest the middles of the
// four sides of the box of the nodes off the rim, top, bottom, left, right,
// the first in node order where several are as near, each once.
TEST(MeasuredBounds, LandmarksAreTheNodesNearestTheMiddlesOfTheBoxSides) {
  std::mt19937 rng(8121);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 60; ++round) {
    const int wide = round % 3 == 2 ? 3000 : pick(20, 40);
    const Region region{-wide, wide, -wide, wide};
    ChannelLatticeBuilder b(region);
    add_random_blocks(b, pick, 0, 6);
    Points ends;
    for (int i = pick(2, 9); i > 0; --i) ends.push_back({pick(-wide, wide), pick(-wide, wide)});
    // Ends on the rim and evenly spaced ones, for ties.
    if (round % 2 == 0) ends.push_back({pick(-wide, wide), wide});
    if (round % 4 == 1) {
      for (int i = -2; i <= 2; ++i) ends.push_back({4 * i, 4 * i});
    }
    b.endpoints = ends;
    ClosedRouter r = build(std::move(b));
    const Lattice& g = r.channels().lattice();

    auto inner = [&](Point p) { return p.x != region.x0 && p.x != region.x1 && p.y != region.y0 && p.y != region.y1; };
    std::int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    for (const Point& p : g.nodes) {
      if (!inner(p)) continue;
      x0 = std::min<std::int64_t>(x0, p.x);
      y0 = std::min<std::int64_t>(y0, p.y);
      x1 = std::max<std::int64_t>(x1, p.x);
      y1 = std::max<std::int64_t>(y1, p.y);
    }
    std::vector<std::uint32_t> want;
    if (x0 <= x1) {
      const std::int64_t mx = x0 + (x1 - x0) / 2;
      const std::int64_t my = y0 + (y1 - y0) / 2;
      for (const auto& [tx, ty] : {std::pair{mx, y0}, std::pair{mx, y1}, std::pair{x0, my}, std::pair{x1, my}}) {
        std::optional<std::uint32_t> nearest;
        std::int64_t least = INT64_MAX;
        for (std::uint32_t n = 0; n < g.nodes.size(); ++n) {
          if (!inner(g.nodes[n])) continue;
          const std::int64_t d = std::llabs(g.nodes[n].x - tx) + std::llabs(g.nodes[n].y - ty);
          if (d < least) {
            least = d;
            nearest = n;
          }
        }
        if (std::find(want.begin(), want.end(), *nearest) == want.end()) want.push_back(*nearest);
      }
    }

    r.prepare_landmarks();
    const detail::LegSearch& measured = r.search_buffers();
    std::vector<std::uint32_t> got;
    for (std::size_t l = 0; l < measured.landmark_count; ++l) {
      for (std::uint32_t n = 0; n < g.nodes.size(); ++n) {
        if (measured.landmark_costs[n * measured.landmark_count + l] == 0) got.push_back(n);
      }
    }
    EXPECT_EQ(got, want) << "round " << round;
  }
}

}  // namespace
}  // namespace tavrendol::router
