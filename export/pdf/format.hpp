#pragma once
// The lexical pieces of a PDF file: numbers, names, literal and hex strings,
// text strings, and Flate-compressed stream data.
//
// Every number goes through `append_number`, so a NaN or an infinity can never
// reach the file (PDF has no syntax for them) and no number is written with an
// exponent, which PDF does not allow either.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "base/float_memo.hpp"

namespace tavrendol::export_::pdf {

// A plain positional decimal: from 0.01 up to a billion rounded to four
// decimals below 100, three below 10 000 and two above (about what a float
// holds there), the shortest form that reads back as the same float
// otherwise; not-a-number and infinities as 0, -0 as 0.
inline constexpr std::size_t MAX_NUMBER_LENGTH = 64;
// Writes at most MAX_NUMBER_LENGTH characters and returns their end.
char* write_number(char* out, float value);
void append_number(std::string& out, float value);
std::string number_text(float value);

// write_number for a writer that meets the same numbers again and again
// (the same outline drawn at many places along one line, the colours and
// widths of every path): the last text written for each of a few hundred
// numbers is kept, and a number met again is copied from it instead of
// formatted anew. What it writes is exactly what write_number writes.
class NumberMemo {
 public:
  char* write(char* out, float value) { return memo_.write(out, value, write_number); }

 private:
  base::FloatTextMemo memo_;
};

void append_int(std::string& out, std::int64_t value);

// A name object: "/" and the bytes, with every byte outside the regular
// printable characters written as #xx.
void append_name(std::string& out, std::string_view name);

// A literal string of raw bytes: ( ) and \ escaped, line ends escaped so that
// readers cannot normalise them.
void append_literal(std::string& out, std::string_view bytes);

// A text string (titles, alternative texts, metadata): the UTF-8 text itself
// when it is ASCII, otherwise UTF-16BE with a byte order mark; written as a
// literal string either way.
void append_text_string(std::string& out, std::string_view utf8);

// <hex digits>.
void append_hex_string(std::string& out, std::span<const std::uint8_t> bytes);

// zlib-framed deflate of the bytes at the given level; the zlib code on failure.
std::expected<std::string, int> deflate(std::string_view bytes, int level);
// The same, appended to `out` (left as it was on failure).
std::expected<void, int> deflate_into(std::string& out, std::string_view bytes, int level);

}  // namespace tavrendol::export_::pdf
