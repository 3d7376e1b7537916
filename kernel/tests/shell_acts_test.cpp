/*
 * Drives the session-level acts (paste, nudge, zoom, copy hand-off, icon setting and image
 * placement) against small grid sessions, checking the head revision, the active tool and its
 * selection, the camera, notices and handoffs after each act. Each test builds its own session, in
 * a memory container or shelved, so no state crosses tests. A revision still at 1 means nothing
 * was committed, and 2 means one edit landed. Paste text comes from copying in the same session
 * first, so paste reads a payload the copy side wrote. Log output is checked through a capture
 * sink installed for the life of a scoped object.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "editor/widget/clipboard.hpp"
#include "kernel/history_walk.hpp"
#include "kernel/shell_acts.hpp"
#include "kernel/tests/grid_session.hpp"
#include "tools/select/multi_select.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"

namespace tavrendol::kernel {
namespace shell_acts_cases {

using namespace testing;
using base::CaptureSink;
using base::Level;
using doc::BlockId;
using doc::PinId;
using doc::Rev;
using editor::model::Deletable;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using store::memory::Memory;
namespace deletable = editor::model::deletable;

// Wraps a numeric id as a block shape, the form that selections and copies use to name blocks.
ShapeId block_shape(std::uint32_t id) { return ShapeId{ShapeKind::Block, id}; }

// The clipboard text of a copy of these shapes (or pins) of the opened scope.
std::string copied_shapes(Session& s, std::vector<ShapeId> shapes) {
  const kernel::Drawing d = s.drawing();
  auto clip = editor::widget::copy_selection(d, shapes);
  // A failed copy is flagged here but still yields an empty string, so the test goes on and its
  // later paste sees text that does not parse.
  EXPECT_TRUE(clip.has_value());
  return clip ? clip->to_json().value_or("") : "";
}
std::string copied_pins(Session& s, std::vector<PinId> pins) {
  const kernel::Drawing d = s.drawing();
  auto clip = editor::widget::copy_pins(d, pins);
  EXPECT_TRUE(clip.has_value());
  return clip ? clip->to_json().value_or("") : "";
}

// The pins the head document gives the block, ascending.
std::vector<PinId> pins_of(const Session& s, std::uint32_t owner) {
  // Collects pins by comparing each pin's owner; a block with no pins gives an empty vector.
  std::vector<PinId> out;
  for (const auto& [id, pin] : s.head().pins())
    if (pin->owner == BlockId{owner}) out.push_back(id);
  return out;
}

// ---------------------------------------------------------------- paste

TEST(PastePoint, HoverThenClickThenTheCanvasCentreThenItsOrigin) {
  // One row per fallback: hover wins over click, and click wins over the canvas centre. The screen
  // point is mapped to the world by (screen − pan) / zoom.
  struct Case {
    std::optional<geom::Pos2> hover, click;
    geom::Rect canvas;
    kernel::Vantage vantage;
    geom::Pos2 expected;
  };
  const geom::Rect canvas{{0.0f, 0.0f}, {800.0f, 600.0f}};
  const geom::Rect none{{0.0f, 0.0f}, {0.0f, 0.0f}};
  // Worked rows: the canvas centre (400, 300) under pan (100, 50) at zoom 2 gives ((400−100)/2,
  // (300−50)/2) = (150, 125). The empty canvas centres at (0, 0), giving (−50, −25).
  const Case cases[] = {
      {geom::Pos2{10.0f, 20.0f}, geom::Pos2{30.0f, 40.0f}, canvas, {{0.0f, 0.0f}, 1.0f}, {10.0f, 20.0f}},
      {std::nullopt, geom::Pos2{30.0f, 40.0f}, canvas, {{0.0f, 0.0f}, 1.0f}, {30.0f, 40.0f}},
      {std::nullopt, std::nullopt, canvas, {{0.0f, 0.0f}, 1.0f}, {400.0f, 300.0f}},
      {std::nullopt, std::nullopt, canvas, {{100.0f, 50.0f}, 2.0f}, {150.0f, 125.0f}},
      {std::nullopt, std::nullopt, none, {{100.0f, 50.0f}, 2.0f}, {-50.0f, -25.0f}},
  };
  Session s = grid_shelved();
  // The same session is reused for every row, so each field the paste point reads is set again
  // each time.
  for (const Case& c : cases) {
    s.last_hover = c.hover;
    s.last_click = c.click;
    s.camera.canvas = c.canvas;
    s.camera.current = c.vantage;
    EXPECT_EQ(paste_point(s), c.expected);
  }
}

TEST(Paste, ShapesLandAtTheCanvasCentreAndAreSelectedAsAGroupEvenAlone) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  const std::string text = copied_shapes(s, {block_shape(2)});
  // Taken before pasting, so that exactly one new block can be checked for.
  const std::uint64_t blocks = s.head().blocks().size();

  paste(s, text);
  // Revision 2 means the paste landed as one commit.
  EXPECT_EQ(s.head().rev(), Rev{2});
  EXPECT_EQ(s.head().blocks().size(), blocks + 1);
  const auto* group = std::get_if<tools::select::MultiSelect>(&s.tool.value);
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(s.tool.selection()->shapes()->size(), 1u);
  const ShapeId pasted = s.tool.selection()->shapes()->front();
  EXPECT_EQ(pasted.kind, ShapeKind::Block);
  // Never hovered nor clicked: under the middle of the 800 × 600 canvas.
  const geom::GridRect r = block_rect(s, pasted.id);
  // The top-left, scaled by 15 as the test assumes per cell, must lie within 15 of the canvas
  // centre, allowing for snapping.
  EXPECT_NEAR(r.top_left.x * 15.0f, 400.0f, 15.0f);
  EXPECT_NEAR(r.top_left.y * 15.0f, 300.0f, 15.0f);
}

// Block b4294967294 leaves one identifier: a copy of two blocks is refused
// whole with a notice the user can read, one block still lands, and after
// it nothing more does.
TEST(Paste, WithoutIdentifiersLeftNothingLandsAndANoticeSaysWhy) {
  Session s = on_canvas(Session::opening(
      shelved({commit("Build", {created<BlockOp>(1, titled(0, "A")), created<BlockOp>(4294967294u, titled(0, "B"))})}),
      ann()));
  // Both copies are taken before any paste, while the session still holds only the two built
  // blocks.
  const std::string both = copied_shapes(s, {block_shape(1), block_shape(4294967294u)});
  const std::string one = copied_shapes(s, {block_shape(1)});
  const chrome::Notice refused{chrome::NoticeKind::Session,
                               "The diagram has no block identifiers left: the edit was not made"};

  // The two-block paste is refused whole: no revision, no selection, one notice.
  paste(s, both);
  EXPECT_EQ(s.head().rev(), Rev{1});
  EXPECT_FALSE(s.tool.selection().has_value());
  EXPECT_EQ(s.notice_list(), (std::vector<chrome::Notice>{refused}));

  paste(s, one);
  EXPECT_EQ(s.head().rev(), Rev{2});
  // The single pasted block takes the one identifier left, the one just above b4294967294.
  EXPECT_NE(s.head().block(BlockId{4294967295u}), nullptr);
  // With no identifier left, this paste keeps revision 2 and three blocks. It adds a second
  // identical notice rather than replacing the first.
  paste(s, one);
  EXPECT_EQ(s.head().rev(), Rev{2});
  EXPECT_EQ(s.head().blocks().size(), 3u);
  EXPECT_EQ(s.notice_list(), (std::vector<chrome::Notice>{refused, refused}));
}

TEST(Paste, TextThatDoesNotParseDoesNothing) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  // A resize selection is set so the test can show that a failed paste leaves the tool as it was.
  s.tool = tools::Tool{tools::select::ResizeBlock::selecting(block_shape(2))};
  // Covers empty text, cut-off JSON, JSON of the wrong shape, bytes that are not UTF-8, and an
  // array. None may commit, change the tool, or queue a handoff.
  for (std::string_view text : {"", "{", "{\"V2\":{}}", "\xff\xfe", "[1,2,3]"}) {
    paste(s, text);
    EXPECT_EQ(s.head().rev(), Rev{1});
    EXPECT_EQ(s.tool.kind(), tools::ToolKind::ResizeBlock);
  }
  EXPECT_TRUE(s.handoffs.empty());
}

TEST(Paste, PinsGoOntoTheSelectedBlockElseBecomePortsOfTheOpenedOne) {
  // Onto b3, selected alone: selected as pins.
  {
    Memory m = Memory::make("a.tvd");
    Session s = grid_in(m);
    const std::string text = copied_pins(s, {PinId{5}});
    const std::vector<PinId> before = pins_of(s, 3);
    // Selecting b3 alone makes it the target block for the pasted pin.
    s.tool = tools::Tool{tools::select::ResizeBlock::selecting(block_shape(3))};
    paste(s, text);
    const std::vector<PinId> after = pins_of(s, 3);
    ASSERT_EQ(after.size(), before.size() + 1);
    const auto* pins = std::get_if<tools::select::MultiPinSelect>(&s.tool.value);
    ASSERT_NE(pins, nullptr);
    ASSERT_EQ(pins->pins.size(), 1u);
    // The new pin is last in ascending order, so it has the highest id, and it is the one
    // selected.
    EXPECT_EQ(pins->pins[0], after.back());
  }
  // Nothing selected inside b1: ports of b1, selected as port shapes.
  {
    Memory m = Memory::make("a.tvd");
    Session s = grid_in(m);
    const std::string text = copied_pins(s, {PinId{5}, PinId{6}});
    const std::vector<PinId> before = pins_of(s, 1);
    paste(s, text);
    const std::vector<PinId> after = pins_of(s, 1);
    ASSERT_EQ(after.size(), before.size() + 2);
    // With no selection, the pins become ports of the opened block b1 and are selected as port
    // shapes, in the order of their new ids.
    EXPECT_EQ(s.tool.selection(),
              (Deletable{deletable::Shapes{{ShapeId{ShapeKind::Port, after[after.size() - 2].value},
                                            ShapeId{ShapeKind::Port, after.back().value}}}}));
  }
  // At the top level with nothing selected there is no block to take them.
  {
    Memory m = Memory::make("a.tvd");
    Session s = grid_in(m);
    const std::string text = copied_pins(s, {PinId{5}});
    // Clearing the path leaves the top level opened. The selection holds a block and an area
    // rather than one block, so no block takes the pin, nothing changes and the select tool stays.
    s.path.ids.clear();
    s.tool = tools::Tool{tools::select::MultiSelect::selecting({block_shape(1), ShapeId{ShapeKind::Area, 1}})};
    paste(s, text);
    EXPECT_EQ(s.head().rev(), Rev{1});
    EXPECT_EQ(s.tool.kind(), tools::ToolKind::Select);
  }
}

// ---------------------------------------------------------------- nudge

TEST(Nudge, ShapesMoveByGridStepsPinsOnlyVerticallyRoutesNotAtAll) {
  // The container's input in_1, second from the top on its west side, below
  // in_0 and above free slots.
  const std::vector<PinId> in_1 = {PinId{2}};
  // Each row gives the selection to build, the step in grid cells, and whether the nudge should
  // commit.
  struct Case {
    const char* name;
    Deletable selection;
    std::int32_t dx, dy;
    bool edits;
  };
  const Case cases[] = {
      {"one shape", Deletable{deletable::Shape{block_shape(2)}}, 1, 0, true},
      {"two shapes", Deletable{deletable::Shapes{{block_shape(2), block_shape(3)}}}, 0, 1, true},
      {"pins sideways", Deletable{deletable::Pins{in_1}}, 1, 0, false},
      {"pins down", Deletable{deletable::Pins{in_1}}, 0, 1, true},
      {"pins up onto another pin", Deletable{deletable::Pins{in_1}}, 0, -1, false},
      {"a route", Deletable{deletable::Route{doc::RouteId{1}}}, 1, 1, false},
  };
  // A fresh session per row, so every row starts from revision 1 and the same layout.
  for (const Case& c : cases) {
    Memory m = Memory::make("a.tvd");
    Session s = grid_in(m);
    const geom::GridRect b2 = block_rect(s, 2);
    // The pin's slot offset is recorded so it can be compared after a vertical nudge.
    const auto slot = (*s.head().pins().get(PinId{2}))->slot;
    // Installs the tool that holds each kind of selection, so the nudge reads it as it would read
    // a user's selection.
    std::visit(base::Overloaded{
                   [&](const deletable::Shape& one) {
                     s.tool = tools::Tool{tools::select::ResizeBlock::selecting(one.shape)};
                   },
                   [&](const deletable::Shapes& many) {
                     s.tool = tools::Tool{tools::select::MultiSelect::selecting(many.shapes)};
                   },
                   [&](const deletable::Pins& pins) {
                     s.tool = tools::Tool{tools::select::MultiPinSelect::selecting(pins.pins)};
                   },
                   [&](const deletable::Route& r) {
                     s.tool = tools::Tool{tools::route::EditRoute::on(r.route, geom::Pos2{0.0f, 0.0f})};
                   },
               },
               c.selection.value);
    const tools::ToolKind kind = s.tool.kind();
    nudge_selection(s, c.dx, c.dy);
    EXPECT_EQ(s.head().rev(), Rev{c.edits ? 2u : 1u}) << c.name;
    // A nudge keeps the same tool whether or not it commits.
    EXPECT_EQ(s.tool.kind(), kind) << c.name;
    if (std::holds_alternative<deletable::Pins>(c.selection.value)) {
      const auto now = (*s.head().pins().get(PinId{2}))->slot;
      // Moving down by one raises the offset by one. Sideways and up leave it unchanged, the up
      // case being blocked by in_0 above.
      EXPECT_EQ(now.offset, c.edits ? slot.offset + 1 : slot.offset) << c.name;
    } else if (c.edits) {
      // Block rows check that b2's top-left moved by exactly (dx, dy) cells.
      const geom::GridRect moved = block_rect(s, 2);
      EXPECT_EQ(moved.top_left.x, b2.top_left.x + c.dx) << c.name;
      EXPECT_EQ(moved.top_left.y, b2.top_left.y + c.dy) << c.name;
    }
  }
}

TEST(Nudge, NothingSelectedNothingMoves) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  // Nothing is selected, so even a three-cell step commits nothing.
  nudge_selection(s, 3, 3);
  EXPECT_EQ(s.head().rev(), Rev{1});
}

// ---------------------------------------------------------------- zoom

TEST(Zoom, StepsAboutThePointerOverTheCanvasElseItsCentre) {
  struct Case {
    std::optional<geom::Pos2> pointer;
    bool out;
    float zoom_before;
    geom::Pos2 anchor;
    float zoom_after;
  };
  // Worked rows: zooming in takes 1.0 to 1.25 and zooming out gives 0.8. Zooming in from 3.9 stops
  // at 4.0, and zooming out from 0.26 stops at 0.25. A pointer off the 800 × 600 canvas, or with a
  // NaN coordinate, falls back to the centre (400, 300), while (800, 600) on its corner still
  // anchors.
  const Case cases[] = {
      {std::nullopt, false, 1.0f, {400.0f, 300.0f}, 1.25f},
      {geom::Pos2{900.0f, 100.0f}, false, 1.0f, {400.0f, 300.0f}, 1.25f},
      {geom::Pos2{NAN, 100.0f}, false, 1.0f, {400.0f, 300.0f}, 1.25f},
      {geom::Pos2{100.0f, 100.0f}, false, 1.0f, {100.0f, 100.0f}, 1.25f},
      {geom::Pos2{800.0f, 600.0f}, true, 1.0f, {800.0f, 600.0f}, 0.8f},
      {std::nullopt, false, 3.9f, {400.0f, 300.0f}, 4.0f},
      {std::nullopt, true, 0.26f, {400.0f, 300.0f}, 0.25f},
  };
  for (const Case& c : cases) {
    Session s = grid_shelved();
    s.pointer = c.pointer;
    s.camera.current = kernel::Vantage{{10.0f, 20.0f}, c.zoom_before};
    // Both flags are set so the test can show that zooming clears them.
    s.camera.animating = true;
    s.camera.move_noted = true;
    // The world point under the anchor stays where it is.
    const geom::Pos2 world{(c.anchor.x - 10.0f) / c.zoom_before, (c.anchor.y - 20.0f) / c.zoom_before};
    zoom(s, c.out);
    const kernel::Vantage& v = s.camera.current;
    EXPECT_FLOAT_EQ(v.zoom, c.zoom_after);
    EXPECT_NEAR(v.pan.x + v.zoom * world.x, c.anchor.x, 1e-3f);
    EXPECT_NEAR(v.pan.y + v.zoom * world.y, c.anchor.y, 1e-3f);
    EXPECT_FALSE(s.camera.animating);
    EXPECT_FALSE(s.camera.move_noted);
  }
  Session s = grid_shelved();
  // A canvas with zero width leaves the zoom unchanged.
  s.camera.canvas = geom::Rect{{0.0f, 0.0f}, {0.0f, 600.0f}};
  zoom(s, false);
  EXPECT_EQ(s.camera.current.zoom, 1.0f);
}

// ---------------------------------------------------------------- copied, icons, images

TEST(Copied, HandsTheClipboardTextToTheShell) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  // No clipboard means no handoff.
  copied(s, std::nullopt);
  EXPECT_TRUE(s.handoffs.empty());
  const std::string text = copied_shapes(s, {block_shape(2)});
  copied(s, editor::edit::Clipboard::from_json(text));
  ASSERT_EQ(s.handoffs.size(), 1u);
  // The handed-off text equals the copied JSON, so the clipboard round-trips through from_json
  // unchanged.
  EXPECT_EQ(s.handoffs[0], (Handoff{handoff::Clipboard{text}}));
}

// Installs a capture sink for its lifetime and, when destroyed, puts back the sink it displaced.
// The sink is declared first so that it exists before the initializer of previous takes its
// address.
struct Captured {
  CaptureSink sink;
  base::Sink* previous = base::install(&sink);
  ~Captured() { base::install(previous); }
  // Returns the messages of error lines for one target, skipping span lines.
  std::vector<std::string> errors(std::string_view target) const {
    std::vector<std::string> out;
    for (const auto& line : sink.lines())
      if (!line.is_span && line.level == Level::Error && line.target == target) out.push_back(line.message);
    return out;
  }
  // Counts non-span lines at the given level, for checking that a refusal logged exactly once.
  std::size_t count(Level level) const {
    std::size_t n = 0;
    for (const auto& line : sink.lines()) n += !line.is_span && line.level == level;
    return n;
  }
};

const char SQUARE[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\"/>";

// One byte over 4 MiB of spaces; the tests rely on this asset being refused.
doc::Asset oversized() { return doc::testing::svg_asset(std::string(4 * 1024 * 1024 + 1, ' ')); }

TEST(SetIcon, SelectsTheNewIconOrTheBlockWhenTheAssetIsRefused) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  // An accepted icon commits and becomes the selection, as an icon shape named by its block's id.
  set_icon(s, BlockId{2}, doc::testing::svg_asset(SQUARE), "Add");
  EXPECT_EQ(s.head().rev(), Rev{2});
  EXPECT_FALSE((*s.head().blocks().get(BlockId{2}))->icon.is_none());
  EXPECT_EQ(s.tool.selection(), (Deletable{deletable::Shape{ShapeId{ShapeKind::Icon, 2}}}));

  Captured log;
  // The refused asset commits nothing, selects block b3 instead, and logs one error.
  set_icon(s, BlockId{3}, oversized(), "Add");
  EXPECT_EQ(s.head().rev(), Rev{2});
  EXPECT_EQ(s.tool.selection(), (Deletable{deletable::Shape{block_shape(3)}}));
  EXPECT_EQ(log.count(Level::Error), 1u);
}

TEST(PlaceImage, AnInvalidImageLeavesTheSelectToolAndSaysSo) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  s.tool = tools::Tool{tools::select::ResizeBlock::selecting(block_shape(2))};
  Captured log;
  // Text that is not an image is refused with a logged error, and the tool still drops back from
  // resize to select.
  place_picked_image(s, doc::testing::svg_asset("not an image"), "Add");
  EXPECT_EQ(s.tool.kind(), tools::ToolKind::Select);
  EXPECT_EQ(s.head().rev(), Rev{1});
  EXPECT_EQ(log.errors(DISPATCH_TARGET), std::vector<std::string>{"Failed to import image: not a valid image"});

  // The resize tool is set again so that the oversized case shows its own drop to select.
  s.tool = tools::Tool{tools::select::ResizeBlock::selecting(block_shape(2))};
  place_picked_image(s, oversized(), "Add");
  EXPECT_EQ(s.tool.kind(), tools::ToolKind::Select);
  EXPECT_EQ(s.head().rev(), Rev{1});
}

TEST(PlaceImage, ACentredImageAtThePastePointIsSelected) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  // With no hover, the click becomes the paste point the image centres on.
  s.last_click = geom::Pos2{300.0f, 200.0f};
  place_picked_image(s, doc::testing::svg_asset(SQUARE), "Add");
  EXPECT_EQ(s.head().rev(), Rev{2});
  const std::optional<Deletable> selected = s.tool.selection();
  ASSERT_TRUE(selected.has_value());
  const ShapeId image = selected->shapes()->front();
  ASSERT_EQ(image.kind, ShapeKind::Image);
  const kernel::Drawing d = s.drawing();
  const geom::Rect r = d.shape(image)->gui_rect();
  EXPECT_FLOAT_EQ((r.min.x + r.max.x) / 2.0f, 300.0f);
  EXPECT_FLOAT_EQ((r.min.y + r.max.y) / 2.0f, 200.0f);
  // The 40 × 20 SVG is laid out at 120 × 60, three times its declared size, centred on (300, 200).
  EXPECT_FLOAT_EQ(r.max.x - r.min.x, 120.0f);
  EXPECT_FLOAT_EQ(r.max.y - r.min.y, 60.0f);
}

TEST(PlaceImage, AReadOnlySessionPlacesNothingAndSelectsNothing) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  // Two moves bring the head to revision 3, and viewing revision 2 makes the session read-only.
  move_block(s, 2);
  move_block(s, 2);
  view_rev(s, Rev{2});
  ASSERT_TRUE(s.read_only());
  place_picked_image(s, doc::testing::svg_asset(SQUARE), "Add");
  // The head stays at 3 and the tool is select, so nothing was placed or selected.
  EXPECT_EQ(s.head().rev(), Rev{3});
  EXPECT_EQ(s.tool.kind(), tools::ToolKind::Select);
}

}  // namespace
}  // namespace tavrendol::kernel
