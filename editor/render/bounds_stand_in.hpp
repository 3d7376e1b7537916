#pragma once
// STAND-IN for the estimated bounds of routes and shapes: delete this file
// and bounds_stand_in.cpp when route drawing lands its own bounds (the same
// two functions, then included from editor/render/bounds.hpp). Until then a
// route's bounds are the box of its points and a shape's the rectangle it
// is placed at, each widened by 30 on every side.

#include "editor/model/route_geometry.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/model/wire.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::render::bounds {

geom::Rect route_bounds(const widget::auto_route::Wire& wire, const presentation::route::RouteGeometry& geometry);

geom::Rect shape_bounds_at(const shape::ShapeRef& shape, const geom::Rect& rect);

}  // namespace tavrendol::editor::render::bounds
