#pragma once
// UTF-8 over byte strings. "Characters" throughout the engine are Unicode
// scalar values, never bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrendol::base {

// The byte offset of the first byte that does not start a valid UTF-8
// sequence, or nothing when the whole text is valid.
std::optional<std::size_t> first_invalid(std::string_view bytes) noexcept;
inline bool is_valid(std::string_view bytes) noexcept { return !first_invalid(bytes).has_value(); }

struct Decoded {
  char32_t ch;
  std::size_t length;  // bytes taken, 1 to 4
};

// Decodes the char that starts at `offset`. A byte that does not start a
// complete, well-formed sequence decodes as U+FFFD of length 1.
Decoded decode(std::string_view text, std::size_t offset) noexcept;

// Whether `offset` is the start of a char (or the end of the text).
bool is_char_boundary(std::string_view text, std::size_t offset) noexcept;

void append(std::string& out, char32_t ch);
std::string encode(char32_t ch);

std::size_t char_count(std::string_view text) noexcept;

// The Unicode White_Space property.
bool is_white_space(char32_t ch) noexcept;

// The text without leading and trailing White_Space chars (invalid bytes are
// never white space).
std::string_view trim(std::string_view text) noexcept;
bool is_blank(std::string_view text) noexcept;

// Calls f(char32_t ch, std::size_t offset) for each char of a valid text.
template <class F>
void for_each_char(std::string_view text, F&& f) {
  for (std::size_t i = 0; i < text.size();) {
    Decoded d = decode(text, i);
    f(d.ch, i);
    i += d.length;
  }
}

}  // namespace tavrendol::base
