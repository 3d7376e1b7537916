/*
 * Brings canvas floats back to whole grid units or onto grid lines by dividing by GRID and
 * rounding, saturating the integer results.
 */
#include "editor/model/units.hpp"

#include <cmath>

#include "base/sat.hpp"

namespace tavrendol::editor::model {

// std::round takes halves away from zero: 22.5 / 15 = 1.5 gives 2, and -22.5 gives -2.
std::int32_t to_grid(float canvas) noexcept { return base::sat_i32(std::round(canvas / GRID)); }

geom::GridPoint to_grid(geom::Pos2 canvas) noexcept { return {to_grid(canvas.x), to_grid(canvas.y)}; }

std::uint32_t to_grid_length(float canvas) noexcept { return base::sat_u32(std::round(canvas / GRID)); }

// The result stays in canvas units: 22.6 / 15 ≈ 1.51 rounds to 2, giving 30.
float snap(float canvas) noexcept { return std::round(canvas / GRID) * GRID; }

geom::Vec2 snap(geom::Vec2 offset) noexcept { return {snap(offset.x), snap(offset.y)}; }

geom::Rect snap(const geom::Rect& canvas) noexcept {
  return {{snap(canvas.min.x), snap(canvas.min.y)}, {snap(canvas.max.x), snap(canvas.max.y)}};
}

// Each fixed-point field converts through its own to_canvas before the width and height are added.
geom::Rect to_rect(const doc::ScreenRect& r) noexcept {
  const float x = r.top_left.x.to_canvas();
  const float y = r.top_left.y.to_canvas();
  return {{x, y}, {x + r.size.w.to_canvas(), y + r.size.h.to_canvas()}};
}

}  // namespace tavrendol::editor::model
