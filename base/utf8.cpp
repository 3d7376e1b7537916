/*
 * Decodes, encodes, counts and trims UTF-8 byte strings. Validity comes from check() in
 * utf8_check: decode validates only the candidate sequence before assembling its bits. trim walks
 * forward with decode, and backward by stepping over up to three continuation bytes. Invalid bytes
 * decode as U+FFFD, which is not white space, so trimming stops at them.
 */
#include "base/utf8.hpp"

#include "base/utf8_check.hpp"

namespace tavrendol::base {

namespace {
// Casting to unsigned char keeps bytes of 0x80 and above from becoming negative.
inline unsigned byte(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
// Continuation bytes have the form 10xxxxxx.
inline bool cont(unsigned b) { return (b & 0xC0) == 0x80; }
}  // namespace

std::optional<std::size_t> first_invalid(std::string_view s) noexcept {
  auto checked = check(s);
  if (checked) return std::nullopt;
  return checked.error().valid_up_to;
}

// i must be less than s.size(), because the first byte is read unchecked.
Decoded decode(std::string_view s, std::size_t i) noexcept {
  unsigned b0 = byte(s, i);
  if (b0 < 0x80) return {static_cast<char32_t>(b0), 1};
  // Anything but a complete, well-formed sequence decodes as one U+FFFD for
  // its first byte, so that walking a text never reads past its end.
  constexpr Decoded replacement{U'\uFFFD', 1};
  // The lead byte gives the length; for example, 0xE2 gives 3.
  std::size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  // C0, C1 and bytes above F4 never start a character, and a sequence that would run past the end
  // is not decoded.
  if (b0 < 0xC2 || b0 > 0xF4 || i + len > s.size()) return replacement;
  // Checking only these len bytes rejects overlong forms and surrogates such as E0 80 80 or ED A0
  // 80.
  if (first_invalid(s.substr(i, len)).has_value()) return replacement;
  // For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
  if (len == 2) return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (byte(s, i + 1) & 0x3F)), 2};
  if (len == 3)
    return {static_cast<char32_t>(((b0 & 0x0F) << 12) | ((byte(s, i + 1) & 0x3F) << 6) | (byte(s, i + 2) & 0x3F)), 3};
  return {static_cast<char32_t>(((b0 & 0x07) << 18) | ((byte(s, i + 1) & 0x3F) << 12) |
                                ((byte(s, i + 2) & 0x3F) << 6) | (byte(s, i + 3) & 0x3F)),
          4};
}

bool is_char_boundary(std::string_view s, std::size_t i) noexcept {
  // Both ends of the text are boundaries, and offsets past the end are not.
  if (i == 0 || i == s.size()) return true;
  if (i > s.size()) return false;
  return !cont(byte(s, i));
}

// For example, 0xE9 is below 0x800, so it becomes C3 A9.
void append(std::string& out, char32_t c) {
  auto u = static_cast<std::uint32_t>(c);
  if (u < 0x80) {
    out.push_back(static_cast<char>(u));
  } else if (u < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (u >> 6)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else if (u < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (u >> 12)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (u >> 18)));
    out.push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
  }
}

std::string encode(char32_t c) {
  std::string out;
  append(out, c);
  return out;
}

std::size_t char_count(std::string_view s) noexcept {
  std::size_t n = 0;
  for (char c : s)
    if (!cont(static_cast<unsigned char>(c))) ++n;
  return n;
}

bool is_white_space(char32_t c) noexcept {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      // U+2000 to U+200A are the spaces of various widths.
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string_view trim(std::string_view s) noexcept {
  std::size_t begin = 0;
  while (begin < s.size()) {
    Decoded d = decode(s, begin);
    if (!is_white_space(d.ch)) break;
    begin += d.length;
  }
  std::size_t end = s.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && cont(byte(s, start))) --start;
    Decoded d = decode(s, start);
    // If the decoded character does not end exactly at end, such as with a stray continuation
    // byte, trimming stops there.
    if (start + d.length != end || !is_white_space(d.ch)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

bool is_blank(std::string_view s) noexcept { return trim(s).empty(); }

}  // namespace tavrendol::base
