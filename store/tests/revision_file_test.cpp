#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/tests/records_fixture.hpp"
#include "doc/json/document.hpp"
#include "store/assets/asset_entry.hpp"
#include "store/assets/held.hpp"
#include "store/container/artwork.hpp"
#include "store/container/container.hpp"
#include "store/container/revs.hpp"
#include "store/revs/entry.hpp"
#include "store/revs/gzip.hpp"
#include "store/revs/memory.hpp"
#include "store/revs/references.hpp"
#include "store/revs/revision_file.hpp"
#include "store/memory/memory.hpp"
#include "store/storage/ready_now.hpp"
#include "store/tests/support.hpp"

namespace tavrendol::store::revs {
namespace revision_file_cases {

using doc::Asset;
using doc::Block;
using doc::Image;
using doc::Content;
using doc::Document;
using storage::Bytes;
using storage::Entry;
using storage::ErrorKind;
using storage::IoError;
using storage::IoResult;
using storage::ready_now;
using testing::bytes;
using testing::bytes_of;
using testing::text_of;

const Asset SVG = Asset::svg(bytes("<svg xmlns=\"http://www.w3.org/2000/svg\" id=\"a\"/>"));
const Asset PNG = Asset::png(bytes("\x89PNG\r\n\x1a\n b"));

// A named document with two blocks and, when asked, two images whose
// payloads it carries.
Document sample(bool with_art) {
  Content c;
  c.title_block.name = "Grid";
  c.title_block.top = doc::BlockId{1};
  c.blocks[doc::BlockId{1}] = std::make_shared<const Block>();
  Block inner;
  inner.parent = doc::BlockId{1};
  c.blocks[doc::BlockId{10}] = std::make_shared<const Block>(inner);
  if (with_art) {
    for (const Asset& a : {SVG, PNG}) {
      Image image;
      image.owner = doc::BlockId{1};
      image.asset = a.hash();
      c.images[doc::ImageId{static_cast<std::uint32_t>(c.images.size() + 1)}] =
          std::make_shared<const Image>(image);
      c.assets.emplace(a.hash(), a);
    }
  }
  return Document(std::move(c));
}

std::string text_of_document(const Document& d) { return *doc::json::document_text(d); }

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
    calls.push_back("put asset " + doc::to_string(hash));
    if (refuse_asset) return std::unexpected(*refuse_asset);
    return {};
  }
};

TEST(RevisionFile, WritesTheCompressedDocumentTextAndReadsItBack) {
  Memory backing;
  assets::Held art;
  const Document d = sample(false);
  auto digest = write(backing, 4, d, art);
  ASSERT_TRUE(digest.has_value());

  const Bytes& copy = backing.copies().at(4);
  EXPECT_EQ(Bytes(copy.begin(), copy.begin() + 10), Bytes(std::begin(GZIP_HEADER), std::end(GZIP_HEADER)));
  EXPECT_EQ(text_of(*unpack(copy)), R"({"version":3,"name":"Grid","top":"b1","blocks":{"b1":{},"b10":{"parent":"b1"}}})");
  EXPECT_EQ(*digest, record::Digest::of(copy));
  EXPECT_EQ(stamp(backing, 4), *digest);

  auto back = read(backing, 4);
  ASSERT_TRUE(back.has_value()) << message(back.error());
  EXPECT_EQ(back->content(), d.content());
  EXPECT_EQ(back->rev(), doc::Rev(4));
  EXPECT_NE(back->stamp(), d.stamp());
  EXPECT_EQ(back->allocator(), d.allocator());
}

TEST(RevisionFile, TheGridRoundTrips) {
  const Document grid = doc::fixtures::build_scale(5);
  Memory backing;
  assets::Held art;
  ASSERT_TRUE(write(backing, 1, grid, art));
  auto back = read(backing, 1);
  ASSERT_TRUE(back.has_value()) << message(back.error());
  EXPECT_EQ(back->content(), grid.content());
  EXPECT_EQ(back->rev(), doc::Rev(1));
}

