#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.hpp"
#include "store/assets/held.hpp"
#include "store/container/artwork.hpp"
#include "store/container/container.hpp"
#include "store/container/revs.hpp"
#include "store/revs/entry.hpp"
#include "store/revs/gzip.hpp"
#include "store/revs/memory.hpp"
#include "store/revs/revision_file.hpp"
#include "store/storage/memory.hpp"
#include "store/storage/ready_now.hpp"
#include "store/tests/support.hpp"

namespace tavrendol::store::revs {
namespace {

using doc::block_model::Asset;
using doc::document::Content;
using doc::document::Document;
using storage::Bytes;
using storage::Entry;
using storage::ErrorKind;
using storage::IoError;
using storage::IoResult;
using testing::text_of;

// A stand-in for the document text in these tests: it keeps the name and
// counts the payloads it was given, which is all they look at.
std::expected<void, std::string> write_stand_in(const Document& d, std::string& out) {
  out += "doc:" + std::to_string(d.assets().size()) + ":" + d.name();
  return {};
}
std::expected<Document, doc::json::Error> read_stand_in(std::string_view text) {
  if (!text.starts_with("doc:")) return std::unexpected(doc::json::Error{"expected value", 1, 1});
  Content c;
  c.title_block.name = std::string(text.substr(text.find(':', 4) + 1));
  return Document(std::move(c));
}
const DocumentText TEXT{write_stand_in, read_stand_in};

Document named(std::string name) {
  Content c;
  c.title_block.name = std::move(name);
  return Document(std::move(c));
}

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

Document with_assets(std::vector<Asset> assets) {
  Content c;
  c.title_block.name = "art";
  for (Asset& a : assets) c.assets.emplace(a.hash(), std::move(a));
  return Document(std::move(c));
}

// A backing and sink that log what they are asked, in one shared order.
struct Journal final : Backing, assets::AssetSink {
  std::vector<std::string> calls;
  Memory inner;
  std::optional<IoError> refuse_put;
  std::optional<IoError> refuse_asset;

  IoResult<void> put(std::uint64_t rev, std::span<const std::uint8_t> b) override {
    calls.push_back("put rev " + std::to_string(rev));
    if (refuse_put) return std::unexpected(*refuse_put);
    return inner.put(rev, b);
  }
  IoResult<std::optional<Bytes>> get(std::uint64_t rev) override {
    calls.push_back("get rev " + std::to_string(rev));
    return inner.get(rev);
  }
  std::string names(std::uint64_t rev) const override { return inner.names(rev); }
  IoResult<void> put(const assets::AssetHash& hash, const Asset&) override {
    calls.push_back("put asset " + doc::hash::to_string(hash));
    if (refuse_asset) return std::unexpected(*refuse_asset);
    return {};
  }
};

TEST(RevisionFile, WritesACompressedCopyAndReadsItBack) {
  Memory backing;
  assets::Held art;
  const Document d = named("Grid");
  auto digest = write(backing, 4, d, art, TEXT);
  ASSERT_TRUE(digest.has_value());

  const Bytes& copy = backing.copies().at(4);
  EXPECT_EQ(Bytes(copy.begin(), copy.begin() + 10), Bytes(std::begin(GZIP_HEADER), std::end(GZIP_HEADER)));
  EXPECT_EQ(text_of(*unpack(copy)), "doc:0:Grid");
  EXPECT_EQ(*digest, record::Digest::of(copy));
  EXPECT_EQ(stamp(backing, 4), *digest);

  auto back = read(backing, 4, TEXT);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->name(), "Grid");
  EXPECT_EQ(back->rev(), doc::rev::Rev(4));
  EXPECT_NE(back->stamp(), d.stamp());
}

TEST(RevisionFile, RevisionZeroIsTheDefaultDocumentWithoutACopy) {
  Journal journal;
  auto d = read(journal, 0, TEXT);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->content(), Document().content());
  EXPECT_EQ(d->rev(), doc::rev::Rev(0));
  EXPECT_EQ(stamp(journal, 0), record::Digest::of(std::span<const std::uint8_t>()));
  EXPECT_TRUE(journal.calls.empty());
}

TEST(RevisionFile, ARevisionNeverWrittenNamesWhereItWasLookedFor) {
  Memory session;
  EXPECT_EQ(message(read(session, 5, TEXT).error()), "rev 5 was never written to rev 5 of this session");
  EXPECT_EQ(message(stamp(session, 5).error()), "rev 5 was never written to rev 5 of this session");

  storage::Memory storage = storage::Memory::make("scale.tvd");
  auto c = storage::ready_now(container::Container::creating(storage::Any(storage), 1000));
  ASSERT_TRUE(c.has_value());
  container::Revs revs(*c);
  EXPECT_EQ(message(read(revs, 5, TEXT).error()), "rev 5 was never written to revs/000005.json.gz of scale.tvd");
}

TEST(RevisionFile, AnUnreadableCopyIsUnreadable) {
  struct Failing final : Backing {
    IoResult<void> put(std::uint64_t, std::span<const std::uint8_t>) override { return {}; }
    IoResult<std::optional<Bytes>> get(std::uint64_t) override {
      return std::unexpected(IoError(ErrorKind::PermissionDenied));
    }
    std::string names(std::uint64_t) const override { return "nowhere"; }
  } failing;
  EXPECT_EQ(message(read(failing, 2, TEXT).error()), "rev 2's copy could not be read: permission denied");
  EXPECT_EQ(message(stamp(failing, 2).error()), "rev 2's copy could not be read: permission denied");
}

