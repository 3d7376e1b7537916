/*
 * Tests the selection delete. Items are expanded by a closure into every record that must go, and
 * each case compares the builder's narrated deletes in order. Most tests share the nested()
 * document; each case there is also refolded to check that nothing left refers to a deleted
 * record. Further tests check Closure ordering directly, the filtering in deletable_items, the
 * mapping of shapes and selections to items, and copy_routes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edit_fixture.hpp"
#include "editor/edit/delete.hpp"

namespace tavrendol::editor::edit_testing {
namespace delete_cases {

namespace del = edit;
using del::Item;
using del::ItemKind;

// Top level: b1 (pin p1) holding b2 (pin p2) and text t1; b3 (pin p3) and b7
// (locked, pin p4). r1 from p1 to p3 at the top level, labelled x1 and x2;
// r2 inside b1 from p1 to p2, labelled x3; r3 from p3 to p4. Area a1 and image
// i1 inside b2.
Viewed nested() {
  // The first block_at argument is the parent, with 0 meaning top level, as b2's 1 places it
  // inside b1.
  Block locked = block_at(0, 40, 0, 4, 4);
  // Locking b7 makes its pin p4 undeletable on its own, yet the whole block can still be deleted,
  // as the cases below show.
  locked.locked = true;
  // Image i1 names this asset by its hash, so the AssetOp below registers that same hash.
  const Asset art = svg_asset("<svg/>");
  return viewed({
      created<BlockOp>(1, block_at(0, 0, 0, 20, 20)),
      created<BlockOp>(2, block_at(1, 2, 2, 4, 4)),
      created<BlockOp>(3, block_at(0, 30, 0, 4, 4)),
      created<BlockOp>(7, locked),
      created<PinOp>(1, pin_named(1, "p1")),
      created<PinOp>(2, pin_named(2, "p2")),
      created<PinOp>(3, pin_named(3, "p3")),
      created<PinOp>(4, pin_named(7, "p4")),
      created<RouteOp>(1, wire(0, 1, 3)),
      created<RouteOp>(2, wire(1, 1, 2)),
      created<RouteOp>(3, wire(0, 3, 4)),
      created<RouteLabelOp>(1, RouteLabel{RouteId{1}, {}}),
      created<RouteLabelOp>(2, RouteLabel{RouteId{1}, {}}),
      created<RouteLabelOp>(3, RouteLabel{RouteId{2}, {}}),
      created<TextOp>(1, with<Text>([](Text& t) { t.owner = BlockId{1}; })),
      created<AreaOp>(1, with<Area>([](Area& a) { a.owner = BlockId{2}; })),
      AssetOp{art.hash(), art},
      created<ImageOp>(1, Image{BlockId{2}, art.hash(), {}}),
  });
}

// Runs the selection delete into a fresh builder and returns one narrated line per recorded
// operation, in recorded order.
std::vector<std::string> deletes_of(const Viewed& v, const std::vector<Item>& items) {
  CommitBuilder builder("");
  del::selection(v.view(), items, builder);
  return narrated(builder);
}

// The order is always labels, routes, pins, texts, areas, images, then blocks. For example,
// selecting p3 takes r1 (p1 to p3) and r3 (p3 to p4), then r1's labels x1 and x2, though p1 and p4
// stay.
TEST(DeleteSelection, TakesEverythingThatRefersToTheSelectionInDependencyOrder) {
  Viewed v = nested();
  struct Case {
    const char* what;
    std::vector<Item> items;
    std::vector<std::string> deletes;
  };
  // Selecting b2 twice along with its parent b1 narrates exactly as b1 alone. The pair b3 and b7
  // puts b7 first. Missing ids and kind value 6 add nothing.
  const std::vector<Case> cases = {
      {"one pin takes its wires and their labels",
       {{ItemKind::Pin, 3}},
       {"route-label x1 delete", "route-label x2 delete", "route r1 delete", "route r3 delete", "pin p3 delete"}},
      {"one wire takes its labels, not its ends",
       {{ItemKind::Route, 1}},
       {"route-label x1 delete", "route-label x2 delete", "route r1 delete"}},
      {"a block takes its subtree and the wires to its siblings",
       {{ItemKind::Block, 1}},
       {"route-label x1 delete", "route-label x2 delete", "route-label x3 delete", "route r1 delete",
        "route r2 delete", "pin p1 delete", "pin p2 delete", "text t1 delete", "area a1 delete", "image i1 delete",
        "block b2 delete", "block b1 delete"}},
      {"a block selected with its own child goes once",
       {{ItemKind::Block, 2}, {ItemKind::Block, 1}, {ItemKind::Block, 2}},
       {"route-label x1 delete", "route-label x2 delete", "route-label x3 delete", "route r1 delete",
        "route r2 delete", "pin p1 delete", "pin p2 delete", "text t1 delete", "area a1 delete", "image i1 delete",
        "block b2 delete", "block b1 delete"}},
      {"siblings go higher id first",
       {{ItemKind::Block, 3}, {ItemKind::Block, 7}},
       {"route-label x1 delete", "route-label x2 delete", "route r1 delete", "route r3 delete", "pin p3 delete",
        "pin p4 delete", "block b7 delete", "block b3 delete"}},
      {"a locked block goes with its pins", {{ItemKind::Block, 7}}, {"route r3 delete", "pin p4 delete",
                                                                      "block b7 delete"}},
      {"a pin of a locked block stays", {{ItemKind::Pin, 4}}, {}},
      {"a pin of a locked block stays among others",
       {{ItemKind::Pin, 4}, {ItemKind::Pin, 2}},
       {"route-label x3 delete", "route r2 delete", "pin p2 delete"}},
      {"leaf records alone", {{ItemKind::Image, 1}, {ItemKind::Text, 1}, {ItemKind::Area, 1}},
       {"text t1 delete", "area a1 delete", "image i1 delete"}},
      {"missing records add nothing",
       {{ItemKind::Block, 0}, {ItemKind::Block, 9}, {ItemKind::Pin, 9}, {ItemKind::Route, 9}, {ItemKind::Text, 9},
        {ItemKind::Area, 9}, {ItemKind::Image, 9}, {static_cast<ItemKind>(6), 1}},
       {}},
  };
  // The selection runs a second time because deletes_of keeps its builder to itself, and refolded
  // needs the commit applied to the same document.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(deletes_of(v, c.items), c.deletes);
    CommitBuilder builder("");
    del::selection(v.view(), c.items, builder);
    // Whatever is deleted, nothing left behind refers to it.
    refolded(v.document, builder);
  }
}

// Here r1 lives in the enclosing scope yet still goes, because one of its ends, p1, is inside the
// deleted block; p3 at its other end stays.
TEST(DeleteSelection, DeletesABlockAfterEverythingInsideIt) {
  // b1 holds pin p1, child b2 with pin p2, and text t1; r1 joins p1 to b3's
  // pin p3 in the enclosing scope and carries label x1.
  Viewed v = viewed({
      created<BlockOp>(1, block_at(0, 0, 0, 20, 20)),
      created<BlockOp>(2, block_at(1, 2, 2, 4, 4)),
      created<BlockOp>(3, block_at(0, 30, 0, 4, 4)),
      created<PinOp>(1, pin_named(1, "p1")),
      created<PinOp>(2, pin_named(2, "p2")),
      created<PinOp>(3, pin_named(3, "p3")),
      created<RouteOp>(1, wire(0, 1, 3)),
      created<RouteLabelOp>(1, RouteLabel{RouteId{1}, {}}),
      created<TextOp>(1, with<Text>([](Text& t) { t.owner = BlockId{1}; })),
  });
  // Pin p2 belongs to child b2 and is taken with it. Block b2 is deleted before b1, so no child
  // outlives its parent.
  EXPECT_EQ(deletes_of(v, {{ItemKind::Block, 1}}),
            (std::vector<std::string>{"route-label x1 delete", "route r1 delete", "pin p1 delete", "pin p2 delete",
                                      "text t1 delete", "block b2 delete", "block b1 delete"}));
}

// Route r6 in b5's scope joins p8 on b4 to p3 on b9, so deleting b5 reaches it through two levels
// of nesting.
TEST(Closure, ListsBlocksByDepthThenIdAndTheRestById) {
  // b5 at the top holding b2 and b9; b2 holding b4; b1 at the top.
  Viewed v = viewed({
      created<BlockOp>(5, block_at(0, 0, 0, 40, 40)),
      created<BlockOp>(2, block_at(5, 0, 0, 10, 10)),
      created<BlockOp>(9, block_at(5, 20, 0, 10, 10)),
      created<BlockOp>(4, block_at(2, 0, 0, 4, 4)),
      created<BlockOp>(1, block_at(0, 50, 0, 4, 4)),
      created<PinOp>(8, pin_named(4, "a")),
      created<PinOp>(3, pin_named(9, "b")),
      created<RouteOp>(6, wire(5, 8, 3)),
  });
  const std::vector<Item> items = {{ItemKind::Block, 5}, {ItemKind::Block, 1}};
  del::Closure c = del::Closure::of(v.view(), items);
  // By depth then id: depth 1 gives b1 and b5, depth 2 gives b2 and b9, and depth 3 gives b4.
  EXPECT_EQ(c.blocks, (std::vector<BlockId>{BlockId{1}, BlockId{5}, BlockId{2}, BlockId{9}, BlockId{4}}));
  EXPECT_EQ(c.pins, (std::vector<PinId>{PinId{3}, PinId{8}}));
  EXPECT_EQ(c.routes, (std::vector<RouteId>{RouteId{6}}));
  EXPECT_FALSE(c.empty());
  CommitBuilder builder("");
  // push_deletes emits routes, then pins, then the blocks list reversed. Deepest blocks go first:
  // b4, b9, b2, b5, b1.
  c.push_deletes(builder);
  EXPECT_EQ(narrated(builder),
            (std::vector<std::string>{"route r6 delete", "pin p3 delete", "pin p8 delete", "block b4 delete",
                                      "block b9 delete", "block b2 delete", "block b5 delete", "block b1 delete"}));
  // An empty selection gives an empty closure.
  EXPECT_TRUE(del::Closure::of(v.view(), {}).empty());
}

// A document built without folding: pin p1's owner b9 and block b2's parent
// b8 do not exist.
Viewed dangling() {
  // Filling Content directly skips folding, so records can name parents and owners that do not
  // exist.
  Content c;
  c.blocks.emplace(BlockId{2}, std::make_shared<const Block>(block_at(8, 0, 0, 4, 4)));
  c.blocks.emplace(BlockId{3}, std::make_shared<const Block>(block_at(2, 0, 0, 4, 4)));
  c.pins.emplace(PinId{1}, std::make_shared<const Pin>(pin_named(9, "lost")));
  return Viewed(Document(std::move(c)));
}

TEST(Closure, StopsTheDepthWalkAtAMissingParentAndKeepsOrphanPins) {
  Viewed v = dangling();
  const std::vector<Item> items = {{ItemKind::Block, 3}, {ItemKind::Block, 2}, {ItemKind::Pin, 1}};
  // None of these is dropped: pin p1's owner b9 is missing rather than locked, and block ids are
  // not checked here.
  EXPECT_EQ(del::deletable_items(v.document, items), items);
  del::Closure c = del::Closure::of(v.view(), items);
  // b2 stops at its missing parent: depth 1; b3 beneath it: depth 2.
  EXPECT_EQ(c.blocks, (std::vector<BlockId>{BlockId{2}, BlockId{3}}));
  EXPECT_EQ(c.pins, (std::vector<PinId>{PinId{1}}));
}

// Only pins are filtered, and input order is kept. p4 is dropped because its owner b7 is locked,
// and p9 because it does not exist. The missing block 99 stays.
TEST(DeletableItems, DropsMissingPinsAndPinsOfLockedBlocks) {
  Viewed v = nested();
  const std::vector<Item> items = {{ItemKind::Pin, 4}, {ItemKind::Block, 7}, {ItemKind::Pin, 9},
                                   {ItemKind::Route, 3}, {ItemKind::Pin, 1}, {ItemKind::Block, 99}};
  EXPECT_EQ(del::deletable_items(v.document, items),
            (std::vector<Item>{{ItemKind::Block, 7}, {ItemKind::Route, 3}, {ItemKind::Pin, 1},
                               {ItemKind::Block, 99}}));
}

// item_of keeps the number and turns a Port shape into a Pin item. An Icon has no item.
TEST(ItemOf, NamesAPortByItsPinAndLeavesIconsOut) {
  using model::ShapeId;
  using model::ShapeKind;
  struct Case {
    ShapeKind kind;
    std::optional<Item> item;
  };
  for (Case c : {Case{ShapeKind::Block, Item{ItemKind::Block, 7}}, Case{ShapeKind::Port, Item{ItemKind::Pin, 7}},
                 Case{ShapeKind::Text, Item{ItemKind::Text, 7}}, Case{ShapeKind::Area, Item{ItemKind::Area, 7}},
                 Case{ShapeKind::Image, Item{ItemKind::Image, 7}}, Case{ShapeKind::Icon, std::nullopt}}) {
    // The same number 7 carries through for every kind, so only the kind is converted.
    EXPECT_EQ(del::item_of(ShapeId{c.kind, 7}), c.item);
  }
}

// Selections map in their given order, not sorted: pins 5 then 2 stay in that order, and icons are
// dropped from Shapes.
TEST(ItemsOf, MapsEachSelectionInItsOrder) {
  using namespace model;
  struct Case {
    const char* what;
    Deletable selection;
    std::vector<Item> items;
  };
  const std::vector<Case> cases = {
      {"one shape", {model::deletable::Shape{{ShapeKind::Port, 3}}}, {{ItemKind::Pin, 3}}},
      {"one icon", {model::deletable::Shape{{ShapeKind::Icon, 3}}}, {}},
      {"one route", {model::deletable::Route{RouteId{4}}}, {{ItemKind::Route, 4}}},
      {"shapes without icons",
       {model::deletable::Shapes{{{ShapeKind::Image, 2}, {ShapeKind::Icon, 1}, {ShapeKind::Block, 1}}}},
       {{ItemKind::Image, 2}, {ItemKind::Block, 1}}},
      {"pins", {model::deletable::Pins{{PinId{5}, PinId{2}}}}, {{ItemKind::Pin, 5}, {ItemKind::Pin, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(del::items_of(c.selection), c.items);
  }
}

// copy_routes skips RouteId 9, which the document lacks, and keeps the requested order 3 then 1.
// Each entry pairs an id with a value equal to the document's route.
TEST(CopyRoutes, CopiesHeldWiresInListOrder) {
  Viewed v = nested();
  const std::vector<RouteId> ids = {RouteId{3}, RouteId{9}, RouteId{1}};
  auto copied = del::copy_routes(v.document, ids);
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[0].first, RouteId{3});
  EXPECT_EQ(copied[0].second, *v.document.route(RouteId{3}));
  EXPECT_EQ(copied[1].first, RouteId{1});
  EXPECT_EQ(copied[1].second, *v.document.route(RouteId{1}));
}

}  // namespace
}  // namespace tavrendol::editor::edit_testing
