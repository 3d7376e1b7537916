// The select tool's decisions: what a hover marks, what a click selects, what
// a drag moves, what a double click opens or fits, and toggling a shape in a
// selection.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "editor/widget/hit_resolution.hpp"
#include "tools/create/text_edit.hpp"
#include "tools/move/move_block.hpp"
#include "tools/move/move_label.hpp"
#include "tools/move/move_pin.hpp"
#include "tools/route/edit_route.hpp"
#include "tools/select/multi_select.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/select/select_tool.hpp"
#include "tools/tests/select_fixture.hpp"
#include "tools/tool_frame.hpp"

namespace tavrendol::tools {
namespace select_tool_cases {

using namespace select_testing;
using editor::widget::debug_string;
using editor::widget::resolve_at_pos;

// Points of the selection document and what lies under each.
const geom::Pos2 TITLE{60.0f, -10.0f};         // Title(Block(1))
// Titles sit above their shape's top edge: the area's top is grid row 26 at 15 pixels a cell, so y
// = 390, and 378 falls in the band above it, as TITLE's -10 does above b1's top at 0.
const geom::Pos2 AREA_TITLE{75.0f, 378.0f};    // Title(Area(1))
const geom::Pos2 BLOCK_TYPE{20.0f, -10.0f};    // BlockType(b1)
const geom::Pos2 PIN_NAME{11.0f, 27.0f};       // p1's name
const geom::Pos2 PIN_TYPE{35.0f, 45.0f};       // p1's type
// Left of b1's west edge at x = 0, so the tag is drawn outside the block.
const geom::Pos2 PIN_TAG{-16.0f, 18.0f};       // p1's tag
// Five pixels right of b1's east edge at x = 120, where p2's stub sticks out.
const geom::Pos2 PIN_STUB{125.0f, 33.0f};      // p2's stub
// Ten pixels left of p7's port rectangle, which starts at x = 300.
const geom::Pos2 PORT_STUB{290.0f, 168.0f};    // p7's stub: a pin shown as a port
const geom::Pos2 PORT{80.0f, 165.0f};          // Port(p6)
// Left of every shape, where r1 leaves p1 on b1's west side on its way to the port p6.
const geom::Pos2 ROUTE{-40.0f, 120.0f};        // Route(r1)
const geom::Pos2 ROUTE_LABEL{-35.0f, 25.0f};   // RouteLabel(r1, l1)
// Inside b1 but below and right of its icon at (30, 45)–(60, 75).
const geom::Pos2 BLOCK{100.0f, 90.0f};         // Shape(Block(1))
const geom::Pos2 ICON{45.0f, 65.0f};           // Shape(Icon(1))
const geom::Pos2 TEXT{20.0f, 310.0f};          // Shape(Text(1))
const geom::Pos2 AREA{1.0f, 430.0f};           // Shape(Area(1)), on its frame
// In the gap between b1 (ends at x = 120) and b3 (starts at x = 300), below the ports and above
// the text box at y = 300.
const geom::Pos2 NOTHING{250.0f, 250.0f};

const ShapeId B1{ShapeKind::Block, 1};

// Matches any transition to a tool of this kind, whatever its state, for editors whose exact state
// the test does not build.
Expect kind_is(ToolKind kind) {
  return [kind](const std::optional<Transition>& t) { return t && t->tool() && t->tool()->kind() == kind; };
}
// Matches an action transition, not a tool change, whose action is FitContent.
Expect fits() {
  return [](const std::optional<Transition>& t) {
    return t && t->action() && std::holds_alternative<action::FitContent>(t->action()->value);
  };
}
// Matches only the absence of a transition.
Expect nothing() {
  return [](const std::optional<Transition>& t) { return !t.has_value(); };
}

// What one frame of the select tool leaves behind: the transition it asked for, how many paint ops
// were recorded, and the pointer hint it set.
struct Ran {
  std::optional<Transition> transition;
  std::size_t ops = 0;
  std::uint8_t hint = 0;
};

// Builds a fresh desk on every call, so nothing one case records or changes carries into the next;
// the frame runs a new select tool with a single interaction at p.
Ran frame_at(PointerKind kind, geom::Pos2 p, bool read_only = false) {
  Desk desk(selection_document(), read_only);
  auto drawing = desk.session.drawing();
  const Interaction in = at(kind, p);
  Tool tool{select::SelectTool{}};
  std::optional<Transition> t = run_frame(tool, Frame{drawing, in, desk.recording, desk.style});
  return Ran{std::move(t), desk.recording.ops().size(), desk.recording.pointer_hint()};
}

// Guards every point table above: if the fixture's geometry or the hit resolver changes, this
// fails first and names the point, before the tool tests fail for a less obvious reason.
TEST(SelectTool, TheFixturesPointsHitWhatTheTestsSay) {
  Desk desk;
  auto drawing = desk.session.drawing();
  const std::pair<geom::Pos2, const char*> cases[] = {
      {TITLE, "Title(Block(1))"},
      {AREA_TITLE, "Title(Area(1))"},
      {BLOCK_TYPE, "BlockType(b1)"},
      {PIN_NAME, "PinPart { part: Name, pin: p1, row: 0.000000, side: West }"},
      {PIN_TYPE, "PinPart { part: Type, pin: p1, row: 0.000000, side: West }"},
      {PIN_TAG, "PinPart { part: Tag, pin: p1, row: 0.000000, side: West }"},
      {PIN_STUB, "PinPart { part: Stub, pin: p2, row: 0.000000, side: East }"},
      {PORT_STUB, "PinPart { part: Stub, pin: p7, row: 45.000000, side: East }"},
      {PORT, "Port(p6)"},
      {ROUTE, "Route(r1)"},
      {ROUTE_LABEL, "RouteLabel(r1, x1)"},
      {BLOCK, "Shape(Block(1))"},
      {ICON, "Shape(Icon(1))"},
      {TEXT, "Shape(Text(1))"},
      {AREA, "Shape(Area(1))"},
      {NOTHING, "Nothing"},
  };
  for (const auto& [p, hit] : cases)
    EXPECT_EQ(debug_string(resolve_at_pos(drawing, desk.style, p)), hit) << p.x << ", " << p.y;
}

TEST(SelectTool, HoverMarksWhatCanBeActedOn) {
  struct Case {
    const char* name;
    geom::Pos2 p;
    std::uint8_t hint;
  };
  const Case cases[] = {
      {"title", TITLE, pointer_hint::CLICKABLE},       {"type label", BLOCK_TYPE, pointer_hint::CLICKABLE},
      {"pin name", PIN_NAME, pointer_hint::CLICKABLE}, {"route label", ROUTE_LABEL, pointer_hint::CLICKABLE},
      {"route", ROUTE, pointer_hint::CLICKABLE},       {"port", PORT, pointer_hint::PLAIN},
      {"block", BLOCK, pointer_hint::PLAIN},           {"nothing", NOTHING, pointer_hint::PLAIN},
  };
  // A frame with no pointer records just the scene, so comparing a hover's op count with it shows
  // whether the hover drew anything on top.
  const Ran idle = frame_at(PointerKind::None, NOTHING);
  for (const Case& c : cases) {
    const Ran hover = frame_at(PointerKind::Hover, c.p);
    // Hovering only marks; it never switches tool.
    EXPECT_FALSE(hover.transition) << c.name;
    EXPECT_EQ(hover.hint, c.hint) << c.name;
    // Only the route is drawn again, highlighted, over the scene.
    if (c.p == ROUTE) {
      EXPECT_GT(hover.ops, idle.ops) << c.name;
    } else {
      EXPECT_EQ(hover.ops, idle.ops) << c.name;
    }
  }
}

// A click picks a selection tool for what it hits; a route label and empty canvas give no
// transition.
TEST(SelectTool, AClickSelectsWhatItLandsOn) {
  struct Case {
    const char* name;
    geom::Pos2 p;
    Expect expect;
  };
  const Case cases[] = {
      {"title: its shape", TITLE, is(select::ResizeBlock::selecting(B1))},
      {"area title: the area", AREA_TITLE, is(select::ResizeBlock::selecting(ShapeId{ShapeKind::Area, 1}))},
      {"type label: its block", BLOCK_TYPE, is(select::ResizeBlock::selecting(B1))},
      {"port", PORT, is(select::ResizeBlock::selecting(ShapeId{ShapeKind::Port, 6}))},
      {"a block's pin", PIN_NAME, is(select::SelectPin::selecting(PinId{1}))},
      {"a pin shown as a port: the port", PORT_STUB, is(select::ResizeBlock::selecting(ShapeId{ShapeKind::Port, 7}))},
      {"route: picked where clicked", ROUTE, is(route::EditRoute::on(RouteId{1}, ROUTE))},
      {"icon", ICON, is(select::ResizeBlock::selecting(ShapeId{ShapeKind::Icon, 1}))},
      {"text box", TEXT, is(select::ResizeBlock::selecting(ShapeId{ShapeKind::Text, 1}))},
      {"route label: nothing", ROUTE_LABEL, nothing()},
      {"nothing", NOTHING, nothing()},
  };
  for (const Case& c : cases) {
    const Ran click = frame_at(PointerKind::Click, c.p);
    EXPECT_TRUE(c.expect(click.transition)) << c.name << ": " << shown(click.transition);
    // A click leaves the pointer hint plain even where the hover made it clickable.
    EXPECT_EQ(click.hint, pointer_hint::PLAIN) << c.name;
  }
}

TEST(SelectTool, ADragStartMovesWhatItLandsOn) {
  Desk desk;
  auto drawing = desk.session.drawing();
  // The label drag's state is computed from the drawing, so the expectation is built the same way;
  // the test stops here if it cannot be.
  const std::optional<move::LabelDrag> label = move::MoveLabel::drag_from(drawing, RouteId{1}, doc::RouteLabelId{1});
  ASSERT_TRUE(label);
  const std::optional<route::EditRoute> route_drag = route::EditRoute::drag_from(drawing, RouteId{1}, ROUTE);
  // When the drawing gives no drag for the route, the expectation falls back to the plain on-route
  // state, so the case follows whichever one drag_from decides.
  const route::EditRoute on_route = route_drag ? *route_drag : route::EditRoute::on(RouteId{1}, ROUTE);

  struct Case {
    const char* name;
    geom::Pos2 p;
    std::optional<BlockId> selected_icon;
    Expect expect;
  };
  const Case cases[] = {
      {"title", TITLE, std::nullopt, is(move::MoveTitle::dragging(B1))},
      {"type label", BLOCK_TYPE, std::nullopt, is(move::MoveBlockType::dragging(BlockId{1}))},
      {"port", PORT, std::nullopt, is(move::MoveBlock::dragging(ShapeId{ShapeKind::Port, 6}))},
      {"a block's pin: from its row and side", PIN_NAME, std::nullopt,
       is(move::MovePin::dragging(PinId{1}, 0.0f, PinSide::West))},
      {"a pin shown as a port: the port", PORT_STUB, std::nullopt,
       is(move::MoveBlock::dragging(ShapeId{ShapeKind::Port, 7}))},
      {"route label", ROUTE_LABEL, std::nullopt, is(move::MoveLabel::dragging(*label))},
      {"route", ROUTE, std::nullopt, is(on_route)},
      {"block", BLOCK, std::nullopt, is(move::MoveBlock::dragging(B1))},
      {"icon: its block", ICON, std::nullopt, is(move::MoveBlock::dragging(B1))},
      {"icon of another selection: its block", ICON, BlockId{3}, is(move::MoveBlock::dragging(B1))},
      {"the selected icon itself", ICON, BlockId{1},
       is(move::MoveBlock::dragging(ShapeId{ShapeKind::Icon, 1}))},
      {"text box", TEXT, std::nullopt, is(move::MoveBlock::dragging(ShapeId{ShapeKind::Text, 1}))},
      {"empty canvas: a marquee from the press", NOTHING, std::nullopt,
       is(select::MultiSelect::marquee({}, NOTHING))},
  };
  for (const Case& c : cases) {
    // Called directly so the selected icon can be set: only when it names b1, the icon's own
    // block, does the drag move the icon instead of the block.
    const std::optional<Transition> t = select::drag_to_move(drawing, desk.style, c.selected_icon, c.p);
    EXPECT_TRUE(c.expect(t)) << c.name << ": " << shown(t);
  }
  // The frame passes no selected icon.
  EXPECT_TRUE(is(move::MoveBlock::dragging(B1))(frame_at(PointerKind::DragStart, ICON).transition));
}

// With the drawing read-only, a drag start on a title, port, pin, block, route or empty canvas
// alike starts a marquee.
TEST(SelectTool, OnAReadOnlyDrawingEveryDragIsAMarquee) {
  for (const geom::Pos2 p : {TITLE, PORT, PIN_NAME, BLOCK, ROUTE, NOTHING}) {
    const Ran drag = frame_at(PointerKind::DragStart, p, true);
    // The marquee starts with an empty selection and its corner at the press point.
    EXPECT_TRUE(is(select::MultiSelect::marquee({}, p))(drag.transition)) << p.x << ", " << p.y;
  }
}

TEST(SelectTool, ADoubleClickOpensAnEditorOrFitsTheDiagram) {
  // Read-only: no editor opens, so the table without one decides. Writable:
  // the editor of the words under the pointer when its maker gives one, else
  // that same table.
  using Maker = std::function<bool(const Drawing&, const Style&)>;
  // A null maker leaves made false below, so the writable run is held to the same expectation as
  // the read-only one.
  const Maker none = nullptr;
  struct Case {
    const char* name;
    geom::Pos2 p;
    Expect without_editor;
    Maker editor_made;
    ToolKind editor;
  };
  const Case cases[] = {
      {"title", TITLE, nothing(),
       [](const Drawing& d, const Style&) { return create::RenameTitle::new_with_shape(d, ShapeKind::Block, 1).has_value(); },
       ToolKind::RenameTitle},
      {"area title", AREA_TITLE, nothing(),
       [](const Drawing& d, const Style&) { return create::RenameTitle::new_with_shape(d, ShapeKind::Area, 1).has_value(); },
       ToolKind::RenameTitle},
      {"type label", BLOCK_TYPE, nothing(),
       [](const Drawing& d, const Style&) { return create::RenameBlockType::new_with_rect(d, BlockId{1}).has_value(); },
       ToolKind::RenameBlockType},
      {"route label", ROUTE_LABEL, nothing(),
       [](const Drawing& d, const Style& s) {
         return create::RenameRoute::new_with_route_and_label(d, RouteId{1}, doc::RouteLabelId{1}, s).has_value();
       },
       ToolKind::RenameRoute},
      {"pin name", PIN_NAME, nothing(),
       [](const Drawing& d, const Style&) { return create::RenamePin::new_with_anchor(d, PinId{1}, false).has_value(); },
       ToolKind::RenamePin},
      {"pin type", PIN_TYPE, nothing(),
       [](const Drawing& d, const Style&) { return create::RetypePin::new_with_anchor(d, PinId{1}).has_value(); },
       ToolKind::RetypePin},
      {"pin tag", PIN_TAG, nothing(),
       [](const Drawing& d, const Style&) { return create::RenamePin::new_with_anchor(d, PinId{1}, true).has_value(); },
       ToolKind::RenamePin},
      {"text box", TEXT, nothing(),
       [](const Drawing& d, const Style&) { return create::EditTextBox::new_for(d, doc::TextId{1}).has_value(); },
       ToolKind::EditTextBox},
      {"pin stub", PIN_STUB, fits(), none, ToolKind::Select},
      {"port", PORT, fits(), none, ToolKind::Select},
      {"route", ROUTE, fits(), none, ToolKind::Select},
      {"block", BLOCK, fits(), none, ToolKind::Select},
      {"icon", ICON, fits(), none, ToolKind::Select},
      {"area", AREA, fits(), none, ToolKind::Select},
      {"nothing", NOTHING, fits(), none, ToolKind::Select},
  };
  for (const Case& c : cases) {
    // Checks the read-only frame first, against the table that applies when no editor opens.
    const Ran read_only = frame_at(PointerKind::DoubleClick, c.p, true);
    EXPECT_TRUE(c.without_editor(read_only.transition)) << c.name << " (read-only): " << shown(read_only.transition);

    Desk desk;
    auto drawing = desk.session.drawing();
    // Short-circuits on a null maker; otherwise asks whether the editor can be built on this
    // drawing at all.
    const bool made = c.editor_made && c.editor_made(drawing, desk.style);
    const Expect writable = made ? kind_is(c.editor) : c.without_editor;
    // frame_at builds its own desk; the desk above only feeds the maker.
    const Ran ran = frame_at(PointerKind::DoubleClick, c.p);
    EXPECT_TRUE(writable(ran.transition)) << c.name << ": " << shown(ran.transition);
  }
}

TEST(SelectTool, DragsAndReleasesAndIdleFramesAskForNothing) {
  // A drag in progress, a release and an idle frame give no transition and leave the pointer hint
  // plain.
  for (const PointerKind kind : {PointerKind::Drag, PointerKind::DragEnd, PointerKind::None}) {
    const Ran ran = frame_at(kind, BLOCK);
    EXPECT_FALSE(ran.transition) << int(kind);
    EXPECT_EQ(ran.hint, pointer_hint::PLAIN) << int(kind);
  }
  // A pointer that is not a number hits nothing.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(frame_at(PointerKind::Click, {nan, nan}).transition);
  // With a NaN x nothing is hit, so the double click falls through to fitting the diagram, as on
  // empty canvas.
  EXPECT_TRUE(fits()(frame_at(PointerKind::DoubleClick, {nan, 1.0f}).transition));
}

// extend_with_shape toggles one shape: it removes the first occurrence if present, else appends
// it. Nothing left gives the plain select tool, one shape gives ResizeBlock on it, more give
// MultiSelect in list order.
TEST(ExtendWithShape, TogglesOneShapeAndPicksTheToolForWhatIsLeft) {
  const ShapeId s{ShapeKind::Block, 1}, t{ShapeKind::Text, 2}, u{ShapeKind::Port, 3};
  struct Case {
    const char* name;
    std::vector<ShapeId> ids;
    ShapeId shape;
    Expect expect;
  };
  const Case cases[] = {
      {"[s] without s: the select tool", {s}, s, is(select::SelectTool{})},
      {"[s, t] without s: t alone", {s, t}, s, is(select::ResizeBlock::selecting(t))},
      {"[] with s: s alone", {}, s, is(select::ResizeBlock::selecting(s))},
      {"[s] with t: both, in order", {s}, t, is(select::MultiSelect::selecting({s, t}))},
      {"[s, t] with u: appended", {s, t}, u, is(select::MultiSelect::selecting({s, t, u}))},
      {"only the first occurrence goes", {s, t, s}, s, is(select::MultiSelect::selecting({t, s}))},
  };
  for (const Case& c : cases) {
    // Wrapped in a Transition so the same Expect matchers serve as for frames.
    const std::optional<Transition> t = Transition{select::extend_with_shape(c.ids, c.shape)};
    EXPECT_TRUE(c.expect(t)) << c.name << ": " << shown(t);
  }
}

}  // namespace
}  // namespace tavrendol::tools
