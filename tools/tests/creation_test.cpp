// The creation tools: blocks from a drag or two clicks, areas from a drag,
// the add-pin frame, and stamping each kind at a point.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "tools/create/creation.hpp"
#include "tools/create/stamp.hpp"
#include "tools/create/text_edit.hpp"
#include "tools/scripted_apply.hpp"
#include "tools/tests/tool_fixture.hpp"
#include "tools/tool.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools {
namespace creation_cases {

using namespace tools::testing;
using create::NewArea;
using create::NewBlock;
using create::RenamePin;
using create::RenameTitle;

// Non-numbers are fed to snapping and stamping. Snapping sends NaN to 0 and saturates infinity;
// the stamp test only demands no crash.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// One drawing over the sample diagram, run frame after frame.
struct Canvas {
  Bench bench;
  Drawing drawing;

  // The scope list is handed to Bench with false as its first argument. The drawing is taken once,
  // so every frame of a test works on the same Drawing.
  explicit Canvas(std::vector<BlockId> scope = {}) : bench(false, std::move(scope)), drawing(bench.session.drawing()) {}

  template <class State>
  std::optional<Transition> frame(State& tool, const Interaction& in) {
    // Each call is one frame: the tool's widget sees this interaction and paints into the bench's
    // recording. A transition comes back only when the tool finishes something.
    return widget(tool, Frame{drawing, in, bench.recording, bench.style});
  }
  // The blocks the edits made (the sample's highest is b5).
  std::vector<const Block*> new_blocks() const {
    std::vector<const Block*> out;
    // Looks up ids 6 to 19 in the predicted document, so only blocks the test made are found, at
    // most fourteen.
    for (std::uint32_t id = 6; id < 20; ++id) {
      if (const Block* b = bench.session.predicted().block(BlockId{id})) out.push_back(b);
    }
    return out;
  }
};

TEST(NewBlockTool, ADragCreatesABlockOnlyWhenLargeEnough) {
  struct Case {
    float w, h;
    bool made;
  };
  // The limits are 16 wide and 60 tall: 15 or 59 fails. A drag up and left of the same size still
  // succeeds, so size goes by magnitude. A NaN width never passes.
  for (const Case& c : {Case{16.0f, 60.0f, true}, Case{15.0f, 60.0f, false}, Case{16.0f, 59.0f, false},
                        Case{-16.0f, -60.0f, true}, Case{NaN, 60.0f, false}}) {
    Canvas canvas;
    NewBlock tool;
    // DragStart yields nothing and moves the tool to Pressed.
    EXPECT_FALSE(canvas.frame(tool, at(PointerKind::DragStart, 300.0f, 300.0f)));
    EXPECT_TRUE(std::holds_alternative<create::new_block::Pressed>(tool.phase));
    EXPECT_FALSE(canvas.frame(tool, at(PointerKind::Drag, 300.0f + c.w, 300.0f + c.h)));
    const std::optional<Transition> made = canvas.frame(tool, at(PointerKind::DragEnd, 300.0f + c.w, 300.0f + c.h));
    EXPECT_EQ(made.has_value(), c.made) << c.w << " x " << c.h;
    EXPECT_EQ(canvas.new_blocks().size(), c.made ? 1u : 0u) << c.w << " x " << c.h;
    // Made or not, the tool ends back in Ready, ready for another block.
    EXPECT_TRUE(std::holds_alternative<create::new_block::Ready>(tool.phase));
    if (made) {
      // Straight into naming the new block.
      ASSERT_TRUE(made->tool() && made->tool()->is<RenameTitle>());
      const auto& naming = std::get<RenameTitle>(made->tool()->value);
      EXPECT_EQ(naming.kind, ShapeKind::Block);
      // The new block's id lies above the sample's highest, b5.
      EXPECT_GE(naming.id, 6u);
      EXPECT_TRUE(naming.text.has_value());
    }
  }
}

TEST(NewBlockTool, TwoClicksTooCloseKeepTheCornerFollowingThePointer) {
  Canvas canvas;
  NewBlock tool;
  EXPECT_FALSE(canvas.frame(tool, at(PointerKind::Click, 300.0f, 300.0f)));
  // The first click puts both corners at the click point.
  EXPECT_EQ(tool.phase, NewBlock::Phase{(create::new_block::FirstCorner{{300.0f, 300.0f}, {300.0f, 300.0f}})});
  // A second click only 30 by 30 away is too small for a block. It just becomes the moving corner
  // b, with a kept, and nothing is made.
  EXPECT_FALSE(canvas.frame(tool, at(PointerKind::Click, 330.0f, 330.0f)));
  EXPECT_EQ(tool.phase, NewBlock::Phase{(create::new_block::FirstCorner{{300.0f, 300.0f}, {330.0f, 330.0f}})});
  // Hovering moves b too, so the corner follows the pointer between clicks.
  EXPECT_FALSE(canvas.frame(tool, at(PointerKind::Hover, 400.0f, 420.0f)));
  EXPECT_EQ(std::get<create::new_block::FirstCorner>(tool.phase).b, (geom::Pos2{400.0f, 420.0f}));
  EXPECT_TRUE(canvas.new_blocks().empty());

  // A click at (420, 420) spans 120 by 120 from a, which is enough.
  const std::optional<Transition> made = canvas.frame(tool, at(PointerKind::Click, 420.0f, 420.0f));
  ASSERT_TRUE(made);
  EXPECT_EQ(canvas.new_blocks().size(), 1u);
  EXPECT_TRUE(std::holds_alternative<create::new_block::Ready>(tool.phase));
}

TEST(NewBlockTool, CancelReturnsToReady) {
  Canvas canvas;
  NewBlock tool;
  canvas.frame(tool, at(PointerKind::Click, 300.0f, 300.0f));
  Interaction cancel = at(PointerKind::Click, 600.0f, 600.0f);
  // The cancel flag drops the pending first corner, even on a click that would otherwise act.
  cancel.cancel = true;
  EXPECT_FALSE(canvas.frame(tool, cancel));
  EXPECT_TRUE(std::holds_alternative<create::new_block::Ready>(tool.phase));
  EXPECT_TRUE(canvas.new_blocks().empty());
}

TEST(NewBlockTool, TheRubberRectangleSpansBothCorners) {
  Canvas canvas;
  NewBlock tool;
  canvas.frame(tool, at(PointerKind::DragStart, 300.0f, 300.0f));
  // Records how many paint ops exist so far, to show that the drag frame adds at least one.
  const std::size_t before = canvas.bench.recording.ops().size();
  canvas.frame(tool, at(PointerKind::Drag, 240.0f, 390.0f));
  const auto& ops = canvas.bench.recording.ops();
  ASSERT_GT(ops.size(), before);
  const auto* rubber = std::get_if<paint::Rect>(&ops.back());
  ASSERT_NE(rubber, nullptr);
  // Dragging from (300, 300) to (240, 390) gives min (240, 300) and max (300, 390): each axis is
  // ordered on its own.
  EXPECT_EQ(rubber->rect, (geom::Rect{{240.0f, 300.0f}, {300.0f, 390.0f}}));
  EXPECT_EQ(canvas.bench.recording.pointer_hint(), pointer_hint::CREATE);
}

TEST(NewAreaTool, ADragCreatesAnAreaOnlyWhenLargeEnough) {
  struct Case {
    float w, h;
    bool made;
  };
  // Areas need 16 on both axes; one short on either fails.
  for (const Case& c : {Case{16.0f, 16.0f, true}, Case{16.0f, 15.0f, false}, Case{15.0f, 16.0f, false}}) {
    Canvas canvas;
    NewArea tool;
    canvas.frame(tool, at(PointerKind::DragStart, 300.0f, 300.0f));
    const std::optional<Transition> made = canvas.frame(tool, at(PointerKind::DragEnd, 300.0f + c.w, 300.0f + c.h));
    EXPECT_EQ(made.has_value(), c.made) << c.w << " x " << c.h;
    // An empty op list in the session means nothing was authored.
    EXPECT_EQ(canvas.bench.session.ops().empty(), !c.made);
    EXPECT_TRUE(std::holds_alternative<create::new_area::Ready>(tool.phase));
    if (made) {
      ASSERT_TRUE(made->tool() && made->tool()->is<RenameTitle>());
      EXPECT_EQ(std::get<RenameTitle>(made->tool()->value).kind, ShapeKind::Area);
    }
  }
}

TEST(AddPinTool, AClickStampsAPinWhereItLanded) {
  Canvas canvas;
  create::AddPin tool;
  EXPECT_FALSE(canvas.frame(tool, at(PointerKind::Hover, 140.0f, 75.0f)));
  EXPECT_EQ(canvas.bench.recording.pointer_hint(), pointer_hint::CREATE);
  const std::optional<Transition> click = canvas.frame(tool, at(PointerKind::Click, 140.0f, 75.0f));
  ASSERT_TRUE(click && click->action());
  // The click becomes a Stamp action of kind 2 at the raw click point. Snapping is left to stamp.
  EXPECT_EQ(*click->action(), Action{(action::Stamp{2, {140.0f, 75.0f}})});
}

TEST(Stamp, SnapsToTheNearestGridPointWithSaturation) {
  // The saturation bounds are the grid step 15 times the int32 limits.
  const float top = 15.0f * 2147483647.0f;
  const float bottom = 15.0f * -2147483648.0f;
  struct Case {
    geom::Pos2 at, snapped;
  };
  // Snapping goes to the nearest multiple of 15. 22 gives 15 (1.47 rounds to 1) and 8 gives 15
  // (0.53 rounds to 1). ±7.5 rounds away from zero to ±15, and 7.4 rounds to 0.
  for (const Case& c : {Case{{22.0f, 8.0f}, {15.0f, 15.0f}}, Case{{-7.5f, 7.5f}, {-15.0f, 15.0f}},
                        Case{{7.4f, -7.4f}, {0.0f, 0.0f}}, Case{{NaN, NaN}, {0.0f, 0.0f}},
                        Case{{INF, -INF}, {top, bottom}}, Case{{1e30f, -1e30f}, {top, bottom}}}) {
    EXPECT_EQ(create::snapped(c.at), c.snapped) << c.at.x << ", " << c.at.y;
  }
}

TEST(Stamp, EachKindMakesItsThingAndNamesIt) {
  {
    Canvas canvas;
    // Kind 0 at (22, 8) snaps to grid (1, 1) and makes a block there.
    const ScriptedApply applied = create::stamp(canvas.drawing, 0, {22.0f, 8.0f});
    ASSERT_EQ(canvas.new_blocks().size(), 1u);
    // Grid (1, 1), 8 × 16 steps: (15, 15) to (135, 255).
    EXPECT_EQ(canvas.new_blocks()[0]->rect, (GridRect{{1, 1}, {8, 16}}));
    ASSERT_TRUE(applied.tool() && applied.tool()->is<RenameTitle>());
  }
  {
    Canvas canvas;
    // Kind 1 makes area 1 at the same grid point, 20 by 14 steps, and names it at once.
    const ScriptedApply applied = create::stamp(canvas.drawing, 1, {22.0f, 8.0f});
    const doc::Area* area = canvas.bench.session.predicted().area(doc::AreaId{1});
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->rect, (GridRect{{1, 1}, {20, 14}}));
    ASSERT_TRUE(applied.tool() && applied.tool()->is<RenameTitle>());
    EXPECT_EQ(std::get<RenameTitle>(applied.tool()->value).kind, ShapeKind::Area);
  }
  {
    // A port of the top level: its name opens at once, numbered after the
    // highest "Port N" of the scope.
    Canvas canvas;
    // The port takes pin id 8, the next after the sample's pins.
    const ScriptedApply applied = create::stamp(canvas.drawing, 3, {22.0f, 8.0f});
    const Pin* port = canvas.bench.session.predicted().pin(PinId{8});
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->rect, (GridRect{{1, 1}, {8, 2}}));
    EXPECT_EQ(port->name, "Port 1");
    ASSERT_TRUE(applied.tool() && applied.tool()->is<RenamePin>());
    EXPECT_EQ(std::get<RenamePin>(applied.tool()->value), (RenamePin{"Port 1", PinId{8}, false}));
  }
  {
    Canvas canvas;
    // Kind 6 makes text 2 and opens its text box at the text's grid position times 15.
    const ScriptedApply applied = create::stamp(canvas.drawing, 6, {22.0f, 8.0f});
    const doc::Text* text = canvas.bench.session.predicted().text(doc::TextId{2});
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(applied.tool() && applied.tool()->is<create::EditTextBox>());
    const auto& editing = std::get<create::EditTextBox>(applied.tool()->value);
    EXPECT_EQ(editing.id, doc::TextId{2});
    EXPECT_EQ(editing.position, (geom::Pos2{15.0f * static_cast<float>(text->pos.x),
                                            15.0f * static_cast<float>(text->pos.y)}));
  }
}

