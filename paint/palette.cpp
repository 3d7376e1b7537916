/*
 * Turns palette slots into colours: names parse to slots, sixteen 0xRRGGBB numbers build a
 * palette, and `scale` and `tone` share `clamp_byte`, which clamps a float to a byte and truncates
 * it.
 */
#include "paint/palette.hpp"

#include <algorithm>

#include "base/sat.hpp"

namespace tavrendol::paint {
namespace {

// Clamp to the byte range, then truncate toward zero. Written as max then min
// so that NaN falls to 0 through the saturating cast.
std::uint8_t clamp_byte(float v) noexcept { return base::sat_u8(std::min(std::max(0.0f, v), 255.0f)); }

}  // namespace

// A linear search whose index is the slot, since `BASE_NAMES` follows the enum's order; "b00" does
// not match.
std::optional<Base> parse_base(std::string_view text) noexcept {
  for (std::size_t i = 0; i < BASE_NAMES.size(); ++i)
    if (text == BASE_NAMES[i]) return static_cast<Base>(i);
  return std::nullopt;
}

std::uint32_t scale(Rgba8 c, float o) noexcept {
  // Adding 0.5 before truncating rounds to nearest: opacity 0.5 on 255 gives 127.5 + 0.5 = 128.
  auto channel = [o](std::uint8_t k) { return clamp_byte(o * static_cast<float>(k) + 0.5f); };
  return pack(Rgba8{channel(c.r), channel(c.g), channel(c.b), channel(c.a)});
}

Rgba8 tone(Rgba8 c) noexcept {
  float luma = 0.299f * static_cast<float>(c.r) + 0.587f * static_cast<float>(c.g) + 0.114f * static_cast<float>(c.b);
  float l = static_cast<float>(clamp_byte(luma));
  // Red (255,0,0) has luma 76, so red becomes 0.65·76 + 0.35·255 → 138 and green becomes 49; alpha
  // is set opaque.
  auto channel = [l](std::uint8_t k) { return clamp_byte(0.65f * l + 0.35f * static_cast<float>(k)); };
  return Rgba8{channel(c.r), channel(c.g), channel(c.b), 255};
}

Palette Palette::base16(bool dark, const std::array<std::uint32_t, BASE_COUNT>& rgb) noexcept {
  Palette p{.dark = dark};
  for (std::size_t i = 0; i < BASE_COUNT; ++i) {
    std::uint32_t v = rgb[i];
    // Each cast keeps the low byte of the shift: 0x336699 gives red 0x33, green 0x66, blue 0x99.
    p.colors[i] = Rgba8{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                        static_cast<std::uint8_t>(v), 255};
  }
  return p;
}

Palette Palette::toned(bool toned) const noexcept {
  Palette p = *this;
  if (toned)
    for (Rgba8& c : p.colors) c = tone(c);
  return p;
}

}  // namespace tavrendol::paint
