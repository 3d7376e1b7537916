#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "doc/document.hpp"
#include "doc/fold_error.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::testing {
namespace fold_cases {

namespace fe = fold_error;

// b1 at the top level holding b2; pins p1, p2 on b1 wired by r1 (labelled
// x1); a text, an area and an image on b1; b1 is the top block.
Document small_diagram() {
  Content c;
  c.title_block = {"small", BlockId{1}};
  c.blocks.emplace(BlockId{1}, shared(Block{}));
  c.blocks.emplace(BlockId{2}, shared(block_in(1)));
  c.pins.emplace(PinId{1}, shared(pin_on(1)));
  c.pins.emplace(PinId{2}, shared(pin_on(1)));
  c.routes.emplace(RouteId{1}, shared(wire(1, 1, 2)));
  c.route_labels.emplace(RouteLabelId{1}, shared(RouteLabel{RouteId{1}, {}}));
  c.texts.emplace(TextId{1}, shared(with<Text>([](Text& t) { t.owner = BlockId{1}; })));
  c.areas.emplace(AreaId{1}, shared(with<Area>([](Area& a) { a.owner = BlockId{1}; })));
  c.images.emplace(ImageId{1}, shared(Image{BlockId{1}, {}, {}}));
  return Document(std::move(c));
}

std::expected<Document, FoldError> fold(const Document& d, std::vector<OpCodes> ops) {
  return d.try_apply(commit_of(std::move(ops)));
}

Asset big_asset(std::size_t size) { return Asset::png(Bytes(size, 0x5a)); }

TEST(FoldErrors, EachCaseWithItsTextAndDebugFormLeavingTheSourceUntouched) {
  const Asset good = svg_asset("<svg/>");
  const Asset huge = big_asset(4194305);
  const std::string huge_hex = to_string(huge.hash());
  const std::string good_hex = to_string(good.hash());
  const std::string good_dbg = debug_string(good.hash());
  const std::string huge_dbg = debug_string(huge.hash());
  const Asset forged{Asset::Kind::Svg, svg_asset("not that").bytes()};

  struct Row {
    const char* what;
    std::vector<OpCodes> ops;
    FoldError error;
    std::string message;
    std::string debug;
  } rows[] = {
      {"create an existing block", {created<BlockOp>(1, Block{})}, {fe::InvalidBlockId{BlockId{1}}},
       "invalid block id b1", "InvalidBlockId(b1)"},
      {"update an absent pin", {updated<PinOp>(9, pin_update::Name{"x"})}, {fe::InvalidPinId{PinId{9}}},
       "invalid pin id p9", "InvalidPinId(p9)"},
      {"delete an absent route", {deleted<RouteOp>(9)}, {fe::InvalidRouteId{RouteId{9}}}, "invalid route id r9",
       "InvalidRouteId(r9)"},
      {"create an existing route label", {created<RouteLabelOp>(1, RouteLabel{RouteId{1}, {}})},
       {fe::InvalidRouteLabelId{RouteLabelId{1}}}, "invalid route label id x1", "InvalidRouteLabelId(x1)"},
      {"update an absent text", {updated<TextOp>(9, text_update::Text{"x"})}, {fe::InvalidTextId{TextId{9}}},
       "invalid text id t9", "InvalidTextId(t9)"},
      {"delete an absent area", {deleted<AreaOp>(9)}, {fe::InvalidAreaId{AreaId{9}}}, "invalid area id a9",
       "InvalidAreaId(a9)"},
      {"create an existing image", {created<ImageOp>(1, Image{})}, {fe::InvalidImageId{ImageId{1}}},
       "invalid image id i1", "InvalidImageId(i1)"},
      {"parent missing", {created<BlockOp>(5, block_in(9))}, {fe::InvalidBlockParent{BlockId{5}, BlockId{9}}},
       "Block b5 parent b9 is not a block in the document", "InvalidBlockParent(b5, b9)"},
      {"pin owner missing", {created<PinOp>(3, pin_on(9))}, {fe::InvalidPinOwner{PinId{3}, BlockId{9}}},
       "Pin p3 owner b9 is not a block in the document", "InvalidPinOwner(p3, b9)"},
      {"route owner missing", {updated<RouteOp>(1, route_update::Owner{BlockId{9}})},
       {fe::InvalidRouteOwner{RouteId{1}, BlockId{9}}}, "Route r1 owner b9 is not a block in the document",
       "InvalidRouteOwner(r1, b9)"},
      {"route from 0", {created<RouteOp>(2, wire(1, 0, 1))}, {fe::InvalidRouteFrom{RouteId{2}, PinId{0}}},
       "Route r2 from pin p0 is not a pin in the document", "InvalidRouteFrom(r2, p0)"},
      {"route to a missing pin", {created<RouteOp>(2, wire(1, 1, 7))}, {fe::InvalidRouteTo{RouteId{2}, PinId{7}}},
       "Route r2 to pin p7 is not a pin in the document", "InvalidRouteTo(r2, p7)"},
      {"label owner 0", {created<RouteLabelOp>(2, RouteLabel{})},
       {fe::InvalidRouteLabelOwner{RouteLabelId{2}, RouteId{0}}},
       "RouteLabel x2 owner r0 is not a route in the document", "InvalidRouteLabelOwner(x2, r0)"},
      {"text owner missing", {created<TextOp>(2, with<Text>([](Text& t) { t.owner = BlockId{9}; }))},
       {fe::InvalidTextOwner{TextId{2}, BlockId{9}}}, "Text t2 owner b9 is not a block in the document",
       "InvalidTextOwner(t2, b9)"},
      {"area owner missing", {updated<AreaOp>(1, area_update::Owner{BlockId{9}})},
       {fe::InvalidAreaOwner{AreaId{1}, BlockId{9}}}, "Area a1 owner b9 is not a block in the document",
       "InvalidAreaOwner(a1, b9)"},
      {"top missing", {set_top(9)}, {fe::InvalidTop{BlockId{9}}}, "top b9 is not a block in the document",
       "InvalidTop(b9)"},
      {"image owner missing", {created<ImageOp>(2, Image{BlockId{9}, {}, {}})},
       {fe::InvalidImageOwner{ImageId{2}, BlockId{9}}}, "Image i2 owner b9 is not a block in the document",
       "InvalidImageOwner(i2, b9)"},
      {"parent cycle", {updated<BlockOp>(1, block_update::Parent{BlockId{2}})}, {fe::BlockCycle{BlockId{1}}},
       "Block b1 is in a cycle of parent links", "BlockCycle(b1)"},
      {"payload not matching its digest", {AssetOp{good.hash(), forged}}, {fe::AssetHashMismatch{good.hash()}},
       "the payload filed under asset " + good_hex + " does not hash to it", "AssetHashMismatch(" + good_dbg + ")"},
      {"payload over the limit", {add_asset(huge)}, {fe::AssetTooLarge{huge.hash(), 4194305}},
       "asset " + huge_hex + " is 4194305 bytes, over the 4194304-byte limit",
       "AssetTooLarge(" + huge_dbg + ", 4194305)"},
      {"a block past the document's extent",
       {updated<BlockOp>(2, block_update::Rect{GridRect{{1048577, 0}, {}}})},
       {fe::RecordOutOfExtent{EntityRef{BlockId{2}}, OutOfExtent{OutOfExtent::Case::Coordinate, 1048577}}},
       "block b2 lies outside the document: coordinate 1048577 is outside the document extent (±1048576)",
       "RecordOutOfExtent(b2, Coordinate(1048577))"},
      {"a text box of width 0", {created<TextOp>(2, with<Text>([](Text& t) { t.width = 0; }))},
       {fe::UnreadableValue{EntityRef{TextId{2}},
                            {Unreadable::Case::Zero, "width", "invalid value: integer `0`, expected a nonzero u32"}}},
       "text t2 would not read back: width: invalid value: integer `0`, expected a nonzero u32",
       "UnreadableValue(t2, Zero(width))"},
      {"a name that is not UTF-8", {set_name("\xFF")},
       {fe::UnreadableValue{DocumentRef{},
                            {Unreadable::Case::NotUtf8, "name", "invalid utf-8 sequence of 1 bytes from index 0"}}},
       "the document would not read back: name: invalid utf-8 sequence of 1 bytes from index 0",
       "UnreadableValue(document, NotUtf8(name))"},
  };

  for (Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Document source = small_diagram();
    const Document before = source;
    auto got = fold(source, row.ops);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error(), row.error);
    EXPECT_EQ(got.error().message(), row.message);
    EXPECT_EQ(debug_string(got.error()), row.debug);
    EXPECT_EQ(source.content(), before.content());
    EXPECT_EQ(source.allocator(), before.allocator());
    EXPECT_EQ(source.stamp(), before.stamp());
    EXPECT_EQ(source.rev(), before.rev());
  }
}

