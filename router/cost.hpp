#pragma once
// Routing costs: signed 64-bit fixed point with 24 fraction bits (1.0 is
// 2^24), and the one table of every cost the lattice and the leg search use.
//
// The raw values are what the table says, truncated, not rounded: 0.2 is
// 3355443 and 0.1 is 1677721, so two seeds of 0.2 on one line weigh 6710886,
// never 6710887. Sums in the search saturate instead of wrapping.

#include <compare>
#include <cstdint>
#include <limits>

#include "base/sat.hpp"

namespace tavrendol::router {

struct Cost {
  std::int64_t raw = 0;

  // value × 2^24 in double precision, truncated and saturated (NaN gives 0).
  static constexpr Cost from_units(double value) noexcept { return Cost{base::sat_i64(value * 16777216.0)}; }

  friend constexpr auto operator<=>(Cost, Cost) = default;
};

namespace costs {

// 1.0: the price of one lattice step before any weight.
inline constexpr Cost STEP{16777216};
// The channels of the innermost moat ring, two steps off a block's sides.
inline constexpr Cost MOAT_RING_0{3355443};  // 0.2
// The channels of moat rings 1 to 4, three to six steps off the sides.
inline constexpr Cost MOAT_OUTER_RING{1677721};  // 0.1
// Channels seeded beside pins and at endpoints: wires are drawn to them.
inline constexpr Cost SEED{0};
// Added per lattice step to every run that an already placed wire uses, so
// that later wires spread out instead of bundling.
inline constexpr Cost WIRE{167772160};  // 10.0
// A change of direction by a quarter turn.
inline constexpr Cost TURN{419430400};  // 25.0
// Doubling back: as dear as a hundred turns.
inline constexpr Cost REVERSAL{41943040000};  // 2500.0

}  // namespace costs

// Saturating sum: a search over absurd weights caps its costs at the bounds
// instead of wrapping into cheap paths.
constexpr Cost saturating_add(Cost a, Cost b) noexcept {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a.raw, b.raw, &sum)) {
    return Cost{b.raw > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min()};
  }
  return Cost{sum};
}

// Wrapping sum and difference: the plain 64-bit arithmetic of channel costs
// on one line, whose sweep adds a cost where a channel opens and takes the
// same cost away where it closes; wrapping keeps that exact whatever the
// costs.
constexpr Cost wrapping_add(Cost a, Cost b) noexcept {
  return Cost{static_cast<std::int64_t>(static_cast<std::uint64_t>(a.raw) + static_cast<std::uint64_t>(b.raw))};
}
constexpr Cost wrapping_sub(Cost a, Cost b) noexcept {
  return Cost{static_cast<std::int64_t>(static_cast<std::uint64_t>(a.raw) - static_cast<std::uint64_t>(b.raw))};
}

}  // namespace tavrendol::router
