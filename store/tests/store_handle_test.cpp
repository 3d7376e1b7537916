/*
 * Tests the store handle against an in-memory storage made afresh in each test: its synthetic and
 * system clocks, the messages and debug forms of refusals and seed failures, the listing of named
 * entities, seeding, writing edits, undos and redos, tags, and what a store does after an append
 * fails. Most tests build a store through seeded_store, which takes the steady clock, and then
 * check three things together: the rows the store keeps, the manifest lines and revision files in
 * storage, and the document and trail the store holds. Within each store, writes run in order, and
 * each revision number follows the last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "doc/fold_error.hpp"
#include "doc/tests/records_fixture.hpp"
#include "store/handle/clock.hpp"
#include "store/handle/named.hpp"
#include "store/handle/store.hpp"
#include "store/history/wall_time.hpp"
#include "store/lock/claim.hpp"
#include "store/lock/lock_file.hpp"
#include "store/refusal.hpp"
#include "store/assets/held.hpp"
#include "store/facade/shelf.hpp"
#include "store/revs/entry.hpp"
#include "store/revs/memory.hpp"
#include "store/revs/revision_file.hpp"
#include "store/tests/handle_support.hpp"

namespace tavrendol::store::handle {
namespace store_handle_cases {

using doc::EntityRef;
using doc::Commit;
using doc::BlockId;
using doc::PinId;
using doc::Rev;
using doc::testing::block_in;
using doc::testing::created;
using doc::testing::pin_on;
using doc::testing::set_name;
using doc::testing::set_top;
using doc::testing::updated;
using manifest::Row;
using storage::Any;
using storage::Entry;
using storage::ErrorKind;
using storage::IoError;
using memory::Memory;
using testing::ann;
using testing::file;
using testing::manifest_lines;
using testing::plain_context;
using testing::view_of;
namespace kind = manifest::row_kind;

using BlockOp = doc::BlockOp;
using PinOp = doc::PinOp;

// The synthetic clock's first reading, in milliseconds. The lock takes START and the first row
// takes START + 1000, so tests compare wall times and lock text against those two values.
constexpr std::uint64_t START = 1000;

// A step of one second and zero nanoseconds moves 1000 per tick. By the first clock case, the
// readings run 1000, 2000, 3000.
Clock steady() { return Clock::synthetic(START, ClockStep{1, 0}); }

// The default seed: one op creating block 1 from a default Block. Any block or pin added later
// sits inside or on block 1.
Commit add_container() { return Commit{"Add container", {created<BlockOp>(1, doc::Block{})}}; }

// Creates block id inside block 1 and a pin of the same id on that block. Block 1 must already
// exist, or the fold refuses the pin, as the orphan cases show. The row's touched list comes out
// as {BlockId{id}, PinId{id}}.
Commit add_block(std::uint32_t id) {
  return Commit{"Add block", {created<BlockOp>(id, block_in(1)), created<PinOp>(id, pin_on(id))}};
}

// With no seeds given, one container seed makes the store stand at rev 1. A seed failure is
// reported to the test through its debug form.
Store seeded_store(const Memory& m, std::vector<Commit> seeds = {add_container()}) {
  auto store = Store::seeded(Any(m), steady(), std::move(seeds), ann());
  if (!store) ADD_FAILURE() << debug_string(store.error());
  return std::move(*store);
}

// The digest of the entry's bytes, or of empty bytes if the entry is absent. Tests compare it with
// a row's hash to show that the row carries its file's digest.
std::string digest_of_file(const Memory& m, std::string_view entry) {
  return record::Digest::of(file(m, entry).value_or("")).to_string();
}

// ---------------------------------------------------------------- clock

TEST(StoreClock, SyntheticTicksAnswerTheirReadingThenMoveByWholeMilliseconds) {
  // Each case gives a start, a step and the readings expected from successive ticks. The first
  // tick answers the start itself; only after that does the clock move.
  struct Case {
    std::uint64_t start;
    ClockStep step;
    std::vector<std::uint64_t> ticks;
  };
  // Used to show that readings saturate at the top of the range rather than wrapping.
  constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();
  // Worked case: 2 s plus 999,999,999 ns is 2999.999999 ms, and only whole milliseconds count, so
  // the readings are 0, 2999, 5998.
  const Case cases[] = {
      {1000, {1, 0}, {1000, 2000, 3000}},
      {0, {0, 1'500'000}, {0, 1, 2}},          // 1.5 ms moves by 1 ms
      {7, {0, 999'999}, {7, 7, 7}},            // under a millisecond never moves
      {0, {2, 999'999'999}, {0, 2999, 5998}},  // seconds and nanoseconds add up
      {MAX - 5, {0, 10'000'000}, {MAX - 5, MAX, MAX}},  // stops at the end, never wraps
      {0, {MAX, 0}, {0, MAX, MAX}},
  };
  for (const Case& c : cases) {
    Clock clock = Clock::synthetic(c.start, c.step);
    std::vector<std::uint64_t> got;
    // Ticks once for each expected reading, so the size of got always matches the size of c.ticks.
    for (std::size_t i = 0; i < c.ticks.size(); ++i) got.push_back(clock.tick());
    EXPECT_EQ(got, c.ticks) << "start " << c.start;
  }
}

TEST(StoreClock, SystemClockReadsTheTimeEachTick) {
  Clock clock = Clock::system();
  // The system tick is bracketed by two readings of history::now, so it must fall between them.
  const std::uint64_t before = history::now();
  const std::uint64_t tick = clock.tick();
  const std::uint64_t after = history::now();
  EXPECT_LE(before, tick);
  EXPECT_LE(tick, after);
  EXPECT_EQ(clock, Clock::system());  // it keeps no reading of its own
}

// ---------------------------------------------------------------- refusals

TEST(StoreRefusal, TextsAndDebugFormsOfTheNineCases) {
  // These three values are used as payloads in the table below. The fold error's own message also
  // serves as an expected text.
  const doc::FoldError fold{doc::fold_error::InvalidPinOwner{PinId{3}, BlockId{9}}};
  const doc::UndoRefusal stale{doc::undo_refusal::Stale{Rev(7)}};
  const IoError denied(ErrorKind::PermissionDenied, "manifest.jsonl is an entry this map refuses to write");
  struct Case {
    Refusal refusal;
    std::string text;
    std::string debug;
  };
  // One case for each refusal variant. Each case holds the refusal, its message, and its debug
  // form.
  const Case cases[] = {
      {{refusal::ReadOnly{}}, "this diagram is open read-only", "ReadOnly"},
      {{refusal::Detached{}}, "this session has no diagram on disk to write", "Detached"},
      {{refusal::Fold{fold}}, fold.message(), "Fold(" + doc::debug_string(fold) + ")"},
      {{refusal::Step{stale}}, "the step names a rev this trail no longer holds on top (Rev(7))",
       "Step(Stale { top: Rev(7) })"},
      {{refusal::NoSuchRev{Rev(0)}}, "this history holds no rev 0", "NoSuchRev(Rev(0))"},
      {{refusal::Unreachable{Rev(3), "rev 3's copy could not be read: invalid gzip header"}},
       "the document at rev 3 could not be read back: rev 3's copy could not be read: invalid gzip header",
       "Unreachable { at: Rev(3), why: \"rev 3's copy could not be read: invalid gzip header\" }"},
      {{refusal::Append{denied}}, "the row could not be appended: manifest.jsonl is an entry this map refuses to write",
       "Append(Custom { kind: PermissionDenied, error: \"manifest.jsonl is an entry this map refuses to write\" })"},
      {{refusal::Rename{IoError(ErrorKind::NotFound)}}, "the diagram could not be renamed: entity not found",
       "Rename(Kind(NotFound))"},
      {{refusal::Projection{IoError(ErrorKind::Other, "disk full")}},
       "the diagram file could not be written: disk full", "Projection(Custom { kind: Other, error: \"disk full\" })"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.refusal.message(), c.text);
    EXPECT_EQ(debug_string(c.refusal), c.debug);
  }
  // Pins down the fold text on its own, since the Fold case only checks that the refusal's message
  // passes fold.message() through.
  EXPECT_EQ(fold.message(), "Pin p3 owner b9 is not a block in the document");
}

TEST(StoreSeedFailure, DebugFormsNameTheCaseAndTheSeed) {
  // A Create failure prints only the kind of its CreateError. An Append failure prints the index
  // of the seed and the refusal.
  EXPECT_EQ(debug_string(SeedFailure(seed_failure::Create{container::CreateError(IoError(ErrorKind::WouldBlock))})),
            "Create(Io)");
  EXPECT_EQ(debug_string(SeedFailure(seed_failure::Append{2, Refusal{refusal::ReadOnly{}}})),
            "Append { at: 2, why: ReadOnly }");
}

// ---------------------------------------------------------------- named

TEST(HandleNamed, ListsEachEntityOnceInFirstOccurrenceOrderUpToTheLimit) {
  using doc::block_update::Locked;
  // Block 2 appears three times and the document-level ops appear twice. The expected list still
  // has each entity once, in the order it first appears.
  const Commit commit{"Mixed",
                      {updated<BlockOp>(2, Locked{true}), created<PinOp>(9, pin_on(2)),
                       updated<BlockOp>(2, Locked{false}), set_name("n"), set_top(2), created<BlockOp>(3, block_in(0))}};
  const std::vector<EntityRef> all{BlockId{2}, PinId{9}, doc::DocumentRef{}, BlockId{3}};
  EXPECT_EQ(named(commit), all);
  // A limit of 2 keeps the first two entries. A limit of 4 equals the full list of four. A limit
  // of 0, like a commit with no ops, gives an empty list.
  EXPECT_EQ(named(commit, 2), (std::vector<EntityRef>{BlockId{2}, PinId{9}}));
  EXPECT_EQ(named(commit, 4), all);
  EXPECT_TRUE(named(commit, 0).empty());
  EXPECT_TRUE(named(Commit{"Undo x", {}}).empty());
}

// ---------------------------------------------------------------- seeding

TEST(StoreSeeded, OneSeedIsRevOneWithAGenesisRowAndNothingToUndo) {
  // The name given to the memory storage comes back as the store's name.
  Memory m = Memory::make("scale.tvd");
  Store store = seeded_store(m);

  // Seeding writes revisions but leaves nothing to undo or redo, and the container stays held.
  EXPECT_EQ(store.repo().head().rev(), Rev(1));
  EXPECT_EQ(store.trail().top, Rev(1));
  EXPECT_TRUE(store.trail().undo.empty());
  EXPECT_TRUE(store.trail().redo.empty());
  EXPECT_EQ(store.container().access(), container::Access(container::access::Held{}));
  EXPECT_EQ(store.name().text(), "scale.tvd");

  // One seed gives exactly one row.
  ASSERT_EQ(store.rows().size(), 1u);
  const Row& row = store.rows()[0];
  EXPECT_EQ(row.kind, manifest::RowKind(kind::Edit{}));
  EXPECT_EQ(row.label, "Add container");
  EXPECT_EQ(row.author, ann());
  EXPECT_TRUE(row.scope.empty());
  EXPECT_TRUE(row.scope_names.empty());
  EXPECT_EQ(row.touched, (std::vector<EntityRef>{BlockId{1}}));
  EXPECT_FALSE(row.truncated);
  EXPECT_EQ(row.rev, 1u);
  // The first row's parent is the genesis digest. Each later row's parent is the digest of the row
  // before it.
  EXPECT_EQ(row.parent, record::Digest::genesis());
  EXPECT_EQ(row.camera, (record::Camera{0.0f, 0.0f, 1.0f}));
  // Revision files are named by their rev padded to six digits.
  EXPECT_EQ(row.hash.to_string(), digest_of_file(m, "revs/000001.json.gz"));
  EXPECT_EQ(store.head(), row.digest());
  // The manifest holds the row's canonical bytes as its only line.
  EXPECT_EQ(manifest_lines(m), std::vector<std::string>{row.canonical_bytes()});

  // The clock's first tick is the lock's, the second the row's.
  EXPECT_EQ(file(m, "lock"), lock::lock_file_text({lock::current_pid(), START}));
  // The row takes the second tick: START + 1000.
  EXPECT_EQ(row.wall_time, START + 1000);

  // Seeds leave the undo list empty, so undoing rev 1 is refused as Spent.
  auto undo = store.write(change::Undo{Rev(1)}, plain_context());
  EXPECT_EQ(undo, std::unexpected(Refusal{refusal::Step{{doc::undo_refusal::Spent{}}}}));
  EXPECT_EQ(undo.error().message(), "nothing stands ready to be taken back");
}

TEST(StoreSeeded, SeedsFollowOneAnotherOnTheChainAndTheTrailStandsOnTheLast) {
  Memory m = Memory::make("scale.tvd");
  // Three seeds give revs 1 to 3, chained by parent digests. The trail stands on rev 3 with still
  // nothing to undo.
  Store store = seeded_store(m, {add_container(), add_block(2), add_block(3)});
  ASSERT_EQ(store.rows().size(), 3u);
  EXPECT_EQ(store.rows()[1].parent, store.rows()[0].digest());
  EXPECT_EQ(store.rows()[2].parent, store.rows()[1].digest());
  EXPECT_EQ(store.rows()[2].rev, 3u);
  EXPECT_EQ(store.trail().top, Rev(3));
  EXPECT_TRUE(store.trail().undo.empty());
  EXPECT_EQ(manifest_lines(m).size(), 3u);
}

TEST(StoreSeeded, ASeedOfMoreThanSixtyFourEntitiesKeepsTheFirstSixtyFourAndSaysSo) {
  Commit many{"Generated", {}};
  // Seventy creations overflow the row's limit of sixty-four touched entities.
  for (std::uint32_t id = 1; id <= 70; ++id) many.ops.push_back(created<BlockOp>(id, block_in(0)));
  Memory m = Memory::make("scale.tvd");
  Store store = seeded_store(m, {many});
  const Row& row = store.rows()[0];
  ASSERT_EQ(row.touched.size(), 64u);
  EXPECT_EQ(row.touched.front(), EntityRef(BlockId{1}));
  // Entities keep their first-occurrence order, so the list runs from block 1 through block 64,
  // and blocks 65 to 70 are dropped.
  EXPECT_EQ(row.touched.back(), EntityRef(BlockId{64}));
  EXPECT_TRUE(row.truncated);
  // The truncation flag is written into the manifest line as well as kept on the row.
  EXPECT_NE(manifest_lines(m)[0].find("\"truncated\":true"), std::string::npos);
}

TEST(StoreSeeded, ARefusedSeedNamesItsIndexAndReleasesTheLock) {
  Memory m = Memory::make("scale.tvd");
  Commit orphan{"Orphan pin", {created<PinOp>(1, pin_on(42))}};
  // The second seed names a pin on block 42, which does not exist, so the fold refuses it.
  auto store = Store::seeded(Any(m), steady(), {add_container(), orphan}, ann());
  ASSERT_FALSE(store.has_value());
  const auto* append = std::get_if<seed_failure::Append>(&store.error());
  ASSERT_NE(append, nullptr);
  // The index counts seeds from zero, so the second seed is at 1.
  EXPECT_EQ(append->at, 1u);
  EXPECT_EQ(append->why.message(), "Pin p1 owner b42 is not a block in the document");
  // The first seed stays on disk; the destroyed store gave its lock up.
  EXPECT_EQ(manifest_lines(m).size(), 1u);
  EXPECT_FALSE(file(m, "lock").has_value());
}

TEST(StoreSeeded, ALockHeldByALiveProcessRefusesTheFirstSeedAndLeavesThatLock) {
  Memory m = Memory::make("scale.tvd");
  // A lock with this process's id and a time of 5 counts as held by a live process.
  const std::string foreign = lock::lock_file_text({lock::current_pid(), 5});
  ASSERT_TRUE(storage::ready_now(m.write(Entry("lock"), testing::bytes_of(foreign))));
  auto store = Store::seeded(Any(m), steady(), {add_container()}, ann());
  ASSERT_FALSE(store.has_value());
  // The first seed, at index 0, is refused as ReadOnly.
  EXPECT_EQ(store.error(), SeedFailure(seed_failure::Append{0, Refusal{refusal::ReadOnly{}}}));
  EXPECT_EQ(file(m, "lock"), foreign);
  // The manifest exists but is empty, no revision file was written, and the foreign lock is left
  // as it was.
  EXPECT_EQ(file(m, "manifest.jsonl"), "");
  EXPECT_FALSE(file(m, "revs/000001.json.gz").has_value());
}

TEST(StoreSeeded, AStorageThatHoldsAManifestIsNotCreatedOver) {
  Memory m = Memory::make("scale.tvd");
  // An empty manifest already in storage is enough to make creation fail with Exists.
  ASSERT_TRUE(storage::ready_now(m.write(Entry("manifest.jsonl"), {})));
  const auto before = view_of(m);
  auto store = Store::seeded(Any(m), steady(), {add_container()}, ann());
  ASSERT_FALSE(store.has_value());
  EXPECT_EQ(debug_string(store.error()), "Create(Exists)");
  auto after = view_of(m);
  // Failed creation writes nothing: both the files and the write log are unchanged.
  EXPECT_EQ(after.files, before.files);
  EXPECT_EQ(after.write_log, before.write_log);
}

TEST(StoreSeeded, NoSeedsLeaveAnEmptyHistoryOnTheGenesisHead) {
  Memory m = Memory::make("scale.tvd");
  // Creating without seeds takes one clock tick, for the lock, and writes no row.
  auto store = Store::creating(Any(m), steady());
  ASSERT_TRUE(store.has_value());
  EXPECT_TRUE(store->rows().empty());
  EXPECT_EQ(store->head(), record::Digest::genesis());
  EXPECT_EQ(store->repo().head().rev(), Rev(0));
  EXPECT_EQ(store->trail(), doc::Trail{});
  // now holds the next reading. After one tick from START with a one-second step, that reading is
  // START + 1000.
  EXPECT_EQ(store->clock().now, START + 1000);  // one tick, for the lock
}

// ---------------------------------------------------------------- writing

TEST(StoreWrite, AnEditRecordsItsContextInItsRow) {
  Memory m = Memory::make("scale.tvd");
  Store store = seeded_store(m);
  // An author other than the default ann(), so the test can see that the context's author reaches
  // the row.
  const record::Identity bob{"bob", std::nullopt};
  const std::vector<BlockId> scope{BlockId{1}, BlockId{5}};
  const std::vector<std::string> names{"Top", "Adder"};
  // Every field of the context is set to a distinct value, so each one can be traced into the row.
  const WriteContext context{.author = bob, .scope = scope, .scope_names = names, .camera = {12.5f, -3.0f, 2.0f}};

  // A write returns the new revision number.
  EXPECT_EQ(store.write(change::Edit{add_block(2)}, context), Rev(2));
  const Row& row = store.rows()[1];
  EXPECT_EQ(row.kind, manifest::RowKind(kind::Edit{}));
  EXPECT_EQ(row.author, bob);
  EXPECT_EQ(row.label, "Add block");
  EXPECT_EQ(row.scope, scope);
  EXPECT_EQ(row.scope_names, names);
  EXPECT_EQ(row.camera, (record::Camera{12.5f, -3.0f, 2.0f}));
  // The touched list is the created block and its pin, in op order.
  EXPECT_EQ(row.touched, (std::vector<EntityRef>{BlockId{2}, PinId{2}}));
  EXPECT_EQ(row.parent, store.rows()[0].digest());
  EXPECT_EQ(row.hash.to_string(), digest_of_file(m, "revs/000002.json.gz"));
  EXPECT_EQ(manifest_lines(m).back(), row.canonical_bytes());
  // The edit pushes one undo entry, pairing rev 2 with rev 1.
  EXPECT_EQ(store.trail().undo, (std::vector<doc::Entry>{{Rev(2), Rev(1)}}));
}

TEST(StoreWrite, UndoAndRedoRestoreEarlierContentUnderTheNamedRowsLabel) {
  Memory m = Memory::make("scale.tvd");
  Store store = seeded_store(m);
  ASSERT_EQ(store.write(change::Edit{add_block(2)}, plain_context()), Rev(2));
  // The rev 1 document is read from its file, to compare against after the undo.
  const auto rev1 = store.container().read_rev(1);
  const doc::Document rev2 = store.repo().head();
  ASSERT_TRUE(rev1.has_value());

  const WriteContext undo_context{.author = ann(), .scope = {}, .scope_names = {}, .camera = {1.0f, 2.0f, 0.5f}};
  // An undo adds revision 3 rather than removing one. Its row has kind Undo{2}, a label prefixed
  // "Undo ", and the undone row's touched list. Its camera comes from the undo's own context.
  ASSERT_EQ(store.write(change::Undo{Rev(2)}, undo_context), Rev(3));
  const Row& undo = store.rows()[2];
  EXPECT_EQ(undo.kind, manifest::RowKind(kind::Undo{2}));
  EXPECT_NE(undo.canonical_bytes().find("\"kind\":{\"undo\":{\"of\":2}}"), std::string::npos);
  EXPECT_EQ(undo.label, "Undo Add block");
  EXPECT_EQ(undo.touched, store.rows()[1].touched);
  EXPECT_EQ(undo.camera, undo_context.camera);
  EXPECT_EQ(store.repo().head().content(), rev1->content());
  // The repo records the undo as a labelled commit with no ops.
  EXPECT_EQ(store.repo().commits().back(), (Commit{"Undo Add block", {}}));
  // After the undo the trail stands on rev 1 again.
  EXPECT_EQ(store.trail().top, Rev(1));

  // The redo names rev 3, the undo row, and becomes rev 4. Its label prefixes "Redo " to the
  // undo's label, and the content returns to that of rev 2.
  ASSERT_EQ(store.write(change::Redo{Rev(3)}, plain_context()), Rev(4));
  const Row& redo = store.rows()[3];
  EXPECT_EQ(redo.kind, manifest::RowKind(kind::Redo{3}));
  EXPECT_EQ(redo.label, "Redo Undo Add block");
  EXPECT_EQ(redo.touched, store.rows()[1].touched);
  EXPECT_EQ(store.repo().head().content(), rev2.content());
  EXPECT_EQ(store.trail().top, Rev(2));

  // Every revision has its file, every row links to the one before.
  for (std::uint64_t r = 1; r <= 4; ++r) {
    // Every revision, including undo and redo revisions, has its own file, and its row carries
    // that file's digest.
    EXPECT_EQ(store.rows()[r - 1].hash.to_string(), digest_of_file(m, fmt::format("revs/{:06}.json.gz", r)));
    if (r > 1) {
      EXPECT_EQ(store.rows()[r - 1].parent, store.rows()[r - 2].digest());
    }
  }
  EXPECT_EQ(store.head(), store.rows()[3].digest());
  EXPECT_EQ(manifest_lines(m).size(), 4u);
}

// After every step of random edits, undos and redos, the new revision's
// file holds the bytes a fresh write of its document holds, its row carries
// their digest, it reads back as that document, and it is made of the fragments
// of the file before it wherever the two agree.
TEST(StoreWrite, EachFileHoldsWhatAFreshWriteHoldsAndSharesWhatItRepeats) {
  Memory m = Memory::make("scale.tvd");
  Store store = seeded_store(m);
  // A fixed seed makes the sequence of 150 steps the same on every run.
  std::mt19937 random(56);
  // Blocks far apart, so that their records fall in slices of their own.
  std::uint32_t next_block = 2;
  // Five of the six draw values can lead to an edit. Values 0 and 1 also fall through to adding a
  // block when there is nothing to undo or redo.
  for (int step = 0; step < 150; ++step) {
    SCOPED_TRACE(step);
    const std::uint32_t what = random() % 6;
    // Every branch below assigns written. Rev(0) only gives the variable a starting value.
    std::expected<Rev, Refusal> written = Rev(0);
    if (what == 0 && !store.trail().undo.empty()) {
      written = store.write(change::Undo{store.trail().undo.back().rev}, plain_context());
    } else if (what == 1 && !store.trail().redo.empty()) {
      written = store.write(change::Redo{store.trail().redo.back().rev}, plain_context());
    } else if (what == 2) {
      written = store.write(change::Edit{Commit{"Rename", {set_name("grid " + std::to_string(step))}}}, plain_context());
    } else {
      written = store.write(change::Edit{add_block(next_block)}, plain_context());
      // Block ids 97 apart keep each block's records in separate slices, so the count of new
      // fragments checked below stays small.
      next_block += 97;
    }
    ASSERT_TRUE(written.has_value()) << debug_string(written.error());
    const std::uint64_t r = written->value;

    revs::Memory afresh;
    assets::Held art;
    // Writes the head document afresh into a separate in-memory store of revisions, to get the
    // bytes and digest a full write would give.
    const storage::IoResult<record::Digest> digest = revs::write(afresh, r, store.repo().head(), art);
    ASSERT_TRUE(digest.has_value());
    const storage::Fragments& stored = m.fragments().at(revs::entry(r));
    // The stored fragments, joined, must match the fresh copy byte for byte. Their digest must
    // match both the fresh digest and the row's hash.
    ASSERT_EQ(stored.joined(), afresh.copies().at(r));
    EXPECT_EQ(store.rows().back().hash, *digest);
    EXPECT_EQ(record::Digest::of(stored), *digest);
    const auto read = store.container().read_rev(r);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->content(), store.repo().head().content());

    // Only what changed is new: beside the closing, an edit here renews at
    // most its block's and its pin's slices and the text around the maps,
    // and the file after a step back may differ from the one before it by
    // the slices of the edit last written as well. However many slices the
    // file has, the rest are the fragments of the file before.
    const storage::Fragments& before = m.fragments().at(revs::entry(r - 1));
    std::vector<storage::Fragment> earlier;
    before.each_fragment([&](const storage::Fragment& f) { earlier.push_back(f); });
    std::size_t shared = 0;
    std::size_t count = 0;
    stored.each_fragment([&](const storage::Fragment& fragment) {
      // A fragment counts as shared when an equal fragment appears anywhere in the previous file.
      shared += std::ranges::count(earlier, fragment) > 0 ? 1 : 0;
      ++count;
    });
    EXPECT_GT(shared, 0u);
    // At most eight fragments of the new file may be new, and at least one must be shared.
    EXPECT_LE(count - shared, 8u) << "of " << count;
  }
}

// A step back to a revision whose text is still kept brings back the
// artwork its records name, as reading the file afresh does.
TEST(StoreWrite, StepsToKeptTextsBringTheirArtworkBack) {
  Memory m = Memory::make("scale.tvd");
  Store store = seeded_store(m);
  const doc::Asset art = doc::testing::svg_asset("<svg/>");
  doc::Block with_icon = block_in(1);
  // Block 2 names the artwork by its hash, and the same commit adds the asset.
  with_icon.icon.asset = art.hash();
  ASSERT_EQ(store.write(change::Edit{Commit{"Add icon", {doc::testing::add_asset(art), created<BlockOp>(2, with_icon)}}},
                        plain_context()),
            Rev(2));
  const doc::Document iconed = store.repo().head();
  ASSERT_EQ(store.write(change::Edit{Commit{"Delete", {doc::testing::deleted<BlockOp>(2)}}}, plain_context()), Rev(3));
  const doc::Document deleted = store.repo().head();
  // Undoing the delete brings back the document of rev 2, icon included, matching what rev 2's
  // file reads back as.
  ASSERT_EQ(store.write(change::Undo{Rev(3)}, plain_context()), Rev(4));
  EXPECT_EQ(store.repo().head().content(), iconed.content());
  EXPECT_EQ(store.repo().head().content(), store.container().read_rev(2)->content());
  // The redo restores the content of rev 3, without block 2.
  ASSERT_EQ(store.write(change::Redo{Rev(4)}, plain_context()), Rev(5));
  EXPECT_EQ(store.repo().head().content(), store.container().read_rev(3)->content());
  EXPECT_EQ(store.repo().head().blocks(), deleted.blocks());
}

// Whatever the store takes, its files give back: the revision's text read
// afresh, with the artwork its records place, is the document folded. An
// SVG payload that is not UTF-8 is filed as its own bytes and comes back
// as them.
TEST(StoreWrite, EveryRevisionReadsBackFromItsFilesAsFolded) {
  using doc::testing::with;
  // An SVG payload containing bytes that are not valid UTF-8.
  const doc::Asset odd_svg = doc::testing::svg_asset("<svg>\xFF\xC3</svg>");
  doc::Bytes every_byte(256);
  // A PNG payload holding each byte value from 0 to 255 once.
  for (std::size_t i = 0; i < every_byte.size(); ++i) every_byte[i] = static_cast<std::uint8_t>(i);
  const doc::Asset png = doc::Asset::png(every_byte);
  struct Case {
    const char* name;
    std::vector<doc::OpCodes> ops;
  };
  const std::vector<Case> cases = {
      {"names holding NUL, control characters, quotes and more than ASCII",
       {set_name(std::string("plan \0\x01\"\\ \xC3\x9C\xF0\x9F\x98\x80", 16)),
        created<PinOp>(7, with<doc::Pin>([](doc::Pin& p) {
          p.owner = BlockId{1};
          // A name of a single NUL character.
          p.name = std::string("\0", 1);
          p.tag = "\x7F\t\r\n";
          p.type_name = "\xE2\x82\xAC";
        }))}},
      {"every enumeration at its last case and the least width",
       {created<BlockOp>(7, with<doc::Block>([](doc::Block& b) {
          b.role = doc::Role::Accent8;
          b.title.side = doc::LabelSide::Bottom;
        })),
        created<PinOp>(7, with<doc::Pin>([](doc::Pin& p) {
          p.slot.side = doc::PinSide::East;
          p.dir = doc::PinDir::Output;
          p.port_accent = doc::Role::Accent8;
        })),
        created<doc::TextOp>(7, with<doc::Text>([](doc::Text& t) { t.width = 1; }))}},
      {"an SVG payload that is not UTF-8, shown by an image",
       {doc::testing::add_asset(odd_svg), created<doc::ImageOp>(7, doc::Image{BlockId{1}, odd_svg.hash(), {}})}},
      {"a PNG payload of every byte, shown as an icon",
       {doc::testing::add_asset(png), updated<BlockOp>(1, doc::block_update::Icon{doc::Icon{png.hash(), {}}})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh store and storage, so the edit is always rev 2 on top of the
    // container seed.
    Memory m = Memory::make("scale.tvd");
    Store store = seeded_store(m);
    ASSERT_EQ(store.write(change::Edit{Commit{c.name, c.ops}}, plain_context()), Rev(2));
    auto read = store.container().read_rev(2);
    ASSERT_TRUE(read.has_value()) << revs::message(read.error());
    EXPECT_EQ(read->content(), store.repo().head().content());

    facade::Shelf shelf;
    // The same document must also survive a round trip through the shelf.
    shelf.keep(Rev(2), store.repo().head(), worked::Worked{});
    auto shelved = shelf.at(Rev(2));
    ASSERT_TRUE(shelved.has_value()) << shelved.error().message();
    EXPECT_EQ(shelved->content(), store.repo().head().content());
  }
}

TEST(StoreWrite, UndoingTheFirstEditOfAnUnseededStoreRestoresTheEmptyDocument) {
  Memory m = Memory::make("scale.tvd");
  auto store = Store::creating(Any(m), steady());
  ASSERT_TRUE(store.has_value());
  // The first edit of a store created without seeds becomes rev 1.
  ASSERT_EQ(store->write(change::Edit{add_container()}, plain_context()), Rev(1));
  ASSERT_EQ(store->write(change::Undo{Rev(1)}, plain_context()), Rev(2));
  // Undoing that edit gives rev 2, with the content of an empty document.
  EXPECT_EQ(store->repo().head().content(), doc::Document().content());
  EXPECT_EQ(store->repo().head().rev(), Rev(2));
  // No file is ever written for rev 0.
  EXPECT_FALSE(file(m, "revs/000000.json.gz").has_value());
}

// Each refusal leaves the store, its storage and its clock exactly as they were.
TEST(StoreWrite, RefusalsChangeNothing) {
  struct Case {
    std::string name;
    Change change;
    std::string text;
  };
  // Each case runs against a store at rev 3. The stale undo names rev 2 while rev 3 is on top. The
  // redo has nothing undone to redo, so its refusal shares the Spent text.
  const std::vector<Case> cases = {
      {"fold error", change::Edit{Commit{"Orphan", {created<PinOp>(7, pin_on(99))}}},
       "Pin p7 owner b99 is not a block in the document"},
      {"a text box whose width would not read back",
       change::Edit{Commit{"Note", {created<doc::TextOp>(7, doc::testing::with<doc::Text>([](doc::Text& t) {
                                      // A zero width is refused before anything is written,
                                      // because it would not read back.
                                      t.width = 0;
                                    }))}}},
       "text t7 would not read back: width: invalid value: integer `0`, expected a nonzero u32"},
      {"a name that would not read back", change::Edit{Commit{"Rename", {set_name("plan\xFF")}}},
       "the document would not read back: name: invalid utf-8 sequence of 1 bytes from index 4"},
      {"stale undo", change::Undo{Rev(2)}, "the step names a rev this trail no longer holds on top (Rev(3))"},
      {"redo with nothing undone", change::Redo{Rev(3)}, "nothing stands ready to be taken back"},
  };
  for (const Case& c : cases) {
    Memory m = Memory::make("scale.tvd");
    Store store = seeded_store(m);
    ASSERT_EQ(store.write(change::Edit{add_block(2)}, plain_context()), Rev(2));
    ASSERT_EQ(store.write(change::Edit{add_block(3)}, plain_context()), Rev(3));
    // Captures the storage, trail, head and clock before the refused write.
    const auto before = view_of(m);
    const auto trail = store.trail();
    const auto head = store.head();
    const auto clock = store.clock();

    auto written = store.write(c.change, plain_context());
    ASSERT_FALSE(written.has_value()) << c.name;
    EXPECT_EQ(written.error().message(), c.text) << c.name;
    EXPECT_EQ(view_of(m), before) << c.name;
    EXPECT_EQ(store.trail(), trail) << c.name;
    EXPECT_EQ(store.head(), head) << c.name;
    // A refusal does not tick the clock either.
    EXPECT_EQ(store.clock(), clock) << c.name;
    EXPECT_EQ(store.rows().size(), 3u) << c.name;
    EXPECT_EQ(store.repo().head().rev(), Rev(3)) << c.name;
  }
}

TEST(StoreWrite, AnUnreadableEarlierRevisionRefusesTheStepAndChangesNothing) {
  struct Case {
    std::string name;
    // An empty value means the file is removed instead of overwritten.
    std::optional<std::string> copy;  // none: the file is gone
    std::string why;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "rev 1 was never written to revs/000001.json.gz of scale.tvd"},
      {"not gzip", "this is not a gzip member", "rev 1's copy could not be read: invalid gzip header"},
  };
  for (const Case& c : cases) {
    Memory m = Memory::make("scale.tvd");
    Store store = seeded_store(m);
    ASSERT_EQ(store.write(change::Edit{add_block(2)}, plain_context()), Rev(2));
    const Entry rev1("revs/000001.json.gz");
    // Damages rev 1's file after it has been written and recorded.
    if (c.copy)
      ASSERT_TRUE(storage::ready_now(m.write(rev1, testing::bytes_of(*c.copy))));
    else
      ASSERT_TRUE(storage::ready_now(m.remove(rev1)));
    const auto before = view_of(m);
    const auto trail = store.trail();

    // Undoing rev 2 needs the rev 1 document, so the step is refused as Unreachable at rev 1,
    // carrying the read error's text.
    auto undo = store.write(change::Undo{Rev(2)}, plain_context());
    ASSERT_FALSE(undo.has_value()) << c.name;
    EXPECT_EQ(undo.error(), (Refusal{refusal::Unreachable{Rev(1), c.why}})) << c.name;
    EXPECT_EQ(undo.error().message(), "the document at rev 1 could not be read back: " + c.why) << c.name;
    auto after = view_of(m);
    EXPECT_EQ(after.files, before.files) << c.name;
    EXPECT_EQ(after.write_log, before.write_log) << c.name;
    EXPECT_EQ(store.trail(), trail) << c.name;
    // No row is added and the repo stays at rev 2.
    EXPECT_EQ(store.rows().size(), 2u) << c.name;
    EXPECT_EQ(store.repo().head().rev(), Rev(2)) << c.name;
  }
}

TEST(StoreWrite, SpansOfFoldingAndWritingCarryTheirFields) {
  Memory m = Memory::make("scale.tvd");
  Store store = seeded_store(m);
  base::CaptureSink sink;
  // The sink captures log lines for as long as installed is in scope.
  base::ScopedSink installed(sink);

  ASSERT_EQ(store.write(change::Edit{add_block(2)}, plain_context()), Rev(2));
  ASSERT_EQ(store.write(change::Undo{Rev(2)}, plain_context()), Rev(3));

  std::vector<std::string> handle_lines;
  for (const auto& line : sink.lines()) {
    // Only lines from the handle's own target are compared.
    if (line.target != TARGET) continue;
    EXPECT_EQ(line.level, base::Level::Info);
    handle_lines.push_back(line.message + " " + line.fields);
  }
  // Only the edit opens a fold span, with its two ops. The undo writes rev 3 without folding.
  EXPECT_EQ(handle_lines, (std::vector<std::string>{"enter fold ops=2", "exit fold ops=2", "enter write_rev rev=2",
                                                    "exit write_rev rev=2", "enter write_rev rev=3",
                                                    "exit write_rev rev=3"}));
  // The revision file's own spans run inside write_rev; the store logs no event.
  EXPECT_TRUE(sink.events().empty());
}

// ---------------------------------------------------------------- tags

TEST(StoreTag, ATagRowCarriesTheNewestFileAndMovesTheChainHeadButIsNoRevision) {
  Memory m = Memory::make("scale.tvd");
  Store store = seeded_store(m);
  ASSERT_EQ(store.write(change::Edit{add_block(2)}, plain_context()), Rev(2));
  ASSERT_EQ(store.write(change::Undo{Rev(2)}, plain_context()), Rev(3));
  ASSERT_EQ(store.write(change::Redo{Rev(3)}, plain_context()), Rev(4));
  // The tag row takes the clock's current reading as its wall time.
  const std::uint64_t wall_time = store.clock().now;
  const std::vector<BlockId> scope{BlockId{1}};
  const WriteContext context{.author = ann(), .scope = scope, .scope_names = {}, .camera = {3.0f, 4.0f, 1.0f}};

  // The boolean argument selects tagging here and untagging further down.
  ASSERT_TRUE(store.tag(Rev(2), "  release ", false, context).has_value());
  // The expected row is built by hand. It carries rev 2 but the newest row's hash, and its parent
  // is the newest row's digest.
  Row expected;
  expected.kind = kind::Tag{};
  expected.author = ann();
  expected.label = "  release ";  // as given; the tags keep it trimmed
  expected.scope = scope;
  expected.rev = 2;
  expected.wall_time = wall_time;
  expected.hash = store.rows()[3].hash;
  expected.parent = store.rows()[3].digest();
  expected.camera = {3.0f, 4.0f, 1.0f};
  EXPECT_EQ(manifest_lines(m).back(), expected.canonical_bytes());
  EXPECT_EQ(store.head(), expected.digest());
  // The tag row goes into the manifest and moves the head, but rows() still holds only the four
  // revision rows.
  EXPECT_EQ(store.rows().size(), 4u);
  EXPECT_EQ(store.tags().of(2).size(), 1u);
  // The label is stored in the row as given, but the tag list keeps it trimmed.
  EXPECT_EQ(store.tags().of(2)[0], "release");

  // The next revision's row links to the tag row.
  ASSERT_EQ(store.write(change::Edit{add_block(5)}, plain_context()), Rev(5));
  // The next revision's row takes the tag row's digest as its parent.
  EXPECT_EQ(store.rows()[4].parent, expected.digest());

  ASSERT_TRUE(store.tag(Rev(2), "release", true, context).has_value());
  EXPECT_NE(manifest_lines(m).back().find("\"kind\":\"untag\""), std::string::npos);
  EXPECT_TRUE(store.tags().of(2).empty());
  // Seven lines: four revisions, the tag, rev 5, and the untag.
  EXPECT_EQ(manifest_lines(m).size(), 7u);
}

TEST(StoreTag, RevisionsOutsideTheHistoryAreRefusedWithoutARow) {
  Memory m = Memory::make("scale.tvd");
  Store store = seeded_store(m);
  const auto before = view_of(m);
  const auto clock = store.clock();
  // The history holds only rev 1, so both rev 0 and rev 2 are outside it.
  for (std::uint64_t rev : {0u, 2u}) {
    auto tagged = store.tag(Rev(rev), "final", false, plain_context());
    ASSERT_FALSE(tagged.has_value());
    EXPECT_EQ(tagged.error(), Refusal{refusal::NoSuchRev{Rev(rev)}});
    EXPECT_EQ(tagged.error().message(), fmt::format("this history holds no rev {}", rev));
  }
  // A refused tag writes nothing and leaves the clock untouched.
  EXPECT_EQ(view_of(m), before);
  EXPECT_EQ(store.clock(), clock);
  EXPECT_TRUE(store.tags().all().empty());
}

// ---------------------------------------------------------------- parting

TEST(StoreParting, AFailedAppendReleasesTheLockAndEveryLaterWriteIsReadOnly) {
  Memory m = Memory::make("scale.tvd");
  Store store = seeded_store(m);
  // From here on, writes to the manifest fail.
  m.refuse(Entry("manifest.jsonl"));

  auto written = store.write(change::Edit{add_block(2)}, plain_context());
  ASSERT_FALSE(written.has_value());
  const std::string text = "manifest.jsonl is an entry this map refuses to write";
  EXPECT_EQ(written.error(), Refusal{refusal::Append{IoError(ErrorKind::Other, text)}});
  EXPECT_EQ(written.error().message(), "the row could not be appended: " + text);
  // The store switches to read-only access, recording why the append failed, and releases its
  // lock.
  EXPECT_EQ(store.container().access(),
            container::Access(container::access::ReadOnly{
                container::reason::AppendFailed{IoError(ErrorKind::PermissionDenied, text)}}));
  EXPECT_FALSE(file(m, "lock").has_value());

  // The document on view moved on; its record did not.
  EXPECT_EQ(store.repo().head().rev(), Rev(2));
  EXPECT_EQ(store.trail().top, Rev(2));
  EXPECT_EQ(store.rows().size(), 1u);
  EXPECT_EQ(manifest_lines(m).size(), 1u);

  // Lifting the storage's refusal does not make the store writable again.
  m.refuse(std::nullopt);
  const auto before = view_of(m);
  const Refusal read_only{refusal::ReadOnly{}};
  EXPECT_EQ(store.write(change::Edit{add_block(3)}, plain_context()), std::unexpected(read_only));
  EXPECT_EQ(store.write(change::Undo{Rev(2)}, plain_context()), std::unexpected(read_only));
  EXPECT_EQ(store.tag(Rev(1), "final", false, plain_context()), std::unexpected(read_only));
  EXPECT_EQ(store.write(change::Edit{add_block(3)}, plain_context()).error().message(),
            "this diagram is open read-only");
  // The read-only refusals write nothing and leave the head at rev 2.
  EXPECT_EQ(view_of(m), before);
  EXPECT_EQ(store.repo().head().rev(), Rev(2));
}

TEST(StoreParting, AFailedTagAppendPartsTheSameWay) {
  Memory m = Memory::make("scale.tvd");
  Store store = seeded_store(m);
  const auto head = store.head();
  m.refuse(Entry("manifest.jsonl"));
  auto tagged = store.tag(Rev(1), "final", false, plain_context());
  ASSERT_FALSE(tagged.has_value());
  EXPECT_EQ(tagged.error().message(),
            "the row could not be appended: manifest.jsonl is an entry this map refuses to write");
  // After a failed tag append, the store no longer holds the container, the lock is gone, and the
  // head and tags are unchanged.
  EXPECT_FALSE(container::is_held(store.container().access()));
  EXPECT_FALSE(file(m, "lock").has_value());
  EXPECT_EQ(store.head(), head);
  EXPECT_TRUE(store.tags().all().empty());
}

TEST(StoreParting, AStoreDestroyedAfterPartingDoesNotReleaseAgain) {
  Memory m = Memory::make("scale.tvd");
  {
    Store store = seeded_store(m);
    // Refusing rev 2's file makes the write fail, and the store gives up the container.
    m.refuse(Entry("revs/000002.json.gz"));
    ASSERT_FALSE(store.write(change::Edit{add_block(2)}, plain_context()).has_value());
    // Someone else claims the container once it is free.
    ASSERT_TRUE(storage::ready_now(
        m.write(Entry("lock"), testing::bytes_of(lock::lock_file_text({lock::current_pid(), 9})))));
  }
  // Destroying the store left the new claimant's lock in place.
  EXPECT_EQ(file(m, "lock"), lock::lock_file_text({lock::current_pid(), 9}));
}

}  // namespace
}  // namespace tavrendol::store::handle
