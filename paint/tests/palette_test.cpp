/*
 * Checks the colour layer. scale() multiplies each channel of an Rgba8 by an opacity, clamps it to
 * 0–255 and packs the result into one 32-bit word with red in the lowest byte. A Palette resolves
 * an optional slot through that rule. Slot names round-trip through base_name and parse_base,
 * base16() builds opaque palettes from 24-bit values, and tone() pulls a colour toward grey.
 * Scheme::of hands out six schemes, each of which builds a light and a dark palette.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "paint/palette.hpp"
#include "paint/scheme.hpp"
#include "paint/theme.hpp"

namespace tavrendol::paint {
namespace palette_cases {

// A NaN opacity must pack to zero, as a negative opacity does, rather than to an undefined channel
// value.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Reading the packed word from its high byte down gives alpha, blue, green and red. So {1, 2, 3,
// 4} at full opacity becomes 0x04030201, and alpha is scaled like the other three channels.
TEST(Palette, ColourRuleScalesEveryChannelAndPacksRedLowest) {
  const Rgba8 blue{0x82, 0xAA, 0xFF, 0xFF};
  struct Case {
    Rgba8 colour;
    float opacity;
    std::uint32_t packed;
  } cases[] = {
      {blue, 0.5f, 0x80805541},   // 65.5 → 65, 85.5 → 85, 128 → 128, 128 → 128
      {blue, 1.0f, 0xFFFFAA82},
      {blue, 0.0f, 0x00000000},   // 0 + 0.5 truncates to 0
      {blue, 2.0f, 0xFFFFFFFF},   // saturates at 255
      {blue, -1.0f, 0x00000000},  // negative clamps to 0
      {blue, NaN, 0x00000000},
      {{1, 2, 3, 4}, 1.0f, 0x04030201},
  };
  // The opacity is streamed into the failure message so that a failing row names itself.
  for (const Case& c : cases) EXPECT_EQ(scale(c.colour, c.opacity), c.packed) << c.opacity;
}

TEST(Palette, AbsentSlotResolvesToNoColourWhateverTheOpacity) {
  Palette p = paint::default_palette();
  // An opacity of 7 would saturate a real colour, yet a missing slot still yields 0.
  for (float o : {0.0f, 0.5f, 1.0f, 7.0f}) EXPECT_EQ(p.resolve(std::nullopt, o), 0u);
  EXPECT_EQ(p.resolve(Base::B0D, 0.5f), 0x80805541u);  // B0D is 82aaff
}

// A valid name is "B0" followed by one upper-case hex digit. Lower case, any other length, a
// leading space, a non-hex digit and the out-of-range "B10" are all refused.
TEST(Palette, SlotNamesAreExactUpperCaseHex) {
  for (int i = 0; i < BASE_COUNT; ++i) {
    Base b = static_cast<Base>(i);
    EXPECT_EQ(parse_base(base_name(b)), b);
  }
  EXPECT_EQ(base_name(Base::B0A), "B0A");
  for (std::string_view bad : {"b00", "B0a", "B10", "B0", "B000", "", " B00", "B0G"})
    EXPECT_EQ(parse_base(bad), std::nullopt) << bad;
}

// Each 0xRRGGBB entry is split into three bytes and given alpha 255. Slots left at zero become
// opaque black, and the dark flag passes straight through.
TEST(Palette, Base16MakesOpaqueColours) {
  std::array<std::uint32_t, BASE_COUNT> rgb{};
  rgb[0] = 0x123456;
  rgb[15] = 0xFFFFFF;
  Palette p = Palette::base16(false, rgb);
  EXPECT_FALSE(p.dark);
  EXPECT_EQ(p[Base::B00], (Rgba8{0x12, 0x34, 0x56, 255}));
  EXPECT_EQ(p[Base::B01], (Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(p[Base::B0F], (Rgba8{255, 255, 255, 255}));
}

// Whatever the input alpha, even 0 or 10, the toned colour is opaque. Pure black and pure white
// keep their channels.
TEST(Palette, ToningMovesTowardGreyAndMakesOpaque) {
  struct Case {
    Rgba8 in;
    Rgba8 out;
  } cases[] = {
      {{34, 36, 54, 255}, {35, 36, 42, 255}},     // the default B00
      {{255, 117, 127, 255}, {192, 144, 147, 255}},  // the default B08, grey level 159
      {{0, 0, 0, 0}, {0, 0, 0, 255}},
      {{255, 255, 255, 10}, {255, 255, 255, 255}},  // white stays white, made opaque
  };
  // The four channels are compared one at a time, so a failure names the channel that differs.
  for (const Case& c : cases) {
    Rgba8 t = tone(c.in);
    EXPECT_EQ(t.a, c.out.a);
    EXPECT_EQ(t.r, c.out.r);
    EXPECT_EQ(t.g, c.out.g);
    EXPECT_EQ(t.b, c.out.b);
  }
}

// toned(false) must return an exact copy, including a translucent alpha. toned(true) tones every
// slot: B00 matches the tone() row above, B03 becomes opaque and the dark flag is kept.
TEST(Palette, TonedCopyIsExactWithoutTheFlag) {
  Palette p = paint::default_palette();
  p.colors[3].a = 17;  // even a translucent colour stays as it is
  EXPECT_EQ(p.toned(false), p);
  Palette t = p.toned(true);
  EXPECT_EQ(t[Base::B00], (Rgba8{35, 36, 42, 255}));
  EXPECT_EQ(t[Base::B03].a, 255);
  EXPECT_EQ(t.dark, p.dark);
}

}  // namespace
}  // namespace tavrendol::paint

namespace tavrendol::paint {
namespace palette_cases {

using paint::Base;
using paint::Rgba8;

// For each scheme index 0–5, both variants are built, the dark flag is checked to be set as asked,
// and one slot per variant is spot-checked.
TEST(Scheme, SixSchemesInTwoVariants) {
  struct Case {
    int scheme;
    bool dark;
    Base slot;
    Rgba8 colour;
  } cases[] = {
      {0, false, Base::B00, {0xef, 0xf1, 0xf5, 255}}, {0, true, Base::B0D, {0x89, 0xb4, 0xfa, 255}},
      {1, false, Base::B07, {0x28, 0x28, 0x28, 255}}, {1, true, Base::B0F, {0xd6, 0x5d, 0x0e, 255}},
      {2, false, Base::B0E, {0xea, 0x9d, 0x34, 255}}, {2, true, Base::B00, {0x19, 0x17, 0x24, 255}},
      {3, false, Base::B0B, {0x8d, 0xa1, 0x01, 255}}, {3, true, Base::B08, {0xe6, 0x7e, 0x80, 255}},
      {4, false, Base::B05, {0x5c, 0x61, 0x66, 255}}, {4, true, Base::B00, {0x0b, 0x0e, 0x14, 255}},
      {5, false, Base::B0A, {0x16, 0x67, 0x75, 255}}, {5, true, Base::B0F, {0xf7, 0x76, 0x8e, 255}},
  };
  for (const Case& c : cases) {
    // Dereferencing the optional is valid here only because indexes 0 to 5 all exist, as the next
    // test asserts.
    paint::Palette p = Scheme::of(c.scheme)->palette(c.dark);
    EXPECT_EQ(p.dark, c.dark);
    EXPECT_EQ(p[c.slot], c.colour) << c.scheme << " " << c.dark;
  }
}

// Only indexes 0 to 5 give a scheme, and index() returns the number it was made from.
TEST(Scheme, OnlySixIndexes) {
  EXPECT_EQ(Scheme::of(0)->index(), 0);
  EXPECT_EQ(Scheme::of(5)->index(), 5);
  EXPECT_EQ(Scheme::of(6), std::nullopt);
  EXPECT_EQ(Scheme::of(-1), std::nullopt);
}

}  // namespace
}  // namespace tavrendol::paint