struct Corrupt {
  std::string name;
  Bytes copy;
  std::string text;
};

TEST(RevisionFile, CorruptedCopiesGiveTheirFaultAndStayAsTheyAre) {
  Memory source;
  assets::Held art;
  ASSERT_TRUE(write(source, 3, named("Grid with a longer name to compress"), art, TEXT));
  const Bytes good = source.copies().at(3);
  const std::size_t n = good.size();
  auto cut = [&](std::size_t k) { return Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(k)); };
  auto flipped = [&](std::size_t at) {
    Bytes b = good;
    b[at] ^= 0x01;
    return b;
  };
  Bytes block_type = good;
  block_type[10] |= 0x06;  // a reserved deflate block type

  const std::string prefix = "rev 3's copy could not be read: ";
  const std::vector<Corrupt> cases = {
      {"empty", {}, prefix + "unexpected end of file"},
      {"truncated in the header", cut(6), prefix + "unexpected end of file"},
      {"truncated in the stream", cut(n / 2), prefix + "unexpected end of file"},
      {"truncated in the trailer", cut(n - 3), prefix + "unexpected end of file"},
      {"a wrong gzip header", bytes("not a gzip file at all"), prefix + "invalid gzip header"},
      {"corrupted deflate bytes", block_type, prefix + "corrupt deflate stream"},
      {"a checksum mismatch", flipped(n - 7), prefix + "corrupt gzip stream does not have a matching checksum"},
      {"a length mismatch", flipped(n - 2), prefix + "corrupt gzip stream does not have a matching checksum"},
      {"a valid copy of something else", *pack("not a document"),
       "rev 3's copy is not a document this build reads: expected value at line 1 column 1"},
  };
  for (const Corrupt& c : cases) {
    Memory backing;
    ASSERT_TRUE(backing.put(3, c.copy));
    auto d = read(backing, 3, TEXT);
    ASSERT_FALSE(d.has_value()) << c.name;
    EXPECT_EQ(message(d.error()), c.text) << c.name;
    // Nothing is repaired; the stamp is of the bytes as they are.
    EXPECT_EQ(backing.copies().at(3), c.copy) << c.name;
    EXPECT_EQ(stamp(backing, 3), record::Digest::of(c.copy)) << c.name;
  }
}

TEST(RevisionFile, PutsEveryAssetInDigestOrderBeforeTheCopy) {
  const Asset a = Asset::svg(bytes("<svg id='a'/>"));
  const Asset b = Asset::png(bytes("\x89PNG b"));
  const auto low = std::min(a.hash(), b.hash());
  const auto high = std::max(a.hash(), b.hash());
  Journal journal;
  auto digest = write(journal, 2, with_assets({a, b}), journal, TEXT);
  ASSERT_TRUE(digest.has_value());
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"put asset " + doc::hash::to_string(low),
                                                     "put asset " + doc::hash::to_string(high), "put rev 2"}));
  // The text is written from the document without its payloads.
  EXPECT_EQ(text_of(*unpack(journal.inner.copies().at(2))), "doc:0:art");
}

TEST(RevisionFile, TheFirstFailingWriteEndsIt) {
  const Asset a = Asset::svg(bytes("<svg id='a'/>"));
  const Asset b = Asset::png(bytes("\x89PNG b"));
  Journal assets_refused;
  assets_refused.refuse_asset = IoError(ErrorKind::PermissionDenied);
  auto r = write(assets_refused, 2, with_assets({a, b}), assets_refused, TEXT);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), IoError(ErrorKind::PermissionDenied));
  EXPECT_EQ(assets_refused.calls.size(), 1u);  // one asset tried; no copy written

  Journal copy_refused;
  copy_refused.refuse_put = IoError(ErrorKind::Other, "disk full");
  r = write(copy_refused, 2, with_assets({a}), copy_refused, TEXT);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "disk full");
  EXPECT_TRUE(copy_refused.inner.copies().empty());

  // A text that cannot be written is an Other error carrying its text.
  const DocumentText unwritable{[](const Document&, std::string&) -> std::expected<void, std::string> {
                                  return std::unexpected("an SVG payload is not UTF-8");
                                },
                                read_stand_in};
  Journal journal;
  r = write(journal, 2, named("x"), journal, unwritable);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), IoError(ErrorKind::Other, "an SVG payload is not UTF-8"));
  EXPECT_TRUE(journal.inner.copies().empty());
}

TEST(RevisionFile, EncodesInsideItsSpans) {
  base::log::CaptureSink sink;
  base::log::ScopedSink scoped(sink);
  Memory backing;
  assets::Held art;
  ASSERT_TRUE(write(backing, 1, named("Grid"), art, TEXT));
  std::vector<std::string> spans;
  for (const auto& line : sink.lines()) {
    EXPECT_EQ(line.target, "tavrendol_store::revs");
    EXPECT_EQ(line.level, base::log::Level::Info);
    spans.push_back(line.message);
  }
  EXPECT_EQ(spans, (std::vector<std::string>{"enter encode", "enter serialize", "exit serialize", "enter gzip",
                                             "exit gzip", "exit encode"}));
}

}  // namespace
}  // namespace tavrendol::store::revs