TEST(RevisionFile, RevisionZeroIsTheDefaultDocumentWithoutACopy) {
  Journal journal;
  auto d = read(journal, 0);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->content(), Document().content());
  EXPECT_EQ(d->rev(), doc::Rev(0));
  EXPECT_EQ(stamp(journal, 0), record::Digest::of(std::span<const std::uint8_t>()));
  EXPECT_EQ(stamp(journal, 0)->to_string(), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
  EXPECT_TRUE(journal.calls.empty());
}

TEST(RevisionFile, ARevisionNeverWrittenNamesWhereItWasLookedFor) {
  Memory session;
  EXPECT_EQ(message(read(session, 5).error()), "rev 5 was never written to rev 5 of this session");
  EXPECT_EQ(message(stamp(session, 5).error()), "rev 5 was never written to rev 5 of this session");

  memory::Memory storage = memory::Memory::make("scale.tvd");
  auto c = ready_now(container::Container::creating(storage::Any(storage), 1000));
  ASSERT_TRUE(c.has_value());
  container::Revs revs(*c);
  EXPECT_EQ(message(read(revs, 5).error()), "rev 5 was never written to revs/000005.json.gz of scale.tvd");
  EXPECT_EQ(message(c->read_rev(5).error()), "rev 5 was never written to revs/000005.json.gz of scale.tvd");
}

TEST(RevisionFile, ACopyThatCannotBeFetchedIsUnreadable) {
  struct Failing final : Backing {
    IoResult<void> put(std::uint64_t, std::span<const std::uint8_t>) override { return {}; }
    IoResult<std::optional<Bytes>> get(std::uint64_t) override {
      return std::unexpected(IoError(ErrorKind::PermissionDenied));
    }
    std::string names(std::uint64_t) const override { return "nowhere"; }
  } failing;
  EXPECT_EQ(message(read(failing, 2).error()), "rev 2's copy could not be read: permission denied");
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
  ASSERT_TRUE(write(source, 3, sample(false), art));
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

  const std::string unreadable = "rev 3's copy could not be read: ";
  const std::string not_a_document = "rev 3's copy is not a document this build reads: ";
  auto reader_error = [](std::string_view text) { return doc::json::read_document(text).error().text(); };
  const std::vector<Corrupt> cases = {
      {"empty", {}, unreadable + "unexpected end of file"},
      {"truncated in the header", cut(6), unreadable + "unexpected end of file"},
      {"truncated in the stream", cut(n / 2), unreadable + "unexpected end of file"},
      {"truncated in the trailer", cut(n - 3), unreadable + "unexpected end of file"},
      {"a wrong gzip header", bytes("not a gzip file at all"), unreadable + "invalid gzip header"},
      {"corrupted deflate bytes", block_type, unreadable + "corrupt deflate stream"},
      {"a checksum mismatch", flipped(n - 7), unreadable + "corrupt gzip stream does not have a matching checksum"},
      {"a length mismatch", flipped(n - 2), unreadable + "corrupt gzip stream does not have a matching checksum"},
      {"valid gzip of text that is no document", *pack("[1,2]"), not_a_document + reader_error("[1,2]")},
      {"a document cut short", *pack(R"({"version":3,"blocks":{)"), not_a_document + reader_error(R"({"version":3,"blocks":{)")},
      {"a newer format", *pack(R"({"version":4})"), not_a_document + reader_error(R"({"version":4})")},
  };
  for (const Corrupt& c : cases) {
    Memory backing;
    ASSERT_TRUE(backing.put(3, c.copy));
    auto d = read(backing, 3);
    ASSERT_FALSE(d.has_value()) << c.name;
    EXPECT_EQ(message(d.error()), c.text) << c.name;
    // Nothing is repaired; the stamp is of the bytes as they are.
    EXPECT_EQ(backing.copies().at(3), c.copy) << c.name;
    EXPECT_EQ(stamp(backing, 3), record::Digest::of(c.copy)) << c.name;
  }
  EXPECT_NE(reader_error(R"({"version":4})").find("document format version 4 is newer than this build reads (up to 3)"),
            std::string::npos);
}

