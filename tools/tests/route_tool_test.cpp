// The route tool: its phases under each pointer kind, ending a wire on a
// pin or on a free slot (pin and wire in one edit), what keeps a wire from
// being added, the preview and its cache, and what the frame draws.
//
// Anchors of the routing fixture: p1 (75, 30), p3 (−15, 30), p2 (285, 180),
// p4 (285, 390); the only free slot marker of the scope is b2's East row 0
// at (375, 180), b4 being locked.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "editor/widget/healing.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/waypoint_router.hpp"
#include "editor/present/gesture.hpp"
#include "tools/route/new_pin.hpp"
#include "tools/route/route_tool.hpp"
#include "tools/tests/route_fixture.hpp"

namespace tavrendol::tools {

using doc::BlockId;
using doc::RouteId;
using paint::PointerKind;

namespace route_tool_cases {

using namespace tools::testing;
using doc::Waypoint;
using doc::PinId;
using route::FinishTarget;
using route::RoutePhase;
using route::RouteTool;
namespace phase = route::route_phase;
namespace target = route::finish_target;

constexpr geom::Pos2 P1{75.0f, 30.0f};
constexpr geom::Pos2 P3{-15.0f, 30.0f};
constexpr geom::Pos2 P2{285.0f, 180.0f};
constexpr geom::Pos2 EMPTY{200.0f, 100.0f};
constexpr geom::Pos2 CURSOR{90.0f, 60.0f};

const route::SlotMarker B2_EAST{{375.0f, 180.0f}, BlockId{2}, 0.0f, PinSide::East};

RouteTool in_phase(RoutePhase phase, bool return_to_select = false) {
  RouteTool tool;
  tool.phase = std::move(phase);
  tool.return_to_select = return_to_select;
  return tool;
}

RoutePhase routing(std::vector<Waypoint> waypoints = {}, geom::Pos2 cursor = CURSOR) {
  return phase::Routing{std::move(waypoints), cursor, PinId{1}};
}

RoutePhase targeting(FinishTarget t, std::vector<Waypoint> waypoints = {}) {
  return phase::Targeting{std::move(waypoints), std::move(t), PinId{1}};
}

std::vector<const paint::Polyline*> polylines(const std::vector<paint::DrawOp>& ops, float width) {
  std::vector<const paint::Polyline*> out;
  for (const auto& op : ops)
    if (const auto* p = std::get_if<paint::Polyline>(&op); p && p->width == width) out.push_back(p);
  return out;
}

TEST(RouteTool, PhasesFollowThePointer) {
  struct Case {
    const char* name;
    RoutePhase from;
    PointerKind kind;
    geom::Pos2 at;
    RoutePhase to;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"ready: hovering an anchor", phase::Ready{}, PointerKind::Hover, P1, phase::Hovering{PinId{1}}},
      {"ready: hovering nothing", phase::Ready{}, PointerKind::Hover, EMPTY, phase::Ready{}},
      {"ready: a click on an anchor starts there", phase::Ready{}, PointerKind::Click, P3,
       phase::Routing{{}, P3, PinId{3}}},
      {"ready: a drag start on an anchor starts there", phase::Ready{}, PointerKind::DragStart, P1, routing({}, P1)},
      {"ready: a press away from anchors starts nothing", phase::Ready{}, PointerKind::Click, EMPTY, phase::Ready{}},
      {"hovering: another anchor", phase::Hovering{PinId{1}}, PointerKind::Hover, P3, phase::Hovering{PinId{3}}},
      {"hovering: off the anchor", phase::Hovering{PinId{1}}, PointerKind::Hover, EMPTY, phase::Ready{}},
      {"hovering: a drag start routes from the hovered pin", phase::Hovering{PinId{1}}, PointerKind::DragStart, EMPTY,
       routing({}, EMPTY)},
      {"hovering: a double click keeps it", phase::Hovering{PinId{1}}, PointerKind::DoubleClick, P3,
       phase::Hovering{PinId{1}}},
      {"routing: the head follows a hover", routing(), PointerKind::Hover, EMPTY, routing({}, EMPTY)},
      {"routing: a drag over a pin targets it", routing(), PointerKind::Drag, P2, targeting(target::Pin{PinId{2}})},
      {"routing: over the start pin it keeps routing", routing(), PointerKind::Hover, P1, routing({}, P1)},
      {"routing: near a free slot targets the slot", routing(), PointerKind::Hover, {370.0f, 185.0f},
       targeting(target::Slot{B2_EAST})},
      {"routing: a click adds a locked waypoint, the head stays", routing(), PointerKind::Click, {203.0f, 97.0f},
       routing({{{14, 6}, true}})},
      {"routing: NaN and huge clicks saturate", routing(), PointerKind::Click, {nan, 1e30f},
       routing({{{0, std::numeric_limits<std::int32_t>::max()}, true}})},
      {"routing: a drag start changes nothing", routing(), PointerKind::DragStart, P2, routing()},
      {"routing: no pointer activity changes nothing", routing(), PointerKind::None, P2, routing()},
      {"targeting: a drag start changes nothing", targeting(target::Pin{PinId{2}}), PointerKind::DragStart, EMPTY,
       targeting(target::Pin{PinId{2}})},
      {"targeting: leaving the target routes again", targeting(target::Pin{PinId{2}}), PointerKind::Hover, EMPTY,
       routing({}, EMPTY)},
      {"targeting: a release away from any target routes again", targeting(target::Pin{PinId{2}}),
       PointerKind::DragEnd, EMPTY, routing({}, EMPTY)},
  };
  for (const Case& c : cases) {
    Rig rig(routing_document());
    RouteTool tool = in_phase(c.from);
    std::optional<Transition> t;
    const auto names = authored([&] { t = rig.frame(tool, {c.kind, c.at}); });
    EXPECT_EQ(tool.phase, c.to) << c.name;
    EXPECT_FALSE(t) << c.name;
    EXPECT_TRUE(names.empty()) << c.name;
    EXPECT_EQ(rig.recording->pointer_hint(), pointer_hint::CREATE) << c.name;
  }
}

TEST(RouteTool, CancelOrDeleteEndsTheWire) {
  struct Case {
    const char* name;
    RoutePhase from;
    bool cancel;
    bool return_to_select;
  };
  const Case cases[] = {
      {"cancel while routing", routing({{{8, 1}, true}}), true, false},
      {"delete while targeting", targeting(target::Pin{PinId{2}}), false, false},
      {"cancel, started from the select tool", routing(), true, true},
      {"delete, started from the select tool", targeting(target::Slot{B2_EAST}), false, true},
  };
  for (const Case& c : cases) {
    Rig rig(routing_document());
    RouteTool tool = in_phase(c.from, c.return_to_select);
    rig.frame(tool, {PointerKind::Hover, EMPTY});
    ASSERT_FALSE(tool.preview.empty()) << c.name;
    const auto t = rig.frame(tool, {PointerKind::Hover, P2, {}, c.cancel, !c.cancel});
    EXPECT_EQ(tool.phase, RoutePhase{phase::Ready{}}) << c.name;
    EXPECT_TRUE(tool.preview.empty()) << c.name;
    EXPECT_FALSE(tool.cache) << c.name;
    EXPECT_EQ(t && t->tool() && t->tool()->is<select::SelectTool>(), c.return_to_select) << c.name;
    EXPECT_TRUE(rig.session.ops().empty()) << c.name;
  }
  // Before a wire is started the flags are the kernel's business.
  Rig rig(routing_document());
  RouteTool hovering = in_phase(phase::Hovering{PinId{1}}, true);
  EXPECT_FALSE(rig.frame(hovering, {PointerKind::Hover, P1, {}, true, true}));
  EXPECT_EQ(hovering.phase, RoutePhase{phase::Hovering{PinId{1}}});
}

TEST(RouteTool, ReleasingOnAPinAddsTheWire) {
  for (const bool return_to_select : {false, true}) {
    Rig rig(routing_document());
    RouteTool tool = in_phase(routing({{{12, 2}, true}, {{12, 20}, false}}), return_to_select);
    std::optional<Transition> t;
    const auto names = authored([&] { t = rig.frame(tool, {PointerKind::DragEnd, {P2.x + 2.0f, P2.y}}); });
    EXPECT_EQ(names, std::vector<std::string>{"label=add_route"});
    EXPECT_EQ(tool.phase, RoutePhase{phase::Ready{}});
    EXPECT_TRUE(tool.preview.empty());
    EXPECT_EQ(rig.recording->repaint(), paint::Duration::zero());
    EXPECT_EQ(t && t->tool() && t->tool()->is<select::SelectTool>(), return_to_select);

    const Route* wire = rig.session.predicted().route(RouteId{2});
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(wire->from, PinId{1});
    EXPECT_EQ(wire->to, PinId{2});
    // The course's interior corners are stored, locked where a locked
    // waypoint stood.
    EXPECT_EQ(wire->waypoints,
              (std::vector<Waypoint>{{{12, 2}, true}, {{12, 20}, false}, {{18, 20}, false}, {{18, 12}, false}}));
  }
}

TEST(RouteTool, AClickWhileTargetingCommitsTheStoredTarget) {
  Rig rig(routing_document());
  RouteTool tool = in_phase(targeting(target::Pin{PinId{2}}));
  // The click lands on p3; the stored target p2 is taken without a test.
  rig.frame(tool, {PointerKind::Click, P3});
  EXPECT_EQ(tool.phase, RoutePhase{phase::Ready{}});
  const Route* wire = rig.session.predicted().route(RouteId{2});
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->to, PinId{2});
}

