// Healing: the region around the wires to heal, the seeds and channels of
// its lattice, the surcharge of other wires, and the two passes.

#include "editor/widget/healing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/fixtures/scattered.hpp"
#include "editor/drawing/services.hpp"
#include "editor/tests/routing_fixture.hpp"
#include "editor/model/units.hpp"
#include "editor/widget/routing_scene.hpp"
#include "editor/tests/routing_scene.hpp"
#include "router/tests/path_cost.hpp"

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

bool emitted(const base::CaptureSink& sink, const std::string& message, const std::string& fields) {
  const auto events = sink.events();
  return std::any_of(events.begin(), events.end(),
                     [&](const base::CaptureSink::Line& l) { return l.message == message && l.fields == fields; });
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
    // The buried anchor is no node of the whole scope's lattice either: the
    // pass answers without building it.
    EXPECT_FALSE(entered(sink, "closed_build", "seeds=2 region=WholeScope")) << c.name;
    EXPECT_EQ(emitted(sink, "pass_unbuilt", "wires=1"), c.whole_scope) << c.name;
    // Healed or not, the route gets its waypoints.
    ASSERT_EQ(settled.size(), 1u) << c.name;
    EXPECT_EQ(settled[0].first, RouteId{1}) << c.name;
    EXPECT_TRUE(s.presentation.route_geometry.contains(RouteId{1})) << c.name;
  }
}

