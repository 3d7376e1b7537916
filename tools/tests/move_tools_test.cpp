// The move tools: dragging shapes, pins, titles, type labels and route
// labels, the edits their releases author and the tools they hand over to.
//
// The desk's diagram, canvas units:
//   b1 (0, 0)–(120, 195), rows for slots 0–3, title "Adder", type "add";
//      pins p1 (west, slot 0), p2 (west, 1), p3 (east, 2);
//   b2 (300, 0)–(420, 105), rows for slots 0–1, its icon (330, 30) 30 × 30;
//      pins p4 (west, 0) and p5 (west, 3: below its last row);
//   image i1 (600, 300) 60 × 30; route r1 from p3 to p4 with label l1.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/model/units.hpp"
#include "editor/widget/alignment.hpp"
#include "editor/widget/hit_resolution.hpp"
#include "tools/move/move_block.hpp"
#include "tools/move/move_label.hpp"
#include "tools/move/move_pin.hpp"
#include "tools/tests/tool_fixture.hpp"
#include "tools/tool_frame.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools {

using doc::BlockId;
using doc::PinId;
using doc::RouteId;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using paint::PointerKind;

namespace move_tools_cases {

using namespace tools::testing;
using doc::FracVal;
using editor::widget::PinDragRequest;
using move::LabelDrag;
using move::MoveBlock;
using move::MoveBlockType;
using move::MoveLabel;
using move::MoveMultiPin;
using move::MovePin;
using move::MoveTitle;

// Drives each move tool through drag and release frames on a Desk, a Bench preloaded with the
// diagram described above, then reads the predicted document, the recording and the returned
// transition. drag_and_release sends one Drag frame carrying the whole delta, which must return
// nothing, then a DragEnd at the same point. switched_to pulls out the tool that a transition
// hands over to. Some cases call pure helpers of the tools (moves, drop_candidate, drag_from) on a
// drawing borrowed from the session instead of running frames. Expected numbers follow a 15-unit
// grid step and 45-unit pin rows.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

Document desk_document() {
  // Sizes are in grid steps: 8 × 13 gives b1's 120 × 195, and b2's second argument 20 puts it at x
  // 300 with 8 × 7 giving 120 × 105.
  Block b1 = block_at(0, 0, 0, 8, 13);
  b1.title.name = "Adder";
  b1.type_label.name = "add";
  Block b2 = block_at(0, 20, 0, 8, 7);
  b2.icon.asset.bytes[0] = 1;
  b2.icon.rect = screen_rect(330, 30, 30, 30);
  // folded applies the creation ops in order to build the document. The route label sits 20 canvas
  // units along r1.
  return folded({
      created<BlockOp>(1, b1),
      created<BlockOp>(2, b2),
      created<PinOp>(1, pin_named(1, "a", PinSlot{PinSide::West, 0})),
      created<PinOp>(2, pin_named(1, "b", PinSlot{PinSide::West, 1})),
      created<PinOp>(3, pin_named(1, "c", PinSlot{PinSide::East, 2})),
      created<PinOp>(4, pin_named(2, "d", PinSlot{PinSide::West, 0})),
      created<PinOp>(5, pin_named(2, "e", PinSlot{PinSide::West, 3})),
      created<ImageOp>(1, Image{BlockId{}, {}, screen_rect(600, 300, 60, 30)}),
      created<RouteOp>(1, wire(0, 3, 4)),
      created<RouteLabelOp>(1, RouteLabel{RouteId{1}, FracVal::from_canvas(20)}),
  });
}

struct Desk : Bench {
  // Both constructors pass false to Bench, like the frame tests.
  Desk() : Bench(desk_document(), false) {}
  explicit Desk(Document document) : Bench(std::move(document), false) {}
  // Reads the predicted document, where an edit authored by a release is already visible to the
  // assertions.
  const Document& document() const { return session.predicted(); }
};

paint::Interaction pointer(PointerKind kind, float x, float y, float dx = 0.0f, float dy = 0.0f) {
  // Designated initialisers leave every other Interaction field at its default. dx and dy carry
  // the delta of this frame alone.
  return {.kind = kind, .x = x, .y = y, .dx = dx, .dy = dy};
}

// A drag by (dx, dy) in one step, the pointer ending at (x, y), then the
// release there.
std::optional<Transition> drag_and_release(Desk& desk, Tool& tool, float x, float y, float dx, float dy) {
  EXPECT_FALSE(desk.frame(tool, pointer(PointerKind::Drag, x, y, dx, dy)).has_value());
  return desk.frame(tool, pointer(PointerKind::DragEnd, x, y));
}

template <class S>
const S* switched_to(const std::optional<Transition>& t) {
  if (!t || t->tool() == nullptr) return nullptr;
  return std::get_if<S>(&t->tool()->value);
}

// The packed colour the recording stores for a theme role.
std::uint32_t packed(const Desk& desk, paint::Role role) {
  // Resolves the role through the default palette into the same packed form as a recorded
  // stroke_color, so the two compare directly.
  const auto fill = desk.style.color(role);
  return paint::default_palette().resolve(fill.base, fill.opacity);
}

// Both helpers dereference the lookup without a check, so they may only be called with ids that
// exist in the desk.
GridPoint block_corner(const Document& document, std::uint32_t id) { return document.block(BlockId{id})->rect.top_left; }
PinSlot slot_of(const Document& document, std::uint32_t id) { return document.pin(PinId{id})->slot; }

// --- moving shapes -------------------------------------------------------------------------------

TEST(MoveBlock, ReleaseMovesTheShapeAndSelectsIt) {
  struct Case {
    const char* name;
    ShapeId shape;
    float dx, dy;
    // Where the shape's rectangle starts afterwards, canvas units.
    float x, y;
  };
  const ShapeId b1{ShapeKind::Block, 1}, image{ShapeKind::Image, 1}, icon{ShapeKind::Icon, 2};
  for (const Case& c : {
           // b1 dragged by (20, 31) snaps to whole steps: 20/15 ≈ 1.33 gives one step (15) and
           // 31/15 ≈ 2.07 gives two (30). The icon, 30 wide inside b2's 300–420, is clamped to 390
           // = 420 − 30. Moving b1 by 300 would cover b2, so it stays at the origin.
           Case{"a block lands in whole grid steps", b1, 20.0f, 31.0f, 15.0f, 30.0f},
           // Its centre (630, 315) dragged to 364 lies within 6 of b2's
           // vertical centre line at 360.
           Case{"an image near a centre line lands on it", image, -266.0f, 0.0f, 330.0f, 300.0f},
           Case{"an image far from every line moves as dragged", image, -250.0f, 0.0f, 350.0f, 300.0f},
           Case{"an icon dragged past its block stays inside", icon, 200.0f, 0.0f, 390.0f, 30.0f},
           Case{"a refused move leaves the block", b1, 300.0f, 0.0f, 0.0f, 0.0f},
       }) {
    // Every case, the refused one included, hands over to ResizeBlock selecting the dragged shape.
    SCOPED_TRACE(c.name);
    Desk desk;
    Tool tool = MoveBlock::dragging(c.shape);
    const auto t = drag_and_release(desk, tool, 0.0f, 0.0f, c.dx, c.dy);
    const auto* selected = switched_to<select::ResizeBlock>(t);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->selected(), std::optional<ShapeId>(c.shape));
    const Document& document = desk.document();
    geom::Pos2 at;
    // A block's corner is a grid point converted whole. Image and icon rects convert each
    // coordinate on its own.
    if (c.shape.kind == ShapeKind::Block) {
      at = editor::model::to_canvas(block_corner(document, c.shape.id));
    } else if (c.shape.kind == ShapeKind::Image) {
      const auto& r = document.image(ImageId{1})->rect.top_left;
      at = {r.x.to_canvas(), r.y.to_canvas()};
    } else {
      const auto& r = document.block(BlockId{2})->icon.rect.top_left;
      at = {r.x.to_canvas(), r.y.to_canvas()};
    }
    EXPECT_EQ(at.x, c.x);
    EXPECT_EQ(at.y, c.y);
  }
}

