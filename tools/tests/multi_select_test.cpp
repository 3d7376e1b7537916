// The multi-selection: what a marquee selects, growing and shrinking a
// selection, deleting it, dragging the group (snapped frame and previews,
// raw shapes, hatched refusals) and the move it authors on release.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "paint/record.hpp"
#include "tools/select/multi_select.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/select/select_tool.hpp"
#include "tools/tests/select_fixture.hpp"
#include "tools/tool_frame.hpp"

namespace tavrendol::tools {
namespace multi_select_cases {

using namespace select_testing;
using select::MultiSelect;

const ShapeId B1{ShapeKind::Block, 1};
const ShapeId B3{ShapeKind::Block, 3};
const ShapeId P6{ShapeKind::Port, 6};
const ShapeId T1{ShapeKind::Text, 1};
const ShapeId A1{ShapeKind::Area, 1};

// One tool across frames of one session, each frame into a fresh recording.
struct Sequence {
  Desk desk;
  Tool tool;
  std::vector<paint::DrawOp> ops;

  explicit Sequence(Tool start, bool read_only = false) : desk(selection_document(), read_only), tool(std::move(start)) {}

  std::optional<Transition> frame(Interaction in) {
    paint::Recording recording = paint::testing::one_to_one_recording(desk.layout);
    const Style style{desk.theme, recording, 1.0f};
    auto drawing = desk.session.drawing();
    std::optional<Transition> t = run_frame(tool, Frame{drawing, in, recording, style});
    previews.assign(drawing.previews().begin(), drawing.previews().end());
    ops = recording.ops();
    return t;
  }
  std::optional<Transition> frame(PointerKind kind, geom::Pos2 p) { return frame(at(kind, p)); }
  std::optional<Transition> drag(float dx, float dy, geom::Pos2 p = {}) {
    Interaction in = at(PointerKind::Drag, p);
    in.dx = dx;
    in.dy = dy;
    return frame(in);
  }
  const MultiSelect& state() const { return std::get<MultiSelect>(tool.value); }

  std::vector<editor::drawing::PreviewShape> previews;
};

Interaction with_flags(PointerKind kind, geom::Pos2 p, bool extend, bool delete_ = false) {
  return {.kind = kind, .x = p.x, .y = p.y, .delete_ = delete_, .extend = extend};
}

// Drags the band to `to` and releases it there.
std::optional<Transition> marquee(Sequence& run, geom::Pos2 to) {
  run.frame(PointerKind::Drag, to);
  return run.frame(PointerKind::DragEnd, to);
}

// Each case starts a marquee that already holds `held` and is anchored at `from`, then drags to
// `to` and releases. When `stays` is set, the release must return no transition and leave exactly
// those ids selected, in that order. Otherwise `expect` judges the transition the release
// returned.
TEST(Marquee, SelectsWhatItEnclosesWhole) {
  struct Case {
    const char* name;
    std::vector<ShapeId> held;
    geom::Pos2 from, to;
    // The tool after the release: a switch, or the multi-selection staying.
    Expect expect;
    std::optional<std::vector<ShapeId>> stays;
  };
  // The two corners may come in any order: the first case drags up and to the left, from (125,
  // 185) to (-5, -5), and still selects the same block and port.
  const Case cases[] = {
      {"a block and a port, in draw order", {}, {125, 185}, {-5, -5}, nullptr, std::vector{B1, P6}},
      {"borders included", {}, {0, 0}, {120, 180}, nullptr, std::vector{B1, P6}},
      {"areas after the other shapes", {}, {-5, 295}, {155, 485}, nullptr, std::vector{T1, A1}},
      {"exactly one shape: its one-shape selection", {}, {-5, 295}, {50, 330},
       is(select::ResizeBlock::selecting(T1)), std::nullopt},
      {"touching only, no pins: the select tool", {}, {-20, 250}, {30, 320}, is(select::SelectTool{}),
       std::nullopt},
      {"enclosing nothing: the pins whose stubs meet the band", {}, {100, 10}, {200, 200},
       is(select::MultiPinSelect::selecting({PinId{2}})), std::nullopt},
      {"extending: the held shapes first, no duplicates", {T1}, {-5, -5}, {125, 330}, nullptr,
       std::vector{T1, B1, P6}},
      {"extending over nothing keeps the selection", {T1, B3}, {200, 200}, {250, 250}, nullptr,
       std::vector{T1, B3}},
      {"extending one shape over nothing: its one-shape selection", {T1}, {200, 200}, {250, 250},
       is(select::ResizeBlock::selecting(T1)), std::nullopt},
  };
  // Each case gets a fresh sequence, so no case's release changes the document or tool that the
  // next case sees.
  for (const Case& c : cases) {
    Sequence run(MultiSelect::marquee(c.held, c.from));
    const std::optional<Transition> t = marquee(run, c.to);
    // Comparing with the selecting state checks both membership and order, so a duplicate or a
    // reordering would fail the case.
    if (c.stays) {
      EXPECT_FALSE(t) << c.name << ": " << shown(t);
      EXPECT_EQ(run.state(), MultiSelect::selecting(*c.stays)) << c.name;
    } else {
      EXPECT_TRUE(c.expect(t)) << c.name << ": " << shown(t);
    }
  }
}

// The band's corners are the anchor (200, 200) and the dragged corner (150, 260), taken as min and
// max per axis: (150, 200) to (200, 260).
TEST(Marquee, DrawsTheBandBetweenItsCornersOverTheHeldFrame) {
  Sequence run(MultiSelect::marquee({T1}, {200, 200}));
  run.frame(PointerKind::Drag, {150, 260});
  EXPECT_EQ(std::get<select::multi_select::Marquee>(run.state().phase).current, (geom::Pos2{150, 260}));
  // A None frame redraws the current state without moving the corner, so the last two ops are this
  // frame's frame and band.
  run.frame(PointerKind::None, {150, 260});
  const auto* band = std::get_if<paint::Rect>(&run.ops.back());
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->rect, (geom::Rect{{150, 200}, {200, 260}}));
  EXPECT_EQ(band->radius, 0.0f);
  // The held T1 spans (0, 300) to (44, 327.5), and its frame is those bounds grown by 22.5 on
  // every side. The frame is drawn just before the band, so the band lies on top.
  const auto* frame = std::get_if<paint::Rect>(&run.ops[run.ops.size() - 2]);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->rect, (geom::Rect{{-22.5f, 277.5f}, {66.5f, 350.0f}}));
  EXPECT_EQ(frame->radius, select::FRAME_RADIUS);

