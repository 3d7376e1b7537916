#pragma once
// Where canvas geometry meets the document grid: pin rows on a block side and
// canvas rectangles turned into grid rectangles.

#include <cstdint>

#include "geom/grid_rect.hpp"

namespace tavrendol::geom {

// Canvas units per grid unit.
inline constexpr float GRID_UNIT = 15.0f;

// The highest pin row index that a block side of height `height` (canvas
// units) holds: rows lie 45 units apart, the first 30 below the top edge, and
// the last keeps 30 above the bottom edge. Never negative.
std::int32_t max_pin_slot(float height) noexcept;

namespace bridge {

// The grid rectangle of a canvas rectangle given by two corners in either
// order, each coordinate rounded to the nearest grid unit (halves away from
// zero).
GridRect grid_rect(float x0, float y0, float x1, float y1) noexcept;

}  // namespace bridge

}  // namespace tavrendol::geom