// A release that leaves the shape where it stands (no drag, less than half
// a grid step, a refused overlap) authors nothing at all: not the move, and
// not the trimming of the wires at its pins, which would rewrite them while
// the block stays put.
TEST(MoveBlock, AReleaseThatLeavesTheShapeAuthorsNothing) {
  const ShapeId b1{ShapeKind::Block, 1}, icon{ShapeKind::Icon, 2};
  struct Case {
    const char* name;
    ShapeId shape;
    float dx, dy;
  };
  // A delta of 7 is under half a 15-unit step (7.5), so it rounds to no move.
  for (const Case& c : {Case{"released where it started", b1, 0.0f, 0.0f},
                        Case{"less than half a grid step", b1, 7.0f, -7.0f},
                        Case{"a refused move", b1, 300.0f, 0.0f},
                        Case{"an icon held against its block's edge", icon, 0.0f, 0.0f}}) {
    SCOPED_TRACE(c.name);
    // r1 keeps a course, whose approach at p3 on b1 a moved b1 would trim.
    Desk desk(refolded(desk_document(),
                        [] {
                          CommitBuilder b("");
                          // The course runs through waypoints given in grid points. Trimming it
                          // would be authored alongside a real move of b1.
                          b.push(updated<RouteOp>(1, route_update::Waypoints{{Waypoint{{10, 10}, false},
                                                                              Waypoint{{15, 10}, false},
                                                                              Waypoint{{15, 2}, false},
                                                                              Waypoint{{19, 2}, false}}}));
                          return b;
                        }()));
    Tool tool = MoveBlock::dragging(c.shape);
    const auto t = drag_and_release(desk, tool, 0.0f, 0.0f, c.dx, c.dy);
    EXPECT_NE(switched_to<select::ResizeBlock>(t), nullptr);
    // The ops pending in the session's gesture builder must stay empty. The session's op count is
    // printed to help when this fails.
    EXPECT_TRUE(desk.session.gesture.builder.ops.empty()) << desk.session.ops().size();
  }
}