// The first pass ends at the first operation that cannot apply; the wires
// left dangling are looked for next; then every named record is tested in
// operation order, each record's own tests in their fixed order.
TEST(Fold, ChecksRunInTheirFixedOrder) {
  const Asset huge = big_asset(4194305);
  const Asset forged_huge{Asset::Kind::Png, big_asset(4194306).bytes()};
  auto text_on = [](std::uint32_t owner) { return with<Text>([&](Text& t) { t.owner = BlockId{owner}; }); };
  struct Row {
    const char* what;
    std::vector<OpCodes> ops;
    FoldError error;
  } rows[] = {
      {"an operation that cannot apply before a dangling wire",
       {deleted<PinOp>(2), updated<TextOp>(9, text_update::Text{"x"})},
       {fe::InvalidTextId{TextId{9}}}},
      {"a dangling wire before any reference", {created<PinOp>(5, pin_on(9)), deleted<PinOp>(2)},
       {fe::InvalidRouteTo{RouteId{1}, PinId{2}}}},
      {"references in operation order: a text before the top", {created<TextOp>(5, text_on(9)), set_top(9)},
       {fe::InvalidTextOwner{TextId{5}, BlockId{9}}}},
      {"references in operation order: the top before a text", {set_top(9), created<TextOp>(5, text_on(9))},
       {fe::InvalidTop{BlockId{9}}}},
      {"a route's owner before its ends", {created<RouteOp>(5, wire(9, 0, 0))},
       {fe::InvalidRouteOwner{RouteId{5}, BlockId{9}}}},
      {"a route's start before its end", {created<RouteOp>(5, wire(1, 0, 0))},
       {fe::InvalidRouteFrom{RouteId{5}, PinId{0}}}},
      {"a payload's digest before its size", {AssetOp{huge.hash(), forged_huge}}, {fe::AssetHashMismatch{huge.hash()}}},
      // The deletion names a record that exists again by the end, so it is
      // tested, ahead of the pin.
      {"a record deleted and created again",
       {deleted<TextOp>(1), created<PinOp>(5, pin_on(9)), created<TextOp>(1, text_on(9))},
       {fe::InvalidTextOwner{TextId{1}, BlockId{9}}}},
  };
  for (Row& row : rows) {
    auto got = fold(small_diagram(), row.ops);
    ASSERT_FALSE(got.has_value()) << row.what;
    EXPECT_EQ(got.error(), row.error) << row.what << ": " << got.error().message();
  }
}