TEST(RevisionFile, PutsEveryAssetInDigestOrderBeforeTheCopyWhichHoldsNone) {
  const auto low = std::min(SVG.hash(), PNG.hash());
  const auto high = std::max(SVG.hash(), PNG.hash());
  Journal journal;
  const Document d = sample(true);
  ASSERT_TRUE(write(journal, 2, d, journal));
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"put asset " + doc::to_string(low),
                                                     "put asset " + doc::to_string(high), "put rev 2"}));
  const std::string json = text_of(*unpack(journal.inner.copies().at(2)));
  EXPECT_EQ(json, text_of_document(d.without_assets()));
  EXPECT_EQ(json.find("\"assets\""), std::string::npos);
}

TEST(RevisionFile, TheFirstFailingWriteEndsIt) {
  Journal assets_refused;
  assets_refused.refuse_asset = IoError(ErrorKind::PermissionDenied);
  auto r = write(assets_refused, 2, sample(true), assets_refused);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), IoError(ErrorKind::PermissionDenied));
  EXPECT_EQ(assets_refused.calls.size(), 1u);  // one asset tried, no copy written

  Journal copy_refused;
  copy_refused.refuse_put = IoError(ErrorKind::Other, "disk full");
  r = write(copy_refused, 2, sample(true), copy_refused);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().message(), "disk full");
  EXPECT_EQ(copy_refused.calls.size(), 3u);  // both assets stay put
  EXPECT_TRUE(copy_refused.inner.copies().empty());
}

TEST(RevisionFile, EncodesInsideItsSpans) {
  base::CaptureSink sink;
  base::ScopedSink scoped(sink);
  Memory backing;
  assets::Held art;
  ASSERT_TRUE(write(backing, 1, sample(false), art));
  std::vector<std::string> spans;
  for (const auto& line : sink.lines()) {
    EXPECT_EQ(line.target, "tavrendol_store::revs");
    EXPECT_EQ(line.level, base::Level::Info);
    spans.push_back(line.message);
  }
  EXPECT_EQ(spans, (std::vector<std::string>{"enter encode", "enter serialize", "exit serialize", "enter gzip",
                                             "exit gzip", "exit encode"}));
}

// The spans a write entered and left, in order.
std::vector<std::string> spans_of(const base::CaptureSink& sink) {
  std::vector<std::string> out;
  for (const auto& line : sink.lines()) out.push_back(line.message);
  return out;
}

// Written through kept encodings, every revision is stored, logged and
// digested exactly as one encoded afresh: a text is taken over only for
// content equal to the one it was made from, also when that content was
// read back and shares nothing with it.
TEST(RevisionFile, KeptEncodingsStoreWhatEncodingAfreshStores) {
  const Document grid = doc::fixtures::build_scale(3);
  Content renamed_content = grid.content();
  renamed_content.title_block.name = "renamed";
  const Document renamed(std::move(renamed_content));
  Content moved_content = grid.content();
  {
    const auto& [id, block] = *moved_content.blocks.rbegin();
    Block shifted = *block;
    shifted.rect.top_left.x += 1;
    moved_content.blocks.insert_or_assign(id, std::make_shared<const Block>(shifted));
  }
  const Document moved(std::move(moved_content));
  auto read_back = [](const Document& d) { return *doc::json::read_document(text_of_document(d)); };
  struct Case {
    const char* name;
    Document document;
  };
  const std::vector<Case> cases{
      {"the grid", grid},
      {"renamed", renamed},
      {"the grid read back", read_back(grid)},
      {"one block moved", moved},
      {"renamed, read back", read_back(renamed)},
      {"with artwork", sample(true)},
      {"the same text without artwork", sample(false)},
      {"the grid again, long after", grid},
      {"one block moved again", moved},
  };
  Encodings kept;
  Journal through, afresh;
  std::uint64_t rev = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++rev;
    base::CaptureSink kept_log, fresh_log;
    IoResult<record::Digest> with, without;
    {
      base::ScopedSink scoped(kept_log);
      with = write(through, rev, c.document, through, &kept);
    }
    {
      base::ScopedSink scoped(fresh_log);
      without = write(afresh, rev, c.document, afresh);
    }
    ASSERT_TRUE(with.has_value());
    ASSERT_TRUE(without.has_value());
    EXPECT_EQ(*with, *without);
    EXPECT_EQ(through.inner.copies().at(rev), afresh.inner.copies().at(rev));
    EXPECT_EQ(through.calls, afresh.calls);
    EXPECT_EQ(spans_of(kept_log), spans_of(fresh_log));
  }
}