TEST(MoveBlock, TheOffsetGrowsInThePreviewAndIsKeptUnsnapped) {
  Desk desk;
  Tool tool = MoveBlock::dragging({ShapeKind::Block, 1});
  // Only Drag deltas add up: (4, 7) + (4, 1) = (8, 8). The Hover's (100, 100) is ignored.
  desk.frame(tool, pointer(PointerKind::Drag, 0, 0, 4.0f, 7.0f));
  desk.frame(tool, pointer(PointerKind::Hover, 0, 0, 100.0f, 100.0f));  // only drags count
  desk.frame(tool, pointer(PointerKind::Drag, 0, 0, 4.0f, 1.0f));
  // The offset is 8, which is not a multiple of 15, so the preview keeps the raw sum and snapping
  // waits for the release.
  EXPECT_EQ(std::get<MoveBlock>(tool.value).offset, (geom::Vec2{8.0f, 8.0f}));
  // Nothing is authored before the release.
  EXPECT_TRUE(desk.session.ops().empty());
}

TEST(MoveBlock, WithoutAShapeAHoverHintsAndADragStartTakesOne) {
  Desk desk;
  Tool tool = MoveBlock{};
  // (60, 100) lies inside b1 (0–120 by 0–195), so the hover hints MOVABLE and the DragStart picks
  // b1.
  EXPECT_FALSE(desk.frame(tool, pointer(PointerKind::Hover, 60, 100)).has_value());
  EXPECT_EQ(desk.recording.pointer_hint(), pointer_hint::MOVABLE);
  EXPECT_FALSE(desk.frame(tool, pointer(PointerKind::DragStart, 60, 100)).has_value());
  EXPECT_EQ(std::get<MoveBlock>(tool.value), MoveBlock::dragging({ShapeKind::Block, 1}));

  Tool idle = MoveBlock{};
  // (2000, 2000) hits no shape, so the tool stays the empty MoveBlock.
  desk.frame(idle, pointer(PointerKind::DragStart, 2000, 2000));
  EXPECT_EQ(std::get<MoveBlock>(idle.value), MoveBlock{});
}