TEST(RouteTool, EndingOnASlotMakesPinAndWireInOneEdit) {
  Rig rig(routing_document());
  RouteTool tool = in_phase(routing());
  const auto names = authored([&] { rig.frame(tool, {PointerKind::DragEnd, {373.0f, 178.0f}}); });
  EXPECT_EQ(names, std::vector<std::string>{"label=add_route"});
  EXPECT_EQ(rig.session.ops(), (std::vector<std::string>{"pin p5 create", "route r2 create"}));
  const Document& document = rig.session.predicted();
  const Pin* pin = document.pin(PinId{5});
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->owner, BlockId{2});
  EXPECT_EQ(pin->slot, (doc::PinSlot{PinSide::East, 0}));
  ASSERT_NE(document.route(RouteId{2}), nullptr);
  EXPECT_EQ(document.route(RouteId{2})->to, PinId{5});
}

// A row past the document's extent is not authored at all: the wire and its
// pin are refused, and the user is told why (the pin's port would sit far
// below, the first value that reading would refuse).
TEST(RouteTool, TheSlotIndexIsTheOffsetInRowsRoundedAndClamped) {
  struct Case {
    float offset;
    std::optional<std::uint32_t> slot;
  };
  const Case cases[] = {
      {0.0f, 0},
      {67.4f, 1},
      {67.5f, 2},
      {90.0f, 2},
      {-30.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e12f, std::nullopt},
  };
  for (const Case& c : cases) {
    Rig rig(routing_document());
    RouteTool tool;
    route::SlotMarker marker = B2_EAST;
    marker.offset = c.offset;
    const RoutePhase next = rig.run({}, [&](const Frame& f) {
      return tool.commit(f.drawing, PinId{1}, target::Slot{marker}, {});
    });
    EXPECT_EQ(next, RoutePhase{phase::Ready{}}) << c.offset;
    // The pin as the edit made it.
    std::optional<doc::PinSlot> made;
    for (const OpCodes& op : rig.session.gesture.builder.ops)
      if (const auto* p = std::get_if<PinOp>(&op))
        if (const auto* create = std::get_if<doc::Create<Pin>>(&p->crud)) made = create->record.slot;
    if (!c.slot) {
      EXPECT_FALSE(made) << c.offset;
      EXPECT_EQ(rig.session.gesture.notices,
                std::vector<std::string>{
                    "The wire was not drawn: coordinate 2147483647 is outside the document extent (±1048576)"});
      continue;
    }
    ASSERT_TRUE(made) << c.offset;
    EXPECT_EQ(made->offset, *c.slot) << c.offset;
    EXPECT_EQ(made->side, PinSide::East) << c.offset;
  }
}

