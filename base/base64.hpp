#pragma once
// Base64 with the standard alphabet (A–Z, a–z, 0–9, "+", "/") and "=" padding.
//
// Encoding always pads. Decoding takes canonical text only: padding exactly
// where it belongs, no white space, and a last symbol whose leftover low bits
// are zero. Nothing is repaired. The text is worked through in groups of four
// symbols; the first fault found is the one reported.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrendol::base {

namespace decode_error {
// A byte outside the alphabet, "=" where padding cannot stand, or a symbol
// after padding (reported as the first "=" and its offset).
struct InvalidByte {
  std::size_t offset = 0;
  std::uint8_t byte = 0;
  friend bool operator==(const InvalidByte&, const InvalidByte&) = default;
};
// The last group holds one symbol; `length` counts the symbols up to it.
struct InvalidLength {
  std::size_t length = 0;
  friend bool operator==(const InvalidLength&, const InvalidLength&) = default;
};
// The last symbol carries a set bit that no output byte takes.
struct InvalidLastSymbol {
  std::size_t offset = 0;
  std::uint8_t byte = 0;
  friend bool operator==(const InvalidLastSymbol&, const InvalidLastSymbol&) = default;
};
// The last group's symbols and "=" signs do not make four.
struct InvalidPadding {
  friend bool operator==(const InvalidPadding&, const InvalidPadding&) = default;
};
}  // namespace decode_error

using DecodeError = std::variant<decode_error::InvalidByte, decode_error::InvalidLength,
                                 decode_error::InvalidLastSymbol, decode_error::InvalidPadding>;

// "Invalid symbol {byte}, offset {offset}.", "Invalid input length: {length}",
// "Invalid last symbol {byte}, offset {offset}.", "Invalid padding".
std::string message(const DecodeError& error);

// The length of the text of n bytes: four symbols for every three bytes or part.
constexpr std::size_t encoded_len(std::size_t n) noexcept { return (n + 2) / 3 * 4; }

// The most bytes a text of n symbols can give: three for every four, a short
// last group counted as four.
constexpr std::size_t decoded_len_estimate(std::size_t n) noexcept { return (n + 3) / 4 * 3; }

// Appends the text of `bytes`.
void encode_into(std::string& out, std::span<const std::uint8_t> bytes);
std::string encode(std::span<const std::uint8_t> bytes);

// Decodes into `out`, which must hold at least decoded_len_estimate(text.size())
// bytes; answers how many it wrote.
std::expected<std::size_t, DecodeError> decode_into(std::string_view text, std::span<std::uint8_t> out);
std::expected<std::vector<std::uint8_t>, DecodeError> decode(std::string_view text);

}  // namespace tavrendol::base
