/*
 * Implements the in-memory storage. Each asynchronous operation is built by `op`, which captures
 * the shared Held state and runs its work on the first poll, or on the second when the delay flag
 * is set. Write, write_fragments, append and truncate first pass through wrote_one, which refuses
 * the refused entry and logs the rest. Every change to the files marks the joined map stale, so
 * files() rebuilds it only when it is next looked at. Read, read_fragments, exists and list count
 * a read. Claims are settled by Held's claim_state, either between views or by a lock-file claim
 * that is polled through a copy of this handle.
 */
#include "store/memory/memory.hpp"

#include <fmt/format.h>

#include "store/lock/claim.hpp"

namespace tavrendol::store::memory {

// Example with dir "a": "a/b" gives "b"; "a/b/c" gives nothing because the rest holds a slash;
// "ab/c" gives nothing because the character after the prefix is not '/'; "a" itself gives
// nothing. With an empty dir, "x" gives "x" and "x/y" gives nothing.
std::optional<std::string_view> within(std::string_view dir, std::string_view path) noexcept {
  std::string_view rest = path;
  if (!dir.empty()) {
    // The size test comes first, so indexing path at dir.size() stays in range.
    if (path.size() <= dir.size() || !path.starts_with(dir) || path[dir.size()] != '/') return std::nullopt;
    rest = path.substr(dir.size() + 1);
  }
  if (rest.find('/') != std::string_view::npos) return std::nullopt;
  return rest;
}

namespace {
storage::IoResult<void> wrote_one(Held& h, const storage::Entry& entry) {
  // Refusal returns before the log is touched, so write_log lists only entries whose write went
  // ahead.
  if (h.refused && *h.refused == entry)
    return std::unexpected(
        storage::IoError(storage::ErrorKind::PermissionDenied, fmt::format("{} is an entry this map refuses to write", entry.text())));
  h.write_log.push_back(entry);
  return {};
}
}  // namespace

Memory Memory::with(std::string_view name, std::uint8_t residency, bool delay) {
  auto held = std::make_shared<Held>();
  std::optional<storage::Name> valid = storage::Name::make(name);
  // Text that Name::make rejects is still kept as the name, raw.
  held->name = valid ? valid->text() : std::string(name);
  held->residency = residency;
  held->delay = delay;
  return Memory(std::move(held));
}

template <class T, class F>
storage::Op<T> Memory::op(F work) const {
  // The lambda holds its own shared_ptr, so the state outlives the handle that made the op. The
  // Wait lives in the mutable lambda, so the flag it sets on the first poll is still set on the
  // next one.
  return storage::Op<T>([held = held_, wait = Wait{}, work = std::move(work)]() mutable -> base::Poll<storage::IoResult<T>> {
    if (held->delay && !wait.ready()) return base::Poll<storage::IoResult<T>>::pending();
    return base::Poll<storage::IoResult<T>>(work(*held));
  });
}

storage::IoResult<void> Memory::wrote_one(const storage::Entry& entry) { return memory::wrote_one(*held_, entry); }

storage::Name Memory::name() const { return storage::Name(held_->name); }

std::string Memory::names(const storage::Entry& entry) const { return fmt::format("{} of {}", entry.text(), held_->name); }

const std::map<storage::Entry, storage::Bytes>& Memory::files() const {
  Held& h = *held_;
  // The whole joined map is rebuilt after any change. A reference returned earlier then sees the
  // new contents.
  if (h.joined_stale) {
    h.joined.clear();
    for (const auto& [entry, fragments] : h.files) h.joined.emplace(entry, fragments.joined());
    h.joined_stale = false;
  }
  return h.joined;
}

storage::Op<std::optional<storage::Bytes>> Memory::read(storage::Entry entry) {
  return op<std::optional<storage::Bytes>>([entry = std::move(entry)](Held& h) -> storage::IoResult<std::optional<storage::Bytes>> {
    ++h.reads;
    auto it = h.files.find(entry);
    // A missing file is an empty optional, not an error.
    if (it == h.files.end()) return std::optional<storage::Bytes>();
    return std::optional<storage::Bytes>(it->second.joined());
  });
}

storage::Op<std::optional<storage::Fragments>> Memory::read_fragments(storage::Entry entry) {
  return op<std::optional<storage::Fragments>>([entry = std::move(entry)](Held& h) -> storage::IoResult<std::optional<storage::Fragments>> {
    ++h.reads;
    auto it = h.files.find(entry);
    if (it == h.files.end()) return std::optional<storage::Fragments>();
    return std::optional<storage::Fragments>(it->second);
  });
}

storage::Op<bool> Memory::exists(storage::Entry entry) {
  return op<bool>([entry = std::move(entry)](Held& h) -> storage::IoResult<bool> {
    ++h.reads;
    return h.files.contains(entry);
  });
}

storage::Op<void> Memory::write(storage::Entry entry, std::span<const std::uint8_t> bytes) {
  return op<void>([entry = std::move(entry), bytes](Held& h) mutable -> storage::IoResult<void> {
    if (auto refused = memory::wrote_one(h, entry); !refused) return refused;
    // The refusal check runs first, so a refused write leaves the stored bytes unchanged.
    h.files.insert_or_assign(std::move(entry), storage::Fragments(bytes));
    h.joined_stale = true;
    return {};
  });
}

storage::Op<void> Memory::write_fragments(storage::Entry entry, storage::Fragments fragments) {
  return op<void>([entry = std::move(entry), fragments = std::move(fragments)](Held& h) mutable -> storage::IoResult<void> {
    if (auto refused = memory::wrote_one(h, entry); !refused) return refused;
    h.files.insert_or_assign(std::move(entry), std::move(fragments));
    h.joined_stale = true;
    return {};
  });
}

storage::Op<void> Memory::append(storage::Entry entry, std::span<const std::uint8_t> bytes) {
  return op<void>([entry = std::move(entry), bytes](Held& h) mutable -> storage::IoResult<void> {
    if (auto refused = memory::wrote_one(h, entry); !refused) return refused;
    // operator[] makes an empty Fragments for a missing entry, so appending to a file that does
    // not exist creates it.
    h.files[std::move(entry)].add(storage::Bytes(bytes.begin(), bytes.end()));
    h.joined_stale = true;
    return {};
  });
}

storage::Op<void> Memory::truncate(storage::Entry entry, std::uint64_t length) {
  return op<void>([entry = std::move(entry), length](Held& h) -> storage::IoResult<void> {
    if (auto refused = memory::wrote_one(h, entry); !refused) return refused;
    auto it = h.files.find(entry);
    // Truncate only shortens. For a 10-byte file, length 4 keeps the first 4 bytes as one
    // fragment. Length 12, or a missing file, changes nothing but still succeeds and is still
    // logged.
    if (it != h.files.end() && it->second.size() >= length) {
      storage::Bytes bytes = it->second.joined();
      bytes.resize(static_cast<std::size_t>(length));
      it->second = storage::Fragments(std::move(bytes));
      h.joined_stale = true;
    }
    return {};
  });
}

storage::Op<std::vector<std::string>> Memory::list(storage::Entry dir) {
  return op<std::vector<std::string>>([dir = std::move(dir)](Held& h) -> storage::IoResult<std::vector<std::string>> {
    ++h.reads;
    std::vector<std::string> names;
    // Directories come first, then files in map order. A file deeper down, such as "a/b/c" when
    // listing "a", is left out because within rejects a rest that holds a slash.
    for (const storage::Entry& d : h.directories)
      if (auto n = memory::within(dir.text(), d.text())) names.emplace_back(*n);
    for (const auto& [f, bytes] : h.files)
      if (auto n = memory::within(dir.text(), f.text())) names.emplace_back(*n);
    return names;
  });
}

storage::Op<void> Memory::remove(storage::Entry entry) {
  return op<void>([entry = std::move(entry)](Held& h) -> storage::IoResult<void> {
    // Files are tried before directories, so an entry that is both loses only its file on this
    // call.
    if (h.files.erase(entry) > 0) {
      h.joined_stale = true;
      return {};
    }
    if (h.directories.erase(entry) > 0) return {};
    return std::unexpected(storage::IoError(storage::ErrorKind::NotFound));
  });
}

storage::Op<void> Memory::create_dir(storage::Entry entry) {
  return op<void>([entry = std::move(entry)](Held& h) mutable -> storage::IoResult<void> {
    // An empty entry, the root, is never recorded as a directory.
    if (!entry.empty()) h.directories.insert(std::move(entry));
    return {};
  });
}

storage::Op<void> Memory::rename(storage::Name name) {
  return op<void>([name = std::move(name)](Held& h) -> storage::IoResult<void> {
    h.name = name.text();
    return {};
  });
}

storage::Op<void> Memory::discard() {
  return op<void>([](Held& h) -> storage::IoResult<void> {
    h.files.clear();
    h.directories.clear();
    h.joined_stale = true;
    return {};
  });
}

storage::Op<storage::Claim> Memory::claim(std::uint64_t since) {
  // The lock-file claim reads and writes through a handle of this storage
  // while it runs, so the handle and the claim live together at a fixed place.
  struct State {
    Memory self;
    std::uint64_t view;  // the claiming view (self is a copy, a view of its own)
    Wait wait;
    std::optional<storage::Op<storage::Claim>> by_lock_file;
  };
  auto state = std::make_unique<State>(State{*this, view_, {}, std::nullopt});
  return storage::Op<storage::Claim>([state = std::move(state), since]() mutable -> base::Poll<storage::IoResult<storage::Claim>> {
    Held& h = *state->self.held_;
    // The delay and the state switch run only until a lock-file claim has started. Later polls go
    // straight to that claim.
    if (!state->by_lock_file) {
      if (h.delay && !state->wait.ready()) return base::Poll<storage::IoResult<storage::Claim>>::pending();
      switch (h.claim_state) {
        case ClaimState::Free:
          h.claim_state = ClaimState::Claimed;
          h.holder = state->view;
          return storage::IoResult<storage::Claim>(storage::claim::Ours{});
        case ClaimState::Claimed:
          return storage::IoResult<storage::Claim>(storage::claim::ByAnotherView{});
        case ClaimState::LockFile:
          // After break, the new lock-file claim gets its first poll in this same call.
          state->by_lock_file.emplace(lock::claim_probing(state->self, since, lock::process_gone));
          break;
      }
    }
    return state->by_lock_file->poll();
  });
}

void Memory::release() noexcept {
  // In the lock-file state, any view releases through the lock file, whichever view made the
  // claim.
  if (held_->claim_state == ClaimState::LockFile) {
    lock::release(*this);
    return;
  }
  // Only the view that holds the claim gives it up.
  if (held_->claim_state == ClaimState::Claimed && held_->holder == view_)
    held_->claim_state = ClaimState::Free;
}

}  // namespace tavrendol::store::memory
