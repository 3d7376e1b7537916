#pragma once
// The payloads of assets: SVG source as a JSON string, PNG bytes as Base64
// text. Either reads also from an array of byte values (0 to 255, "u8"); a
// JSON text has no byte strings, so these are the only two forms.
//
// The string forms:
//   * SVG: the string's text, escapes resolved, is the payload. Writing
//     refuses bytes that are not UTF-8 (WriteError).
//   * PNG: canonical padded Base64 of the standard alphabet, nothing else
//     (no white space, no missing padding); a refusal is the decoder's text
//     as a custom error placed right after the string. The empty string is
//     the empty payload.
// Any other JSON value fails with the type error naming the reader's
// expectation (payload::Verbatim, payload::Base64).

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "doc/asset.hpp"
#include "doc/json/codec.hpp"
#include "doc/json/write_error.hpp"

namespace tavrendol::doc::json {

namespace payload {

// A string payload taken as it stands.
struct Verbatim {
  static constexpr std::string_view expecting = "a byte string, source text, or a sequence of bytes";
  [[nodiscard]] static bool from_string(Reader& r, std::string_view text, Bytes& out);
};

// A string payload in Base64.
struct Base64 {
  static constexpr std::string_view expecting = "a byte string, base64 text, or a sequence of bytes";
  [[nodiscard]] static bool from_string(Reader& r, std::string_view text, Bytes& out);
};

// A payload from a string (as Expectation reads it) or an array of bytes.
template <class Expectation>
[[nodiscard]] bool read(Reader& r, Bytes& out) {
  const int c = r.peek_whitespace();
  if (c == '"') {
    std::string_view text;
    return r.read_str(text, Expectation::expecting) && Expectation::from_string(r, text, out);
  }
  // The array form: each element an integer from 0 to 255.
  if (c == '[') return Sequence<Codec<std::uint8_t>>::read(r, out);
  if (c < 0) return r.syntax_peek(Syntax::EofWhileParsingValue);
  return r.peek_invalid_type(Expectation::expecting);
}

}  // namespace payload

namespace svg_payload {
// Fails only for bytes that are not UTF-8, writing nothing then.
[[nodiscard]] std::expected<void, WriteError> write(Writer& w, std::span<const std::uint8_t> bytes);
[[nodiscard]] inline bool read(Reader& r, Bytes& out) { return payload::read<payload::Verbatim>(r, out); }
}  // namespace svg_payload

namespace png_payload {
void write(Writer& w, std::span<const std::uint8_t> bytes);
[[nodiscard]] inline bool read(Reader& r, Bytes& out) { return payload::read<payload::Base64>(r, out); }
}  // namespace png_payload

}  // namespace tavrendol::doc::json