TEST(MoveBlock, AnOverlapIsShownWhileDraggingInTheRefusedColour) {
  Desk desk;
  Tool tool = MoveBlock::dragging({ShapeKind::Block, 1});
  // Dragging b1 300 to the right puts it over b2. The test then looks for a rect stroked in the
  // refused colour at width 1.5.
  desk.frame(tool, pointer(PointerKind::Drag, 0, 0, 300.0f, 0.0f));
  const std::uint32_t refused = packed(desk, paint::Role::MoveRefusedStroke);
  bool outlined = false;
  for (const paint::DrawOp& op : desk.recording.ops()) {
    if (const auto* r = std::get_if<paint::Rect>(&op)) {
      outlined |= r->stroke_color == refused && r->stroke_width == 1.5f;
    }
  }
  EXPECT_TRUE(outlined);
}

TEST(MoveBlock, TheReleaseFramePaintsTheSceneAsTheDragLeftIt) {
  struct Case {
    const char* name;
    ShapeId shape;
  };
  for (const Case& c : {Case{"a block", {ShapeKind::Block, 1}}, Case{"an image", {ShapeKind::Image, 1}}}) {
    SCOPED_TRACE(c.name);
    Desk desk;
    Tool tool = MoveBlock::dragging(c.shape);
    // Each frame into a recording of its own.
    const auto frame = [&](const paint::Interaction& in) {
      paint::Recording recording = paint::testing::one_to_one_recording(desk.layout);
      const editor::model::Style style{desk.theme, recording, 1.0f};
      std::optional<Transition> t;
      {
        auto drawing = desk.session.drawing();
        t = run_frame(tool, Frame{drawing, in, recording, style});
      }
      return std::pair{t, recording.ops()};
    };
    const auto [dragged, drag_ops] = frame(pointer(PointerKind::Drag, 0, 0, 30.0f, 45.0f));
    EXPECT_FALSE(dragged.has_value());
    const auto [released, release_ops] = frame(pointer(PointerKind::DragEnd, 0, 0));
    ASSERT_NE(switched_to<select::ResizeBlock>(released), nullptr);
    // The same picture as the last drag frame: the scene with the shape at
    // its offset, not an empty canvas.
    const auto texts = [](const std::vector<paint::DrawOp>& ops) {
      std::vector<std::pair<std::string, geom::Rect>> out;
      for (const auto& text : drawn<paint::Text>(ops)) out.emplace_back(text.text, text.rect);
      return out;
    };
    // Equal op counts, rects and texts mean the release frame repaints the dragged scene. Finding
    // "Adder" rules out an empty picture.
    EXPECT_EQ(release_ops.size(), drag_ops.size());
    EXPECT_EQ(drawn<paint::Rect>(release_ops), drawn<paint::Rect>(drag_ops));
    EXPECT_EQ(texts(release_ops), texts(drag_ops));
    const auto written = texts(release_ops);
    EXPECT_TRUE(std::any_of(written.begin(), written.end(), [](const auto& t) { return t.first == "Adder"; }));
  }
}

// --- moving one pin ----------------------------------------------------------------------------

TEST(MovePin, TheDragStaysOnTheBlockAndTheSideFollowsThePointer) {
  struct Case {
    const char* name;
    float pointer_x, dy;
    float kept_dy;
    PinSide side;
    PinSlot landed;
  };
  for (const Case& c : {
           // Rows are 45 apart, so b1's rows 0–3 span offsets 0–135, and a drag is clamped into
           // that range. A pointer x at or past b1's middle, 60, picks the east side. A drag of 50
           // rounds to row 1, which p2 holds, so the pin lands on row 2. NaN keeps row 0.
           Case{"far below: the last row", 10.0f, 1000.0f, 135.0f, PinSide::West, {PinSide::West, 3}},
           Case{"far above: the first row", 10.0f, -500.0f, 0.0f, PinSide::West, {PinSide::West, 0}},
           Case{"past the middle: the other side", 100.0f, 45.0f, 45.0f, PinSide::East, {PinSide::East, 1}},
           Case{"right on the middle counts as east", 60.0f, 0.0f, 0.0f, PinSide::East, {PinSide::East, 0}},
           Case{"onto a taken row: the row beyond", 10.0f, 50.0f, 50.0f, PinSide::West, {PinSide::West, 2}},
           Case{"a drag that is not a number: the first row", 10.0f, NaN, 0.0f, PinSide::West, {PinSide::West, 0}},
       }) {
    SCOPED_TRACE(c.name);
    Desk desk;
    // The second argument is the pin's row offset: p1 sits on slot 0, hence 0. The name-drag case
    // below gets 45 for slot 1.
    Tool tool = MovePin::dragging(PinId{1}, 0.0f, PinSide::West);
    desk.frame(tool, pointer(PointerKind::Drag, c.pointer_x, 0.0f, 0.0f, c.dy));
    const auto& state = std::get<MovePin>(tool.value);
    EXPECT_EQ(state.drag.y, c.kept_dy);
    EXPECT_EQ(state.side, c.side);
    const auto t = desk.frame(tool, pointer(PointerKind::DragEnd, c.pointer_x, 0.0f));
    // The slot is read from the document after the release, which places the pin where the drag
    // preview left it.
    EXPECT_EQ(slot_of(desk.document(), 1), c.landed);
    // A pin of a child block goes back to the pin selection.
    const auto* selected = switched_to<select::SelectPin>(t);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->pin, PinId{1});
  }
}

