/*
 * Checks BlockShape, a block record plus its pin records, and the free resize helpers beside it,
 * against tables of pixel numbers. In these tables a grid unit is 15 px, pin rows sit 45 px apart,
 * and a block h px high holds slot s when 60 + 45·s ≤ h: 60 and 90 px hold slot 0, 105 px slots 0
 * and 1, 285 px slot 5. Each case builds a Fixture, takes shape() from it and compares one
 * method's answer, naming the case on failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "editor/model/block_shape.hpp"
#include "editor/tests/records.hpp"

namespace tavrendol::editor::model {
namespace block_shape_cases {

using doc::PinId;
using doc::LabelSide;
using doc::PinSide;
using geom::Pos2;
using geom::Rect;
using geom::Vec2;
using testing::block_at;
using testing::grid_rect;
using testing::pin_on;

// Fed in as an offset, a height or an aspect to show each method's fallback: the first row, slot 0
// held, or no snap at all.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A block with pins given as (side, slot), identified 1, 2, 3, … in order.
struct Fixture {
  doc::Block block;
  std::vector<doc::Pin> records;

  Fixture(std::uint32_t height, std::vector<std::pair<PinSide, std::uint32_t>> pins)
      : block(block_at(grid_rect(0, 0, 10, height))) {
    for (auto [side, slot] : pins) records.push_back(pin_on(side, slot));
  }
  // The shape points into block and records, so it is valid only while this Fixture lives and
  // records does not grow; where a case table holds a Fixture by value, the pointers refer to that
  // copy.
  BlockShape shape() const {
    BlockShape s{&block, {}, false};
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Record i becomes PinId i + 1, so a case's first pin is PinId(1), the pin PinDropCandidate
      // drags.
      s.pins.push_back({PinId(static_cast<std::uint32_t>(i + 1)), &records[i]});
    }
    return s;
  }
};

// Each PinLocation pairs a row offset, in 45 px steps, with a side; a row is free on a side when
// no pin of that side holds its slot. With a west pin at slot 0, 105 px drops only {0, West}; at
// 15 px high, East 0 is taken and West 0 alone remains.
TEST(BlockShape, NewPinLocationsAreTheFreeRowsTheHeightHolds) {
  using L = PinLocation;
  const struct {
    const char* name;
    Fixture f;
    std::vector<L> free;
  } cases[] = {
      {"60 px holds slot 0 only", Fixture(4, {}), {{0, PinSide::West}, {0, PinSide::East}}},
      {"90 px still holds slot 0 only", Fixture(6, {}), {{0, PinSide::West}, {0, PinSide::East}}},
      {"105 px holds slots 0 and 1", Fixture(7, {}),
       {{0, PinSide::West}, {0, PinSide::East}, {45, PinSide::West}, {45, PinSide::East}}},
      {"105 px with a west pin at slot 0", Fixture(7, {{PinSide::West, 0}}),
       {{0, PinSide::East}, {45, PinSide::West}, {45, PinSide::East}}},
      {"a block too short for any row still offers slot 0", Fixture(1, {{PinSide::East, 0}}),
       {{0, PinSide::West}}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.f.shape().new_pin_locations(), c.free) << c.name;
}

// y uses the same 45 px offsets: 50 lies nearest slot 1 (45), which pin 2 holds, so the search
// moves to y's side of it, slot 2; 40 lies above 45, giving slot 0. East 130 is nearest slot 3
// (135), taken, so slot 2. The 60 px block has no slot 2 row, hence none.
TEST(BlockShape, PinDropCandidate) {
  // Pin 1 is dragged; pin 2 sits on the west side at slot 1; pin 3 on the
  // east side at slot 3.
  const Fixture tall(10, {{PinSide::West, 0}, {PinSide::West, 1}, {PinSide::East, 3}});
  const Fixture short_block(4, {{PinSide::West, 0}, {PinSide::West, 1}});
  const struct {
    const char* name;
    const Fixture& f;
    PinSide side;
    float y;
    std::optional<std::uint32_t> slot;
  } cases[] = {
      {"y = 50, slot 1 taken: the row beyond, slot 2", tall, PinSide::West, 50, 2},
      {"y = 40, slot 1 taken: the row above, slot 0", tall, PinSide::West, 40, 0},
      {"the dragged pin's own row is free to it", tall, PinSide::West, 2, 0},
      {"the other side's pins do not count", tall, PinSide::East, 95, 2},
      {"east slot 3 taken, y = 130: the row above", tall, PinSide::East, 130, 2},
      {"above the first row: slot 0", tall, PinSide::West, -30, 0},
      {"the row beyond lies below the block: none", short_block, PinSide::West, 50, std::nullopt},
      {"a row at the very bottom edge is offered", Fixture(6, {}), PinSide::West, 90, 2},
      {"NaN offset: the first row", tall, PinSide::East, NaN, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.f.shape().pin_drop_candidate(PinId(1), c.side, c.y), c.slot) << c.name;
  }
}

// The shift is the smaller of how far the highest slot passes the last slot the height holds and
// the lowest slot: slots 2 and 5 at 105 px pass slot 1 by 4, but the lowest is 2, so 2.
TEST(BlockShape, ResizePinShiftAndAnchorsAtAnotherRect) {
  const struct {
    const char* name;
    Fixture f;
    float height;
    std::uint32_t shift;
  } cases[] = {
      {"slots 1 and 5 at 105 px: overflow 4, lowest slot 1", Fixture(20, {{PinSide::West, 1}, {PinSide::East, 5}}),
       105, 1},
      {"slots 2 to 5 at 105 px: two rows up", Fixture(20, {{PinSide::West, 2}, {PinSide::West, 5}}), 105, 2},
      {"slots 0 to 3 at 105 px: nothing moves", Fixture(20, {{PinSide::West, 0}, {PinSide::East, 3}}), 105, 0},
      {"tall enough: nothing moves", Fixture(20, {{PinSide::West, 2}, {PinSide::West, 5}}), 285, 0},
      {"no pins", Fixture(20, {}), 60, 0},
      {"NaN height counts as holding slot 0", Fixture(20, {{PinSide::West, 2}, {PinSide::West, 5}}), NaN, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(c.f.shape().resize_pin_shift(c.height), c.shift) << c.name;

  const Fixture f(20, {{PinSide::West, 1}, {PinSide::East, 5}});
  const BlockShape s = f.shape();
  const Rect shorter{{30, 15}, {180, 120}};  // 105 high: shift 1
  // Pin 1 (west, slot 1) moves up to slot 0: y = top 15 + 30 + 45·0 = 45, x = left 30 − 15.
  EXPECT_EQ(s.anchor_point_with_rect(shorter, PinId(1)), (Pos2{15, 45}));
  // Pin 2 (east, slot 5) moves to slot 4, and sits 15 px right of the right edge at 180.
  EXPECT_EQ(s.anchor_point_with_rect(shorter, PinId(2)), (Pos2{195, 15 + 30 + 45 * 4}));
  EXPECT_EQ(s.anchor_point_with_rect(s.rect(), PinId(2)), (Pos2{165, 30 + 45 * 5})) << "as stored";
  // This fixture has no third record, so PinId(3) has no anchor.
  EXPECT_EQ(s.anchor_point_with_rect(shorter, PinId(3)), std::nullopt);
}

// Moved snaps each edge to the nearest multiple of 15: x 7 gives 0, y 8 gives 15. Resizing keeps
// the corner opposite the dragged one, snaps, then rounds the height to the nearest of 60, 105,
// 150 and so on: 90 becomes 105 and 75 becomes 60. The tables read corner 0 as top-left, 1 as
// top-right and 3 as bottom-right.
TEST(BlockShape, CommittedRectByMode) {
  const Fixture f(7, {});  // (0, 0)–(150, 105)
  using namespace render_mode;
  const struct {
    const char* name;
    model::RenderMode mode;
    Rect rect;
  } cases[] = {
      {"as stored", Normal{}, {{0, 0}, {150, 105}}},
      {"selected: as stored", Selected{true}, {{0, 0}, {150, 105}}},
      {"moved (7, 8): snapped a row down", Moved{{7, 8}}, {{0, 15}, {150, 120}}},
      {"moved: each edge snapped on its own", Moved{{-7.6f, 22.5f}}, {{-15, 30}, {135, 135}}},
      {"corner 0, 90 high: 105, the bottom stays", Resizing{{0, 15}, 0}, {{0, 0}, {150, 105}}},
      {"corner 0, 75 high: 60, the bottom stays", Resizing{{0, 30}, 0}, {{0, 45}, {150, 105}}},
      {"corner 3, 75 high: 60, the top stays", Resizing{{0, -30}, 3}, {{0, 0}, {150, 60}}},
      {"corner 3 by (7, 8): snapped, then 120 → 105", Resizing{{7, 8}, 3}, {{0, 0}, {150, 105}}},
      {"corner 1 widens only by the snap", Resizing{{22, 0}, 1}, {{0, 0}, {165, 105}}},
      {"corner 0 dragged past the fixed corner", Resizing{{200, 200}, 0}, {{150, 90}, {195, 195}}},
  };
  for (const auto& c : cases) EXPECT_EQ(f.shape().committed_rect(c.mode), c.rect) << c.name;
}

// Record accents map one step down onto theme roles: Accent0 to AccentDefault, Accent1 to Accent0,
// Accent8 to Accent7.
TEST(BlockShape, AccentRoleAndTypeAnchor) {
  Fixture f(7, {});
  const struct {
    doc::Role record;
    paint::Role theme;
  } roles[] = {
      {doc::Role::Accent0, paint::Role::AccentDefault},
      {doc::Role::Accent1, paint::Role::Accent0},
      {doc::Role::Accent8, paint::Role::Accent7},
  };
  for (const auto& c : roles) {
    f.block.role = c.record;
    EXPECT_EQ(f.shape().accent_role(), c.theme);
  }
  // The type anchor's x is this offset; its y is the top 0, the middle 52.5 or the bottom 105 of
  // the 105 px block.
  f.block.type_label.offset = testing::px(12.5);
  const struct {
    LabelSide side;
    Pos2 at;
  } anchors[] = {
      {LabelSide::Top, {12.5f, 0}},
      {LabelSide::Center, {12.5f, 52.5f}},
      {LabelSide::Bottom, {12.5f, 105}},
  };
  for (const auto& c : anchors) {
    f.block.type_label.side = c.side;
    EXPECT_EQ(f.shape().type_anchor(), c.at);
  }
}

// The dragged corner is projected onto the diagonal through the fixed corner along aspect 2:1 and
// kept only within the last argument, 6: (102, 53) projects to (102.8, 51.4), about 1.8 away;
// (120, 50) projects to (116, 58), about 8.9 away, so none. Zero width or height gives none.
TEST(ResizeHelpers, SnapResizeAspect) {
  const Rect current{{0, 0}, {100, 50}};
  const struct {
    const char* name;
    std::uint8_t corner;
    Rect proposed;
    float aspect;
    std::optional<Rect> snapped;
  } cases[] = {
      {"near the diagonal: snapped onto it", 3, {{0, 0}, {102, 53}}, 2, Rect{{0, 0}, {102.8f, 51.4f}}},
      {"far from the diagonal: none", 3, {{0, 0}, {120, 50}}, 2, std::nullopt},
      {"on the diagonal from the top-left corner", 0, {{-2, -1}, {100, 50}}, 2, Rect{{-2, -1}, {100, 50}}},
      {"level with the fixed corner across: none", 3, {{0, 0}, {0, 40}}, 2, std::nullopt},
      {"level with the fixed corner down: none", 3, {{0, 0}, {40, 0}}, 2, std::nullopt},
      {"NaN aspect: none", 3, {{0, 0}, {102, 53}}, NaN, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::optional<Rect> got = snap_resize_aspect(current, c.corner, c.proposed, c.aspect, 6.0f);
    // Asserting first guards the dereferences below; the projection is not exact in float, hence
    // the tolerance.
    ASSERT_EQ(got.has_value(), c.snapped.has_value()) << c.name;
    if (!got) continue;
    EXPECT_NEAR(got->min.x, c.snapped->min.x, 1e-3) << c.name;
    EXPECT_NEAR(got->min.y, c.snapped->min.y, 1e-3) << c.name;
    EXPECT_NEAR(got->max.x, c.snapped->max.x, 1e-3) << c.name;
    EXPECT_NEAR(got->max.y, c.snapped->max.y, 1e-3) << c.name;
  }
}

// The delta is trimmed so the dragged corner stays within bounds: corner 3 from (100, 50) by (50,
// −100) stops at (120, −10), a delta of (20, −60). Corner 1 moves the right edge and the top, so
// (30, −30) becomes (20, −10).
TEST(ResizeHelpers, ClampResizeWithinKeepsTheCornerInside) {
  const Rect current{{0, 0}, {100, 50}};
  const Rect bounds{{-10, -10}, {120, 60}};
  const struct {
    std::uint8_t corner;
    Vec2 delta;
    Vec2 kept;
  } cases[] = {
      {3, {50, -100}, {20, -60}},
      {3, {5, 5}, {5, 5}},
      {0, {-50, 20}, {-10, 20}},
      {1, {30, -30}, {20, -10}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clamp_resize_within(current, c.corner, bounds, c.delta.x, c.delta.y), c.kept) << int(c.corner);
  }
}

// The icon moves as far as the block's centre did, then is pushed back inside: for the second case
// the centre goes from (50, 50) to (25, 100), putting the icon at (−15, 60), which is pushed right
// to x 0. An icon wider than the block is centred across it instead.
TEST(ResizeHelpers, IconFollowsTheBlockCentreAndStaysInside) {
  const Rect old_block{{0, 0}, {100, 100}};
  const struct {
    const char* name;
    Rect icon;
    Rect new_block;
    Rect placed;
  } cases[] = {
      {"fits after the shift", {{40, 40}, {60, 60}}, {{20, 20}, {120, 120}}, {{60, 60}, {80, 80}}},
      {"pushed in from the left", {{10, 10}, {30, 30}}, {{0, 0}, {50, 200}}, {{0, 60}, {20, 80}}},
      {"pushed back from the right", {{70, 10}, {90, 30}}, {{0, 0}, {60, 100}}, {{40, 10}, {60, 30}}},
      {"wider than the block: centred across", {{0, 0}, {80, 20}}, {{0, 0}, {60, 100}}, {{-10, 0}, {70, 20}}},
  };
  for (const auto& c : cases) EXPECT_EQ(icon_rect_after_resize(c.icon, old_block, c.new_block), c.placed) << c.name;
}

}  // namespace
}  // namespace tavrendol::editor::model
