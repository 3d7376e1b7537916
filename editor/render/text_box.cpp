#include "editor/render/text_box.hpp"

#include <cmath>

#include "base/sat.hpp"
#include "editor/model/units.hpp"
#include "editor/render/ink.hpp"

namespace tavrendol::editor::render {
namespace {

using paint::Anchor;
using paint::HAlign;
using paint::VAlign;
using paint::Role;

// 132 columns of "0", never negative (nor NaN).
float widest_wrap(const model::Style& style) {
  float limit = model::TEXT_BOX_MAX_COLUMNS * style.renderer.text_size(REFERENCE_GLYPH, style.theme.title).x;
  return limit >= 0.0f ? limit : 0.0f;
}

// The byte length of the first `count` characters of a valid UTF-8 text, the
// whole text when it has fewer.
std::size_t prefix_bytes(std::string_view text, std::size_t count) noexcept {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A character starts at every byte that is not a continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (seen == count) return i;
      ++seen;
    }
  }
  return text.size();
}

// The whole grid steps a canvas length needs, rounded up, at least one.
std::uint32_t steps_covering(float canvas) noexcept {
  std::uint32_t n = base::sat_u32(std::ceil(canvas / model::GRID));
  return n < 1 ? 1 : n;
}

}  // namespace

float wrap_width(const model::Style& style, model::BoxWidth width) {
  float limit = widest_wrap(style);
  if (!width.is_set()) return limit;
  float g = std::fmax(0.0f, model::to_canvas(width.grid) - model::TEXT_BOX_MARGIN);
  return std::fmin(g, limit);
}

ShownText ShownText::lay_out(const model::Style& style, std::string_view text, model::BoxWidth width) {
  ShownText shown{.whole = text, .shortened = std::nullopt, .size = {}, .width = wrap_width(style, width)};
  const paint::Font& font = style.theme.title;
  std::optional<paint::Layout> layout = style.renderer.text_rows(text, font, shown.width);
  if (!layout) {
    // A renderer without rows of its own cannot cut the text short; it
    // measures it whole.
    shown.size = style.renderer.text_size_wrapped(text, font, shown.width);
    return shown;
  }
  float ellipsis = style.renderer.text_size(paint::ELLIPSIS, font).x;
  if (!(ellipsis >= 0.0f)) ellipsis = 0.0f;
  float limit = std::fmax(0.0f, shown.width - ellipsis);
  shown.shortened = elided(text, layout->rows, limit);
  shown.size = shown.shortened ? style.renderer.text_size_wrapped(*shown.shortened, font, shown.width)
                               : geom::Vec2{layout->width, layout->height};
  return shown;
}

std::optional<std::string> elided(std::string_view text, const std::vector<paint::Row>& rows, float limit) {
  if (rows.size() <= model::TEXT_BOX_MAX_ROWS) return std::nullopt;
  // Counted from the rows alone: a glyph per character, plus the line break
  // a row consumed.
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < model::TEXT_BOX_MAX_ROWS; ++i) {
    count += rows[i].glyphs.size() + (rows[i].hard_break ? 1 : 0);
  }
  for (const paint::Glyph& g : rows[model::TEXT_BOX_MAX_ROWS - 1].glyphs) {
    if (!(g.x + g.advance <= limit)) break;
    ++count;
  }
  std::string out(text.substr(0, prefix_bytes(text, count)));
  out += paint::ELLIPSIS;
  return out;
}

geom::GridSize measure_box_size(const model::Style& style, std::string_view text, model::BoxWidth width) {
  ShownText shown = ShownText::lay_out(style, text, width);
  std::uint32_t columns = 0;
  if (!width.is_set()) {
    columns = steps_covering(shown.size.x + model::TEXT_BOX_MARGIN);
  } else {
    std::uint32_t widest = steps_covering(std::fmax(0.0f, widest_wrap(style)) + model::TEXT_BOX_MARGIN);
    columns = width.grid < widest ? width.grid : widest;
  }
  std::uint32_t rows = steps_covering(shown.size.y + model::TEXT_BOX_MARGIN);
  return geom::GridSize{columns, rows};
}

void draw_text(std::string_view text, model::BoxWidth width, const model::Style& style, geom::Pos2 origin) {
  if (text.empty()) return;
  ShownText shown = ShownText::lay_out(style, text, width);
  const geom::Pos2 at{origin.x + model::TEXT_BOX_INSET, origin.y + model::TEXT_BOX_INSET};
  style.renderer.text_wrapped(at, Anchor{HAlign::Start, VAlign::Top}, shown.text(), style.theme.title, shown.width,
                              render::fill(style, Role::PinText));
}

}  // namespace tavrendol::editor::render
