// Reads arbitrary bytes as an image payload: a PNG header, an SVG text (as
// bytes and, when they are UTF-8, as text), and the number and length parsers
// of SVG attributes. A number that parses must be exactly what strtof makes of
// the same text; a size that is given must be positive.

#include <locale.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "base/utf8.hpp"
#include "paint/image.hpp"

namespace {

using namespace tavrendol::paint;

[[noreturn]] void broken(const char* what, std::string_view input) {
  std::fprintf(stderr, "%s\ninput: %.*s\n", what, static_cast<int>(input.size()), input.data());
  std::abort();
}

void positive(const SizeResult& size, std::string_view input) {
  if (size && !(size->x > 0.0f && size->y > 0.0f)) broken("a size that is not positive", input);
}

void number_agrees_with_strtof(std::string_view input) {
  const std::optional<float> got = parse_f32(input);
  (void)parse_length(input);
  if (!got) return;
  static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string text(input);
  char* end = nullptr;
  const float expected = strtof_l(text.c_str(), &end, c_locale);
  if (end != text.c_str() + text.size()) broken("parse_f32 takes a text strtof does not take whole", input);
  if (std::isnan(expected) != std::isnan(*got)) broken("parse_f32 and strtof disagree on NaN", input);
  if (!std::isnan(expected) && std::bit_cast<std::uint32_t>(expected) != std::bit_cast<std::uint32_t>(*got))
    broken("parse_f32 and strtof read different numbers", input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  positive(png_intrinsic_size(bytes), input);
  positive(svg_intrinsic_size(bytes), input);
  if (tavrendol::base::is_valid(input)) positive(svg_intrinsic_size(input), input);
  // Numbers are short; a text without NUL reaches strtof as it is.
  if (size <= 512 && input.find('\0') == std::string_view::npos) number_agrees_with_strtof(input);
  return 0;
}