TEST(MovePin, DropCandidateAsksTheShapeShowingThePin) {
  Desk desk;
  auto drawing = desk.session.drawing();
  // On b1's west side, a y of 90 is two 45-unit rows down, so the candidate is slot 2. An unknown
  // pin yields none.
  EXPECT_EQ(move::drop_candidate(drawing, PinId{1}, PinSide::West, 90.0f), std::optional<std::uint32_t>(2));
  EXPECT_EQ(move::drop_candidate(drawing, PinId{99}, PinSide::West, 0.0f), std::nullopt);
}

TEST(MovePin, WithoutAPinADragStartOnAPinNameTakesIt) {
  Desk desk;
  {
    auto drawing = desk.session.drawing();
    // p2's name label sits inside b1's west edge on the row at y 75.
    ASSERT_TRUE(editor::widget::pin_part_at_pos(drawing, desk.style, {15.0f, 75.0f},
                                                         editor::widget::PinLabel::Name));
  }
  Tool tool = MovePin{};
  // Hovering the name hints CLICKABLE. The DragStart takes p2 with offset 45, its slot 1 times 45,
  // and its west side.
  desk.frame(tool, pointer(PointerKind::Hover, 15.0f, 75.0f));
  EXPECT_EQ(desk.recording.pointer_hint(), pointer_hint::CLICKABLE);
  desk.frame(tool, pointer(PointerKind::DragStart, 15.0f, 75.0f));
  EXPECT_EQ(std::get<MovePin>(tool.value), MovePin::dragging(PinId{2}, 45.0f, PinSide::West));
}

// --- moving several pins -----------------------------------------------------------------------