TEST(RouteTool, ACommitThatAddsNothingKeepsTargeting) {
  const Document document = routing_document();
  route::SlotMarker at_start = B2_EAST;
  at_start.position = P1;
  route::SlotMarker locked = B2_EAST;
  locked.block = BlockId{4};
  route::SlotMarker missing = B2_EAST;
  missing.block = BlockId{99};
  struct Case {
    const char* name;
    PinId start;
    FinishTarget target;
  };
  const Case cases[] = {
      {"the start pin itself", PinId{1}, target::Pin{PinId{1}}},
      {"a pin without an anchor", PinId{1}, target::Pin{PinId{99}}},
      {"a start without an anchor", PinId{99}, target::Pin{PinId{2}}},
      {"a slot at the start anchor", PinId{1}, target::Slot{at_start}},
      {"a slot of a locked block", PinId{1}, target::Slot{locked}},
      {"a slot of a missing block", PinId{1}, target::Slot{missing}},
  };
  const std::vector<Waypoint> waypoints{{{8, 1}, true}};
  for (const Case& c : cases) {
    Rig rig(document);
    RouteTool tool;
    const RoutePhase next =
        rig.run({}, [&](const Frame& f) { return tool.commit(f.drawing, c.start, c.target, waypoints); });
    EXPECT_EQ(next, (RoutePhase{phase::Targeting{waypoints, c.target, c.start}})) << c.name;
    EXPECT_TRUE(rig.session.ops().empty()) << c.name;
  }
  // Clicking such a target leaves the tool targeting it, without a repaint.
  Rig rig(document);
  RouteTool tool = in_phase(targeting(target::Slot{locked}, waypoints), true);
  EXPECT_FALSE(rig.frame(tool, {PointerKind::Click, EMPTY}));
  EXPECT_EQ(tool.phase, targeting(target::Slot{locked}, waypoints));
  EXPECT_FALSE(rig.recording->repaint());
}

