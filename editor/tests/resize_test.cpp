/*
 * Checks edit::resize, which takes a document view, a resize target and a rectangle in canvas
 * pixels, and pushes into a CommitBuilder only the updates that differ from what is stored. Blocks
 * snap to grid units of 15 px and slide their pins up when shrunk, ports, text boxes and areas
 * snap their own fields, images keep pixel values, and icons are fitted to their block. A missing
 * target or an unchanged shape pushes nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "edit_fixture.hpp"
#include "editor/edit/resize.hpp"
#include "editor/tests/records.hpp"

namespace tavrendol::editor::edit_testing {
namespace resize_cases {

using testing::px;
namespace geometry = edit;
namespace target = geometry::resize_target;
using geom::Rect;

// A fixed hash, so the icon in the built block and the icon in an expected update compare equal.
AssetHash some_asset() {
  AssetHash h;
  h.bytes[5] = 1;
  return h;
}

// The expected op that moves pin `pin` to `offset` on `side` of its block.
OpCodes slot_of(std::uint32_t pin, PinSide side, std::uint32_t offset) {
  return updated<PinOp>(pin, pin_update::Slot{PinSlot{side, offset}});
}

// Block b1, 6 × `height` grid units at the origin, with pins p1, p2, … at
// the given slots, and optionally an icon 30 × 30 at (30, 100).
Viewed block_with(std::uint32_t height, std::vector<PinSlot> slots, bool icon) {
  // Pins take ids 1, 2, … in slot order, all on block 1 and with empty names.
  std::vector<OpCodes> ops = {created<BlockOp>(1, with<Block>([&](Block& b) {
    b.rect = {{0, 0}, {6, height}};
    if (icon) b.icon = Icon{some_asset(), screen_rect(30, 100, 30, 30)};
  }))};
  for (std::uint32_t i = 0; i < slots.size(); ++i) ops.push_back(created<PinOp>(i + 1, pin_named(1, "", slots[i])));
  return viewed(std::move(ops));
}

// Shrinking moves every pin up by the same number of rows, and the pin nearest the top limits that
// shift. With pins at 1 and 5, both move up 1, to 0 and 4: the pin at 1 cannot go above row 0, so
// the shift stops there even though 4 is still past row 3. The icon's y goes from 100 to 47.5,
// half of the 105 px the block lost.
TEST(ResizeBlock, SlidesThePinsUpAsFarAsTheLowestAllowsThenStoresTheRectangleAndTheIcon) {
  struct Case {
    const char* name;
    std::uint32_t height;
    std::vector<PinSlot> slots;
    bool icon;
    Rect to;
    std::vector<OpCodes> pushed;
  };
  const PinSide W = PinSide::West;
  const PinSide E = PinSide::East;
  // 13 units (195 px) hold rows 0 to 3.
  const Rect shorter{{0, 0}, {90, 195}};
  // Block b1's current size, 6 × 20 units; as a target it pushes no Rect update, and pins move
  // only when they lie below the last row.
  const Rect own{{0, 0}, {90, 300}};
  const std::vector<Case> cases = {
      {"pins at 1 and 5 into rows 0 to 3: by 1, not 2", 20, {{W, 1}, {E, 5}}, true, shorter,
       {slot_of(1, W, 0), slot_of(2, E, 4), updated<BlockOp>(1, block_update::Rect{{{0, 0}, {6, 13}}}),
        updated<BlockOp>(1, block_update::Icon{Icon{some_asset(), screen_rect(30, 47.5, 30, 30)}})}},
      {"the lowest pin at row 0 holds them all", 20, {{W, 0}, {E, 5}}, false, shorter,
       {updated<BlockOp>(1, block_update::Rect{{{0, 0}, {6, 13}}})}},
      {"its own rectangle with every pin in place", 20, {{W, 0}, {E, 5}}, true, own, {}},
      {"its own rectangle with pins below the last row", 20, {{W, 2}, {E, 9}}, false, own,
       {slot_of(1, W, 0), slot_of(2, E, 7)}},
      {"corners given the other way round", 20, {}, false, Rect{{90, 195}, {0, 0}},
       {updated<BlockOp>(1, block_update::Rect{{{0, 0}, {6, 13}}})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Viewed v = block_with(c.height, c.slots, c.icon);
    CommitBuilder builder("");
    geometry::resize(v.view(), target::Block{BlockId{1}}, c.to, builder);
    EXPECT_EQ(builder.ops, c.pushed);
  }
}

// Block 1 is 4 × 4 units (60 px) with a 20 px icon at (15, 15); block 2 has no icon, so its icon
// target has nothing to update.
TEST(Resize, StoresEachKindInItsOwnForm) {
  const Viewed v = viewed({
      created<BlockOp>(1, with<Block>([](Block& b) {
        b.rect = {{0, 0}, {4, 4}};
        b.icon = Icon{some_asset(), screen_rect(15, 15, 20, 20)};
      })),
      created<BlockOp>(2, block_at(0, 10, 0, 4, 4)),
      created<PinOp>(1, pin_named(0, "port", {}, GridRect{{3, 4}, {5, 2}})),
      created<PinOp>(2, pin_named(0, "tall", {}, GridRect{{2, 4}, {2, 3}})),
      created<TextOp>(1, with<Text>([](Text& t) { t.pos = {1, 1}; })),
      created<TextOp>(2, with<Text>([](Text& t) {
        t.pos = {1, 2};
        t.width = 1;
      })),
      created<AreaOp>(1, with<Area>([](Area& a) { a.rect = {{0, 0}, {3, 3}}; })),
      created<ImageOp>(1, with<Image>([](Image& i) { i.rect = screen_rect(0, 0, 10, 10); })),
  });
  struct Case {
    const char* name;
    geometry::ResizeTarget what;
    Rect to;
    std::vector<OpCodes> pushed;
  };
  // Text and area corners round to the nearest 15 px unit. The area's corners (14, 16) and (46,
  // 74) give position (1, 1) and size 32 × 58 px, which rounds to 2 × 4. A text box's height is
  // never stored. Both ports keep y 4 and come out 2 units tall. The 120 × 20 icon is centred on
  // its 60 px block at x −30, and it moves up from y 50 to 40 so that its bottom meets 60.
  const std::vector<Case> cases = {
      {"a port 37 px wide: width 2, height 2, its row kept", target::Port{PinId{1}}, {{30.4f, 999}, {67.4f, 1000}},
       {updated<PinOp>(1, pin_update::Rect{{{2, 4}, {2, 2}}})}},
      {"a port already that wide but taller", target::Port{PinId{2}}, {{30, 0}, {60, 0}},
       {updated<PinOp>(2, pin_update::Rect{{{2, 4}, {2, 2}}})}},
      {"a port dragged inside out: width 0", target::Port{PinId{1}}, {{45, 0}, {0, 0}},
       {updated<PinOp>(1, pin_update::Rect{{{3, 4}, {0, 2}}})}},
      {"a text box 5 px wide: width 1", target::Text{TextId{1}}, {{15, 30}, {20, 100}},
       {updated<TextOp>(1, text_update::Pos{{1, 2}}), updated<TextOp>(1, text_update::Width{1})}},
      {"a text box as it is; its height is its content's", target::Text{TextId{2}}, {{15, 30}, {20, 900}}, {}},
      {"an area", target::Area{AreaId{1}}, {{46, 74}, {14, 16}},
       {updated<AreaOp>(1, area_update::Rect{{{1, 1}, {2, 4}}})}},
      {"an area as it is", target::Area{AreaId{1}}, {{0, 0}, {45, 45}}, {}},
      {"an image, off the grid", target::Image{ImageId{1}}, {{1.25f, 2.5f}, {11.75f, 20}},
       {updated<ImageOp>(1, image_update::Rect{screen_rect(1.25, 2.5, 10.5, 17.5)})}},
      {"an icon larger than its block: centred across, pushed in down", target::Icon{BlockId{1}},
       {{-50, 50}, {70, 70}}, {updated<BlockOp>(1, block_update::Icon{Icon{some_asset(), screen_rect(-30, 40, 120, 20)}})}},
      {"an icon as it is", target::Icon{BlockId{1}}, {{15, 15}, {35, 35}}, {}},
      {"a block without an icon", target::Icon{BlockId{2}}, {{150, 0}, {160, 10}}, {}},
      {"a missing block", target::Block{BlockId{9}}, {{0, 0}, {60, 60}}, {}},
      {"a missing pin", target::Port{PinId{9}}, {{0, 0}, {60, 60}}, {}},
      {"a missing text", target::Text{TextId{9}}, {{0, 0}, {60, 60}}, {}},
      {"a missing area", target::Area{AreaId{9}}, {{0, 0}, {60, 60}}, {}},
      {"a missing image", target::Image{ImageId{9}}, {{0, 0}, {60, 60}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommitBuilder builder("");
    geometry::resize(v.view(), c.what, c.to, builder);
    EXPECT_EQ(builder.ops, c.pushed);
  }
}

}  // namespace
}  // namespace tavrendol::editor::edit_testing
