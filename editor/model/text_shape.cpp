/*
 * Places a text box through box_rect, using its measured or estimated size, and maps the record's
 * accent onto the theme's roles.
 */
#include "editor/model/text_shape.hpp"

#include <cstdint>

#include "editor/model/units.hpp"

namespace tavrendol::editor::model {

geom::Rect TextShape::gui_rect() const noexcept {
  return model::box_rect(size, text->text, width(), model::to_canvas(text->pos));
}

paint::Role TextShape::accent_role() const noexcept {
  if (text->role == doc::Role::Accent0) return paint::Role::TextBoxStroke;
  const auto accent0 = static_cast<std::uint8_t>(paint::Role::Accent0);
  // This offsets by one: the record's Accent1 becomes the theme's Accent0, and Accent8 becomes
  // Accent0 + 7.
  return static_cast<paint::Role>(accent0 + static_cast<std::uint8_t>(text->role) - 1);
}

}  // namespace tavrendol::editor::model
