/*
 * Tests the lock file: its one-line JSON text, the parser that reads it back, the process liveness
 * test, and claiming and releasing the lock through the in-memory storage. A claim reads the lock
 * file and, when the file names a live process, reports that holder. Otherwise it writes a lock
 * for this process with the given since time, logging a stale or unparsable file as broken. Each
 * claim test checks the outcome, the file left behind, the captured log, and the storage's read
 * and write logs. claim_probing takes the liveness test as an argument so a test can supply its
 * own.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "base/log.hpp"
#include "store/lock/claim.hpp"
#include "store/lock/lock_file.hpp"
#include "store/memory/memory.hpp"
#include "store/storage/ready_now.hpp"
#include "store/tests/support.hpp"

namespace tavrendol::store::lock {
namespace lock_cases {

using storage::Claim;
using storage::Entry;
using storage::ErrorKind;
using storage::IoError;
using storage::IoResult;
using memory::Memory;
using storage::Op;
using storage::ready_now;
using testing::bytes_of;
using testing::text_of;
using testing::view_of;
using Line = base::CaptureSink::Line;

// No process can have this identifier: it is above every kernel's pid limit.
constexpr std::uint32_t NO_SUCH_PID = std::numeric_limits<std::uint32_t>::max();

// The one log line expected when a claim replaces a lock whose holder is gone or whose file does
// not parse.
const Line BROKEN{base::Level::Info, "tavrendol_store::lock",
                  "breaking a stale lock: the process that held it is gone", false, "lock=lock of scale.tvd"};

// The lock text this process writes when its claim succeeds with the given since.
std::string ours(std::uint64_t since) { return lock_file_text({current_pid(), since}); }

// Empty when the storage has no lock file, else the file's text, so a missing lock can be told
// apart from an empty one.
std::optional<std::string> lock_text(const Memory& m) {
  auto it = m.files().find(Entry("lock"));
  if (it == m.files().end()) return std::nullopt;
  return text_of(it->second);
}

TEST(LockFile, WritesOneCompactLine) {
  // The largest uint32 pid and the largest uint64 since are written in full.
  EXPECT_EQ(lock_file_text({4242, 1700000000000}), "{\"pid\":4242,\"since\":1700000000000}\n");
  EXPECT_EQ(lock_file_text({0, 0}), "{\"pid\":0,\"since\":0}\n");
  EXPECT_EQ(lock_file_text({4294967295u, 18446744073709551615u}),
            "{\"pid\":4294967295,\"since\":18446744073709551615}\n");
}

// Objects may list keys in any order, carry extra keys and white space, and spell keys with
// escapes; the array form needs exactly two numbers. Numbers must be plain non-negative integers
// in range, keys may not repeat, and ignored values must still be valid JSON.
TEST(LockFile, ReadsTheObjectOrArrayFormAndNothingElse) {
  struct Case {
    std::string_view text;
    std::optional<LockHolder> holder;
  };
  const Case cases[] = {
      {"{\"pid\":4242,\"since\":1700000000000}\n", LockHolder{4242, 1700000000000}},
      {"{\"since\":5,\"pid\":7,\"extra\":true}", LockHolder{7, 5}},
      {" \t\r\n{ \"pid\" : 7 , \"since\" : 5 } \n", LockHolder{7, 5}},
      {"{\"pid\":7,\"note\":{\"a\":[1,2.5e3,null,\"x\\\"y\"]},\"since\":5}", LockHolder{7, 5}},
      {"{\"p\\u0069d\":7,\"since\":5}", LockHolder{7, 5}},  // a key spelled with an escape is the same key
      {"[7,5]", LockHolder{7, 5}},
      {"[ 7 , 5 ]\n", LockHolder{7, 5}},
      {"{\"pid\":4294967295,\"since\":18446744073709551615}", LockHolder{4294967295u, 18446744073709551615u}},
      {"garbage", std::nullopt},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"{}", std::nullopt},
      {"{\"pid\":7}", std::nullopt},                          // since missing
      {"{\"since\":5}", std::nullopt},                        // pid missing
      {"{\"pid\":7,\"since\":5,\"pid\":7}", std::nullopt},    // repeated key
      {"{\"pid\":4294967296,\"since\":5}", std::nullopt},     // pid out of range
      {"{\"pid\":7,\"since\":18446744073709551616}", std::nullopt},
      {"{\"pid\":-7,\"since\":5}", std::nullopt},
      {"{\"pid\":7.0,\"since\":5}", std::nullopt},
      {"{\"pid\":7e0,\"since\":5}", std::nullopt},
      {"{\"pid\":\"7\",\"since\":5}", std::nullopt},
      {"{\"pid\":07,\"since\":5}", std::nullopt},
      {"{\"pid\":7,\"since\":5,}", std::nullopt},             // trailing comma
      {"{\"pid\":7,\"since\":5}x", std::nullopt},             // trailing characters
      {"{\"pid\":7,\"since\":5}{}", std::nullopt},
      {"{\"pid\":7,\"since\":5", std::nullopt},
      {"{\"pid\":7,\"since\":5,\"x\":tru}", std::nullopt},    // an ignored value must still be JSON
      {"{\"pid\":7,\"since\":5,\"x\":\"\\q\"}", std::nullopt},
      {"{\"pid\":7,\"since\":5,\"x\":\"\x01\"}", std::nullopt},     // raw control character
      {"[7]", std::nullopt},
      {"[7,5,1]", std::nullopt},
      {"7", std::nullopt},
      {"null", std::nullopt},
      {"[[7,5]]", std::nullopt},
      {"{\"pid\":7,\"since\":5,\"\xff\":1}", std::nullopt},  // a key that is not UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(parse_lock_file(bytes_of(c.text)), c.holder) << c.text;
}

TEST(LockFile, SkipsNestedValuesItDoesNotNeed) {
  // An ignored value nested 100 arrays deep is skipped without failing the parse.
  std::string fine = "{\"pid\":7,\"since\":5,\"x\":" + std::string(100, '[') + std::string(100, ']') + "}";
  EXPECT_EQ(parse_lock_file(bytes_of(fine)), (LockHolder{7, 5}));
}

TEST(Lock, ProcessIsGoneOnlyWithoutAProcEntry) {
  // A pid that no process can have is reported gone, while this process is not.
  EXPECT_FALSE(process_gone(current_pid()));
  EXPECT_TRUE(process_gone(NO_SUCH_PID));
}

// Claims through the in-memory storage, whose claim in the lock-file state is
// the lock-file claim with the /proc test: each case starts from a given lock
// file and has one outcome, one lock file afterwards and its log.
TEST(Lock, ClaimDecidesByTheLockFile) {
  // Both files have the same since of 77, so only the pid decides between live and gone.
  const std::string live = lock_file_text({current_pid(), 77});
  const std::string gone = lock_file_text({NO_SUCH_PID, 77});
  struct Case {
    std::string_view what;
    std::optional<std::string> before;
    Claim outcome;
    std::optional<std::string> after;
    std::vector<Line> log;
  };
  const Case cases[] = {
      {"no lock file", std::nullopt, storage::claim::Ours{}, ours(1000), {}},
      // A lock of this very process, left by an earlier container, is live.
      {"held by a live process", live, storage::claim::ByProcess{current_pid(), 77}, live, {}},
      {"held by a gone process", gone, storage::claim::Ours{}, ours(1000), {BROKEN}},
      {"does not parse", std::string("garbage"), storage::claim::Ours{}, ours(1000), {BROKEN}},
      {"empty", std::string(), storage::claim::Ours{}, ours(1000), {BROKEN}},
  };
  for (const Case& c : cases) {
    // A fresh storage for each case, so one case's lock never reaches the next.
    Memory m = Memory::make("scale.tvd");
    if (c.before) {
      ASSERT_TRUE(ready_now(m.write(Entry("lock"), bytes_of(*c.before))));
    }
    // Taken after the setup write, so the comparison below sees only the claim's own writes.
    const auto log_before = m.write_log();
    base::CaptureSink sink;
    base::ScopedSink scoped(sink);

    // 1000 is the since that the claim writes, matching ours(1000).
    IoResult<Claim> claim = ready_now(m.claim(1000));

    ASSERT_TRUE(claim.has_value()) << c.what;
    EXPECT_EQ(*claim, c.outcome) << c.what << ": " << storage::debug_string(*claim);
    EXPECT_EQ(lock_text(m), c.after) << c.what;
    EXPECT_EQ(sink.events(), c.log) << c.what;
    EXPECT_EQ(m.reads(), 1u) << c.what;  // the one read of "lock"
    // A live holder's lock is left unwritten; otherwise ours is written once.
    auto expected_log = log_before;
    if (std::holds_alternative<storage::claim::Ours>(c.outcome)) expected_log.push_back(Entry("lock"));
    EXPECT_EQ(m.write_log(), expected_log) << c.what;
    // In every case the lock file is the only file left: a live lock stays, and every other claim
    // writes one.
    EXPECT_EQ(m.files().size(), 1u) << c.what;
  }
}

TEST(Lock, ClaimAsksTheLivenessTestAboutTheFilesPid) {
  Memory m = Memory::make("scale.tvd");
  ASSERT_TRUE(ready_now(m.write(Entry("lock"), bytes_of("{\"since\":5,\"pid\":7,\"extra\":true}"))));
  std::vector<std::uint32_t> asked;
  // The predicate answers whether the pid is gone. Returning false keeps the file's holder, pid 7
  // since 5, and the only pid asked about is 7, not the claimant's 9.
  auto alive = [&asked](std::uint32_t pid) {
    asked.push_back(pid);
    return false;
  };
  EXPECT_EQ(ready_now(claim_probing(m, 9, alive)), IoResult<Claim>(storage::claim::ByProcess{7, 5}));
  EXPECT_EQ(asked, std::vector<std::uint32_t>{7});

  auto gone = [&asked](std::uint32_t pid) {
    asked.push_back(pid);
    return true;
  };
  // With the pid reported gone, the claim overwrites the file with this process's lock and a since
  // of 9.
  EXPECT_EQ(ready_now(claim_probing(m, 9, gone)), IoResult<Claim>(storage::claim::Ours{}));
  EXPECT_EQ(lock_text(m), ours(9));
}

TEST(Lock, ClaimThatCannotWriteFailsWithTheStoragesError) {
  Memory m = Memory::make("scale.tvd");
  ASSERT_TRUE(ready_now(m.write(Entry("lock"), bytes_of("garbage"))));
  // Every write of lock now fails. The stale-lock notice is still logged, the claim returns the
  // storage's error, and the file and the write log stay as they were.
  m.refuse(Entry("lock"));
  const auto before = view_of(m);
  base::CaptureSink sink;
  base::ScopedSink scoped(sink);
  IoResult<Claim> claim = ready_now(m.claim(1000));
  ASSERT_FALSE(claim.has_value());
  EXPECT_EQ(claim.error(), IoError(ErrorKind::PermissionDenied, "lock is an entry this map refuses to write"));
  EXPECT_EQ(lock_text(m), "garbage");
  EXPECT_EQ(view_of(m).write_log, before.write_log);
  EXPECT_EQ(sink.events(), std::vector<Line>{BROKEN});
}

TEST(Lock, ClaimIsPendingWhileTheStorageIs) {
  // A read that finishes on its second poll: the claim waits for it, and its
  // write of the lock file likewise.
  Memory m = Memory::with("scale.tvd", 0, true);
  // process_gone is passed in as the liveness test.
  Op<Claim> claim = claim_probing(m, 3, process_gone);
  EXPECT_TRUE(claim.poll().is_pending());  // the read
  EXPECT_EQ(m.reads(), 0u);
  EXPECT_TRUE(claim.poll().is_pending());  // the read done, the write waits
  EXPECT_EQ(m.reads(), 1u);
  // Between the read and the write, nothing has been written yet.
  EXPECT_FALSE(m.files().contains(Entry("lock")));
  auto done = claim.poll();
  ASSERT_TRUE(done.is_ready());
  EXPECT_EQ(done.value(), IoResult<Claim>(storage::claim::Ours{}));
  EXPECT_EQ(lock_text(m), ours(3));
}

TEST(Lock, ReleaseRemovesTheLockOrWarns) {
  Memory m = Memory::make("scale.tvd");
  ASSERT_TRUE(ready_now(m.claim(1)));
  base::CaptureSink sink;
  base::ScopedSink scoped(sink);
  // Releasing a lock that exists removes it without logging anything.
  m.release();
  EXPECT_FALSE(m.files().contains(Entry("lock")));
  EXPECT_TRUE(sink.events().empty());

  const auto before = view_of(m);
  m.release();  // already gone
  EXPECT_EQ(view_of(m), before);
  // A second release leaves the storage untouched and only logs a warning naming the storage and
  // the storage's error.
  EXPECT_EQ(sink.events(), (std::vector<Line>{{base::Level::Warn, "tavrendol_store::lock",
                                               "the lock on scale.tvd was not released: entity not found"}}));
}

TEST(Lock, ReleaseLeavesEverythingButTheLock) {
  Memory m = Memory::make("scale.tvd");
  ASSERT_TRUE(ready_now(m.create_dir(Entry("lock"))));  // a directory of the same name stays
  ASSERT_TRUE(ready_now(m.write(Entry("manifest.jsonl"), bytes_of(""))));
  ASSERT_TRUE(ready_now(m.claim(1)));
  m.release();
  // Only the manifest file remains. Release removed the lock file but neither the directory named
  // lock nor any other entry.
  EXPECT_EQ(m.files().size(), 1u);
  EXPECT_TRUE(m.directories().contains(Entry("lock")));
}

}  // namespace
}  // namespace tavrendol::store::lock
