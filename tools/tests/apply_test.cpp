// Applying transitions and acts: tool switches, the edits the tools apply
// themselves, and what goes back to the kernel or to the shell.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tools/apply.hpp"
#include "tools/tests/tool_fixture.hpp"

namespace tavrendol::tools {
namespace apply_cases {

using namespace tools::testing;
namespace a = action;

// Builds a drawing from the bench's session and runs the act through it, so every test here sees
// ops recorded on that same session; the act is moved in and cannot be reused by the caller.
ScriptedApply applied(Bench& bench, Act act) {
  auto drawing = bench.session.drawing();
  return apply_scripted(std::move(act), drawing);
}

// The kind of tool the result switches to, or none when the result carries no tool (a stay, a
// handed-back action or an effect).
std::optional<ToolKind> tool_kind(const ScriptedApply& result) {
  if (const Tool* tool = result.tool()) return tool->kind();
  return std::nullopt;
}

// Each switch byte runs on an editable bench and on a read-only one; the table gives the expected
// tool kind for each mode.
TEST(ApplyScripted, SwitchToolBuildsTheKindsToolOrSelects) {
  struct Case {
    std::uint8_t byte;
    std::optional<ToolKind> editable;   // none: stay
    std::optional<ToolKind> read_only;  // none: stay
  };
  const auto S = ToolKind::Select;
  // Bytes that open Select do so in both modes, while editing tools stay in read-only mode. The
  // exceptions are 17 (ResizeBlock) and 18 (EditRoute), which open in both modes. Bytes 27, 200
  // and 255 match no tool and stay everywhere.
  const Case cases[] = {
      {0, ToolKind::NewBlock, std::nullopt},     {1, ToolKind::NewArea, std::nullopt},
      {2, ToolKind::AddPin, std::nullopt},       {3, ToolKind::AddPort, std::nullopt},
      {4, S, S},                                 {5, S, S},
      {6, ToolKind::AddText, std::nullopt},      {7, S, S},  // the text-box editor needs a target
      {8, ToolKind::MovePin, std::nullopt},      {9, ToolKind::RenamePin, std::nullopt},
      {10, S, S},                                {11, ToolKind::MoveTitle, std::nullopt},
      {12, S, S},                                {13, ToolKind::RenameTitle, std::nullopt},
      {14, S, S},                                {15, ToolKind::Route, std::nullopt},
      {16, ToolKind::MoveBlock, std::nullopt},   {17, ToolKind::ResizeBlock, ToolKind::ResizeBlock},
      {18, ToolKind::EditRoute, ToolKind::EditRoute}, {19, S, S},
      {20, ToolKind::RenameRoute, std::nullopt}, {21, ToolKind::MoveLabel, std::nullopt},
      {22, S, S},                                {23, S, S},
      {24, S, S},                                {25, S, S},
      {26, S, S},                                {27, std::nullopt, std::nullopt},
      {200, std::nullopt, std::nullopt},         {255, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    for (const bool read_only : {false, true}) {
      Bench bench(read_only);
      const ScriptedApply result = applied(bench, a::SwitchTool{c.byte});
      const std::optional<ToolKind> expected = read_only ? c.read_only : c.editable;
      EXPECT_EQ(tool_kind(result), expected) << int(c.byte) << " read-only " << read_only;
      // A byte with no expected tool must give a plain stay, not a handed-back action or an
      // effect, and a switch must never record a document op.
      EXPECT_EQ(result.is_stay(), !expected) << int(c.byte);
      EXPECT_TRUE(bench.session.ops().empty());
    }
  }
}

// The resize tool starts with nothing selected, and byte 7 builds an actual SelectTool rather than
// only a tool of the Select kind.
TEST(ApplyScripted, SwitchesBuildTheInitialState) {
  Bench bench;
  const ScriptedApply resize = applied(bench, a::SwitchTool{17});
  ASSERT_NE(resize.tool(), nullptr);
  EXPECT_EQ(resize.tool()->selection(), std::nullopt);
  const ScriptedApply select = applied(bench, a::SwitchTool{7});
  ASSERT_NE(select.tool(), nullptr);
  EXPECT_TRUE(select.tool()->is<select::SelectTool>());
}

// Transitions straight to a tool: in read-only mode, editing tools are refused with a stay, while
// selecting tools open with the selection they carry.
TEST(ApplyTransition, ReadOnlyRefusesEditingToolsButNotSelections) {
  struct Case {
    Tool tool;
    bool entered_read_only;
  };
  const Case cases[] = {
      {create::NewBlock{}, false},
      {AddPort{}, false},
      {move::MoveMultiPin{}, false},
      {route::AddRouteLabel::labelling(RouteId{1}), false},
      {select::SelectTool{}, true},
      {select::ResizeBlock::selecting(ShapeId{ShapeKind::Block, 1}), true},
      {route::EditRoute::on(RouteId{1}, {}), true},
      {select::MultiPinSelect::selecting({PinId{1}}), true},
  };
  for (const Case& c : cases) {
    for (const bool read_only : {false, true}) {
      Bench bench(read_only);
      auto drawing = bench.session.drawing();
      const ScriptedApply result = apply_transition(Transition{c.tool}, drawing);
      // Editable benches accept every case; read-only benches accept only the cases marked as
      // entered in read-only mode.
      if (!read_only || c.entered_read_only) {
        ASSERT_NE(result.tool(), nullptr) << name(c.tool.kind());
        EXPECT_EQ(result.tool()->kind(), c.tool.kind());
        EXPECT_EQ(result.tool()->selection(), c.tool.selection());
      } else {
        EXPECT_TRUE(result.is_stay()) << name(c.tool.kind());
      }
    }
  }
  // Actions go through the act applier: the read-only switch list is its own.
  Bench bench(true);
  auto drawing = bench.session.drawing();
  // Byte 0 is NewBlock and is refused in read-only mode; byte 22 opens Select in both modes.
  EXPECT_TRUE(apply_transition(Transition{Action{a::SwitchTool{0}}}, drawing).is_stay());
  EXPECT_EQ(tool_kind(apply_transition(Transition{Action{a::SwitchTool{22}}}, drawing)), ToolKind::Select);
}

// Actions that pick a tool are refused in read-only mode; in the editable case, the labelling tool
// keeps the route it was given.
TEST(ApplyScripted, ToolPickingActionsRespectReadOnly) {
  for (const bool read_only : {false, true}) {
    Bench bench(read_only);
    const ScriptedApply label = applied(bench, a::LabelRoute{RouteId{1}});
    if (read_only) {
      EXPECT_TRUE(label.is_stay());
    } else {
      ASSERT_NE(label.tool(), nullptr);
      ASSERT_TRUE(label.tool()->is<route::AddRouteLabel>());
      EXPECT_EQ(std::get<route::AddRouteLabel>(label.tool()->value).route, RouteId{1});
    }
    // A title tool is an editing tool; bad codes, missing records and kinds
    // that stamp nothing keep the tool.
    const ScriptedApply title = applied(bench, a::EditTarget{0, 1});
    if (read_only) {
      EXPECT_TRUE(title.is_stay());
    } else {
      ASSERT_NE(title.tool(), nullptr);
      EXPECT_TRUE(title.tool()->is<create::RenameTitle>());
    }
    for (const a::EditTarget target : {a::EditTarget{7, 99}, a::EditTarget{11, 1}, a::EditTarget{0xFFFFFFFF, 0}}) {
      EXPECT_TRUE(applied(bench, target).is_stay());
    }
    // Stamp kind 99 stamps nothing, so the tool stays in both modes.
    EXPECT_TRUE(applied(bench, a::Stamp{99, {1.0f, 2.0f}}).is_stay());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Non-finite stamp positions are not refused by themselves: the editable bench still opens a
    // tool, and only read-only mode stays.
    for (const a::Stamp stamp : {a::Stamp{0, {nan, 0.0f}}, a::Stamp{3, {inf, -inf}}}) {
      EXPECT_EQ(applied(bench, stamp).is_stay(), read_only);
    }
    // Ops are checked only on the read-only bench; the editable bench may record edits from the
    // acts above.
    if (!read_only) continue;
    EXPECT_TRUE(bench.session.ops().empty());
  }
}

// Delete switches to the Select tool in every case. Only the present text box on an editable bench
// records an op; a missing box (t9) and a read-only bench record none.
TEST(ApplyScripted, DeleteEndsWithTheSelectToolEvenWhenNothingGoes) {
  struct Case {
    const char* name;
    Deletable selection;
    bool read_only;
    std::vector<std::string> ops;
  };
  const Case cases[] = {
      {"a text box", Deletable{editor::model::deletable::Shape{{ShapeKind::Text, 1}}}, false, {"text t1 delete"}},
      {"a missing text box", Deletable{editor::model::deletable::Shape{{ShapeKind::Text, 9}}}, false, {}},
      {"read-only", Deletable{editor::model::deletable::Shape{{ShapeKind::Text, 1}}}, true, {}},
  };
  for (const Case& c : cases) {
    Bench bench(c.read_only);
    const ScriptedApply result = applied(bench, a::Delete{c.selection});
    EXPECT_EQ(tool_kind(result), ToolKind::Select) << c.name;
    EXPECT_EQ(bench.session.ops(), c.ops) << c.name;
  }
}

// Each edit leaves the tool as it is and records exactly the listed ops. Lock and unlock apply
// only when the block's current state still matches the offer: b3 is already locked and b1
// unlocked. Repeating a state that is already set records nothing, and any odd tag byte hides.
TEST(ApplyScripted, EditsAreAppliedAndTheToolStays) {
  struct Case {
    const char* name;
    Action action;
    std::vector<std::string> ops;
  };
  const std::vector<Case> cases = {
      {"tags hidden", a::SetPinsTagHidden{1, {PinId{6}, PinId{7}}}, {"pin p6 update", "pin p7 update"}},
      {"an odd byte hides", a::SetPinsTagHidden{3, {PinId{6}}}, {"pin p6 update"}},
      {"already shown", a::SetPinsTagHidden{0, {PinId{6}}}, {}},
      {"port tag hidden", a::SetShapeTagHidden{1, {ShapeKind::Port, 7}}, {"pin p7 update"}},
      {"a block has no tag", a::SetShapeTagHidden{1, {ShapeKind::Block, 1}}, {}},
      {"lock offered while unlocked", a::LockPins{0, BlockId{1}}, {"block b1 update"}},
      {"lock offered, locked meanwhile", a::LockPins{0, BlockId{3}}, {}},
      {"unlock offered while locked", a::LockPins{1, BlockId{3}}, {"block b3 update"}},
      {"unlock offered, unlocked meanwhile", a::LockPins{1, BlockId{1}}, {}},
      {"accent set", a::SetAccent{1, 7, 0, 1}, {"block b1 update"}},
      {"accent on an unknown target", a::SetAccent{1, 7, 5, 1}, {}},
      {"pins to output", a::SetPinsKind{2, {PinId{1}}}, {"pin p1 update"}},
      {"no such direction", a::SetPinsKind{3, {PinId{1}}}, {}},
  };
  for (const Case& c : cases) {
    Bench bench;
    EXPECT_TRUE(applied(bench, c.action).is_stay()) << c.name;
    EXPECT_EQ(bench.session.ops(), c.ops) << c.name;
  }
}

// The block starts at Accent4, so each case shows a change. A zero has_role gives Accent0 whatever
// the role is, and role n gives Accent(n + 1): 7 gives Accent8 and 0 gives Accent1.
TEST(ApplyScripted, AccentArgumentZeroClearsTheAccentAndOneSetsIt) {
  Block accented = block_at(0, 0, 0, 8, 7);
  accented.role = Role::Accent4;
  struct Case {
    a::SetAccent action;
    Role role;
  };
  for (const Case& c : {Case{a::SetAccent{0, 7, 0, 1}, Role::Accent0}, Case{a::SetAccent{1, 7, 0, 1}, Role::Accent8},
                        Case{a::SetAccent{1, 0, 0, 1}, Role::Accent1}}) {
    Session s(folded({created<BlockOp>(1, accented)}));
    auto drawing = s.drawing();
    EXPECT_TRUE(apply_scripted(Action{c.action}, drawing).is_stay());
    EXPECT_EQ(s.predicted().block(BlockId{1})->role, c.role) << int(c.action.has_role) << int(c.action.role);
  }
}

// b1 and b2 with r2 running from p2 on b1 to p3 on b2 through four bends.
Document flipped_fixture() {
  // Turns grid points into waypoints with the flag cleared.
  auto bends = [](std::vector<GridPoint> at) {
    std::vector<doc::Waypoint> out;
    for (GridPoint p : at) out.push_back(doc::Waypoint{p, false});
    return out;
  };
  // r2 runs from p2 to p3; its four bends step from b1's east side across to b2's west side.
  Route r2 = wire(0, 2, 3);
  r2.waypoints = bends({{12, 2}, {14, 2}, {14, 5}, {18, 5}});
  return folded({
      created<BlockOp>(1, block_at(0, 0, 0, 10, 10)),
      created<BlockOp>(2, block_at(0, 20, 0, 10, 10)),
      created<PinOp>(2, pin_named(1, "b", PinSlot{PinSide::East, 0})),
      created<PinOp>(3, pin_named(2, "c", PinSlot{PinSide::West, 0})),
      created<RouteOp>(2, r2),
  });
}

// Ops are listed in the order they are recorded. A flip updates b2's pin (twice for left-right,
// once for up-down), and the route's update follows in the same act.
TEST(ApplyScripted, FlipsTrimTheApproachesInTheSameGesture) {
  struct Case {
    const char* name;
    Action action;
    std::vector<std::string> ops;
  };
  const Case cases[] = {
      {"left-right", a::FlipLeftRight{{ShapeKind::Block, 2}}, {"pin p3 update", "pin p3 update", "route r2 update"}},
      {"up-down", a::FlipUpDown{BlockId{2}}, {"pin p3 update", "route r2 update"}},
  };
  for (const Case& c : cases) {
    Session s(flipped_fixture());
    auto drawing = s.drawing();
    EXPECT_TRUE(apply_scripted(c.action, drawing).is_stay()) << c.name;
    EXPECT_EQ(s.ops(), c.ops) << c.name;
  }
}

// Each drawing lives in its own inner scope and is gone before the session's ops and presentation
// are inspected.
TEST(ApplyScripted, RerouteEmptiesTheWaypointsAndDropsTheCourse) {
  Session s(flipped_fixture());
  {
    auto drawing = s.drawing();  // lays every course
    // Building the drawing laid r2's course, so the reroute has a course to drop.
    ASSERT_TRUE(s.presentation.route_geometry.contains(RouteId{2}));
    EXPECT_TRUE(apply_scripted(a::Reroute{RouteId{2}}, drawing).is_stay());
  }
  EXPECT_EQ(s.ops(), std::vector<std::string>{"route r2 update"});
  EXPECT_TRUE(s.predicted().route(RouteId{2})->waypoints.empty());
  EXPECT_FALSE(s.presentation.route_geometry.contains(RouteId{2}));

  // Rerouting a block updates the route attached to it, here r2 through p3 on b2.
  Session block(flipped_fixture());
  {
    auto drawing = block.drawing();
    EXPECT_TRUE(apply_scripted(a::RerouteBlock{BlockId{2}}, drawing).is_stay());
  }
  EXPECT_EQ(block.ops(), std::vector<std::string>{"route r2 update"});
  // b9 does not exist, so nothing is recorded and r2's laid course is kept.
  Session lonely(flipped_fixture());
  {
    auto drawing = lonely.drawing();
    EXPECT_TRUE(apply_scripted(a::RerouteBlock{BlockId{9}}, drawing).is_stay());
  }
  EXPECT_TRUE(lonely.ops().empty());
  EXPECT_TRUE(lonely.presentation.route_geometry.contains(RouteId{2}));
}

// Session, navigation, clipboard and history actions come back unchanged for the caller to carry
// out, without recording any op. A PinType effect is returned as an effect instead.
TEST(ApplyScripted, SessionActionsGoBackAndEffectsGoToTheShell) {
  const std::vector<Action> handed = {
      a::RouterDiagnostics{}, a::FrameRateDiagnostics{}, a::CopyShapes{{{ShapeKind::Block, 1}}},
      a::CopyPins{{PinId{1}}}, a::CutShapes{{{ShapeKind::Block, 1}}}, a::CutPins{{PinId{1}}},
      a::Paste{"{}"}, a::ExpandBlock{BlockId{1}}, a::Zoom{1}, a::SetPath{{BlockId{1}}}, a::GoUp{},
      a::Acknowledge{3}, a::FitToRect{}, a::NavSelect{1, BlockId{1}}, a::Undo{}, a::Redo{}, a::Nudge{1, -1},
      a::FitContent{}, a::Export{2, std::nullopt}, a::SetIcon{BlockId{1}, svg_asset("<svg/>")},
      a::PlaceImage{svg_asset("<svg/>")}, a::ViewRev{doc::Rev{2}}, a::ViewHead{}, a::PaintIn{},
      a::TagRev{0, doc::Rev{1}, "v1"},
  };
  for (const Action& action : handed) {
    Bench bench;
    const ScriptedApply result = applied(bench, action);
    ASSERT_NE(result.handed_back(), nullptr) << name(action);
    EXPECT_EQ(*result.handed_back(), action);
    EXPECT_TRUE(bench.session.ops().empty()) << name(action);
  }
  Bench bench;
  const ScriptedApply effect = applied(bench, effect::PinType{{PinId{1}}});
  ASSERT_NE(effect.effect(), nullptr);
  EXPECT_EQ(*effect.effect(), Effect{effect::PinType{{PinId{1}}}});
}

}  // namespace
}  // namespace tavrendol::tools
