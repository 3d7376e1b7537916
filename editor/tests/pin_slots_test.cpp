/*
 * Tests the pin slot editing helpers: listing a block's pins, checking that a set of moves fits,
 * and nudging, moving and flipping pins. Each case builds a document from creation ops via
 * viewed(), runs one helper against its view and compares the ops the helper pushes into a
 * CommitBuilder with ones built by slot_of and flip_of. A slot is a side plus a row offset, so the
 * same row on opposite sides does not clash.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "edit_fixture.hpp"
#include "editor/edit/pin_slots.hpp"

namespace tavrendol::editor::edit_testing {
namespace pin_slots_cases {

namespace geometry = edit;
using model::ShapeKind;

constexpr PinSide W = PinSide::West;
constexpr PinSide E = PinSide::East;

// Builds the PinOp update that sets the pin's slot, the form every slot change is expected to
// take.
OpCodes slot_of(std::uint32_t pin, PinSide side, std::uint32_t offset) {
  return updated<PinOp>(pin, pin_update::Slot{PinSlot{side, offset}});
}
// Builds the PinOp update that sets the pin's flip_lr flag.
OpCodes flip_of(std::uint32_t pin, bool flip) { return updated<PinOp>(pin, pin_update::FlipLr{flip}); }

// Block b1 of `height` grid units (its last row is (height·15 − 60) / 45,
// rounded down) with pins p1, p2, … at the given slots, and block b2 with
// pin p9 at west 0.
Viewed block_with_pins(std::uint32_t height, std::vector<PinSlot> slots) {
  // b2 gives each test a second block, so that equal slots on different blocks can be checked not
  // to clash.
  std::vector<OpCodes> ops = {created<BlockOp>(1, block_at(0, 0, 0, 6, height)),
                              created<BlockOp>(2, block_at(0, 20, 0, 6, 4))};
  // Pins are numbered from 1 in the order of slots, so slots[0] becomes p1.
  for (std::uint32_t i = 0; i < slots.size(); ++i) ops.push_back(created<PinOp>(i + 1, pin_named(1, "", slots[i])));
  ops.push_back(created<PinOp>(9, pin_named(2, "", {W, 0})));
  return viewed(std::move(ops));
}

TEST(OwnedPinsOrdered, AreTheBlocksExistingPinsByAscendingId) {
  // Pins are created out of id order and p10 belongs to no block. The expected list is only b1's
  // pins, sorted by ascending id.
  const Viewed v = viewed({
      created<BlockOp>(1, block_at(0, 0, 0, 6, 10)),
      created<PinOp>(12, pin_named(1, "c")),
      created<PinOp>(3, pin_named(1, "a")),
      created<PinOp>(10, pin_named(0, "outside")),
      created<PinOp>(9, pin_named(1, "b")),
  });
  std::vector<std::pair<std::uint32_t, std::string>> got;
  for (const auto& [id, pin] : geometry::owned_pins_ordered(v.document, v.index, BlockId{1})) {
    got.emplace_back(id.value, pin->name);
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::string>>{{3, "a"}, {9, "b"}, {12, "c"}}));
  // An unknown block gives an empty list.
  EXPECT_TRUE(geometry::owned_pins_ordered(v.document, v.index, BlockId{7}).empty());
}

TEST(RelocationFits, RefusesMissingRecordsDoubleClaimsRowsTheBlockLacksAndRowsOfPinsThatStay) {
  using Moves = std::vector<std::pair<PinId, PinSlot>>;
  // 10 units high: rows 0 to 2. p1 west 0, p2 west 1, p3 east 0.
  const Viewed v = block_with_pins(10, {{W, 0}, {W, 1}, {E, 0}});
  struct Case {
    const char* name;
    Moves moves;
    bool fits;
  };
  // Trading rows fits because both pins leave their slots. Landing on p3's slot fails because p3
  // is not moved. Row 3 fails because, at 10 units, (150 − 60) / 45 = 2 is the last row.
  const std::vector<Case> cases = {
      {"nothing", {}, true},
      {"to a free row", {{PinId{1}, {W, 2}}}, true},
      {"to the last row on the other side", {{PinId{1}, {E, 2}}}, true},
      {"two pins trading rows", {{PinId{1}, {W, 1}}, {PinId{2}, {W, 0}}}, true},
      {"a missing pin", {{PinId{1}, {W, 2}}, {PinId{5}, {W, 2}}}, false},
      {"one row claimed twice", {{PinId{1}, {W, 2}}, {PinId{2}, {W, 2}}}, false},
      {"beyond the last row", {{PinId{1}, {W, 3}}}, false},
      {"onto a pin that stays", {{PinId{1}, {E, 0}}}, false},
      {"the same slot on different blocks", {{PinId{1}, {W, 0}}, {PinId{9}, {W, 0}}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(geometry::relocation_fits(v.view(), c.moves), c.fits);
  }
  const Viewed top_level = viewed({created<PinOp>(1, pin_named(0, "port"))});
  // A pin whose parent is 0 sits on no block, so no relocation of it fits.
  EXPECT_FALSE(geometry::relocation_fits(top_level.view(), Moves{{PinId{1}, {W, 0}}}));
}

TEST(NudgePins, ClampsTheCommonDeltaToTheRowsEveryPinCanReach) {
  struct Case {
    const char* name;
    std::vector<PinSlot> slots;
    std::vector<std::uint32_t> nudged;
    std::int32_t delta;
    std::vector<OpCodes> pushed;
  };
  // 16 units high: rows 0 to 4.
  const std::vector<Case> cases = {
      {"+5 with one pin two rows from the last: +2", {{W, 1}, {E, 2}}, {1, 2}, 5, {slot_of(1, W, 3), slot_of(2, E, 4)}},
      {"-5 with one pin at row 1: -1", {{W, 1}, {E, 3}}, {1, 2}, -5, {slot_of(1, W, 0), slot_of(2, E, 2)}},
      {"clamped to 0", {{W, 0}, {E, 4}}, {1, 2}, 1, {}},
      {"clamped to 0 the other way", {{W, 0}, {E, 4}}, {1, 2}, -1, {}},
      {"a delta of 0", {{W, 1}}, {1}, 0, {}},
      {"onto a pin that stays", {{W, 1}, {W, 2}}, {1}, 1, {}},
      {"a column moving into its own rows", {{W, 1}, {W, 2}}, {2, 1}, 1, {slot_of(2, W, 3), slot_of(1, W, 2)}},
      {"missing pins are left out", {{W, 1}}, {7, 1}, -3, {slot_of(1, W, 0)}},
      {"the extreme delta", {{W, 1}}, {1}, INT32_MIN, {slot_of(1, W, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Viewed v = block_with_pins(16, c.slots);
    std::vector<PinId> pins;
    for (std::uint32_t id : c.nudged) pins.push_back(PinId{id});
    // The builder only collects ops; the tests read them back from builder.ops.
    CommitBuilder builder("");
    geometry::nudge_pins(v.view(), pins, c.delta, builder);
    EXPECT_EQ(builder.ops, c.pushed);
  }
}

TEST(MovePin, TakesAnySlotThatNoOtherPinOfItsBlockHolds) {
  // 7 units high: rows 0 and 1. p1 west 0, p2 east 1.
  const Viewed v = block_with_pins(7, {{W, 0}, {E, 1}});
  struct Case {
    const char* name;
    std::uint32_t pin;
    PinSlot to;
    std::vector<OpCodes> pushed;
  };
  // At 7 units the last row is (105 − 60) / 45 = 1, yet move_pin still takes row 5, unlike
  // relocation_fits. West 1 is free even though p2 holds east 1, and moving a pin to its own slot
  // or moving a missing pin pushes nothing.
  const std::vector<Case> cases = {
      {"beyond the last row", 1, {W, 5}, {slot_of(1, W, 5)}},
      {"onto another pin's slot", 1, {E, 1}, {}},
      {"onto another pin's row on the other side", 1, {W, 1}, {slot_of(1, W, 1)}},
      {"where it is", 2, {E, 1}, {}},
      {"a missing pin", 4, {W, 3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommitBuilder builder("");
    geometry::move_pin(v.view(), PinId{c.pin}, c.to.offset, c.to.side, builder);
    EXPECT_EQ(builder.ops, c.pushed);
  }
  // p9 sits alone on b2: p2 of b1 at east 1 does not stand in its way.
  CommitBuilder builder("");
  // p9 sits on b2, so p2 at east 1 on b1 does not block it.
  geometry::move_pin(v.view(), PinId{9}, 1, E, builder);
  EXPECT_EQ(builder.ops, std::vector<OpCodes>{slot_of(9, E, 1)});
}

TEST(FlipPins, SwapsABlocksSidesAndTurnsEveryPortRound) {
  std::vector<OpCodes> ops = {
      created<BlockOp>(1, block_at(0, 0, 0, 6, 10)),
      created<PinOp>(4, pin_named(1, "", {E, 0})),
      created<PinOp>(2, with<Pin>([](Pin& p) {
        p = pin_named(1, "", {W, 1});
        p.flip_lr = true;
      })),
      created<PinOp>(7, pin_named(0, "port", {W, 0})),
  };
  const Viewed v = viewed(ops);
  struct Case {
    const char* name;
    ShapeKind kind;
    std::uint32_t id;
    std::vector<OpCodes> pushed;
  };
  // For a block, each pin's side is swapped and its flag toggled, with the slot op first and pins
  // in ascending id order: p2 goes from true to false, p4 from false to true. A port with no
  // parent block gets only the toggled flag, and any other shape kind, or a missing block, gets
  // nothing.
  const std::vector<Case> cases = {
      {"a block: slot then flag, by ascending pin", ShapeKind::Block, 1,
       {slot_of(2, E, 1), flip_of(2, false), slot_of(4, W, 0), flip_of(4, true)}},
      {"a port", ShapeKind::Port, 7, {flip_of(7, true)}},
      {"a missing block", ShapeKind::Block, 3, {}},
      {"another kind", ShapeKind::Icon, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommitBuilder builder("");
    geometry::flip_pins(v.view(), c.kind, c.id, builder);
    EXPECT_EQ(builder.ops, c.pushed);
  }
}

TEST(FlipVertical, MirrorsAboutTheLastRowAndSendsPinsBelowItToRowZero) {
  struct Case {
    const char* name;
    std::uint32_t height;
    std::vector<PinSlot> slots;
    std::vector<OpCodes> pushed;
  };
  // A row r becomes last − r. At 10 units the last row is 2, so 0 becomes 2 and 2 becomes 0, and
  // row 1 maps to itself and pushes no op. Row 5 lies past the last row and goes to 0. At 4 units
  // the last row is (60 − 60) / 45 = 0, so every pin stays.
  const std::vector<Case> cases = {
      {"10 units: 0, 1, 2, 5 become 2, 1, 0, 0", 10, {{W, 0}, {W, 1}, {E, 2}, {E, 5}},
       {slot_of(1, W, 2), slot_of(3, E, 0), slot_of(4, E, 0)}},
      {"a block with one row changes nothing", 4, {{W, 0}, {E, 0}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Viewed v = block_with_pins(c.height, c.slots);
    CommitBuilder builder("");
    geometry::flip_vertical(v.view(), BlockId{1}, builder);
    EXPECT_EQ(builder.ops, c.pushed);
  }
}

}  // namespace
}  // namespace tavrendol::editor::edit_testing
