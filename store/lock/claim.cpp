/*
 * Claims a container's lock entry through a storage as one pollable operation: it reads the lock,
 * leaves a live holder's claim alone, and otherwise writes this process's own lock. The state sits
 * on the heap behind the closure, so a pending read or write resumes where it stopped on the next
 * poll. release removes the entry and waits for the result on the spot.
 */
#include "store/lock/claim.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>

#include <fmt/format.h>

#include "base/log.hpp"
#include "store/lock/lock_file.hpp"
#include "store/storage/ready_now.hpp"

namespace tavrendol::store::lock {

using storage::Claim;
using storage::Entry;
using storage::IoResult;

// Any stat failure counts as gone, not only a missing entry.
bool process_gone(std::uint32_t pid) {
  std::string path = fmt::format("/proc/{}", pid);
  struct stat status {};
  return ::stat(path.c_str(), &status) != 0;
}

std::uint32_t current_pid() noexcept { return static_cast<std::uint32_t>(::getpid()); }

storage::Op<Claim> claim_probing(storage::Storage& storage, std::uint64_t since, Liveness gone) {
  // The read and then the write, each resumed where it stopped if polled
  // again; our lock text lives here as long as its write does.
  struct State {
    storage::Storage& storage;
    std::uint64_t since;
    Liveness gone;
    std::optional<storage::Op<std::optional<storage::Bytes>>> reading;
    std::optional<storage::Op<void>> writing;
    std::string text;
  };
  // On the heap, s.text stays at one address while the closure moves; the write below holds a span
  // into it until the write completes.
  auto state = std::make_unique<State>(State{storage, since, std::move(gone), std::nullopt, std::nullopt, {}});
  return storage::Op<Claim>([state = std::move(state)]() mutable -> base::Poll<IoResult<Claim>> {
    State& s = *state;
    // Once the write has begun, the read is never repeated.
    if (!s.writing) {
      if (!s.reading) s.reading.emplace(s.storage.read(Entry(LOCK_ENTRY)));
      auto read = s.reading->poll();
      if (read.is_pending()) return base::Poll<IoResult<Claim>>::pending();
      s.reading.reset();
      // A lock that cannot be read is as good as none.
      if (read.value() && *read.value()) {
        std::optional<LockHolder> found = parse_lock_file(**read.value());
        // A holder that parses and is still alive wins, and nothing is written.
        if (found && !s.gone(found->pid)) return IoResult<Claim>(storage::claim::ByProcess{found->pid, found->since});
        base::event_with_fields(base::Level::Info, TARGET,
                                     "breaking a stale lock: the process that held it is gone", "lock={}",
                                     s.storage.names(Entry(LOCK_ENTRY)));
      }
      s.text = lock_file_text(LockHolder{current_pid(), s.since});
      auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(s.text.data()), s.text.size());
      s.writing.emplace(s.storage.write(Entry(LOCK_ENTRY), bytes));
    }
    auto written = s.writing->poll();
    if (written.is_pending()) return base::Poll<IoResult<Claim>>::pending();
    s.writing.reset();
    // A failed write is returned as the error, and no claim is made.
    if (!written.value()) return IoResult<Claim>(std::unexpected(std::move(written.value().error())));
    return IoResult<Claim>(storage::claim::Ours{});
  });
}

void release(storage::Storage& storage) noexcept {
  // ready_now drives the removal at once; a failure is only logged.
  auto removed = storage::ready_now(storage.remove(Entry(LOCK_ENTRY)));
  if (!removed) base::warn(TARGET, "the lock on {} was not released: {}", storage.name().text(), removed.error().message());
}

}  // namespace tavrendol::store::lock
