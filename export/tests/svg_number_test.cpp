#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "export/svg/number.hpp"
#include "export/tests/memo_run.hpp"

namespace tavrendol::export_::svg {
namespace svg_number_cases {

constexpr float INF = std::numeric_limits<float>::infinity();

TEST(SvgNumber, ShortestPositionalForm) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {
      {15.0f, "15"},
      {-7.5f, "-7.5"},
      {0.1f, "0.1"},
      {1234567.9f, "1234567.9"},
      {0.5019608f, "0.5019608"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {-std::numeric_limits<float>::quiet_NaN(), "NaN"},
      {INF, "inf"},
      {-INF, "-inf"},
      // Beyond 2^24 the digits are the shortest ones padded with zeros, not
      // the float's exact binary value.
      {1e20f, "100000000000000000000"},
      {16777216.0f, "16777216"},
      {3e10f, "30000000000"},
      {std::numeric_limits<float>::max(), "340282350000000000000000000000000000000"},
      {1e-7f, "0.0000001"},
      {-0.00125f, "-0.00125"},
      {std::numeric_limits<float>::denorm_min(), "0.000000000000000000000000000000000000000000001"},
      {100.0f, "100"},
      {1.5f, "1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(number(c.value), c.text) << c.text;
}

TEST(SvgNumber, EveryFiniteFloatReadsBackExactlyWithoutExponent) {
  // A stride prime to every power of two walks all exponents and many
  // mantissas.
  for (std::uint64_t bits = 0; bits <= 0xffffffffu; bits += 40503) {
    const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (!std::isfinite(value)) continue;
    const std::string text = number(value);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    ASSERT_LE(text.size(), MAX_NUMBER_LEN);
    float back = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(error, std::errc{}) << text;
    ASSERT_EQ(end, text.data() + text.size()) << text;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), bits) << text;
    // No more significant digits than the shortest scientific form.
    char sci[32];
    const char* sci_end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    std::size_t digits = 0;
    for (const char* p = sci; p != sci_end && *p != 'e'; ++p) digits += *p >= '0' && *p <= '9';
    std::size_t written = 0;
    bool leading = true;
    for (char ch : text) {
      if (ch < '0' || ch > '9') continue;
      if (leading && ch == '0') continue;
      leading = false;
      ++written;
    }
    const std::size_t trailing = text.find('.') == std::string::npos ? text.size() - text.find_last_not_of('0') - 1 : 0;
    if (value != 0.0f) {
      ASSERT_EQ(written - trailing, digits) << text;
    }
  }
}

TEST(SvgNumber, QuartersAreWrittenAsTheShortestPlainForm) {
  // Every quarter that is not whole, on either side of the magnitude below
  // which quarters are written by their exact digits, against the shortest
  // plain form.
  auto reference = [](float value) {
    char text[64];
    char* const end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, static_cast<std::size_t>(end - text));
  };
  constexpr std::int32_t LIMIT = std::int32_t{1} << 23;  // 2^21, in quarters
  // Each one near zero and near 2^20, a stride prime to four elsewhere.
  auto dense = [](std::int32_t q) { return std::abs(q) < 4100 || std::abs(std::abs(q) - LIMIT / 2) < 4100; };
  for (std::int32_t q = -LIMIT; q <= LIMIT; q += dense(q) ? 1 : 97) {
    if (q % 4 == 0) continue;
    const float value = static_cast<float>(q) / 4.0f;
    ASSERT_EQ(number(value), reference(value)) << q;
  }
  EXPECT_EQ(number(-0.25f), "-0.25");
  EXPECT_EQ(number(1048575.75f), "1048575.75");
  // Past 2^20 a float's neighbours lie far enough apart for fewer digits.
  EXPECT_EQ(number(1048576.25f), "1048576.2");
  EXPECT_EQ(number(524287.25f), "524287.25");
}

// The memo writes what append_number writes: for the edge values, for
// numbers met again after others took their slot, and for a long random
// run drawn from a small pool (most met again) and from all floats.
TEST(SvgNumber, TheMemoWritesWhatTheFormatterWrites) {
  const float edges[] = {
      0.0f, -0.0f, 1.0f, -7.5f, 0.1f, 1e-7f, -0.00125f, 1e20f, 16777216.0f, 16777217.0f, 1048576.25f,
      std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), std::numeric_limits<float>::min(),
      std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::quiet_NaN(), INF, -INF,
      // Fifteen characters, the longest a slot keeps, and sixteen.
      -0.000012345678f, 0.0000123456789f,
  };
  NumberMemo memo;
  std::string memoed, formatted;
  for (int round = 0; round < 3; ++round) {
    for (const float value : edges) {
      memoed.clear();
      formatted.clear();
      memo.append(memoed, value);
      append_number(formatted, value);
      ASSERT_EQ(memoed, formatted) << formatted << " round " << round;
    }
  }

  const std::vector<float> run = export_::testing::memo_run();
  for (std::size_t i = 0; i < run.size(); ++i) {
    memoed.clear();
    formatted.clear();
    memo.append(memoed, run[i]);
    append_number(formatted, run[i]);
    ASSERT_EQ(memoed, formatted) << formatted << " at " << i;
  }
}


// A points value is the numbers append_number writes, separated by single
// blanks, whatever mix of short, general and memoised numbers it holds.
TEST(SvgNumber, PointsAreTheFormattedNumbersBetweenBlanks) {
  const std::vector<std::vector<geom::Pos2>> cases = {
      {},
      {{0.0f, -0.0f}},
      {{1.25f, -7.5f}, {0.1f, 1e20f}, {std::numeric_limits<float>::quiet_NaN(), -INF}},
      {{std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::lowest()}, {1.25f, -7.5f}},
  };
  NumberMemo memo;
  for (const auto& points : cases) {
    std::string expected = "<";
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i > 0) expected += ' ';
      append_number(expected, points[i].x);
      expected += ' ';
      append_number(expected, points[i].y);
    }
    std::string written = "<";
    memo.append_points(written, points);
    EXPECT_EQ(written, expected);
  }
}

}  // namespace
}  // namespace tavrendol::export_::svg
