/*
 * Places a block's title and type label. Each public function picks the label's x, either the left
 * edge or the centre plus the offset, and on_side then picks the row and the vertical anchor. The
 * clamped variants first pass the offset through clamp_label_offset, so that a label `width` wide
 * stays inside the rectangle.
 */
#include "editor/model/layout.hpp"

#include <cmath>

namespace tavrendol::editor::model {

namespace {

using paint::Anchor;
using paint::HAlign;
using paint::VAlign;

// The row of a label by its side: above the top edge, in the middle, or
// hanging below the bottom edge.
Placement on_side(const geom::Rect& rect, float x, HAlign h, doc::LabelSide side) noexcept {
  switch (side) {
    case doc::LabelSide::Center:
      return {{x, (rect.min.y + rect.max.y) / 2.0f}, Anchor{h, VAlign::Middle}};
    case doc::LabelSide::Bottom:
      return {{x, rect.max.y}, Anchor{h, VAlign::Top}};
    case doc::LabelSide::Top:
      break;
  }
  // Top, and any side value that no case names, ends here: the text's bottom rests on the top
  // edge.
  return {{x, rect.min.y}, Anchor{h, VAlign::Bottom}};
}

float type_x(const geom::Rect& rect, float offset) noexcept { return rect.min.x + offset; }
float title_x(const geom::Rect& rect, float offset) noexcept { return (rect.min.x + rect.max.x) / 2.0f + offset; }

}  // namespace

LabelView LabelView::of(const doc::Label& label) noexcept {
  return LabelView{label.name, label.offset.to_canvas(), label.side, label.hidden};
}

Placement block_type_position(const geom::Rect& rect, const LabelView& label) noexcept {
  return on_side(rect, type_x(rect, label.offset), HAlign::Start, label.side);
}

Placement block_title_position(const geom::Rect& rect, const LabelView& label) noexcept {
  return on_side(rect, title_x(rect, label.offset), HAlign::Centre, label.side);
}

float clamp_label_offset(const geom::Rect& rect, HAlign h, float width, float offset) noexcept {
  // A label at least as wide as the rectangle gets free = 0, so every range collapses to the
  // single offset 0. For example, a rectangle 100 wide and a label 40 wide give free = 60, and the
  // centre range is [−30, 30].
  const float free = std::fmax(rect.max.x - rect.min.x - width, 0.0f);
  float lo = 0.0f;
  float hi = free;
  if (h == HAlign::Centre) {
    lo = -free / 2.0f;
    hi = free / 2.0f;
  } else if (h == HAlign::End) {
    lo = -free;
    hi = 0.0f;
  }
  // fmax returns its other argument when one argument is NaN, so a NaN offset becomes lo, and fmin
  // then keeps that within [lo, hi].
  return std::fmin(std::fmax(offset, lo), hi);
}

Placement clamped_block_type_position(const geom::Rect& rect, const LabelView& label, float width) noexcept {
  const float offset = clamp_label_offset(rect, HAlign::Start, width, label.offset);
  return on_side(rect, type_x(rect, offset), HAlign::Start, label.side);
}

Placement clamped_block_title_position(const geom::Rect& rect, const LabelView& label, float width) noexcept {
  const float offset = clamp_label_offset(rect, HAlign::Centre, width, label.offset);
  return on_side(rect, title_x(rect, offset), HAlign::Centre, label.side);
}

}  // namespace tavrendol::editor::model