TEST(MoveMultiPin, MovesTakeOneStepForTheGroup) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> pins;
    float dy, pointer_x;
    std::vector<PinDragRequest> expected;
  };
  const PinSide W = PinSide::West, E = PinSide::East;
  auto req = [](std::uint32_t pin, std::uint32_t slot, PinSide side) { return PinDragRequest{PinId{pin}, slot, side}; };
  for (const Case& c : {
           // One rounded step of dy/45 moves the whole group. 50 gives one step, and 22.5 is
           // exactly half, which rounds away from zero to one. The group's step is clamped so that
           // every pin stays within rows 0–3: p2 at row 1 can go down only two rows, so 500 gives
           // +2. 1e30 saturates before the clamp, and NaN takes no step. A pointer x of 100 moves
           // single-sided groups east together, while mixed sides keep their own.
           Case{"one side keeps its spacing", {1, 2}, 50.0f, 10.0f, {req(1, 1, W), req(2, 2, W)}},
           Case{"one side switches together", {1, 2}, 0.0f, 100.0f, {req(1, 0, E), req(2, 1, E)}},
           Case{"mixed sides keep theirs", {1, 3}, 45.0f, 100.0f, {req(1, 1, W), req(3, 3, E)}},
           Case{"clamped below for all", {1, 2}, 500.0f, 10.0f, {req(1, 2, W), req(2, 3, W)}},
           Case{"clamped above for all", {2, 3}, -200.0f, 10.0f, {req(2, 0, W), req(3, 1, E)}},
           Case{"halves away from zero", {1}, 22.5f, 10.0f, {req(1, 1, W)}},
           Case{"huge drags saturate, then clamp", {1}, 1e30f, 10.0f, {req(1, 3, W)}},
           Case{"a drag that is not a number takes no step", {2}, NaN, 10.0f, {req(2, 1, W)}},
           // p5 is below b2's last row already: no step keeps both on it.
           Case{"no step fits: none is taken", {4, 5}, -90.0f, 310.0f, {req(4, 0, W), req(5, 3, W)}},
           Case{"missing pins are left out", {99, 2}, 45.0f, 10.0f, {req(2, 2, W)}},
       }) {
    SCOPED_TRACE(c.name);
    Desk desk;
    std::vector<PinId> pins;
    for (std::uint32_t p : c.pins) pins.push_back(PinId{p});
    // drag.y is set directly so that moves can be called with no frame drawn. The result lists
    // only pins that exist, in the order they were given.
    MoveMultiPin tool = MoveMultiPin::dragging(pins, {c.pointer_x, 0.0f});
    tool.drag.y = c.dy;
    auto drawing = desk.session.drawing();
    const std::vector<PinDragRequest> got = MoveMultiPin::moves(tool, drawing);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].pin, c.expected[i].pin) << i;
      EXPECT_EQ(got[i].slot, c.expected[i].slot) << i;
      EXPECT_EQ(got[i].side, c.expected[i].side) << i;
    }
  }
}

TEST(MoveMultiPin, ReleaseRelocatesOnlyWhatFitsAndSelectsThePins) {
  struct Case {
    const char* name;
    float pointer_x, dy;
    PinSlot p1, p2;
    bool refused;
  };
  for (const Case& c : {
           Case{"fits", 10.0f, 45.0f, {PinSide::West, 1}, {PinSide::West, 2}, false},
           // p2 would land on p3's row on the east side.
           Case{"refused", 100.0f, 45.0f, {PinSide::West, 0}, {PinSide::West, 1}, true},
       }) {
    SCOPED_TRACE(c.name);
    Desk desk;
    // The pointer starts at x 10. With x 100 the pins switch east, and p2 would land on p3's east
    // row 2, so the move is refused.
    Tool tool = MoveMultiPin::dragging({PinId{1}, PinId{2}}, {10.0f, 10.0f});
    desk.frame(tool, pointer(PointerKind::Drag, c.pointer_x, 10.0f, 0.0f, c.dy));
    // The frame around the moved pins: the selection colour, or the pin stem
    // colour when refused.
    const auto role = c.refused ? paint::Role::PinStem : paint::Role::SelectionFrame;
    const std::uint32_t colour = packed(desk, role);
    bool framed = false;
    for (const paint::DrawOp& op : desk.recording.ops()) {
      if (const auto* r = std::get_if<paint::Rect>(&op)) {
        // The frame around the moved pins is matched by colour, by a stroke width of 1.5 and by a
        // radius of 2.
        framed |= r->stroke_color == colour && r->stroke_width == 1.5f && r->radius == 2.0f;
      }
    }
    EXPECT_TRUE(framed);
    const auto t = desk.frame(tool, pointer(PointerKind::DragEnd, c.pointer_x, 10.0f));
    EXPECT_EQ(slot_of(desk.document(), 1), c.p1);
    EXPECT_EQ(slot_of(desk.document(), 2), c.p2);
    // A refused release authors no op at all, so both pins keep their original slots.
    if (c.refused) {
      EXPECT_TRUE(desk.session.ops().empty());
    }
    const auto* selected = switched_to<select::MultiPinSelect>(t);
    ASSERT_NE(selected, nullptr);
    // Both the accepted and the refused release hand over a multi-pin selection of the same two
    // pins, in order.
    EXPECT_EQ(selected->pins, (std::vector<PinId>{PinId{1}, PinId{2}}));
  }
}

// --- titles and type labels --------------------------------------------------------------------

