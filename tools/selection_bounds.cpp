/*
 * Computes the canvas rectangle that covers a deletable selection of any of its four kinds: shapes
 * by their GUI rectangles, a route by its points widened by ROUTE_MARGIN, and pins by the measured
 * box of their labels on the shape that shows them. Each kind accumulates its pieces through grow
 * and unite. Items the drawing cannot find are skipped, so a selection where nothing is found
 * yields no rectangle.
 */
#include "tools/selection_bounds.hpp"

#include <cmath>
#include <string_view>

#include "base/overloaded.hpp"
#include "editor/render/pin_extent.hpp"

namespace tavrendol::tools {

using editor::drawing::Drawing;

using editor::drawing::DrawingView;

namespace {

namespace deletable = editor::model::deletable;

// The first rectangle seeds the bounds; each later one is united into it.
void grow(std::optional<geom::Rect>& into, const geom::Rect& rect) noexcept {
  into = into ? unite(*into, rect) : rect;
}

// The labels' box of one pin as placed on the shape that shows it; none when
// the scope does not show the pin.
std::optional<geom::Rect> pin_rect(const DrawingView& drawing, const editor::model::Style& measure, doc::PinId id) {
  const auto shown = drawing.pin_on_shape(id);
  if (!shown) return std::nullopt;
  // pin_on_shape pairs the showing shape with the pin record; the shape's rectangle and the pin's
  // slot offset and side place the labels.
  const doc::Pin& pin = *shown->second;
  // The tag is measured as it is drawn: a hidden one takes no room.
  const editor::render::PinExtent extent{pin.name,
                                                   pin.type_name,
                                                   pin.tag_hidden ? std::string_view() : std::string_view(pin.tag),
                                                   shown->first.gui_rect(),
                                                   pin.slot.offset,
                                                   pin.slot.side == doc::PinSide::East};
  return extent.bbox(measure);
}

}  // namespace

// Example: {0,0..2,2} united with {1,-1..5,1} gives {0,-1..5,2}.
geom::Rect unite(const geom::Rect& a, const geom::Rect& b) noexcept {
  // fmin and fmax answer the number when one side is NaN.
  return geom::Rect{{std::fmin(a.min.x, b.min.x), std::fmin(a.min.y, b.min.y)},
                    {std::fmax(a.max.x, b.max.x), std::fmax(a.max.y, b.max.y)}};
}

std::optional<geom::Rect> selection_world_bounds(const editor::model::Deletable& selection, const DrawingView& drawing,
                                                 const editor::model::Style& measure) {
  // A single shape is viewed as a one-element span over its id, so it shares shapes_bounds.
  return std::visit(base::Overloaded{
                        [&](const deletable::Shape& one) { return shapes_bounds(drawing, {&one.shape, 1}); },
                        [&](const deletable::Shapes& many) { return shapes_bounds(drawing, many.shapes); },
                        [&](const deletable::Route& route) { return route_bounds(drawing, route.route); },
                        [&](const deletable::Pins& pins) { return pins_bounds(drawing, measure, pins.pins); },
                    },
                    selection.value);
}

std::optional<geom::Rect> shapes_bounds(const DrawingView& drawing, std::span<const editor::model::ShapeId> shapes) {
  std::optional<geom::Rect> bounds;
  for (const editor::model::ShapeId& id : shapes) {
    // A shape that is no longer in the drawing is skipped rather than voiding the whole bound.
    if (const auto shape = drawing.shape(id)) grow(bounds, shape->gui_rect());
  }
  return bounds;
}

std::optional<geom::Rect> route_bounds(const DrawingView& drawing, doc::RouteId route) {
  const auto geometry = drawing.route_geometry(route);
  if (!geometry) return std::nullopt;
  const std::vector<geom::Pos2> points = geometry->points();
  // A route that has geometry but no points has no bounds.
  if (points.empty()) return std::nullopt;
  // The box starts degenerate at the first point and each point widens it; the margin is then
  // added on all four sides.
  geom::Rect box{points.front(), points.front()};
  for (const geom::Pos2& p : points) box = unite(box, geom::Rect{p, p});
  return geom::Rect{{box.min.x - ROUTE_MARGIN, box.min.y - ROUTE_MARGIN},
                    {box.max.x + ROUTE_MARGIN, box.max.y + ROUTE_MARGIN}};
}

std::optional<geom::Rect> pins_bounds(const DrawingView& drawing, const editor::model::Style& measure,
                                      std::span<const doc::PinId> pins) {
  std::optional<geom::Rect> bounds;
  for (const doc::PinId pin : pins) {
    // A pin that the scope does not show adds nothing.
    if (const auto rect = pin_rect(drawing, measure, pin)) grow(bounds, *rect);
  }
  return bounds;
}

}  // namespace tavrendol::tools
