/*
 * Exercises the helpers that turn drawn corners and the current document into new records.
 * block_value builds blocks, next_free_title and port_number handle naming, and first_free_slot
 * and pin_init decide where a new port goes. port and route push operations into a CommitBuilder.
 * Documents come from fixture ops folded through viewed or folded. Pushed ops are checked
 * directly, through narrated, or by folding them back with refolded or try_apply to see whether
 * the document accepts them. Positions are in pixels, 15 to a grid unit, as the expected
 * rectangles show.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "edit_fixture.hpp"
#include "editor/edit/create.hpp"

namespace tavrendol::editor::edit_testing {
namespace create_cases {

namespace create = edit;
using geom::Pos2;

// Corners in pixels map to grid units at 15 each: x 45 is column 3 and y 30 is row 2, and the
// width of 7 units passes through.
TEST(BlockValue, SnapsTheHeightToWholePinRowsAndKeepsTheWidth) {
  struct Case {
    std::uint32_t drawn;
    std::uint32_t snapped;
  };
  const Document empty;
  // The table shows heights of 4, 7, 10 and 13, at least 4, each drawn height going to the
  // nearest: 5 drops to 4 and 6 rises to 7, while 0 and 2 both become 4.
  for (Case c : {Case{5, 4}, Case{6, 7}, Case{2, 4}, Case{9, 10}, Case{0, 4}, Case{4, 4}, Case{13, 13}}) {
    SCOPED_TRACE(c.drawn);
    // Corners given bottom-right first: the rectangle still starts at the
    // smaller corner.
    Block b = create::block_value(empty, std::nullopt, Pos2{45.0f + 7 * 15.0f, 30.0f + c.drawn * 15.0f},
                                  Pos2{45.0f, 30.0f});
    EXPECT_EQ(b.rect, (GridRect{{3, 2}, {7, c.snapped}}));
  }
}

TEST(BlockValue, TakesTheDefaultsAndItsParent) {
  // The document already holds "Block 1", so the new block is titled "Block 2"; its parent is the
  // one passed in, not one found by position.
  Viewed v = viewed({created<BlockOp>(4, titled(0, "Block 1"))});
  Block b = create::block_value(v.document, BlockId{4}, Pos2{0, 0}, Pos2{60, 60});
  EXPECT_EQ(b.parent, BlockId{4});
  EXPECT_FALSE(b.locked);
  EXPECT_EQ(b.role, Role::Accent0);
  EXPECT_TRUE(b.icon.is_none());
  EXPECT_EQ(b.icon, Icon{});
  EXPECT_EQ(b.title, (Label{"Block 2", LabelSide::Bottom, {}, false}));
  EXPECT_EQ(b.type_label, (Label{"", LabelSide::Top, {}, false}));
  // NaN corners land on the grid origin rather than anywhere undefined.
  Block nan = create::block_value(v.document, std::nullopt, Pos2{NAN, NAN}, Pos2{NAN, NAN});
  EXPECT_EQ(nan.parent, BlockId{});
  // With NaN corners the width is 0 and the height is the 4-unit minimum seen above.
  EXPECT_EQ(nan.rect, (GridRect{{0, 0}, {0, 4}}));
}

TEST(NextFreeTitle, TakesTheLowestFreeNumberAcrossScopesCaseSensitively) {
  struct Case {
    std::vector<std::string> titles;
    std::string next;
  };
  // Duplicates do not count twice, and only an exact "Block " plus number claims it: a lowercase
  // prefix, padding spaces or a leading zero leave 1 free.
  const std::vector<Case> cases = {
      {{}, "Block 1"},
      {{"Block 1", "Block 1", "Block 3"}, "Block 2"},
      {{"block 1"}, "Block 1"},
      {{"Block 1 ", " Block 1"}, "Block 1"},
      {{"Block 2", "Block 1"}, "Block 3"},
      {{"Block 01"}, "Block 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    // Each block sits inside the one before it: titles count in every scope.
    std::vector<OpCodes> ops;
    // Block i + 1 is created with parent i, so the first sits in scope 0.
    for (std::uint32_t i = 0; i < c.titles.size(); ++i) ops.push_back(created<BlockOp>(i + 1, titled(i, c.titles[i])));
    Document document = folded(ops);
    EXPECT_EQ(create::next_free_title(document, "Block "), c.next);
  }
}

TEST(FirstFreeSlot, TriesWestBeforeEastAtEachOffset) {
  using Taken = create::TakenSlots;
  struct Case {
    Taken taken;
    PinSlot slot;
  };
  // Taken entries are written offset first, then side, while PinSlot is side first, then offset.
  // The search goes West 0, East 0, West 1, East 1, and so on.
  const std::vector<Case> cases = {
      {{}, {PinSide::West, 0}},
      {{{0, PinSide::West}}, {PinSide::East, 0}},
      {{{0, PinSide::West}, {0, PinSide::East}}, {PinSide::West, 1}},
      {{{0, PinSide::East}}, {PinSide::West, 0}},
      {{{0, PinSide::West}, {0, PinSide::East}, {1, PinSide::West}}, {PinSide::East, 1}},
      // Taken slots far away do not hide the free ones near the top.
      {{{5, PinSide::West}, {0, PinSide::West}}, {PinSide::East, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.taken.size());
    EXPECT_EQ(create::first_free_slot(c.taken), std::optional<PinSlot>(c.slot));
  }
}

TEST(PortNumber, ReadsOnlyPortFollowedByAnUnsignedDecimal) {
  struct Case {
    const char* name;
    std::optional<std::uint32_t> number;
  };
  // Accepted: "Port " then an optional single plus and decimal digits, leading zeros allowed, up
  // to 4294967295. Overflow, a minus sign, lowercase, extra spaces, trailing characters, an empty
  // number and a non-ASCII digit all give no value.
  const std::vector<Case> cases = {
      {"Port 7", 7},          {"Port +7", 7},           {"Port 007", 7},          {"Port 0", 0},
      {"Port 4294967295", 4294967295u},                 {"Port 4294967296", std::nullopt},
      {"Port 99999999999999999999", std::nullopt},      {"port 7", std::nullopt}, {"Port -1", std::nullopt},
      {"Port 7a", std::nullopt}, {"Port ", std::nullopt}, {"Port +", std::nullopt}, {"Port  7", std::nullopt},
      {"Port 7 ", std::nullopt}, {"Port ++7", std::nullopt}, {"Port", std::nullopt}, {"Clock", std::nullopt},
      {"Port ７", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(create::port_number(c.name), c.number);
  }
}

// A block at (10, 0), 8 wide and 4 high, holding the named pins.
Viewed block_with_pins(const std::vector<std::string>& names) {
  // The pins are placed far from the block, each 10 rows below the last, so their rectangles play
  // no part in naming tests.
  std::vector<OpCodes> ops = {created<BlockOp>(1, block_at(0, 10, 0, 8, 4))};
  for (std::uint32_t i = 0; i < names.size(); ++i)
    ops.push_back(created<PinOp>(i + 1, pin_named(1, names[i], {}, GridRect{{-100, 100 + 10 * std::int32_t(i)}, {5, 2}})));
  return viewed(ops);
}

TEST(PinInit, NumbersAfterTheLargestPortOfItsOwner) {
  struct Case {
    std::vector<std::string> names;
    std::string name;
    std::string tag;
  };
  // Names without a valid number, such as "Clock" or "port 7", are ignored; "Port +7" and "Port
  // 007" both count as 7, so the next is 8. The tag repeats the number.
  const std::vector<Case> cases = {
      {{}, "Port 1", "1"},
      {{"Port 1", "Port 7", "Clock"}, "Port 8", "8"},
      {{"Port +7", "Port 3"}, "Port 8", "8"},
      {{"Port 007"}, "Port 8", "8"},
      {{"port 7", "Port -1", "Port 7a", "Port "}, "Port 1", "1"},
      // The largest number, not the smallest unused one.
      {{"Port 2", "Port 5"}, "Port 6", "6"},
      // The counter wraps like the 32-bit value it is.
      {{"Port 4294967295"}, "Port 0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Viewed v = block_with_pins(c.names);
    // Owner 1, slot offset 0 on the west side; only the naming and the defaults are checked here.
    Pin pin = create::pin_init(v.view(), BlockId{1}, 0, PinSide::West);
    EXPECT_EQ(pin.name, c.name);
    EXPECT_EQ(pin.tag, c.tag);
    EXPECT_EQ(pin.owner, BlockId{1});
    EXPECT_EQ(pin.dir, PinDir::InOut);
    EXPECT_EQ(pin.port_accent, Role::Accent0);
    EXPECT_EQ(pin.type_name, "");
    EXPECT_FALSE(pin.tag_hidden);
    EXPECT_FALSE(pin.flip_lr);
  }
}

TEST(PinInit, LaysPortsOutOnTheFourfoldBlockClearOfOtherPorts) {
  struct Case {
    const char* what;
    std::vector<GridRect> others;  // port rectangles already on the block
    std::uint32_t offset;
    PinSide side;
    GridRect rect;
  };
  // The block is 8 wide at x 10, and ports are laid on a block four times its size: x 10..42. An
  // east port 5 wide ends at 42, so it starts at 37. Each offset is 12 rows down, so offset 2 is
  // row 24. A taken spot pushes the port one width further out, 37 to 42 to 47 east, or 10 to 5
  // west.
  const std::vector<Case> cases = {
      {"east ends at the right edge", {}, 0, PinSide::East, {{37, 0}, {5, 2}}},
      {"west starts at the left edge", {}, 0, PinSide::West, {{10, 0}, {5, 2}}},
      {"one row every 12 units", {}, 2, PinSide::West, {{10, 24}, {5, 2}}},
      {"east steps right past a port", {{{37, 0}, {5, 2}}}, 0, PinSide::East, {{42, 0}, {5, 2}}},
      {"east steps right twice", {{{37, 0}, {5, 2}}, {{42, 1}, {5, 2}}}, 0, PinSide::East, {{47, 0}, {5, 2}}},
      {"west steps left past a port", {{{12, 1}, {1, 1}}}, 0, PinSide::West, {{5, 0}, {5, 2}}},
      {"touching edges do not overlap", {{{42, 0}, {5, 2}}, {{37, 2}, {5, 2}}}, 0, PinSide::East, {{37, 0}, {5, 2}}},
      {"ports in other rows are no obstacle", {{{37, 12}, {5, 2}}}, 0, PinSide::East, {{37, 0}, {5, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every other port is named "Clock", which has no number, so the new pin is still "Port 1" and
    // 5 wide.
    std::vector<OpCodes> ops = {created<BlockOp>(1, block_at(0, 10, 0, 8, 4))};
    for (std::uint32_t i = 0; i < c.others.size(); ++i)
      ops.push_back(created<PinOp>(i + 1, pin_named(1, "Clock", {}, c.others[i])));
    Viewed v = viewed(ops);
    Pin pin = create::pin_init(v.view(), BlockId{1}, c.offset, c.side);
    EXPECT_EQ(pin.rect, c.rect);
    // The slot recorded is exactly the side and offset asked for, even after the rectangle has
    // stepped aside.
    EXPECT_EQ(pin.slot, (PinSlot{c.side, c.offset}));
  }
}

TEST(PinInit, FallsBackPastEveryPortWhenAllCandidatesAreTaken) {
  // One wide port covers every candidate of the west side.
  Viewed v = viewed({created<BlockOp>(1, block_at(0, 10, 0, 8, 4)),
                     created<PinOp>(1, pin_named(1, "Wide", {}, GridRect{{-100, 0}, {200, 2}}))});
  Pin pin = create::pin_init(v.view(), BlockId{1}, 0, PinSide::West);
  EXPECT_EQ(pin.rect, (GridRect{{0, 0}, {5, 2}}));  // 10 + 2 × −5
}

TEST(PinInit, WidthCountsCharactersOfTheName) {
  // 999999999 ports' worth of digits: "Port 1000000000" has 15 characters.
  Viewed v = block_with_pins({"Port 999999999"});
  Pin pin = create::pin_init(v.view(), BlockId{1}, 0, PinSide::East);
  EXPECT_EQ(pin.name, "Port 1000000000");
  // The longer name gives a width of 7 instead of 5, so the east port starts at 42 - 7 = 35.
  EXPECT_EQ(pin.rect, (GridRect{{35, 0}, {7, 2}}));
}

TEST(PinInit, WithoutAnOwnerBlockHasNoRectangle) {
  Viewed v = block_with_pins({"Port 4"});
  // Both an absent owner and an id with no block skip the owner's ports, so block 1's "Port 4" is
  // not counted and the name is "Port 1".
  for (std::optional<BlockId> owner : {std::optional<BlockId>{}, std::optional<BlockId>{BlockId{9}}}) {
    Pin pin = create::pin_init(v.view(), owner, 3, PinSide::East);
    // An absent owner is stored as the default block id, and a missing one as given.
    EXPECT_EQ(pin.owner, owner.value_or(BlockId{}));
    EXPECT_EQ(pin.name, "Port 1");
    EXPECT_EQ(pin.rect, GridRect{});
    EXPECT_EQ(pin.slot, (PinSlot{PinSide::East, 3}));
  }
}

TEST(Port, GrowsTheBlockUntilTheFreeSlotFits) {
  Viewed v = viewed({
      created<BlockOp>(1, block_at(0, 10, 0, 8, 4)),
      created<PinOp>(1, pin_named(1, "Port 1", {PinSide::West, 0})),
      created<PinOp>(2, pin_named(1, "Port 2", {PinSide::East, 0})),
  });
  CommitBuilder builder("");
  // West 0 and East 0 are taken, so the first free slot is West 1. The corners (45, 91) and (150,
  // 60) give the pin rectangle at (3, 4), 7 by 2.
  create::port(v.view(), BlockId{1}, PinId{7}, Pos2{45, 91}, Pos2{150, 60}, builder);
  // Two ops are pushed in order: the pin's creation first, then the owner's new rectangle.
  ASSERT_EQ(builder.ops.size(), 2u);
  Pin expected = pin_named(1, "Port 3", {PinSide::West, 1}, GridRect{{3, 4}, {7, 2}});
  expected.tag = "3";
  expected.dir = PinDir::InOut;
  EXPECT_EQ(builder.ops[0], created<PinOp>(7, expected));
  // Heights 4 and 6 hold only slot 0; 8 holds slot 1.
  EXPECT_EQ(builder.ops[1], updated<BlockOp>(1, block_update::Rect{GridRect{{10, 0}, {8, 8}}}));
  // Folding the pushed ops into the document must succeed and leave pin 7 in it.
  Document after = refolded(v.document, builder);
  EXPECT_NE(after.pin(PinId{7}), nullptr);
}

TEST(Port, GrowsNothingWhenTheSlotFits) {
  Viewed v = viewed({created<BlockOp>(1, block_at(0, 10, 0, 8, 7)),
                     created<PinOp>(1, pin_named(1, "A", {PinSide::West, 0})),
                     created<PinOp>(2, pin_named(1, "B", {PinSide::East, 0}))});
  CommitBuilder builder("");
  create::port(v.view(), BlockId{1}, PinId{3}, Pos2{0, 0}, Pos2{15, 0}, builder);
  // A block 7 high already holds the next slot, so only the pin's creation is pushed, with no
  // block update.
  EXPECT_EQ(narrated(builder), (std::vector<std::string>{"pin p3 create"}));
}

TEST(Port, AtTheTopLevelTakesTheFirstSlotAndGrowsNoBlock) {
  Viewed v = viewed({created<BlockOp>(1, block_at(0, 10, 0, 8, 4))});
  CommitBuilder builder("");
  // Without an owner there is no slot to search or block to grow: the pin takes West 0 and its
  // drawn rectangle, (0, 0) to (75, 30) giving 5 by 2.
  create::port(v.view(), std::nullopt, PinId{1}, Pos2{0, 0}, Pos2{75, 30}, builder);
  Pin expected = pin_named(0, "Port 1", {PinSide::West, 0}, GridRect{{0, 0}, {5, 2}});
  expected.tag = "1";
  expected.dir = PinDir::InOut;
  EXPECT_EQ(builder.ops, (std::vector<OpCodes>{created<PinOp>(1, expected)}));
}

TEST(Port, InAMissingScopePushesNothing) {
  Viewed v = viewed({created<BlockOp>(1, block_at(0, 10, 0, 8, 4))});
  CommitBuilder builder("");
  // Block 2 does not exist, so nothing at all is pushed.
  create::port(v.view(), BlockId{2}, PinId{1}, Pos2{0, 0}, Pos2{75, 30}, builder);
  EXPECT_TRUE(builder.ops.empty());
}

TEST(Route, CreatesTheFarEndPinFirst) {
  Viewed v = viewed({created<BlockOp>(1, block_at(0, 10, 0, 8, 4)),
                     created<PinOp>(1, pin_named(1, "A", {PinSide::West, 0})),
                     created<PinOp>(2, pin_named(0, "B"))});
  const std::vector<Waypoint> course = {{{3, 4}, true}, {{3, 9}, false}};
  struct Case {
    const char* what;
    create::FarEnd to;
    std::vector<std::string> ops;
  };
  // An existing far pin needs only the route; a new far pin is created first, so the route can
  // refer to it in the same commit.
  const std::vector<Case> cases = {
      {"existing pin", PinId{2}, {"route r5 create"}},
      {"new pin", create::NewFarPin{BlockId{1}, 0, PinSide::East, PinId{9}}, {"pin p9 create", "route r5 create"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommitBuilder builder("");
    create::route(v.view(), create::NewRoute{RouteId{5}, course, std::nullopt, PinId{1}, c.to}, builder);
    EXPECT_EQ(narrated(builder), c.ops);
    // The route is always the last op pushed.
    const auto& op = std::get<RouteOp>(builder.ops.back());
    const Route& r = std::get<Create<Route>>(op.crud).record;
    // The owner of a NewRoute given no owner becomes the default block id, and the route takes no
    // name and the first accent role.
    EXPECT_EQ(r.owner, BlockId{});
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.role, Role::Accent0);
    EXPECT_EQ(r.waypoints, course);
    EXPECT_EQ(r.from, PinId{1});
    Document after = refolded(v.document, builder);
    EXPECT_NE(after.route(RouteId{5}), nullptr);
  }
  // The new far-end pin is the next port of its owner, laid out by default.
  CommitBuilder builder("");
  create::route(v.view(), create::NewRoute{RouteId{5}, {}, BlockId{1}, PinId{1},
                                            create::NewFarPin{BlockId{1}, 0, PinSide::East, PinId{9}}},
                builder);
  ASSERT_EQ(builder.ops.size(), 2u);
  // The far-end pin is exactly what pin_init builds for the same owner, offset and side, so it is
  // named and laid out as the next port of block 1.
  EXPECT_EQ(builder.ops[0], created<PinOp>(9, create::pin_init(v.view(), BlockId{1}, 0, PinSide::East)));
  EXPECT_EQ(std::get<Create<Route>>(std::get<RouteOp>(builder.ops[1]).crud).record.to, PinId{9});
  EXPECT_EQ(std::get<Create<Route>>(std::get<RouteOp>(builder.ops[1]).crud).record.owner, BlockId{1});
}

TEST(Route, BuildsItsPinEvenForAMissingOwner) {
  Viewed v = viewed({created<PinOp>(1, pin_named(0, "A"))});
  CommitBuilder builder("");
  create::route(v.view(),
                create::NewRoute{RouteId{1}, {}, std::nullopt, PinId{1},
                                  create::NewFarPin{BlockId{8}, 2, PinSide::West, PinId{2}}},
                builder);
  ASSERT_EQ(builder.ops.size(), 2u);
  // The pin is pushed with owner 8 and an empty rectangle even though block 8 does not exist.
  const Pin& pin = std::get<Create<Pin>>(std::get<PinOp>(builder.ops[0]).crud).record;
  EXPECT_EQ(pin.owner, BlockId{8});
  EXPECT_EQ(pin.rect, GridRect{});
  // The fold is what refuses it.
  EXPECT_FALSE(v.document.try_apply(doc::Commit{"edit", builder.ops}).has_value());
}

}  // namespace
}  // namespace tavrendol::editor::edit_testing