TEST(MoveTitle, WholeGridStepsClampedAboutTheCentreAndTheSideByThirds) {
  // "Adder" is 37.5 wide in the fake layout: 82.5 of b1's 120 are free, so
  // the offset stays within ±41.25.
  struct Case {
    const char* name;
    float dx, dy;
    float offset;
    LabelSide side;
  };
  for (const Case& c : {
           // The offset moves in whole 15-unit steps: 20 gives 15, 7 gives 0, and −22.5, a step
           // and a half, rounds away from zero to −30. The clamp to ±41.25 applies after snapping,
           // so that limit is off the grid. The side follows thirds of b1's 195 height, 65 each: a
           // drag of 100 ends in the middle third, 180 in the lower.
           Case{"20 right: one step", 20.0f, 0.0f, 15.0f, LabelSide::Top},
           Case{"7 right: no step", 7.0f, 0.0f, 0.0f, LabelSide::Top},
           Case{"a step and a half left: two steps", -22.5f, 0.0f, -30.0f, LabelSide::Top},
           Case{"far right: clamped", 200.0f, 0.0f, 41.25f, LabelSide::Top},
           Case{"far left: clamped", -1e30f, 0.0f, -41.25f, LabelSide::Top},
           Case{"into the middle third", 0.0f, 100.0f, 0.0f, LabelSide::Center},
           Case{"into the lower third", 0.0f, 180.0f, 0.0f, LabelSide::Bottom},
           Case{"a drag that is not a number keeps the side", 0.0f, NaN, 0.0f, LabelSide::Top},
       }) {
    SCOPED_TRACE(c.name);
    Desk desk;
    Tool tool = MoveTitle::dragging({ShapeKind::Block, 1});
    const auto t = drag_and_release(desk, tool, 0.0f, 0.0f, c.dx, c.dy);
    const Label& title = desk.document().block(BlockId{1})->title;
    EXPECT_EQ(title.offset.to_canvas(), c.offset);
    EXPECT_EQ(title.side, c.side);
    const auto* selected = switched_to<select::ResizeBlock>(t);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->selected(), std::optional<ShapeId>(ShapeId{ShapeKind::Block, 1}));
  }
}

TEST(MoveTitle, AShapeGoneMidDragIsStillSelected) {
  Desk desk;
  // Block 9 does not exist. The release authors nothing, yet it still hands over a selection of
  // block 9.
  Tool tool = MoveTitle::dragging({ShapeKind::Block, 9});
  const auto t = drag_and_release(desk, tool, 0.0f, 0.0f, 30.0f, 0.0f);
  EXPECT_TRUE(desk.session.ops().empty());
  const auto* selected = switched_to<select::ResizeBlock>(t);
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->selected(), std::optional<ShapeId>(ShapeId{ShapeKind::Block, 9}));
}

TEST(MoveBlockType, ClampedFromTheLeftEdgeThenTheSelectTool) {
  // "add" measures 22.5 in the title font: offsets stay within [0, 97.5].
  struct Case {
    const char* name;
    std::uint32_t block;
    float dx, dy;
    float offset;
    LabelSide side;
  };
  for (const Case& c : {
           // Offsets here are not snapped, and they are clamped between the left edge and 120 −
           // 22.5 = 97.5. For block 9 the assertions read b1's type label, which must stay at
           // offset 0 on top.
           Case{"30 right", 1, 30.0f, 0.0f, 30.0f, LabelSide::Top},
           Case{"left of the edge: clamped to it", 1, -30.0f, 0.0f, 0.0f, LabelSide::Top},
           Case{"far right: clamped", 1, 500.0f, 0.0f, 97.5f, LabelSide::Top},
           Case{"into the lower third", 1, 0.0f, 180.0f, 0.0f, LabelSide::Bottom},
           Case{"a block gone mid-drag: nothing placed", 9, 30.0f, 0.0f, 0.0f, LabelSide::Top},
       }) {
    SCOPED_TRACE(c.name);
    Desk desk;
    Tool tool = MoveBlockType::dragging(BlockId{c.block});
    const auto t = drag_and_release(desk, tool, 0.0f, 0.0f, c.dx, c.dy);
    const Label& type = desk.document().block(BlockId{1})->type_label;
    EXPECT_EQ(type.offset.to_canvas(), c.offset);
    EXPECT_EQ(type.side, c.side);
    // Every case, the missing block included, hands over to SelectTool and not to a shape
    // selection.
    EXPECT_NE(switched_to<select::SelectTool>(t), nullptr);
  }
}

