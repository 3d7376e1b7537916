#pragma once
// Where a shape's texts stand before they are drawn: the rectangles that hit
// testing, selection bounds and the rename tools ask for. A pin's name and
// type labels are measured with the renderer of the style given (the canvas
// recording, the bounds measurer or the SVG writer); a text box that has not
// been measured yet is estimated from its characters alone.
//
// Sections: pin rows; first lines of labels; pin label rectangles; text box
// rectangles.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "doc/block_model.hpp"
#include "editor/model/style.hpp"
#include "geom/grid_rect.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::model {

// The first pin row lies 30 below a block's top edge, the next ones 45 apart.
inline constexpr float FIRST_PIN_ROW = 30.0f;
inline constexpr float PIN_ROW_PITCH = 45.0f;

// The pin line of slot `slot` on a shape whose top edge is at `top`:
// top + 30 + 45·slot.
constexpr float pin_line(float top, std::uint32_t slot) noexcept {
  return top + FIRST_PIN_ROW + PIN_ROW_PITCH * static_cast<float>(slot);
}

// The text up to its first line feed, the whole text when it has none. A
// text that begins with a line feed gives the empty text, so that such a
// name counts as missing.
std::string_view first_line(std::string_view text) noexcept;

// The rectangle of a block pin's name label: the first line of the name (or
// "Add name" when that is empty) measured in the pin font, standing 7.5
// inside the pin's edge on its row, centred on the row.
geom::Rect estimate_bbox_for_pin_name(const geom::Rect& shape, bool east, std::uint32_t offset, std::string_view name,
                                      const Style& style);

// The same for the type label: one row of 15 lower, the pin subtitle font,
// "Add type" in place of an empty first line.
geom::Rect estimate_bbox_for_pin_type(const geom::Rect& shape, bool east, std::uint32_t offset,
                                      std::string_view type_name, const Style& style);

// A text box's layout, shared by the estimate below, the drawing
// (editor/render/text_box.hpp) and the text editor. The widest wrap is
// TEXT_BOX_MAX_COLUMNS columns of the reference glyph; the margin around the
// text counts both sides together, and the text starts at half of it.
inline constexpr float TEXT_BOX_MAX_COLUMNS = 132.0f;
inline constexpr float TEXT_BOX_MARGIN = 8.0f;
inline constexpr float TEXT_BOX_INSET = TEXT_BOX_MARGIN / 2.0f;
// At most this many rows of a text box are shown: a document may hold a text
// of millions of lines, and every frame that shows the box lays out what it
// shows. The last row shown ends in paint::ELLIPSIS.
inline constexpr std::size_t TEXT_BOX_MAX_ROWS = 512;

// A text box's width setting in grid units; 0 means no fixed width.
struct BoxWidth {
  std::uint32_t grid = 0;

  static BoxWidth of(const doc::Text& text) noexcept { return BoxWidth{text.width.value_or(0)}; }
  constexpr bool is_set() const noexcept { return grid != 0; }
  friend constexpr bool operator==(BoxWidth, BoxWidth) = default;
};

// A text box's rectangle with its top-left corner at `origin`: its measured
// size (columns, rows in grid units) when there is one, else an estimate of
// 9 units per character and 15 × 1.3 per row plus a margin of 8, which needs
// no text layout.
geom::Rect box_rect(std::optional<geom::GridSize> measured, std::string_view text, BoxWidth width,
                    geom::Pos2 origin) noexcept;

}  // namespace tavrendol::editor::model
