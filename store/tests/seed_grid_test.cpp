// The headless driver's road through the store: the 50 × 50 grid's creating
// commit seeded into an in-memory container, edited, undone, redone and read
// back, and what happens when the storage stops taking writes.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/log.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/tests/records_fixture.hpp"
#include "store/facade/doc.hpp"
#include "store/handle/store.hpp"
#include "store/history/wall_time.hpp"
#include "store/revs/gzip.hpp"
#include "store/storage/ready_now.hpp"
#include "store/tests/handle_support.hpp"

namespace tavrendol::store::handle {
namespace seed_grid_cases {

using doc::EntityRef;
using doc::Commit;
using doc::Document;
using doc::BlockId;
using doc::Rev;
using facade::Doc;
using manifest::Row;
using storage::Any;
using storage::Entry;
using storage::ErrorKind;
using storage::IoError;
using memory::Memory;
using testing::ann;
using testing::entries;
using testing::file;
using testing::manifest_lines;
using testing::plain_context;
using testing::view_of;

constexpr std::size_t SIDE = 50;

// The grid as the driver builds it, and its creating commit labelled as the
// driver labels it.
const Document& grid() {
  // Built once, on the first call, and shared by every test below. Each comparison with grid()
  // reads the same document.
  static const Document g = doc::fixtures::build_scale(SIDE);
  return g;
}

// Dereferenced without a check, so the grid is assumed to have a creating commit.
Commit generated() { return *grid().creating_commit("Generated"); }

Store seed_grid(const Memory& m) {
  auto store = Store::seeded(Any(m), Clock::system(), {generated()}, ann());
  // ADD_FAILURE is used because gtest's ASSERT macros can only be used in functions that return
  // void. It records the store's error text and lets the function go on.
  if (!store) ADD_FAILURE() << debug_string(store.error());
  return std::move(*store);
}

// Updates block 2 to Locked. Each call builds a new commit, so the same edit can be submitted more
// than once.
Commit lock_adder() {
  return Commit{"Lock adder",
                {doc::testing::updated<doc::BlockOp>(2, doc::block_update::Locked{true})}};
}

TEST(SeedGrid, SeedingWritesTheLayoutOneRevisionFileAndOneRow) {
  Memory m = Memory::make("scale.tvd");
  // before and after bracket the seeding, so the row's wall_time can be checked against a range.
  const std::uint64_t before = history::now();
  Store store = seed_grid(m);
  const std::uint64_t after = history::now();

  std::vector<Entry> files;
  // The files come back in Entry byte order, which is why ".gitattributes" sorts before "lock".
  for (const auto& [entry, bytes] : m.files()) files.push_back(entry);
  EXPECT_EQ(files, entries({".gitattributes", "lock", "manifest.jsonl", "revs/000001.json.gz"}));
  EXPECT_EQ(m.directories(), (std::set<Entry>{Entry("assets"), Entry("revs")}));
  // manifest.jsonl is written twice: once before the lock is taken and again after the revision
  // file. So the row is only written once its revision's bytes are already stored.
  EXPECT_EQ(m.write_log(),
            entries({".gitattributes", "manifest.jsonl", "lock", "revs/000001.json.gz", "manifest.jsonl"}));

  const std::string revision = *file(m, "revs/000001.json.gz");
  // The first ten bytes are compared with GZIP_HEADER. Each char is cast to uint8_t first, because
  // char may be signed and would not match bytes above 0x7F.
  ASSERT_GE(revision.size(), 10u);
  EXPECT_TRUE(std::equal(revision.begin(), revision.begin() + 10, std::begin(revs::GZIP_HEADER),
                         [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));

  const std::string manifest = *file(m, "manifest.jsonl");
  ASSERT_EQ(manifest_lines(m).size(), 1u);
  EXPECT_EQ(manifest.back(), '\n');

  ASSERT_EQ(store.rows().size(), 1u);
  const Row& row = store.rows()[0];
  // With exactly one row, the manifest is that row's canonical bytes followed by a single newline.
  EXPECT_EQ(manifest, row.canonical_bytes() + "\n");
  EXPECT_EQ(row.kind, manifest::RowKind(manifest::row_kind::Edit{}));
  EXPECT_EQ(row.label, "Generated");
  EXPECT_EQ(row.rev, 1u);
  EXPECT_TRUE(row.scope.empty());
  EXPECT_EQ(row.parent, record::Digest::genesis());
  EXPECT_EQ(row.camera, (record::Camera{0.0f, 0.0f, 1.0f}));
  // The row's hash is the digest of the compressed revision file as stored.
  EXPECT_EQ(row.hash, record::Digest::of(revision));
  EXPECT_GE(row.wall_time, before);
  EXPECT_LE(row.wall_time, after);
  // 2 501 blocks come first in the commit: the row lists b1 … b64 of them.
  ASSERT_EQ(row.touched.size(), 64u);
  // Block ids start at b1, so index i holds block i + 1.
  for (std::uint32_t i = 0; i < 64; ++i) EXPECT_EQ(row.touched[i], EntityRef(BlockId{i + 1}));
  EXPECT_TRUE(row.truncated);

  // The keys appear in alphabetical order. Only the text up to "block b2" is matched, because the
  // full list and wall_time change from run to run.
  const std::string shape = "{\"author\":{\"id\":null,\"name\":\"ann\"},\"camera\":{\"x\":0.0,\"y\":0.0,\"zoom\":1.0},"
                            "\"hash\":\"" + row.hash.to_string() +
                            "\",\"kind\":\"edit\",\"label\":\"Generated\",\"parent\":\"" +
                            record::Digest::genesis().to_string() +
                            "\",\"rev\":1,\"scope\":[],\"touched\":[\"block b1\",\"block b2\",";
  EXPECT_EQ(manifest.substr(0, shape.size()), shape);
  EXPECT_NE(manifest.find("\"block b64\"],\"truncated\":true,\"wall_time\":"), std::string::npos);

  EXPECT_EQ(store.repo().head().content(), grid().content());
  EXPECT_EQ(store.trail().top, Rev(1));
  EXPECT_TRUE(store.trail().undo.empty());
  // The store's head is the row's digest, not the revision file's hash.
  EXPECT_EQ(store.head(), row.digest());

  const Doc history = Doc::attached(std::move(store));
  EXPECT_EQ(history.container_name(), "scale.tvd");
}

TEST(SeedGrid, EditUndoAndRedoMakeRevisionsTwoToFourAndEveryRevisionReadsBack) {
  Memory m = Memory::make("scale.tvd");
  Doc history = Doc::attached(seed_grid(m));
  // The edit becomes rev 2. Calling step on rev 2 with false records an undo as rev 3, and calling
  // step on rev 3 with true records a redo as rev 4.
  ASSERT_EQ(history.submit(lock_adder(), plain_context()), Rev(2));
  const Document locked = history.head();
  ASSERT_EQ(history.step(Rev(2), false, plain_context()), Rev(3));
  ASSERT_EQ(history.step(Rev(3), true, plain_context()), Rev(4));

  EXPECT_EQ(history.label_at(Rev(1)), "Generated");
  EXPECT_EQ(history.label_at(Rev(2)), "Lock adder");
  EXPECT_EQ(history.label_at(Rev(3)), "Undo Lock adder");
  // The redo's label is the undone row's label with "Redo " in front.
  EXPECT_EQ(history.label_at(Rev(4)), "Redo Undo Lock adder");

  const std::vector<std::string> lines = manifest_lines(m);
  ASSERT_EQ(lines.size(), 4u);
  const auto rows = history.store()->rows();
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i], rows[i].canonical_bytes());
    // Each row's parent is the digest of the previous manifest line, so the rows form a chain that
    // starts from genesis.
    EXPECT_EQ(rows[i].parent, i == 0 ? record::Digest::genesis() : record::Digest::of(lines[i - 1]));
    // Revision files are numbered from 1 and zero-padded to six digits, so i = 0 reads
    // revs/000001.json.gz.
    const std::string copy = *file(m, fmt::format("revs/{:06}.json.gz", i + 1));
    EXPECT_EQ(rows[i].hash, record::Digest::of(copy));
  }
  // Undo and Redo name the rev they act on: 2 for the undo, and 3 for the redo that reverses that
  // undo.
  EXPECT_EQ(rows[2].kind, manifest::RowKind(manifest::row_kind::Undo{2}));
  EXPECT_EQ(rows[3].kind, manifest::RowKind(manifest::row_kind::Redo{3}));

