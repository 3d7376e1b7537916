#pragma once
// The lock file, entry "lock" at the container root: one line naming the
// holding process, '{"pid":4242,"since":1700000000000}' and a line feed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tavrendol::store::lock {

struct LockHolder {
  std::uint32_t pid = 0;
  std::uint64_t since = 0;  // milliseconds since the Unix epoch
  friend bool operator==(const LockHolder&, const LockHolder&) = default;
};

// The whole file: the compact object, keys "pid" then "since", and a line feed.
std::string lock_file_text(const LockHolder& holder);

// Reads a lock file: a JSON object holding "pid" and "since" in either order
// (other keys are skipped), or the array [pid, since]; white space around it.
// None when the text is not JSON, a key is missing or repeated, or a value is
// not an integer in range. Why it failed is of no use to anyone: such a lock
// is simply stale.
std::optional<LockHolder> parse_lock_file(std::span<const std::uint8_t> bytes);

}  // namespace tavrendol::store::lock