TEST(Fold, MakesTheNextRevisionWithAFreshStampAndTheSameResultEachTime) {
  Document d = small_diagram();
  auto commit = commit_of({set_name("small")});  // changes nothing visible
  auto a = d.try_apply(commit);
  auto b = d.try_apply(commit);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->rev(), Rev(1));
  EXPECT_EQ(a->content(), b->content());
  EXPECT_EQ(a->content(), d.content());
  EXPECT_NE(a->stamp(), b->stamp());
  EXPECT_NE(a->stamp(), d.stamp());
  auto c = a->try_apply(commit);
  EXPECT_EQ(c->rev(), Rev(2));
}

// Whether a fold left the content as it was, told from what the commit
// named: the editor does not record such a commit.
TEST(Fold, TellsWhetherItChangedNothingFromWhatTheCommitNamed) {
  const Asset good = svg_asset("<svg/>");
  const Document with_asset = *small_diagram().try_apply(commit_of({add_asset(good)}));
  struct Row {
    const char* what;
    std::vector<OpCodes> ops;
    bool nothing;
  } rows[] = {
      {"the name set to the one it has", {set_name("small")}, true},
      {"another name", {set_name("other")}, false},
      {"the top set to the one it has", {set_top(1)}, true},
      {"a pin's name set to the one it has", {updated<PinOp>(1, pin_update::Name{""})}, true},
      {"a block moved there and back",
       {updated<BlockOp>(2, block_update::Rect{GridRect{{3, 0}, {}}}), updated<BlockOp>(2, block_update::Rect{{}})},
       true},
      {"a block moved", {updated<BlockOp>(2, block_update::Rect{GridRect{{3, 0}, {}}})}, false},
      {"a record made and deleted again", {created<TextOp>(7, Text{}), deleted<TextOp>(7)}, true},
      {"a record deleted", {deleted<TextOp>(1)}, false},
      {"a record made", {created<TextOp>(7, Text{})}, false},
      {"a payload the document holds", {add_asset(good)}, true},
      {"a payload it lacks", {add_asset(svg_asset("<svg></svg>"))}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto next = with_asset.try_apply(commit_of(row.ops));
    ASSERT_TRUE(next.has_value()) << next.error().message();
    EXPECT_EQ(next->changed_nothing(), row.nothing);
    EXPECT_EQ(next->changed_nothing(), next->content() == with_asset.content());
  }
  EXPECT_FALSE(small_diagram().changed_nothing());  // made from content, not folded
}

TEST(Fold, CopiesOnlyTheRecordItChanges) {
  Document d = small_diagram();
  auto next = fold(d, {updated<PinOp>(1, pin_update::Name{"renamed"})});
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->pin(PinId{1})->name, "renamed");
  EXPECT_EQ(d.pin(PinId{1})->name, "");
  EXPECT_NE(next->pin(PinId{1}), d.pin(PinId{1}));
  EXPECT_EQ(next->pin(PinId{2}), d.pin(PinId{2}));
  EXPECT_EQ(next->block(BlockId{1}), d.block(BlockId{1}));
}

