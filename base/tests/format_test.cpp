/*
 * Tests the formatting and conversion helpers, each as a table of inputs against exact expected
 * results. It covers debug_string for durations, optionals and escaped strings, the saturating
 * float-to-integer conversions with clamp_i32, and UTF-8 validation, trimming, encoding and
 * decoding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/debug.hpp"
#include "base/sat.hpp"
#include "base/utf8.hpp"

namespace tavrendol::base {
namespace format_cases {

using namespace std::chrono_literals;

TEST(DebugDuration, LargestUnitAndShortestFraction) {
  struct Case {
    std::chrono::nanoseconds d;
    const char* text;
  } cases[] = {
      {0ns, "0ns"},           {1ns, "1ns"},          {999ns, "999ns"},      {1500ns, "1.5µs"},
      {16ms, "16ms"},         {1500ms, "1.5s"},      {1s, "1s"},            {1'000'000'001ns, "1.000000001s"},
      {1'234'567ns, "1.234567ms"}, {120s, "120s"},
  };
  // A duration prints in the largest unit it reaches, with only the digits its remainder needs.
  // 1'234'567ns is 1ms plus 234'567ns, so it prints "1.234567ms", while 120s stays in seconds.
  for (const Case& c : cases) EXPECT_EQ(debug_string(c.d), c.text);
  EXPECT_EQ(debug_string(std::optional<std::chrono::nanoseconds>(0ns)), "Some(0ns)");
  EXPECT_EQ(debug_string(std::optional<std::chrono::nanoseconds>()), "None");
}

TEST(DebugString, QuotesAndEscapes) {
  EXPECT_EQ(debug_string(std::string_view("plain")), "\"plain\"");
  EXPECT_EQ(debug_string(std::string_view("a\"b\\c\nd\te\r")), "\"a\\\"b\\\\c\\nd\\te\\r\"");
  EXPECT_EQ(debug_string(std::string_view("\x01\x7f")), "\"\\u{1}\\u{7f}\"");
  EXPECT_EQ(debug_string(std::string_view("b\0", 2)), "\"b\\u{0}\"");
  EXPECT_EQ(debug_string(std::string_view("×'µ")), "\"×'µ\"");
}

TEST(Saturate, NaNIsZeroAndBoundsHold) {
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(sat_i32(nan), 0);
  EXPECT_EQ(sat_i32(inf), 2147483647);
  EXPECT_EQ(sat_i32(-inf), -2147483647 - 1);
  EXPECT_EQ(sat_i32(3e9f), 2147483647);
  // Floats just below 2^31 are spaced 128 apart, so 2^31 - 128 is the largest that truncates; 2^31
  // itself equals saturate's exclusive upper bound and clamps.
  EXPECT_EQ(sat_i32(2147483520.0f), 2147483520);  // largest float below 2^31
  // Truncation goes toward zero, so -2.9 gives -2, not -3.
  EXPECT_EQ(sat_i32(-2.9f), -2);
  EXPECT_EQ(sat_u32(-1.0f), 0u);
  EXPECT_EQ(sat_u32(4294967040.0f), 4294967040u);
  EXPECT_EQ(sat_u32(5e9), 4294967295u);
  // 255.9 lies below 256, the exclusive bound for uint8, and truncates to 255; 256.0 reaches the
  // bound and saturates.
  EXPECT_EQ(sat_u8(255.9f), 255);
  EXPECT_EQ(sat_u8(256.0f), 255);
  // 1e19 is beyond 2^63, about 9.22e18, so it clamps to the int64 maximum.
  EXPECT_EQ(sat_i64(1e19f), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(sat_i64(-1e19), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(sat_u64(nan), 0u);
}

TEST(Saturate, WideIntegersNarrowToTheNearestBound) {
  EXPECT_EQ(clamp_i32(std::int64_t{1} << 40), 2147483647);
  EXPECT_EQ(clamp_i32(-(std::int64_t{1} << 40)), -2147483647 - 1);
  EXPECT_EQ(clamp_i32(2147483647), 2147483647);
  EXPECT_EQ(clamp_i32(-2147483648LL), -2147483647 - 1);
  EXPECT_EQ(clamp_i32(2147483648LL), 2147483647);
  EXPECT_EQ(clamp_i32(-17), -17);
}

TEST(Utf8, ValidationFindsTheFirstBadByte) {
  struct Case {
    std::string_view text;
    std::optional<std::size_t> bad;
  } cases[] = {
      {"", std::nullopt},
      {"a×µ€😀", std::nullopt},
      {"ab\x80", 2},
      {"\xC0\xAF", 0},           // overlong
      {"x\xED\xA0\x80", 1},      // surrogate
      {"\xF4\x90\x80\x80", 0},   // above U+10FFFF
      {"\xE2\x82", 0},           // truncated
  };
  // The result is the offset of the first byte that starts no valid sequence; a truncated sequence
  // is reported at its lead byte.
  for (const auto& c : cases) EXPECT_EQ(base::first_invalid(c.text), c.bad);
}

TEST(Utf8, TrimUsesWhiteSpaceProperty) {
  EXPECT_EQ(base::trim("\u3000 a b\u00A0\n"), "a b");
  EXPECT_TRUE(base::is_blank("\u2028\t"));
  EXPECT_FALSE(base::is_blank("\u200B"));  // zero width space is not White_Space
  std::string s;
  for (char32_t c : {U'a', U'×', U'€', U'😀'}) base::append(s, c);
  EXPECT_EQ(s, "a×€😀");
  EXPECT_EQ(base::char_count(s), 4u);
  EXPECT_EQ(base::decode(s, 1).ch, U'×');
  // × takes two bytes, at offsets 1 and 2, so offset 2 falls inside it.
  EXPECT_FALSE(base::is_char_boundary(s, 2));
}

TEST(Utf8, InvalidBytesDecodeAsReplacementWithoutReadingPastTheEnd) {
  struct Case {
    std::string_view text;
    char32_t ch;
    std::size_t length;
  } cases[] = {
      {"\xE2\x82", U'\uFFFD', 1},      // cut short
      {"\xF0", U'\uFFFD', 1},
      {"\x80" "a", U'\uFFFD', 1},          // stray continuation byte
      {"\xED\xA0\x80", U'\uFFFD', 1},  // surrogate
      {"\xE2\x82\xAC", U'€', 3},
  };
  // Each bad sequence decodes as U+FFFD with length 1, so a scan resumes at the very next byte,
  // and decoding at the cut-off end reads nothing beyond the text.
  for (const Case& c : cases) {
    base::Decoded d = base::decode(c.text, 0);
    EXPECT_EQ(d.ch, c.ch);
    EXPECT_EQ(d.length, c.length);
  }
  // Trimming strips only White_Space characters and leaves invalid bytes in place, so the
  // truncated sequence survives intact.
  EXPECT_EQ(base::trim(" \xE2\x82 "), "\xE2\x82");
  EXPECT_EQ(base::trim("\x80\u3000"), "\x80");
}

}  // namespace
}  // namespace tavrendol::base
