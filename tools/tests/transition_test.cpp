// Tool kinds, verbs, the tools' selections and the gesture names of
// transitions.

#include <gtest/gtest.h>

#include <string_view>

#include "tools/act.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools {
namespace transition_cases {

using doc::BlockId;
using doc::PinId;
using doc::RouteId;

// AddPort sits at variant index 3 but has its own ToolKind, so a variant index cannot stand in for
// a kind. name() and verb() are looked up from the kind.
TEST(ToolKind, VariantIndexIsNotKindAndTheVerbFollowsTheKind) {
  struct Case {
    Tool tool;
    std::size_t index;
    ToolKind kind;
    std::string_view name;
    std::string_view verb;
  };
  // These indices follow the order of Tool::Case. Reordering that variant breaks these rows and
  // the index checks in the tests below.
  const Case cases[] = {
      {create::NewBlock{}, 0, ToolKind::NewBlock, "NewBlock", "Add"},
      {AddPort{}, 3, ToolKind::AddPort, "AddPort", "Add"},
      {AddText{}, 4, ToolKind::AddText, "AddText", "Add"},
      {create::EditTextBox{}, 5, ToolKind::EditTextBox, "EditTextBox", "Edit"},
      {create::RenameBlockType{}, 12, ToolKind::RenameBlockType, "RenameBlockType", "Retype"},
      {route::RouteTool{}, 13, ToolKind::Route, "Route", "Create"},
      {select::ResizeBlock{}, 15, ToolKind::ResizeBlock, "ResizeBlock", "Resize"},
      {route::EditRoute{}, 16, ToolKind::EditRoute, "EditRoute", "Modify"},
      {route::AddRouteLabel{}, 17, ToolKind::AddRouteLabel, "AddRouteLabel", "Add"},
      {move::MoveLabel{}, 19, ToolKind::MoveLabel, "MoveLabel", "Move"},
      {select::SelectTool{}, 20, ToolKind::Select, "Select", "Edit"},
      {select::MultiPinSelect{}, 23, ToolKind::MultiPinSelect, "MultiPinSelect", "Edit"},
      {move::MoveMultiPin{}, 24, ToolKind::MoveMultiPin, "MoveMultiPin", "Move"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.tool.value.index(), c.index) << c.name;
    EXPECT_EQ(c.tool.kind(), c.kind) << c.name;
    EXPECT_EQ(name(c.tool.kind()), c.name);
    EXPECT_EQ(c.tool.verb(), c.verb) << c.name;
  }
  // A default-constructed Tool is the select tool.
  EXPECT_TRUE(Tool{}.is<select::SelectTool>());
  // NewImage and Icon are kinds with a name and a verb even though, as the next test checks, no
  // variant index maps to them.
  EXPECT_EQ(name(ToolKind::NewImage), "NewImage");
  EXPECT_EQ(verb(ToolKind::Icon), "Add");
}

TEST(ToolKind, EveryVariantHasItsOwnKindAndNoneIsAPickerKind) {
  // This pairwise check makes kind_of_index one-to-one over the TOOL_COUNT indices and keeps the
  // two picker kinds out of its range.
  for (std::size_t i = 0; i < TOOL_COUNT; ++i) {
    const ToolKind kind = kind_of_index(i);
    EXPECT_NE(kind, ToolKind::NewImage);
    EXPECT_NE(kind, ToolKind::Icon);
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(kind_of_index(j), kind) << i << " " << j;
  }
  // tool_kind_of takes a byte. 26 is the last kind, and 27 and 255 name none.
  EXPECT_EQ(tool_kind_of(26), ToolKind::MoveMultiPin);
  EXPECT_EQ(tool_kind_of(27), std::nullopt);
  EXPECT_EQ(tool_kind_of(255), std::nullopt);
}

TEST(Tool, OnlyTheSelectionToolsMayBeEnteredReadOnly) {
  for (std::size_t i = 0; i < TOOL_COUNT; ++i) {
    // Indices 15 and 16 are ResizeBlock and EditRoute, and 20 to 23 are the four selection tools.
    // Every other index is expected to edit.
    const bool editing = !(i == 15 || i == 16 || (i >= 20 && i <= 23));
    Tool tool;
    // Each index once, in its initial state.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((i == I ? (tool = Tool{std::variant_alternative_t<I, Tool::Case>{}}, 0) : 0), ...);
    }(std::make_index_sequence<TOOL_COUNT>{});
    EXPECT_EQ(tool.value.index(), i);
    EXPECT_EQ(tool.is_editing(), editing) << i;
  }
}

