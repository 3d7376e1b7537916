/*
 * Converts 32-byte digests to and from text. to_hex hands off to the base helper, debug_bytes
 * writes unpadded hex bytes inside brackets, and parse_hex reads exactly 64 hex digits of either
 * case into bytes, returning the wrong length or the first bad character as the message text.
 */
#include "doc/hash.hpp"

#include <fmt/format.h>

#include "base/debug.hpp"

namespace tavrendol::doc {

std::string to_hex(const std::array<std::uint8_t, 32>& bytes) { return base::to_hex(bytes); }

std::string debug_bytes(const std::array<std::uint8_t, 32>& bytes) {
  std::string out = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out += ", ";
    // "{:x}" adds no padding, so the byte 0x04 prints as 4.
    fmt::format_to(std::back_inserter(out), "{:x}", bytes[i]);
  }
  out += ']';
  return out;
}

namespace {
int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // -1 marks a non-digit, which parse_hex tests with v < 0.
  return -1;
}
}  // namespace

std::expected<std::array<std::uint8_t, 32>, std::string> parse_hex(std::string_view text) {
  // The length is checked in chars before any digit is read, so a 63-char string fails here even
  // if it also holds a bad character.
  if (text.size() != 64) return std::unexpected(fmt::format("expected 64 hex bytes, received {}", text.size()));
  std::array<std::uint8_t, 32> out{};
  for (std::size_t i = 0; i < 64; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    int v = hex_value(c);
    if (v < 0) {
      if (c < 128) {
        // The char's debug form in single quotes (Rust's char escaping).
        std::string quoted;
        switch (c) {
          case '\t': quoted = "\\t"; break;
          case '\r': quoted = "\\r"; break;
          case '\n': quoted = "\\n"; break;
          case '\0': quoted = "\\0"; break;
          case '\\': quoted = "\\\\"; break;
          case '\'': quoted = "\\'"; break;
          default:
            if (c < 0x20 || c == 0x7F) quoted = fmt::format("\\u{{{:x}}}", c);
            else quoted = std::string(1, static_cast<char>(c));
        }
        return std::unexpected("invalid hex character: '" + quoted + "'");
      }
      // Bytes from 128 up, such as the UTF-8 lead byte 0xc3, are shown as numbers instead of being
      // quoted.
      return std::unexpected(fmt::format("invalid hex character: 0x{:x}", c));
    }
    // An even position sets the high nibble and an odd one ORs in the low: for "a5", 0xa << 4
    // gives 0xa0, then | 5 gives 0xa5.
    if (i % 2 == 0) out[i / 2] = static_cast<std::uint8_t>(v << 4);
    else out[i / 2] |= static_cast<std::uint8_t>(v);
  }
  return out;
}

}  // namespace tavrendol::doc