TEST(Fold, ExistenceFollowsTheOrderOfOperations) {
  Document d = small_diagram();
  auto created_then_updated =
      fold(d, {created<BlockOp>(3, Block{}), updated<BlockOp>(3, block_update::Locked{true})});
  ASSERT_TRUE(created_then_updated.has_value());
  EXPECT_TRUE(created_then_updated->block(BlockId{3})->locked);

  Content c;
  c.pins.emplace(PinId{4}, shared(Pin{}));
  auto deleted_then_updated = fold(Document(c), {deleted<PinOp>(4), updated<PinOp>(4, pin_update::Tag{"t"})});
  ASSERT_FALSE(deleted_then_updated.has_value());
  EXPECT_EQ(deleted_then_updated.error(), (FoldError{fe::InvalidPinId{PinId{4}}}));

  // Records are tested as they stand after all operations, whichever
  // operation names them first.
  auto changed_later = fold(d, {created<PinOp>(6, pin_on(1)), updated<PinOp>(6, pin_update::Owner{BlockId{9}})});
  ASSERT_FALSE(changed_later.has_value());
  EXPECT_EQ(changed_later.error(), (FoldError{fe::InvalidPinOwner{PinId{6}, BlockId{9}}}));
  auto mended_later = fold(d, {created<PinOp>(6, pin_on(9)), updated<PinOp>(6, pin_update::Owner{BlockId{1}}),
                               created<PinOp>(7, Pin{}), deleted<PinOp>(7)});
  EXPECT_TRUE(mended_later.has_value());

  // A record deleted again within the commit is not tested.
  auto passed_over = fold(d, {created<PinOp>(5, pin_on(9)), deleted<PinOp>(5)});
  EXPECT_TRUE(passed_over.has_value());
}

TEST(Fold, CreatedIdentifiersRaiseTheCounters) {
  Content c;
  c.blocks.emplace(BlockId{7}, shared(Block{}));
  Document d(c);
  ASSERT_EQ(d.allocator().counter<BlockKind>(), 7u);
  auto next = fold(d, {created<BlockOp>(40, Block{})});
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->allocator().counter<BlockKind>(), 40u);
  // Creating below the counter does not lower it.
  auto lower = fold(*next, {created<BlockOp>(3, Block{})});
  EXPECT_EQ(lower->allocator().counter<BlockKind>(), 40u);
  // A failed fold leaves every allocator as it was.
  auto failed = fold(d, {created<BlockOp>(50, Block{}), created<PinOp>(1, pin_on(99))});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(d.allocator().counter<BlockKind>(), 7u);
}

// The zero identifier means none: a record of any kind created under it is
// refused with that kind's identifier error, whatever else the record holds.
TEST(Fold, RefusesEveryRecordKeyedZero) {
  const Document d = small_diagram();
  struct Row {
    std::vector<OpCodes> ops;
    FoldError error;
    std::string message;
  } rows[] = {
      {{created<BlockOp>(0, Block{})}, {fe::InvalidBlockId{BlockId{0}}}, "invalid block id b0"},
      {{created<BlockOp>(0, block_in(1))}, {fe::InvalidBlockId{BlockId{0}}}, "invalid block id b0"},
      {{created<PinOp>(0, pin_on(1))}, {fe::InvalidPinId{PinId{0}}}, "invalid pin id p0"},
      {{created<RouteOp>(0, wire(1, 1, 2))}, {fe::InvalidRouteId{RouteId{0}}}, "invalid route id r0"},
      {{created<RouteLabelOp>(0, RouteLabel{RouteId{1}, {}})},
       {fe::InvalidRouteLabelId{RouteLabelId{0}}},
       "invalid route label id x0"},
      {{created<TextOp>(0, Text{})}, {fe::InvalidTextId{TextId{0}}}, "invalid text id t0"},
      {{created<AreaOp>(0, Area{})}, {fe::InvalidAreaId{AreaId{0}}}, "invalid area id a0"},
      {{created<ImageOp>(0, Image{BlockId{1}, {}, {}})}, {fe::InvalidImageId{ImageId{0}}}, "invalid image id i0"},
      // Neither may anything update or delete a record under it.
      {{updated<PinOp>(0, pin_update::Name{"x"})}, {fe::InvalidPinId{PinId{0}}}, "invalid pin id p0"},
      {{created<BlockOp>(3, Block{}), deleted<BlockOp>(0)}, {fe::InvalidBlockId{BlockId{0}}}, "invalid block id b0"},
  };
  for (const Row& row : rows) {
    auto got = fold(d, row.ops);
    ASSERT_FALSE(got.has_value()) << row.message;
    EXPECT_EQ(got.error(), row.error);
    EXPECT_EQ(got.error().message(), row.message);
  }
}

TEST(Fold, DeletingAPinRequiresDeletingItsWires) {
  Content c;
  c.pins.emplace(PinId{1}, shared(Pin{}));
  c.pins.emplace(PinId{2}, shared(Pin{}));
  c.pins.emplace(PinId{3}, shared(Pin{}));
  c.routes.emplace(RouteId{1}, shared(wire(0, 1, 3)));  // ends at p3
  c.routes.emplace(RouteId{2}, shared(wire(0, 3, 2)));  // starts at p3
  Document d(c);

  // Route 1 has the lowest identifier, and its `from` was not deleted.
  auto refused = fold(d, {deleted<PinOp>(3)});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), (FoldError{fe::InvalidRouteTo{RouteId{1}, PinId{3}}}));

  auto refused_from = fold(d, {deleted<PinOp>(3), deleted<RouteOp>(1)});
  ASSERT_FALSE(refused_from.has_value());
  EXPECT_EQ(refused_from.error(), (FoldError{fe::InvalidRouteFrom{RouteId{2}, PinId{3}}}));

  auto clean = fold(d, {deleted<RouteOp>(2), deleted<PinOp>(3), deleted<RouteOp>(1)});
  ASSERT_TRUE(clean.has_value());
  EXPECT_EQ(clean->routes().size(), 0u);
  EXPECT_EQ(clean->pins().size(), 2u);
}