TEST(RouteTool, TheFinishTargetIsAPinAnchorElseAFreeSlot) {
  Rig rig(routing_document());
  struct Case {
    const char* name;
    geom::Pos2 at;
    std::optional<FinishTarget> found;
  };
  const Case cases[] = {
      {"another pin's anchor", P3, target::Pin{PinId{3}}},
      {"the start's anchor", P1, std::nullopt},
      {"a free slot within 15", {375.0f, 194.9f}, target::Slot{B2_EAST}},
      {"a free slot 15 away", {375.0f, 195.0f}, std::nullopt},
      {"a locked block's slots are not offered", {375.0f, 390.0f}, std::nullopt},
      {"nothing", EMPTY, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rig.run({}, [&](const Frame& f) { return RouteTool::finish_at(f.drawing, PinId{1}, c.at); }), c.found)
        << c.name;
}

TEST(RouteTool, TheCacheLivesWhileStartAndWaypointCountHold) {
  Rig rig(routing_document());
  RouteTool tool = in_phase(routing());
  rig.frame(tool, {PointerKind::Hover, EMPTY});
  ASSERT_TRUE(tool.cache);
  const auto first = tool.cache;
  EXPECT_EQ(first->waypoint_count, 0u);
  EXPECT_EQ(first->start, PinId{1});
  // The preview runs from the start's lattice point to the head's.
  ASSERT_FALSE(tool.preview.empty());
  EXPECT_EQ(tool.preview.front().at, (router::Point{5, 2}));
  EXPECT_EQ(tool.preview.back().at, (router::Point{13, 7}));

  rig.frame(tool, {PointerKind::Drag, P2});
  EXPECT_EQ(tool.cache, first) << "the head moved onto a target";
  EXPECT_EQ(tool.preview.back().at, (router::Point{19, 12}));

  rig.frame(tool, {PointerKind::Hover, EMPTY});
  rig.frame(tool, {PointerKind::Click, EMPTY});
  ASSERT_TRUE(tool.cache);
  EXPECT_NE(tool.cache, first) << "a waypoint was placed";
  EXPECT_EQ(tool.cache->waypoint_count, 1u);
  const auto second = tool.cache;

  // Moving the one waypoint keeps the count, so the cache stays.
  tool.phase = routing({{{3, 9}, true}}, EMPTY);
  rig.run({}, [&](const Frame& f) { tool.update_preview(f.drawing); });
  EXPECT_EQ(tool.cache, second);

  // Another start pin rebuilds it.
  tool.phase = phase::Routing{{{{3, 9}, true}}, EMPTY, PinId{3}};
  rig.run({}, [&](const Frame& f) { tool.update_preview(f.drawing); });
  EXPECT_NE(tool.cache, second);
  EXPECT_EQ(tool.cache->start, PinId{3});

  // No head: a target pin without an anchor, or no wire under way.
  for (const RoutePhase& headless :
       {targeting(target::Pin{PinId{99}}), RoutePhase{phase::Hovering{PinId{1}}}, RoutePhase{phase::Ready{}}}) {
    tool.phase = routing();
    rig.run({}, [&](const Frame& f) { tool.update_preview(f.drawing); });
    ASSERT_TRUE(tool.cache);
    tool.phase = headless;
    rig.run({}, [&](const Frame& f) { tool.update_preview(f.drawing); });
    EXPECT_FALSE(tool.cache);
    EXPECT_TRUE(tool.preview.empty());
  }
  // A start pin without an anchor.
  tool.phase = phase::Routing{{}, EMPTY, PinId{99}};
  rig.run({}, [&](const Frame& f) { tool.update_preview(f.drawing); });
  EXPECT_FALSE(tool.cache);
  EXPECT_TRUE(tool.preview.empty());
}

// What a course costs on a lattice, priced as the leg search prices it: each
// run along lattice edges by its steps and weights, a straight run off them
// by its steps alone, each quarter turn and each doubling back (the legs'
// joins included, as their headings carry over).
std::int64_t course_cost(const router::ClosedRouter& r, const std::vector<editor::widget::LegPoint>& course) {
  const router::Lattice& g = r.channels().lattice();
  std::int64_t total = 0;
  std::optional<router::Heading> heading;
  for (std::size_t i = 1; i < course.size(); ++i) {
    const router::Point a = course[i - 1].at;
    const router::Point b = course[i].at;
    if (a == b) continue;
    const router::Heading h = router::heading_of_move(a, b);
    if (heading && h != *heading) {
      total += (h == router::opposite(*heading) ? router::costs::REVERSAL : router::costs::TURN).raw;
    }
    heading = h;
    const std::int64_t length = std::abs(std::int64_t{b.x} - a.x) + std::abs(std::int64_t{b.y} - a.y);
    std::int64_t along = length * router::costs::STEP.raw;
    const std::optional<std::uint32_t> from = g.node_at(a);
    const std::optional<std::uint32_t> to = g.node_at(b);
    if (from && to) {
      std::int64_t weights = 0;
      std::uint32_t node = *from;
      while (node != *to) {
        const std::uint32_t e = g.edge_towards(node, h);
        if (e == router::NO_EDGE) break;
        const router::Point p = g.nodes[g.edges[e].a];
        const router::Point q = g.nodes[g.edges[e].b];
        const std::int64_t steps = std::abs(std::int64_t{q.x} - p.x) + std::abs(std::int64_t{q.y} - p.y);
        weights += steps * std::max<std::int64_t>(g.edges[e].weight.raw, 0);
        node = g.other_end(e, node);
      }
      if (node == *to) along += weights;
    }
    total += along;
  }
  return total;
}

// The tool's start and waypoints, as lattice points, keyed as the tool keys
// them.
struct ToolEnds {
  router::Point from;
  std::vector<router::Point> points;  // the start, then the waypoints
  std::map<editor::widget::WaypointKey, router::Point> positions;
  std::vector<editor::widget::WaypointKey> keys;
};

ToolEnds tool_ends(const Frame& f, const RouteTool& tool) {
  const auto* routing_phase = std::get_if<phase::Routing>(&tool.phase);
  const auto* targeting_phase = std::get_if<phase::Targeting>(&tool.phase);
  const std::vector<Waypoint>& waypoints = routing_phase ? routing_phase->waypoints : targeting_phase->waypoints;
  const PinId start = routing_phase ? routing_phase->start : targeting_phase->start;
  const geom::Pos2 a = *editor::widget::anchor(f.drawing, start);
  ToolEnds out;
  out.from = {static_cast<std::int32_t>(std::lround(a.x / 15.0f)), static_cast<std::int32_t>(std::lround(a.y / 15.0f))};
  out.points.push_back(out.from);
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    out.points.push_back({waypoints[i].pos.x, waypoints[i].pos.y});
    out.positions.emplace(i, out.points.back());
    out.keys.push_back(i);
  }
  return out;
}