TEST(Stamp, APinLandsOnTheSlotMarkerUnderThePoint) {
  // b1 (0, 0)-(120, 105) has p1 on its West row 0: row 1's marker stands
  // 15 outside its left edge, 75 down.
  {
    Canvas canvas;
    // (-10, 70) is 5 from the marker at (-15, 75) on each axis, so a new pin 8 lands in b1's West
    // slot 1.
    const ScriptedApply applied = create::stamp(canvas.drawing, 2, {-10.0f, 70.0f});
    const Pin* pin = canvas.bench.session.predicted().pin(PinId{8});
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->owner, BlockId{1});
    EXPECT_EQ(pin->slot, (PinSlot{PinSide::West, 1}));
    ASSERT_TRUE(applied.tool() && applied.tool()->is<RenamePin>());
    EXPECT_EQ(std::get<RenamePin>(applied.tool()->value).pin, PinId{8});
  }
  // A point 15 from that marker along either axis makes nothing, and no op is authored.
  for (geom::Pos2 off : {geom::Pos2{0.0f, 75.0f}, geom::Pos2{-15.0f, 90.0f}}) {
    Canvas canvas;
    EXPECT_TRUE(create::stamp(canvas.drawing, 2, off).is_stay());
    EXPECT_TRUE(canvas.bench.session.ops().empty());
  }
}

