/*
 * Tests how image assets yield an intrinsic size: a PNG from fixed header bytes, an SVG from its
 * root element's viewBox or else its width and height. Also tests the number parsers underneath:
 * parse_length reads a leading number, and parse_f32 reads a whole text. Failures come back as
 * SizeError, whose numbering (NoSvgElement 0, BadPngHeader 1, NotPositive 2) is checked too. The
 * last test holds parse_f32 bit for bit to C-locale strtof beyond the float range.
 */
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <limits>
#include <string>
#include <vector>

#include "paint/image.hpp"

namespace tavrendol::paint {
namespace image_cases {

using doc::Asset;

constexpr float INF = std::numeric_limits<float>::infinity();

// Builds a PNG-like header: a fixed 16-byte prefix, then width and height as big-endian 32-bit
// words, padded with zeros or cut to length; the default 24 ends just after the height.
std::vector<std::uint8_t> png_header(std::uint32_t w, std::uint32_t h, std::size_t length = 24) {
  std::vector<std::uint8_t> b = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
  b.resize(length, 0);
  return b;
}

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(ImageSize, PngSizeComesFromTheHeader) {
  EXPECT_EQ(image_intrinsic_size(Asset::png(png_header(640, 480))), (geom::Vec2{640.0f, 480.0f}));
  // 0x01000000 is 16,777,216, still exact in a float; bytes past the header are allowed.
  EXPECT_EQ(image_intrinsic_size(Asset::png(png_header(1, 0x01000000, 40))), (geom::Vec2{1.0f, 16777216.0f}));
  // The chunk type is not examined.
  std::vector<std::uint8_t> odd = png_header(3, 4);
  odd[12] = 'X';
  EXPECT_EQ(image_intrinsic_size(Asset::png(odd)), (geom::Vec2{3.0f, 4.0f}));
}

TEST(ImageSize, BadPngHeadersAreErrorKindOne) {
  std::vector<std::uint8_t> bad_signature = png_header(3, 4);
  bad_signature[1] = 'Q';
  std::vector<std::vector<std::uint8_t>> cases = {
      png_header(3, 4, 23),  // one byte short
      {},
      bad_signature,
      png_header(0, 4),
      png_header(3, 0),
  };
  // A short or empty payload, a wrong signature byte, or a zero width or height all give the same
  // error.
  for (const auto& payload : cases) {
    auto size = image_intrinsic_size(Asset::png(payload));
    ASSERT_FALSE(size.has_value()) << payload.size();
    EXPECT_EQ(size.error(), SizeError::BadPngHeader);
    EXPECT_EQ(static_cast<int>(size.error()), 1);
  }
}

TEST(ImageSize, SvgSizeFromViewBoxThenWidthAndHeight) {
  struct Case {
    const char* source;
    geom::Vec2 size;
  } cases[] = {
      {R"(<svg viewBox="0 0 200 100" width="50"/>)", {200, 100}},
      {R"(<svg viewBox="0 0 200" width="50%" height="10"/>)", {1, 1}},
      {R"(<svg viewBox="0 0 200" width="50" height="10"/>)", {50, 10}},
      {R"(<svg width="120px" height="1e2"></svg>)", {120, 100}},
      {R"(<svg width="120"></svg>)", {1, 1}},
      {R"(<svg></svg>)", {1, 1}},
      {R"(<svg viewBox="0,0,30,40"/>)", {30, 40}},
      {R"(<svg viewBox=" 1 , 2 ,, 30  40 "/>)", {30, 40}},
      {R"(<svg viewBox="a 0 b 0 30 x 40"/>)", {30, 40}},  // pieces that are not numbers are skipped
      {R"(<svg viewBox="0 0 30 40 50" width="7" height="8"/>)", {7, 8}},
      {"<svg\n  viewBox='0\t0\u00A05 6'>", {5, 6}},  // any White_Space separates
      {R"(<svg width=" 12.5 " height="+3"/>)", {12.5f, 3}},
      {R"(<svg viewBox="0 0 1e40 2"/>)", {INF, 2}},
  };
  // A viewBox counts only with exactly four numbers and gives its last two; otherwise width and
  // height are used when both parse, and anything else gives 1 × 1. Commas and any White_Space
  // separate, non-numbers are skipped, and 1e40 becomes infinity, which still counts as positive.
  for (const Case& c : cases) {
    auto size = svg_intrinsic_size(std::string_view(c.source));
    ASSERT_TRUE(size.has_value()) << c.source;
    EXPECT_EQ(*size, c.size) << c.source;
  }
}

TEST(ImageSize, SvgRootIsTheFirstTagNamedSvg) {
  struct Case {
    const char* source;
    geom::Vec2 size;
  } cases[] = {
      {R"(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY x "<svg width='1' height='1'>">]><svg width="3" height="4"/>)",
       {3, 4}},
      {R"(<!-- <svg width="1" height="1"> --><svg width="3" height="4"/>)", {3, 4}},
      {R"(<![CDATA[<svg width="1" height="1">]]><svg width="3" height="4"/>)", {3, 4}},
      {R"(<html><body><svg width="3" height="4"><svg width="9" height="9"/></svg></body></html>)", {3, 4}},
      {R"(<svgs width="1" height="1"/><svg width="3" height="4"/>)", {3, 4}},
      {R"(<svg data-x="a > b" width="3" height="4"/>)", {3, 4}},    // '>' inside a quoted value
      {R"(<svg broken width="3" height="4"/>)", {3, 4}},             // a malformed attribute is skipped
      {R"(<svg width="&#51;" height="&#x34;"/>)", {3, 4}},          // character references resolve
      {R"(<svg width="3" width="8" height="4"/>)", {3, 4}},         // the first of repeated attributes
  };
  // The root is the first start tag named exactly svg, skipping the declaration, DOCTYPE, comments
  // and CDATA; a longer name such as svgs does not match, and nested or later svg tags never
  // count.
  for (const Case& c : cases) {
    auto size = svg_intrinsic_size(std::string_view(c.source));
    ASSERT_TRUE(size.has_value()) << c.source;
    EXPECT_EQ(*size, c.size) << c.source;
  }
}

TEST(ImageSize, SvgErrors) {
  struct Case {
    const char* source;
    SizeError error;
  } cases[] = {
      {"", SizeError::NoSvgElement},
      {"plain text", SizeError::NoSvgElement},
      {"<svg width='3'", SizeError::NoSvgElement},  // the tag never closes
      {"<!-- <svg/>", SizeError::NoSvgElement},
      {"<SVG width='3' height='4'/>", SizeError::NoSvgElement},
      {"</svg>", SizeError::NoSvgElement},
      {R"(<svg viewBox="0 0 0 10"/>)", SizeError::NotPositive},
      {R"(<svg width="-3" height="4"/>)", SizeError::NotPositive},
      {R"(<svg viewBox="0 0 nan 4"/>)", SizeError::NotPositive},
  };
  // An unclosed tag, a closing tag alone, the uppercase name and a commented-out tag all leave no
  // root; a zero, negative or NaN dimension is NotPositive.
  for (const Case& c : cases) {
    auto size = svg_intrinsic_size(std::string_view(c.source));
    ASSERT_FALSE(size.has_value()) << c.source;
    EXPECT_EQ(size.error(), c.error) << c.source;
  }
  EXPECT_EQ(static_cast<int>(SizeError::NoSvgElement), 0);
  EXPECT_EQ(static_cast<int>(SizeError::NotPositive), 2);
}

TEST(ImageSize, SvgAssetBytesNeedNotBeUtf8) {
  std::vector<std::uint8_t> b = bytes("\xFF\xFE<svg\xC3 width='3' height='4'/><svg width='5' height='6'/>");
  // The first tag's name is not svg once its bad byte reads as U+FFFD.
  EXPECT_EQ(image_intrinsic_size(Asset::svg(b)), (geom::Vec2{5.0f, 6.0f}));
  // A stray leading byte does not stop the search for the root.
  EXPECT_EQ(image_intrinsic_size(Asset::svg(bytes("\x80<svg width='3' height='4'/>"))), (geom::Vec2{3.0f, 4.0f}));
  // A sequence cut short by the end of the payload is read no further.
  EXPECT_EQ(image_intrinsic_size(Asset::svg(bytes("<svg width='3' height='4'/>\xF0\x9F\x98"))),
            (geom::Vec2{3.0f, 4.0f}));
  // PNG bytes read as SVG hold no svg tag.
  EXPECT_EQ(image_intrinsic_size(Asset::svg(png_header(3, 4))).error(), SizeError::NoSvgElement);
}

TEST(ParseLength, LeadingNumberOfATrimmedText) {
  struct Case {
    const char* text;
    std::optional<float> value;
  } cases[] = {
      {"120px", 120.0f}, {"1e2", 100.0f},      {"", std::nullopt},     {"50%", std::nullopt}, {" 7 ", 7.0f},
      {"2.5em", std::nullopt},  // the prefix "2.5e" is no number
      {"2.5pt", 2.5f},   {"px", std::nullopt}, {"-4", -4.0f},          {"1e", std::nullopt},  {"+-1", std::nullopt},
      {"3E1x", 30.0f},   {".5", 0.5f},         {"5.%", std::nullopt},  {"\u00A09\u2003", 9.0f},
  };
  // Trimming removes Unicode spaces such as U+00A0 and U+2003; a percent after the number gives
  // nothing, and so does text with no leading number.
  for (const Case& c : cases) EXPECT_EQ(parse_length(c.text), c.value) << c.text;
}

TEST(ParseF32, WholeTextOnly) {
  struct Case {
    const char* text;
    std::optional<float> value;
  } cases[] = {
      {"1", 1.0f},           {"-1.5", -1.5f},           {"+2", 2.0f},          {"1.", 1.0f},
      {"1e3", 1000.0f},      {"inf", INF},              {"-Infinity", -INF},   {"1e40", INF},
      {"1e-50", 0.0f},       {"", std::nullopt},        {"+", std::nullopt},   {"--1", std::nullopt},
      {" 1", std::nullopt},  {"1 ", std::nullopt},      {"0x10", std::nullopt}, {"1,5", std::nullopt},
      {".", std::nullopt},   {"nan(1)", std::nullopt},
  };
  // The whole text must be a decimal float: no surrounding spaces, hex, comma or bare sign. inf,
  // Infinity and NaN are accepted but nan(1) is not, 1e40 overflows to infinity and 1e-50
  // underflows to zero.
  for (const Case& c : cases) EXPECT_EQ(parse_f32(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isnan(*parse_f32("NaN")));
  // 3.4028235e38 and its longer spelling both round to the largest float, while 3.4028236e38 lies
  // past the rounding midpoint and becomes infinity.
  EXPECT_EQ(parse_f32("3.4028235e38"), std::numeric_limits<float>::max());
  EXPECT_EQ(parse_f32("3.40282350e38"), std::numeric_limits<float>::max());
  EXPECT_EQ(parse_f32("3.4028236e38"), INF);
}

// strtof in the C locale, the reference for what a 32-bit float parse gives.
float c_strtof(const std::string& text) {
  // The C locale is created once and reused, so the decimal point is '.' whatever the process
  // locale.
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtof_l(text.c_str(), nullptr, c_locale);
}

TEST(ParseF32, NumbersBeyondTheFloatRangeAgreeWithStrtof) {
  // Four hundred zeros push digit strings far past the float exponent range in both directions.
  const std::string zeros(400, '0');
  const std::vector<std::string> texts = {
      // Overflow is infinity, whatever the exponent's sign alone says.
      "1" + zeros, "1" + zeros + ".5", "1e390", "1e99999999999999999999999", "0.0001e400", "0." + zeros + "1e800",
      "-1e390", "3.4028236e38", "3.5e38", "1e39",
      // Underflow is zero, likewise.
      "1e-396", "-1e-396", "10000e-400", "0." + zeros + "1", "1" + zeros + "e-800", "1e-99999999999999999999999",
      "7e-46", "1e-46",
      // The edges of the range, and subnormals, which are no underflow.
      "3.4028235e38", "1.17549435e-38", "1e-40", "1.4e-45", "1e-45", "7.1e-46",
      // Zero with any exponent.
      "0e999999", "0.000e-99999999999999999999", "-0e400",
  };
  for (const std::string& text : texts) {
    std::optional<float> got = parse_f32(text);
    ASSERT_TRUE(got.has_value()) << text;
    // Comparing bits rather than values also checks the sign of zero, as in -1e-396 and -0e400,
    // which == would not.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*got), std::bit_cast<std::uint32_t>(c_strtof(text)))
        << text.substr(0, 60) << ": " << *got << " vs " << c_strtof(text);
  }
  // The same through a length and an SVG size: such a width is infinite,
  // not "not positive", and a tiny one is zero, which is.
  EXPECT_EQ(parse_length("1e390px"), INF);
  // A length of 1e-396 underflows to 0 rather than failing to parse.
  EXPECT_EQ(parse_length("1e-396"), 0.0f);
  EXPECT_EQ(svg_intrinsic_size(std::string_view("<svg width=\"1" + zeros + "\" height=\"2\"/>")),
            SizeResult(geom::Vec2{INF, 2.0f}));
  // The underflowed zero width then fails as NotPositive, unlike the overflowed infinite one
  // above.
  EXPECT_EQ(svg_intrinsic_size(std::string_view("<svg width=\"1e-396\" height=\"2\"/>")),
            SizeResult(std::unexpected(SizeError::NotPositive)));
}

}  // namespace
}  // namespace tavrendol::paint
