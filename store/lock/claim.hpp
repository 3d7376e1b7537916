#pragma once
// The lock-file claim and release a storage uses for its claim and release.
// A claimant that finds a live holder gets the container read-only; a lock
// whose process has ended is broken and taken over.

#include <cstdint>
#include <functional>
#include <string_view>

#include "store/storage/storage.hpp"

namespace tavrendol::store::lock {

inline constexpr std::string_view TARGET = "tavrendol_store::lock";
inline constexpr std::string_view LOCK_ENTRY = storage::entries::LOCK;

// True when the process is gone: its entry under /proc cannot be examined,
// for whatever reason.
bool process_gone(std::uint32_t pid);

// This process's identifier.
std::uint32_t current_pid() noexcept;

// Answers true when the process holding a lock is gone.
using Liveness = std::function<bool(std::uint32_t pid)>;

// Reads "lock" through the storage: a live holder answers ByProcess and
// nothing is written; no lock, an unreadable one, one that does not parse or
// one whose holder is gone is replaced by ours (the last two logged as
// broken), answering Ours. Pending while a read or write of the storage is.
// The storage must outlive the operation.
storage::Op<storage::Claim> claim_probing(storage::Storage& storage, std::uint64_t since, Liveness gone);

// Removes "lock", driven at once; a failure is only logged.
void release(storage::Storage& storage) noexcept;

}  // namespace tavrendol::store::lock
