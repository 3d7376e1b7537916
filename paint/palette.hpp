#pragma once
// Palettes: sixteen colours in slots B00 to B0F, and the rule that turns a
// slot and an opacity into a packed RGBA8 colour as late as possible.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrendol::paint {

// A palette slot. Absent (std::nullopt) means no colour.
enum class Base : std::uint8_t { B00, B01, B02, B03, B04, B05, B06, B07, B08, B09, B0A, B0B, B0C, B0D, B0E, B0F };
inline constexpr int BASE_COUNT = 16;

// The slots' text forms, "B00" to "B0F", indexed by slot.
inline constexpr std::array<std::string_view, BASE_COUNT> BASE_NAMES = {
    "B00", "B01", "B02", "B03", "B04", "B05", "B06", "B07", "B08", "B09", "B0A", "B0B", "B0C", "B0D", "B0E", "B0F"};

constexpr std::string_view base_name(Base base) noexcept { return BASE_NAMES[static_cast<std::size_t>(base)]; }
// The exact text form, upper-case hexadecimal digit only.
std::optional<Base> parse_base(std::string_view text) noexcept;

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// Red in the lowest byte, alpha in the highest.
constexpr std::uint32_t pack(Rgba8 c) noexcept {
  return std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 | std::uint32_t{c.a} << 24;
}

// The colour rule: each channel is o × c + 0.5 in 32-bit float, clamped to
// 0..255 and truncated, so the opacity scales alpha as well. Packed.
std::uint32_t scale(Rgba8 colour, float opacity) noexcept;

// One colour toned toward its grey: the look of an old revision.
Rgba8 tone(Rgba8 colour) noexcept;

struct Palette {
  bool dark = true;
  std::array<Rgba8, BASE_COUNT> colors{};

  // From sixteen 0xRRGGBB numbers, each opaque.
  static Palette base16(bool dark, const std::array<std::uint32_t, BASE_COUNT>& rgb) noexcept;

  Rgba8 operator[](Base base) const noexcept { return colors[static_cast<std::size_t>(base)]; }

  // A copy, every colour toned when `toned` is true, exact otherwise.
  Palette toned(bool toned) const noexcept;

  // The packed colour of a slot at an opacity; 0 (no colour) for no slot.
  std::uint32_t resolve(std::optional<Base> base, float opacity) const noexcept {
    return base ? scale((*this)[*base], opacity) : 0;
  }

  friend bool operator==(const Palette&, const Palette&) = default;
};

}  // namespace tavrendol::paint
