/*
 * Checks the edit functions that move shapes: move_shape drags one shape by pixels, move_group
 * drags a selection, translate applies a MoveDelta to a document and fit_inside keeps an icon
 * rectangle within its block. Most cases build a document from create ops with viewed, run the
 * edit into a fresh CommitBuilder and compare the update ops it pushed. An empty list means the
 * move was refused or came to nothing. Grid shapes round pixel drags to 15 pixel units, images
 * move by pixels, and icons move by pixels alone or snap in a group, staying within their block.
 * The group test also checks how routes to moved pins are rewritten.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "edit_fixture.hpp"
#include "editor/edit/move.hpp"
#include "editor/tests/records.hpp"

namespace tavrendol::editor::edit_testing {
namespace move_cases {

namespace geometry = edit;
using geometry::MoveDelta;
using model::ShapeId;
using model::ShapeKind;

// Shape ids pair a kind with the id the shape's create op used.
ShapeId block_shape(std::uint32_t id) { return {ShapeKind::Block, id}; }
ShapeId port_shape(std::uint32_t id) { return {ShapeKind::Port, id}; }
ShapeId icon_shape(std::uint32_t id) { return {ShapeKind::Icon, id}; }
ShapeId image_shape(std::uint32_t id) { return {ShapeKind::Image, id}; }

// The op a move must push for block id: a rect update carrying its new grid rectangle.
OpCodes block_rect(std::uint32_t id, GridRect rect) { return updated<BlockOp>(id, block_update::Rect{rect}); }

AssetHash some_asset() {
  AssetHash h;
  h.bytes[0] = 7;
  return h;
}

// The op expected for a moved icon: a block update that replaces the icon with the same asset at
// rect.
OpCodes icon_at(std::uint32_t block, ScreenRect rect) {
  return updated<BlockOp>(block, block_update::Icon{Icon{some_asset(), rect}});
}

// The outermost scope: b1 and b2 side by side, b4 already overlapping b5
// with b7 just right of them, the port p1 under b1, and b6 inside b2 (a
// scope of its own) right under b1.
Viewed siblings() {
  return viewed({
      created<BlockOp>(1, block_at(0, 0, 0, 4, 4)),
      created<BlockOp>(2, block_at(0, 10, 0, 4, 4)),
      created<BlockOp>(4, block_at(0, 30, 0, 4, 4)),
      created<BlockOp>(5, block_at(0, 32, 2, 4, 4)),
      created<BlockOp>(7, block_at(0, 38, 0, 4, 4)),
      created<BlockOp>(6, block_at(2, 0, 6, 4, 4)),
      created<PinOp>(1, pin_named(0, "in", {}, GridRect{{0, 10}, {4, 2}})),
  });
}

TEST(MoveShape, RefusesAnOverlapWithABlockOrPortOfItsScopeAndExemptsAStandingOneOnlyInAGroup) {
  enum Mode { Single, Group };
  struct Case {
    const char* name;
    Mode mode;
    std::vector<ShapeId> shapes;
    float dx, dy;
    std::vector<OpCodes> pushed;
  };
  // 90 pixels is 6 units, so b1 spans 6 to 10 and only touches b2 at 10, while 105 is 7 units and
  // overlaps it. Moving down by 90 puts b1 over b6, which is in another scope and is allowed; 105
  // reaches the port at y 10. b4 moved by 15 stays over b5, which is refused alone and exempt in a
  // group. Moved by 75 it also reaches b7 at 38 and is refused.
  const std::vector<Case> cases = {
      {"touching a sibling's edge", Single, {block_shape(1)}, 90, 0, {block_rect(1, {{6, 0}, {4, 4}})}},
      {"onto a sibling", Single, {block_shape(1)}, 105, 0, {}},
      {"onto a sibling, as a group of one", Group, {block_shape(1)}, 105, 0, {}},
      {"onto a block of another scope", Single, {block_shape(1)}, 0, 90, {block_rect(1, {{0, 6}, {4, 4}})}},
      {"onto a port of the scope", Single, {block_shape(1)}, 0, 105, {}},
      {"onto a port of the scope, in a group", Group, {block_shape(1)}, 0, 105, {}},
      {"a port onto a block", Single, {port_shape(1)}, 0, -150, {}},
      {"still over the block it overlaps", Single, {block_shape(4)}, 15, 0, {}},
      {"still over the block it overlaps, in a group", Group, {block_shape(4)}, 15, 0,
       {block_rect(4, {{31, 0}, {4, 4}})}},
      {"an exempt overlap and a new one", Group, {block_shape(4)}, 75, 0, {}},
      {"onto the old place of a block moved along", Group, {block_shape(1), block_shape(2)}, 105, 0,
       {block_rect(1, {{7, 0}, {4, 4}}), block_rect(2, {{17, 0}, {4, 4}})}},
      {"less than half a grid unit", Single, {block_shape(1)}, 7.4f, -7.4f, {}},
      {"a missing block", Single, {block_shape(9)}, 15, 0, {}},
  };
  const Viewed v = siblings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommitBuilder builder("");
    if (c.mode == Single) {
      ASSERT_EQ(c.shapes.size(), 1u);
      geometry::move_shape(v.view(), c.shapes.front(), builder, c.dx, c.dy);
    } else {
      // The overlap test sees group members at their new places, so b1 may land on b2's old cells
      // because b2 moves along to 17.
      geometry::move_group(v.view(), c.shapes, builder, c.dx, c.dy);
    }
    // No op at all is pushed when the move is refused, rounds to zero units (7.4 pixels is under
    // half of 15) or names a missing shape.
    EXPECT_EQ(builder.ops, c.pushed);
  }
}

TEST(MoveShape, TextsAreasAndImagesLieOverAnything) {
  Viewed v = viewed({
      created<BlockOp>(1, block_at(0, 0, 0, 4, 4)),
      created<TextOp>(1, with<Text>([](Text& t) { t.pos = {10, 0}; })),
      created<AreaOp>(1, with<Area>([](Area& a) { a.rect = {{10, 10}, {2, 2}}; })),
      created<ImageOp>(1, with<Image>([](Image& i) { i.rect = screen_rect(150, 150, 30, 30); })),
  });
  CommitBuilder builder("");
  // The text at (10, 0) moves 10 units left onto b1, and the area does the same. The image moves
  // 140 pixels from (150, 150) to (10, 10), inside b1's 0 to 60. Each move is still pushed.
  geometry::move_shape(v.view(), {ShapeKind::Text, 1}, builder, -150, 0);
  geometry::move_shape(v.view(), {ShapeKind::Area, 1}, builder, -150, -150);
  geometry::move_shape(v.view(), image_shape(1), builder, -140, -140);
  EXPECT_EQ(builder.ops, (std::vector<OpCodes>{
                             updated<TextOp>(1, text_update::Pos{{0, 0}}),
                             updated<AreaOp>(1, area_update::Rect{{{0, 0}, {2, 2}}}),
                             updated<ImageOp>(1, image_update::Rect{screen_rect(10, 10, 30, 30)}),
                         }));
}

TEST(Translate, MovesEachKindByItsOwnPartOfTheDelta) {
  Viewed v = viewed({
      created<BlockOp>(1, block_at(0, 2, 3, 4, 4)),
      created<PinOp>(1, pin_named(0, "p", {}, GridRect{{5, 6}, {3, 2}})),
      created<TextOp>(1, with<Text>([](Text& t) { t.pos = {-1, -2}; })),
      created<AreaOp>(1, with<Area>([](Area& a) { a.rect = {{0, 0}, {9, 9}}; })),
      created<ImageOp>(1, with<Image>([](Image& i) { i.rect = screen_rect(1.5, 2.5, 40, 30); })),
      created<BlockOp>(2, with<Block>([](Block& b) {
        b.rect = {{100, 100}, {2, 2}};
        b.icon = Icon{some_asset(), screen_rect(0, 0, 10, 10)};
      })),
  });
  struct Case {
    const char* name;
    ShapeKind kind;
    std::uint32_t id;
    MoveDelta delta;
    std::vector<OpCodes> pushed;
  };
  // Grid kinds add the integer part and ignore the pixel part; images do the reverse, so (1.5,
  // 2.5) + (0.5, -0.5) lands at (2, 2). Whichever part a kind reads, zero there pushes nothing.
  // Sums past int32 saturate: x 2 + INT32_MAX stays INT32_MAX, and y 3 + INT32_MIN becomes
  // INT32_MIN + 3. A block with an icon uses both parts.
  const std::vector<Case> cases = {
      {"block by grid", ShapeKind::Block, 1, {{1, -1}, {99, 99}}, {block_rect(1, {{3, 2}, {4, 4}})}},
      {"block at its limit saturates", ShapeKind::Block, 1, {{INT32_MAX, INT32_MIN}, {0, 0}},
       {block_rect(1, {{INT32_MAX, INT32_MIN + 3}, {4, 4}})}},
      {"port by grid", ShapeKind::Port, 1, {{-5, 0}, {0, 0}},
       {updated<PinOp>(1, pin_update::Rect{{{0, 6}, {3, 2}}})}},
      {"text by grid", ShapeKind::Text, 1, {{1, 2}, {0, 0}}, {updated<TextOp>(1, text_update::Pos{{0, 0}})}},
      {"area by grid", ShapeKind::Area, 1, {{0, 3}, {0, 0}}, {updated<AreaOp>(1, area_update::Rect{{{0, 3}, {9, 9}}})}},
      {"image by pixels only", ShapeKind::Image, 1, {{5, 5}, {0.5f, -0.5f}},
       {updated<ImageOp>(1, image_update::Rect{screen_rect(2, 2, 40, 30)})}},
      {"grid shapes ignore pixels", ShapeKind::Text, 1, {{0, 0}, {15, 15}}, {}},
      {"an image ignores the grid", ShapeKind::Image, 1, {{3, 3}, {0, 0}}, {}},
      // Carried with the block, the icon is not held inside it.
      {"a block with an icon", ShapeKind::Block, 2, {{1, 0}, {15, 300}},
       {block_rect(2, {{101, 100}, {2, 2}}), icon_at(2, screen_rect(15, 300, 10, 10))}},
      // Alone, it is: the block spans 1500 to 1530 pixels.
      {"an icon alone", ShapeKind::Icon, 2, {{0, 0}, {15, 300}}, {icon_at(2, screen_rect(1500, 1500, 10, 10))}},
      {"a missing block", ShapeKind::Block, 3, {{1, 1}, {1, 1}}, {}},
      {"a missing pin", ShapeKind::Port, 2, {{1, 1}, {1, 1}}, {}},
      {"an icon of a block without one", ShapeKind::Icon, 1, {{1, 1}, {1, 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommitBuilder builder("");
    geometry::translate(v.document, c.kind, c.id, c.delta, builder);
    EXPECT_EQ(builder.ops, c.pushed);
  }
}

// b1 spans 0 to 60 pixels on both axes; its icon 20 × 20 at (15, 15).
Viewed block_with_icon(ScreenRect icon) {
  return viewed({
      created<BlockOp>(1, with<Block>([&](Block& b) {
        b.rect = {{0, 0}, {4, 4}};
        b.icon = Icon{some_asset(), icon};
      })),
      created<ImageOp>(1, with<Image>([](Image& i) { i.rect = screen_rect(0, 0, 8, 8); })),
  });
}

TEST(MoveShape, IconsFollowThePointerAndStayInsideTheirBlock) {
  struct Case {
    const char* name;
    ScreenRect icon;
    bool group;
    std::vector<ShapeId> shapes;
    float dx, dy;
    std::vector<OpCodes> pushed;
  };
  const ScreenRect inside = screen_rect(15, 15, 20, 20);
  const ScreenRect wide = screen_rect(0, 15, 90, 20);
  // 15 + 2^-24 pixels: the float reading rounds it to 15.
  ScreenRect fine = inside;
  fine.top_left.x.raw += 1;
  // Alone the icon moves by exact pixels: (15, 15) + (7.5, -2.25) = (22.5, 12.75). Within b1's 0
  // to 60 its left edge stops at 60 − 20 = 40 and its top at 0, and the 90 wide icon is centred at
  // (60 − 90) / 2 = -15. In a group 22 pixels snaps to one unit, 15, giving 30. Selected together
  // with its block, it moves once, to 30, not twice.
  const std::vector<Case> cases = {
      {"off the grid", inside, false, {icon_shape(1)}, 7.5f, -2.25f, {icon_at(1, screen_rect(22.5, 12.75, 20, 20))}},
      {"stopped at the right edge", inside, false, {icon_shape(1)}, 100, 0, {icon_at(1, screen_rect(40, 15, 20, 20))}},
      {"stopped at the top edge", inside, false, {icon_shape(1)}, 0, -100, {icon_at(1, screen_rect(15, 0, 20, 20))}},
      {"wider than its block: centred", wide, false, {icon_shape(1)}, 7, 0, {icon_at(1, screen_rect(-15, 15, 90, 20))}},
      {"in a group: snapped to the grid", inside, true, {icon_shape(1)}, 22, 0, {icon_at(1, screen_rect(30, 15, 20, 20))}},
      {"with its block: moved once", inside, true, {icon_shape(1), block_shape(1)}, 15, 0,
       {block_rect(1, {{1, 0}, {4, 4}}), icon_at(1, screen_rect(30, 15, 20, 20))}},
      {"a block moved less than half a unit, its icon exact", inside, false, {block_shape(1)}, 7, 0, {}},
      // Not moved at all, so not rounded through single precision either.
      {"a block moved less than half a unit, its icon finer than a float", fine, false, {block_shape(1)}, 7, 0, {}},
      {"an icon dragged by nothing, finer than a float", fine, false, {icon_shape(1)}, 0, 0, {}},
      {"a group moved less than half a unit", fine, true, {block_shape(1), icon_shape(1)}, 7, -7, {}},
      {"an image alone off the grid", inside, false, {image_shape(1)}, 7.25f, 0,
       {updated<ImageOp>(1, image_update::Rect{screen_rect(7.25, 0, 8, 8)})}},
      {"an image in a group on the grid", inside, true, {image_shape(1)}, 7.25f, 8, {
       updated<ImageOp>(1, image_update::Rect{screen_rect(0, 15, 8, 8)})}},
  };
  // The image alone moves by 7.25 exact pixels. In a group 7.25 rounds to 0 units, and 8, over
  // half of 15, rounds to one unit, giving (0, 15).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rebuilds the document so that the icon starts at c.icon.
    const Viewed v = block_with_icon(c.icon);
    CommitBuilder builder("");
    if (c.group) {
      geometry::move_group(v.view(), c.shapes, builder, c.dx, c.dy);
    } else {
      geometry::move_shape(v.view(), c.shapes.front(), builder, c.dx, c.dy);
    }
    EXPECT_EQ(builder.ops, c.pushed);
  }
}

TEST(FitInside, CentresWhatIsTooLongAndPushesBackWhatSticksOut) {
  using geom::Rect;
  const Rect block{{0, 0}, {60, 60}};
  struct Case {
    const char* name;
    Rect icon;
    Rect fitted;
  };
  // The block spans 0 to 60. A rectangle that sticks out is pushed back by its overshoot: x -5 to
  // 15 becomes 0 to 20, and y 50 to 70 becomes 40 to 60. A rectangle at least as long as the block
  // on an axis is centred on that axis: 100 tall gives -20 to 80.
  const std::vector<Case> cases = {
      {"inside", {{10, 10}, {20, 20}}, {{10, 10}, {20, 20}}},
      {"out on the left and bottom", {{-5, 50}, {15, 70}}, {{0, 40}, {20, 60}}},
      {"exactly as wide: centred", {{30, 0}, {90, 10}}, {{0, 0}, {60, 10}}},
      {"taller: centred", {{10, -40}, {20, 60}}, {{10, -20}, {20, 80}}},
      {"NaN stays where it is", {{NAN, 10}, {NAN, 20}}, {{NAN, 10}, {NAN, 20}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect got = geometry::fit_inside(c.icon, block);
    // NaN never equals itself, so this lambda counts two NaNs as the same value.
    auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    EXPECT_TRUE(same(got.min.x, c.fitted.min.x) && same(got.max.x, c.fitted.max.x)) << geom::to_string(got);
    EXPECT_TRUE(same(got.min.y, c.fitted.min.y) && same(got.max.y, c.fitted.max.y)) << geom::to_string(got);
  }
}

// b1 (pins p1 east, p4 inside-only) and b2 (p2) and b3 (p3) on one row; r1
// joins b1 and b2, r2 joins b1 and b3, r3 runs inside b1 from p1 to p4.
Viewed wired() {
  // Makes a waypoint at a grid point; the third argument sets its locked flag.
  auto wp = [](std::int32_t x, std::int32_t y, bool locked = false) { return Waypoint{{x, y}, locked}; };
  return viewed({
      created<BlockOp>(1, block_at(0, 0, 0, 4, 4)),
      created<BlockOp>(2, block_at(0, 10, 0, 4, 4)),
      created<BlockOp>(3, block_at(0, 20, 0, 4, 4)),
      created<PinOp>(1, pin_named(1, "p1", {PinSide::East, 0})),
      created<PinOp>(2, pin_named(2, "p2", {PinSide::West, 0})),
      created<PinOp>(3, pin_named(3, "p3", {PinSide::West, 0})),
      created<PinOp>(4, pin_named(1, "p4", {PinSide::West, 1})),
      created<RouteOp>(1, with<Route>([&](Route& r) {
        r = wire(0, 1, 2);
        r.waypoints = {wp(5, 2), wp(7, 2, true), wp(7, 3)};
      })),
      created<RouteOp>(2, with<Route>([&](Route& r) {
        r = wire(0, 1, 3);
        r.waypoints = {wp(5, 2), wp(12, 2), wp(14, 5), wp(18, 5)};
      })),
      created<RouteOp>(3, with<Route>([&](Route& r) {
        r = wire(1, 1, 4);
        r.waypoints = {wp(1, 1)};
      })),
  });
}

TEST(MoveGroup, WiresBetweenMovedPinsMoveAlongAndWiresToOneLoseTheirApproach) {
  const Viewed v = wired();
  CommitBuilder builder("");
  geometry::move_group(v.view(), std::vector<ShapeId>{block_shape(2), block_shape(1)}, builder, 30, 0);
  // 30 pixels is 2 units. r1 joins two moved pins, so each of its waypoints shifts 2 right and
  // keeps its locked flag. r2 reaches the unmoved b3 and keeps only its last two waypoints,
  // unshifted. r3 lies inside b1 and gets no op. Block updates follow the order in which the
  // shapes were given.
  EXPECT_EQ(builder.ops, (std::vector<OpCodes>{
                             block_rect(2, {{12, 0}, {4, 4}}),
                             block_rect(1, {{2, 0}, {4, 4}}),
                             updated<RouteOp>(1, route_update::Waypoints{{{{7, 2}, false},
                                                                          {{9, 2}, true},
                                                                          {{9, 3}, false}}}),
                             updated<RouteOp>(2, route_update::Waypoints{{{{14, 5}, false}, {{18, 5}, false}}}),
                         }));
  // The edit folds: it is what the gesture will predict.
  refolded(v.document, builder);
}

}  // namespace
}  // namespace tavrendol::editor::edit_testing
