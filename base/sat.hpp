#pragma once
// Saturating conversions to integers, and saturating sums and products of
// counts. A plain static_cast of a float that
// does not fit is undefined behaviour; every float that becomes an integer in
// this engine goes through here instead: NaN gives 0, anything beyond the
// integer's range gives the nearest bound, everything else truncates toward
// zero.

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace tavrendol::base {

template <std::integral Int, std::floating_point Float>
constexpr Int saturate(Float value) noexcept {
  using limits = std::numeric_limits<Int>;
  if (value != value) return 0;  // NaN
  // The bounds as floats: the lower bound is exact (a power of two or zero);
  // the upper bound + 1 is a power of two and therefore exact as well.
  constexpr Float lower = static_cast<Float>(limits::min());
  constexpr Float upper_exclusive = static_cast<Float>(limits::max() / 2 + 1) * Float(2);
  if (value <= lower) return limits::min();
  if (value >= upper_exclusive) return limits::max();
  return static_cast<Int>(value);
}

template <std::floating_point F> constexpr std::int8_t sat_i8(F v) noexcept { return saturate<std::int8_t>(v); }
template <std::floating_point F> constexpr std::uint8_t sat_u8(F v) noexcept { return saturate<std::uint8_t>(v); }
template <std::floating_point F> constexpr std::int16_t sat_i16(F v) noexcept { return saturate<std::int16_t>(v); }
template <std::floating_point F> constexpr std::uint16_t sat_u16(F v) noexcept { return saturate<std::uint16_t>(v); }
template <std::floating_point F> constexpr std::int32_t sat_i32(F v) noexcept { return saturate<std::int32_t>(v); }
template <std::floating_point F> constexpr std::uint32_t sat_u32(F v) noexcept { return saturate<std::uint32_t>(v); }
template <std::floating_point F> constexpr std::int64_t sat_i64(F v) noexcept { return saturate<std::int64_t>(v); }
template <std::floating_point F> constexpr std::uint64_t sat_u64(F v) noexcept { return saturate<std::uint64_t>(v); }

// A wide integer narrowed to 32 bits, held at the nearest bound where it
// does not fit (grid sums that may pass the grid's range).
constexpr std::int32_t clamp_i32(std::int64_t v) noexcept {
  return static_cast<std::int32_t>(v < std::numeric_limits<std::int32_t>::min()   ? std::numeric_limits<std::int32_t>::min()
                                   : v > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                                                  : v);
}

// Counts (bytes, glyphs) summed or multiplied, held at SIZE_MAX where they
// would wrap: totals that are only held against a limit far below it.
constexpr std::size_t sat_add(std::size_t a, std::size_t b) noexcept {
  std::size_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? SIZE_MAX : sum;
}
constexpr std::size_t sat_mul(std::size_t a, std::size_t b) noexcept {
  std::size_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? SIZE_MAX : product;
}

}  // namespace tavrendol::base
