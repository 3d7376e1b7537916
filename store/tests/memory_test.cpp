/*
 * Exercises memory::Memory, the in-memory storage, through every Storage operation it answers.
 * Each operation returns an Op. ready_now takes the result of a single poll, and drive is used
 * where the delay flag leaves that first poll pending. Copies of a Memory share one state, so a
 * test can pass a copy to other code and inspect files(), directories(), write_log(), reads() and
 * view_of through its own handle. Plain forwards only the base operations, so that Storage's own
 * fragment methods run over plain write and read. The last case covers claims settled between
 * views without a lock file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "base/log.hpp"
#include "store/memory/memory.hpp"
#include "store/storage/ready_now.hpp"
#include "store/tests/support.hpp"

namespace tavrendol::store::storage {
namespace memory_cases {

using testing::bytes_of;
using testing::drive;
using testing::text_of;
using testing::view_of;
using memory::Memory;

// The fragments, in order.
std::vector<Fragment> pieces_of(const Fragments& fragments) {
  std::vector<Fragment> out;
  fragments.each_fragment([&out](const Fragment& f) { out.push_back(f); });
  return out;
}

// Reads an entry as text and expects the operation itself to succeed. A missing entry and a failed
// read both come back as nullopt; a failed read is also flagged by the EXPECT.
std::optional<std::string> read_text(memory::Memory& m, std::string_view entry) {
  auto bytes = ready_now(m.read(Entry(entry)));
  EXPECT_TRUE(bytes.has_value());
  if (!bytes || !*bytes) return std::nullopt;
  return text_of(**bytes);
}

TEST(Memory, StartsEmptyNamedAndDirect) {
  memory::Memory m = memory::Memory::make("scale.tvd");
  EXPECT_EQ(m.name().text(), "scale.tvd");
  // names() joins the entry text and the storage name with " of ", so the empty entry leaves just
  // a leading space.
  EXPECT_EQ(m.names(Entry(entries::LOCK)), "lock of scale.tvd");
  EXPECT_EQ(m.names(Entry()), " of scale.tvd");
  // A fresh make reports residency 0, no delay, no refused entry, claims settled through a lock
  // file, and no path on disk.
  EXPECT_EQ(m.residency(), 0);
  EXPECT_FALSE(m.delayed());
  EXPECT_EQ(m.refused(), std::nullopt);
  EXPECT_EQ(m.claim_state(), memory::ClaimState::LockFile);
  EXPECT_EQ(m.disk_path(), std::nullopt);
}

TEST(Memory, KeepsAnInvalidNameRawAndAValidOneTrimmed) {
  // make keeps a name that does not pass as valid exactly as given, padding and slash included.
  EXPECT_EQ(Memory::make("  .x  ").name().text(), "  .x  ");
  EXPECT_EQ(Memory::make("a/b").name().text(), "a/b");
  // with trims the spaces around a valid name; its second argument is the residency reported back.
  EXPECT_EQ(Memory::with("  scale.tvd ", 3, false).name().text(), "scale.tvd");
  EXPECT_EQ(Memory::with("scale.tvd", 3, false).residency(), 3);
}

// Fragments written are kept as they are: read back as fragments they are the same
// fragments, read as bytes and looked at they are their bytes joined, and every
// other operation treats them as those bytes.
TEST(Memory, KeepsFragmentsAsWrittenAndTheirBytesAsAnyOther) {
  memory::Memory m = memory::Memory::make("scale.tvd");
  Fragments fragments;
  fragments.add(Bytes{'a', 'b'});
  fragments.add(Bytes{'c'});
  ASSERT_TRUE(ready_now(m.write_fragments(Entry("a"), fragments)));
  const auto back = ready_now(m.read_fragments(Entry("a")));
  ASSERT_TRUE(back && *back);
  // Fragments written through write_fragments come back as the same two fragments, not joined.
  EXPECT_EQ(pieces_of(**back), pieces_of(fragments));
  EXPECT_EQ(pieces_of(**back).size(), 2u);
  EXPECT_EQ(read_text(m, "a"), "abc");
  // files() shows the joined bytes and does not count as a read. Only read_fragments and read are
  // counted, which gives 2.
  EXPECT_EQ(text_of(m.files().at(Entry("a"))), "abc");
  EXPECT_EQ(m.reads(), 2u);
  // write_fragments logs its entry once, like a plain write.
  EXPECT_EQ(m.write_log(), (std::vector<Entry>{Entry("a")}));

  // append and truncate act on the joined bytes: "abc" plus "de" is "abcde", and truncating to 2
  // leaves "ab".
  ASSERT_TRUE(ready_now(m.append(Entry("a"), bytes_of("de"))));
  EXPECT_EQ(read_text(m, "a"), "abcde");
  ASSERT_TRUE(ready_now(m.truncate(Entry("a"), 2)));
  EXPECT_EQ(text_of(m.files().at(Entry("a"))), "ab");
  ASSERT_TRUE(ready_now(m.write(Entry("b"), bytes_of("plain"))));
  // Bytes written plainly can be read as fragments and, joined, give the same text.
  const auto plain = ready_now(m.read_fragments(Entry("b")));
  ASSERT_TRUE(plain && *plain);
  EXPECT_EQ(text_of((*plain)->joined()), "plain");
  const auto none = ready_now(m.read_fragments(Entry("none")));
  // A missing entry is a successful read holding no fragments, not an error.
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());

  m.refuse(Entry("a"));
  // Refusal blocks write_fragments too and leaves "ab" as it was, while remove on the refused
  // entry still succeeds.
  EXPECT_FALSE(ready_now(m.write_fragments(Entry("a"), fragments)));
  EXPECT_EQ(text_of(m.files().at(Entry("a"))), "ab");
  ASSERT_TRUE(ready_now(m.remove(Entry("a"))));
  EXPECT_FALSE(m.files().contains(Entry("a")));
}

// A storage with only the sixteen operations of its own, over a Memory: the
// fragments go through the Storage's own write and read.
class Plain final : public Storage {
 public:
  // Takes the Memory by value. Copies share state, so the caller's handle sees every change made
  // through Plain.
  explicit Plain(Memory inner) : inner_(std::move(inner)) {}
  Name name() const override { return inner_.name(); }
  std::string names(const Entry& entry) const override { return inner_.names(entry); }
  std::uint8_t residency() const override { return inner_.residency(); }
  std::optional<std::filesystem::path> disk_path() const override { return inner_.disk_path(); }
  Op<std::optional<Bytes>> read(Entry entry) override { return inner_.read(std::move(entry)); }
  Op<bool> exists(Entry entry) override { return inner_.exists(std::move(entry)); }
  Op<void> write(Entry entry, std::span<const std::uint8_t> bytes) override {
    return inner_.write(std::move(entry), bytes);
  }
  Op<void> append(Entry entry, std::span<const std::uint8_t> bytes) override {
    return inner_.append(std::move(entry), bytes);
  }
  Op<void> truncate(Entry entry, std::uint64_t length) override { return inner_.truncate(std::move(entry), length); }
  Op<std::vector<std::string>> list(Entry dir) override { return inner_.list(std::move(dir)); }
  Op<void> remove(Entry entry) override { return inner_.remove(std::move(entry)); }
  Op<void> create_dir(Entry entry) override { return inner_.create_dir(std::move(entry)); }
  Op<void> rename(Name name) override { return inner_.rename(std::move(name)); }
  Op<void> discard() override { return inner_.discard(); }
  Op<Claim> claim(std::uint64_t since) override { return inner_.claim(since); }
  void release() noexcept override { inner_.release(); }

 private:
  Memory inner_;
};

// A storage that keeps no fragments still takes and gives them: written joined,
// read as one fragment, with the same errors and the same one-poll delay.
TEST(Storage, FragmentsGoThroughWriteAndReadWhereAStorageKeepsNone) {
  for (const bool delay : {false, true}) {
    SCOPED_TRACE(delay ? "delayed" : "at once");
    Memory m = Memory::with("scale.tvd", 0, delay);
    Plain plain(m);
    Fragments fragments;
    fragments.add(Bytes{'a', 'b'});
    fragments.add(Bytes{'c'});

    // Plain does not override write_fragments, so this goes through Storage's own version, which
    // stores the joined bytes.
    Op<void> write = plain.write_fragments(Entry("a"), fragments);
    fragments = Fragments();  // the operation keeps what it writes
    if (delay) {
      // With the delay the first poll is pending and nothing is stored yet; the bytes land only
      // when the operation is driven to completion.
      EXPECT_TRUE(write.poll().is_pending());
      EXPECT_FALSE(m.files().contains(Entry("a")));
    }
    ASSERT_TRUE(drive(std::move(write)));
    EXPECT_EQ(text_of(m.files().at(Entry("a"))), "abc");

    const auto back = drive(plain.read_fragments(Entry("a")));
    ASSERT_TRUE(back && *back);
    // Without fragment support, read_fragments gives one fragment holding the whole entry.
    EXPECT_EQ(pieces_of(**back).size(), 1u);
    EXPECT_EQ(text_of((*back)->joined()), "abc");
    const auto none = drive(plain.read_fragments(Entry("none")));
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());

    m.refuse(Entry("a"));
    const auto refused = drive(plain.write_fragments(Entry("a"), Fragments(bytes_of("x"))));
    ASSERT_FALSE(refused.has_value());
    // The refusal reaches the caller as PermissionDenied, and the stored "abc" is untouched.
    EXPECT_EQ(refused.error().kind, ErrorKind::PermissionDenied);
    EXPECT_EQ(text_of(m.files().at(Entry("a"))), "abc");
  }
}

TEST(Memory, WritesAppendsAndTruncates) {
  memory::Memory m = memory::Memory::make("scale.tvd");
  ASSERT_TRUE(ready_now(m.write(Entry("a"), bytes_of("first"))));
  ASSERT_TRUE(ready_now(m.write(Entry("a"), bytes_of("second"))));  // replaces
  // A second write replaces the whole entry rather than adding to it.
  EXPECT_EQ(read_text(m, "a"), "second");

  ASSERT_TRUE(ready_now(m.append(Entry("b"), bytes_of("new"))));  // a missing entry starts empty
  EXPECT_EQ(read_text(m, "b"), "new");
  ASSERT_TRUE(ready_now(m.append(Entry("b"), bytes_of("er"))));
  EXPECT_EQ(read_text(m, "b"), "newer");

  ASSERT_TRUE(ready_now(m.truncate(Entry("b"), 3)));
  EXPECT_EQ(read_text(m, "b"), "new");
  ASSERT_TRUE(ready_now(m.truncate(Entry("b"), 3)));  // to its own length: unchanged
  ASSERT_TRUE(ready_now(m.truncate(Entry("b"), 10)));  // longer than the entry: unchanged
  EXPECT_EQ(read_text(m, "b"), "new");
  ASSERT_TRUE(ready_now(m.truncate(Entry("missing"), 0)));  // missing: still missing
  EXPECT_EQ(read_text(m, "missing"), std::nullopt);
  // Truncating to 0 empties the entry but keeps it, so it reads as "" and not as missing.
  ASSERT_TRUE(ready_now(m.truncate(Entry("b"), 0)));
  EXPECT_EQ(read_text(m, "b"), "");

  // Every call was logged, the one on a missing entry too.
  EXPECT_EQ(m.write_log(), (std::vector<Entry>{Entry("a"), Entry("a"), Entry("b"), Entry("b"), Entry("b"),
                                               Entry("b"), Entry("b"), Entry("missing"), Entry("b")}));
}

TEST(Memory, CountsReadsOnlyForReadExistsAndList) {
  memory::Memory m = memory::Memory::make("scale.tvd");
  ASSERT_TRUE(ready_now(m.write(Entry("a"), bytes_of("x"))));
  ASSERT_TRUE(ready_now(m.create_dir(Entry("d"))));
  EXPECT_EQ(m.reads(), 0u);
  // Five read-like calls follow: two reads, two exists and one list. Each is counted, even when it
  // finds nothing.
  EXPECT_EQ(read_text(m, "a"), "x");
  EXPECT_EQ(read_text(m, "nothing"), std::nullopt);  // missing is not an error
  EXPECT_EQ(ready_now(m.exists(Entry("a"))), true);
  EXPECT_EQ(ready_now(m.exists(Entry("d"))), false);  // directories are not files
  // Listing a directory that was never created and holds nothing gives an empty list, not an
  // error.
  EXPECT_EQ(ready_now(m.list(Entry("nowhere"))), std::vector<std::string>{});
  EXPECT_EQ(m.reads(), 5u);
  ASSERT_TRUE(ready_now(m.remove(Entry("a"))));
  ASSERT_TRUE(ready_now(m.rename(*Name::make("b.tvd"))));
  ASSERT_TRUE(ready_now(m.discard()));
  // remove, rename and discard are not counted as reads.
  EXPECT_EQ(m.reads(), 5u);
  // The log holds only the one write: create_dir, remove, rename and discard left nothing in it.
  EXPECT_EQ(m.write_log(), std::vector<Entry>{Entry("a")});
}

TEST(Memory, ListsDirectoriesThenFilesDirectlyInside) {
  memory::Memory m = memory::Memory::make("scale.tvd");
  // Creating the empty entry, the root, succeeds but records no directory.
  for (std::string_view dir : {"revs", "assets", "revs/x", ""}) ASSERT_TRUE(ready_now(m.create_dir(Entry(dir))));
  for (std::string_view file :
       {"revs/000002.json.gz", "revs/000001.json.gz", "revs/x/y", "manifest.jsonl", "lock", ".gitattributes", "revsx"})
    ASSERT_TRUE(ready_now(m.write(Entry(file), bytes_of(""))));

  EXPECT_EQ(m.directories().size(), 3u);  // the empty entry is no directory
  using Names = std::vector<std::string>;
  // Directories come first, then files, each group in byte order. revs/x/y is not directly inside
  // revs, so only x appears for it.
  EXPECT_EQ(ready_now(m.list(Entry("revs"))), (Names{"x", "000001.json.gz", "000002.json.gz"}));
  EXPECT_EQ(ready_now(m.list(Entry("revs/x"))), (Names{"y"}));
  // At the root, "revsx" is a file of its own and not inside revs. ".gitattributes" sorts first
  // among the files because "." is below every letter.
  EXPECT_EQ(ready_now(m.list(Entry())), (Names{"assets", "revs", ".gitattributes", "lock", "manifest.jsonl", "revsx"}));
  // A directory that was never created lists what its files give.
  ASSERT_TRUE(ready_now(m.write(Entry("loose/f"), bytes_of(""))));
  EXPECT_EQ(ready_now(m.list(Entry("loose"))), (Names{"f"}));
}

TEST(Memory, WithinTakesOnlyNamesDirectlyInside) {
  struct Case {
    std::string_view dir, path;
    std::optional<std::string_view> name;
  };
  // A path yields a name only when it is the directory, a slash, and a name with no further slash.
  // "revs/" gives the empty name, and "revsx" shares a prefix but lacks the slash. Under the root
  // "", any path without a slash is inside.
  const Case cases[] = {
      {"revs", "revs/1.gz", "1.gz"}, {"revs", "revs/x/y", std::nullopt}, {"revs", "revs", std::nullopt},
      {"revs", "revs/", ""},         {"revs", "revsx", std::nullopt},    {"revs", "rev", std::nullopt},
      {"", "lock", "lock"},          {"", "revs/1", std::nullopt},       {"", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(memory::within(c.dir, c.path), c.name) << c.dir << " | " << c.path;
}

TEST(Memory, RemovesTheFileBeforeTheDirectoryOfOneName) {
  memory::Memory m = memory::Memory::make("scale.tvd");
  ASSERT_TRUE(ready_now(m.create_dir(Entry("both"))));
  ASSERT_TRUE(ready_now(m.write(Entry("both"), bytes_of("x"))));
  // A file and a directory may share a name. remove takes the file first, and the directory on a
  // second call.
  ASSERT_TRUE(ready_now(m.remove(Entry("both"))));
  EXPECT_FALSE(m.files().contains(Entry("both")));
  EXPECT_TRUE(m.directories().contains(Entry("both")));
  ASSERT_TRUE(ready_now(m.remove(Entry("both"))));
  EXPECT_TRUE(m.directories().empty());
  auto third = ready_now(m.remove(Entry("both")));
  ASSERT_FALSE(third.has_value());
  // A third remove finds neither and fails with NotFound, whose message reads "entity not found".
  EXPECT_EQ(third.error(), IoError(ErrorKind::NotFound));
  EXPECT_EQ(third.error().message(), "entity not found");
}

TEST(Memory, RenameChangesTheNameFromThenOn) {
  memory::Memory m = memory::Memory::make("scale.tvd");
  ASSERT_TRUE(ready_now(m.rename(*Name::make("grid.tvd"))));
  EXPECT_EQ(m.name().text(), "grid.tvd");
  // names() uses the new name in every later call.
  EXPECT_EQ(m.names(Entry("manifest.jsonl")), "manifest.jsonl of grid.tvd");
}

TEST(Memory, DiscardDropsContentsOnly) {
  memory::Memory m = memory::Memory::make("scale.tvd");
  m.refuse(Entry("lock"));
  ASSERT_TRUE(ready_now(m.create_dir(Entry("revs"))));
  ASSERT_TRUE(ready_now(m.write(Entry("revs/1"), bytes_of("x"))));
  EXPECT_EQ(read_text(m, "revs/1"), "x");
  ASSERT_TRUE(ready_now(m.discard()));
  // discard empties files and directories but keeps the name, the write log, the read count and
  // the refused entry.
  EXPECT_TRUE(m.files().empty());
  EXPECT_TRUE(m.directories().empty());
  EXPECT_EQ(m.name().text(), "scale.tvd");
  EXPECT_EQ(m.write_log(), std::vector<Entry>{Entry("revs/1")});
  EXPECT_EQ(m.reads(), 1u);
  EXPECT_EQ(m.refused(), Entry("lock"));
  // After discard the entry reads as missing.
  EXPECT_EQ(read_text(m, "revs/1"), std::nullopt);
}

// Every write-like operation on the refused entry, and what it must leave.
TEST(Memory, RefusedEntryFailsWritesAndChangesNothing) {
  memory::Memory m = memory::Memory::make("scale.tvd");
  ASSERT_TRUE(ready_now(m.write(Entry("manifest.jsonl"), bytes_of("row\n"))));
  m.refuse(Entry("manifest.jsonl"));
  const auto before = view_of(m);
  // The refusal names the entry and carries PermissionDenied. Each case below must fail with
  // exactly this error and leave view_of unchanged.
  const IoError refusal(ErrorKind::PermissionDenied, "manifest.jsonl is an entry this map refuses to write");

  struct Case {
    std::string_view what;
    std::function<Op<void>()> op;
  };
  const Case cases[] = {
      {"write", [&] { return m.write(Entry("manifest.jsonl"), bytes_of("other")); }},
      {"append", [&] { return m.append(Entry("manifest.jsonl"), bytes_of("more")); }},
      {"truncate", [&] { return m.truncate(Entry("manifest.jsonl"), 0); }},
  };
  for (const Case& c : cases) {
    auto out = ready_now(c.op());
    ASSERT_FALSE(out.has_value()) << c.what;
    EXPECT_EQ(out.error(), refusal) << c.what;
    EXPECT_EQ(view_of(m), before) << c.what;
  }
  // Other entries, and the operations that do not write, are unaffected.
  ASSERT_TRUE(ready_now(m.write(Entry("manifest.jsonl.bak"), bytes_of("x"))));
  EXPECT_EQ(read_text(m, "manifest.jsonl"), "row\n");
  ASSERT_TRUE(ready_now(m.remove(Entry("manifest.jsonl"))));
}

// With the delay flag every operation is pending on its one poll: through
// ready_now each fails with WouldBlock and leaves the storage as it was.
TEST(Memory, DelayFailsEveryOperationWithoutEffect) {
  memory::Memory m = memory::Memory::with("scale.tvd", 0, true);
  // Setup uses drive, since ready_now would fail every call under the delay.
  ASSERT_TRUE(drive(m.create_dir(Entry("revs"))));
  ASSERT_TRUE(drive(m.write(Entry("revs/1"), bytes_of("one"))));
  ASSERT_TRUE(drive(m.write(Entry("lock"), bytes_of("{\"pid\":1,\"since\":2}\n"))));
  const auto before = view_of(m);

  struct Case {
    std::string_view what;
    std::function<IoResult<void>()> run;  // the operation through ready_now, its output dropped
  };
  // Keeps only the success or the error, so operations of every result type fit one case table.
  auto drop = [](auto out) -> IoResult<void> {
    if (out) return {};
    return std::unexpected(out.error());
  };
  const Case cases[] = {
      {"read", [&] { return drop(ready_now(m.read(Entry("revs/1")))); }},
      {"exists", [&] { return drop(ready_now(m.exists(Entry("revs/1")))); }},
      {"write", [&] { return ready_now(m.write(Entry("revs/2"), bytes_of("two"))); }},
      {"append", [&] { return ready_now(m.append(Entry("revs/1"), bytes_of("more"))); }},
      {"truncate", [&] { return ready_now(m.truncate(Entry("revs/1"), 0)); }},
      {"list", [&] { return drop(ready_now(m.list(Entry("revs")))); }},
      {"remove", [&] { return ready_now(m.remove(Entry("revs/1"))); }},
      {"create_dir", [&] { return ready_now(m.create_dir(Entry("assets"))); }},
      {"rename", [&] { return ready_now(m.rename(*Name::make("other.tvd"))); }},
      {"discard", [&] { return ready_now(m.discard()); }},
      {"claim", [&] { return drop(ready_now(m.claim(5))); }},
  };
  for (const Case& c : cases) {
    IoResult<void> out = c.run();
    ASSERT_FALSE(out.has_value()) << c.what;
    // Each single poll is pending, which ready_now reports as not_ready(). The storage view is
    // left unchanged, even by discard and rename.
    EXPECT_EQ(out.error(), not_ready()) << c.what;
    EXPECT_EQ(view_of(m), before) << c.what;
  }
}

TEST(Memory, DelayedReleaseKeepsTheLockAndWarns) {
  memory::Memory m = memory::Memory::with("scale.tvd", 0, true);
  ASSERT_TRUE(drive(m.write(Entry("lock"), bytes_of("{\"pid\":1,\"since\":2}\n"))));
  const auto before = view_of(m);
  base::CaptureSink sink;
  base::ScopedSink scoped(sink);
  // release cannot complete under the delay, so the lock entry stays and one warning naming the
  // storage is logged on the lock target.
  m.release();
  EXPECT_EQ(view_of(m), before);
  using Line = base::CaptureSink::Line;
  EXPECT_EQ(sink.events(), (std::vector<Line>{{base::Level::Warn, "tavrendol_store::lock",
                                               "the lock on scale.tvd was not released: this storage is read as if "
                                               "it were ready, and it was not"}}));
}

TEST(Memory, HandlesShareOneStateAndCanSettleClaimsBetweenViews) {
  memory::Memory first = memory::Memory::make("scale.tvd");
  // A copied handle sees the same files: a write through first is read back through second.
  memory::Memory second = first;
  ASSERT_TRUE(ready_now(first.write(Entry("a"), bytes_of("x"))));
  EXPECT_EQ(read_text(second, "a"), "x");

  // Once claims are shared between views, a claim is settled in memory instead of through a lock
  // file.
  first.share_claims_between_views();
  // The first claim is ours. While it is held, every later claim is answered ByAnotherView, even
  // one from the holding view.
  EXPECT_EQ(ready_now(first.claim(1)), IoResult<Claim>(claim::Ours{}));
  EXPECT_EQ(ready_now(second.claim(2)), IoResult<Claim>(claim::ByAnotherView{}));
  EXPECT_EQ(ready_now(first.claim(3)), IoResult<Claim>(claim::ByAnotherView{}));
  // Only the holder releases: the view that was refused, or a new copy of
  // the holder, gives up nothing.
  second.release();
  // A release from a view that does not hold the claim leaves it Claimed.
  EXPECT_EQ(second.claim_state(), memory::ClaimState::Claimed);
  Memory copy_of_first = first;
  // A copy of the holder is a separate view, so its release frees nothing and second is still
  // refused.
  copy_of_first.release();
  EXPECT_EQ(ready_now(second.claim(4)), IoResult<Claim>(claim::ByAnotherView{}));
  // A moved handle is the same view.
  Memory moved_first = std::move(first);
  // Moving keeps the view, so the moved handle can release the claim, and the state turns Free.
  moved_first.release();
  EXPECT_EQ(second.claim_state(), memory::ClaimState::Free);
  EXPECT_EQ(ready_now(second.claim(5)), IoResult<Claim>(claim::Ours{}));
  // Once second holds the claim, a release from the former holder leaves it in place.
  moved_first.release();
  EXPECT_EQ(second.claim_state(), memory::ClaimState::Claimed);
  second.release();
  EXPECT_EQ(second.claim_state(), memory::ClaimState::Free);
  // No lock file is involved in claims between views.
  EXPECT_FALSE(second.files().contains(Entry("lock")));
  // The single read is the one at the start; claims between views neither read nor write files.
  EXPECT_EQ(second.reads(), 1u);
}

}  // namespace
}  // namespace tavrendol::store::storage
