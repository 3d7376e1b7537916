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
#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "tools/route/new_pin.hpp"
#include "tools/route/route_tool.hpp"
#include "tools/tests/route_fixture.hpp"

namespace tavrendol::tools {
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
  const Document& doc = rig.session.predicted();
  const Pin* pin = doc.pin(PinId{5});
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(pin->owner, BlockId{2});
  EXPECT_EQ(pin->slot, (doc::PinSlot{PinSide::East, 0}));
  ASSERT_NE(doc.route(RouteId{2}), nullptr);
  EXPECT_EQ(doc.route(RouteId{2})->to, PinId{5});
}

TEST(RouteTool, TheSlotIndexIsTheOffsetInRowsRoundedAndClamped) {
  struct Case {
    float offset;
    std::uint32_t slot;
  };
  const Case cases[] = {
      {0.0f, 0},
      {67.4f, 1},
      {67.5f, 2},
      {90.0f, 2},
      {-30.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e12f, 4294967295u},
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
    // The pin as the edit made it, whether or not the fold takes the row.
    std::optional<doc::PinSlot> made;
    for (const OpCodes& op : rig.session.gesture.builder.ops)
      if (const auto* p = std::get_if<PinOp>(&op))
        if (const auto* create = std::get_if<doc::Create<Pin>>(&p->crud)) made = create->record.slot;
    ASSERT_TRUE(made) << c.offset;
    EXPECT_EQ(made->offset, c.slot) << c.offset;
    EXPECT_EQ(made->side, PinSide::East) << c.offset;
  }
}

TEST(RouteTool, ACommitThatAddsNothingKeepsTargeting) {
  const Document doc = routing_document();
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
    Rig rig(doc);
    RouteTool tool;
    const RoutePhase next =
        rig.run({}, [&](const Frame& f) { return tool.commit(f.drawing, c.start, c.target, waypoints); });
    EXPECT_EQ(next, (RoutePhase{phase::Targeting{waypoints, c.target, c.start}})) << c.name;
    EXPECT_TRUE(rig.session.ops().empty()) << c.name;
  }
  // Clicking such a target leaves the tool targeting it, without a repaint.
  Rig rig(doc);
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