TEST(Tool, SelectionByState) {
  using editor::model::deletable::Pins;
  using editor::model::deletable::Route;
  using editor::model::deletable::Shape;
  using editor::model::deletable::Shapes;
  const ShapeId block{ShapeKind::Block, 9};
  const ShapeId port{ShapeKind::Port, 4};
  // A route in the middle of a point drag is expected to hold no selection, unlike EditRoute::on
  // in the table below.
  const route::EditRoute dragging{route::edit_route_state::PointDrag{std::nullopt, {1.0f, 2.0f}, RouteId{3}}};
  struct Case {
    Tool tool;
    std::optional<Deletable> selection;
  };
  const Case cases[] = {
      {select::SelectTool{}, std::nullopt},
      {select::ResizeBlock{}, std::nullopt},
      {select::ResizeBlock::selecting(block), Deletable{Shape{block}}},
      {route::EditRoute::on(RouteId{3}, {1.0f, 2.0f}), Deletable{Route{RouteId{3}}}},
      {dragging, std::nullopt},
      {select::SelectPin::selecting(PinId{4}), Deletable{Pins{{PinId{4}}}}},
      {select::MultiPinSelect::selecting({PinId{1}, PinId{2}}), Deletable{Pins{{PinId{1}, PinId{2}}}}},
      {select::MultiSelect::selecting({block, port}), Deletable{Shapes{{block, port}}}},
      {move::MoveBlock{}, std::nullopt},
      {create::NewBlock{}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.tool.selection(), c.selection) << name(c.tool.kind());
}

TEST(Transition, LabelOfEveryOperation) {
  namespace a = action;
  struct Case {
    Action action;
    std::string_view label;
  };
  const Case cases[] = {
      {a::SwitchTool{22}, "switch tool"},
      {a::RouterDiagnostics{}, "switch tool"},
      {a::FrameRateDiagnostics{}, "switch tool"},
      {a::LabelRoute{RouteId{1}}, "switch tool"},
      {a::EditTarget{7, 1}, "switch tool"},
      {a::Stamp{0, {}}, "Add"},
      {a::Stamp{3, {}}, "Add"},
      {a::Stamp{4, {}}, "Add"},
      {a::Stamp{6, {}}, "Add"},
      {a::Stamp{15, {}}, "Create"},
      {a::Stamp{200, {}}, "edit"},  // names no kind
      {a::Delete{}, "delete"},
      {a::CopyShapes{}, "copy"},
      {a::CopyPins{}, "copy"},
      {a::CutShapes{}, "cut"},
      {a::CutPins{}, "cut"},
      {a::SetPinsTagHidden{0, {}}, "show-tags"},
      {a::SetPinsTagHidden{1, {}}, "hide-tags"},
      {a::SetShapeTagHidden{1, {}}, "hide-tags"},
      {a::SetShapeTagHidden{2, {}}, "show-tags"},
      {a::FlipLeftRight{}, "flip-lr"},
      {a::FlipUpDown{}, "flip-ud"},
      {a::LockPins{0, {}}, "lock"},
      {a::LockPins{1, {}}, "unlock"},
      {a::LockPins{3, {}}, "unlock"},
      {a::Paste{}, "paste"},
      {a::ExpandBlock{}, "edit"},
      {a::Zoom{1}, "edit"},
      {a::SetPath{}, "edit"},
      {a::SetAccent{1, 7, 0, 1}, "accent"},
      {a::SetPinsKind{}, "io"},
      {a::GoUp{}, "up"},
      {a::Acknowledge{}, "acknowledge"},
      {a::FitToRect{}, "camera"},
      {a::NavSelect{}, "edit"},
      {a::Undo{}, "edit"},
      {a::Redo{}, "edit"},
      {a::Nudge{1, 0}, "nudge"},
      {a::FitContent{}, "edit"},
      {a::Export{2, std::nullopt}, "edit"},
      {a::SetIcon{}, "Add"},
      {a::PlaceImage{}, "Add"},
      {a::Reroute{}, "reroute"},
      {a::RerouteBlock{}, "reroute-block"},
      {a::ViewRev{}, "edit"},
      {a::ViewHead{}, "edit"},
      {a::PaintIn{}, "edit"},
      {a::TagRev{}, "edit"},
  };
  // This marks each op number that a row covers. The loop after the table fails for any op from 0
  // to ACTION_OP_COUNT - 1 that has no row, so a new action needs a label row here.
  bool seen[ACTION_OP_COUNT] = {};
  for (const Case& c : cases) {
    // Two routes must agree: the free label() and the label of a Transition wrapping the action.
    EXPECT_EQ(label(c.action), c.label) << name(c.action);
    EXPECT_EQ(Transition{c.action}.label(), c.label) << name(c.action);
    seen[c.action.op()] = true;
  }
  // Any op with no row is reported by its name.
  for (std::uint8_t op = 0; op < ACTION_OP_COUNT; ++op) EXPECT_TRUE(seen[op]) << action_op_name(op);
  EXPECT_EQ(Transition{Tool{create::NewBlock{}}}.label(), "switch tool");
}

// An action's op is its own number, but every effect shares the op ACT_EFFECT. act_code tells
// effects apart, giving 39 for Search, and gives ACT_NONE for no act.
TEST(Act, CodesArgumentsAndNames) {
  EXPECT_EQ((Act{action::TagRev{1, doc::Rev{3}, "x"}}.op()), 38);
  EXPECT_EQ(Act{action::SwitchTool{22}}.op(), 0);
  EXPECT_EQ(Act{effect::OpenRecent{"a"}}.op(), ACT_EFFECT);
  EXPECT_EQ(act_code(std::nullopt), ACT_NONE);
  EXPECT_EQ(act_code(Act{effect::Search{}}), 39);
  EXPECT_EQ(Effect{effect::OpenRecent{}}.tag(), 9u);
  EXPECT_EQ(name(Effect{effect::RenameDocument{}}), "RenameDocument");
  EXPECT_EQ(name(Effect{effect::AddIcon{}}), "AddIcon");
  EXPECT_EQ(name(Action{action::FitContent{}}), "FitContent");
  EXPECT_EQ((Action{action::SetAccent{1, 5, 2, 9}}.argument()), 1);
  EXPECT_EQ((Action{action::Export{2, std::nullopt}}.argument()), 2);
  // Nudge{-1, 0} yields 0, so argument() is not the first field for every action.
  EXPECT_EQ((Action{action::Nudge{-1, 0}}.argument()), 0);
}

}  // namespace
}  // namespace tavrendol::tools