TEST(RevisionFile, AttachesTheArtworkOfTheSession) {
  Memory backing;
  assets::Held art;
  const Document d = sample(true);
  ASSERT_TRUE(write(backing, 1, d, art));
  auto read_back = read(backing, 1);
  ASSERT_TRUE(read_back.has_value());
  EXPECT_TRUE(read_back->assets().empty());
  auto whole = attached(std::move(*read_back), art);
  ASSERT_TRUE(whole.has_value()) << message(whole.error());
  EXPECT_EQ(whole->content(), d.content());

  assets::Held empty;
  auto missing = attached(*read(backing, 1), empty);
  ASSERT_FALSE(missing.has_value());
  const auto low = std::min(SVG.hash(), PNG.hash());
  EXPECT_EQ(message(missing.error()), "the document places artwork the container no longer holds: " +
                                          doc::to_string(low) + " in this session (entity not found)");
}

container::Container create(const memory::Memory& m) {
  auto c = ready_now(container::Container::creating(storage::Any(m), 1000));
  EXPECT_TRUE(c.has_value());
  return std::move(*c);
}

TEST(ContainerReadRev, ReadsTheRevisionWithItsArtworkFromTheContainer) {
  memory::Memory storage = memory::Memory::make("scale.tvd");
  container::Container c = create(storage);
  container::Revs revs(c);
  container::Artwork artwork(c);
  const Document d = sample(true);
  auto digest = write(revs, 1, d, artwork);
  ASSERT_TRUE(digest.has_value());
  EXPECT_EQ(*digest, record::Digest::of(storage.files().at(Entry("revs/000001.json.gz"))));
  EXPECT_TRUE(storage.files().contains(assets::asset_entry(SVG.hash(), Asset::Kind::Svg)));
  EXPECT_TRUE(storage.files().contains(assets::asset_entry(PNG.hash(), Asset::Kind::Png)));

  auto back = c.read_rev(1);
  ASSERT_TRUE(back.has_value()) << message(back.error());
  EXPECT_EQ(back->content(), d.content());
  EXPECT_EQ(back->rev(), doc::Rev(1));
}

TEST(ContainerReadRev, ArtworkThatNoLongerHashesToItsNameIsAFault) {
  memory::Memory storage = memory::Memory::make("scale.tvd");
  container::Container c = create(storage);
  container::Revs revs(c);
  container::Artwork artwork(c);
  ASSERT_TRUE(write(revs, 1, sample(true), artwork));

  // Someone replaced the SVG payload behind the container's back.
  const Entry svg = assets::asset_entry(SVG.hash(), Asset::Kind::Svg);
  const Bytes replaced = bytes("<svg/>");
  ASSERT_TRUE(ready_now(storage.write(svg, replaced)));
  auto back = c.read_rev(1);
  ASSERT_FALSE(back.has_value());
  ASSERT_TRUE(std::holds_alternative<rev_fault::ArtworkFault>(back.error()));
  EXPECT_EQ(message(back.error()), "the document places artwork addressed as " + doc::to_string(SVG.hash()) +
                                       ", but assets/" + doc::to_string(SVG.hash()) +
                                       " of scale.tvd holds bytes that hash to " +
                                       record::Digest::of(replaced).to_string() + " — the payload has been replaced");
  EXPECT_EQ(storage.files().at(svg), replaced);  // nothing repaired

  // Removed altogether.
  ASSERT_TRUE(ready_now(storage.remove(svg)));
  back = c.read_rev(1);
  ASSERT_FALSE(back.has_value());
  EXPECT_EQ(message(back.error()), "the document places artwork the container no longer holds: assets/" +
                                       doc::to_string(SVG.hash()) + " of scale.tvd (entity not found)");
}

