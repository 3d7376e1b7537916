/*
 * Exercises artwork filing in a container: each payload is stored under its hash and kind, the SVG
 * form is found before the PNG one, and hydration refuses bytes whose digest differs from their
 * address. It also covers writes into a container that keeps its own mirror, and in-memory Held
 * assets, where the first payload of a hash wins. Each case starts from a fresh Memory storage and
 * container. The storage's read count and write log show which path an operation took.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/blake3.hpp"
#include "store/assets/asset_entry.hpp"
#include "store/assets/held.hpp"
#include "store/assets/hydrate.hpp"
#include "store/container/artwork.hpp"
#include "store/container/container.hpp"
#include "store/memory/memory.hpp"
#include "store/storage/ready_now.hpp"
#include "store/tests/support.hpp"

namespace tavrendol::store::assets {
namespace assets_cases {

using container::Artwork;
using container::Container;
using storage::Any;
using storage::Bytes;
using storage::Entry;
using storage::ErrorKind;
using storage::IoError;
using memory::Memory;
using storage::ready_now;
using testing::bytes;
using testing::bytes_of;
using testing::text_of;

const Asset SVG = Asset::svg(bytes("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
const Asset PNG = Asset::png(bytes("\x89PNG\r\n\x1a\n"));

// Each case opens its own container on the given memory storage.
Container create(const Memory& m) {
  auto c = testing::create_container(m);
  EXPECT_TRUE(c.has_value());
  return std::move(*c);
}

TEST(AssetEntry, NamesTheFileByDigestAndKind) {
  const AssetHash h = SVG.hash();
  const std::string hex = doc::to_string(h);
  EXPECT_EQ(asset_entry(h, Asset::Kind::Svg).text(), "assets/" + hex + ".svg");
  EXPECT_EQ(asset_entry(h, Asset::Kind::Png).text(), "assets/" + hex + ".png");
  EXPECT_EQ(asset_stem(h).text(), "assets/" + hex);
}

TEST(Artwork, PutsAPayloadOnceUnderItsHash) {
  Memory m = Memory::make("scale.tvd");
  Container c = create(m);
  Artwork art(c);
  // Taken after the container exists, so only the puts below show in the difference.
  const auto log_before = m.write_log();
  const auto reads_before = m.reads();
  ASSERT_TRUE(art.put(SVG.hash(), SVG));
  ASSERT_TRUE(art.put(SVG.hash(), SVG));  // finds the file: an exists, no write
  const Entry entry = asset_entry(SVG.hash(), Asset::Kind::Svg);
  EXPECT_EQ(text_of(m.files().at(entry)), text_of(*SVG.bytes()));
  auto log = log_before;
  log.push_back(entry);
  EXPECT_EQ(m.write_log(), log);
  // One read per put, for the existence check. Only the first put writes, so the log grows by
  // exactly one entry.
  EXPECT_EQ(m.reads(), reads_before + 2);
}

TEST(Artwork, FindsTheSvgFormFirstThenThePng) {
  Memory m = Memory::make("scale.tvd");
  Container c = create(m);
  Artwork art(c);
  ASSERT_TRUE(art.put(PNG.hash(), PNG));
  auto found = art.find(PNG.hash());
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, (Found{Asset::Kind::Png, *PNG.bytes()}));

  // The same bytes put once as each kind: the SVG form is the one found.
  ASSERT_TRUE(art.put(PNG.hash(), Asset::svg(*PNG.bytes())));
  EXPECT_EQ(art.find(PNG.hash())->kind, Asset::Kind::Svg);

  // SVG was never put here, so neither form is found. The error is a bare NotFound with no detail,
  // since equality compares the detail too.
  auto missing = art.find(SVG.hash());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), IoError(ErrorKind::NotFound));
}

TEST(Artwork, HydratesOnlyBytesThatStillHashToTheirAddress) {
  Memory m = Memory::make("scale.tvd");
  Container c = create(m);
  Artwork art(c);
  ASSERT_TRUE(art.put(SVG.hash(), SVG));
  auto back = hydrate(art, SVG.hash());
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, SVG);

  // Filed under a hash that is not its digest: kept as given, refused on the
  // way back, naming the digest the bytes have.
  const AssetHash wrong = PNG.hash();
  ASSERT_TRUE(art.put(wrong, SVG));
  auto replaced = hydrate(art, wrong);
  ASSERT_FALSE(replaced.has_value());
  // The stem is the entry without its kind suffix, followed by the storage's name.
  const std::string stem = "assets/" + doc::to_string(wrong) + " of scale.tvd";
  EXPECT_EQ(replaced.error(), AssetFault(asset_fault::Replaced{stem, SVG.hash(), wrong}));
  EXPECT_EQ(message(replaced.error()), "the document places artwork addressed as " + doc::to_string(wrong) +
                                           ", but " + stem + " holds bytes that hash to " +
                                           doc::to_string(SVG.hash()) + " — the payload has been replaced");

  // Nothing was put under this hash. The fault wraps the storage's NotFound, whose description
  // closes the message in parentheses.
  AssetHash absent;
  absent.bytes.fill(0x11);
  auto missing = hydrate(art, absent);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(message(missing.error()), "the document places artwork the container no longer holds: assets/" +
                                          std::string(64, '1') + " of scale.tvd (entity not found)");
}

TEST(Artwork, ReturnsTheStoragesErrors) {
  Memory m = Memory::make("scale.tvd");
  Container c = create(m);
  Artwork art(c);
  const Entry entry = asset_entry(PNG.hash(), Asset::Kind::Png);
  // The refused entry makes the write fail with PermissionDenied and leaves no file behind.
  m.refuse(entry);
  auto put = art.put(PNG.hash(), PNG);
  ASSERT_FALSE(put.has_value());
  EXPECT_EQ(put.error().kind, ErrorKind::PermissionDenied);
  EXPECT_FALSE(m.files().contains(entry));
}

TEST(Artwork, WritesIntoTheMirrorWhenThereIsOne) {
  Memory m = Memory::with("scale.tvd", 1, false);
  Container c = create(m);
  Artwork art(c);
  const auto reads_before = m.reads();
  ASSERT_TRUE(art.put(SVG.hash(), SVG));
  ASSERT_TRUE(art.put(SVG.hash(), SVG));
  // Both puts land in the mirror. The second finds the first there, so the queue holds one entry
  // and the storage gets no reads and no file.
  EXPECT_EQ(c.kept()->queue.size(), 1u);
  EXPECT_EQ(m.reads(), reads_before);  // the mirror answered, not the storage
  EXPECT_FALSE(m.files().contains(asset_entry(SVG.hash(), Asset::Kind::Svg)));
  // Hydration reads the payload back from the mirror.
  EXPECT_EQ(hydrate(art, SVG.hash()), (std::expected<Asset, AssetFault>(SVG)));
}

TEST(HeldAssets, KeepTheFirstPayloadOfAHash) {
  Held held;
  const AssetHash h = SVG.hash();
  ASSERT_TRUE(held.put(h, SVG));
  ASSERT_TRUE(held.put(h, PNG));  // differs, and is ignored
  EXPECT_EQ(held.assets().size(), 1u);
  EXPECT_EQ(held.assets().at(h).bytes(), SVG.bytes());  // shared, not copied
  EXPECT_EQ(held.find(h), (storage::IoResult<Found>(Found{Asset::Kind::Svg, *SVG.bytes()})));
  EXPECT_EQ(held.names(h), doc::to_string(h) + " in this session");
  EXPECT_EQ(held.find(PNG.hash()), (storage::IoResult<Found>(std::unexpected(IoError(ErrorKind::NotFound)))));
  // Hydration works on Held as well, and its NotFound message names the hash the way Held's names
  // does.
  auto missing = hydrate(held, PNG.hash());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(message(missing.error()), "the document places artwork the container no longer holds: " +
                                          doc::to_string(PNG.hash()) + " in this session (entity not found)");
}

}  // namespace
}  // namespace tavrendol::store::assets
