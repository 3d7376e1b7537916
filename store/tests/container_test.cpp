/*
 * Tests how a container is created, locked, appended to and mirrored, all over an in-memory
 * storage. Each test builds a Memory map and creates a container through create_container. It then
 * checks the files, directories, write log and read count that the map records. Creation writes
 * the note, the empty manifest and the lock in that order, and it stops at the first step that
 * fails. A lock held by a live process gives a read-only container, and one map setup gives a
 * mirror that takes writes in place of the storage. ReadOnlyReason messages and access_of are
 * checked against fixed texts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/log.hpp"
#include "store/container/container.hpp"
#include "store/container/gitattributes.hpp"
#include "store/lock/claim.hpp"
#include "store/lock/lock_file.hpp"
#include "store/memory/memory.hpp"
#include "store/storage/ready_now.hpp"
#include "store/tests/support.hpp"

namespace tavrendol::store::container {
namespace container_cases {

using storage::Any;
using storage::Bytes;
using storage::Entry;
using storage::ErrorKind;
using storage::IoError;
using memory::Memory;
using storage::ready_now;
using testing::bytes_of;
using testing::create_container;
using testing::file;
using testing::text_of;
using testing::view_of;

// Builds an Edit row whose parent is the genesis digest and whose camera is fixed. Only rev varies
// between calls, so the append test sets a parent by hand to chain two rows.
manifest::Row row_of(std::uint64_t rev) {
  manifest::Row row;
  row.kind = manifest::row_kind::Edit{};
  row.author = {"ann", std::nullopt};
  row.label = "Add block";
  row.rev = rev;
  row.parent = record::Digest::genesis();
  row.camera = {0.0f, 0.0f, 1.0f};
  return row;
}

// Pins the note's exact byte length, its twelve newlines and its lack of carriage returns, so any
// change to its text fails here. The fragments checked are a git config line and the final
// export-ignore line for the lock.
TEST(GitattributesNote, IsTwelveLinesOf551Bytes) {
  EXPECT_EQ(GITATTRIBUTES_NOTE.size(), 551u);
  EXPECT_EQ(std::count(GITATTRIBUTES_NOTE.begin(), GITATTRIBUTES_NOTE.end(), '\n'), 12);
  EXPECT_EQ(GITATTRIBUTES_NOTE.find('\r'), std::string_view::npos);
  EXPECT_NE(GITATTRIBUTES_NOTE.find("at load \xe2\x80\x94 loudly"), std::string_view::npos);  // an em dash
  EXPECT_NE(GITATTRIBUTES_NOTE.find("\n#     git config --global merge.conflict-always.driver false\n"),
            std::string_view::npos);
  EXPECT_TRUE(GITATTRIBUTES_NOTE.ends_with("\nlock export-ignore\n"));
}

// On an empty map the container holds the lock and keeps no mirror. Exactly two directories and
// three files appear, and the write log fixes their order as note, manifest, lock.
TEST(Container, CreationLaysOutTheTreeAndHoldsTheLock) {
  Memory m = Memory::make("scale.tvd");
  auto created = create_container(m, 1700000000000);
  ASSERT_TRUE(created.has_value()) << created.error().name();
  const Container& c = *created;
  EXPECT_EQ(c.access(), Access(access::Held{}));
  EXPECT_FALSE(c.kept().has_value());

  EXPECT_EQ(m.directories(), (std::set<Entry>{Entry("assets"), Entry("revs")}));
  EXPECT_EQ(file(m, ".gitattributes"), std::string(GITATTRIBUTES_NOTE));
  EXPECT_EQ(file(m, "manifest.jsonl"), "");
  // The expected lock text uses this process's pid and the timestamp passed to create_container,
  // so changing either changes the bytes compared.
  EXPECT_EQ(file(m, "lock"), lock::lock_file_text({lock::current_pid(), 1700000000000}));
  EXPECT_EQ(m.files().size(), 3u);
  EXPECT_EQ(m.write_log(), (std::vector<Entry>{Entry(".gitattributes"), Entry("manifest.jsonl"), Entry("lock")}));
  EXPECT_EQ(m.reads(), 2u);  // the manifest test and the lock read
}

// A second creation over the same map is refused as Exists. The payload carries the container name
// after a leading space. Files, write log and directories must be identical before and after the
// refused call.
TEST(Container, SecondCreationFindsTheManifestAndChangesNothing) {
  Memory m = Memory::make("scale.tvd");
  auto first = create_container(m);
  ASSERT_TRUE(first.has_value());
  const auto before = view_of(m);
  auto second = create_container(m);
  ASSERT_FALSE(second.has_value());
  EXPECT_EQ(second.error(), CreateError(create_error::Exists{" of scale.tvd"}));
  EXPECT_EQ(second.error().name(), "Exists");
  EXPECT_EQ(view_of(m).files, before.files);
  EXPECT_EQ(view_of(m).write_log, before.write_log);
  EXPECT_EQ(view_of(m).directories, before.directories);
}

TEST(Container, ALiveForeignLockMakesItReadOnlyButStillLaysOut) {
  Memory m = Memory::make("scale.tvd");
  // The foreign lock names this very process, so its pid is alive, and creation reads the claim as
  // Taken by that process with the timestamp 5.
  const std::string foreign = lock::lock_file_text({lock::current_pid(), 5});
  ASSERT_TRUE(ready_now(m.write(Entry("lock"), bytes_of(foreign))));
  {
    auto created = create_container(m);
    ASSERT_TRUE(created.has_value());
    // Creation still succeeds here. Only the access is ReadOnly, and get_if yields null for any
    // other access.
    const auto* ro = std::get_if<access::ReadOnly>(&created->access());
    ASSERT_NE(ro, nullptr);
    EXPECT_EQ(ro->why, ReadOnlyReason(reason::Taken{storage::claim::ByProcess{lock::current_pid(), 5}}));
    EXPECT_EQ(message(ro->why), fmt::format("another tavrendol (process {}) has this diagram open", lock::current_pid()));
    EXPECT_EQ(file(m, ".gitattributes"), std::string(GITATTRIBUTES_NOTE));
    EXPECT_EQ(file(m, "manifest.jsonl"), "");

    // A read-only container appends nothing.
    EXPECT_EQ(created->append_row(row_of(1)), (std::expected<void, AppendError>(std::unexpect, NotHeld{})));
    EXPECT_EQ(file(m, "manifest.jsonl"), "");
  }
  // Destroying it leaves the foreign lock where it was.
  EXPECT_EQ(file(m, "lock"), foreign);
}

// The scoped sink routes log events into the capture. Its empty check after the inner block
// therefore covers anything logged while both the moved-from and the moved-to container are
// destroyed.
TEST(Container, DestroyingAHeldContainerReleasesTheLockOnce) {
  Memory m = Memory::make("scale.tvd");
  base::CaptureSink sink;
  base::ScopedSink scoped(sink);
  {
    auto created = create_container(m);
    ASSERT_TRUE(created.has_value());
    // After the move the lock must still be on the map, so moving alone releases nothing.
    Container moved = std::move(*created);  // only the container moved to releases
    EXPECT_TRUE(m.files().contains(Entry("lock")));
  }
  EXPECT_FALSE(m.files().contains(Entry("lock")));
  EXPECT_TRUE(sink.events().empty());  // no second release warned about a missing lock
}

// Each row lands as its canonical bytes followed by a newline. The second row's parent is the
// first row's digest, forming a chain.
TEST(Container, AppendsRowsAsCanonicalLines) {
  Memory m = Memory::make("scale.tvd");
  auto c = create_container(m);
  ASSERT_TRUE(c.has_value());
  manifest::Row first = row_of(1);
  manifest::Row second = row_of(2);
  second.parent = first.digest();
  ASSERT_TRUE(c->append_row(first));
  ASSERT_TRUE(c->append_row(second));
  EXPECT_EQ(file(m, "manifest.jsonl"), first.canonical_bytes() + "\n" + second.canonical_bytes() + "\n");

  // Once the map refuses the manifest, append_row passes the storage's IoError back inside
  // AppendError, and its text is unchanged.
  m.refuse(Entry("manifest.jsonl"));
  auto failed = c->append_row(row_of(3));
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(),
            AppendError(IoError(ErrorKind::PermissionDenied, "manifest.jsonl is an entry this map refuses to write")));
}

// Without a mirror, write and read go straight to the map. Four reads are counted: the two made
// during creation plus one per read call. The miss on 000002 counts too and returns an empty
// optional rather than an error.
TEST(Container, ReadsAndWritesTheStorageDirectlyWithoutAMirror) {
  Memory m = Memory::make("scale.tvd");
  auto c = create_container(m);
  ASSERT_TRUE(c.has_value());
  ASSERT_TRUE(c->write(Entry("revs/000001.json.gz"), bytes_of("gz")));
  EXPECT_EQ(file(m, "revs/000001.json.gz"), "gz");
  EXPECT_EQ(c->read(Entry("revs/000001.json.gz")).value(), std::optional(Bytes{'g', 'z'}));
  EXPECT_EQ(c->read(Entry("revs/000002.json.gz")).value(), std::nullopt);
  EXPECT_EQ(m.reads(), 4u);
}

// Each failing step of the creation ends it with the Io case, and what was
// done before it stays done.
TEST(Container, CreationStopsAtTheFirstFailingStep) {
  // The first case's error is built ahead of the table because it is used there as a named value.
  const IoError refused_note(ErrorKind::PermissionDenied, ".gitattributes is an entry this map refuses to write");
  // Each case names the entry refused, the IoError creation must return, and the writes that must
  // have landed before the failure. It also gives the directory count, which is 2 in every case,
  // so directories exist before the note is written.
  struct Case {
    std::string_view what;
    std::optional<Entry> refused;
    IoError error;
    std::vector<Entry> write_log;
    std::size_t directories;
  };
  const Case cases[] = {
      {"note refused", Entry(".gitattributes"), refused_note, {}, 2},
      {"manifest refused",
       Entry("manifest.jsonl"),
       IoError(ErrorKind::PermissionDenied, "manifest.jsonl is an entry this map refuses to write"),
       {Entry(".gitattributes")},
       2},
      {"lock refused",
       Entry("lock"),
       IoError(ErrorKind::PermissionDenied, "lock is an entry this map refuses to write"),
       {Entry(".gitattributes"), Entry("manifest.jsonl")},
       2},
  };
  // A fresh map per case keeps refusals and write logs separate. Whichever step fails, the error's
  // name is Io and no lock file is left.
  for (const Case& c : cases) {
    Memory m = Memory::make("scale.tvd");
    m.refuse(c.refused);
    auto created = create_container(m);
    ASSERT_FALSE(created.has_value()) << c.what;
    EXPECT_EQ(created.error(), CreateError(c.error)) << c.what;
    EXPECT_EQ(created.error().name(), "Io");
    EXPECT_EQ(m.write_log(), c.write_log) << c.what;
    EXPECT_EQ(m.directories().size(), c.directories) << c.what;
    EXPECT_FALSE(m.files().contains(Entry("lock"))) << c.what;
  }
}

TEST(Container, CreationOverAStorageThatIsNeverReadyFailsAtOnce) {
  // This map never becomes ready. Creation returns not_ready at once, and the map's whole view is
  // unchanged.
  Memory m = Memory::with("scale.tvd", 0, true);
  const auto before = view_of(m);
  auto created = create_container(m);
  ASSERT_FALSE(created.has_value());
  EXPECT_EQ(created.error(), CreateError(storage::not_ready()));
  EXPECT_EQ(view_of(m), before);
}

TEST(Container, AMirrorTakesTheWritesOfAStorageItMayNotWriteDirectly) {
  // With this map setup the container keeps a mirror, and from then on every write and append goes
  // to the mirror and its queue while the storage stays untouched.
  Memory m = Memory::with("scale.tvd", 1, false);
  // Files already there (a manifest aside) come into the mirror; the note,
  // the lock and files deeper down do not.
  ASSERT_TRUE(ready_now(m.write(Entry("revs/000001.json.gz"), bytes_of("one"))));
  ASSERT_TRUE(ready_now(m.write(Entry("revs/x/y"), bytes_of("deep"))));
  ASSERT_TRUE(ready_now(m.write(Entry("assets/a.png"), bytes_of("png"))));
  auto c = create_container(m);
  ASSERT_TRUE(c.has_value());
  ASSERT_TRUE(c->kept().has_value());
  // The mirror holds the one-level files under assets and revs plus an empty manifest. The deeper
  // revs/x/y is left out, and so are the note and the lock.
  EXPECT_EQ(c->kept()->files, (std::map<Entry, Bytes>{{Entry("assets/a.png"), Bytes{'p', 'n', 'g'}},
                                                      {Entry("manifest.jsonl"), Bytes{}},
                                                      {Entry("revs/000001.json.gz"), Bytes{'o', 'n', 'e'}}}));
  // Creation queues nothing, so the queue only reflects the calls made after it.
  EXPECT_TRUE(c->kept()->queue.empty());

  const auto before = view_of(m);
  ASSERT_TRUE(c->write(Entry("revs/000002.json.gz"), bytes_of("two")));
  EXPECT_EQ(c->read(Entry("revs/000002.json.gz")).value(), std::optional(Bytes{'t', 'w', 'o'}));
  EXPECT_EQ(c->read(Entry("revs/x/y")).value(), std::nullopt);  // the storage is not consulted
  manifest::Row row = row_of(1);
  ASSERT_TRUE(c->append_row(row));
  // The same row appended twice is accepted here. The mirror gets both lines and the queue gets
  // two identical Append ops.
  ASSERT_TRUE(c->append_row(row));
  EXPECT_EQ(view_of(m), before);  // the storage saw none of it

  const std::string line = row.canonical_bytes() + "\n";
  const Bytes line_bytes(line.begin(), line.end());
  EXPECT_EQ(text_of(c->kept()->files.at(Entry("manifest.jsonl"))), line + line);
  // The queue keeps call order: one Write, then two Appends. Each Append carries only its own
  // line, while the mirrored manifest holds their concatenation.
  ASSERT_EQ(c->kept()->queue.size(), 3u);
  EXPECT_EQ(c->kept()->queue[0], (std::pair<Entry, Op>{Entry("revs/000002.json.gz"), op::Write{Bytes{'t', 'w', 'o'}}}));
  EXPECT_EQ(c->kept()->queue[1], (std::pair<Entry, Op>{Entry("manifest.jsonl"), op::Append{line_bytes}}));
  EXPECT_EQ(c->kept()->queue[2], c->kept()->queue[1]);
}

// Every reason maps to a fixed sentence. Broken formats the fault with its line and column, and
// AppendFailed ends with the IoError's own text. access_of gives Held for Ours and ReadOnly
// wrapping Taken for ByAnotherView.
TEST(ReadOnlyReason, ReadsInFixedWords) {
  struct Case {
    ReadOnlyReason why;
    std::string text;
  };
  const Case cases[] = {
      {reason::Taken{storage::claim::ByProcess{4242, 1}}, "another tavrendol (process 4242) has this diagram open"},
      {reason::Taken{storage::claim::ByAnotherView{}},
       "another tavrendol (another view of this document) has this diagram open"},
      {reason::Opened{}, "this container was opened to be read"},
      {reason::Broken{{manifest::fault::Unstepped{7}, {3, 1}}},
       "the manifest does not verify at line 3, column 1: the row steps rev 7, which no row before it holds"},
      {reason::AppendFailed{IoError(ErrorKind::NotFound)}, "a row could not be appended: entity not found"},
  };
  for (const Case& c : cases) EXPECT_EQ(message(c.why), c.text);
  EXPECT_EQ(access_of(storage::claim::Ours{}), Access(access::Held{}));
  EXPECT_EQ(access_of(storage::claim::ByAnotherView{}),
            Access(access::ReadOnly{reason::Taken{storage::claim::ByAnotherView{}}}));
}

}  // namespace
}  // namespace tavrendol::store::container