// The tool's preview, searched on windows of lines read unbuilt, costs what
// a preview routed on the lattice built afresh for its start and waypoints
// (every course weighing on it) costs, priced on that lattice.
void expect_fresh(const Frame& f, const RouteTool& tool, int step) {
  ASSERT_TRUE(tool.cache) << "step " << step;
  const ToolEnds ends = tool_ends(f, tool);
  router::ClosedRouter fresh = editor::widget::scratch_closed_router(f.drawing, ends.points);
  ASSERT_FALSE(tool.preview.empty()) << "step " << step;
  const editor::widget::FixedLegs fixed = editor::widget::route_fixed_legs(fresh, ends.positions, ends.from, ends.keys);
  EXPECT_EQ(course_cost(fresh, tool.cache->fixed.points), course_cost(fresh, fixed.points)) << "step " << step;
  const std::vector<editor::widget::LegPoint> alone = editor::widget::route_to_head(fresh, fixed, tool.preview.back().at);
  EXPECT_EQ(course_cost(fresh, tool.preview), course_cost(fresh, alone)) << "step " << step;
}

// A node of the lattice built afresh for the drawing's wires, near the
// origin, or `otherwise`.
geom::Pos2 fresh_node(Rig& rig, const std::function<std::int32_t(std::int32_t, std::int32_t)>& pick, geom::Pos2 otherwise) {
  std::vector<router::Point> nodes;
  rig.run({}, [&](const Frame& f) { nodes = editor::widget::scratch_closed_router(f.drawing, {}).channels().lattice().nodes; });
  if (nodes.empty()) return otherwise;
  const router::Point n = nodes[static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(nodes.size()) - 1))];
  if (std::abs(n.x) >= 60 || std::abs(n.y) >= 60) return otherwise;
  return {static_cast<float>(n.x * 15), static_cast<float>(n.y * 15)};
}

