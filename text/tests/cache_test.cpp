/*
 * Tests LayoutCache, which maps a text, a font size and a max width to a shared layout. Each
 * stored layout's width serves as a tag, so a lookup is checked by the width it returns. The cases
 * cover which parts of the key are compared and how, that a put of an equal key replaces the
 * stored layout, and that a put at the capacity of 4096 entries empties the cache before storing.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "text/cache.hpp"

namespace tavrendol::text {
namespace cache_cases {

using paint::Font;
using paint::Layout;

// A layout with no rows whose width is the tag a test reads back; the height of 10 is never
// checked.
paint::SharedLayout layout_of_width(float width) { return std::make_shared<const Layout>(Layout{{}, width, 10.0f}); }

// The width of the layout stored for the key, none when nothing is.
std::optional<float> width_of(const paint::SharedLayout* hit) {
  // A miss gives nullopt rather than a width, so the checks can tell a miss from a stored width of
  // 0.
  if (hit == nullptr) return std::nullopt;
  return (*hit)->width;
}

TEST(LayoutCache, KeysCompareSizeAndWidthByBitPatternAndIgnoreTheFamily) {
  LayoutCache cache;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Setting the lowest mantissa bit of a quiet NaN gives another NaN with a different bit pattern.
  const float other_nan = std::bit_cast<float>(std::bit_cast<std::uint32_t>(nan) | 1u);
  cache.put("label", Font::canvas(12.0f), 0.0f, layout_of_width(1.0f));
  cache.put("label", Font::canvas(12.0f), nan, layout_of_width(2.0f));

  Font other_family{std::make_shared<const std::string>("Other"), 12.0f};
  // The family is not part of the key, so another family at the same size finds the canvas font's
  // layout.
  EXPECT_EQ(width_of(cache.get("label", other_family, 0.0f)), 1.0f);
  // -0.0 equals 0.0 as a float but differs by bits, so it misses. The first NaN hits although NaN
  // never equals itself, and the other NaN misses.
  EXPECT_EQ(cache.get("label", Font::canvas(12.0f), -0.0f), nullptr);
  EXPECT_EQ(width_of(cache.get("label", Font::canvas(12.0f), nan)), 2.0f);
  EXPECT_EQ(cache.get("label", Font::canvas(12.0f), other_nan), nullptr);
  EXPECT_EQ(cache.get("label", Font::canvas(-12.0f), 0.0f), nullptr);
  EXPECT_EQ(cache.get("labe", Font::canvas(12.0f), 0.0f), nullptr);
}

TEST(LayoutCache, PutReplacesTheLayoutOfAnEqualKey) {
  LayoutCache cache;
  cache.put("x", Font::canvas(12.0f), 5.0f, layout_of_width(1.0f));
  cache.put("x", Font::canvas(12.0f), 5.0f, layout_of_width(2.0f));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(width_of(cache.get("x", Font::canvas(12.0f), 5.0f)), 2.0f);
}

TEST(LayoutCache, ReachingCapacityEmptiesTheCacheBeforeTheNextPut) {
  LayoutCache cache;
  const Font font = Font::canvas(12.0f);
  for (int i = 0; i < 4096; ++i) cache.put("t" + std::to_string(i), font, 100.0f, layout_of_width(float(i)));
  EXPECT_EQ(cache.size(), 4096u);
  EXPECT_EQ(width_of(cache.get("t0", font, 100.0f)), 0.0f);

  // The 4097th put first empties the cache and then stores, so only the new key is left.
  cache.put("t4096", font, 100.0f, layout_of_width(4096.0f));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.get("t0", font, 100.0f), nullptr);
  EXPECT_EQ(cache.get("t4095", font, 100.0f), nullptr);
  EXPECT_EQ(width_of(cache.get("t4096", font, 100.0f)), 4096.0f);
}

TEST(LayoutCache, ReplacingAKeyAtCapacityStillEmptiesTheCache) {
  LayoutCache cache;
  const Font font = Font::canvas(12.0f);
  for (int i = 0; i < 4096; ++i) cache.put("t" + std::to_string(i), font, 100.0f, layout_of_width(float(i)));
  // The key t7 is already stored, yet at capacity the put still empties the cache instead of
  // replacing in place.
  cache.put("t7", font, 100.0f, layout_of_width(-1.0f));
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(width_of(cache.get("t7", font, 100.0f)), -1.0f);
}

TEST(LayoutCache, RecentAnswersMatchTheirWholeKey) {
  // Texts alike in length, head and tail, asked in turns, and keys that
  // differ in size or width alone: each gets its own layout, also after
  // another key was answered from the same place.
  struct Case {
    const char* text;
    float size;
    float width;
    float stored;
  };
  // The three head-aaa texts share their length, head and tail. The next two entries reuse the
  // first text with only the size or only the width changed. "" is a key of its own.
  const Case cases[] = {
      {"head-aaa0000bbb-tail", 12.0f, 100.0f, 1.0f}, {"head-aaa1111bbb-tail", 12.0f, 100.0f, 2.0f},
      {"head-aaa2222bbb-tail", 12.0f, 100.0f, 3.0f}, {"head-aaa0000bbb-tail", 13.0f, 100.0f, 4.0f},
      {"head-aaa0000bbb-tail", 12.0f, 90.0f, 5.0f},  {"a", 12.0f, 100.0f, 6.0f},
      {"b", 12.0f, 100.0f, 7.0f},                  {"", 12.0f, 100.0f, 8.0f},
  };
  LayoutCache cache;
  for (const Case& k : cases) cache.put(k.text, Font::canvas(k.size), k.width, layout_of_width(k.stored));
  // The keys are asked in turns three times, so each answer must match its whole key even after
  // another key was just answered.
  for (int round = 0; round < 3; ++round) {
    for (const Case& k : cases) {
      EXPECT_EQ(width_of(cache.get(k.text, Font::canvas(k.size), k.width)), k.stored) << k.text << " " << k.size;
    }
  }
  EXPECT_EQ(cache.get("head-aaa3333bbb-tail", Font::canvas(12.0f), 100.0f), nullptr);
  // A layout put in place of one just answered is the next answer.
  cache.put("a", Font::canvas(12.0f), 100.0f, layout_of_width(9.0f));
  EXPECT_EQ(width_of(cache.get("a", Font::canvas(12.0f), 100.0f)), 9.0f);
}

}  // namespace
}  // namespace tavrendol::text
