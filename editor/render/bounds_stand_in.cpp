// STAND-IN: see bounds_stand_in.hpp. Delete with it.

#include "editor/render/bounds_stand_in.hpp"

#include <algorithm>
#include <limits>

namespace tavrendol::editor::render::bounds {

namespace {
// The widening applied on every side of both kinds of bounds.
constexpr float MARGIN = 30.0f;
}

// The wire is not read; only the geometry's points count.
geom::Rect route_bounds(const widget::auto_route::Wire&, const presentation::route::RouteGeometry& geometry) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  // Starts inverted at ±infinity, so the first point sets the box; with no points it stays
  // inverted even after the margin.
  geom::Rect box{{inf, inf}, {-inf, -inf}};
  for (const geom::Pos2& p : geometry.points()) {
    box.min.x = std::min(box.min.x, p.x);
    box.min.y = std::min(box.min.y, p.y);
    box.max.x = std::max(box.max.x, p.x);
    box.max.y = std::max(box.max.y, p.y);
  }
  return {{box.min.x - MARGIN, box.min.y - MARGIN}, {box.max.x + MARGIN, box.max.y + MARGIN}};
}

// The shape is not read; the result is the rectangle it is placed at, widened by the margin.
geom::Rect shape_bounds_at(const shape::ShapeRef&, const geom::Rect& rect) {
  return {{rect.min.x - MARGIN, rect.min.y - MARGIN}, {rect.max.x + MARGIN, rect.max.y + MARGIN}};
}

}  // namespace tavrendol::editor::render::bounds
