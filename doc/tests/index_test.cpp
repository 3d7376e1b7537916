#include <gtest/gtest.h>

#include <algorithm>

#include "doc/index.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::testing {
namespace index_cases {

template <class Id>
std::vector<std::uint32_t> sorted(const IdSet<Id>& set) {
  std::vector<std::uint32_t> out;
  for (Id id : set) out.push_back(id.value);
  std::sort(out.begin(), out.end());
  return out;
}

using V = std::vector<std::uint32_t>;

// b1 at the top level holding b2; b3's parent is missing. Pins, routes and
// the other records spread over the top level, b1 and a missing owner.
Document indexed_diagram() {
  Content c;
  c.blocks.emplace(BlockId{1}, shared(Block{}));
  c.blocks.emplace(BlockId{2}, shared(block_in(1)));
  c.blocks.emplace(BlockId{3}, shared(block_in(99)));
  c.pins.emplace(PinId{1}, shared(Pin{}));
  c.pins.emplace(PinId{2}, shared(pin_on(1)));
  c.pins.emplace(PinId{3}, shared(pin_on(1)));
  c.pins.emplace(PinId{4}, shared(pin_on(99)));
  c.pins.emplace(PinId{5}, shared(Pin{}));  // no route touches it
  c.routes.emplace(RouteId{1}, shared(wire(0, 1, 2)));
  c.routes.emplace(RouteId{2}, shared(wire(1, 3, 3)));  // both ends at p3
  c.routes.emplace(RouteId{3}, shared(wire(1, 2, 0)));  // to 0
  c.route_labels.emplace(RouteLabelId{1}, shared(RouteLabel{RouteId{1}, {}}));
  c.route_labels.emplace(RouteLabelId{2}, shared(RouteLabel{RouteId{1}, {}}));
  c.route_labels.emplace(RouteLabelId{3}, shared(RouteLabel{RouteId{9}, {}}));  // on a missing route
  c.texts.emplace(TextId{1}, shared(Text{}));
  c.texts.emplace(TextId{2}, shared(with<Text>([](Text& t) { t.owner = BlockId{2}; })));
  c.areas.emplace(AreaId{1}, shared(with<Area>([](Area& a) { a.owner = BlockId{1}; })));
  c.images.emplace(ImageId{1}, shared(Image{}));
  c.images.emplace(ImageId{2}, shared(Image{BlockId{99}, {}, {}}));
  return Document(std::move(c));
}

TEST(DocIndexOf, ListsWhatEachScopeHoldsDirectly) {
  Document d = indexed_diagram();
  DocIndex index = DocIndex::of(d);
  EXPECT_EQ(index.stamp, d.stamp());

  const BlockIndex* top = index.scope(BlockId{0});
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(sorted(top->blocks), (V{1}));
  EXPECT_EQ(sorted(top->pins), (V{1, 5}));
  EXPECT_EQ(sorted(top->routes), (V{1}));
  EXPECT_EQ(sorted(top->texts), (V{1}));
  EXPECT_EQ(sorted(top->areas), V{});
  EXPECT_EQ(sorted(top->images), (V{1}));

  const BlockIndex* b1 = index.scope(BlockId{1});
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(sorted(b1->blocks), (V{2}));
  EXPECT_EQ(sorted(b1->pins), (V{2, 3}));
  EXPECT_EQ(sorted(b1->routes), (V{2, 3}));
  EXPECT_EQ(sorted(b1->areas), (V{1}));
  EXPECT_EQ(sorted(index.scope(BlockId{2})->texts), (V{2}));

  // A block with a missing parent is in no set but has its own entry;
  // records of a missing owner are nowhere.
  ASSERT_NE(index.scope(BlockId{3}), nullptr);
  for (const auto& [bid, entry] : index.blocks) {
    EXPECT_FALSE(entry.blocks.contains(BlockId{3}));
    EXPECT_FALSE(entry.pins.contains(PinId{4}));
    EXPECT_FALSE(entry.images.contains(ImageId{2}));
  }
  EXPECT_EQ(index.scope(BlockId{99}), nullptr);
  EXPECT_EQ(index.blocks.size(), 4u);
}

TEST(DocIndexOf, IndexesWireEndsAndLabels) {
  DocIndex index = DocIndex::of(indexed_diagram());
  EXPECT_EQ(sorted(index.route_labels.at(RouteId{1})), (V{1, 2}));
  EXPECT_EQ(sorted(index.route_labels.at(RouteId{2})), V{});  // no labels: an empty entry
  EXPECT_EQ(index.route_labels.size(), 3u);                   // x3's missing route gets none

  EXPECT_EQ(sorted(index.pin_routes.at(PinId{3})), (V{2}));  // a loop is listed once
  EXPECT_EQ(sorted(index.pin_routes.at(PinId{2})), (V{1, 3}));
  EXPECT_EQ(sorted(index.pin_routes.at(PinId{0})), (V{3}));  // an end of 0 makes an entry
  EXPECT_FALSE(index.pin_routes.contains(PinId{5}));
}

TEST(DocIndexHoldsBlock, IsFalseForZeroAndForBlocksNotInTheDocument) {
  Document d = indexed_diagram();
  DocIndex index = DocIndex::of(d);
  EXPECT_FALSE(index.holds_block(BlockId{0}));
  EXPECT_NE(index.scope(BlockId{0}), nullptr);
  EXPECT_TRUE(index.holds_block(BlockId{3}));
  EXPECT_FALSE(index.holds_block(BlockId{99}));
  EXPECT_FALSE(DocIndex{}.holds_block(BlockId{1}));

  auto next = d.try_apply(commit_of({deleted<BlockOp>(3)}));
  ASSERT_TRUE(next.has_value());
  index.view(*next);
  EXPECT_FALSE(index.holds_block(BlockId{3}));
}

TEST(DocIndexView, BuildsOnceAndRebuildsOnlyForAnotherStamp) {
  Document d = indexed_diagram();
  DocIndex index;
  EXPECT_FALSE(index.stamp.has_value());
  EXPECT_EQ(index.scope(BlockId{0}), nullptr);

  auto view = index.view(d);
  EXPECT_EQ(&view.document, &d);
  EXPECT_EQ(&view.index, &index);
  EXPECT_EQ(index.stamp, d.stamp());

  // Mark the built index: a second view of the same value (or of a copy,
  // which keeps the stamp) must not rebuild and lose the mark.
  index.blocks[BlockId{77}];
  Document copy = d;
  index.view(d);
  index.view(copy);
  EXPECT_TRUE(index.blocks.contains(BlockId{77}));

  // A document that was not folded from the indexed one is indexed anew.
  Document unrelated(d.content());
  index.view(unrelated);
  EXPECT_EQ(index.stamp, unrelated.stamp());
  EXPECT_FALSE(index.blocks.contains(BlockId{77}));

  // A folded successor's index is derived from this one, and is what a
  // fresh build gives.
  auto successor = unrelated.try_apply(commit_of({deleted<BlockOp>(1), created<PinOp>(9, pin_on(3))}));
  ASSERT_TRUE(successor.has_value());
  index.view(*successor);
  EXPECT_EQ(index.stamp, successor->stamp());
  EXPECT_EQ(index, DocIndex::of(*successor));
}

}  // namespace
}  // namespace tavrendol::doc::testing
