#pragma once
// Kernel time: the session's clock reads the shell's tick events, whose
// durations come as whole seconds and nanoseconds, unchecked. Made into a
// duration they saturate: up to 2^64 − 1 seconds, or nanoseconds beyond a
// second, never wrap into an earlier time.

#include <chrono>
#include <cstdint>

namespace tavrendol::kernel {

// Kernel time; `clock::duration_of` makes one from the shell's seconds and
// nanoseconds.
using Duration = std::chrono::nanoseconds;

constexpr Duration duration_of(std::uint64_t secs, std::uint32_t nanos) noexcept {
  constexpr std::uint64_t max = static_cast<std::uint64_t>(Duration::max().count());
  constexpr std::uint64_t per_second = 1'000'000'000;
  if (secs > max / per_second) return Duration::max();
  const std::uint64_t whole = secs * per_second;
  if (nanos > max - whole) return Duration::max();
  return Duration{static_cast<Duration::rep>(whole + nanos)};
}

}  // namespace tavrendol::kernel
