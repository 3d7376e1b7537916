/*
 * Moves the synthetic clock by its step in milliseconds, saturating at the largest uint64 instead
 * of wrapping; the system clock defers to history::now.
 */
#include "store/handle/clock.hpp"

#include <limits>

#include "store/history/wall_time.hpp"

namespace tavrendol::store::handle {

namespace {

constexpr std::uint64_t MAX = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept { return b > MAX - a ? MAX : a + b; }

std::uint64_t millis_of(const ClockStep& step) noexcept {
  // Sub-millisecond nanoseconds are dropped: a step of 1 s and 1'500'000 ns moves the clock by
  // 1000 + 1 = 1001 ms.
  const std::uint64_t whole = step.secs > MAX / 1000 ? MAX : step.secs * 1000;
  return saturating_add(whole, step.nanos / 1'000'000);
}

}  // namespace

std::uint64_t Clock::tick() {
  if (!step) return history::now();
  const std::uint64_t reading = now;
  now = saturating_add(now, millis_of(*step));
  return reading;
}

}  // namespace tavrendol::store::handle