// Pins deleted with and without their wires, pins and wires made and
// dropped, and now and then an earlier revision restored over the head. A
// fold onto a document that carries its wire ends counted answers as a fold
// onto the same content read anew, which walks every wire, and the count it
// carries is the content's own.
TEST(Fold, PinDeletesCheckedByCountedEndsAnswerAsAWalkOfTheWires) {
  std::mt19937 random(76);
  const auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  constexpr std::uint32_t PINS = 10;
  int counted_steps = 0;
  for (int run = 0; run < 20; ++run) {
    Content c;
    for (std::uint32_t p = 1; p <= PINS; ++p) c.pins.emplace(PinId{p}, shared(Pin{}));
    std::uint32_t next_route = 1;
    for (int k = 0; k < 12; ++k) {
      c.routes.emplace(RouteId{next_route++}, shared(wire(0, 1 + below(PINS), 1 + below(PINS))));
    }
    std::uint32_t next_pin = PINS + 1;
    // Every other run opens as a stored history does: the records created
    // by one commit onto the empty document, which counts from there on.
    Document head(c);
    if (run % 2 == 1) {
      auto created = Document{}.try_apply(*Document(c).creating_commit("made"));
      ASSERT_TRUE(created.has_value());
      head = std::move(*created);
      ASSERT_NE(head.pin_ends(), nullptr) << "folded from the empty document";
      ASSERT_EQ(*head.pin_ends(), count_pin_ends(head.content()));
    }
    std::vector<Document> history{head};
    for (int step = 0; step < 40; ++step) {
      std::vector<OpCodes> ops;
      std::string what;
      for (std::uint32_t k = 0, n = 1 + below(4); k < n; ++k) {
        const PinId pin{1 + below(next_pin - 1)};
        switch (below(5)) {
          case 0:
            what += " drop p" + std::to_string(pin.value);
            ops.push_back(deleted<PinOp>(pin.value));
            break;
          case 1:
            what += " drop p" + std::to_string(pin.value) + " and its wires";
            head.routes().for_each([&](RouteId id, const std::shared_ptr<const Route>& r) {
              if (r->from == pin || r->to == pin) ops.push_back(deleted<RouteOp>(id.value));
            });
            ops.push_back(deleted<PinOp>(pin.value));
            break;
          case 2:
            what += " make p" + std::to_string(next_pin);
            ops.push_back(created<PinOp>(next_pin++, Pin{}));
            break;
          case 3:
            what += " wire to p" + std::to_string(pin.value);
            ops.push_back(created<RouteOp>(next_route++, wire(0, 1 + below(next_pin - 1), pin.value)));
            break;
          default: {
            const std::uint32_t route = 1 + below(next_route - 1);
            what += " drop r" + std::to_string(route);
            ops.push_back(deleted<RouteOp>(route));
            break;
          }
        }
      }
      SCOPED_TRACE("run " + std::to_string(run) + " step " + std::to_string(step) + ":" + what);
      const Commit commit = commit_of(std::move(ops));
      auto counted = head.try_apply(commit);
      const auto walked = Document(head.content()).try_apply(commit);
      ASSERT_EQ(counted.has_value(), walked.has_value());
      if (!counted) {
        ASSERT_EQ(counted.error(), walked.error());
        continue;
      }
      head = std::move(*counted);
      if (head.pin_ends() != nullptr) {
        ASSERT_EQ(*head.pin_ends(), count_pin_ends(head.content()));
        ++counted_steps;
      }
      history.push_back(head);
      if (below(6) == 0) {
        const Document& back = history[below(static_cast<std::uint32_t>(history.size()))];
        head = Document::restored_over(back, head, Rev(head.rev().value + 1), head.allocator());
        ASSERT_TRUE(head.pin_ends() == nullptr || *head.pin_ends() == count_pin_ends(head.content()))
            << "restored over the head";
      }
    }
  }
  // Most steps ran with the ends counted.
  EXPECT_GT(counted_steps, 100);
}