  // Reading back: the seeded grid, the edit, and the steps that restore them.
  const Document* expected[] = {&grid(), &locked, &grid(), &locked};
  for (std::uint64_t rev = 1; rev <= 4; ++rev) {
    auto read = history.document_at(Rev(rev));
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_EQ(read->rev(), Rev(rev));
    EXPECT_TRUE(read->content() == expected[rev - 1]->content()) << rev;
  }
}

// A storage that refuses one entry: the write fails at the revision file or
// at the row, the store parts from its container, and what was written
// before stays as it was.
TEST(SeedGrid, ARefusedEntryTurnsTheStoreReadOnlyAndLosesNothingWritten) {
  struct Case {
    std::string refused;
    bool second_file_written;
  };
  // The revision file is written before the row. Refusing it means rev 2's file never exists,
  // while refusing the manifest leaves that file already written.
  const Case cases[] = {{"revs/000002.json.gz", false}, {"manifest.jsonl", true}};
  for (const Case& c : cases) {
    Memory m = Memory::make("scale.tvd");
    Doc history = Doc::attached(seed_grid(m));
    const auto seeded = m.files();
    m.refuse(Entry(c.refused));

    auto written = history.submit(lock_adder(), plain_context());
    ASSERT_FALSE(written.has_value()) << c.refused;
    const std::string why = c.refused + " is an entry this map refuses to write";
    // Both refusals are reported as a failed row append with the same message.
    EXPECT_EQ(written.error(), Refusal{refusal::Append{IoError(ErrorKind::Other, why)}});
    EXPECT_EQ(written.error().message(), "the row could not be appended: " + why);
    // The container turns read-only and keeps the failed append as its reason.
    EXPECT_EQ(history.store()->container().access(),
              container::Access(container::access::ReadOnly{
                  container::reason::AppendFailed{IoError(ErrorKind::PermissionDenied, why)}}));

    // The lock is gone, revision 1 and its row are untouched.
    auto now = m.files();
    EXPECT_FALSE(now.contains(Entry("lock"))) << c.refused;
    EXPECT_EQ(now.contains(Entry("revs/000002.json.gz")), c.second_file_written) << c.refused;
    // Once rev 2's file is set aside and the lock is removed from the snapshot, everything seeding
    // wrote must still be byte for byte the same.
    now.erase(Entry("revs/000002.json.gz"));
    auto kept = seeded;
    kept.erase(Entry("lock"));
    EXPECT_EQ(now, kept) << c.refused;

    // The session moved on to rev 2, which has no row.
    EXPECT_EQ(history.head().rev(), Rev(2));
    EXPECT_EQ(history.trail().top, Rev(2));
    EXPECT_EQ(history.store()->rows().size(), 1u);

    // The storage takes writes again, but the store stays read-only. Submit and step are both
    // refused, and nothing in the storage changes.
    m.refuse(std::nullopt);
    const auto frozen = view_of(m);
    EXPECT_EQ(history.submit(lock_adder(), plain_context()).error().message(), "this diagram is open read-only");
    EXPECT_EQ(history.step(Rev(2), false, plain_context()).error().message(), "this diagram is open read-only");
    EXPECT_EQ(view_of(m), frozen);
    // Reading back is still allowed while read-only, and rev 1 gives the seeded grid.
    auto first = history.document_at(Rev(1));
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->content() == grid().content());
  }
}