TEST(ContainerReadRev, ACorruptedRevisionFileComesBackAsItsFault) {
  memory::Memory storage = memory::Memory::make("scale.tvd");
  container::Container c = create(storage);
  ASSERT_TRUE(ready_now(storage.write(entry(3), bytes_of("0123456789abcdef"))));
  EXPECT_EQ(message(c.read_rev(3).error()), "rev 3's copy could not be read: invalid gzip header");
  auto zero = c.read_rev(0);
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(zero->content(), Content{});
}


// Random changes to a document of every sort a revision's text follows:
// records changed, added past the last or between others, removed (a
// range's or a map's last among them), whole maps emptied and filled again,
// the name and top changed; now and then the same content again, or the
// content read back into maps that share nothing with the last ones.
class Edits {
 public:
  explicit Edits(std::uint32_t seed) : rng_(seed) {}

  Document next(const Document& d) {
    const std::uint32_t what = pick(12);
    if (what == 0) return d;
    if (what == 1) return *doc::json::read_document(text_of_document(d));
    Content c = d.content();
    if (what == 2) {
      const std::uint32_t how = pick(3);
      c.title_block.name = how == 0 ? std::string() : "grid \"" + std::to_string(pick(1000)) + "\"";
      c.title_block.top = how == 1 ? doc::BlockId() : doc::BlockId{1 + pick(3)};
    } else {
      const std::uint32_t kind = pick(static_cast<std::uint32_t>(doc::KIND_COUNT));
      doc::kind::for_each_kind([&]<class K>() {
        if (K::index == kind) change<K>(c.records<K>(), what);
      });
    }
    return Document(std::move(c));
  }

 private:
  std::uint32_t pick(std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng_); }

  template <class K>
  void change(doc::kind::Map<K>& map, std::uint32_t what) {
    using Record = doc::kind::Record<K>;
    const std::uint32_t top = map.empty() ? 0 : map.rbegin()->first.value;
    // Another record of the map, or a blank one.
    auto some_record = [&]() -> std::shared_ptr<const Record> {
      if (map.empty() || pick(3) == 0) return std::make_shared<const Record>();
      auto it = map.lower_bound(doc::Id<K>(1 + pick(top)));
      return it == map.end() ? map.begin()->second : it->second;
    };
    auto some_id = [&] {
      auto it = map.lower_bound(doc::Id<K>(1 + pick(top)));
      return it == map.end() ? map.begin()->first : it->first;
    };
    switch (what % 5) {
      case 0:  // one changed or added among the others
      case 1: map.insert_or_assign(doc::Id<K>(1 + pick(top + 100)), some_record()); break;
      case 2:  // one removed
        if (!map.empty()) map.erase(some_id());
        break;
      case 3: {  // a run of neighbours removed, now and then a whole range of them
        if (map.empty()) break;
        const std::uint32_t id = some_id().value;
        const bool whole = pick(2) == 0;
        const std::uint32_t from = whole ? id / SLICE_IDS * SLICE_IDS : id;
        const std::uint32_t count = whole ? SLICE_IDS : 1 + pick(SLICE_IDS + 10);
        for (std::uint32_t id = from; id < from + count; ++id) map.erase(doc::Id<K>(id));
        break;
      }
      default:  // the map emptied, or given records again from the start
        if (map.empty()) {
          const std::uint32_t count = 1 + pick(2 * SLICE_IDS);
          for (std::uint32_t id = 1; id <= count; ++id) map.insert_or_assign(doc::Id<K>(id), some_record());
        } else if (pick(4) == 0) {
          map.clear();
        } else {
          map.insert_or_assign(doc::Id<K>(1 + top), some_record());
        }
    }
  }

  std::mt19937 rng_;
};