// A run of hovers and clicks, a wire now and then added and a new one
// begun: after each frame the preview must cost what a preview routed on
// the lattice built afresh for the tool's start and waypoints costs. A
// placed waypoint reads the scope's lines it read before; a wire added
// changes the document, and they are read anew.
TEST(RouteTool, APreviewCostsWhatOneOnTheLatticeBuiltAfreshCosts) {
  std::mt19937 rng(9140);
  auto pick = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  Rig rig(routing_document({{{10, 12}, true}}));
  RouteTool tool = in_phase(routing());
  base::CaptureSink sink;
  base::ScopedSink installed(sink);
  int kept = 0;
  int read = 0;
  for (int step = 0; step < 160; ++step) {
    const std::shared_ptr<route::PreviewCache> before = tool.cache;
    const bool click = pick(0, 2) == 0;
    geom::Pos2 at{static_cast<float>(pick(-8, 30) * 15), static_cast<float>(pick(-6, 30) * 15)};
    // Half the clicks land on the lattice's nodes.
    if (click && pick(0, 1) == 0) at = fresh_node(rig, pick, at);
    const RoutePhase taken = tool.phase;
    rig.frame(tool, {click ? PointerKind::Click : PointerKind::Hover, at});
    if (std::holds_alternative<phase::Ready>(tool.phase)) {
      // A wire was added: go on from the same start with one waypoint more,
      // handing the tool the cache of the document before the wire, which
      // no longer serves.
      const auto& t = std::get<phase::Targeting>(taken);
      std::vector<Waypoint> more = t.waypoints;
      more.push_back({{pick(-8, 30), pick(-6, 30)}, true});
      tool = in_phase(phase::Routing{std::move(more), at, t.start});
      tool.cache = before;
      rig.frame(tool, {PointerKind::Hover, at});
    }
    ASSERT_TRUE(tool.cache) << "step " << step;
    if (before && tool.cache != before) {
      ++(tool.cache->lattice->scope_lines() == before->lattice->scope_lines() ? kept : read);
    }

    rig.run({}, [&](const Frame& f) { expect_fresh(f, tool, step); });
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(kept, 5);
  EXPECT_GT(read, 1);
  // Nothing of the scope was built for the tool: every leg was searched on
  // windows.
  for (const auto& line : sink.lines()) EXPECT_NE(line.message, "enter tool_whole_lattice");
}

// Whole gestures on one tool: wires started from every pin, abandoned with
// Escape, ended on a target, and blocks moved between them. A start on an
// unchanged document reads the scope's lines the wire drawn before read;
// whatever was kept, the preview must be as cheap as one routed on the
// lattice built afresh.
TEST(RouteTool, AStartReusesTheLastWiresLinesOnlyOnTheSameDocument) {
  std::mt19937 rng(9142);
  auto pick = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  const geom::Pos2 anchors[] = {P1, P3, P2, {285.0f, 390.0f}};
  Rig rig(routing_document({{{10, 12}, true}}));
  RouteTool tool;
  int reused = 0;
  int built = 0;
  for (int step = 0; step < 240; ++step) {
    const std::shared_ptr<route::PreviewCache> idle = tool.idle;
    const bool ready = !tool.cache;
    const int action = pick(0, 9);
    if (ready && action < 5) {
      rig.frame(tool, {PointerKind::Click, anchors[pick(0, 3)]});
    } else if (ready && action < 7) {
      // An edit between gestures: a block moved by whole grid steps.
      rig.run({}, [&](const Frame& f) {
        f.drawing.move_shape(editor::model::ShapeId{editor::model::ShapeKind::Block, static_cast<std::uint32_t>(pick(1, 2))},
                             static_cast<float>(pick(-2, 2) * 15), static_cast<float>(pick(-2, 2) * 15));
      });
    } else if (!ready && action < 2) {
      rig.frame(tool, {PointerKind::Hover, EMPTY, {}, true});
    } else if (!ready && action == 2) {
      // Over a pin anchor, which may then take the wire.
      const geom::Pos2 at = anchors[pick(0, 3)];
      rig.frame(tool, {PointerKind::Hover, at});
      if (pick(0, 1) == 0) rig.frame(tool, {PointerKind::Click, at});
    } else {
      const bool click = !ready && pick(0, 3) == 0;
      geom::Pos2 at{static_cast<float>(pick(-8, 30) * 15), static_cast<float>(pick(-6, 30) * 15)};
      if (click && pick(0, 1) == 0) at = fresh_node(rig, pick, at);
      rig.frame(tool, {click ? PointerKind::Click : PointerKind::Hover, at});
    }
    ASSERT_FALSE(tool.cache && tool.idle) << "step " << step;
    if (ready && tool.cache) {
      ++(idle && tool.cache->lattice->scope_lines() == idle->lattice->scope_lines() ? reused : built);
    }
    if (!tool.cache) continue;
    rig.run({}, [&](const Frame& f) { expect_fresh(f, tool, step); });
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(reused, 5);
  EXPECT_GT(built, 5);
}

// What the session does when a gesture ends: seal it with its riders, take
// the commit as the new head (the document before it kept for undo), and
// rebuild the courses near what it changed.
void end_gesture(Rig& rig, std::vector<Document>& history) {
  Session& s = rig.session;
  std::optional<editor::present::Sealed> sealed =
      editor::present::seal(s.head, s.index, s.path, s.presentation, s.gesture);
  if (!sealed) return;
  auto next = s.head.try_apply(sealed->commit);
  ASSERT_TRUE(next) << next.error().message();
  history.push_back(s.head);
  s.head = std::move(*next);
  s.index = doc::DocIndex::following(s.index, s.head);
  if (sealed->rider_region) s.presentation.reconstruct_within({s.head, s.index}, s.path, *sealed->rider_region);
}

// The flow of drawing wire after wire from the select tool: each wire a new
// tool from route start on a pin, waypoints clicked, then abandoned with
// Escape, or ended on another pin or on a free slot (a new pin) and
// committed as the session commits a gesture; between wires an undo (the
// value held in memory, or content restored over the head), a wire deleted
// or a block moved now and then; and after some commits the next wire
// started and let go, the wire just drawn undone or deleted, and another
// started on the same pin. After every frame the preview must cost what one
// routed on the lattice built afresh for the drawing as it stands costs.
TEST(RouteTool, ThePreviewsOfWireAfterWireCostWhatAFreshLatticeGives) {
  std::mt19937 rng(2);
  auto pick = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  Rig rig(routing_document({{{10, 12}, true}},
                           {created<BlockOp>(5, block_at(0, 0, 16, 4, 6)),
                            created<BlockOp>(6, block_at(0, 10, -12, 4, 4)),
                            created<PinOp>(5, pin_named(5, "e", PinSlot{PinSide::East, 0})),
                            created<PinOp>(6, pin_named(5, "f", PinSlot{PinSide::East, 2})),
                            created<PinOp>(7, pin_named(6, "g", PinSlot{PinSide::West, 0})),
                            created<PinOp>(8, pin_named(6, "h", PinSlot{PinSide::East, 1})),
                            // Pin i's anchor lies inside block b8: its wires
                            // fall back to corners off the lattice.
                            created<BlockOp>(7, block_at(0, 30, 0, 4, 4)),
                            created<BlockOp>(8, block_at(0, 35, -2, 3, 8)),
                            created<PinOp>(9, pin_named(7, "i", PinSlot{PinSide::East, 0}))}));
  std::vector<Document> history;
  std::optional<RouteTool> tool;
  int commits = 0;
  int pins_made = 0;
  int undos = 0;
  int started_after_taking_back = 0;
  // Undo: the document before the last commit, under a new stamp: the value
  // held in memory, or (every other time) new content restored over the
  // head, as a history decoded from its container gives it.
  const auto undo = [&] {
    Session& s = rig.session;
    const Document before = std::move(history.back());
    history.pop_back();
    const doc::Rev rev(s.head.rev().value + 1);
    if (++undos % 2 == 1) {
      s.head = Document::restored(before, rev, s.head.allocator());
      s.index = doc::DocIndex::of(s.head);
    } else {
      s.head = Document::restored_over(before, s.head, rev, s.head.allocator());
      s.index = doc::DocIndex::following(s.index, s.head);
    }
  };
  const auto anchors = [&] {
    std::vector<std::pair<PinId, geom::Pos2>> out;
    rig.run({}, [&](const Frame& f) {
      for (std::uint32_t id = 1; id < 64; ++id) {
        if (const auto a = editor::widget::anchor(f.drawing, PinId{id})) out.emplace_back(PinId{id}, *a);
      }
    });
    return out;
  };
  const auto random_point = [&] {
    geom::Pos2 at{static_cast<float>(pick(-8, 40) * 15), static_cast<float>(pick(-16, 30) * 15)};
    // Half of them on the lattice's nodes, where most are held.
    if (tool && tool->cache && pick(0, 1) == 0) at = fresh_node(rig, pick, at);
    return at;
  };
  for (int step = 0; step < 200; ++step) {
    const int action = pick(0, 9);
    if (!tool) {
      if (action == 0 && !history.empty()) {
        undo();
      } else if (action == 2 && !rig.session.head.routes().empty()) {
        // Delete: a wire of the scope, the last one drawn more often than not.
        const auto& routes = rig.session.head.routes();
        RouteId id = std::prev(routes.end())->first;
        if (pick(0, 2) == 0) id = std::next(routes.begin(), pick(0, static_cast<std::int32_t>(routes.size()) - 1))->first;
        rig.run({}, [&](const Frame& f) { f.drawing.delete_(editor::model::Deletable{editor::model::deletable::Route{id}}); });
        end_gesture(rig, history);
      } else if (action == 1) {
        rig.run({}, [&](const Frame& f) {
          f.drawing.move_shape(ShapeId{ShapeKind::Block, static_cast<std::uint32_t>(pick(1, 2) == 1 ? 1 : 5)},
                               static_cast<float>(pick(-2, 2) * 15), static_cast<float>(pick(-2, 2) * 15));
        });
        end_gesture(rig, history);
      } else {
        // Route start from the select tool on a pin.
        const auto all = anchors();
        const auto& [pin, at] = all[static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(all.size()) - 1))];
        tool = RouteTool::starting_at(pin, at);
        rig.frame(*tool, {PointerKind::Hover, random_point()});
      }
    } else {
      Pointer p{PointerKind::Hover, random_point()};
      if (action < 4) {
        // A waypoint, or the commit of a stored target.
        p.kind = PointerKind::Click;
      } else if (action == 6) {
        p.cancel = true;
      } else if (action > 6) {
        // Released on another pin's anchor, or on a free slot.
        p.kind = PointerKind::DragEnd;
        if (action == 9) {
          std::vector<route::SlotMarker> markers;
          rig.run({}, [&](const Frame& f) { markers = route::markers_in_scope(f.drawing); });
          if (markers.empty()) continue;
          p.at = markers[static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(markers.size()) - 1))].position;
        } else {
          const auto all = anchors();
          p.at = all[static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(all.size()) - 1))].second;
        }
      }
      // Back to the select tool once the wire is added or abandoned.
      const bool ended = rig.frame(*tool, p).has_value();
      if (ended) {
        tool.reset();
        const std::size_t pins = rig.session.head.pins().size();
        const bool committing = !rig.session.gesture.builder.ops.empty();
        if (committing) ++commits;
        end_gesture(rig, history);
        if (rig.session.head.pins().size() > pins) ++pins_made;
        if (committing && action > 7) {
          // The next wire started and let go, then the wire just drawn taken
          // back: undone, or deleted by an edit of its own.
          const auto all = anchors();
          const PinId next_pin = all[static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(all.size()) - 1))].first;
          RouteTool next = RouteTool::starting_at(next_pin, {});
          rig.frame(next, {PointerKind::Hover, random_point()});
          if (next.cache) rig.run({}, [&](const Frame& f) { expect_fresh(f, next, step); });
          if (HasFatalFailure()) return;
          rig.frame(next, {PointerKind::Hover, random_point(), {}, true});
          if (pick(0, 1) == 0) {
            undo();
          } else {
            const RouteId last = std::prev(rig.session.head.routes().end())->first;
            rig.run({}, [&](const Frame& f) { f.drawing.delete_(editor::model::Deletable{editor::model::deletable::Route{last}}); });
            end_gesture(rig, history);
          }
          // And the wire after that started on the same pin, on the
          // document without it.
          RouteTool after = RouteTool::starting_at(next_pin, {});
          rig.frame(after, {PointerKind::Hover, random_point()});
          if (after.cache) {
            ++started_after_taking_back;
            rig.run({}, [&](const Frame& f) { expect_fresh(f, after, step); });
          }
          if (HasFatalFailure()) return;
          rig.frame(after, {PointerKind::Hover, random_point(), {}, true});
        }
      }
    }
    if (HasFatalFailure()) return;
    if (tool && tool->cache) rig.run({}, [&](const Frame& f) { expect_fresh(f, *tool, step); });
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(undos, 5);
  EXPECT_GT(commits, 10);
  EXPECT_GT(pins_made, 2);
  EXPECT_GT(started_after_taking_back, 4);
}

