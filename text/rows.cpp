#include "text/rows.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

namespace tavrendol::text {

using paint::Glyph;
using paint::Layout;
using paint::Row;

namespace {

bool is_space(char32_t c) noexcept {
  switch (c) {
    case 0x20: case 0x85: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return (c >= 0x09 && c <= 0x0D) || (c >= 0x2000 && c <= 0x200A);
  }
}

// Ideographs and kana: a row may end between any two of them.
bool is_cjk(char32_t c) noexcept {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x2B740 && c <= 0x2B81F) ||
         (c >= 0x3040 && c <= 0x309F) || (c >= 0x30A0 && c <= 0x30FF);
}

bool is_ascii_punctuation(char32_t c) noexcept {
  return (c >= 0x21 && c <= 0x2C) || c == 0x2E || c == 0x2F || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}

// Chars that should not begin a row: closing brackets and quotes, small kana,
// iteration and prolonged sound marks, and stops and commas.
constexpr std::array<char32_t, 78> NO_LINE_START = {
    0x0029, 0x005D, 0xFF5D, 0x3015, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3019, 0x3017, 0x301F, 0x0027,
    0x0022, 0xFF60, 0x00BB, 0x30FD, 0x30FE, 0x30FC, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3,
    0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085,
    0x3087, 0x308E, 0x3095, 0x3096, 0x31F0, 0x31F1, 0x31F2, 0x31F3, 0x31F4, 0x31F5, 0x31F6, 0x31F7, 0x31F8,
    0x31F9, 0x31FA, 0x31FB, 0x31FC, 0x31FD, 0x31FE, 0x31FF, 0x3005, 0x303B, 0x2010, 0x30A0, 0x2013, 0x301C,
    0x003F, 0x0021, 0x203C, 0x2047, 0x2048, 0x2049, 0x30FB, 0x3001, 0x003A, 0x003B, 0x002C, 0x3002, 0x002E,
};

// The list as the one UTF-8 text it is known as: 213 bytes.
static_assert([] {
  std::size_t bytes = 0;
  for (char32_t c : NO_LINE_START) bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  return bytes;
}() == 213);

bool is_no_line_start(char32_t c) noexcept {
  return std::find(NO_LINE_START.begin(), NO_LINE_START.end(), c) != NO_LINE_START.end();
}

// The latest opportunity of each kind to end a row after a glyph.
struct Opportunities {
  std::optional<std::size_t> space;   // after whitespace
  std::optional<std::size_t> after;   // after an ideograph or kana
  std::optional<std::size_t> before;  // before an ideograph or kana
  std::optional<std::size_t> hyphen;
  std::optional<std::size_t> punctuation;

  std::optional<std::size_t> best() const {
    std::optional<std::size_t> b;
    for (const auto& o : {space, after, before})
      if (o && (!b || *o > *b)) b = o;
    if (b) return b;
    if (hyphen) return hyphen;
    return punctuation;
  }

  void forget_through(std::size_t index) {
    for (auto* o : {&space, &after, &before, &hyphen, &punctuation})
      if (*o && **o <= index) o->reset();
  }

  void classify(const std::vector<Glyph>& line, std::size_t i) {
    const char32_t c = line[i].ch;
    const bool last = i + 1 == line.size();
    if (is_space(c)) {
      space = i;
      return;
    }
    if (is_cjk(c)) {
      if (last || !is_no_line_start(line[i + 1].ch)) {
        after = i;
        return;
      }
      // Followed by a char that may not begin a row: an ordinary char.
    } else if (c == U'-') {
      hyphen = i;
      return;
    } else if (is_ascii_punctuation(c)) {
      punctuation = i;
      return;
    }
    if (!last && is_cjk(line[i + 1].ch)) before = i;
  }
};

Row row_of(std::vector<Glyph> glyphs) { return Row{std::move(glyphs), 0.0f, 0.0f, 0.0f, false}; }

// Cuts glyphs [first, last] out of the line as a row starting at x 0.
Row cut(const std::vector<Glyph>& line, std::size_t first, std::size_t last, float start_x) {
  std::vector<Glyph> glyphs(line.begin() + static_cast<std::ptrdiff_t>(first),
                            line.begin() + static_cast<std::ptrdiff_t>(last) + 1);
  for (Glyph& g : glyphs) g.x -= start_x;
  return row_of(std::move(glyphs));
}

void wrap(const std::vector<Glyph>& line, float max_width, std::vector<Row>& rows) {
  std::size_t start = 0;
  float start_x = 0.0f;
  Opportunities seen;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i].x + line[i].advance - start_x > max_width) {
      std::optional<std::size_t> b = seen.best();
      // With nothing recorded the overflowing glyph begins the next row; the
      // first glyph of a line always stays in the first row.
      if (!b && i >= 1) b = i - 1;
      if (b) {
        rows.push_back(cut(line, start, *b, start_x));
        start = *b + 1;
        start_x = line[start].x;
        seen.forget_through(*b);
      }
    }
    seen.classify(line, i);
  }
  rows.push_back(cut(line, start, line.size() - 1, start_x));
}

float row_width(const Row& row) {
  if (row.glyphs.empty()) return 0.0f;
  return row.glyphs.back().x + row.glyphs.back().advance;
}

}  // namespace

Layout rows_of(std::vector<std::vector<Glyph>> lines, const Metrics& metrics, const paint::Font& font,
               float max_width) {
  const float line_height = (metrics.ascent - metrics.descent + metrics.leading) * (font.size / metrics.units_per_em);
  Layout layout;
  layout.rows.reserve(lines.size());
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::vector<Glyph>& line = lines[n];
    if (line.empty()) {
      layout.rows.push_back(row_of({}));
    } else if (max_width >= line.back().x + line.back().advance) {
      layout.rows.push_back(row_of(std::move(line)));
    } else {
      wrap(line, max_width, layout.rows);
    }
    if (n + 1 < lines.size()) layout.rows.back().hard_break = true;
  }
  float y = 0.0f;
  for (Row& row : layout.rows) {
    row.y = y;
    row.height = line_height;
    y += line_height;
    // fmaxf passes over a NaN row width.
    layout.width = std::fmaxf(layout.width, row_width(row));
  }
  layout.height = y;
  return layout;
}

}  // namespace tavrendol::text