  // A pointer that is not a number leaves the corner where it was.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  run.frame(PointerKind::Drag, {nan, 3.0f});
  EXPECT_EQ(std::get<select::multi_select::Marquee>(run.state().phase).current, (geom::Pos2{150, 260}));
}

// Only the selecting phase offers its shapes for deletion; a marquee in progress or a group being
// dragged offers nothing.
TEST(MultiSelect, TheSelectionIsHeldOnlyWhileSelected) {
  EXPECT_EQ(selection(MultiSelect::selecting({B1, T1})), (Deletable{editor::model::deletable::Shapes{{B1, T1}}}));
  EXPECT_FALSE(selection(MultiSelect::marquee({B1, T1}, {})));
  EXPECT_FALSE(selection(MultiSelect::moving({B1, T1})));
}

// One frame with no pointer action but the delete flag set yields a single Delete action, which
// carries all three shapes in selection order.
TEST(MultiSelect, TheDeleteFlagDeletesTheWholeSelectionInOneAction) {
  Sequence run(MultiSelect::selecting({B1, P6, T1}));
  const std::optional<Transition> t = run.frame(with_flags(PointerKind::None, {}, false, true));
  ASSERT_TRUE(t && t->action());
  EXPECT_EQ(*t->action(), (Action{action::Delete{Deletable{editor::model::deletable::Shapes{{B1, P6, T1}}}}}));
}

// An extend click at (20, 310) hits T1 and at (80, 165) hits P6. A hit on a selected shape removes
// it and a hit on any other shape appends it. When one shape remains, the tool becomes that
// shape's own selection.
TEST(MultiSelect, ExtendClicksToggleShapes) {
  struct Case {
    const char* name;
    std::vector<ShapeId> selected;
    geom::Pos2 p;
    Expect expect;
  };
  const Case cases[] = {
      {"a selected shape leaves", {B1, P6, T1}, {20, 310}, is(MultiSelect::selecting({B1, P6}))},
      {"one left: its one-shape selection", {B1, T1}, {20, 310}, is(select::ResizeBlock::selecting(B1))},
      {"another shape joins at the end", {B1, T1}, {80, 165}, is(MultiSelect::selecting({B1, T1, P6}))},
      {"nothing under the pointer: nothing", {B1, T1}, {250, 250}, [](const auto& t) { return !t; }},
  };
  for (const Case& c : cases) {
    Sequence run(MultiSelect::selecting(c.selected));
    const std::optional<Transition> t = run.frame(with_flags(PointerKind::Click, c.p, true));
    EXPECT_TRUE(c.expect(t)) << c.name << ": " << shown(t);
  }
}

