/*
 * Scans the bytes once from the start, accepting ASCII bytes singly and multibyte sequences by the
 * length their lead byte sets, and stops at the first fault with the index where its sequence
 * began. Utf8Error::message turns that result into one of two texts.
 */
#include "base/utf8_check.hpp"

#include <fmt/format.h>

namespace tavrendol::base {

std::string Utf8Error::message() const {
  if (error_len) return fmt::format("invalid utf-8 sequence of {} bytes from index {}", *error_len, valid_up_to);
  return fmt::format("incomplete utf-8 byte sequence from index {}", valid_up_to);
}

std::expected<void, Utf8Error> check(std::string_view s) noexcept {
  const std::size_t n = s.size();
  auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i])); };
  auto cont = [](unsigned b) { return (b & 0xC0) == 0x80; };
  std::size_t i = 0;
  while (i < n) {
    const unsigned b0 = byte(i);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    // The first continuation byte's range narrows for the leads whose
    // sequences could otherwise be overlong, surrogates or above U+10FFFF.
    std::size_t len;
    unsigned lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      // Stray continuation bytes 80–BF, the leads C0 and C1, and F5 and above all fail as one-byte
      // faults.
      return std::unexpected(Utf8Error{i, 1});
    }
    // A lead at the very end reports no length, since more bytes could still complete it.
    if (i + 1 >= n) return std::unexpected(Utf8Error{i, std::nullopt});
    const unsigned b1 = byte(i + 1);
    if (b1 < lo || b1 > hi) return std::unexpected(Utf8Error{i, 1});
    for (std::size_t k = 2; k < len; ++k) {
      if (i + k >= n) return std::unexpected(Utf8Error{i, std::nullopt});
      // A bad third byte reports length 2 and a bad fourth reports 3: F0 90 41 gives 2 bytes from
      // the lead.
      if (!cont(byte(i + k))) return std::unexpected(Utf8Error{i, static_cast<std::uint8_t>(k)});
    }
    i += len;
  }
  return {};
}

}  // namespace tavrendol::base
