/*
 * Runs a table of byte strings through check() and compares each result with either "ok" or the
 * exact error message. The expected messages tell apart bytes that end inside a character from
 * bytes that can never be valid. Each message gives the index where the valid prefix ends, and for
 * invalid bytes it also gives the length of the bad sequence.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/utf8_check.hpp"

namespace tavrendol::base {
namespace utf8_check_cases {

// Turns success and failure into one string, so each row compares with a single EXPECT_EQ.
std::string checked(std::string_view bytes) {
  auto got = check(bytes);
  return got ? "ok" : got.error().message();
}

TEST(Utf8Check, NamesTheFaultAndTheValidBytesBeforeIt) {
  using namespace std::string_view_literals;
  struct Row {
    std::string_view bytes;
    std::string_view outcome;
  };
  // In "ab\xE2\x82z", E2 82 is a valid start of a 3-byte character that "z" breaks, so the row
  // expects length 2 at index 2. C0, E0 80 and ED A0 can never be valid, so those rows are one
  // byte long. The last row uses sv so that its embedded NUL is counted.
  const Row rows[] = {
      {"", "ok"},
      {"<svg/>", "ok"},
      {"Grüße \u00D7 \u2014 \U0001F600", "ok"},
      {"\xF4\x8F\xBF\xBF", "ok"},
      // The bytes end inside a character.
      {"abc\xC3", "incomplete utf-8 byte sequence from index 3"},
      {"\xE2\x82", "incomplete utf-8 byte sequence from index 0"},
      {"a\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 1"},
      {"\xE0\xA0", "incomplete utf-8 byte sequence from index 0"},
      // Sequences that can never be valid, with their length.
      {"0123456789\xFF", "invalid utf-8 sequence of 1 bytes from index 10"},
      {"\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xC3(", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xE0\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"\xF5\x80\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},
      {"ab\xE2\x82z", "invalid utf-8 sequence of 2 bytes from index 2"},
      {"\xF0\x9F\x98z", "invalid utf-8 sequence of 3 bytes from index 0"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98", "incomplete utf-8 byte sequence from index 5"},
      {"\xC3\xA9\x00\xFE"sv, "invalid utf-8 sequence of 1 bytes from index 3"},
  };
  // PrintToString shows the bytes escaped when a row fails.
  for (const Row& row : rows) EXPECT_EQ(checked(row.bytes), row.outcome) << testing::PrintToString(row.bytes);
}

}  // namespace
}  // namespace tavrendol::base