// Creations of one kind into a map still empty come in runs as a document
// is created whole. Random commits onto the empty document (runs ascending
// with gaps, broken now and then by a repeat, a step back, a zero, an
// update or a deletion, with references that may dangle or loop) answer as
// the same commit folded where every map already holds a record, created
// first and deleted last, so that each operation is applied on its own.
TEST(Fold, CreationRunsIntoEmptyMapsAnswerAsOperationsOneAtATime) {
  std::mt19937 random(108);
  const auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  constexpr std::uint32_t FAR = 1'000'000;
  const std::vector<OpCodes> opening = {
      created<BlockOp>(FAR, Block{}),
      created<PinOp>(FAR, Pin{}),
      created<RouteOp>(FAR, wire(0, FAR, FAR)),
      created<RouteLabelOp>(FAR, RouteLabel{RouteId{FAR}, {}}),
      created<TextOp>(FAR, Text{}),
  };
  const std::vector<OpCodes> closing = {
      deleted<RouteLabelOp>(FAR), deleted<RouteOp>(FAR), deleted<PinOp>(FAR),
      deleted<BlockOp>(FAR),      deleted<TextOp>(FAR),
  };
  int folded = 0;
  for (int run = 0; run < 300; ++run) {
    std::vector<OpCodes> ops;
    std::array<std::uint32_t, KIND_COUNT> top{};
    const auto make = [&]<class Op>(std::uint32_t id, typename Op::Record record) {
      top[Op::Kind::index] = std::max(top[Op::Kind::index], id);
      ops.push_back(created<Op>(id, std::move(record)));
    };
    // One commit in three may go wrong anywhere.
    const bool faulty = below(3) == 0;
    const auto fault = [&] { return faulty && below(20) == 0; };
    // A record made earlier (or none, where none may be named), now and
    // then one never made.
    const auto some = [&](std::uint32_t made, bool none_named) {
      if (fault()) return made + 1 + below(3);
      return none_named ? below(made + 1) : (made == 0 ? 0 : 1 + below(made));
    };
    std::uint32_t texts_dropped = 0;
    for (std::uint32_t segment = 0, segments = 1 + below(5); segment < segments; ++segment) {
      const std::uint32_t kind = below(5);
      std::uint32_t id = below(4);
      for (std::uint32_t k = 0, n = below(40); k < n; ++k) {
        id += 1 + below(3);
        if (fault()) {
          switch (below(3)) {
            case 0: id -= 1 + below(3); break;        // a repeat
            case 1: id = id > 6 ? id - 6 : id; break;  // a step back
            default: id = 0; break;
          }
        }
        const std::uint32_t blocks = top[BlockKind::index];
        switch (kind) {
          case 0: make.operator()<BlockOp>(id, block_in(some(blocks, true))); break;
          case 1: make.operator()<PinOp>(id, pin_on(some(blocks, true))); break;
          case 2: {
            const std::uint32_t pins = top[PinKind::index];
            make.operator()<RouteOp>(id, wire(0, some(pins, false), some(pins, false)));
            break;
          }
          case 3:
            make.operator()<RouteLabelOp>(id, RouteLabel{RouteId{some(top[RouteKind::index], false)}, {}});
            break;
          default:
            make.operator()<TextOp>(id, with<Text>([&](Text& t) { t.owner = BlockId{some(blocks, true)}; }));
            break;
        }
        if (below(30) == 0 && top[PinKind::index] > 0)
          ops.push_back(updated<PinOp>(top[PinKind::index], pin_update::Name{"n"}));
        if (below(30) == 0 && top[TextKind::index] > texts_dropped) {
          texts_dropped = top[TextKind::index];
          ops.push_back(deleted<TextOp>(texts_dropped));
        }
      }
      if (below(4) == 0) ops.push_back(set_name("d" + std::to_string(segment)));
    }
    std::vector<OpCodes> one_at_a_time = opening;
    one_at_a_time.insert(one_at_a_time.end(), ops.begin(), ops.end());
    one_at_a_time.insert(one_at_a_time.end(), closing.begin(), closing.end());

    SCOPED_TRACE("run " + std::to_string(run));
    const auto got = Document{}.try_apply(commit_of(ops));
    const auto want = Document{}.try_apply(commit_of(one_at_a_time));
    ASSERT_EQ(got.has_value(), want.has_value());
    if (!got) {
      ASSERT_EQ(got.error(), want.error());
      continue;
    }
    ++folded;
    ASSERT_TRUE(got->content() == want->content());
    kind::for_each_kind([&]<class K>() { EXPECT_EQ(got->allocator().counter<K>(), top[K::index]) << K::word; });
    ASSERT_NE(got->pin_ends(), nullptr);
    EXPECT_EQ(*got->pin_ends(), count_pin_ends(got->content()));
  }
  // Enough of them were folded, and enough refused, to tell.
  EXPECT_GT(folded, 30);
  EXPECT_LT(folded, 270);
}