// Revision `rev` of `d`, written through the kept encodings and written with
// nothing kept, is one gzip member of exactly the document's text in both,
// the same bytes, digested as those bytes.
void written_as_afresh(Memory& through, Memory& afresh, Encodings& kept, assets::Held& art, std::uint64_t rev,
                       const Document& d) {
  IoResult<record::Digest> with = write(through, rev, d, art, &kept);
  IoResult<record::Digest> without = write(afresh, rev, d, art);
  ASSERT_TRUE(with.has_value());
  ASSERT_TRUE(without.has_value());
  const Bytes& copy = through.copies().at(rev);
  IoResult<Bytes> text = unpack(copy);
  ASSERT_TRUE(text.has_value()) << text.error().message();
  ASSERT_EQ(text_of(*text), text_of_document(d));
  ASSERT_EQ(copy, afresh.copies().at(rev));
  EXPECT_EQ(*with, record::Digest::of(copy));
  EXPECT_EQ(*with, *without);
}

// Written through kept encodings, each revision after random changes is one
// gzip member of exactly the document's text, stored and digested as the
// same content written with nothing kept: the slices compressed again are
// the ones that changed, and no change is missed.
TEST(RevisionFile, TextsWrittenBySlicesAfterRandomChangesAreTheTextsWrittenAfresh) {
  for (std::uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    Edits edits(seed);
    Encodings kept;
    Memory through, afresh;
    assets::Held art;
    // Pins and routes past a few ranges each.
    Document d = doc::fixtures::build_scale(12);
    for (std::uint64_t rev = 1; rev <= 100; ++rev) {
      SCOPED_TRACE(rev);
      d = edits.next(d);
      ASSERT_NO_FATAL_FAILURE(written_as_afresh(through, afresh, kept, art, rev, d));
    }
  }
}

// Records in ranges far apart, so that a map's slices stand several levels
// deep, changed a few ranges at a time: ranges emptied and given records
// again (the map's first one among them, so that another comes first or
// first no more), records added past the last range and between others.
// Each revision written through kept encodings is the one written afresh,
// holds the document's text, and digests as its bytes.
TEST(RevisionFile, SlicesOfFarRangesChangedAFewAtOnceAreWrittenAsAfresh) {
  std::mt19937 rng(5);
  auto pick = [&rng](std::size_t n) {
    return static_cast<std::uint32_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng));
  };
  const std::vector<std::uint32_t> ranges = {0, 1, 2, 15, 16, 17, 255, 256, 4095, 4096, 70'000, (1u << 20) + 3};
  Encodings kept;
  Memory through, afresh;
  assets::Held art;
  Content c = sample(false).content();
  for (std::uint64_t rev = 1; rev <= 150; ++rev) {
    SCOPED_TRACE(rev);
    for (std::uint32_t changes = 1 + pick(4); changes > 0; --changes) {
      const std::uint32_t range = ranges[pick(ranges.size())];
      const std::uint32_t from = range * SLICE_IDS;
      const std::uint32_t id = std::max(1u, from + pick(SLICE_IDS));
      auto& pins = c.records<doc::PinKind>();
      switch (pick(4)) {
        case 0:
          for (std::uint32_t i = from; i < from + SLICE_IDS; ++i) pins.erase(doc::PinId{i});
          break;
        case 1: pins.erase(doc::PinId{id}); break;
        default: {
          doc::Pin pin;
          pin.name = std::to_string(rev);
          pins.insert_or_assign(doc::PinId{id}, std::make_shared<const doc::Pin>(std::move(pin)));
        }
      }
    }
    const Document d{Content(c)};
    ASSERT_NO_FATAL_FAILURE(written_as_afresh(through, afresh, kept, art, rev, d));
  }
}