// A plain click never keeps the group. It hands off to whichever tool owns what lies under the
// pointer, and a route is handed the click point as well.
TEST(MultiSelect, PlainClicksLeaveTheSelection) {
  struct Case {
    const char* name;
    geom::Pos2 p;
    Expect expect;
  };
  const Case cases[] = {
      {"nothing: the select tool", {250, 250}, is(select::SelectTool{})},
      {"a route label: the select tool", {-35, 25}, is(select::SelectTool{})},
      {"a selected shape alone", {20, 310}, is(select::ResizeBlock::selecting(T1))},
      {"a block's pin", {11, 27}, is(select::SelectPin::selecting(PinId{1}))},
      {"a route, where clicked", {-40, 120}, is(route::EditRoute::on(RouteId{1}, {-40, 120}))},
  };
  for (const Case& c : cases) {
    Sequence run(MultiSelect::selecting({B1, T1}));
    const std::optional<Transition> t = run.frame(PointerKind::Click, c.p);
    EXPECT_TRUE(c.expect(t)) << c.name << ": " << shown(t);
  }
}

// Only a press on a selected shape, without extend and in a writable session, starts the group
// moving. Every other case becomes another tool.
TEST(MultiSelect, ADragStartMovesTheGroupOnlyFromASelectedShape) {
  struct Case {
    const char* name;
    geom::Pos2 p;
    bool extend;
    bool read_only;
    Expect expect;  // null: the group starts moving, no transition
  };
  const Case cases[] = {
      {"on a selected shape: the group moves", {100, 90}, false, false, nullptr},
      {"on another shape: that shape moves", {360, 80}, false, false, is(move::MoveBlock::dragging(B3))},
      {"on empty canvas: a new marquee", {250, 250}, false, false, is(MultiSelect::marquee({}, {250, 250}))},
      {"with extend: a marquee holding the selection", {100, 90}, true, false,
       is(MultiSelect::marquee({B1, T1}, {100, 90}))},
      {"read-only: a marquee, nothing moves", {100, 90}, false, true, is(MultiSelect::marquee({}, {100, 90}))},
  };
  // `read_only` reaches the desk, so the same press at (100, 90) is tested both ways.
  for (const Case& c : cases) {
    Sequence run(MultiSelect::selecting({B1, T1}), c.read_only);
    const std::optional<Transition> t = run.frame(with_flags(PointerKind::DragStart, c.p, c.extend));
    if (c.expect) {
      EXPECT_TRUE(c.expect(t)) << c.name << ": " << shown(t);
    } else {
      EXPECT_FALSE(t) << c.name << ": " << shown(t);
      EXPECT_EQ(run.state(), MultiSelect::moving({B1, T1})) << c.name;
    }
  }
}

// The rectangles drawn with a stroke of this width.
std::vector<paint::Rect> rects_of_width(const std::vector<paint::DrawOp>& ops, float width) {
  std::vector<paint::Rect> out;
  for (const auto& op : ops)
    if (const auto* r = std::get_if<paint::Rect>(&op); r && r->stroke_width == width) out.push_back(*r);
  return out;
}

// Two drags add their raw motions: (10, 4) + (12, 3) = (22, 7). Moves snap to whole 15-pixel
// cells, so 22 becomes 15 and 7 becomes 0.
TEST(MultiSelect, AGroupDragShowsItsFrameOnTheGridAndAuthorsOneMove) {
  Sequence run(MultiSelect::moving({B1, T1}));
  run.drag(10.0f, 4.0f);
  run.drag(12.0f, 3.0f);
  EXPECT_EQ(std::get<select::multi_select::Moving>(run.state().phase).offset, (geom::Vec2{22.0f, 7.0f}));
  // The previews stand at the snapped offset: (15, 0).
  const auto preview = std::find_if(run.previews.begin(), run.previews.end(),
                                    [](const auto& p) { return p.shape == B1; });
  ASSERT_NE(preview, run.previews.end());
  EXPECT_EQ(preview->rect, (geom::Rect{{15, 0}, {135, 105}}));
  // So does the selection frame: the bounds of b1 and t1, moved and grown.
  const auto frames = rects_of_width(run.ops, select::FRAME_WIDTH);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().rect, (geom::Rect{{15 - 22.5f, -22.5f}, {135 + 22.5f, 327.5f + 22.5f}}));
  EXPECT_EQ(frames.back().radius, select::FRAME_RADIUS);
  // A drag only previews the move; nothing is authored until the release.
  EXPECT_TRUE(run.desk.session.ops().empty());

  // The release authors the move and returns to selecting the same group. The snapped 15 pixels
  // become one grid cell, so B1 goes from (0, 0) to (1, 0) and T1 from (0, 20) to (1, 20).
  EXPECT_FALSE(run.frame(PointerKind::DragEnd, {}));
  EXPECT_EQ(run.state(), MultiSelect::selecting({B1, T1}));
  const Document& moved = run.desk.session.predicted();
  EXPECT_EQ(moved.block(BlockId{1})->rect.top_left, (geom::GridPoint{1, 0}));
  EXPECT_EQ(moved.text(doc::TextId{1})->pos, (geom::GridPoint{1, 20}));
}

