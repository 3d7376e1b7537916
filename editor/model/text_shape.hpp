#pragma once
// A free text box as a shape: its record and, once the presentation has
// measured it for its current text and width, its size in grid units. Until
// then its rectangle is estimated from its characters.

#include <optional>

#include "doc/block_model.hpp"
#include "editor/model/measure.hpp"
#include "geom/grid_rect.hpp"
#include "geom/rect.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::model {

// A borrowed view: the record lives in the document the shape was made from.
struct TextShape {
  const doc::Text* text = nullptr;
  // Columns and rows, absent until measured for the current text and width.
  std::optional<geom::GridSize> size;

  BoxWidth width() const noexcept { return BoxWidth::of(*text); }

  // The box at its position (pos × 15), measured or estimated.
  geom::Rect gui_rect() const noexcept;

  // The stroke role: TextBoxStroke without an accent, else the theme's
  // Accent0 … Accent7 for the record's Accent1 … Accent8.
  paint::Role accent_role() const noexcept;
};

}  // namespace tavrendol::editor::model