// A storage that stops answering on the first poll: nothing it was asked
// reaches it, not even the release of the lock, which is logged.
TEST(SeedGrid, ADelayedStorageTurnsTheStoreReadOnlyAndLosesNothingWritten) {
  Memory m = Memory::make("scale.tvd");
  // Warnings are captured for as long as `installed` lives, which covers both the block below and
  // the final count.
  base::CaptureSink sink(base::Level::Warn);
  base::ScopedSink installed(sink);
  {
    Doc history = Doc::attached(seed_grid(m));
    const auto seeded = view_of(m);
    // From here on, every storage operation is pending on its first poll, and ready_now turns that
    // into not_ready.
    m.set_delay(true);

    auto written = history.submit(lock_adder(), plain_context());
    ASSERT_FALSE(written.has_value());
    const std::string why(storage::NOT_READY);
    EXPECT_EQ(written.error(), Refusal{refusal::Append{IoError(ErrorKind::Other, why)}});
    EXPECT_EQ(written.error().message(),
              "the row could not be appended: this storage is read as if it were ready, and it was not");
    EXPECT_EQ(history.store()->container().access(),
              container::Access(container::access::ReadOnly{
                  container::reason::AppendFailed{IoError(ErrorKind::WouldBlock, why)}}));
    // Exactly one warning is logged: the lock could not be released, for the same not_ready
    // reason.
    EXPECT_EQ(sink.events(), (std::vector<base::CaptureSink::Line>{
                                 {base::Level::Warn, "tavrendol_store::lock",
                                  "the lock on scale.tvd was not released: " + why, false, ""}}));
    EXPECT_EQ(view_of(m), seeded);  // the lock file included
    EXPECT_EQ(history.head().rev(), Rev(2));

    EXPECT_EQ(history.submit(lock_adder(), plain_context()).error().message(), "this diagram is open read-only");
    // While the storage is delayed, reading rev 1 fails, with the read error nested inside the
    // read-back error.
    EXPECT_EQ(history.document_at(Rev(1)).error().message(),
              "the document at rev 1 could not be read back: rev 1's copy could not be read: " + why);
    m.set_delay(false);
    // With the delay lifted, the read-only store reads rev 1 again.
    auto first = history.document_at(Rev(1));
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(first->content() == grid().content());
  }
  // Destroying the read-only store does not try the release again.
  EXPECT_EQ(sink.events().size(), 1u);
}

