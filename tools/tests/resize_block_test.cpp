// The one-shape selection and its resizing: handles, limits, the picture
// snaps, the block heights, and the frames of the three states.
//
// The scene: b1 (0, 0)–(120, 210) with pins on rows 0 (west) and 3 (east);
// b2 (300, 0)–(480, 180) with an icon at (315, 15)–(415, 145); the image
// i1 (600, 0)–(690, 60) of a 100 × 50 picture; b4 (750, 300)–(870, 405);
// the top-level port p5 (0, 300)–(120, 330).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/select/multi_select.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/tests/tool_fixture.hpp"
#include "tools/tool_frame.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools {

using editor::model::ShapeId;
using editor::model::ShapeKind;
using paint::Interaction;
using paint::PointerKind;

namespace resize_block_cases {

using namespace tools::testing;
using select::ResizeBlock;
using select::resize_block::Resize;
using select::resize_block::Resizing;
using select::resize_block::Size;

// Tests for resizing a single selected shape: picking a corner handle, minimum and maximum sizes
// by kind, snapping block heights to rows, limiting the drag delta, snapping pictures to their
// proportions and to nearby edges, icons following their block, and the drag lifecycle that
// commits only on release. Each test uses the shared scene through a Canvas. `Resize` values are
// built directly so `final_delta` can be checked without running frames. The later tests drive a
// `ResizeBlock` tool frame by frame.
constexpr float INF = std::numeric_limits<float>::infinity();

// Builds the scene in grid cells of 15 units: b1's 8 × 14 cells are 120 × 210, b2's 12 × 12 cells
// at column 20 are 300 × 180 from x 300, and b4's 8 × 7 cells at (50, 20) are 120 × 105 from (750,
// 300).
Document scene(bool locked_b1 = false) {
  const Asset picture = svg_asset("<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'/>");
  Block b1 = block_at(0, 0, 0, 8, 14);
  // Only the marker test at the end passes `locked_b1` to check that a locked block offers no
  // new-pin rows.
  b1.locked = locked_b1;
  Block b2 = block_at(0, 20, 0, 12, 12);
  // The icon's rect is in screen units and lies inside b2's (300, 0)–(480, 180), with 15 to spare
  // on the top and left and 65 and 35 on the right and bottom. The icon-clamping cases rely on
  // these margins.
  b2.icon = Icon{picture.hash(), screen_rect(315, 15, 100, 130)};
  return folded({
      AssetOp{picture.hash(), picture},
      created<BlockOp>(1, b1),
      created<BlockOp>(2, b2),
      created<BlockOp>(4, block_at(0, 50, 20, 8, 7)),
      created<PinOp>(1, pin_named(1, "a", PinSlot{PinSide::West, 0})),
      created<PinOp>(2, pin_named(1, "b", PinSlot{PinSide::East, 3})),
      created<PinOp>(5, pin_named(0, "in", PinSlot{PinSide::West, 0}, GridRect{{0, 20}, {8, 2}})),
      created<ImageOp>(1, with<Image>([&](Image& i) {
                         i.asset = picture.hash();
                         i.rect = screen_rect(600, 0, 90, 60);
                       })),
  });
}

const ShapeId B1{ShapeKind::Block, 1};
const ShapeId B2{ShapeKind::Block, 2};
// The icon's ShapeId reuses b2's id, 2, with the Icon kind.
const ShapeId ICON{ShapeKind::Icon, 2};
const ShapeId IMAGE{ShapeKind::Image, 1};
const ShapeId P5{ShapeKind::Port, 5};

// A session over the scene with a canvas that knows the pointer.
struct Canvas : Bench {
  // The optional pointer lets the recording know where the pointer is, which the new-pin markers
  // need.
  explicit Canvas(bool read_only = false, std::optional<geom::Pos2> pointer = std::nullopt, bool locked_b1 = false)
      : Bench(scene(locked_b1), read_only, {}, pointer) {}
};

// The press point is the current point minus the motion. For example, dragged(158, 258, 40, 50)
// pressed at (118, 208), which is on b1's bottom-right handle.
Interaction dragged(float x, float y, float dx, float dy) {
  return {.press = geom::Pos2{x - dx, y - dy}, .kind = PointerKind::Drag, .x = x, .y = y, .dx = dx, .dy = dy};
}

// std::get throws std::bad_variant_access if the tool has left ResizeBlock, so a wrong hand-off
// fails the test loudly.
const ResizeBlock& state_of(const Tool& tool) { return std::get<ResizeBlock>(tool.value); }

TEST(ResizeBlock, HandlesArePickedWithin13AndAHalfOfACorner) {
  Canvas canvas;
  auto drawing = canvas.session.drawing();
  const auto b1 = drawing.shape(B1);
  ASSERT_TRUE(b1);
  struct Case {
    geom::Pos2 point;
    std::optional<std::uint8_t> corner;
  };
  // Corners are numbered 0 top-left, 1 top-right, 2 bottom-left and 3 bottom-right. A point picks
  // a corner only if it is strictly within 13.5 of it: 13.4 from (0, 0) picks corner 0, but 13.5
  // does not. (130, 5) is about 11.2 from (120, 0), and (-5, 215) is about 7.1 from (0, 210). The
  // block's centre and a NaN x pick nothing.
  const Case cases[] = {
      {{0.0f, 0.0f}, 0},     {{130.0f, 5.0f}, 1},   {{-5.0f, 215.0f}, 2},  {{120.0f, 210.0f}, 3},
      {{13.4f, 0.0f}, 0},    {{13.5f, 0.0f}, {}},   {{60.0f, 100.0f}, {}}, {{NAN, 0.0f}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(select::resize_block::resize_mode_at(*b1, c.point), c.corner) << c.point.x << ", " << c.point.y;
}

TEST(ResizeBlock, MinimumSizesByKind) {
  Canvas canvas;
  auto drawing = canvas.session.drawing();
  struct Case {
    const char* name;
    ShapeId shape;
    Size least;
  };
  // b2's least width, 105, is 7 grid cells, the first multiple of 15 that fits its 100-wide icon.
  // Image and icon kinds have no minimum at all.
  const Case cases[] = {
      {"a block keeps its pin span from row 0 to row 3", B1, {60.0f, 180.0f}},
      {"a block keeps its icon's width on the grid and the rows it needs", B2, {105.0f, 150.0f}},
      {"a block of no pins: one row", ShapeId{ShapeKind::Block, 4}, {60.0f, 45.0f}},
      {"a port: one row, any width", P5, {0.0f, 45.0f}},
      {"an image: anything", IMAGE, {0.0f, 0.0f}},
      {"an icon: anything", ICON, {0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    const auto shape = drawing.shape(c.shape);
    ASSERT_TRUE(shape) << c.name;
    EXPECT_EQ(select::resize_block::min_resize_size(drawing, c.shape.kind, c.shape.id, *shape), c.least) << c.name;
  }
  // A text box's minimum asks nothing of the shape.
  const auto b1 = drawing.shape(B1);
  // The shape passed is b1's, yet the text minimum comes out as 60 × 0, so the text case does not
  // read it.
  EXPECT_EQ(select::resize_block::min_resize_size(drawing, ShapeKind::Text, 1, *b1), (Size{60.0f, 0.0f}));
}

TEST(ResizeBlock, OnlyATextBoxHasAMaximumWidth) {
  Canvas canvas;
  // The fake layout advances half the font size per character.
  const float digit = canvas.theme.title.size / 2.0f;
  // The cap is 132 characters of the fake layout plus 8, rounded up to a multiple of 15.
  EXPECT_EQ(select::resize_block::max_resize_width(canvas.style, ShapeKind::Text),
            15.0f * std::ceil((132.0f * digit + 8.0f) / 15.0f));
  EXPECT_EQ(select::resize_block::max_resize_width(canvas.style, ShapeKind::Block), INF);
}

TEST(ResizeBlock, BlockHeightsLandOnTheRowsKeepingTheFixedEdge) {
  struct Case {
    float height;
    std::uint8_t corner;
    geom::Rect expected;
  };
  // Heights snap to 60 + 45·k, with k rounded and never below 0. For 100, (100 − 60) / 45 ≈ 0.89
  // rounds to 1, giving 105. For 82.4, k ≈ 0.49 rounds to 0, giving 60. Top corners 0 and 1 keep
  // the bottom edge at 100 and move the top to 100 − 105 = -5.
  const Case cases[] = {
      {100.0f, 3, {{0, 0}, {30, 105}}},   // 60 + 45 · round(40 / 45)
      {82.5f, 3, {{0, 0}, {30, 105}}},    // halfway rounds up
      {82.4f, 2, {{0, 0}, {30, 60}}},
      {10.0f, 3, {{0, 0}, {30, 60}}},     // never below one row
      {100.0f, 0, {{0, -5}, {30, 100}}},  // the bottom edge stays
      {100.0f, 1, {{0, -5}, {30, 100}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(editor::model::block_heights({{0, 0}, {30, c.height}}, c.corner), c.expected)
        << c.height << " corner " << int{c.corner};
  }
  // Each coordinate snaps to the nearest multiple of 15, with halves going away from zero: 7.4
  // goes to 0, 7.5 to 15, -7.5 to -15 and 22.6 to 30.
  EXPECT_EQ(select::resize_block::snap_to_grid({{7.4f, 7.5f}, {-7.5f, 22.6f}}), (geom::Rect{{0, 15}, {-15, 30}}));
}

TEST(ResizeBlock, TheFinalDeltaKeepsTheLimits) {
  Canvas canvas;
  auto drawing = canvas.session.drawing();
  const geom::Rect block{{0, 0}, {120, 210}};
  const geom::Rect small{{0, 0}, {30, 30}};
  struct Case {
    const char* name;
    Resize resize;
    geom::Vec2 expected;
  };
  // The Resize fields are: shape, starting rect, raw delta, least width, least height, most width
  // and corner. For example, b1 is 120 wide with a least width of 60, so dragging the right edge
  // by -100 stops at -60. b1 is 210 high with a least height of 180, so dragging the bottom up by
  // 100 stops at -30. The text cap of 810 on a 100-wide box allows at most 710.
  const Case cases[] = {
      {"narrower than 60 from the right", {B1, block, {-100, 0}, 60, 180, INF, 3}, {-60, 0}},
      {"narrower than 60 from the left", {B1, block, {100, 0}, 60, 180, INF, 0}, {60, 0}},
      {"lower than the pin span from below", {B1, block, {0, -100}, 60, 180, INF, 2}, {0, -30}},
      {"lower than the pin span from above", {B1, block, {0, 100}, 60, 180, INF, 1}, {0, 30}},
      {"growing is free", {B1, block, {200, 300}, 60, 180, INF, 3}, {200, 300}},
      {"a block already too small shrinks no further", {B1, small, {-10, -10}, 60, 180, INF, 3}, {0, 0}},
      {"and may grow without snapping back", {B1, small, {10, 10}, 60, 180, INF, 3}, {10, 10}},
      {"a port keeps its height", {P5, {{0, 300}, {120, 330}}, {-200, 40}, 0, 45, INF, 3}, {-120, 0}},
      {"a text box keeps its height and its maximum", {ShapeId{ShapeKind::Text, 1}, {{0, 0}, {100, 20}}, {900, 50}, 60, 0, 810, 1}, {710, 0}},
      {"a text box's minimum from the left", {ShapeId{ShapeKind::Text, 1}, {{0, 0}, {100, 20}}, {90, 0}, 60, 0, 810, 0}, {40, 0}},
      {"a text box already wider than its maximum may stay", {ShapeId{ShapeKind::Text, 1}, {{0, 0}, {900, 20}}, {30, 0}, 60, 0, 810, 3}, {0, 0}},
      {"a pointer that is not a number moves nothing", {B1, block, {NAN, INFINITY}, 60, 180, INF, 3}, {0, 0}},
  };
  // A rect already below a limit, or above a maximum, is neither forced back to the limit nor
  // allowed to move further past it.
  for (const Case& c : cases) EXPECT_EQ(c.resize.final_delta(drawing), c.expected) << c.name;
}

TEST(ResizeBlock, PicturesSnapToTheirProportionsAndToOtherShapes) {
  Canvas canvas;
  auto drawing = canvas.session.drawing();
  const geom::Rect image{{600, 0}, {690, 60}};
  const geom::Rect icon{{315, 15}, {415, 145}};
  struct Case {
    const char* name;
    Resize resize;
    geom::Vec2 expected;
  };
  // The 90 × 60 image resized from (600, 0) snaps its corner onto the picture's 2 : 1 line when
  // the corner is close to it. (660, 100) lies far from that line, so it stays where it is.
  const Case cases[] = {
      // (712, 57) lies 0.9 off the 2 : 1 diagonal from (600, 0): pulled onto
      // it at (712.4, 56.2).
      {"near the picture's proportions", {IMAGE, image, {22, -3}, 0, 0, INF, 3}, {22.4f, -3.8f}},
      {"far from them, the corner alone", {IMAGE, image, {-30, 40}, 0, 0, INF, 3}, {-30, 40}},
      {"within 6 of another shape's edge", {IMAGE, image, {56, 100}, 0, 0, INF, 3}, {60, 100}},
      {"an icon stays inside its block", {ICON, icon, {100, 100}, 0, 0, INF, 3}, {65, 35}},
      {"on every side", {ICON, icon, {-100, -100}, 0, 0, INF, 0}, {-15, -15}},
  };
  for (const Case& c : cases) {
    const geom::Vec2 d = c.resize.final_delta(drawing);
    EXPECT_NEAR(d.x, c.expected.x, 0.01f) << c.name;
    EXPECT_NEAR(d.y, c.expected.y, 0.01f) << c.name;
  }
}

TEST(ResizeBlock, IconsFollowTheirBlockWhileItIsResized) {
  Canvas canvas;
  auto drawing = canvas.session.drawing();
  // Moving b2's left edge from 300 to 330 moves its centre from 390 to 405. The icon keeps its
  // place relative to the centre, so it shifts 15.
  const auto moved = select::resize_block::icon_preview(drawing, ShapeKind::Block, 2, {{300, 0}, {480, 180}},
                                                        {{330, 0}, {480, 180}});
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->icon, ICON);
  EXPECT_EQ(moved->offset, (geom::Vec2{15, 0})) << "kept from the block's centre";
  // With the right edge at 420, the centre is 360 and the kept offset would put the icon at
  // 285–385. That sticks past the left edge at 300, so the icon is pushed back to start at 300,
  // which is an offset of -15.
  const auto pushed = select::resize_block::icon_preview(drawing, ShapeKind::Block, 2, {{300, 0}, {480, 180}},
                                                         {{300, 0}, {420, 180}});
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->offset, (geom::Vec2{-15, 0})) << "then pushed back inside";
  // b1 has no icon and image kinds carry none, so neither gives a preview.
  EXPECT_FALSE(select::resize_block::icon_preview(drawing, ShapeKind::Block, 1, {{0, 0}, {1, 1}}, {{0, 0}, {2, 2}}));
  EXPECT_FALSE(select::resize_block::icon_preview(drawing, ShapeKind::Image, 1, {{0, 0}, {1, 1}}, {{0, 0}, {2, 2}}));
}

TEST(ResizeBlock, DraggingAHandleResizesOnTheRowsAndAuthorsOnRelease) {
  Canvas canvas;
  Tool tool{ResizeBlock::selecting(B1)};
  // (118, 208) is about 2.8 from b1's bottom-right corner, so the press starts a corner-3 resize.
  // The limits are filled from min_resize_size and max_resize_width.
  EXPECT_FALSE(canvas.frame(tool, at(PointerKind::DragStart, 118.0f, 208.0f)));
  const auto* resizing = std::get_if<Resizing>(&state_of(tool).state);
  ASSERT_TRUE(resizing);
  EXPECT_EQ(*resizing, (Resizing{B1, {0, 0}, 60.0f, 180.0f, INF, 3}));
  EXPECT_FALSE(tool.selection()) << "nothing is held while resizing";

  EXPECT_FALSE(canvas.frame(tool, dragged(158.0f, 258.0f, 40.0f, 50.0f)));
  EXPECT_EQ(std::get<Resizing>(state_of(tool).state).delta, (geom::Vec2{40, 50}));
  EXPECT_TRUE(canvas.session.ops().empty()) << "a drag only previews";

  EXPECT_FALSE(canvas.frame(tool, at(PointerKind::DragEnd, 158.0f, 258.0f)));
  // Release authors the edit and goes back to simply selecting b1.
  EXPECT_EQ(state_of(tool), ResizeBlock::selecting(B1));
  // (160, 260) on the grid is (165, 255); 255 high is 60 + 45 · 4.33, so 240.
  const Block* b1 = canvas.session.predicted().block(doc::BlockId{1});
  ASSERT_NE(b1, nullptr);
  // The 165 × 240 result is 11 × 16 cells at 15 per cell.
  EXPECT_EQ(b1->rect, (GridRect{{0, 0}, {11, 16}}));
}

TEST(ResizeBlock, AResizeWhoseShapeVanishesEndsWithoutAnEdit) {
  const ShapeId gone{ShapeKind::Block, 9};
  {
    Canvas canvas;
    // The tool starts already resizing b9, which the scene lacks.
    Tool tool{ResizeBlock{Resizing{gone, {10, 10}, 60, 45, INF, 3}}};
    EXPECT_FALSE(canvas.frame(tool, dragged(50.0f, 50.0f, 5.0f, 5.0f)));
    // A drag over the missing shape drops the resize entirely and leaves nothing selected.
    EXPECT_EQ(state_of(tool), ResizeBlock::nothing());
  }
  {
    Canvas canvas;
    Tool tool{ResizeBlock{Resizing{gone, {10, 10}, 60, 45, INF, 3}}};
    // A release instead falls back to selecting the missing shape, and it authors no edit.
    EXPECT_FALSE(canvas.frame(tool, at(PointerKind::DragEnd, 50.0f, 50.0f)));
    EXPECT_EQ(state_of(tool), ResizeBlock::selecting(gone));
    EXPECT_TRUE(canvas.session.ops().empty());
  }
}

TEST(ResizeBlock, AReadOnlyOrExtendedPressOnAHandleStartsNoResize) {
  {
    Canvas canvas(true);
    Tool tool{ResizeBlock::selecting(B1)};
    // A read-only session never starts a resize. The press hands off to a MultiSelect, and this
    // tool stays as it was.
    const auto next = canvas.frame(tool, at(PointerKind::DragStart, 118.0f, 208.0f));
    ASSERT_TRUE(next && next->tool());
    EXPECT_TRUE(next->tool()->is<select::MultiSelect>()) << "a marquee, as every read-only drag";
    EXPECT_EQ(state_of(tool), ResizeBlock::selecting(B1));
  }
  {
    Canvas canvas;
    Tool tool{ResizeBlock::selecting(B1)};
    Interaction in = at(PointerKind::DragStart, 118.0f, 208.0f);
    in.extend = true;
    // An extend-press starts a marquee instead. The marquee already holds b1 and starts at the
    // press point.
    const auto next = canvas.frame(tool, in);
    ASSERT_TRUE(next && next->tool());
    const auto* marquee = std::get_if<select::multi_select::Marquee>(&std::get<select::MultiSelect>(next->tool()->value).phase);
    ASSERT_TRUE(marquee);
    EXPECT_EQ(marquee->held, std::vector<ShapeId>{B1});
    EXPECT_EQ(marquee->start, (geom::Pos2{118.0f, 208.0f}));
  }
}

TEST(ResizeBlock, ClicksKeepDropOrReplaceTheSelection) {
  {
    Canvas canvas;
    Tool tool{ResizeBlock::selecting(B1)};
    EXPECT_FALSE(canvas.frame(tool, at(PointerKind::Click, 60.0f, 100.0f))) << "on the selected shape";
    EXPECT_EQ(state_of(tool), ResizeBlock::selecting(B1));
  }
  {
    Canvas canvas;
    Tool tool{ResizeBlock::selecting(B1)};
    Interaction in = at(PointerKind::Click, 1000.0f, 1000.0f);
    in.extend = true;
    EXPECT_FALSE(canvas.frame(tool, in)) << "an extend-click on empty canvas";
    // An extend-click on empty canvas clears the selection rather than keeping it.
    EXPECT_EQ(state_of(tool), ResizeBlock::nothing());
    EXPECT_FALSE(tool.selection());
    // With nothing selected a click on a shape selects it.
    EXPECT_FALSE(canvas.frame(tool, at(PointerKind::Click, 60.0f, 100.0f)));
    EXPECT_EQ(state_of(tool), ResizeBlock::selecting(B1));
  }
  {
    Canvas canvas;
    Tool tool{ResizeBlock::selecting(B1)};
    // (390, 170) lies inside b2. An extend-click there returns a transition whose selection holds
    // b1 and b2, in that order.
    Interaction in = at(PointerKind::Click, 390.0f, 170.0f);
    in.extend = true;
    const auto next = canvas.frame(tool, in);
    ASSERT_TRUE(next && next->tool());
    EXPECT_EQ(next->tool()->selection(), (editor::model::Deletable{editor::model::deletable::Shapes{{B1, B2}}}));
  }
  {
    Canvas canvas;
    Tool tool{ResizeBlock::selecting(B1)};
    // Deleting with nothing under the pointer deletes the selected shape as a single Shape, not as
    // a one-item Shapes list.
    Interaction in = at(PointerKind::None, 60.0f, 100.0f);
    in.delete_ = true;
    const auto next = canvas.frame(tool, in);
    ASSERT_TRUE(next && next->action());
    EXPECT_EQ(*next->action(), (Action{action::Delete{editor::model::Deletable{editor::model::deletable::Shape{B1}}}}));
    EXPECT_EQ(state_of(tool), ResizeBlock::nothing());
  }
}

TEST(ResizeBlock, ASelectedBlockOffersItsFreeRowsForNewPins) {
  // b1's first free east row is row 0, its marker at (135, 30).
  {
    Canvas canvas({}, geom::Pos2{135.0f, 30.0f});
    Tool tool{ResizeBlock::selecting(B1)};
    const auto next = canvas.frame(tool, at(PointerKind::Click, 135.0f, 31.0f));
    ASSERT_TRUE(next && next->tool());
    const Document& after = canvas.session.predicted();
    // The scene starts with three pins (p1, p2 and p5), so four means the click on the marker
    // added one.
    ASSERT_EQ(after.pins().size(), 4u) << "a pin was added";
  }
  {
    // A press held on a marker claims the frame: no drag starts from it.
    Canvas canvas({}, geom::Pos2{135.0f, 40.0f});
    Tool tool{ResizeBlock::selecting(B1)};
    // The press point is the marker itself. The frame is claimed, so no resize or marquee starts.
    EXPECT_FALSE(canvas.frame(tool, at(PointerKind::DragStart, 135.0f, 40.0f, geom::Pos2{135.0f, 40.0f})));
    EXPECT_EQ(state_of(tool), ResizeBlock::selecting(B1));
  }
  {
    // A locked block offers none: the click falls through to the selection.
    Canvas canvas(false, geom::Pos2{135.0f, 30.0f}, true);
    Tool tool{ResizeBlock::selecting(B1)};
    canvas.frame(tool, at(PointerKind::Click, 135.0f, 31.0f));
    // Three pins are left, so the locked block added none.
    EXPECT_EQ(canvas.session.predicted().pins().size(), 3u);
  }
}

}  // namespace
}  // namespace tavrendol::tools
