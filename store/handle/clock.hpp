#pragma once
// Where the store's wall times come from: the system clock, or a synthetic
// clock that starts at a given time and moves by a fixed step on every tick.

#include <cstdint>
#include <optional>

namespace tavrendol::store::handle {

// A duration: whole seconds and the nanoseconds beyond them.
struct ClockStep {
  std::uint64_t secs = 0;
  std::uint32_t nanos = 0;
  friend bool operator==(const ClockStep&, const ClockStep&) = default;
};

struct Clock {
  // The synthetic clock's next reading, in milliseconds since the Unix epoch;
  // unused by the system clock.
  std::uint64_t now = 0;
  // None: the system clock.
  std::optional<ClockStep> step;

  static Clock system() { return Clock{}; }
  static Clock synthetic(std::uint64_t start, ClockStep step) { return Clock{start, step}; }

  // Milliseconds since the Unix epoch. The system clock reads the time (0
  // before the epoch); the synthetic clock answers its current reading and
  // then moves on by the step in whole milliseconds, stopping at the largest
  // reading rather than wrapping back to the epoch.
  std::uint64_t tick();

  friend bool operator==(const Clock&, const Clock&) = default;
};

}  // namespace tavrendol::store::handle
