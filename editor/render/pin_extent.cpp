/*
 * Estimates one pin's rectangle on the canvas without drawing it: the stub box is united with
 * model's name and type label estimates and with the tag's box, which is placed exactly as
 * draw_pin places it and sized by the renderer's text_size.
 */
#include "editor/render/pin_extent.hpp"

#include <cmath>

#include "editor/model/measure.hpp"
#include "editor/render/pin.hpp"

namespace tavrendol::editor::render {
namespace {

// fmin and fmax keep the number when one side is NaN.
geom::Rect unite(const geom::Rect& a, const geom::Rect& b) noexcept {
  return {{std::fmin(a.min.x, b.min.x), std::fmin(a.min.y, b.min.y)},
          {std::fmax(a.max.x, b.max.x), std::fmax(a.max.y, b.max.y)}};
}

// Half the height of a pin's stub box.
constexpr float STUB_HALF_HEIGHT = 5.0f;

}  // namespace

geom::Rect PinExtent::bbox(const model::Style& style) const {
  float y = model::pin_line(shape.min.y, offset);
  float edge = east ? shape.max.x : shape.min.x;
  float stub_end = east ? edge + STUB_LENGTH : edge - STUB_LENGTH;
  geom::Rect box{{east ? edge : stub_end, y - STUB_HALF_HEIGHT}, {east ? stub_end : edge, y + STUB_HALF_HEIGHT}};

  box = unite(box, model::estimate_bbox_for_pin_name(shape, east, offset, name, style));
  box = unite(box, model::estimate_bbox_for_pin_type(shape, east, offset, type_name, style));

  // On the West side the tag extends leftward from 3.75 outside the edge and on the East side
  // rightward, mirroring draw_pin's End and Start anchors. It is centred 9.45 above the pin line.
  if (!tag.empty()) {
    geom::Vec2 size = style.renderer.text_size(tag, style.theme.tag);
    float cy = y - TAG_RISE;
    float left = east ? shape.max.x + TAG_OUTSET : shape.min.x - TAG_OUTSET - size.x;
    float right = east ? shape.max.x + TAG_OUTSET + size.x : shape.min.x - TAG_OUTSET;
    box = unite(box, geom::Rect{{left, cy - size.y / 2.0f}, {right, cy + size.y / 2.0f}});
  }
  return box;
}

}  // namespace tavrendol::editor::render
