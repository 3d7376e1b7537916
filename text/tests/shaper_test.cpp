#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "text/shaper.hpp"

namespace tavrendol::text {
namespace shaper_cases {

using paint::FaceIndex;
using paint::Font;
using paint::Glyph;
using paint::Layout;

constexpr float INF = std::numeric_limits<float>::infinity();
// At the size of Roboto's units per em every figure is in font units.
const Font UNITS = Font::canvas(2048.0f);
constexpr float LINE = 2400.0f;  // 1900 + 500 + 0
constexpr float NOTDEF_ADVANCE = 908.0f;

std::u32string chars_of(const paint::Row& row) {
  std::u32string s;
  for (const Glyph& g : row.glyphs) s.push_back(g.ch);
  return s;
}

TEST(Shaper, ShapesInFontUnitsWithByteOffsetClusters) {
  Shaper shaper(FaceIndex::Roboto);
  EXPECT_EQ(shaper.typeface(), FaceIndex::Roboto);
  std::vector<Shape> shapes = shaper.shape("a\u00F1b");
  ASSERT_EQ(shapes.size(), 3u);
  EXPECT_EQ(shapes[0], (Shape{0, 1114.0f, 70}));
  EXPECT_EQ(shapes[1].cluster, 1u);
  EXPECT_EQ(shapes[2].cluster, 3u);
  EXPECT_EQ(shaper.glyph_ids("a\u00F1b"), (std::vector<std::uint16_t>{70, shapes[1].glyph, shapes[2].glyph}));
  EXPECT_TRUE(shaper.shape("").empty());
}

TEST(Shaper, EveryFaceOpens) {
  for (FaceIndex face : {FaceIndex::Roboto, FaceIndex::Forum, FaceIndex::Iosevka, FaceIndex::Excalifont}) {
    Shaper shaper(face);
    EXPECT_EQ(shaper.typeface(), face);
    EXPECT_EQ(shaper.metrics(), text::Metrics::of(face));
    Layout layout = *shaper.layout("Hello", Font::canvas(12.0f), INF);
    ASSERT_EQ(layout.rows.size(), 1u);
    EXPECT_EQ(chars_of(layout.rows[0]), U"Hello");
    EXPECT_GT(layout.width, 0.0f);
  }
}

TEST(ShaperLayout, EmptyTextIsOneEmptyRowOfOneLineHeight) {
  Shaper shaper(FaceIndex::Roboto);
  Layout layout = *shaper.layout("", UNITS, INF);
  ASSERT_EQ(layout.rows.size(), 1u);
  EXPECT_TRUE(layout.rows[0].glyphs.empty());
  EXPECT_FALSE(layout.rows[0].hard_break);
  EXPECT_EQ(layout.width, 0.0f);
  EXPECT_EQ(layout.height, LINE);
}

TEST(ShaperLayout, EveryNewlineEndsARow) {
  Shaper shaper(FaceIndex::Roboto);
  struct Case {
    std::string_view text;
    std::vector<std::u32string> rows;
    std::vector<bool> hard_breaks;
  } cases[] = {
      {"a\n", {U"a", U""}, {true, false}},
      {"a\n\nb", {U"a", U"", U"b"}, {true, true, false}},
      {"\n", {U"", U""}, {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Layout layout = *shaper.layout(c.text, UNITS, INF);
    std::vector<std::u32string> rows;
    std::vector<bool> hard_breaks;
    for (const auto& row : layout.rows) {
      rows.push_back(chars_of(row));
      hard_breaks.push_back(row.hard_break);
    }
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(hard_breaks, c.hard_breaks);
    EXPECT_EQ(layout.height, LINE * float(c.rows.size()));
  }
}

TEST(ShaperLayout, PlacesGlyphsOnTheScaledBaseline) {
  Shaper shaper(FaceIndex::Roboto);
  Layout layout = *shaper.layout("ab", Font::canvas(20.48f), INF);
  ASSERT_EQ(layout.rows[0].glyphs.size(), 2u);
  const Glyph& a = layout.rows[0].glyphs[0];
  const Glyph& b = layout.rows[0].glyphs[1];
  const float scale = 20.48f / 2048.0f;
  EXPECT_EQ(a, (Glyph{'a', 70, 0.0f, 1900.0f * scale, 1114.0f * scale, 1900.0f * scale}));
  EXPECT_EQ(b.x, a.advance);
  EXPECT_EQ(layout.width, b.x + b.advance);
  EXPECT_EQ(layout.height, (1900.0f - -500.0f + 0.0f) * scale);
}

TEST(ShaperLayout, CombiningMarkComposedIntoOneGlyphGetsAFiller) {
  Shaper shaper(FaceIndex::Roboto);
  Layout layout = *shaper.layout("e\u0301x", UNITS, INF);
  const auto& glyphs = layout.rows[0].glyphs;
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(glyphs[0].ch, U'e');
  EXPECT_TRUE(glyphs[0].glyph.has_value());
  EXPECT_EQ(glyphs[1], (Glyph{U'\u0301', std::nullopt, glyphs[0].advance, 1900.0f, 0.0f, 1900.0f}));
  EXPECT_EQ(glyphs[2].ch, U'x');
  EXPECT_EQ(glyphs[2].x, glyphs[0].advance);
}

TEST(ShaperLayout, InvalidUtf8BytesBecomeReplacementEntries) {
  Shaper shaper(FaceIndex::Roboto);
  Layout layout = *shaper.layout("a\xFF" "b", UNITS, INF);
  EXPECT_EQ(chars_of(layout.rows[0]), U"a\uFFFDb");
}

TEST(ShaperLayout, WrapsIdeographsAtTheirOwnWidth) {
  // Roboto draws no ideographs: each one is the missing glyph, all alike wide.
  Shaper shaper(FaceIndex::Roboto);
  struct Case {
    std::string_view text;
    std::vector<std::u32string> rows;
  } cases[] = {
      {"\u65E5\u672C\u8A9E", {U"\u65E5\u672C", U"\u8A9E"}},
      {"\u65E5\u672C\u3002", {U"\u65E5", U"\u672C\u3002"}},
  };
  for (const Case& c : cases) {
    Layout layout = *shaper.layout(c.text, UNITS, 2.0f * NOTDEF_ADVANCE);
    std::vector<std::u32string> rows;
    for (const auto& row : layout.rows) rows.push_back(chars_of(row));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(layout.rows[1].glyphs[0].x, 0.0f);
  }
}

TEST(ShaperLayout, RepeatedLayoutsAreEqualAndSizesAreKeptApart) {
  Shaper shaper(FaceIndex::Roboto);
  Layout first = *shaper.layout("block_1_2", Font::canvas(12.0f), 50.0f);
  Font other_family{std::make_shared<const std::string>("Mono"), 12.0f};
  EXPECT_EQ(*shaper.layout("block_1_2", other_family, 50.0f), first);
  EXPECT_NE(*shaper.layout("block_1_2", Font::canvas(24.0f), 50.0f), first);
}

TEST(ShaperLayout, RepeatsShareOneLayoutAndTheSizeQueryAgreesWithIt) {
  Shaper shaper(FaceIndex::Roboto);
  const Font font = Font::canvas(12.0f);
  // Asked first, the size lays the text out and keeps it for the layout.
  const paint::LayoutSize size = shaper.size("Adder", font, INF);
  const paint::SharedLayout first = shaper.layout("Adder", font, INF);
  EXPECT_EQ(shaper.layout("Adder", font, INF).get(), first.get());
  EXPECT_EQ(size, (paint::LayoutSize{first->width, first->height}));
  EXPECT_EQ(shaper.size("Adder", font, INF), size);
}

TEST(ShaperLayout, ALineShapedAtOneSizeLaysOutAtAnotherAsAFreshShaperWould) {
  // Lines shaped for one size are kept and only placed again for the next:
  // the result must not tell the two apart, for any kind of line.
  std::string long_marks = "e";
  for (int i = 0; i < 40; ++i) long_marks += "\u0301";
  const std::string texts[] = {
      "block_1_2", "two\nlines", "\u05E9\u05DC\u05D5\u05DD abc", long_marks, "", "a\n\nb", "office fi",
  };
  const Font sizes[] = {Font::canvas(12.0f), Font::canvas(7.5f), Font::canvas(30.0f)};
  Shaper shared(FaceIndex::Roboto);
  for (const std::string& text : texts) {
    for (const Font& font : sizes) {
      Shaper fresh(FaceIndex::Roboto);
      EXPECT_EQ(*shared.layout(text, font, 40.0f), *fresh.layout(text, font, 40.0f)) << text << " at " << font.size;
    }
  }
}

TEST(LineShapes, ReachingEitherBoundEmptiesTheKeptLinesBeforeTheNextPut) {
  const std::vector<Shape> one{Shape{0, 1.0f, 7}};
  LineShapes lines;
  for (std::size_t i = 0; i < LineShapes::CAPACITY; ++i) lines.put("t" + std::to_string(i), one);
  EXPECT_EQ(lines.size(), LineShapes::CAPACITY);
  ASSERT_NE(lines.get("t0"), nullptr);
  EXPECT_EQ(*lines.get("t0"), one);
  lines.put("next", one);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.get("t0"), nullptr);
  EXPECT_EQ(lines.glyphs(), 1u);

  // The glyphs of every kept line count towards the other bound.
  const std::vector<Shape> half(LineShapes::GLYPHS / 2, Shape{0, 1.0f, 7});
  lines.put("first half", half);
  EXPECT_EQ(lines.size(), 2u);
  lines.put("second half", half);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_NE(lines.get("second half"), nullptr);
  EXPECT_EQ(lines.glyphs(), half.size());
}

// Makes the Turkish locale available to setlocale: the installed one, or one
// compiled from the system's locale sources into a folder of the test's own.
bool turkish_locale_available() {
  if (std::setlocale(LC_CTYPE, "tr_TR.UTF-8") != nullptr) return true;
  const std::string dir = ::testing::TempDir() + "tavrendol-locales";
  const std::string command = "mkdir -p '" + dir + "' && localedef -i tr_TR -f UTF-8 '" + dir +
                              "/tr_TR.UTF-8' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return false;
  ::setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_CTYPE, "tr_TR.UTF-8") != nullptr;
}

// Roboto's Turkish language system drops the fi ligature; HarfBuzz would
// take that language from a Turkish process locale if the shaper let it.
// How many chars of the text each cluster of the shapes spans, in the
// shapes' order.
std::vector<std::size_t> cluster_spans(const std::vector<Shape>& shapes, std::string_view text) {
  std::vector<std::uint64_t> starts;
  for (const Shape& s : shapes)
    if (starts.empty() || starts.back() != s.cluster) starts.push_back(s.cluster);
  std::vector<std::uint64_t> sorted = starts;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::size_t> spans;
  for (std::uint64_t start : starts) {
    const auto next = std::upper_bound(sorted.begin(), sorted.end(), start);
    const std::uint64_t end = next == sorted.end() ? text.size() : *next;
    spans.push_back(base::char_count(text.substr(start, end - start)));
  }
  return spans;
}

std::string repeated(std::string_view piece, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += piece;
  return s;
}

// A letter under a long run of marks: shaped as clusters of at most thirty
// marks, as the stream-safe form bounds them, so that its cost grows with
// the run and not with its square; the text keeps every char. A run within
// the bound stays one cluster.
TEST(Shaper, AMarkRunPastTheClusterBoundIsShapedThirtyMarksAtATime) {
  Shaper shaper(FaceIndex::Roboto);
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::size_t> spans;
  };
  const std::string acute = "\u0301";
  const Case cases[] = {
      {"thirty marks", "a" + repeated(acute, 30), {31}},
      {"seventy marks", "a" + repeated(acute, 70), {31, 30, 10}},
      {"marks of two kinds, then a letter", "a" + repeated("\u0301\u0323", 20) + "b", {31, 10, 1}},
      // Hebrew runs backward: the pieces come in visual order, the last first.
      {"a backward run", "\u05d0" + repeated("\u05b8", 40), {10, 31}},
  };
  for (const Case& c : cases) {
    const std::vector<Shape> shapes = shaper.shape(c.text);
    EXPECT_EQ(cluster_spans(shapes, c.text), c.spans) << c.what;
  }
  // Every char of a left-to-right text keeps its entry.
  for (const Case& c : {cases[1], cases[2]}) {
    const Layout laid = *shaper.layout(c.text, UNITS, INF);
    ASSERT_EQ(laid.rows.size(), 1u);
    EXPECT_EQ(laid.rows[0].glyphs.size(), base::char_count(c.text)) << c.what;
  }
  // The letter is placed as it is without its marks; the marks take no room.
  EXPECT_EQ(shaper.layout("a" + repeated(acute, 70), UNITS, INF)->width, shaper.layout("a", UNITS, INF)->width);
}

// A text past the length that is laid out: its start and an ellipsis, the
// same layout whatever follows the cut, and exactly that long laid out whole.
TEST(ShaperLayout, ATextTooLongToLayOutShowsItsStartAndAnEllipsis) {
  Shaper shaper(FaceIndex::Roboto);
  const std::string start(paint::MAX_LAID_OUT_CHARS, 'w');
  const Layout exact = *shaper.layout(start, UNITS, INF);
  ASSERT_EQ(exact.rows.size(), 1u);
  EXPECT_EQ(exact.rows[0].glyphs.size(), paint::MAX_LAID_OUT_CHARS);
  const Layout elided = *shaper.layout(start + std::string(200'000, 'v'), UNITS, INF);
  ASSERT_EQ(elided.rows.size(), 1u);
  EXPECT_EQ(elided.rows[0].glyphs.size(), paint::MAX_LAID_OUT_CHARS + 1);
  EXPECT_EQ(elided.rows[0].glyphs.back().ch, U'\u2026');
  EXPECT_EQ(elided, *shaper.layout(start + "\nother lines", UNITS, INF));
  EXPECT_EQ(shaper.size(start + "vvv", UNITS, INF).width, elided.width);
}

TEST(ShaperDeathTest, ShapingDoesNotDependOnTheProcessLocale) {
  if (!turkish_locale_available()) GTEST_SKIP() << "no Turkish locale here";
  std::setlocale(LC_CTYPE, "C");
  // A fresh process: HarfBuzz reads the locale once, on its first use.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::setlocale(LC_CTYPE, "tr_TR.UTF-8");
        Shaper shaper(FaceIndex::Roboto);
        std::exit(shaper.shape("fi").size() == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
}  // namespace tavrendol::text
