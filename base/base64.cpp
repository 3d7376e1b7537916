#include "base/base64.hpp"

#include <array>

#include <fmt/format.h>

#include "base/overloaded.hpp"

namespace tavrendol::base {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t PAD = '=';
constexpr std::uint8_t INVALID = 0xFF;

constexpr std::array<std::uint8_t, 256> DECODE = [] {
  std::array<std::uint8_t, 256> t{};
  t.fill(INVALID);
  for (std::uint8_t i = 0; i < 64; ++i) t[static_cast<unsigned char>(ALPHABET[i])] = i;
  return t;
}();

inline std::uint8_t at(std::string_view text, std::size_t i) noexcept { return static_cast<std::uint8_t>(text[i]); }

// The first byte of a group that is not a symbol (padding included).
decode_error::InvalidByte invalid_in_group(std::string_view text, std::size_t start) noexcept {
  for (std::size_t i = start;; ++i) {
    if (DECODE[at(text, i)] == INVALID) return {i, at(text, i)};
  }
}

}  // namespace

std::string message(const DecodeError& error) {
  return std::visit(
      Overloaded{
          [](const decode_error::InvalidByte& e) { return fmt::format("Invalid symbol {}, offset {}.", e.byte, e.offset); },
          [](const decode_error::InvalidLength& e) { return fmt::format("Invalid input length: {}", e.length); },
          [](const decode_error::InvalidLastSymbol& e) {
            return fmt::format("Invalid last symbol {}, offset {}.", e.byte, e.offset);
          },
          [](const decode_error::InvalidPadding&) { return std::string("Invalid padding"); },
      },
      error);
}

void encode_into(std::string& out, std::span<const std::uint8_t> bytes) {
  const std::size_t start = out.size();
  out.resize(start + encoded_len(bytes.size()));
  char* o = out.data() + start;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 3; n -= 3, p += 3, o += 4) {
    const std::uint32_t v = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    o[0] = ALPHABET[v >> 18];
    o[1] = ALPHABET[(v >> 12) & 63];
    o[2] = ALPHABET[(v >> 6) & 63];
    o[3] = ALPHABET[v & 63];
  }
  if (n == 1) {
    o[0] = ALPHABET[p[0] >> 2];
    o[1] = ALPHABET[(p[0] & 3) << 4];
    o[2] = PAD;
    o[3] = PAD;
  } else if (n == 2) {
    const std::uint32_t v = (std::uint32_t{p[0]} << 8) | p[1];
    o[0] = ALPHABET[v >> 10];
    o[1] = ALPHABET[(v >> 4) & 63];
    o[2] = ALPHABET[(v << 2) & 63];
    o[3] = PAD;
  }
}

std::string encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  encode_into(out, bytes);
  return out;
}

std::expected<std::size_t, DecodeError> decode_into(std::string_view text, std::span<std::uint8_t> out) {
  const std::size_t n = text.size();
  const std::size_t rem = n % 4;

  // A lone byte past the last whole group that is no symbol at all (a
  // trailing line break, say) is the likeliest fault: name it first.
  if (rem == 1) {
    const std::uint8_t last = at(text, n - 1);
    if (last != PAD && DECODE[last] == INVALID) return std::unexpected(decode_error::InvalidByte{n - 1, last});
  }

  // Every group but the last holds four symbols and no padding. The last
  // group (whole or not) may hold padding and is read on its own below.
  std::size_t body = n - rem;
  if (rem == 0 && body > 0) body -= 4;
  std::uint8_t* o = out.data();
  for (std::size_t i = 0; i < body; i += 4, o += 3) {
    const std::uint8_t a = DECODE[at(text, i)];
    const std::uint8_t b = DECODE[at(text, i + 1)];
    const std::uint8_t c = DECODE[at(text, i + 2)];
    const std::uint8_t d = DECODE[at(text, i + 3)];
    if (((a | b | c | d) & 0xC0) != 0) {
      return std::unexpected(invalid_in_group(text, i));
    }
    const std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
    o[0] = static_cast<std::uint8_t>(v >> 16);
    o[1] = static_cast<std::uint8_t>(v >> 8);
    o[2] = static_cast<std::uint8_t>(v);
  }

  // The last group: up to four symbols, then padding.
  std::uint8_t morsels[4] = {};
  std::size_t symbols = 0;
  std::size_t pads = 0;
  std::size_t first_pad = 0;
  std::uint8_t last_symbol = 0;
  for (std::size_t i = body; i < n; ++i) {
    const std::uint8_t b = at(text, i);
    if (b == PAD) {
      // Padding cannot stand in the first two places of a group.
      if (i - body < 2) return std::unexpected(decode_error::InvalidByte{i, b});
      if (pads == 0) first_pad = i;
      ++pads;
      continue;
    }
    if (pads > 0) return std::unexpected(decode_error::InvalidByte{first_pad, PAD});
    const std::uint8_t m = DECODE[b];
    if (m == INVALID) return std::unexpected(decode_error::InvalidByte{i, b});
    last_symbol = b;
    morsels[symbols++] = m;
  }
  if (n > 0 && symbols < 2) return std::unexpected(decode_error::InvalidLength{body + symbols});
  if ((symbols + pads) % 4 != 0) return std::unexpected(decode_error::InvalidPadding{});

  const std::uint32_t v = (std::uint32_t{morsels[0]} << 26) | (std::uint32_t{morsels[1]} << 20) |
                          (std::uint32_t{morsels[2]} << 14) | (std::uint32_t{morsels[3]} << 8);
  const std::size_t tail = symbols * 6 / 8;
  // The bits below the whole output bytes must be zero: otherwise two texts
  // would decode to the same bytes.
  const std::uint32_t leftover = tail == 0 ? v : v & (~std::uint32_t{0} >> (tail * 8));
  if (leftover != 0) return std::unexpected(decode_error::InvalidLastSymbol{body + symbols - 1, last_symbol});
  for (std::size_t k = 0; k < tail; ++k) o[k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
  return static_cast<std::size_t>(o - out.data()) + tail;
}

std::expected<std::vector<std::uint8_t>, DecodeError> decode(std::string_view text) {
  std::vector<std::uint8_t> out(decoded_len_estimate(text.size()));
  auto written = decode_into(text, out);
  if (!written) return std::unexpected(written.error());
  out.resize(*written);
  return out;
}

}  // namespace tavrendol::base
