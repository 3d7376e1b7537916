#pragma once
// Where the document's stored numbers meet canvas geometry. The document keeps
// positions in whole grid units and images in fixed point; every shape, route
// and hit test works in canvas units as 32-bit floats. Every crossing between
// the two goes through these few helpers, so that a grid coordinate becomes
// c × 15 before any arithmetic and a canvas value returns to the grid rounded
// half away from zero and saturated (NaN gives 0) in exactly one way.

#include <cstdint>

#include "doc/geometry.hpp"
#include "geom/grid_rect.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::model {

// Canvas units per grid unit.
inline constexpr float GRID = 15.0f;

// A grid coordinate in canvas units.
constexpr float to_canvas(std::int32_t grid) noexcept { return static_cast<float>(grid) * GRID; }
constexpr float to_canvas(std::uint32_t grid) noexcept { return static_cast<float>(grid) * GRID; }

// A canvas value in whole grid units: round(v / 15), halves away from zero,
// saturated to 32 bits, NaN giving 0.
std::int32_t to_grid(float canvas) noexcept;
// A canvas point in whole grid units, each coordinate as `to_grid` takes it.
geom::GridPoint to_grid(geom::Pos2 canvas) noexcept;
// A canvas length in whole grid units: round(v / 15), halves away from zero,
// saturated to 32 unsigned bits (negatives and NaN giving 0).
std::uint32_t to_grid_length(float canvas) noexcept;

// A canvas value taken to the nearest grid line: round(v / 15) × 15.
float snap(float canvas) noexcept;
// An offset with each coordinate taken to the nearest grid line.
geom::Vec2 snap(geom::Vec2 offset) noexcept;
// A rectangle with each corner coordinate taken to the nearest grid line.
geom::Rect snap(const geom::Rect& canvas) noexcept;

// A grid point in canvas units.
constexpr geom::Pos2 to_canvas(geom::GridPoint p) noexcept { return {to_canvas(p.x), to_canvas(p.y)}; }

// A grid rectangle in canvas units: min (x·15, y·15), max (x·15 + w·15,
// y·15 + h·15).
constexpr geom::Rect to_canvas(const geom::GridRect& r) noexcept {
  const float x = to_canvas(r.top_left.x);
  const float y = to_canvas(r.top_left.y);
  return {{x, y}, {x + to_canvas(r.size.w), y + to_canvas(r.size.h)}};
}

// A fixed-point rectangle in canvas units: each raw value × 2^-24 (in double,
// narrowed to 32 bits), max = (x + w, y + h) added in 32 bits.
geom::Rect to_rect(const doc::ScreenRect& r) noexcept;

}  // namespace tavrendol::editor::model
