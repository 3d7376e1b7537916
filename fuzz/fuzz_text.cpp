// Lays arbitrary document strings out over each of the four compiled-in faces,
// at a size and a maximum width taken from the input: shaping, placing and
// line breaking, through the layout cache. A layout must be the same whether
// it comes from the cache or is made afresh, and its measures must be
// numbers.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "base/utf8.hpp"
#include "text/shaper.hpp"

namespace {

using tavrendol::paint::FaceIndex;
using tavrendol::paint::Font;
using tavrendol::paint::Layout;
using tavrendol::text::Shaper;

[[noreturn]] void broken(const char* what, std::string_view text) {
  std::fprintf(stderr, "%s\ntext: %.*s\n", what, static_cast<int>(text.size()), text.data());
  std::abort();
}

// One shaper per face for the whole run, as a session keeps them: the cache
// carries what earlier inputs left in it.
Shaper& shaper(int face) {
  static Shaper shapers[4] = {Shaper(FaceIndex::Roboto), Shaper(FaceIndex::Forum), Shaper(FaceIndex::Iosevka),
                              Shaper(FaceIndex::Excalifont)};
  return shapers[face];
}

void check(const Layout& layout, std::string_view text, float max_width) {
  if (std::isnan(layout.width) || std::isnan(layout.height) || layout.width < 0.0f || layout.height < 0.0f)
    broken("a layout measure that is no size", text);
  if (text.empty() || layout.rows.empty()) return;
  for (const auto& row : layout.rows)
    for (const auto& glyph : row.glyphs)
      if (std::isnan(glyph.x) || std::isnan(glyph.advance)) broken("a glyph placed at no number", text);
  (void)max_width;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two bytes choose the face, the size and the width (and whether a fresh
  // shaper checks the cached one); the rest is the text.
  if (size < 2) return 0;
  const int face = data[0] & 3;
  static constexpr float SIZES[] = {1.0f, 9.5f, 14.0f, 40.0f};
  static constexpr float WIDTHS[] = {std::numeric_limits<float>::infinity(), 0.0f, 1.0f, 30.0f, 120.0f, 400.0f,
                                     -5.0f, std::numeric_limits<float>::quiet_NaN()};
  const float font_size = SIZES[(data[0] >> 2) & 3];
  const float max_width = WIDTHS[(data[1]) & 7];
  std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  // Document strings are UTF-8.
  if (!tavrendol::base::is_valid(text)) return 0;

  const Font font = Font::canvas(font_size);
  Shaper& cached = shaper(face);
  const Layout first = *cached.layout(text, font, max_width);
  const Layout again = *cached.layout(text, font, max_width);
  if (!(first == again) && !std::isnan(max_width)) broken("the cache answers another layout", text);
  // Opening a face costs far more than a layout: one input in 32 (chosen by
  // its second byte, so that a failure repeats) is also laid out by a shaper
  // with an empty cache.
  if ((data[1] & 0xF8) == 0) {
    Shaper fresh(static_cast<FaceIndex>(face));
    const Layout made = *fresh.layout(text, font, max_width);
    if (!(made == first) && !std::isnan(max_width)) broken("a fresh shaper lays the text out otherwise", text);
  }
  check(first, text, max_width);
  return 0;
}
