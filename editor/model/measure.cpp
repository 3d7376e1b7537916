/*
 * Computes text rectangles without drawing anything. Pin labels are measured by the style's
 * renderer on a row taken from pin_line. Text boxes use their measured grid size when there is
 * one, else an estimate from character counts. label_box serves both the name and the type label,
 * and estimate splits the text into lines and counts wrapped rows for box_rect.
 */
#include "editor/model/measure.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "base/sat.hpp"
#include "base/utf8.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::model {

std::string_view first_line(std::string_view text) noexcept {
  const std::size_t feed = text.find('\n');
  return feed == std::string_view::npos ? text : text.substr(0, feed);
}

namespace {

// Name and type labels stand this far inside the pin's edge; the type line
// sits one row below the name.
constexpr float LABEL_INSET = 7.5f;
constexpr float TYPE_LINE_DROP = 15.0f;

geom::Rect label_box(const geom::Rect& shape, bool east, float y, std::string_view text, std::string_view placeholder,
                     const paint::Font& font, const Style& style) {
  std::string_view line = model::first_line(text);
  if (line.empty()) line = placeholder;
  const geom::Vec2 size = style.renderer.text_size(line, font);
  const float top = y - size.y / 2.0f;
  const float bottom = y + size.y / 2.0f;
  // An east label ends 7.5 inside the right edge and grows leftwards; a west label starts 7.5
  // inside the left edge and grows rightwards. Either way the box is centred vertically on y.
  if (east) {
    const float x = shape.max.x - LABEL_INSET;
    return {{x - size.x, top}, {x, bottom}};
  }
  const float x = shape.min.x + LABEL_INSET;
  return {{x, top}, {x + size.x, bottom}};
}

}  // namespace

geom::Rect estimate_bbox_for_pin_name(const geom::Rect& shape, bool east, std::uint32_t offset, std::string_view name,
                                      const Style& style) {
  const float y = model::pin_line(shape.min.y, offset);
  return label_box(shape, east, y, name, "Add name", style.theme.pin, style);
}

geom::Rect estimate_bbox_for_pin_type(const geom::Rect& shape, bool east, std::uint32_t offset,
                                      std::string_view type_name, const Style& style) {
  const float y = model::pin_line(shape.min.y, offset) + TYPE_LINE_DROP;
  return label_box(shape, east, y, type_name, "Add type", style.theme.pin_subtitle, style);
}

namespace {

constexpr float ESTIMATED_CHAR_WIDTH = 9.0f;
constexpr float ESTIMATED_ROW_FACTOR = 1.3f;

struct Estimate {
  // Starting at 1 gives an empty text one character's width: 1 × 9 + 8 = 17 when no width is set.
  std::uint64_t longest = 1;  // characters of the longest line, at least 1
  std::uint64_t rows = 0;     // wrapped rows over all lines
};

// Splits the text into lines the usual way: at each "\n", dropping one "\r"
// before it, with no empty line after a final "\n".
Estimate estimate(std::string_view text, float columns) noexcept {
  Estimate out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    std::size_t stop = feed == std::string_view::npos ? text.size() : feed;
    std::string_view line = text.substr(start, stop - start);
    // The "\r" is dropped only before a "\n". A final line without a line feed keeps a trailing
    // "\r" and counts it as a character.
    if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::uint64_t chars = base::char_count(line);
    out.longest = std::max(out.longest, chars);
    // Each line takes at least one row, an empty line included. For example, 300 characters at 132
    // columns give ceil(2.27) = 3 rows.
    const float wrapped = std::ceil(static_cast<float>(chars) / columns);
    out.rows += std::max<std::uint64_t>(1, base::sat_u64(wrapped));
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return out;
}

}  // namespace

geom::Rect box_rect(std::optional<geom::GridSize> measured, std::string_view text, BoxWidth width,
                    geom::Pos2 origin) noexcept {
  if (measured) {
    return {origin, {origin.x + model::to_canvas(measured->w), origin.y + model::to_canvas(measured->h)}};
  }
  float columns = TEXT_BOX_MAX_COLUMNS;
  if (width.is_set()) {
    // The fixed width less the margin is divided by the 9-unit glyph, floored, and kept in [1,
    // 132]. For example, a width of 200 canvas units gives floor(192 / 9) = 21 columns.
    columns = std::floor((model::to_canvas(width.grid) - TEXT_BOX_MARGIN) / ESTIMATED_CHAR_WIDTH);
    columns = std::fmin(std::fmax(columns, 1.0f), TEXT_BOX_MAX_COLUMNS);
  }
  const Estimate e = estimate(text, columns);
  const float w = width.is_set()
                      ? model::to_canvas(width.grid)
                      : std::fmin(static_cast<float>(e.longest), columns) * ESTIMATED_CHAR_WIDTH + TEXT_BOX_MARGIN;
  // Zero rows still take one row of 15, and row counts above 512 are capped. For example, 3 rows
  // give 45 × 1.3 + 8 = 66.5.
  const std::uint64_t row_units = e.rows == 0 ? 15 : std::min<std::uint64_t>(e.rows, TEXT_BOX_MAX_ROWS) * 15;
  const float h = static_cast<float>(row_units) * ESTIMATED_ROW_FACTOR + TEXT_BOX_MARGIN;
  return {origin, {origin.x + w, origin.y + h}};
}

}  // namespace tavrendol::editor::model
