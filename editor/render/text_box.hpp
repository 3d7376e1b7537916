#pragma once
// A text box's text as shown: wrapped to the box's width (or to 132 columns of
// "0" without one), cut short with "…" when it would need more than 512 rows,
// measured in whole grid units with a margin of 8, and drawn 4 units in from
// the box's top-left corner. The box's rectangle before it is measured is
// estimated by render::text_box::box_rect.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/measure.hpp"
#include "editor/model/style.hpp"
#include "geom/grid_rect.hpp"
#include "geom/pos2.hpp"
#include "paint/text.hpp"

namespace tavrendol::editor::render {

// The glyph whose width measures the widest wrap (model::TEXT_BOX_MAX_COLUMNS
// of it); the margin, inset and row limit are model::TEXT_BOX_*.
inline constexpr std::string_view REFERENCE_GLYPH = "0";

// The text as a box shows it.
struct ShownText {
  std::string_view whole;
  // The shortened copy, when the whole text needs more rows than are shown.
  std::optional<std::string> shortened;
  geom::Vec2 size;    // canvas units
  float width = 0.0f;  // the wrap width, canvas units

  std::string_view text() const noexcept { return shortened ? std::string_view(*shortened) : whole; }

  // `text` must outlive the result.
  static ShownText lay_out(const model::Style& style, std::string_view text, model::BoxWidth width);
};

// The wrap width of a box: 132 columns of "0" in the title font, or the width
// setting less the margin when that is narrower.
float wrap_width(const model::Style& style, model::BoxWidth width);

// None when the rows are at most 512: the text stands whole. Otherwise the
// characters of the first 511 rows (a row that consumed a line break counts
// it) and those of row 512 that end within `limit`, followed by "…".
std::optional<std::string> elided(std::string_view text, const std::vector<paint::Row>& rows, float limit);

// The box's size in grid units: (columns, rows), each at least 1. With a
// width setting the columns are the setting, at most the widest wrap.
geom::GridSize measure_box_size(const model::Style& style, std::string_view text, model::BoxWidth width);

// The text of a box whose top-left corner is at `origin`; nothing for an
// empty text.
void draw_text(std::string_view text, model::BoxWidth width, const model::Style& style, geom::Pos2 origin);

}  // namespace tavrendol::editor::render
