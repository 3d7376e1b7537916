/*
 * Turns block heights into pin row indices and canvas corners into grid rectangles.
 */
#include "geom/grid.hpp"

#include <algorithm>
#include <cmath>

#include "base/sat.hpp"

namespace tavrendol::geom {

std::int32_t max_pin_slot(float height) noexcept {
  // Height 150 gives floor(90 / 45) = 2; below 105 the floor falls to 0 or under, and the max
  // keeps 0.
  float rows = std::floor((height - 60.0f) / 45.0f);
  return std::max(base::sat_i32(rows), std::int32_t{0});
}

namespace bridge {

namespace {

std::int32_t to_grid(float canvas) noexcept { return base::sat_i32(std::round(canvas / GRID_UNIT)); }

}  // namespace

GridRect grid_rect(float x0, float y0, float x1, float y1) noexcept {
  return GridRect::from_two_pos(to_grid(x0), to_grid(y0), to_grid(x1), to_grid(y1));
}

}  // namespace bridge

}  // namespace tavrendol::geom
