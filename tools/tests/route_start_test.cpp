// Starting wires from pin anchors: the anchor search and its radii, and the
// gate the select tool runs before its own hit tests.
//
// The sample's anchors: p1 (−15, 30), p2 (135, 30), p4 (285, 30),
// p6 (135, 165), p7 (285, 165).

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "tools/route/route_start.hpp"
#include "tools/select/select_tool.hpp"
#include "tools/tests/tool_fixture.hpp"
#include "tools/tool_frame.hpp"

namespace tavrendol::tools {
namespace route_start_cases {

using namespace tools::testing;
using doc::PinId;

// Tests for starting a wire from a pin anchor: finding the nearest anchor and its radii, the route
// widget's claims on click, drag and held presses, the target circles drawn while hovering, and
// how the select tool checks anchors before its own hit tests. The cases run route::widget or
// run_frame over Pointed benches whose recordings know the pointer. `circles` picks out the Circle
// draw ops so the drawn targets can be checked.
std::vector<const paint::Circle*> circles(const std::vector<paint::DrawOp>& ops) {
  std::vector<const paint::Circle*> out;
  for (const auto& op : ops)
    if (const auto* c = std::get_if<paint::Circle>(&op)) out.push_back(c);
  return out;
}

TEST(RouteStart, TheNearestAnchorStrictlyWithinItsRadius) {
  Bench bench;
  auto drawing = bench.session.drawing();
  struct Case {
    const char* name;
    geom::Pos2 point;
    std::optional<PinId> excluded;
    std::optional<std::uint32_t> pin;
  };
  // The search is strictly inside 45: 29.9 is 44.9 from p1's anchor at x -15 and finds it, while
  // 30 is exactly 45 and does not. From (135, 60), p2 is 30 away and p6 is 105 away. If p2 is
  // excluded, nothing is left in range. (210, 97.5) is about 101 from p2.
  const Case cases[] = {
      {"on the anchor", {-15.0f, 30.0f}, std::nullopt, 1},
      {"just inside 45", {29.9f, 30.0f}, std::nullopt, 1},
      {"exactly 45 away", {30.0f, 30.0f}, std::nullopt, std::nullopt},
      {"the nearer of two", {135.0f, 60.0f}, std::nullopt, 2},
      {"the excluded pin is passed over", {135.0f, 60.0f}, PinId{2}, std::nullopt},
      {"nothing near", {210.0f, 97.5f}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto found = route::nearest_anchor_target(drawing, c.excluded, c.point);
    EXPECT_EQ(found ? std::optional(found->pin.value) : std::nullopt, c.pin) << c.name;
  }
  // Under REACH, a point 4.4 from p1's anchor hits and a point 4.5 away does not.
  EXPECT_TRUE(route::target_at(drawing, {-10.6f, 30.0f}, route::REACH));
  EXPECT_FALSE(route::target_at(drawing, {-10.5f, 30.0f}, route::REACH));
}

TEST(RouteStart, AClickOrDragStartOnAnAnchorStartsARoute) {
  for (const PointerKind kind : {PointerKind::Click, PointerKind::DragStart}) {
    // (-14, 31) is about 1.4 from p1's anchor, within reach for a click or a drag start.
    Pointed p({{-14.0f, 31.0f}});
    auto drawing = p.session.drawing();
    const Interaction in = at(kind, -14.0f, 31.0f);
    const route::Outcome out = route::widget(Frame{drawing, in, p.recording, p.style});
    EXPECT_TRUE(out.handled);
    ASSERT_TRUE(out.transition && out.transition->tool());
    const auto* started = std::get_if<route::RouteTool>(&out.transition->tool()->value);
    ASSERT_NE(started, nullptr);
    // Routing from p1 with the head on its anchor, not the press.
    EXPECT_EQ(started->phase, (route::RoutePhase{route::route_phase::Routing{{}, {-15.0f, 30.0f}, PinId{1}}}));
    // A route started this way returns to select when done, and it has no preview or cache yet.
    EXPECT_TRUE(started->return_to_select);
    EXPECT_TRUE(started->preview.empty());
    EXPECT_FALSE(started->cache);
  }
}

TEST(RouteStart, APressHeldOnAnAnchorIsClaimedWithItsDisc) {
  Pointed p({{-5.0f, 30.0f}});
  auto drawing = p.session.drawing();
  // The press at (-15, 31) is held with kind None. The widget claims the frame without a
  // transition and draws the full-radius disc at the anchor itself.
  const Interaction in = at(PointerKind::None, -5.0f, 30.0f, geom::Pos2{-15.0f, 31.0f});
  const route::Outcome out = route::widget(Frame{drawing, in, p.recording, p.style});
  EXPECT_TRUE(out.handled);
  EXPECT_FALSE(out.transition);
  const auto drawn = circles(p.recording.ops());
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0]->centre, (geom::Pos2{-15.0f, 30.0f}));
  EXPECT_EQ(drawn[0]->radius, route::TARGET_RADIUS);
}

TEST(RouteStart, HoveringNearAnAnchorDrawsItsTargetWithoutClaimingAnything) {
  // A target seen for the first time takes its state at once: a ring when
  // the pointer is within 15 of it, else the small dot.
  struct Case {
    const char* name;
    geom::Pos2 pointer;
    float radius;
    float stroke;
  };
  // (-15, 40) is 10 from p1's anchor, so it draws the open ring. (-15, 60) is 30 away, so it draws
  // the unstroked dot. In both cases the hover is left unclaimed.
  const Case cases[] = {
      {"within 15: the open ring", {-15.0f, 40.0f}, route::TARGET_RADIUS, route::RING_WIDTH},
      {"farther: the dot", {-15.0f, 60.0f}, route::ANCHOR_DOT_RADIUS, 0.0f},
  };
  for (const Case& c : cases) {
    Pointed p(std::optional(c.pointer));
    auto drawing = p.session.drawing();
    const Interaction in = at(PointerKind::Hover, c.pointer.x, c.pointer.y);
    EXPECT_FALSE(route::widget(Frame{drawing, in, p.recording, p.style}).handled) << c.name;
    const auto drawn = circles(p.recording.ops());
    ASSERT_EQ(drawn.size(), 1u) << c.name;
    EXPECT_EQ(drawn[0]->centre, (geom::Pos2{-15.0f, 30.0f})) << c.name;
    EXPECT_FLOAT_EQ(drawn[0]->radius, c.radius) << c.name;
    EXPECT_EQ(drawn[0]->stroke_width, c.stroke) << c.name;
  }
}

TEST(RouteStart, OffAnchorsAndInReadOnlySessionsNothingIsClaimed) {
  {
    Pointed p({{0.0f, 0.0f}});
    auto drawing = p.session.drawing();
    const Interaction in = at(PointerKind::Click, 0.0f, 0.0f);  // 33.5 from p1: near, not on it
    EXPECT_FALSE(route::widget(Frame{drawing, in, p.recording, p.style}).handled);
  }
  {
    // Passing true makes the session read-only, so even a click exactly on the anchor is not
    // claimed.
    Pointed p({{-15.0f, 30.0f}}, true);
    auto drawing = p.session.drawing();
    const Interaction in = at(PointerKind::Click, -15.0f, 30.0f);
    EXPECT_FALSE(route::widget(Frame{drawing, in, p.recording, p.style}).handled);
  }
}

TEST(SelectToolFrame, AnchorsComeBeforeTheSelectToolsOwnHandling) {
  struct Case {
    const char* name;
    Interaction in;
    bool routes;
    std::uint8_t hint;
  };
  // An anchor click routes and leaves the default hint. A held press on the anchor is claimed but
  // does not route, and it also keeps the default hint. A click elsewhere reaches the select
  // tool's own handling, which sets the plain hint.
  const Case cases[] = {
      {"click on an anchor", at(PointerKind::Click, -15.0f, 30.0f), true, paint::POINTER_DEFAULT},
      {"press held on an anchor", at(PointerKind::None, -15.0f, 30.0f, geom::Pos2{-15.0f, 30.0f}), false,
       paint::POINTER_DEFAULT},
      {"click elsewhere", at(PointerKind::Click, 300.0f, 300.0f), false, pointer_hint::PLAIN},
  };
  for (const Case& c : cases) {
    // Each case's pointer is its interaction's point, so the recording and the input agree.
    Pointed p(std::optional(c.in.pos()));
    auto drawing = p.session.drawing();
    Tool tool{select::SelectTool{}};
    const std::optional<Transition> t = run_frame(tool, Frame{drawing, c.in, p.recording, p.style});
    EXPECT_EQ(t && t->tool() && t->tool()->kind() == ToolKind::Route, c.routes) << c.name;
    EXPECT_EQ(p.recording.pointer_hint(), c.hint) << c.name;
  }
}

}  // namespace
}  // namespace tavrendol::tools