// A document's creating commit folded while sharing with a document like
// it: the source itself (its maps taken whole), one with some records
// changed, dropped or added, an unrelated one, or the empty one. The outcome
// is the plain fold's in every case, refusals included; each record the
// other holds equal under its identifier is shared, and a later update
// leaves the other as it was.
TEST(Fold, SharingWithADocumentAnswersAsThePlainFold) {
  std::mt19937 random(110);
  const auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  // Up to `most` records of each kind, numbered with gaps, each naming
  // records made before it; in one document in three, now and then a record
  // of none, which the fold refuses.
  const auto make = [&](std::uint32_t most) {
    Content c;
    std::vector<std::uint32_t> blocks{0}, pins, routes;
    const bool faulty = below(3) == 0;
    const auto some = [&](const std::vector<std::uint32_t>& made) {
      const bool fault = faulty && below(20) == 0;
      return fault || made.empty() ? 1000 + below(5) : made[below(static_cast<std::uint32_t>(made.size()))];
    };
    std::uint32_t id = 0;
    for (std::uint32_t k = 0, n = below(most); k < n; ++k) {
      c.blocks.emplace(BlockId{id += 1 + below(3)}, shared(block_in(some(blocks))));
      blocks.push_back(id);
    }
    id = 0;
    for (std::uint32_t k = 0, n = below(most); k < n; ++k) {
      Pin pin = pin_on(some(blocks));
      pin.name = "p" + std::to_string(below(4));
      c.pins.emplace(PinId{id += 1 + below(3)}, shared(std::move(pin)));
      pins.push_back(id);
    }
    id = 0;
    for (std::uint32_t k = 0, n = pins.empty() ? 0 : below(most); k < n; ++k) {
      c.routes.emplace(RouteId{id += 1 + below(2)}, shared(wire(0, some(pins), some(pins))));
      routes.push_back(id);
    }
    id = 0;
    for (std::uint32_t k = 0, n = routes.empty() ? 0 : below(most); k < n; ++k) {
      c.route_labels.emplace(RouteLabelId{id += 1 + below(2)}, shared(RouteLabel{RouteId{some(routes)}, {}}));
    }
    for (std::uint32_t k = 1, n = below(4); k <= n; ++k) {
      c.texts.emplace(TextId{k}, shared(with<Text>([&](Text& t) { t.owner = BlockId{some(blocks)}; })));
    }
    if (below(2) == 0) c.title_block = {"d", BlockId{some(blocks)}};
    return c;
  };
  // The same records, some changed, dropped or added.
  const auto varied = [&](const Content& source) {
    Content c = source;
    c.pins.for_each([&](PinId id, const std::shared_ptr<const Pin>& pin) {
      if (below(4) != 0) return;
      Pin changed = *pin;
      changed.name += "'";
      c.pins.insert_or_assign(id, shared(std::move(changed)));
    });
    if (!source.blocks.empty() && below(2) == 0) c.blocks.erase(source.blocks.begin()->first);
    if (below(2) == 0) c.route_labels.emplace(RouteLabelId{500 + below(5)}, shared(RouteLabel{RouteId{1}, {}}));
    return c;
  };
  int folded = 0, refused = 0;
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const Document source(make(60));
    const std::optional<Commit> commit = source.creating_commit("opened");
    if (!commit) continue;
    const std::array<Document, 4> others{source, Document(varied(source.content())), Document(make(30)), Document{}};
    const auto want = Document{}.try_apply(*commit);
    for (const Document& alike : others) {
      const auto got = Document{}.try_apply(*commit, alike);
      ASSERT_EQ(got.has_value(), want.has_value());
      if (!got) {
        ASSERT_EQ(got.error(), want.error());
        ++refused;
        continue;
      }
      ++folded;
      ASSERT_TRUE(got->content() == want->content());
      EXPECT_EQ(got->rev(), want->rev());
      kind::for_each_kind([&]<class K>() {
        EXPECT_EQ(got->allocator().counter<K>(), want->allocator().counter<K>()) << K::word;
        got->records<K>().for_each([&](Id<K> id, const auto& record) {
          const auto* held = alike.records<K>().get(id);
          if (held != nullptr && **held == *record) EXPECT_EQ(held->get(), record.get()) << K::word << id.value;
          if (held != nullptr && !(**held == *record)) EXPECT_NE(held->get(), record.get()) << K::word << id.value;
        });
      });
      ASSERT_EQ(got->pin_ends() != nullptr, want->pin_ends() != nullptr);
      if (got->pin_ends() != nullptr) EXPECT_EQ(*got->pin_ends(), *want->pin_ends());
      // What the fold shares stays the other's: an update copies it first.
      if (const auto first = got->pins().begin(); first != got->pins().end()) {
        const PinId pin = first->first;
        const auto renamed = got->try_apply(commit_of({updated<PinOp>(pin.value, pin_update::Name{"renamed"})}));
        ASSERT_TRUE(renamed.has_value());
        EXPECT_EQ(renamed->pin(pin)->name, "renamed");
        if (const auto* held = alike.pins().get(pin)) EXPECT_NE((*held)->name, "renamed");
      }
    }
  }
  // Enough of each to tell.
  EXPECT_GT(folded, 300);
  EXPECT_GT(refused, 100);
}

TEST(Fold, DeletingABlockLeavesWhatItHeldInPlace) {
  Document d = small_diagram();
  auto next = fold(d, {set_top(0), deleted<BlockOp>(1)});
  ASSERT_TRUE(next.has_value()) << next.error().message();
  EXPECT_EQ(next->block(BlockId{1}), nullptr);
  EXPECT_EQ(next->block(BlockId{2})->parent, BlockId{1});  // dangling, untested
  EXPECT_EQ(next->pins().size(), 2u);
  EXPECT_EQ(next->routes().size(), 1u);
}

