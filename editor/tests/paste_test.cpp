/*
 * Tests of pasting a clipboard into a document through the clipboard edit code. sample() builds a
 * nested document, and copied() snapshots a closure of items. paste() runs cb::paste on a copy of
 * the document's allocator and collects any warnings logged under the clipboard target. Comparing
 * that allocator copy with the document's own shows whether any ids were minted. The cases check
 * that a copy gets fresh ids with only its roots shifted and that a cut returns under its own ids
 * only while they are free and only when the key matches. They also cover pins needing an unlocked
 * target block and taking free slots, images moving in canvas units, and inconsistent snapshots
 * being taken as they come.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "edit_fixture.hpp"
#include "editor/edit/clipboard.hpp"
#include "editor/edit/paste.hpp"

namespace tavrendol::editor::edit_testing {
namespace paste_cases {

namespace cb = edit;
using base::CaptureSink;
using base::Level;
using base::ScopedSink;
using cb::Clipboard;
using cb::GridOffset;
using cb::Snapshot;
using doc::Allocator;
using edit::Closure;
using edit::Item;
using edit::ItemKind;
using model::ShapeId;
using model::ShapeKind;

// The document key every cut and paste uses unless a test passes another. A cut pasted under a
// different key mints fresh ids.
constexpr std::uint64_t KEY = 42;

// b1 at (10, 4) with ports p1 (West 0) and p2 (East 0), wired inside by r1
// (label x1), holding b2 and text t1; b3, the unlocked target, with p3 (West
// 0) and p4 (East 0); b4, locked; the top-level port p5 wired to p3 by r2
// (label x2); area a1 and image i1 (at canvas (30, 45)) at the top level.
Viewed sample() {
  // One asset is shared by b1's icon and the image i1, so copying either carries this hash.
  const Asset art = svg_asset("<svg/>");
  Block source = block_at(0, 10, 4, 6, 8);
  // The icon rect is in canvas units. The copy test shows a grid shift of {2, 2} moves it from
  // (160, 70) to (190, 100), 15 units per grid step.
  source.icon = Icon{art.hash(), screen_rect(160, 70, 10, 10)};
  Block locked = block_at(0, 50, 0, 6, 8);
  // b4 is the locked target that root pins must be refused.
  locked.locked = true;
  // r1 runs inside b1 from p1 to p2. Its waypoint is not shifted by a copy, since only roots move.
  Route inner = wire(1, 1, 2);
  inner.waypoints = {{{3, 3}, true}};
  // r2 joins the top-level port p5 to p3 on b3. Moving p5 alone therefore leaves one end behind
  // unless p5 keeps its own ids.
  Route outer = wire(0, 5, 3);
  outer.waypoints = {{{20, 2}, false}};
  return viewed({
      AssetOp{art.hash(), art},
      created<BlockOp>(1, source),
      created<BlockOp>(2, block_at(1, 1, 1, 2, 2)),
      created<BlockOp>(3, block_at(0, 30, 0, 6, 8)),
      created<BlockOp>(4, locked),
      created<PinOp>(1, pin_named(1, "a", {PinSide::West, 0}, GridRect{{0, 2}, {2, 2}})),
      created<PinOp>(2, pin_named(1, "b", {PinSide::East, 0}, GridRect{{4, 2}, {2, 2}})),
      created<PinOp>(3, pin_named(3, "c", {PinSide::West, 0})),
      created<PinOp>(4, pin_named(3, "d", {PinSide::East, 0})),
      created<PinOp>(5, pin_named(0, "port", {PinSide::East, 3}, GridRect{{12, 20}, {2, 2}})),
      created<RouteOp>(1, inner),
      created<RouteOp>(2, outer),
      created<RouteLabelOp>(1, RouteLabel{RouteId{1}, FracVal{5}}),
      created<RouteLabelOp>(2, RouteLabel{RouteId{2}, FracVal{6}}),
      created<TextOp>(1, with<Text>([](Text& t) {
                        // Owned by b1, so the text is a child and keeps its position (2, 5) when
                        // b1 is pasted elsewhere.
                        t.owner = BlockId{1};
                        t.pos = {2, 5};
                      })),
      created<AreaOp>(1, with<Area>([](Area& a) { a.rect = GridRect{{0, 20}, {3, 3}}; })),
      created<ImageOp>(1, Image{BlockId{}, art.hash(), screen_rect(30, 45, 30, 15)}),
  });
}

// The closure pulls in what the items hold. Copying b1 also brings b2, both pins, r1, its label
// and t1.
Clipboard copied(const Viewed& v, const std::vector<Item>& items) {
  return Clipboard::v2(cb::snapshot_of(v.document, Closure::of(v.view(), items)), cb::origin::Copy{});
}

struct Pasted {
  std::vector<ShapeId> roots;
  CommitBuilder builder{""};
  Allocator allocator;
  std::vector<std::string> warnings;
};

Pasted paste(const Viewed& v, const Clipboard& clipboard, std::optional<std::uint32_t> target, GridOffset offset,
             std::uint64_t key = KEY) {
  // Captures events at Warn level while scoped. Every captured event must come from the clipboard
  // target, and its message is kept for comparison.
  CaptureSink sink(Level::Warn);
  ScopedSink scoped(sink);
  Pasted out;
  // A copy of the allocator, so minting ids leaves the document's allocator untouched for later
  // comparison.
  out.allocator = v.document.allocator();
  std::optional<BlockId> t;
  if (target) t = BlockId{*target};
  // Returns the ids of the pasted roots; the new records only appear in out.builder.
  out.roots = cb::paste(v.view(), cb::PasteRequest{t, offset, clipboard, key}, out.allocator, out.builder);
  for (const auto& line : sink.events()) {
    EXPECT_EQ(line.target, cb::CLIPBOARD_TARGET);
    out.warnings.push_back(line.message);
  }
  return out;
}

// Builds the expected warning text, e.g. warning(1, 1, 0, 1) for a port that landed while its one
// wire did not.
std::string warning(int pins, int of_pins, int wires, int of_wires) {
  return "paste landed " + std::to_string(pins) + " of " + std::to_string(of_pins) + " pins and " +
         std::to_string(wires) + " of " + std::to_string(of_wires) +
         " wires: the rest name a boundary or an endpoint that did not travel with them";
}

// A snapshot of one root port (its owner stayed behind).
Clipboard one_port() {
  Snapshot s;
  // Owner 77 names no block in any test document. Slot East 5 shows which slot survives.
  s.pins = {{PinId{9}, pin_named(77, "lone", {PinSide::East, 5}, GridRect{{1, 1}, {2, 2}})}};
  return Clipboard::v2(s, cb::origin::Copy{});
}

// Ids continue after the highest ones in sample(): b5, b6, p6, p7, r3, x3, t2 and a2. Ops come
// grouped by kind as blocks, pins, routes, labels, texts and areas. Only the roots b5 and a2 move
// by {2, 2}: b1 (10, 4) becomes (12, 6) and a1 (0, 20) becomes (2, 22).
TEST(Paste, ACopyLandsUnderFreshIdsWithOnlyItsRootsShifted) {
  Viewed v = sample();
  const Pasted got = paste(v, copied(v, {{ItemKind::Block, 1}, {ItemKind::Area, 1}}), std::nullopt, {2, 2});
  EXPECT_EQ(narrated(got.builder),
            (std::vector<std::string>{"block b5 create", "block b6 create", "pin p6 create", "pin p7 create",
                                      "route r3 create", "route-label x3 create", "text t2 create",
                                      "area a2 create"}));
  EXPECT_EQ(got.roots, (std::vector<ShapeId>{{ShapeKind::Block, 5}, {ShapeKind::Area, 2}}));
  EXPECT_TRUE(got.warnings.empty());

  const Document after = refolded(v.document, got.builder);
  const Block* root = after.block(BlockId{5});
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->parent, BlockId{});
  EXPECT_EQ(root->rect, (GridRect{{12, 6}, {6, 8}}));
  EXPECT_EQ(root->icon.asset, v.document.block(BlockId{1})->icon.asset);
  EXPECT_EQ(root->icon.rect, screen_rect(190, 100, 10, 10));
  EXPECT_EQ(after.block(BlockId{6})->parent, BlockId{5});
  // The child b6 keeps b2's rect (1, 1) unshifted.
  EXPECT_EQ(after.block(BlockId{6})->rect, (GridRect{{1, 1}, {2, 2}}));
  // The pasted pin equals p1 in everything but its owner, its rect included.
  EXPECT_EQ(*after.pin(PinId{6}), with<Pin>([&](Pin& p) {
    p = *v.document.pin(PinId{1});
    p.owner = BlockId{5};
  }));
  const Route* route = after.route(RouteId{3});
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->owner, BlockId{5});
  EXPECT_EQ(route->from, PinId{6});
  EXPECT_EQ(route->to, PinId{7});
  EXPECT_EQ(route->waypoints, v.document.route(RouteId{1})->waypoints);
  EXPECT_EQ(*after.route_label(RouteLabelId{3}), (RouteLabel{RouteId{3}, FracVal{5}}));
  EXPECT_EQ(after.text(TextId{2})->owner, BlockId{5});
  EXPECT_EQ(after.text(TextId{2})->pos, (GridPoint{2, 5}));
  EXPECT_EQ(after.area(AreaId{2})->rect, (GridRect{{2, 22}, {3, 3}}));
  // b5 and b6 took the block counter from 4 to 6.
  EXPECT_EQ(got.allocator.counter<doc::BlockKind>(), 6u);
}

// The cut itself is built into a separate builder, and `without` is the document after it. Pasting
// back into `without` recreates the records under their old ids and leaves the allocator
// unchanged. The shift {-1, 0} puts b1 at (9, 4).
TEST(Paste, ACutComesBackUnderItsOwnIdsOnceAndOnlyIntoItsDocument) {
  Viewed v = sample();
  CommitBuilder cut("");
  const Clipboard clipboard = cb::cut(v.view(), std::vector<Item>{{ItemKind::Block, 1}}, KEY, cut);
  Viewed without(refolded(v.document, cut));

  const Pasted back = paste(without, clipboard, std::nullopt, {-1, 0});
  EXPECT_EQ(narrated(back.builder),
            (std::vector<std::string>{"block b1 create", "block b2 create", "pin p1 create", "pin p2 create",
                                      "route r1 create", "route-label x1 create", "text t1 create"}));
  EXPECT_EQ(back.roots, (std::vector<ShapeId>{{ShapeKind::Block, 1}}));
  EXPECT_EQ(back.allocator, without.document.allocator());
  Viewed restored(refolded(without.document, back.builder));
  EXPECT_EQ(restored.document.block(BlockId{1})->rect.top_left, (GridPoint{9, 4}));

  // The records are back: the same text again, or another document's key,
  // mints fresh identifiers.
  const Pasted again = paste(restored, clipboard, std::nullopt, {0, 0});
  // Once the records are back, their ids are taken, so the same cut mints b5.
  EXPECT_EQ(again.roots, (std::vector<ShapeId>{{ShapeKind::Block, 5}}));
  // The ids are free here, but the key differs, so fresh ids are minted anyway.
  const Pasted elsewhere = paste(without, clipboard, std::nullopt, {0, 0}, KEY + 1);
  EXPECT_EQ(elsewhere.roots, (std::vector<ShapeId>{{ShapeKind::Block, 5}}));
}

// A cut port brings its wire and that wire's label, restored exactly because the ids are kept. A
// copy pasted onto b3 gets fresh ids and drops r2, whose other end p3 did not travel.
TEST(Paste, APortTakesItsWireAlongOnlyUnderItsOwnIds) {
  Viewed v = sample();
  CommitBuilder cut("");
  const Clipboard clipboard = cb::cut(v.view(), std::vector<Item>{{ItemKind::Pin, 5}}, KEY, cut);
  Viewed without(refolded(v.document, cut));
  const Pasted back = paste(without, clipboard, std::nullopt, {0, 0});
  EXPECT_EQ(narrated(back.builder),
            (std::vector<std::string>{"pin p5 create", "route r2 create", "route-label x2 create"}));
  EXPECT_TRUE(back.warnings.empty());
  const Document restored = refolded(without.document, back.builder);
  EXPECT_EQ(*restored.route(RouteId{2}), *v.document.route(RouteId{2}));
  EXPECT_EQ(*restored.pin(PinId{5}), *v.document.pin(PinId{5}));

  // A copy onto a block lands the port but not the wire to the pin that
  // stayed behind, nor that wire's label.
  const Pasted fresh = paste(v, copied(v, {{ItemKind::Pin, 5}}), 3, {0, 0});
  EXPECT_EQ(narrated(fresh.builder), (std::vector<std::string>{"pin p6 create"}));
  EXPECT_EQ(fresh.warnings, (std::vector<std::string>{warning(1, 1, 0, 1)}));
  EXPECT_EQ(fresh.roots, (std::vector<ShapeId>{{ShapeKind::Port, 6}}));
}

// Freshly minted root pins need a target block that exists and is unlocked. Otherwise nothing is
// pushed, no id is minted and the warning counts 0 of 1 pins.
TEST(Paste, FreshRootPinsNeedAnUnlockedTargetBlock) {
  Viewed v = sample();
  struct Case {
    const char* what;
    std::optional<std::uint32_t> target;
  };
  const Case cases[] = {{"top level", std::nullopt}, {"locked", 4}, {"missing", 99}};
  for (const Case& c : cases) {
    const Pasted got = paste(v, one_port(), c.target, {1, 1});
    EXPECT_TRUE(got.builder.ops.empty()) << c.what;
    EXPECT_TRUE(got.roots.empty()) << c.what;
    EXPECT_EQ(got.allocator, v.document.allocator()) << c.what;
    EXPECT_EQ(got.warnings, (std::vector<std::string>{warning(0, 1, 0, 0)})) << c.what;
  }

  // With its own identifiers the port lands at the top level, slot kept.
  Clipboard cut = one_port();
  // A cut origin carrying the document's key lets the pin keep id 9 and land at the top level.
  cut.origin = cb::origin::Cut{KEY};
  const Pasted kept = paste(v, cut, std::nullopt, {1, 1});
  ASSERT_EQ(kept.builder.ops.size(), 1u);
  const auto& op = std::get<PinOp>(kept.builder.ops[0]);
  EXPECT_EQ(op.id, PinId{9});
  const Pin& pin = std::get<Create<Pin>>(op.crud).record;
  EXPECT_EQ(pin.owner, BlockId{});
  EXPECT_EQ(pin.slot, (PinSlot{PinSide::East, 5}));
  // Only the rect is shifted, from (1, 1) by {1, 1}; the slot East 5 is kept as it was.
  EXPECT_EQ(pin.rect.top_left, (GridPoint{2, 2}));
}

// The target b3 holds West 0 and East 0; b5 of height 8 also West 1 and
// East 1.
Viewed crowded() {
  // b3 holds West 0 and East 0. The loop below adds p10 to p13 on b5 at West and East 0 and 1, so
  // the next pin id is 14.
  std::vector<OpCodes> ops = {
      created<BlockOp>(3, block_at(0, 30, 0, 6, 8)),
      created<BlockOp>(5, block_at(0, 40, 0, 6, 8)),
      created<PinOp>(3, pin_named(3, "c", {PinSide::West, 0})),
      created<PinOp>(4, pin_named(3, "d", {PinSide::East, 0})),
  };
  std::uint32_t id = 10;
  for (std::uint32_t offset : {0u, 1u})
    for (PinSide side : {PinSide::West, PinSide::East})
      ops.push_back(created<PinOp>(id++, pin_named(5, "x", {side, offset})));
  return viewed(std::move(ops));
}

// On b3, West 1 is free, so only the pin is created. On b5, West 0 and 1 are taken, so the pin
// goes to West 2 and b5 grows from height 8 to 10. The loop's second half checks that paste_pins
// pushes the same ops as pasting a root port.
TEST(Paste, RootPinsTakeTheFirstFreeSlotAndTheTargetGrowsToFitIt) {
  Viewed v = crowded();
  struct Case {
    std::uint32_t target;
    PinSlot slot;
    std::vector<std::string> ops;
  };
  const std::vector<Case> cases = {
      {3, {PinSide::West, 1}, {"pin p14 create"}},
      {5, {PinSide::West, 2}, {"pin p14 create", "block b5 update"}},
  };
  for (const Case& c : cases) {
    const Pasted got = paste(v, one_port(), c.target, {0, 0});
    EXPECT_EQ(narrated(got.builder), c.ops) << c.target;
    const Document after = refolded(v.document, got.builder);
    EXPECT_EQ(after.pin(PinId{14})->slot, c.slot) << c.target;
    EXPECT_EQ(after.pin(PinId{14})->owner, BlockId{c.target}) << c.target;
    EXPECT_EQ(after.block(BlockId{5})->rect.size.h, c.target == 5 ? 10u : 8u);

    const std::vector<std::pair<PinId, Pin>> pins = one_port().snapshot.pins;
    // A fresh allocator copy, so paste_pins also mints p14.
    Allocator allocator = v.document.allocator();
    CommitBuilder builder("");
    EXPECT_EQ(cb::paste_pins(v.view(), BlockId{c.target}, pins, allocator, builder), (std::vector<PinId>{PinId{14}}));
    EXPECT_EQ(narrated(builder), c.ops) << c.target;
  }
}

// Pasted pins keep everything except their owner and slot: the name, rect and owner 77's pin data
// carry over. Free slots are filled from the lowest offset, West before East, so `first` takes
// West 1 and `second` takes East 1.
TEST(Paste, PastingPinsOntoABlockFillsSlotsInOrderAndKeepsTheRest) {
  Viewed v = crowded();
  const Pin first = pin_named(77, "first", {PinSide::East, 9}, GridRect{{5, 6}, {3, 2}});
  const Pin second = pin_named(0, "second");
  const std::vector<std::pair<PinId, Pin>> pins = {{PinId{1}, first}, {PinId{2}, second}};
  Allocator allocator = v.document.allocator();
  CommitBuilder builder("");
  EXPECT_EQ(cb::paste_pins(v.view(), BlockId{3}, pins, allocator, builder), (std::vector<PinId>{PinId{14}, PinId{15}}));
  const Document after = refolded(v.document, builder);
  Pin expected = first;
  expected.owner = BlockId{3};
  expected.slot = {PinSide::West, 1};
  EXPECT_EQ(*after.pin(PinId{14}), expected);
  EXPECT_EQ(after.pin(PinId{15})->slot, (PinSlot{PinSide::East, 1}));

  // With no target or a missing block, paste_pins returns nothing and pushes nothing.
  for (std::optional<BlockId> target : {std::optional<BlockId>{}, std::optional<BlockId>{BlockId{99}}}) {
    CommitBuilder none("");
    EXPECT_TRUE(cb::paste_pins(v.view(), target, pins, allocator, none).empty());
    EXPECT_TRUE(none.ops.empty());
  }
  // A locked target is refused in the same way.
  Block locked = block_at(0, 0, 0, 6, 8);
  locked.locked = true;
  Viewed l = viewed({created<BlockOp>(1, locked)});
  CommitBuilder none("");
  EXPECT_TRUE(cb::paste_pins(l.view(), BlockId{1}, pins, allocator, none).empty());
  EXPECT_TRUE(none.ops.empty());
}

// Repeated pins each take the lowest slot still free, gaps between the
// target's own pins first, whether pasted as pins or as root ports.
TEST(Paste, RepeatedPinsFillTheGapsBetweenTakenSlotsInOrder) {
  // Taken slots are W0, E0, W2 and E4, leaving gaps that the six pasted pins fill in slot order.
  Viewed v = viewed({
      created<BlockOp>(1, block_at(0, 0, 0, 6, 8)),
      created<PinOp>(1, pin_named(1, "w0", {PinSide::West, 0})),
      created<PinOp>(2, pin_named(1, "e0", {PinSide::East, 0})),
      created<PinOp>(3, pin_named(1, "w2", {PinSide::West, 2})),
      created<PinOp>(4, pin_named(1, "e4", {PinSide::East, 4})),
  });
  const Pin again = pin_named(77, "again", {PinSide::East, 9});
  // Six copies under one id are each given a fresh id: p5 to p10.
  const std::vector<std::pair<PinId, Pin>> pins(6, {PinId{9}, again});
  // Ordered by offset, West before East, skipping taken slots: W1, E1, E2 (W2 is taken), W3, E3,
  // W4 (E4 is taken).
  const std::vector<PinSlot> slots = {{PinSide::West, 1}, {PinSide::East, 1}, {PinSide::East, 2},
                                      {PinSide::West, 3}, {PinSide::East, 3}, {PinSide::West, 4}};

  Allocator allocator = v.document.allocator();
  CommitBuilder builder("");
  EXPECT_EQ(cb::paste_pins(v.view(), BlockId{1}, pins, allocator, builder),
            (std::vector<PinId>{PinId{5}, PinId{6}, PinId{7}, PinId{8}, PinId{9}, PinId{10}}));
  Snapshot ports;
  ports.pins = pins;
  const Pasted pasted = paste(v, Clipboard::v2(ports, cb::origin::Copy{}), 1, {0, 0});
  // Pins pasted directly and pins pasted as root ports must land in the same slots.
  for (const CommitBuilder* b : std::initializer_list<const CommitBuilder*>{&builder, &pasted.builder}) {
    const Document after = refolded(v.document, *b);
    for (std::uint32_t i = 0; i < slots.size(); ++i) EXPECT_EQ(after.pin(PinId{5 + i})->slot, slots[i]) << i;
    // The target grows until the last slot, West 4, fits: height 16.
    EXPECT_EQ(after.block(BlockId{1})->rect.size.h, 16u);
  }
}

// A top-level image moves 15 canvas units per grid step: {2, -1} takes (30, 45) to (60, 30).
// Pasted into a document without its asset, it also pushes the asset first, and the image then
// takes id i1.
TEST(Paste, ImagesMoveInCanvasUnitsAndBringTheirPayloadOnlyWhereItIsMissing) {
  Viewed v = sample();
  const Clipboard image = copied(v, {{ItemKind::Image, 1}});
  const Pasted here = paste(v, image, std::nullopt, {2, -1});
  EXPECT_EQ(narrated(here.builder), (std::vector<std::string>{"image i2 create"}));
  const Document after = refolded(v.document, here.builder);
  EXPECT_EQ(after.image(ImageId{2})->rect, screen_rect(60, 30, 30, 15));

  Viewed empty = viewed({});
  const Pasted there = paste(empty, image, std::nullopt, {0, 0});
  ASSERT_EQ(there.builder.ops.size(), 2u);
  EXPECT_EQ(std::get<AssetOp>(there.builder.ops[0]).hash, svg_asset("<svg/>").hash());
  EXPECT_EQ(refolded(empty.document, there.builder).image(ImageId{1})->rect, screen_rect(30, 45, 30, 15));
}

TEST(Paste, TakesInconsistentTextAsItComes) {
  Snapshot s;
  // The child before its parent is a root; a label of a dropped wire goes
  // without a word; a grid shift wraps.
  s.blocks = {{BlockId{2}, block_at(1, 2147483647, 0, 2, 2)}, {BlockId{1}, block_at(0, 0, 0, 4, 4)}};
  // Pins 8 and 9 are not in the snapshot, so this route is dropped. It counts in the warning as 0
  // of 1 wires.
  s.routes = {{RouteId{1}, wire(0, 8, 9)}};
  // Goes down with its dropped route and adds nothing to the warning counts.
  s.labels = {{RouteLabelId{1}, RouteLabel{RouteId{1}, {}}}};
  // A raw value one unit past what single precision keeps at this magnitude.
  const FracVal beyond_float{FracVal{1000 * 16777216LL + 1}};
  s.images = {{ImageId{1}, Image{BlockId{1}, {}, {{beyond_float, {}}, {}}}}};
  Viewed v = viewed({});
  const Pasted got = paste(v, Clipboard::v2(s, cb::origin::Copy{}), std::nullopt, {1, 0});
  EXPECT_EQ(narrated(got.builder),
            (std::vector<std::string>{"block b1 create", "block b2 create", "image i1 create"}));
  EXPECT_EQ(got.roots, (std::vector<ShapeId>{{ShapeKind::Block, 1}, {ShapeKind::Block, 2}}));
  EXPECT_EQ(got.warnings, (std::vector<std::string>{warning(0, 0, 0, 1)}));
  // The first op is the old b2, now b1, whose x wrapped from the largest int32 to the smallest.
  const auto& wrapped = std::get<Create<Block>>(std::get<BlockOp>(got.builder.ops[0]).crud).record;
  EXPECT_EQ(wrapped.rect.top_left.x, -2147483647 - 1);
  // A child image is not shifted, only narrowed to single precision.
  const auto& child = std::get<Create<Image>>(std::get<ImageOp>(got.builder.ops[2]).crud).record;
  // The image's owner old b1 is remapped to its new id b2.
  EXPECT_EQ(child.owner, BlockId{2});
  // The test expects the image to keep its x unshifted, with the last unit lost to single
  // precision.
  EXPECT_EQ(child.rect.top_left.x, FracVal{1000 * 16777216LL});
}

}  // namespace
}  // namespace tavrendol::editor::edit_testing