TEST(SeedGrid, SeedingOverADelayedStorageFailsBeforeWritingAnything) {
  // The storage is not ready from its very first poll, so the failure comes from creating the
  // container. No layout, lock, revision or row is written.
  Memory m = Memory::with("scale.tvd", 0, true);
  const auto fresh = view_of(m);
  auto store = Store::seeded(Any(m), Clock::system(), {generated()}, ann());
  ASSERT_FALSE(store.has_value());
  // The failure is reported as a create error that wraps not_ready.
  EXPECT_EQ(store.error(), SeedFailure(seed_failure::Create{container::CreateError(storage::not_ready())}));
  EXPECT_EQ(view_of(m), fresh);
}

// Opening a document writes what seeding its creating commit writes: the
// same revision file, row and history, or the same refusal; the head holds
// the opened document's own records.
TEST(SeedGrid, OpeningADocumentWritesWhatSeedingItsCreatingCommitWrites) {
  doc::Content named;
  named.title_block.name = "only a name";
  // A copy of the grid whose route 1 is replaced by a new wire. It is the case named "dangling
  // wire".
  doc::Content dangling = grid().content();
  dangling.routes.insert_or_assign(doc::RouteId{1}, doc::testing::shared(doc::testing::wire(0, 1, 999'999)));
  struct Case {
    std::string what;
    Document document;
  };
  const Case cases[] = {{"grid", grid()}, {"empty", Document{}}, {"name", Document(named)},
                        {"dangling wire", Document(dangling)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Memory seeded_files = Memory::make("scale.tvd");
    Memory opened_files = Memory::make("scale.tvd");
    std::vector<Commit> seeds;
    // When creating_commit yields nothing, seeds stays empty and Store::seeded is given no
    // commits. The comparison still holds.
    if (auto commit = c.document.creating_commit("Opened")) seeds.push_back(std::move(*commit));
    auto seeded = Store::seeded(Any(seeded_files), Clock::system(), seeds, ann());
    auto opened = Store::opened(Any(opened_files), Clock::system(), c.document, "Opened", ann());
    // Opening and seeding must both succeed or both fail, and a failure must carry the same error.
    ASSERT_EQ(opened.has_value(), seeded.has_value());
    if (!opened) {
      EXPECT_EQ(opened.error(), seeded.error());
      continue;
    }
    EXPECT_EQ(file(opened_files, "revs/000001.json.gz"), file(seeded_files, "revs/000001.json.gz"));
    ASSERT_EQ(opened->rows().size(), seeded->rows().size());
    for (std::size_t i = 0; i < opened->rows().size(); ++i) {
      const Row& o = opened->rows()[i];
      const Row& s = seeded->rows()[i];
      // wall_time is left out because the two stores stamp their rows at different moments.
      EXPECT_EQ(std::tie(o.kind, o.label, o.touched, o.truncated, o.rev, o.hash, o.parent),
                std::tie(s.kind, s.label, s.touched, s.truncated, s.rev, s.hash, s.parent));
    }
    EXPECT_EQ(opened->repo().commits(), seeded->repo().commits());
    EXPECT_EQ(opened->repo().head().rev(), seeded->repo().head().rev());
    EXPECT_TRUE(opened->repo().head().content() == seeded->repo().head().content());
    EXPECT_EQ(opened->trail().top, seeded->trail().top);
    c.document.blocks().for_each([&](BlockId id, const std::shared_ptr<const doc::Block>& block) {
      // Blocks are compared by address, so the opened head must hold the document's own block
      // objects and not copies of them.
      EXPECT_EQ(opened->repo().head().block(id), block.get()) << id.value;
    });
  }
}

}  // namespace
}  // namespace tavrendol::store::handle
