/*
 * Tests rows_of, which breaks placed lines into rows no wider than a max width and stacks the rows
 * into one layout. Lines are built from UTF-32 text with one entry per char: 10 wide, 20 for kana
 * and ideographs, and '_' as a zero-advance filler, so every width can be worked out by hand.
 * Cases cover where rows break and how break opportunities rank, row positions and hard breaks,
 * empty lines, and NaN widths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "text/rows.hpp"

namespace tavrendol::text {
namespace rows_cases {

using paint::Font;
using paint::Glyph;
using paint::Layout;

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
// Font size equal to units per em: widths are font units, a line is 10 high.
const text::Metrics METRICS{10.0f, 8.0f, -2.0f, 0.0f};
const Font FONT = Font::canvas(10.0f);
// A char that stands for a zero-advance filler entry in the cases below.
constexpr char32_t FILLER = U'_';

// Ideographs and kana are twice as wide as the other chars, as in a real face.
float advance_of(char32_t c) {
  if (c == FILLER) return 0.0f;
  // The hiragana and katakana blocks and the main CJK ideograph block.
  if ((c >= 0x3040 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF)) return 20.0f;
  return 10.0f;
}

std::vector<Glyph> line_of(std::u32string_view text) {
  std::vector<Glyph> line;
  float pen = 0.0f;
  for (char32_t c : text) {
    float advance = advance_of(c);
    // Each real char gets glyph 1; only the filler has no glyph.
    line.push_back(Glyph{c, c == FILLER ? std::nullopt : std::optional<std::uint16_t>(1), pen, 8.0f, advance, 8.0f});
    pen += advance;
  }
  return line;
}

// Each line is placed from x 0, and all lines go to rows_of together, so several lines make one
// layout.
Layout lay_out(std::vector<std::u32string_view> lines, float max_width) {
  std::vector<std::vector<Glyph>> placed;
  for (auto l : lines) placed.push_back(line_of(l));
  return rows_of(std::move(placed), METRICS, FONT, max_width);
}

std::vector<std::u32string> texts_of(const Layout& layout) {
  std::vector<std::u32string> texts;
  for (const auto& row : layout.rows) {
    std::u32string t;
    for (const auto& g : row.glyphs) t.push_back(g.ch);
    texts.push_back(t);
  }
  return texts;
}

struct WrapCase {
  const char* behaviour;
  std::u32string_view text;
  float max_width;
  std::vector<std::u32string> rows;
};

TEST(RowsOf, WrapsGreedilyAtTheBestOpportunity) {
  // Worked examples. abcdef at width 25: adding c makes 30, so the rows are ab, cd, ef. "ab cd" at
  // 20: the space would make 30, so it starts its own row, and cd then starts another. "ab cd-ef"
  // at 70: f overflows, and the break goes after the space rather than the later hyphen.
  const WrapCase cases[] = {
      {"fits exactly: one row", U"abc", 30.0f, {U"abc"}},
      {"infinite width never wraps", U"abc def ghi", INF, {U"abc def ghi"}},
      {"NaN width: no glyph overflows", U"abc def ghi", NaN, {U"abc def ghi"}},
      {"zero width: one entry per row", U"abc", 0.0f, {U"a", U"b", U"c"}},
      {"space stays at the end of its row", U"ab cd", 40.0f, {U"ab ", U"cd"}},
      {"long word cut between chars", U"abcdef", 25.0f, {U"ab", U"cd", U"ef"}},
      {"overflowing space begins the next row", U"ab cd", 20.0f, {U"ab", U" ", U"cd"}},
      {"break after a hyphen", U"ab-cd", 40.0f, {U"ab-", U"cd"}},
      {"break after ASCII punctuation", U"ab.cd", 40.0f, {U"ab.", U"cd"}},
      {"hyphen outranks an earlier punctuation", U"a.b-cd", 50.0f, {U"a.b-", U"cd"}},
      {"space outranks a later hyphen", U"ab cd-ef", 70.0f, {U"ab ", U"cd-ef"}},
      {"opportunities after the break are kept", U"ab c-defg", 50.0f, {U"ab ", U"c-", U"defg"}},
      {"no-break space is no opportunity", U"ab\u00A0cd", 40.0f, {U"ab\u00A0c", U"d"}},
      {"en dash is no opportunity", U"ab\u2013cd", 40.0f, {U"ab\u2013c", U"d"}},
      {"between ideographs", U"\u65E5\u672C\u8A9E", 40.0f, {U"\u65E5\u672C", U"\u8A9E"}},
      {"ideographic full stop never begins a row", U"\u65E5\u672C\u3002", 40.0f, {U"\u65E5", U"\u672C\u3002"}},
      {"before an ideograph", U"abc\u65E5\u672C", 40.0f, {U"abc", U"\u65E5\u672C"}},
      {"small kana after an ideograph may begin a row", U"\u65E5\u65E5\u3041", 40.0f,
       {U"\u65E5\u65E5", U"\u3041"}},
      {"filler stays with its base when the base fits", U"ab_", 20.0f, {U"ab_"}},
      {"filler split from a base wider than the row", U"a_", 5.0f, {U"a", U"_"}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(texts_of(lay_out({c.text}, c.max_width)), c.rows);
  }
}

TEST(RowsOf, RowsOfAWrappedLineStartAtZeroAndStackByLineHeight) {
  Layout layout = lay_out({U"ab cd"}, 40.0f);
  ASSERT_EQ(layout.rows.size(), 2u);
  const auto& second = layout.rows[1];
  EXPECT_EQ(second.glyphs[0].x, 0.0f);
  EXPECT_EQ(second.glyphs[1].x, 10.0f);
  // The second row sits one line height down.
  EXPECT_EQ(second.y, 10.0f);
  EXPECT_EQ(second.height, 10.0f);
  EXPECT_EQ(second.x, 0.0f);
  // The trailing space counts: "ab " is 30 wide.
  EXPECT_EQ(layout.width, 30.0f);  // the trailing space counts in its row
  EXPECT_EQ(layout.height, 20.0f);
}

TEST(RowsOf, LastRowOfEveryLineButTheLastEndsInAHardBreak) {
  struct Case {
    std::vector<std::u32string_view> lines;
    float max_width;
    std::vector<bool> hard_breaks;
  } cases[] = {
      {{U""}, INF, {false}},
      {{U"a", U""}, INF, {true, false}},
      {{U"a", U"", U"b"}, INF, {true, true, false}},
      {{U"ab cd", U"x"}, 30.0f, {false, true, false}},
  };
  for (const Case& c : cases) {
    Layout layout = lay_out(c.lines, c.max_width);
    std::vector<bool> hard_breaks;
    for (const auto& row : layout.rows) hard_breaks.push_back(row.hard_break);
    EXPECT_EQ(hard_breaks, c.hard_breaks);
  }
}

TEST(RowsOf, EmptyLineIsOneEmptyRowOfFullHeight) {
  Layout layout = lay_out({U"abc", U"", U"d"}, INF);
  ASSERT_EQ(layout.rows.size(), 3u);
  EXPECT_TRUE(layout.rows[1].glyphs.empty());
  EXPECT_EQ(layout.rows[1].y, 10.0f);
  EXPECT_EQ(layout.rows[2].y, 20.0f);
  // The width 30 comes from the widest row, "abc".
  EXPECT_EQ(layout.width, 30.0f);
  EXPECT_EQ(layout.height, 30.0f);
}

TEST(RowsOf, NaNRowWidthsAreSkipped) {
  std::vector<std::vector<Glyph>> lines{line_of(U"ab"), line_of(U"c")};
  // This NaN makes the width of row "ab" NaN, so the layout width comes from "c" alone: 10.
  lines[0][1].advance = NaN;
  Layout layout = rows_of(std::move(lines), METRICS, FONT, INF);
  EXPECT_EQ(layout.width, 10.0f);
}

}  // namespace
}  // namespace tavrendol::text
