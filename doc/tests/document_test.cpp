/*
 * Checks the document value's basic contract: a default document's state, the allocator derived
 * from content, what copies and stripped copies share with their source, which asset digests count
 * as referenced, and equality by record value.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "doc/document.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::testing {
namespace document_cases {

TEST(DocumentValue, DefaultIsEmptyVersion3AtRevision0WithAFreshStamp) {
  Document a;
  Document b;
  EXPECT_EQ(a.version(), 3u);
  EXPECT_EQ(a.rev(), Rev(0));
  EXPECT_EQ(a.allocator(), Allocator{});
  EXPECT_EQ(a.name(), "");
  EXPECT_TRUE(a.top().is_none());
  // Made right after a in one thread, b takes the counter's next stamp.
  EXPECT_EQ(b.stamp().value, a.stamp().value + 1);
  // Two empty contents compare equal though the documents differ in stamp.
  EXPECT_EQ(a.content(), b.content());
}

TEST(DocumentValue, MadeFromContentCoversTheHighestIdentifierOfEachKindUnvalidated) {
  Content c;
  c.blocks.emplace(BlockId{2}, shared(block_in(99)));  // dangling parent: not checked here
  c.blocks.emplace(BlockId{7}, shared(Block{}));
  c.pins.emplace(PinId{4}, shared(Pin{}));
  c.version = 2;
  Document d(std::move(c));
  Allocator want;
  // Each counter is the kind's highest identifier present: block 7, pin 4; kinds without records
  // stay at 0.
  want.counters = {7, 4, 0, 0, 0, 0, 0};
  EXPECT_EQ(d.allocator(), want);
  EXPECT_EQ(d.rev(), Rev(0));
  // The content's version is kept as given, not reset to 3.
  EXPECT_EQ(d.version(), 2u);
  EXPECT_NE(d.block(BlockId{2}), nullptr);
  EXPECT_EQ(d.block(BlockId{3}), nullptr);
  EXPECT_EQ(d.block(BlockId{0}), nullptr);
}

TEST(DocumentValue, CopiesShareRecordsAndKeepTheStamp) {
  Content c;
  c.blocks.emplace(BlockId{1}, shared(Block{}));
  Document d(std::move(c));
  Document copy = d;
  EXPECT_EQ(copy.stamp(), d.stamp());
  // The copy answers the same shared record pointer, not an equal copy of it.
  EXPECT_EQ(copy.block(BlockId{1}), d.block(BlockId{1}));
}

TEST(DocumentValue, WithoutAssetsDropsOnlyThePayloads) {
  Asset one = svg_asset("<svg/>");
  Asset two = Asset::png({1, 2, 3});
  Content c;
  c.assets.emplace(one.hash(), one);
  c.assets.emplace(two.hash(), two);
  c.blocks.emplace(BlockId{3}, shared(Block{}));
  c.title_block.name = "n";
  Document d(std::move(c));
  ASSERT_NE(d.asset(one.hash()), nullptr);
  Document bare = d.without_assets();
  EXPECT_TRUE(bare.assets().empty());
  EXPECT_EQ(bare.asset(one.hash()), nullptr);
  EXPECT_EQ(bare.asset(two.hash()), nullptr);
  // Stripping keeps the document's identity, revision and allocator; only the asset map empties.
  EXPECT_EQ(bare.stamp(), d.stamp());
  EXPECT_EQ(bare.rev(), d.rev());
  EXPECT_EQ(bare.allocator(), d.allocator());
  EXPECT_EQ(bare.name(), "n");
  EXPECT_EQ(bare.block(BlockId{3}), d.block(BlockId{3}));
  // The source keeps both payloads: stripping makes a new value.
  EXPECT_EQ(d.assets().size(), 2u);

  // A document without payloads has nothing to strip: its content is shared,
  // not copied map by map.
  EXPECT_EQ(&bare.without_assets().content(), &bare.content());
  EXPECT_EQ(bare.without_assets().stamp(), d.stamp());
}

TEST(DocumentValue, ReferencedAssetsSkipIconlessBlocksAndKeepEveryImageDigestOnce) {
  Asset a = svg_asset("a");
  Asset b = svg_asset("b");
  Content c;
  Block with_icon;
  with_icon.icon.asset = b.hash();
  Block rect_only;  // an all-zero digest is no icon, whatever the rectangle
  rect_only.icon.rect.size.w.raw = 100;
  c.blocks.emplace(BlockId{1}, shared(with_icon));
  c.blocks.emplace(BlockId{2}, shared(rect_only));
  c.images.emplace(ImageId{1}, shared(with<Image>([&](Image& i) { i.asset = a.hash(); })));
  c.images.emplace(ImageId{2}, shared(with<Image>([&](Image& i) { i.asset = a.hash(); })));
  c.images.emplace(ImageId{3}, shared(Image{}));  // an image counts even with a zero digest
  c.images.emplace(ImageId{4}, shared(with<Image>([&](Image& i) { i.asset = b.hash(); })));
  Document d(std::move(c));
  // Images 1 and 2 both name a, block 1 and image 4 both name b, image 3 adds the zero digest:
  // three entries, each once.
  std::vector<AssetHash> want{a.hash(), b.hash(), AssetHash{}};
  // The expected list is sorted, matching the order referenced_assets answers in.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(d.referenced_assets(), want);
}

TEST(DocumentValue, ContentEqualityComparesRecordsByValue) {
  Content a;
  Content b;
  a.pins.emplace(PinId{1}, shared(with<Pin>([](Pin& p) { p.name = "x"; })));
  b.pins.emplace(PinId{1}, shared(with<Pin>([](Pin& p) { p.name = "x"; })));
  // Separately allocated pins with equal values make equal content.
  EXPECT_EQ(a, b);
  b.pins[PinId{1}] = shared(with<Pin>([](Pin& p) { p.name = "y"; }));
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tavrendol::doc::testing