// A 300-pixel drag is exactly 20 cells, so B1's (0, 0)–(120, 105) lands on (300, 0)–(420, 105),
// and only the overlapping part gets the refusal outline.
TEST(MultiSelect, AMoveOntoStandingShapesIsHatchedAndStillAskedFor) {
  Sequence run(MultiSelect::moving({B1, T1}));
  run.drag(300.0f, 0.0f);
  // b1 over the locked b3: the overlap is b3's whole rectangle.
  const auto outlines = rects_of_width(run.ops, select::REFUSED_OUTLINE_WIDTH);
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_EQ(outlines[0].rect, (geom::Rect{{300, 0}, {420, 105}}));
  // Diagonals are spaced 7.5 apart across width plus height, so (120 + 105) / 7.5 − 1 = 29 hatch
  // segments.
  std::size_t hatching = 0;
  for (const auto& op : run.ops)
    if (const auto* s = std::get_if<paint::Segment>(&op); s && s->width == 2.0f) ++hatching;
  EXPECT_EQ(hatching, static_cast<std::size_t>((120 + 105) / 7.5) - 1);

  // The release asks for the move; the edit refuses it and nothing moves.
  EXPECT_FALSE(run.frame(PointerKind::DragEnd, {}));
  EXPECT_EQ(run.state(), MultiSelect::selecting({B1, T1}));
  EXPECT_EQ(run.desk.session.predicted().block(BlockId{1})->rect.top_left, (geom::GridPoint{0, 0}));
}

// Draws straight onto the desk's style with no tool. One cell is 15 pixels, so the 1×1 rect is (0,
// 0)–(15, 15) and (15 + 15) / 7.5 − 1 = 3 diagonals. The first rect's three segments come before
// its outline, and then the second rect's outline follows: five ops in all.
TEST(RefusedMove, HatchesRisingDiagonalsClippedToTheRectangleThenOutlinesIt) {
  Desk desk;
  select::draw_refused_move(desk.style, geom::GridRect{{0, 0}, {1, 1}});
  select::draw_refused_move(desk.style, geom::GridRect{{2, 2}, {0, 3}});
  const std::vector<paint::DrawOp> ops = desk.recording.ops();
  ASSERT_EQ(ops.size(), 5u);
  const std::pair<geom::Pos2, geom::Pos2> diagonals[] = {
      {{0.0f, 7.5f}, {7.5f, 15.0f}}, {{0.0f, 0.0f}, {15.0f, 15.0f}}, {{7.5f, 0.0f}, {15.0f, 7.5f}}};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto* s = std::get_if<paint::Segment>(&ops[i]);
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(s->a, diagonals[i].first) << i;
    EXPECT_EQ(s->b, diagonals[i].second) << i;
    EXPECT_EQ(s->width, select::REFUSED_HATCH_WIDTH);
  }
  const auto* outline = std::get_if<paint::Rect>(&ops[3]);
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(outline->rect, (geom::Rect{{0, 0}, {15, 15}}));
  EXPECT_EQ(outline->stroke_width, select::REFUSED_OUTLINE_WIDTH);
  // No width: only the outline.
  const auto* flat = std::get_if<paint::Rect>(&ops[4]);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->rect, (geom::Rect{{30, 30}, {30, 75}}));
}

// Id 99 is not in the document. It stays in the selection, but the frame covers only B1, whose (0,
// 0)–(120, 105) grown by 22.5 gives the expected rectangle.
TEST(MultiSelect, ShapesGoneFromUnderTheSelectionAreSkipped) {
  const ShapeId gone{ShapeKind::Block, 99};
  Sequence run(MultiSelect::selecting({gone, B1}));
  run.frame(PointerKind::None, {});
  const auto frames = rects_of_width(run.ops, select::FRAME_WIDTH);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().rect, (geom::Rect{{-22.5f, -22.5f}, {142.5f, 127.5f}}));
  // (100, 90) lies on B1, so the press starts the group moving even though one member is gone.
  EXPECT_FALSE(run.frame(PointerKind::DragStart, {100, 90}));
  run.drag(30.0f, 0.0f);
  // A motion that is not a number adds nothing.
  run.drag(std::numeric_limits<float>::quiet_NaN(), 1.0f);
  // Only the 30-pixel drag counted; the NaN motion was dropped rather than poisoning the offset.
  EXPECT_EQ(std::get<select::multi_select::Moving>(run.state().phase).offset, (geom::Vec2{30.0f, 0.0f}));
  EXPECT_FALSE(run.frame(PointerKind::DragEnd, {}));
  // After the release the missing id is still held, and it still comes first.
  EXPECT_EQ(run.state(), MultiSelect::selecting({gone, B1}));
}

}  // namespace
}  // namespace tavrendol::tools
