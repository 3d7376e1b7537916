#include "doc/json/payload.hpp"

#include "base/base64.hpp"
#include "base/utf8_check.hpp"

namespace tavrendol::doc::json {

namespace payload {

bool Verbatim::from_string(Reader&, std::string_view text, Bytes& out) {
  out.assign(text.begin(), text.end());
  return true;
}

bool Base64::from_string(Reader& r, std::string_view text, Bytes& out) {
  // Sized for the longest result; the few bytes of a short last group are
  // cut off after.
  out.resize(base::decoded_len_estimate(text.size()));
  auto written = base::decode_into(text, out);
  if (!written) return r.fail_here(base::message(written.error()));
  out.resize(*written);
  return true;
}

}  // namespace payload

namespace svg_payload {

std::expected<void, WriteError> write(Writer& w, std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (auto valid = base::check(text); !valid) return std::unexpected(WriteError{valid.error()});
  w.string(text);
  return {};
}

}  // namespace svg_payload

namespace png_payload {

void write(Writer& w, std::span<const std::uint8_t> bytes) {
  // Base64 symbols need no escaping.
  w.open_string();
  base::encode_into(w.out(), bytes);
  w.close_string();
}

}  // namespace png_payload

}  // namespace tavrendol::doc::json
