/*
 * Checks the asset edits: the rectangle a placement gives, `image` and `set_icon` pushing an asset
 * op only when the document lacks that payload, and the size limit on artwork. Each case records
 * its ops in a fresh CommitBuilder and then folds them with `refolded`.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "edit_fixture.hpp"
#include "editor/edit/assets.hpp"
#include "editor/edit/artwork_limit.hpp"

namespace tavrendol::editor::edit_testing {
namespace assets_cases {

namespace assets = edit;
using doc::ScreenRect;

// A point placement centres its size, scaled to a longer side of 120, on the point. For example,
// 10 × 40 at (100, 50) scales by 3 to 30 × 120, giving the top-left (85, −10). A Corners placement
// keeps the second point less the first as its size, even when negative.
TEST(PlacementRect, ScalesAPointPlacementToALongerSideOf120) {
  using assets::placement::AtPoint;
  using assets::placement::Corners;
  struct Case {
    const char* what;
    assets::Placement placement;
    ScreenRect rect;
  };
  const std::vector<Case> cases = {
      {"landscape at the origin", AtPoint{{0, 0}, {300, 150}}, screen_rect(-60, -30, 120, 60)},
      {"portrait off the origin", AtPoint{{100, 50}, {10, 40}}, screen_rect(85, -10, 30, 120)},
      {"tiny images scale by 120 and stay under it", AtPoint{{0, 0}, {0.5f, 0.25f}}, screen_rect(-30, -15, 60, 30)},
      {"a NaN side loses to the other", AtPoint{{0, 0}, {NAN, 60}}, screen_rect(0, -60, 0, 120)},
      {"corners as given", Corners{{30, 45}, {15, 90}}, screen_rect(30, 45, -15, 45)},
      {"fractions are kept", Corners{{0.5f, 0.25f}, {1, 1}}, screen_rect(0.5, 0.25, 0.5, 0.75)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(assets::placement_rect(c.placement), c.rect);
  }
}

TEST(Image, PushesTheAssetOnlyWhenTheDocumentLacksIt) {
  const Asset held = svg_asset("<svg/>");
  const Asset fresh = svg_asset("<svg width='2'/>");
  // Only `held` is in the document, so a placement of `fresh` must add its payload first.
  Viewed v = viewed({created<BlockOp>(1, block_at(0, 0, 0, 8, 7)), AssetOp{held.hash(), held}});
  const assets::Placement at = assets::placement::AtPoint{{0, 0}, {300, 150}};
  struct Case {
    const Asset* asset;
    std::optional<BlockId> owner;
    std::size_t ops;
  };
  // The expected op counts are 1 for a held asset (the image alone) and 2 for a new one (the asset
  // op, then the image).
  for (Case c : {Case{&held, BlockId{1}, 1}, Case{&fresh, std::nullopt, 2}}) {
    CommitBuilder builder("");
    assets::image(v.document, c.owner, at, ImageId{4}, *c.asset, builder);
    ASSERT_EQ(builder.ops.size(), c.ops);
    if (c.ops == 2) {
      const auto& added = std::get<AssetOp>(builder.ops[0]);
      EXPECT_EQ(added.hash, c.asset->hash());
      // The payload is shared, not copied.
      EXPECT_EQ(added.asset.bytes().get(), c.asset->bytes().get());
    }
    EXPECT_EQ(builder.ops.back(),
              created<ImageOp>(4, Image{c.owner.value_or(BlockId{}), c.asset->hash(), screen_rect(-60, -30, 120, 60)}));
    refolded(v.document, builder);
  }
}

TEST(SetIcon, CentresASquareOfSixTenthsOfTheShorterSide) {
  const Asset held = svg_asset("<svg/>");
  const Asset fresh = svg_asset("<svg width='2'/>");
  // b1 spans (15, 30)–(135, 135) in canvas units: 120 × 105, so the icon side
  // is 63 about the centre (75, 82.5). b2 already shows `held` there.
  const Icon icon_of_held{held.hash(), screen_rect(43.5, 51, 63, 63)};
  Block b2 = block_at(0, 1, 2, 8, 7);
  b2.icon = icon_of_held;
  Viewed v = viewed({created<BlockOp>(1, block_at(0, 1, 2, 8, 7)), AssetOp{held.hash(), held}, created<BlockOp>(2, b2)});
  struct Case {
    const char* what;
    std::uint32_t block;
    const Asset* asset;
    std::vector<std::string> ops;
  };
  // When a payload is new, its create comes before the block update. The same icon set again, or a
  // block that does not exist, gives no ops at all.
  const std::vector<Case> cases = {
      {"held payload", 1, &held, {"block b1 update"}},
      {"new payload", 1, &fresh, {"asset " + doc::to_string(fresh.hash()) + " create", "block b1 update"}},
      {"the same icon again", 2, &held, {}},
      {"another icon", 2, &fresh, {"asset " + doc::to_string(fresh.hash()) + " create", "block b2 update"}},
      {"missing block", 3, &held, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommitBuilder builder("");
    assets::set_icon(v.document, BlockId{c.block}, *c.asset, builder);
    EXPECT_EQ(narrated(builder), c.ops);
    if (!builder.ops.empty()) {
      // Every update keeps the rectangle centred in the block; only the hash changes.
      EXPECT_EQ(builder.ops.back(),
                updated<BlockOp>(c.block, block_update::Icon{Icon{c.asset->hash(), icon_of_held.rect}}));
    }
    refolded(v.document, builder);
  }
}

TEST(AssetWithinLimit, AcceptsUpToFourMebibytesAndLogsTheRefusal) {
  struct Case {
    std::size_t size;
    bool within;
  };
  // The limit is 4194304 bytes (4 MiB) inclusive, so one byte more is refused.
  for (Case c : {Case{0, true}, Case{4194304, true}, Case{4194305, false}}) {
    SCOPED_TRACE(c.size);
    base::CaptureSink sink;
    base::ScopedSink scoped(sink);
    const Asset asset = Asset::png(Bytes(c.size, 0x89));
    EXPECT_EQ(edit::asset_within_limit(asset, "the picked image"), c.within);
    std::vector<base::CaptureSink::Line> expected;
    // The refusal is logged as one error naming the given description, the size and the limit. An
    // accepted asset logs nothing.
    if (!c.within)
      expected.push_back({base::Level::Error, "tavrendol_editor::edit::lower",
                          "the picked image is 4194305 bytes; artwork is limited to 4194304 bytes because it rides "
                          "the commit log"});
    EXPECT_EQ(sink.events(), expected);
  }
}

}  // namespace
}  // namespace tavrendol::editor::edit_testing
