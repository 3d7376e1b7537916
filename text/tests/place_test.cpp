/*
 * Tests place, which turns the shaped glyphs of one line into one entry per char. Each shape gets
 * a glyph entry at the pen, scaled from font units, and each further char its cluster covers gets
 * a filler entry with no glyph and zero advance. Chars are found from the UTF-8 text by byte
 * offset. Invalid bytes, and clusters that fall inside a char or past the text, give U+FFFD.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "text/place.hpp"

namespace tavrendol::text {
namespace place_cases {

using paint::Font;
using paint::Glyph;

// Size 20 over 10 units per em: everything scales by 2.
const text::Metrics METRICS{10.0f, 8.0f, -2.0f, 0.0f};
// Font size 20 over 10 units per em doubles each advance: a shape advance of 3 gives an entry
// advance of 6.
const Font FONT = Font::canvas(20.0f);

// Both helpers fill the two 16s the same way, so entries in a case differ only in char, glyph, x
// and advance.
Glyph glyph(char32_t ch, std::uint16_t id, float x, float advance) { return Glyph{ch, id, x, 16.0f, advance, 16.0f}; }
Glyph filler(char32_t ch, float x) { return Glyph{ch, std::nullopt, x, 16.0f, 0.0f, 16.0f}; }

struct Case {
  const char* behaviour;
  std::string_view text;
  std::vector<Shape> shapes;
  std::vector<Glyph> entries;
};

TEST(Place, GivesEveryCharAnEntry) {
  const Case cases[] = {
      {"one glyph per char", "ab", {{0, 3.0f, 7}, {1, 4.0f, 8}}, {glyph('a', 7, 0, 6), glyph('b', 8, 6, 8)}},
      {"no shapes, no entries", "ab", {}, {}},
      {"a cluster of one glyph over two chars gets a filler",
       "e\u0301x",
       {{0, 5.0f, 9}, {3, 4.0f, 10}},
       {glyph('e', 9, 0, 10), filler(U'\u0301', 10), glyph('x', 10, 10, 8)}},
      {"the last cluster is padded to the end of the text",
       "fi",
       {{0, 5.0f, 11}},
       {glyph('f', 11, 0, 10), filler('i', 10)}},
      {"two glyphs over one char: no filler",
       "a",
       {{0, 3.0f, 1}, {0, 2.0f, 2}},
       {glyph('a', 1, 0, 6), glyph('a', 2, 6, 4)}},
      {"two glyphs over three chars: one filler",
       "abc",
       {{0, 3.0f, 1}, {0, 2.0f, 2}},
       {glyph('a', 1, 0, 6), glyph('a', 2, 6, 4), filler('c', 10)}},
      {"multi-byte chars are found by byte offset",
       "\u00E9\u65E5",
       {{0, 1.0f, 1}, {2, 1.0f, 2}},
       {glyph(U'\u00E9', 1, 0, 2), glyph(U'\u65E5', 2, 2, 2)}},
      {"a cluster inside a multi-byte char is U+FFFD", "\u00E9", {{1, 1.0f, 4}}, {glyph(U'\uFFFD', 4, 0, 2)}},
      {"a cluster at the end of the text is U+FFFD", "a", {{0, 1.0f, 1}, {1, 1.0f, 2}},
       {glyph('a', 1, 0, 2), glyph(U'\uFFFD', 2, 2, 2)}},
      {"a cluster beyond the text is U+FFFD", "a", {{0, 1.0f, 1}, {9, 1.0f, 2}},
       {glyph('a', 1, 0, 2), glyph(U'\uFFFD', 2, 2, 2)}},
      {"a filler stops at the next cluster, even inside a char", "a\u00E9", {{0, 1.0f, 1}, {2, 1.0f, 2}},
       {glyph('a', 1, 0, 2), filler(U'\uFFFD', 2), glyph(U'\uFFFD', 2, 2, 2)}},
      {"invalid bytes are U+FFFD, one per byte", "a\xFF\xFE", {{0, 1.0f, 1}},
       {glyph('a', 1, 0, 2), filler(U'\uFFFD', 2), filler(U'\uFFFD', 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    EXPECT_EQ(place(c.shapes, c.text, METRICS, FONT), c.entries);
  }
}

TEST(Placing, PadDoesNothingBeforeTheFirstClusterOrBackwards) {
  // With no cluster set, pad adds nothing. With cluster 2, padding back to 1 adds nothing, and
  // padding to 3 adds one filler for 'c' at x 0.
  Placing p{"abc", 1.0f, 0.0f, {}, std::nullopt, 0};
  p.pad(3);
  EXPECT_TRUE(p.glyphs.empty());
  p.cluster = 2;
  p.pad(1);
  EXPECT_TRUE(p.glyphs.empty());
  p.pad(3);
  EXPECT_EQ(p.glyphs, (std::vector<Glyph>{Glyph{'c', std::nullopt, 0.0f, 1.0f, 0.0f, 1.0f}}));
}

}  // namespace
}  // namespace tavrendol::text