// --- route labels ------------------------------------------------------------------------------

TEST(MoveLabel, DragFromFindsTheLabelOnItsRoute) {
  Desk desk;
  auto drawing = desk.session.drawing();
  // drag_from captures the route, the label and its current position along the route. A label id
  // that is not found, or a route that is not found, gives nullopt.
  EXPECT_EQ(MoveLabel::drag_from(drawing, RouteId{1}, RouteLabelId{1}),
            (std::optional<LabelDrag>(LabelDrag{RouteId{1}, RouteLabelId{1}, FracVal::from_canvas(20)})));
  EXPECT_EQ(MoveLabel::drag_from(drawing, RouteId{1}, RouteLabelId{2}), std::nullopt);
  EXPECT_EQ(MoveLabel::drag_from(drawing, RouteId{7}, RouteLabelId{1}), std::nullopt);
}

TEST(MoveLabel, TheLabelKeepsToItsRouteAndIsPlacedOnRelease) {
  Desk desk;
  std::optional<LabelDrag> drag;
  {
    auto drawing = desk.session.drawing();
    drag = MoveLabel::drag_from(drawing, RouteId{1}, RouteLabelId{1});
  }
  ASSERT_TRUE(drag.has_value());
  Tool tool = MoveLabel::dragging(*drag);
  // Far off the course, then back: the label only slides along it.
  desk.frame(tool, pointer(PointerKind::Drag, 0, 0, 60.0f, 900.0f));
  EXPECT_EQ(desk.recording.pointer_hint(), pointer_hint::LABEL_DRAGGED);
  const FracVal slid = std::get<MoveLabel>(tool.value).drag->position;
  std::shared_ptr<const editor::model::RouteGeometry> geometry;
  {
    auto drawing = desk.session.drawing();
    geometry = drawing.route_geometry(RouteId{1});
  }
  ASSERT_NE(geometry, nullptr);
  // Mapping the kept distance to a point and back must give exactly the same distance, which shows
  // that the label stays on the route. It must also differ from the starting 20.
  const geom::Pos2 on = geometry->map_linear_distance_to_position(slid).point;
  EXPECT_EQ(geometry->distance_along(on), slid);
  EXPECT_NE(slid, FracVal::from_canvas(20));

  // The release writes the distance from the preview unchanged into the document.
  const auto t = desk.frame(tool, pointer(PointerKind::DragEnd, 0, 0));
  EXPECT_EQ(desk.document().route_label(RouteLabelId{1})->pos, slid);
  EXPECT_NE(switched_to<select::SelectTool>(t), nullptr);
}

// --- bad input ---------------------------------------------------------------------------------

TEST(MoveTools, NaNAndHugeDragsNeverCrash) {
  // Every value is tried against every tool, each on a fresh Desk. Whatever the input, the release
  // must still return a transition.
  for (const float d : {NaN, 1e30f, -1e30f, std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(d);
    std::vector<Tool> tools{MoveBlock::dragging({ShapeKind::Block, 1}),
                            MoveBlock::dragging({ShapeKind::Image, 1}),
                            MoveBlock::dragging({ShapeKind::Icon, 2}),
                            MovePin::dragging(PinId{1}, 0.0f, PinSide::West),
                            MoveMultiPin::dragging({PinId{1}, PinId{2}}, {0.0f, 0.0f}),
                            MoveTitle::dragging({ShapeKind::Block, 1}),
                            MoveBlockType::dragging(BlockId{1}),
                            MoveLabel::dragging({RouteId{1}, RouteLabelId{1}, FracVal::from_canvas(20)})};
    for (Tool& tool : tools) {
      Desk desk;
      desk.frame(tool, pointer(PointerKind::Drag, d, d, d, d));
      const auto t = desk.frame(tool, pointer(PointerKind::DragEnd, d, d));
      EXPECT_TRUE(t.has_value());
    }
  }
}

}  // namespace
}  // namespace tavrendol::tools
