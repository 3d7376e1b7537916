#pragma once
// Upper-casing by Unicode's full case mapping: a character may become several
// ("ß" gives "SS", "ŉ" gives "ʼN"). The C library's towupper knows only
// one-to-one mappings and depends on the process locale, so labels never go
// through it. The table is generated from the Unicode character database by
// scripts/gen_upper_case.py; mappings that depend on a language or on the
// surrounding text are not applied.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrendol::base {

// One to three characters.
struct Mapping {
  std::array<char32_t, 3> chars{};
  std::size_t size = 0;
  const char32_t* begin() const noexcept { return chars.data(); }
  const char32_t* end() const noexcept { return chars.data() + size; }
};

// The full upper-case mapping of one character: itself when it has none.
Mapping of(char32_t ch) noexcept;

// The text with its first character replaced by that character's upper-case
// mapping; the rest unchanged. An empty text stays empty, an invalid first
// byte stays as it is.
std::string first_to_upper(std::string_view text);

}  // namespace tavrendol::base
