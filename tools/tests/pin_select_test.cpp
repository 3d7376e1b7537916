// The pin selections: the stub click that cycles a pin's direction, deleting,
// the group drag of several pins, and the frame around the selected pins.
//
// The sample's b1 stands at (0, 0)–(120, 105); p1's stub runs from x −15 to
// 0 on y 30, p2's from 120 to 135.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tools/move/move_pin.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/tests/tool_fixture.hpp"
#include "tools/tool_frame.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools {
namespace pin_select_cases {

using namespace tools::testing;
using doc::PinId;
using doc::PinDir;
using select::MultiPinSelect;
using select::SelectPin;

// Tests for the pin selection tools: clicking a selected pin's stub cycles its direction, deleting
// selected pins, dragging a group of pins, and the frame drawn around selected pins. Each test
// builds a fresh Bench, feeds one or more frames of pointer input to a Tool, and then checks the
// transition it returns, the tool's own state, or the predicted document. `dir_of` reads a pin's
// direction from the predicted document, so it shows edits made during earlier frames of the same
// bench.
PinDir dir_of(const Bench& bench, std::uint32_t pin) { return bench.session.predicted().pin(PinId{pin})->dir; }

// A click at (-7, 31) lands on p1's stub, which runs from x -15 to 0 on y 30. Each click moves the
// direction one step, Input to Output to InOut and back to Input. The frame returns no transition
// and leaves the tool selecting p1.
TEST(SelectPin, ClickingTheSelectedStubCyclesItsDirectionAndKeepsThePin) {
  Bench bench;
  Tool tool{SelectPin::selecting(PinId{1})};
  ASSERT_EQ(dir_of(bench, 1), PinDir::Input);
  const PinDir expected[] = {PinDir::Output, PinDir::InOut, PinDir::Input};
  for (PinDir dir : expected) {
    EXPECT_FALSE(bench.frame(tool, at(PointerKind::Click, -7.0f, 31.0f)));
    EXPECT_EQ(dir_of(bench, 1), dir);
    EXPECT_EQ(std::get<SelectPin>(tool.value), SelectPin::selecting(PinId{1}));
  }
}

TEST(SelectPin, AnotherStubOrAReadOnlyClickSelectsInsteadOfCycling) {
  {
    Bench bench;
    Tool tool{SelectPin::selecting(PinId{1})};
    // (127, 31) lies on p2's stub. The click switches the selection to p2 without editing
    // anything, so the session records no ops.
    const auto next = bench.frame(tool, at(PointerKind::Click, 127.0f, 31.0f));
    ASSERT_TRUE(next && next->tool());
    EXPECT_EQ(std::get<SelectPin>(next->tool()->value), SelectPin::selecting(PinId{2}));
    EXPECT_TRUE(bench.session.ops().empty());
  }
  {
    // Bench(true) is the read-only session. A click on the selected stub still returns a
    // transition that reselects p1, but the direction stays Input.
    Bench bench(true);
    Tool tool{SelectPin::selecting(PinId{1})};
    const auto next = bench.frame(tool, at(PointerKind::Click, -7.0f, 31.0f));
    ASSERT_TRUE(next && next->tool());
    EXPECT_EQ(std::get<SelectPin>(next->tool()->value), SelectPin::selecting(PinId{1}));
    EXPECT_EQ(dir_of(bench, 1), PinDir::Input);
  }
  {
    // A click on empty canvas drops the selection.
    Bench bench;
    Tool tool{SelectPin::selecting(PinId{1})};
    const auto next = bench.frame(tool, at(PointerKind::Click, 600.0f, 600.0f));
    ASSERT_TRUE(next && next->tool());
    EXPECT_EQ(next->tool()->kind(), ToolKind::Select);
  }
}

TEST(SelectPin, TheDeleteFlagDeletesTheSelectedPins) {
  // Deleting needs no pointer: a frame of kind None with the delete flag set is enough.
  Interaction in = at(PointerKind::None, 0.0f, 0.0f);
  in.delete_ = true;
  {
    Bench bench;
    Tool tool{SelectPin::selecting(PinId{1})};
    const auto next = bench.frame(tool, in);
    ASSERT_TRUE(next && next->action());
    EXPECT_EQ(*next->action(), (Action{action::Delete{Deletable{editor::model::deletable::Pins{{PinId{1}}}}}}));
    // The delete empties the tool's pin. Running the same input again therefore returns nothing.
    EXPECT_FALSE(std::get<SelectPin>(tool.value).pin) << "the tool is left without a pin";
    EXPECT_FALSE(bench.frame(tool, in)) << "nothing more to delete";
  }
  {
    Bench bench;
    // The selection is given as {p2, p1}, and the Delete action lists the pins in that same order.
    Tool tool{MultiPinSelect::selecting({PinId{2}, PinId{1}})};
    const auto next = bench.frame(tool, in);
    ASSERT_TRUE(next && next->action());
    EXPECT_EQ(*next->action(),
              (Action{action::Delete{Deletable{editor::model::deletable::Pins{{PinId{2}, PinId{1}}}}}}));
  }
}

TEST(MultiPinSelect, DraggingOneOfThePinsMovesThemAllAndAnythingElseMovesItself) {
  {
    Bench bench;
    Tool tool{MultiPinSelect::selecting({PinId{1}, PinId{2}})};
    // A drag that starts on p2's stub hands off to MoveMultiPin. It carries both selected pins, in
    // the selection's order, and the press point as the drag's origin.
    const auto next = bench.frame(tool, at(PointerKind::DragStart, 127.0f, 31.0f));
    ASSERT_TRUE(next && next->tool());
    EXPECT_EQ(std::get<move::MoveMultiPin>(next->tool()->value),
              move::MoveMultiPin::dragging({PinId{1}, PinId{2}}, {127.0f, 31.0f}));
  }
  {
    // p7 is a port, not one of the selected pins: its shape moves.
    Bench bench;
    Tool tool{MultiPinSelect::selecting({PinId{1}, PinId{2}})};
    const auto next = bench.frame(tool, at(PointerKind::DragStart, 360.0f, 157.0f));
    ASSERT_TRUE(next && next->tool());
    // The drag starts on p7, a port outside the selection, so some other tool takes the drag
    // instead of the group move.
    EXPECT_NE(next->tool()->kind(), ToolKind::MoveMultiPin);
  }
}

TEST(PinSelection, TheFrameSurroundsTheShownPinsOnly) {
  Bench bench;
  auto drawing = bench.session.drawing();
  const PinId none[] = {PinId{9}};
  // p9 matches no shown pin, so nothing is drawn for it.
  select::draw_pin_selection_frame(drawing, none, bench.style);
  EXPECT_TRUE(drawn<paint::Rect>(bench.recording.ops()).empty());

  // p9 is skipped and only p1 is framed. Together with the next call this gives exactly two rects:
  // one for {p9, p1} and one for {p1, p2}.
  const PinId one[] = {PinId{9}, PinId{1}};
  select::draw_pin_selection_frame(drawing, one, bench.style);
  const PinId both[] = {PinId{1}, PinId{2}};
  select::draw_pin_selection_frame(drawing, both, bench.style);
  const auto frames = drawn<paint::Rect>(bench.recording.ops());
  ASSERT_EQ(frames.size(), 2u);
  for (const auto& f : frames) {
    EXPECT_EQ(f.stroke_width, 1.5f);
    EXPECT_EQ(f.radius, 2.0f);
  }
  // p1's frame reaches past its stub's outer end, 2 beyond its extent.
  EXPECT_LE(frames[0].rect.min.x, -17.0f);
  // The second frame's left edge is no greater than the first's, because it also covers p1. The
  // 0.001 allows for float rounding.
  EXPECT_LT(frames[1].rect.min.x, frames[0].rect.min.x + 0.001f);
  EXPECT_GE(frames[1].rect.max.x, 137.0f) << "p2's stub end, too";
}

TEST(SelectPin, HoveringAPinsLabelsMarksThemClickable) {
  Bench bench;
  Tool tool{SelectPin::selecting(PinId{1})};
  // The tool is reused on a fresh Bench. This shows the hint depends on what lies under the
  // pointer, not on state left from the first bench.
  bench.frame(tool, at(PointerKind::Hover, -7.0f, 31.0f));
  EXPECT_EQ(bench.recording.pointer_hint(), pointer_hint::CLICKABLE);
  Bench elsewhere;
  elsewhere.frame(tool, at(PointerKind::Hover, 600.0f, 600.0f));
  EXPECT_NE(elsewhere.recording.pointer_hint(), pointer_hint::CLICKABLE);
}

}  // namespace
}  // namespace tavrendol::tools
