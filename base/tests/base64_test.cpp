#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/base64.hpp"

namespace tavrendol::base {
namespace base64_cases {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The decoded bytes as text, or the error's message.
std::string decoded(std::string_view text) {
  auto got = decode(text);
  if (!got) return message(got.error());
  return std::string(got->begin(), got->end());
}

TEST(Base64, EncodesThreeBytesToFourSymbolsAndPadsTheLastGroup) {
  struct Row {
    std::vector<std::uint8_t> in;
    std::string_view out;
  };
  const Row rows[] = {
      {{}, ""},
      {{0, 0, 0}, "AAAA"},
      {{255}, "/w=="},
      {{255, 255}, "//8="},
      {{0xFB, 0xFF}, "+/8="},
      {bytes("f"), "Zg=="},
      {bytes("fo"), "Zm8="},
      {bytes("foo"), "Zm9v"},
      {bytes("foob"), "Zm9vYg=="},
      {bytes("fooba"), "Zm9vYmE="},
      {bytes("foobar"), "Zm9vYmFy"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(encode(row.in), row.out);
    auto back = decode(row.out);
    ASSERT_TRUE(back) << row.out << ": " << message(back.error());
    EXPECT_EQ(*back, row.in) << row.out;
  }
}

TEST(Base64, EncodeAppendsToWhatIsThere) {
  std::string out = "png:";
  encode_into(out, bytes("fo"));
  EXPECT_EQ(out, "png:Zm8=");
}

TEST(Base64, EveryByteValueAndEveryTailLengthRoundTrips) {
  std::vector<std::uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
  for (std::size_t n = 0; n <= all.size(); ++n) {
    const std::vector<std::uint8_t> in(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    const std::string text = encode(in);
    ASSERT_EQ(text.size(), encoded_len(n));
    ASSERT_LE(n, decoded_len_estimate(text.size()));
    auto back = decode(text);
    ASSERT_TRUE(back) << n << ": " << message(back.error());
    ASSERT_EQ(*back, in) << n;
  }
}

TEST(Base64, RefusesNonCanonicalTextWithTheFirstFault) {
  struct Row {
    std::string_view text;
    std::string_view error;
  };
  const Row rows[] = {
      // Padding: missing, short, or where it cannot stand.
      {"/w=", "Invalid padding"},
      {"/w", "Invalid padding"},
      {"Zm9vYg", "Invalid padding"},
      {"Zm9vYmE", "Invalid padding"},
      {"====", "Invalid symbol 61, offset 0."},
      {"A===", "Invalid symbol 61, offset 1."},
      {"AAAA=", "Invalid symbol 61, offset 4."},
      {"AAAA==", "Invalid symbol 61, offset 4."},
      // The four bytes before a fifth are a whole group, not the last one.
      {"Zg===", "Invalid symbol 61, offset 2."},
      {"AAA=AAAA", "Invalid symbol 61, offset 3."},
      // A symbol after padding is reported as the first "=".
      {"AA=A", "Invalid symbol 61, offset 2."},
      {"AAAAAA=A", "Invalid symbol 61, offset 6."},
      // Leftover bits of the last symbol.
      {"/x==", "Invalid last symbol 120, offset 1."},
      {"QR==", "Invalid last symbol 82, offset 1."},
      {"AAB=", "Invalid last symbol 66, offset 2."},
      // One symbol cannot make a byte.
      {"AAAAA", "Invalid input length: 5"},
      {"Zm9vYmFyZ", "Invalid input length: 9"},
      // Bytes outside the alphabet, white space and line breaks included.
      {"AAAA\n", "Invalid symbol 10, offset 4."},
      {"Zm9v\r\n", "Invalid symbol 13, offset 4."},
      {"AA AAAAA", "Invalid symbol 32, offset 2."},
      {"Zm9-", "Invalid symbol 45, offset 3."},
      {"Zm9_Zm9v", "Invalid symbol 95, offset 3."},
      {"Zm9vZm9vZm9vZm9vZm9vZm9vZm9vZm9vZm9vZm*v", "Invalid symbol 42, offset 38."},
      // With one byte over a multiple of four, a last byte that is no symbol
      // at all is named before anything earlier.
      {"A@AAAAAA\n", "Invalid symbol 10, offset 8."},
  };
  for (const Row& row : rows) EXPECT_EQ(decoded(row.text), row.error) << "text: " << row.text;
}

TEST(Base64, LastSymbolWithOnlyLeadingBitsSetDecodes) {
  EXPECT_EQ(decoded("AAE="), std::string("\0\x01", 2));
  EXPECT_EQ(decoded("/w=="), "\xFF");
  EXPECT_EQ(decoded(""), "");
}

TEST(Base64, DecodeIntoWritesOnlyTheDecodedBytes) {
  std::vector<std::uint8_t> out(decoded_len_estimate(8), 0xEE);
  auto written = decode_into("Zm9vYg==", out);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, 4u);
  EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "foob");
}

}  // namespace
}  // namespace tavrendol::base