// Bytes compressed by slices keep the framing of one member over a level-1
// stream and shrink the grid's text about as much as compressing it whole.
TEST(RevisionFile, SlicesShrinkTheTextAboutAsMuchAsOneStream) {
  const Document grid = doc::fixtures::build_scale(20);
  Memory backing;
  assets::Held art;
  ASSERT_TRUE(write(backing, 1, grid, art));
  const Bytes& copy = backing.copies().at(1);
  EXPECT_EQ(Bytes(copy.begin(), copy.begin() + 10), Bytes(std::begin(GZIP_HEADER), std::end(GZIP_HEADER)));
  const Bytes whole = *pack(text_of_document(grid));
  EXPECT_LT(copy.size(), whole.size() + whole.size() / 4);
}

// A copy read back that holds exactly a text kept is taken from the document
// it was written from; it gives what decoding gives (content, revision,
// allocator, a stamp of its own), however that document's allocator ran
// ahead of its records. A copy whose bytes differ, in any byte, is decoded
// or refused as without kept texts.
TEST(RevisionFile, ACopyOfAKeptTextReadsAsDecodingReadsIt) {
  Edits edits(7);
  Encodings kept;
  Memory backing;
  assets::Held art;
  std::mt19937 rng(11);
  std::vector<Document> written;
  Document d = doc::fixtures::build_scale(4);
  for (std::uint64_t rev = 1; rev <= 60; ++rev) {
    SCOPED_TRACE(rev);
    d = edits.next(d);
    doc::Allocator ahead = d.allocator();
    if (rev % 3 == 0) ahead.counter<doc::PinKind>() += 5;
    const Document stored = rev % 10 == 0 ? sample(true) : Document::restored(d, doc::Rev(rev), ahead);
    ASSERT_TRUE(write(backing, rev, stored, art, &kept));
    written.push_back(stored);

    for (std::uint64_t r : {rev, rev - 1, 1 + rng() % rev}) {
      if (r == 0) continue;
      auto fast = read(backing, r, &kept);
      auto slow = read(backing, r);
      ASSERT_TRUE(slow.has_value());
      ASSERT_TRUE(fast.has_value()) << message(fast.error());
      EXPECT_EQ(fast->content(), slow->content());
      EXPECT_EQ(fast->rev(), slow->rev());
      EXPECT_EQ(fast->allocator(), slow->allocator());
      EXPECT_NE(fast->stamp(), slow->stamp());
      EXPECT_NE(fast->stamp(), written[r - 1].stamp());
      EXPECT_EQ(fast->lineage(), nullptr);
    }
    // The newest text is kept: read back, it shares the maps it was
    // written from.
    auto newest = read(backing, rev, &kept);
    EXPECT_TRUE(newest->pins().empty() || newest->pins().shares_root_with(stored.pins()));

    Bytes damaged = backing.copies().at(rev);
    damaged[10 + rng() % (damaged.size() - 10)] ^= static_cast<std::uint8_t>(1 + rng() % 255);
    Memory other;
    ASSERT_TRUE(other.put(rev, damaged));
    auto fast = read(other, rev, &kept);
    auto slow = read(other, rev);
    ASSERT_EQ(fast.has_value(), slow.has_value());
    if (slow.has_value()) {
      EXPECT_EQ(fast->content(), slow->content());
      EXPECT_FALSE(!fast->pins().empty() && fast->pins().shares_root_with(stored.pins()));
    } else {
      EXPECT_EQ(message(fast.error()), message(slow.error()));
    }
  }
}