// One document value can be presented with different courses over time (a
// preview taken back, a whole refresh after a cancelled drag): the tool
// that drew the last wire, started again, reads the same lines, but weighs
// each window by the courses as they are now, as a new tool does.
TEST(RouteTool, TheToolWeighsItsWindowsByTheCoursesAsTheyAreNow) {
  Rig rig(routing_document());
  RouteTool tool = RouteTool::starting_at(PinId{3}, P3);
  rig.frame(tool, {PointerKind::Hover, EMPTY});
  ASSERT_TRUE(tool.cache);
  const std::shared_ptr<editor::widget::ScopeLines> first = tool.cache->lattice->scope_lines();
  ASSERT_TRUE(rig.frame(tool, {PointerKind::Hover, EMPTY, {}, true}));

  // The same tool started again on the same pin reads the lines it read.
  RouteTool again = tool;
  again.phase = phase::Routing{{}, P3, PinId{3}};
  rig.frame(again, {PointerKind::Hover, EMPTY});
  ASSERT_TRUE(again.cache);
  EXPECT_EQ(again.cache->lattice->scope_lines(), first);
  ASSERT_TRUE(rig.frame(again, {PointerKind::Hover, EMPTY, {}, true}));

  // r1 laid without edges, on the same document value: the lines stay (no
  // course lights any), the courses weigh as they are now.
  rig.run({}, [&](const Frame& f) { f.drawing.presentation().route_geometry.set(RouteId{1}, editor::model::RouteGeometry{}); });
  rig.frame(tool, {PointerKind::Click, P3});
  ASSERT_TRUE(tool.cache);
  RouteTool third = RouteTool::starting_at(PinId{3}, P3);
  rig.frame(third, {PointerKind::Hover, EMPTY});
  rig.run({}, [&](const Frame& f) {
    expect_fresh(f, tool, 0);
    expect_fresh(f, third, 1);
  });
}

