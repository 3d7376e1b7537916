#pragma once
// Lattice coordinates: points, the x and y coordinate types, the region a
// lattice covers, and the one conversion from canvas units.
//
// One lattice step is one grid unit, 15 canvas units. Every canvas value that
// reaches the router is divided by 15, rounded half away from zero and
// saturated to 32 bits (NaN gives 0), so no input can make a coordinate
// undefined.

#include <cmath>
#include <compare>
#include <cstdint>

#include "base/sat.hpp"

namespace tavrendol::router {

// Canvas units → lattice steps: round(v / 15), saturated; NaN gives 0.
inline std::int32_t to_lattice(float canvas) noexcept { return base::sat_i32(std::roundf(canvas / 15.0f)); }

// A lattice point, ordered by x, then y.
struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr auto operator<=>(Point, Point) = default;
};

struct CoordX {
  std::int32_t value = 0;
  static constexpr CoordX min(CoordX a, CoordX b) noexcept { return a.value <= b.value ? a : b; }
  static constexpr CoordX max(CoordX a, CoordX b) noexcept { return a.value >= b.value ? a : b; }
  friend constexpr auto operator<=>(CoordX, CoordX) = default;
};

struct CoordY {
  std::int32_t value = 0;
  static constexpr CoordY min(CoordY a, CoordY b) noexcept { return a.value <= b.value ? a : b; }
  static constexpr CoordY max(CoordY a, CoordY b) noexcept { return a.value >= b.value ? a : b; }
  friend constexpr auto operator<=>(CoordY, CoordY) = default;
};

// The inclusive bounds, in lattice steps, outside which a lattice seeds
// nothing.
struct Region {
  std::int32_t x0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y0 = 0;
  std::int32_t y1 = 0;

  constexpr bool contains(std::int32_t x, std::int32_t y) const noexcept {
    return x0 <= x && x <= x1 && y0 <= y && y <= y1;
  }
  friend constexpr bool operator==(Region, Region) = default;
};

// The bounds of a lattice over a whole scope: ±2^27 steps on both axes.
inline constexpr Region WHOLE_SCOPE_REGION{-134217728, 134217727, -134217728, 134217727};

}  // namespace tavrendol::router
