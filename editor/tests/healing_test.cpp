// Healing: the region around the wires to heal, the seeds and channels of
// its lattice, the surcharge of other wires, and the two passes.

#include "editor/widget/healing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "doc/fixtures/scale.hpp"
#include "editor/tests/routing_fixture.hpp"
#include "editor/tests/routing_scene.hpp"

namespace tavrendol::editor::widget {

using doc::RouteId;
using drawing::Drawing;

namespace healing_cases {

using doc::PinSide;
using router::Point;
using testing::course;
using testing::RoutingScene;
using testing::RoutingSession;

bool entered(const base::CaptureSink& sink, const std::string& name, const std::string& fields) {
  return std::any_of(sink.lines().begin(), sink.lines().end(), [&](const auto& line) {
    return line.is_span && line.message == "enter " + name && line.fields == fields;
  });
}

TEST(Healing, RegionIsTheBoxOfThePointsWithTwelveStepsOfMargin) {
  struct Case {
    const char* name;
    std::vector<Point> points;
    geom::Rect region;
  };
  const Case cases[] = {
      {"no point", {}, {{-180, -180}, {180, 180}}},
      {"one point", {{2, -1}}, {{-150, -195}, {210, 165}}},
      {"several", {{2, -1}, {-4, 10}, {0, 0}}, {{-240, -195}, {210, 330}}},
  };
  for (const Case& c : cases) EXPECT_EQ(healing_region(c.points), c.region) << c.name;
  EXPECT_EQ(debug_string(HealScope{heal_scope::Within{healing_region({})}}),
            "Within([[-180.0 -180.0] - [180.0 180.0]])");
  EXPECT_EQ(debug_string(HealScope{heal_scope::WholeScope{}}), "WholeScope");
}

TEST(Healing, SeedsInsideTheRegionIncludingItsEdgeDuplicatesKept) {
  RoutingScene sc;
  sc.block(2, 0, 0, 4, 5).pin(21, 2, PinSide::East, 0);
  sc.route(1, 21, 21, {{{10, 0}, false}, {{10, 12}, false}, {{13, 0}, false}, {{10, 0}, false}});
  sc.route(2, 21, 21, {{{-5, -5}, false}});
  RoutingSession s(sc);
  Drawing d = s.drawing();
  ClosedContext context;
  context.route_ids = {RouteId{1}, RouteId{2}};
  context.anchors = {AnchorEntry{{75, 30}, RouteId{1}, {150, 0}}};
  context.drops[RouteId{2}] = Drop{{0}, false};
  context.translations[RouteId{1}] = {0, 0};
  // Lattice bounds x −2 … 12, y −2 … 12.
  const HealScope within{heal_scope::Within{{{-30, -30}, {180, 180}}}};
  EXPECT_EQ(seeds_within(d, context, within),
            (std::vector<Point>{{5, 2}, {10, 0}, {10, 0}, {10, 12}, {10, 0}}));
  context.translations[RouteId{1}] = {1, 0};
  EXPECT_EQ(seeds_within(d, context, within), (std::vector<Point>{{5, 2}, {10, 0}, {11, 0}, {11, 12}, {11, 0}}));
}

TEST(Healing, PinsSeedAChannelTwoStepsOutOfTheirBlock) {
  RoutingScene sc;
  sc.block(2, 0, 0, 4, 5).pin(21, 2, PinSide::East, 0).pin(22, 2, PinSide::West, 1);
  sc.pin(7, 0, PinSide::West, 0, {{10, 10}, {4, 2}});
  RoutingSession s(sc);
  Drawing d = s.drawing();
  const router::ClosedRouter r = build_router_within(d, heal_scope::WholeScope{}, {}, std::vector<Point>{{40, 40}});
  const auto& seeds = r.channels().requests().seeds;
  auto seeded = [&](std::int32_t x, std::int32_t y) {
    return std::find(seeds.begin(), seeds.end(), router::ChannelSeed{x, y, router::costs::SEED, false}) != seeds.end();
  };
  EXPECT_TRUE(seeded(6, 2));   // east pin: right edge 4, anchor 5, channel 6
  EXPECT_TRUE(seeded(-2, 5));  // west pin on row 1: y 75
  EXPECT_TRUE(seeded(16, 11)); // port facing right: anchor one step right, channel two
  EXPECT_EQ(r.channels().requests().endpoints, (std::vector<Point>{{40, 40}}));

  // A slot override moves the pin's channel.
  Overrides o;
  o.slots.push_back({doc::PinId{21}, 2, PinSide::West});
  const router::ClosedRouter moved = build_router_within(d, heal_scope::WholeScope{}, o, {});
  const auto& moved_seeds = moved.channels().requests().seeds;
  EXPECT_NE(std::find(moved_seeds.begin(), moved_seeds.end(), router::ChannelSeed{-2, 8, router::costs::SEED, false}),
            moved_seeds.end());
}

TEST(Healing, HealedRoutesDoNotPayForTheirOwnOldCourse) {
  RoutingScene sc;
  sc.block(2, 0, 0, 4, 5).pin(21, 2, PinSide::East, 0);
  sc.route(1, 21, 21).route(2, 21, 21).route(3, 21, 21);
  RoutingSession s(sc);
  Drawing d = s.drawing();
  d.presentation().route_geometry.set(RouteId{1}, course({{10, 20}, {20, 20}}));
  d.presentation().route_geometry.set(RouteId{2}, course({{10, 30}, {20, 30}}));
  d.presentation().route_geometry.erase(RouteId{3});
  ClosedContext context;
  context.route_ids = {RouteId{1}, RouteId{2}, RouteId{3}};
  context.anchors = {AnchorEntry{{150, 300}, RouteId{1}, {300, 300}}, AnchorEntry{{150, 450}, RouteId{2}, {300, 450}}};
  doc::IdSet<RouteId> healing;
  healing.insert(RouteId{1});
  const router::ClosedRouter r = healing_lattice(d, heal_scope::WholeScope{}, context, healing);
  const auto own = testing::weight_between(r, {10, 20}, {20, 20});
  const auto other = testing::weight_between(r, {10, 30}, {20, 30});
  ASSERT_TRUE(own && other);
  EXPECT_EQ(other->raw - own->raw, router::costs::WIRE.raw);
}

// p21's anchor lies inside b5, which no lattice reaches.
RoutingScene buried_anchor() {
  RoutingScene sc;
  sc.block(2, 0, 0, 4, 5).block(3, 20, 6, 4, 5).block(5, 4, 0, 4, 4);
  sc.pin(21, 2, PinSide::East, 0).pin(31, 3, PinSide::West, 0);
  sc.route(1, 21, 31);
  return sc;
}

TEST(Healing, OnlyWhatFallsBackRegionallyIsHealedOnTheWholeScope) {
  RoutingScene ok;
  ok.block(2, 0, 0, 4, 5).block(3, 20, 6, 4, 5).pin(21, 2, PinSide::East, 0).pin(31, 3, PinSide::West, 0);
  ok.route(1, 21, 31);
  struct Case {
    const char* name;
    RoutingScene scene;
    bool whole_scope;
  };
  const Case cases[] = {{"healed in the region", ok, false}, {"falling back", buried_anchor(), true}};
  for (const Case& c : cases) {
    RoutingSession s(c.scene);
    base::CaptureSink sink;
    std::vector<RouteWaypoints> settled;
    {
      base::ScopedSink scoped(sink);
      Drawing d = s.drawing();
      settled = route_update_closed(d, std::vector<RouteId>{RouteId{1}}, {}, {}, nullptr);
    }
    EXPECT_TRUE(entered(sink, "route_deferred", "deferred=1")) << c.name;
    EXPECT_TRUE(entered(sink, "closed_build", "seeds=2 region=Within([[-105.0 -150.0] - [465.0 300.0]])")) << c.name;
    EXPECT_EQ(entered(sink, "heal_whole_scope", "wires=1"), c.whole_scope) << c.name;
    EXPECT_EQ(entered(sink, "closed_build", "seeds=2 region=WholeScope"), c.whole_scope) << c.name;
    // Healed or not, the route gets its waypoints.
    ASSERT_EQ(settled.size(), 1u) << c.name;
    EXPECT_EQ(settled[0].first, RouteId{1}) << c.name;
    EXPECT_TRUE(s.presentation.route_geometry.contains(RouteId{1})) << c.name;
  }
}

TEST(Healing, BoundOfTheDisturbedAnchoredRoutes) {
  RoutingSession s(buried_anchor());
  Drawing d = s.drawing();
  EXPECT_EQ(healing_bound(d, Foreground{}), std::nullopt);
  Foreground fg;
  fg.disturbed.insert(RouteId{1});
  const auto bound = healing_bound(d, fg);
  ASSERT_TRUE(bound);
  EXPECT_EQ(bound->first, (geom::Rect{{-105, -150}, {465, 300}}));
  EXPECT_FALSE(bound->second.empty());
}

TEST(Healing, ScratchRouterWeighsEveryCourse) {
  RoutingScene sc;
  sc.block(2, 0, 0, 4, 5).pin(21, 2, PinSide::East, 0);
  sc.route(1, 21, 21, {{{10, 20}, false}, {{20, 20}, false}});
  RoutingSession s(sc);
  Drawing d = s.drawing();
  d.presentation().route_geometry.set(RouteId{1}, course({{10, 20}, {20, 20}}));
  const router::ClosedRouter r = scratch_closed_router(d, std::vector<Point>{{10, 30}, {20, 30}});
  const auto wired = testing::weight_between(r, {10, 20}, {20, 20});
  const auto free = testing::weight_between(r, {10, 30}, {20, 30});
  ASSERT_TRUE(wired && free);
  EXPECT_EQ(wired->raw - free->raw, router::costs::WIRE.raw);
}

// What one "healed" event reports.
struct Healed {
  std::uint64_t wires = 0;
  std::uint64_t fell_back = 0;
  std::uint64_t states = 0;
};

std::vector<Healed> healed(const base::CaptureSink& sink) {
  std::vector<Healed> out;
  for (const auto& line : sink.events()) {
    if (line.message != "healed") continue;
    unsigned long long wires = 0, fell_back = 0, states = 0;
    if (std::sscanf(line.fields.c_str(), "wires=%llu fell_back=%llu states=%llu", &wires, &fell_back, &states) != 3) {
      ADD_FAILURE() << line.fields;
      continue;
    }
    out.push_back({wires, fell_back, states});
  }
  return out;
}

// `containers` blocks side by side at the top level, each holding a
// staircase of `steps` blocks along a diagonal, each two units short of the
// next on both axes and wired from its east pin to the west pin of the
// next: the gaps are too narrow for a wire, so every wire must go round the
// whole staircase, and every search floods its lattice. Every container's
// content stands at the same points of its own canvas, under ids that
// follow the container's.
RoutingScene staircases(std::uint32_t containers, std::uint32_t steps) {
  RoutingScene sc;
  const std::uint32_t per = 4 * steps + 1;
  for (std::uint32_t c = 0; c < containers; ++c) {
    const std::uint32_t host = 1 + c * per;
    sc.block(host, static_cast<std::int32_t>(c * (10 * steps + 60)), 0, 10 * steps + 40, 10 * steps + 40);
    for (std::uint32_t i = 0; i < steps; ++i) {
      const std::uint32_t b = host + 1 + i;
      sc.block(b, static_cast<std::int32_t>(10 * i), static_cast<std::int32_t>(6 * i), 8, 4, host);
      const std::uint32_t in = host + 1 + steps + 2 * i;
      sc.pin(in, b, PinSide::West, 0).pin(in + 1, b, PinSide::East, 0);
      if (i > 0) sc.route(in - 1, in - 1, in, {}, host);
    }
  }
  return sc;
}

// Each scope's healing is one routing job on the scope's whole lattice, for
// its regional and whole-scope passes together: however many scopes the
// document holds, presenting it searches at most that per scope, each
// scope whose searches flood runs out of its own allowance alone, and
// scopes alike are laid alike, whichever was presented first.
TEST(Healing, EachScopePresentedSearchesWithinOneJobOnItsWholeLattice) {
  constexpr std::uint32_t CONTAINERS = 2;
  constexpr std::uint32_t STEPS = 20;
  const RoutingScene scene = staircases(CONTAINERS, STEPS);
  // The allowance of a job on one container's whole lattice, every wire
  // seeding it; each pass's last search counts the state it stopped at.
  std::uint64_t allowance = 0;
  {
    RoutingSession alone(scene, {doc::BlockId{1}});
    Drawing d = alone.drawing();
    allowance = router::job_states(scratch_closed_router(d, {}).channels().inputs()) + 2;
  }
  RoutingSession s(scene);
  base::CaptureSink sink;
  {
    base::ScopedSink scoped(sink);
    s.presentation.refresh_routes(s.index.view(s.head));
  }
  const std::vector<Healed> scopes = healed(sink);
  ASSERT_EQ(scopes.size(), CONTAINERS);
  std::uint64_t total = 0;
  for (const Healed& h : scopes) {
    EXPECT_EQ(h.wires, STEPS - 1);
    EXPECT_GT(h.fell_back, 0u) << "the staircase floods: its allowance runs out";
    EXPECT_LE(h.states, allowance);
    total += h.states;
  }
  EXPECT_LE(total, CONTAINERS * allowance);
  const std::uint32_t per = 4 * STEPS + 1;
  for (std::uint32_t c = 1; c < CONTAINERS; ++c) {
    for (std::uint32_t i = 1; i < STEPS; ++i) {
      const std::uint32_t wire = 1 + STEPS + 2 * i;
      const auto* first = s.presentation.route_geometry.find(RouteId{wire});
      const auto* other = s.presentation.route_geometry.find(RouteId{c * per + wire});
      ASSERT_TRUE(first != nullptr && other != nullptr) << c << " " << i;
      EXPECT_EQ(*other, *first) << "container " << c << ", wire " << i;
    }
  }
}

// The driver's grid heals every wire within a small part of what its job
// may search: the allowance never shapes an ordinary diagram.
TEST(Healing, TheGridHealsEveryWireWellWithinItsAllowance) {
  RoutingSession s(doc::fixtures::build_scale(10), {doc::BlockId{1}});
  base::CaptureSink sink;
  {
    base::ScopedSink scoped(sink);
    s.presentation.refresh_routes(s.index.view(s.head));
  }
  Drawing d = s.drawing();
  const std::uint64_t allowance = router::job_states(scratch_closed_router(d, {}).channels().inputs());
  const std::vector<Healed> scopes = healed(sink);
  ASSERT_EQ(scopes.size(), 1u);
  EXPECT_GT(scopes[0].wires, 100u);
  EXPECT_EQ(scopes[0].fell_back, 0u);
  EXPECT_LT(scopes[0].states, allowance / 4);
}

}  // namespace
}  // namespace tavrendol::editor::widget