TEST(Fold, ZeroReferencesMeanTheOutermostLevelExceptForWireEndsAndLabels) {
  Document d = small_diagram();
  EXPECT_TRUE(fold(d, {created<PinOp>(3, Pin{})}).has_value());
  EXPECT_TRUE(fold(d, {created<BlockOp>(3, Block{})}).has_value());
  EXPECT_TRUE((fold(d, {created<TextOp>(3, Text{}), created<AreaOp>(3, Area{}), created<ImageOp>(3, Image{})})));
  EXPECT_EQ(fold(d, {created<RouteOp>(3, wire(0, 0, 1))}).error(),
            (FoldError{fe::InvalidRouteFrom{RouteId{3}, PinId{0}}}));
  EXPECT_EQ(fold(d, {created<RouteLabelOp>(3, RouteLabel{})}).error(),
            (FoldError{fe::InvalidRouteLabelOwner{RouteLabelId{3}, RouteId{0}}}));
}

TEST(Fold, BlockCyclesNameTheBlockOfTheFirstOperationThatMeetsOne) {
  Content c;
  c.blocks.emplace(BlockId{2}, shared(Block{}));
  c.blocks.emplace(BlockId{3}, shared(Block{}));
  Document d(c);
  // Blocks b10 … b49 created in one commit, each inside the next; the last
  // inside `last_parent`. Walks this long mark more blocks than a fold keeps
  // in place.
  const auto chain = [](std::uint32_t last_parent) {
    std::vector<OpCodes> ops;
    for (std::uint32_t b = 10; b < 50; ++b) ops.push_back(created<BlockOp>(b, block_in(b < 49 ? b + 1 : last_parent)));
    return ops;
  };
  struct Row {
    const char* what;
    std::vector<OpCodes> ops;
    std::optional<std::uint32_t> cycle;
  } rows[] = {
      {"a long chain leading out", chain(2), std::nullopt},
      {"a long chain closed on itself", chain(10), 10},
      // The walk from b10 meets b40 again only after many blocks.
      {"a long walk into a cycle far up", chain(40), 10},
      {"two blocks as each other's parent",
       {updated<BlockOp>(2, block_update::Parent{BlockId{3}}), updated<BlockOp>(3, block_update::Parent{BlockId{2}})},
       2},
      {"its own parent", {updated<BlockOp>(3, block_update::Parent{BlockId{3}})}, 3},
      // b7 is not on the cycle, but its walk up runs into it.
      {"a walk that runs into a cycle",
       {created<BlockOp>(7, block_in(2)), updated<BlockOp>(2, block_update::Parent{BlockId{3}}),
        updated<BlockOp>(3, block_update::Parent{BlockId{2}})},
       7},
      {"a chain leading out",
       {created<BlockOp>(4, block_in(3)), created<BlockOp>(5, block_in(4)), created<BlockOp>(6, block_in(4)),
        updated<BlockOp>(3, block_update::Parent{BlockId{2}})},
       std::nullopt},
  };
  for (Row& r : rows) {
    SCOPED_TRACE(r.what);
    auto got = fold(d, r.ops);
    if (r.cycle) {
      ASSERT_FALSE(got.has_value());
      EXPECT_EQ(got.error(), (FoldError{fe::BlockCycle{BlockId{*r.cycle}}}));
    } else {
      EXPECT_TRUE(got.has_value());
    }
  }
}

TEST(Fold, EveryDocumentOperationTestsTheFinalTop) {
  Document d = small_diagram();
  EXPECT_EQ((fold(d, {set_top(2), deleted<BlockOp>(2)}).error()), (FoldError{fe::InvalidTop{BlockId{2}}}));
  // Setting the top before creating the block passes.
  auto later = fold(d, {set_top(8), created<BlockOp>(8, Block{})});
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->top(), BlockId{8});
  // A top deleted by an earlier commit refuses a mere rename.
  auto orphaned = fold(d, {deleted<BlockOp>(1)});
  ASSERT_TRUE(orphaned.has_value());
  EXPECT_EQ(fold(*orphaned, {set_name("renamed")}).error(), (FoldError{fe::InvalidTop{BlockId{1}}}));
  EXPECT_TRUE(fold(*orphaned, {set_top(0)}).has_value());
}

TEST(Fold, AssetOperationsCheckTheirOwnPayload) {
  const Asset good = svg_asset("<svg/>");
  Content c;
  c.assets.emplace(good.hash(), good);
  Document d(c);
  // The document's good payload under the digest does not excuse a bad one.
  const Asset forged{Asset::Kind::Svg, svg_asset("<svg></svg>").bytes()};
  EXPECT_EQ((fold(d, {AssetOp{good.hash(), forged}}).error()), (FoldError{fe::AssetHashMismatch{good.hash()}}));

  // The payload already filed stays in place.
  const Asset same_bytes_as_png{Asset::Kind::Png, good.bytes()};
  auto kept = fold(d, {AssetOp{good.hash(), same_bytes_as_png}});
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->asset(good.hash())->kind(), Asset::Kind::Svg);

  const Asset at_limit = big_asset(4194304);
  auto fits = fold(d, {add_asset(at_limit)});
  ASSERT_TRUE(fits.has_value());
  EXPECT_NE(fits->asset(at_limit.hash()), nullptr);
  EXPECT_EQ(fits->asset(at_limit.hash())->bytes().get(), at_limit.bytes().get());
}

}  // namespace
}  // namespace tavrendol::doc::testing
