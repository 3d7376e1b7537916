/*
 * Builds the debug texts: double-quoted strings with escapes, durations scaled to a single unit
 * with a trimmed fraction, and lowercase hex of bytes. The escaper and the hex writer share one
 * digit table.
 */
#include "base/debug.hpp"


namespace tavrendol::base {

namespace {
constexpr char HEX_DIGITS[] = "0123456789abcdef";
}  // namespace

std::string debug_string(std::string_view text) {
  std::string out;
  // The two extra bytes are for the quotes; escapes may still make the string grow past this.
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case '\\': out += "\\\\"; continue;
      case '"': out += "\\\""; continue;
      default: break;
    }
    unsigned code = c;
    bool c1 = false;
    // C1 controls arrive as the two bytes C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < text.size()) {
      unsigned char next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        code = next;
        c1 = true;
      }
    }
    if (c < 0x20 || c == 0x7F || c1) {
      // At most 0x9f: one or two digits.
      out += "\\u{";
      if (code >= 0x10) out.push_back(HEX_DIGITS[code >> 4]);
      out.push_back(HEX_DIGITS[code & 0xF]);
      out.push_back('}');
      if (c1) ++i;
      continue;
    }
    out.push_back(static_cast<char>(c));
  }
  out.push_back('"');
  return out;
}

std::string debug_string(std::chrono::nanoseconds duration) {
  // Durations are never negative here; a negative count prints as zero.
  std::uint64_t total = duration.count() > 0 ? static_cast<std::uint64_t>(duration.count()) : 0;
  std::uint64_t secs = total / 1'000'000'000;
  std::uint64_t nanos = total % 1'000'000'000;

  std::uint64_t integer;
  std::uint64_t fraction;
  std::uint64_t divisor;
  std::string_view suffix;
  // The first unit that gives an integer of at least 1 wins. The divisor is the place value of the
  // fraction's first digit: for ms the fraction is in ns out of 1,000,000, so it starts at
  // 100,000.
  if (secs > 0) {
    integer = secs, fraction = nanos, divisor = 100'000'000, suffix = "s";
  } else if (nanos >= 1'000'000) {
    integer = nanos / 1'000'000, fraction = nanos % 1'000'000, divisor = 100'000, suffix = "ms";
  } else if (nanos >= 1'000) {
    integer = nanos / 1'000, fraction = nanos % 1'000, divisor = 100, suffix = "µs";
  } else {
    integer = nanos, fraction = 0, divisor = 1, suffix = "ns";
  }

  std::string out = std::to_string(integer);
  if (fraction > 0) {
    out.push_back('.');
    // Digits stop once the rest is zero, which drops trailing zeros. For example, 1,500,000,000 ns
    // gives 1, then digit 5 with nothing left, so the result is "1.5s".
    while (fraction > 0 && divisor > 0) {
      out.push_back(static_cast<char>('0' + fraction / divisor));
      fraction %= divisor;
      divisor /= 10;
    }
  }
  out += suffix;
  return out;
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
  std::string out(bytes.size() * 2, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = HEX_DIGITS[bytes[i] >> 4];
    out[2 * i + 1] = HEX_DIGITS[bytes[i] & 0xF];
  }
  return out;
}

}  // namespace tavrendol::base
