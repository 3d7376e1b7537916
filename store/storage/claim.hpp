#pragma once
// The outcome of claiming a container's lock.

#include <cstdint>
#include <string>
#include <variant>

namespace tavrendol::store::storage {

namespace claim {
// Another live process holds the lock; the values are those of its lock file.
struct ByProcess {
  std::uint32_t pid = 0;
  std::uint64_t since = 0;  // milliseconds since the Unix epoch
  friend bool operator==(const ByProcess&, const ByProcess&) = default;
};
// Another view of this same document, inside this process, holds the lock.
struct ByAnotherView {
  friend bool operator==(const ByAnotherView&, const ByAnotherView&) = default;
};
// The lock is now held by the caller.
struct Ours {
  friend bool operator==(const Ours&, const Ours&) = default;
};
}  // namespace claim

using Claim = std::variant<claim::ByProcess, claim::ByAnotherView, claim::Ours>;

// ByProcess { pid: 7, since: 5 }, ByAnotherView, Ours
std::string debug_string(const Claim& claim);

}  // namespace tavrendol::store::storage