// A whole-scope pass lays every wire as the pass on its lattice built from
// the start would (the same course, the same fallback). Where its lattice
// is the scope's lines it searches windows of them and builds nothing;
// where an override moves a pin (here to where it is) it builds the
// lattice only for a leg that searches.
TEST(Healing, WholeScopePassesLayTheCoursesOfTheirBuiltLatticeAndBuildOnlyToSearch) {
  RoutingScene reachable;
  reachable.block(2, 0, 0, 4, 5).block(3, 20, 6, 4, 5).block(4, 10, 2, 3, 3);
  reachable.pin(21, 2, PinSide::East, 0).pin(31, 3, PinSide::West, 0).pin(22, 2, PinSide::East, 1);
  reachable.pin(32, 3, PinSide::West, 2).route(1, 21, 31).route(2, 22, 32);
  RoutingScene buried = buried_anchor();
  buried.pin(22, 2, PinSide::East, 2).pin(32, 3, PinSide::West, 2).route(2, 22, 32);
  struct Case {
    const char* name;
    RoutingScene scene;
    bool overridden;
    bool builds;
  };
  const Case cases[] = {{"legs that search", reachable, false, false},
                        {"an end off the lattice", buried, false, false},
                        {"every wire off the lattice", buried_anchor(), false, false},
                        {"legs that search, overridden", reachable, true, true},
                        {"an end off the lattice, overridden", buried, true, true},
                        {"every wire off the lattice, overridden", buried_anchor(), true, false}};
  for (const Case& c : cases) {
    RoutingSession s(c.scene);
    Drawing d = s.drawing();
    ClosedContext context;
    if (c.overridden) context.overrides.slots.push_back(SlotOverride{doc::PinId{21}, 0, PinSide::East});
    std::vector<Deferred> items;
    doc::IdSet<RouteId> healing;
    for (RouteId id : d.scope_route_ids()) {
      const auto ends = route_ends(d, id);
      ASSERT_TRUE(ends) << c.name;
      context.route_ids.push_back(id);
      context.anchors.push_back(AnchorEntry{model::to_canvas(to_grid(ends->from)), id, model::to_canvas(to_grid(ends->to))});
      items.push_back(Deferred{id, *ends, {}});
      healing.insert(id);
    }
    const Obstacles obstacles = scene_obstacles(d, context.overrides);
    // The reference: the lattice built first, the items laid in order.
    router::ClosedRouter built = healing_lattice(d, heal_scope::WholeScope{}, context, healing);
    std::vector<Corners> want;
    std::vector<bool> want_fallback;
    for (const Deferred& item : items) {
      model::RouteGeometry g;
      const auto rebuilt = reconstruct_legs(item.waypoints, g, item.ends, obstacles, true, &built);
      want.push_back(geometry_corners(g));
      want_fallback.push_back(rebuilt->fallback);
    }
    base::CaptureSink sink;
    std::vector<Deferred> left;
    {
      base::ScopedSink scoped(sink);
      HealSearched searched;
      left = heal_reconstruct(d, d.presentation(), context, obstacles, heal_scope::WholeScope{}, items, searched);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      const model::RouteGeometry* got = s.presentation.route_geometry.find(items[i].route);
      ASSERT_NE(got, nullptr) << c.name;
      EXPECT_EQ(geometry_corners(*got), want[i]) << c.name << " item " << i;
      const bool fell_back = std::any_of(left.begin(), left.end(), [&](const Deferred& l) { return l.route == items[i].route; });
      EXPECT_EQ(fell_back, want_fallback[i]) << c.name << " item " << i;
    }
    EXPECT_EQ(emitted(sink, "pass_unbuilt", "wires=" + std::to_string(items.size())), !c.builds) << c.name;
    EXPECT_EQ(entered(sink, "closed_build", "seeds=" + std::to_string(2 * items.size()) + " region=WholeScope"), c.builds)
        << c.name;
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
  // Enough scopes that each one's share of the free part is small.
  constexpr std::uint32_t CONTAINERS = 4;
  constexpr std::uint32_t STEPS = 30;
  const RoutingScene scene = staircases(CONTAINERS, STEPS);
  // The allowance of a job on one container's whole lattice, every wire
  // seeding it; each pass's last search counts the state it stopped at.
  std::uint64_t allowance = 0;
  {
    RoutingSession alone(scene, {doc::BlockId{1}});
    Drawing d = alone.drawing();
    allowance = router::job_states(scratch_closed_router(d, {}).channels().inputs(), scope_free_parts(d).states) + 2;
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

// Presents the whole document as opening it does, capturing the events.
void present_all(RoutingSession& s, base::CaptureSink& sink) {
  base::ScopedSink scoped(sink);
  s.presentation.refresh_routes(s.index.view(s.head));
}

std::uint64_t fell_back(const base::CaptureSink& sink) {
  std::uint64_t out = 0;
  for (const Healed& h : healed(sink)) out += h.fell_back;
  return out;
}

// `wires` wires between the same two pins, inside container b1: from the
// east pin p1 of b2 to the west pin p2 of b3, which stands lower, so that
// every wire turns and must be searched. `filler` empty blocks beside the
// container make its share of the free part of the allowances small.
RoutingScene bundle(std::uint32_t wires, std::uint32_t filler) {
  RoutingScene sc;
  sc.block(1, 0, 0, 60, 30).block(2, 4, 4, 8, 4, 1).block(3, 30, 14, 8, 4, 1);
  sc.pin(1, 2, PinSide::East, 0).pin(2, 3, PinSide::West, 0);
  for (std::uint32_t i = 0; i < wires; ++i) sc.route(1 + i, 1, 2, {}, 1);
  for (std::uint32_t i = 0; i < filler; ++i) sc.block(100 + i, 100 + 10 * static_cast<std::int32_t>(i), 0, 4, 4);
  return sc;
}

// Wires that share both ends earn their job no more searching than one of
// them would: each would otherwise add its ends to the allowance while its
// search goes round the courses of all before it, so that the searching
// grew with the square of the wires. Once the job has searched what it may,
// the wires left get the L-shaped fallback, the same however often and
// wherever the document is presented.
TEST(Healing, WiresBetweenTheSamePinsShareTheAllowanceOfOne) {
  constexpr std::uint32_t WIRES = 60;
  const RoutingScene scene = bundle(WIRES, 4000);
  std::uint64_t allowance = 0;
  {
    RoutingSession many(scene, {doc::BlockId{1}});
    RoutingSession one(bundle(1, 4000), {doc::BlockId{1}});
    // Each pass's last search counts the state it stopped at.
    allowance = router::job_states(scratch_closed_router(one.drawing(), {}).channels().inputs(),
                                   scope_free_parts(many.drawing()).states) + 2;
  }
  std::vector<model::RouteGeometry> first;
  for (int presented = 0; presented < 2; ++presented) {
    SCOPED_TRACE(presented);
    RoutingSession s(scene, {doc::BlockId{1}});
    base::CaptureSink sink;
    present_all(s, sink);
    const std::vector<Healed> scopes = healed(sink);
    ASSERT_EQ(scopes.size(), 1u);
    EXPECT_EQ(scopes[0].wires, WIRES);
    EXPECT_GT(scopes[0].fell_back, 0u) << "the bundle searches past its allowance";
    EXPECT_LT(scopes[0].fell_back, WIRES) << "the first wires are searched";
    EXPECT_LE(scopes[0].states, allowance);

    Drawing d = s.drawing();
    const auto ends = route_ends(d, RouteId{WIRES});
    ASSERT_TRUE(ends.has_value());
    std::vector<model::RouteGeometry> courses;
    for (std::uint32_t i = 1; i <= WIRES; ++i) {
      const model::RouteGeometry* g = s.presentation.route_geometry.find(RouteId{i});
      ASSERT_NE(g, nullptr) << i;
      courses.push_back(*g);
    }
    // The last wire fell back: along the row of its start, then down the
    // column of its end.
    const geom::GridPoint corner{ends->to.x, ends->from.y};
    std::vector<std::pair<geom::GridPoint, geom::GridPoint>> runs;
    for (const auto& [_, edge] : courses.back().edges) runs.emplace_back(edge.from, edge.to);
    EXPECT_EQ(runs, (std::vector<std::pair<geom::GridPoint, geom::GridPoint>>{
                        {{ends->from.x, ends->from.y}, corner}, {corner, {ends->to.x, ends->to.y}}}));
    if (presented == 0) {
      first = std::move(courses);
    } else {
      EXPECT_EQ(courses, first);
    }
  }
}

// Every course the presentation holds, by its route's name.
std::map<std::string, model::RouteGeometry> courses_by_name(const RoutingSession& s) {
  std::map<std::string, model::RouteGeometry> out;
  s.head.routes().for_each([&](RouteId id, const auto& route) {
    if (const auto* g = s.presentation.route_geometry.find(id)) out.emplace(route->name, *g);
  });
  return out;
}

// Diagrams as users draw them: blocks scattered loosely over a large sheet,
// each wired to near neighbours, many of the wires round a block or two,
// every channel running far and crossing many others. Alone in its
// document, a scope of eighty has the whole free part of the allowances,
// and every wire finds its way: none falls back to an L.
TEST(Healing, AScatteredScopeAloneRoutesEveryWireWithoutFallingBack) {
  for (const std::uint64_t seed : {1u, 2u, 3u}) {
    const doc::fixtures::ScatteredScope scope{80, seed, 80, {}};
    RoutingSession s(doc::fixtures::build_scattered({&scope, 1}));
    base::CaptureSink sink;
    present_all(s, sink);
    Drawing d = s.drawing();
    EXPECT_EQ(scope_free_parts(d), router::FreeParts{}) << seed;
    ASSERT_EQ(healed(sink).size(), 1u) << seed;
    EXPECT_GT(healed(sink)[0].wires, 0u) << seed;
    EXPECT_EQ(fell_back(sink), 0u) << seed;
  }
}

// The scopes of a document share the free parts in proportion to what each
// holds, whatever order they are listed, numbered and presented in: the
// same two scopes listed either way lay every wire alike, each has the same
// share either way, and the shares add up to no more than the whole. A
// scope re-routed on its own later, as a commit's healing does, lays every
// wire as presenting the whole document did.
TEST(Healing, ScopesShareTheFreePartsAlikeInAnyOrder) {
  const doc::fixtures::ScatteredScope large{80, 11, 80, geom::GridPoint{0, 0}};
  const doc::fixtures::ScatteredScope small{30, 12, 80, geom::GridPoint{2000, 0}};
  const doc::fixtures::ScatteredScope first_large[] = {large, small};
  const doc::fixtures::ScatteredScope first_small[] = {small, large};
  RoutingSession a(doc::fixtures::build_scattered(first_large));
  RoutingSession b(doc::fixtures::build_scattered(first_small));
  base::CaptureSink sink_a, sink_b;
  present_all(a, sink_a);
  present_all(b, sink_b);
  const auto courses = courses_by_name(a);
  ASSERT_EQ(courses.size(), a.head.routes().size());
  EXPECT_EQ(courses_by_name(b), courses);
  EXPECT_EQ(fell_back(sink_a), 0u);

  // The large scope is container 1 in the first document, the container
  // after the small scope's blocks in the second.
  const doc::BlockId large_in_b{small.blocks + 2};
  auto share = [](RoutingSession& s, doc::BlockId container) {
    s.path = {container};
    return scope_free_parts(s.drawing());
  };
  const router::FreeParts large_share = share(a, doc::BlockId{1});
  EXPECT_EQ(share(b, large_in_b), large_share);
  EXPECT_EQ(share(a, doc::BlockId{large.blocks + 2}), share(b, doc::BlockId{1}));
  const router::FreeParts small_share = share(a, doc::BlockId{large.blocks + 2});
  EXPECT_GT(large_share.states, small_share.states);
  EXPECT_LE(large_share.states + small_share.states, router::JOB_STATES_FREE);
  EXPECT_LE(large_share.crossings + small_share.crossings, router::LATTICE_CROSSINGS_FREE);

  for (RoutingSession* s : {&a, &b}) {
    RoutingSession alone(s->head);
    for (const auto& [id, entry] : s->index.blocks) {
      if (id.is_none() || entry.routes.empty()) continue;
      const std::array<doc::BlockId, 1> scope{id};
      drawing::reconstruct_scope(alone.index.view(alone.head), alone.presentation, scope, model::route_reach::All{});
    }
    EXPECT_EQ(courses_by_name(alone), courses);
  }
}


// Blocks spread wide, some overlapping, and one pin sealed in a pocket of
// four blocks; wires between random pins (the pocket's among them), some
// with waypoints, some far apart.
RoutingScene pocketed_scene(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  RoutingScene sc;
  std::vector<std::uint32_t> pins = sc.random_blocks(pick, pick(4, 9), -10, 120, -10, 60);
  const int x = pick(0, 100);
  const int y = pick(0, 50);
  sc.block(90, x, y, 4, 4).pin(900, 90, PinSide::East, 0);
  sc.block(91, x - 3, y - 3, 12, 2).block(92, x - 3, y + 5, 12, 2).block(93, x - 3, y - 1, 2, 6);
  sc.block(94, x + 5, y - 1, 2, 6);
  pins.push_back(900);
  const int routes = pick(4, 12);
  auto any_pin = [&] { return pins[static_cast<std::size_t>(pick(0, static_cast<int>(pins.size()) - 1))]; };
  for (int r = 0; r < routes; ++r) {
    std::vector<doc::Waypoint> waypoints;
    for (int w = 0; w < pick(0, 2); ++w) waypoints.push_back({{pick(-15, 130), pick(-15, 70)}, false});
    sc.route(static_cast<std::uint32_t>(r + 1), r == 0 ? 900 : any_pin(), any_pin(), waypoints);
  }
  return sc;
}

// What a whole-scope pass laid: each item's corners and fallback, and the
// states it searched.
struct Laid {
  std::vector<Corners> corners;
  std::vector<bool> fell_back;
  std::uint64_t states = 0;
};

// Holds what a pass laid to the pass on its lattice built whole, as the
// passes built it before they searched in windows (`left` states left to
// search, or the job's all), item by item: the same fallback, and the same
// course or, where equal costs went the other way, one the built lattice
// charges the same for as it then stood. Every later wire may then go
// its own way: the comparison of courses stops there.
void expect_laid_as_built(const Drawing& d, const ClosedContext& context, const Obstacles& obstacles,
                          std::span<const Deferred> items, std::optional<std::uint64_t> left, const Laid& got,
                          const std::string& name) {
  doc::IdSet<RouteId> healing;
  for (const Deferred& item : items) healing.insert(item.route);
  router::ClosedRouter built = healing_lattice(d, heal_scope::WholeScope{}, context, healing);
  if (left) built.allow_states(*left);
  bool same_so_far = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Deferred& item = items[i];
    model::RouteGeometry g = course_copy(d, item.route);
    const auto rebuilt = reconstruct_legs(item.waypoints, g, item.ends, obstacles, true, &built);
    EXPECT_EQ(got.fell_back[i], rebuilt->fallback) << name << " item " << i;
    const Corners want = geometry_corners(g);
    if (!same_so_far || got.corners[i] == want) continue;
    same_so_far = false;
    EXPECT_FALSE(rebuilt->fallback) << name << " item " << i;
    // Priced before the item's own course weighs on the lattice.
    std::optional<router::Cost> ours;
    std::optional<router::Cost> theirs;
    {
      router::ClosedRouter again = healing_lattice(d, heal_scope::WholeScope{}, context, healing);
      for (std::size_t k = 0; k < i; ++k) {
        for (std::size_t c = 0; c + 1 < got.corners[k].size(); ++c) {
          again.add_wire_cost(got.corners[k][c], got.corners[k][c + 1], router::costs::WIRE);
        }
      }
      ours = router::testing::corners_cost(again, want);
      theirs = router::testing::corners_cost(again, got.corners[i]);
    }
    ASSERT_TRUE(ours && theirs) << name << " item " << i;
    EXPECT_EQ(*theirs, *ours) << name << " item " << i;
  }
  // A search on windows of the lattice takes other states than one on the
  // lattice built (its bound knows less, and a window may be searched
  // again larger); where the allowance runs out at once, the same.
  if (left) {
    EXPECT_EQ(got.states, built.search_buffers().taken_total) << name;
  } else {
    EXPECT_EQ(got.states > 0, built.search_buffers().taken_total > 0) << name;
  }
}

// The job's allowance on the whole scope's lattice of the context.
std::uint64_t whole_job(const Drawing& d, const ClosedContext& context) {
  std::vector<Point> seeds = seeds_within(d, context, heal_scope::WholeScope{});
  std::sort(seeds.begin(), seeds.end());
  seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
  const router::ClosedRouter r = build_router_within(d, heal_scope::WholeScope{}, context.overrides, seeds);
  return router::job_states(r.channels().inputs(), scope_free_parts(d).states);
}

// A whole-scope pass over the scope's lines, searched in windows, lays what
// the pass on its built lattice lays: the same courses and fallbacks, and
// the same states searched, with the whole job left or only a few states
// (which every search then runs out of). Some courses that stay put bend,
// and weigh away from their ends.
// The routes of the drawing's scope in the context, every one or all but
// every fourth; a third of them healed, a third staying put on a bent
// course from their start past their end, the rest on their courses as
// presented.
std::vector<Deferred> heal_a_third(Drawing& d, ClosedContext& context, bool every_route) {
  std::vector<Deferred> items;
  for (RouteId id : d.scope_route_ids()) {
    if (!every_route && id.value % 4 == 3) continue;
    context.route_ids.push_back(id);
    const auto ends = route_ends(d, id);
    if (!ends) continue;
    context.anchors.push_back(AnchorEntry{model::to_canvas(to_grid(ends->from)), id, model::to_canvas(to_grid(ends->to))});
    if (id.value % 3 == 0) {
      d.presentation().route_geometry.set(
          id, course({to_grid(ends->from), {ends->to.x + 3, ends->to.y + 2}, to_grid(ends->to)}));
    } else if (id.value % 3 == 1) {
      items.push_back(Deferred{id, *ends, d.view().document.route(id)->waypoints});
    }
  }
  std::sort(context.route_ids.begin(), context.route_ids.end());
  return items;
}

// A whole-scope pass over the scope's lines, searched in windows, lays what
// the pass on its built lattice lays: the same courses and fallbacks, and
// the same states searched, with the whole job left or only a few states
// (which every search then runs out of), and with every route of the
// scope or some of them in the context. The courses that stay put weigh
// on it, the bent ones away from their ends too; those healed do not.
TEST(Healing, WholeScopePassesInWindowsLayWhatTheirBuiltLatticeLays) {
  std::mt19937 rng(20261216);
  for (int round = 0; round < 40; ++round) {
    const RoutingScene scene = pocketed_scene(rng);
    const bool every_route = round % 2 == 0;
    for (const std::optional<std::uint64_t> left : {std::optional<std::uint64_t>{}, std::optional<std::uint64_t>{3}}) {
      const std::string name = "round " + std::to_string(round) + (left ? ", few states left" : "") +
                               (every_route ? "" : ", some routes");
      std::uint64_t spent = 0;
      if (left) {
        RoutingSession s(scene);
        Drawing d = s.drawing();
        ClosedContext context;
        heal_a_third(d, context, every_route);
        spent = whole_job(d, context) - *left;
      }
      RoutingSession s(scene);
      Drawing d = s.drawing();
      ClosedContext context;
      const std::vector<Deferred> items = heal_a_third(d, context, every_route);
      const Obstacles obstacles = scene_obstacles(d, context.overrides);
      base::CaptureSink sink;
      HealSearched searched{spent};
      std::vector<Deferred> left_over;
      {
        base::ScopedSink scoped(sink);
        left_over =
            heal_reconstruct(d, d.presentation(), context, obstacles, heal_scope::WholeScope{}, items, searched);
      }
      // Searched in windows: the whole lattice was never built.
      EXPECT_TRUE(emitted(sink, "pass_unbuilt", "wires=" + std::to_string(items.size()))) << name;
      Laid got;
      for (const Deferred& item : items) {
        got.corners.push_back(geometry_corners(*d.presentation().route_geometry.find(item.route)));
        got.fell_back.push_back(std::any_of(left_over.begin(), left_over.end(),
                                            [&](const Deferred& l) { return l.route == item.route; }));
      }
      got.states = searched.states - spent;
      // The reference reads the courses as they were before the pass.
      RoutingSession before(scene);
      Drawing b = before.drawing();
      ClosedContext again;
      heal_a_third(b, again, every_route);
      expect_laid_as_built(b, again, obstacles, items, left, got, name);
    }
  }
}

}  // namespace
}  // namespace tavrendol::editor::widget