TEST(Stamp, StaysOrSelectsWhereNothingCanBeMade) {
  {
    // A port in a locked scope: the select tool, nothing authored.
    Canvas canvas({BlockId{3}});
    const ScriptedApply applied = create::stamp(canvas.drawing, 3, {22.0f, 8.0f});
    ASSERT_TRUE(applied.tool());
    EXPECT_TRUE(applied.tool()->is<select::SelectTool>());
    EXPECT_TRUE(canvas.bench.session.ops().empty());
  }
  // A pin off every marker, and kinds that stamp nothing.
  for (std::uint8_t kind : {2, 4, 5, 7, 15, 22, 27, 255}) {
    Canvas canvas;
    EXPECT_TRUE(create::stamp(canvas.drawing, kind, {900.0f, 900.0f}).is_stay()) << int{kind};
    EXPECT_TRUE(canvas.bench.session.ops().empty()) << int{kind};
  }
}

TEST(Stamp, PointsThatAreNotNumbersNeverCrash) {
  // Only requirement: each kind returns either a stay or a tool, never anything else and never a
  // crash.
  for (geom::Pos2 p : {geom::Pos2{NaN, NaN}, geom::Pos2{INF, -INF}, geom::Pos2{-INF, 1e30f}}) {
    for (std::uint8_t kind : {0, 1, 2, 3, 6}) {
      Canvas canvas;
      const ScriptedApply applied = create::stamp(canvas.drawing, kind, p);
      EXPECT_TRUE(applied.is_stay() || applied.tool()) << int{kind};
    }
  }
}

}  // namespace
}  // namespace tavrendol::tools