TEST(RouteTool, ThePreviewIsThickerOverATarget) {
  struct Case {
    const char* name;
    geom::Pos2 at;
    float width;
    float other;
    bool proposed_endpoint;
  };
  const Case cases[] = {
      {"routing", EMPTY, 0.5f, 1.5f, false},
      {"targeting", P2, 1.5f, 0.5f, true},
  };
  for (const Case& c : cases) {
    Rig rig(routing_document());
    RouteTool tool = in_phase(routing({{{8, 4}, true}}));
    rig.frame(tool, {PointerKind::Hover, c.at});
    ASSERT_EQ(polylines(rig.ops(), c.width).size(), 1u) << c.name;
    EXPECT_TRUE(polylines(rig.ops(), c.other).empty()) << c.name;
    const auto line = polylines(rig.ops(), c.width)[0]->points.in(rig.points());
    ASSERT_FALSE(line.empty()) << c.name;
    EXPECT_EQ(line.front(), P1) << c.name;
    bool endpoint = false;
    bool waypoint = false;
    for (const auto& op : rig.ops()) {
      const auto* circle = std::get_if<paint::Circle>(&op);
      if (circle == nullptr || circle->radius != 4.5f) continue;
      endpoint = endpoint || (circle->centre == P1 && circle->stroke_width == 0.5f);
      waypoint = waypoint || (circle->centre == geom::Pos2{120.0f, 60.0f} && circle->stroke_width == 0.0f);
    }
    EXPECT_EQ(endpoint, c.proposed_endpoint) << c.name;
    EXPECT_TRUE(waypoint) << c.name;
  }
}

}  // namespace
}  // namespace tavrendol::tools
