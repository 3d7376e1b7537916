#pragma once
// A container's file tree held in memory: the headless driver's storage.
// Besides the plain tree it can delay every operation by one poll (a storage
// that is never ready at once), refuse writes to one entry, and it records
// what was written and how often it was read.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "store/storage/storage.hpp"

namespace tavrendol::store::memory {

// Who decides claims: the lock file in the tree, or (for two views over one
// shared state) the state itself.
enum class ClaimState : std::uint8_t { LockFile, Free, Claimed };

// The state that every handle of one Memory shares.
struct Held {
  std::string name;
  // Each file as the fragments it was written in; a write of plain bytes is
  // one fragment, and an append adds one.
  std::map<storage::Entry, storage::Fragments> files;
  // The files with their bytes joined, made when looked at after a change.
  std::map<storage::Entry, storage::Bytes> joined;
  bool joined_stale = false;
  // Directories are names only: creating one creates no file, and a file may
  // be written under a directory that was never created.
  std::set<storage::Entry> directories;
  std::optional<storage::Entry> refused;
  std::vector<storage::Entry> write_log;
  std::uint64_t reads = 0;
  ClaimState claim_state = ClaimState::LockFile;
  // In the Claimed state, the view that holds the claim.
  std::uint64_t holder = 0;
  // Views made of this state so far; each handle is numbered from it.
  std::uint64_t views = 0;
  std::uint8_t residency = 0;
  bool delay = false;
};

// A one-poll delay: pending the first time it is polled, ready after.
struct Wait {
  bool waited = false;
  bool ready() noexcept {
    if (waited) return true;
    waited = true;
    return false;
  }
};

// The name of `path` when it lies directly inside `dir` (everything when
// `dir` is empty): the rest after "{dir}/", which must hold no "/".
std::optional<std::string_view> within(std::string_view dir, std::string_view path) noexcept;

// A handle to shared state: copies of a Memory are views of one tree. Each
// copy is a view of its own, which matters only when claims are settled
// between views: the view that claimed is the one that releases. A moved
// handle stays the same view.
class Memory final : public storage::Storage {
 public:
  Memory(const Memory& other) : held_(other.held_), view_(++held_->views) {}
  Memory& operator=(const Memory& other) {
    if (this != &other) {
      held_ = other.held_;
      view_ = ++held_->views;
    }
    return *this;
  }
  Memory(Memory&&) noexcept = default;
  Memory& operator=(Memory&&) noexcept = default;
  ~Memory() override = default;

  // A storage with no delay, no refused entry and residency zero.
  static Memory make(std::string_view name) { return with(name, 0, false); }
  // The name is what Name::make makes of the text, or the raw text when it
  // makes nothing.
  static Memory with(std::string_view name, std::uint8_t residency, bool delay);

  // The common first step of write, append and truncate: refuses the refused
  // entry (recording nothing), and otherwise logs the entry as written.
  storage::IoResult<void> wrote_one(const storage::Entry& entry);

  // Writes, appends and truncates of this entry fail (none: no entry is).
  void refuse(std::optional<storage::Entry> entry) { held_->refused = std::move(entry); }
  const std::optional<storage::Entry>& refused() const noexcept { return held_->refused; }
  // From now on every asynchronous operation is pending on its first poll
  // (or, turned off, ready at once): a storage that stops answering in time.
  void set_delay(bool delay) noexcept { held_->delay = delay; }
  const std::vector<storage::Entry>& write_log() const noexcept { return held_->write_log; }
  std::uint64_t reads() const noexcept { return held_->reads; }
  bool delayed() const noexcept { return held_->delay; }
  // The tree as it stands, looked at without counting a read. Valid until
  // the next change of the tree.
  const std::map<storage::Entry, storage::Bytes>& files() const;
  // The same, each file as the fragments it was written in.
  const std::map<storage::Entry, storage::Fragments>& fragments() const noexcept { return held_->files; }
  const std::set<storage::Entry>& directories() const noexcept { return held_->directories; }
  ClaimState claim_state() const noexcept { return held_->claim_state; }
  // Leaves the lock-file state: from now on claims are settled between the
  // views of this state (the first claim is ours, later ones find another
  // view until the view that claimed releases; a release by any other view
  // changes nothing).
  void share_claims_between_views() { held_->claim_state = ClaimState::Free; }

  storage::Name name() const override;
  std::string names(const storage::Entry& entry) const override;
  std::uint8_t residency() const override { return held_->residency; }
  std::optional<std::filesystem::path> disk_path() const override { return std::nullopt; }
  storage::Op<std::optional<storage::Bytes>> read(storage::Entry entry) override;
  storage::Op<bool> exists(storage::Entry entry) override;
  storage::Op<void> write(storage::Entry entry, std::span<const std::uint8_t> bytes) override;
  // Keeps the fragments as they are: no bytes are copied.
  storage::Op<void> write_fragments(storage::Entry entry, storage::Fragments fragments) override;
  storage::Op<std::optional<storage::Fragments>> read_fragments(storage::Entry entry) override;
  storage::Op<void> append(storage::Entry entry, std::span<const std::uint8_t> bytes) override;
  storage::Op<void> truncate(storage::Entry entry, std::uint64_t length) override;
  storage::Op<std::vector<std::string>> list(storage::Entry dir) override;
  storage::Op<void> remove(storage::Entry entry) override;
  storage::Op<void> create_dir(storage::Entry entry) override;
  storage::Op<void> rename(storage::Name name) override;
  storage::Op<void> discard() override;
  storage::Op<storage::Claim> claim(std::uint64_t since) override;
  void release() noexcept override;

 private:
  explicit Memory(std::shared_ptr<Held> held) : held_(std::move(held)), view_(++held_->views) {}

  // An operation that waits one poll when the delay flag is set, then does
  // its work on the shared state.
  template <class T, class F>
  storage::Op<T> op(F work) const;

  std::shared_ptr<Held> held_;
  std::uint64_t view_;
};

}  // namespace tavrendol::store::memory