// Text the reader refuses though the writer wrote it is never taken from
// what was kept: reading it back fails as decoding fails, whether the slice
// at fault was written with the whole text or alone after an edit.
TEST(RevisionFile, AKeptTextThatDoesNotReadBackIsDecodedAndRefused) {
  const Document grid = doc::fixtures::build_scale(4);
  auto changed = [&](auto change) {
    Content c = grid.content();
    change(c);
    return Document(std::move(c));
  };
  struct Case {
    const char* name;
    Document document;
  };
  const std::vector<Case> cases{
      {"a name that is not UTF-8", changed([](Content& c) { c.title_block.name = "grid \xff"; })},
      {"a pin name that is not UTF-8", changed([](Content& c) {
         doc::Pin pin = **c.pins.get(doc::PinId{5});
         pin.name = "a\xc3";
         c.pins.insert_or_assign(doc::PinId{5}, std::make_shared<const doc::Pin>(pin));
       })},
      {"a block keyed by identifier 0",
       changed([](Content& c) { c.blocks.insert_or_assign(doc::BlockId{0}, std::make_shared<const Block>()); })},
      {"a text of width 0", changed([](Content& c) {
         doc::Text text;
         text.width = 0;
         c.texts.insert_or_assign(doc::TextId{1}, std::make_shared<const doc::Text>(text));
       })},
      {"a newer version", changed([](Content& c) { c.version = doc::VERSION + 1; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Encodings kept;
    Memory backing;
    assets::Held art;
    ASSERT_TRUE(write(backing, 1, grid, art, &kept));
    ASSERT_TRUE(write(backing, 2, c.document, art, &kept));
    auto slow = read(backing, 2);
    ASSERT_FALSE(slow.has_value());
    auto fast = read(backing, 2, &kept);
    ASSERT_FALSE(fast.has_value());
    EXPECT_EQ(message(fast.error()), message(slow.error()));
    // Written again after the grid, the refused slice is kept, still known.
    ASSERT_TRUE(write(backing, 3, grid, art, &kept));
    ASSERT_TRUE(write(backing, 4, changed([&](Content& content) {
                        content = c.document.content();
                        content.title_block.top = doc::BlockId{2};
                      }),
                      art, &kept));
    EXPECT_FALSE(read(backing, 4, &kept).has_value());
    EXPECT_TRUE(read(backing, 3, &kept).has_value());
  }
}

// Followed from document to document, by edits and by jumps back to earlier
// documents, the digests named equal those a walk of the records finds.
TEST(References, FollowedFromDocumentToDocumentEqualAWalkOfTheRecords) {
  using doc::testing::created;
  using doc::testing::deleted;
  using doc::testing::updated;
  std::mt19937 rng(56);
  auto pick = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng); };
  std::vector<doc::AssetHash> digests(4);  // the first all zero: no icon
  for (std::uint8_t i = 1; i < digests.size(); ++i) digests[i].bytes[i] = i;
  auto icon = [&] { return doc::Icon{digests[pick(4)], {}}; };

  References references;
  Document d;
  std::vector<Document> seen{d};
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    const std::uint32_t id = 1 + pick(30);
    std::vector<doc::OpCodes> ops;
    switch (pick(7)) {
      case 0:
      case 1: {
        Block b = doc::testing::block_in(0);
        b.icon = icon();
        ops.push_back(created<doc::BlockOp>(id, b));
        break;
      }
      case 2: ops.push_back(updated<doc::BlockOp>(id, doc::block_update::Icon{icon()})); break;
      case 3: ops.push_back(deleted<doc::BlockOp>(id)); break;
      case 4: ops.push_back(created<doc::ImageOp>(id, Image{doc::BlockId{0}, digests[pick(4)], {}})); break;
      case 5: ops.push_back(deleted<doc::ImageOp>(id)); break;
      default: d = seen[pick(static_cast<std::uint32_t>(seen.size()))]; break;
    }
    if (!ops.empty()) {
      std::expected<Document, doc::FoldError> next = d.try_apply(doc::Commit{"step", std::move(ops)});
      if (!next) continue;  // an edit that does not fold on this document
      d = std::move(*next);
    }
    seen.push_back(d);
    ASSERT_EQ(references.of(d), d.referenced_assets());
  }
}

}  // namespace
}  // namespace tavrendol::store::revs
