/*
 * Checks the geometry conversions from raw values. Each `to_*` reader returns the checked value,
 * or an `OutOfExtent` that names the case and the offending number, and each case has one fixed
 * message. It also checks the fixed-point conversions to and from canvas units, the defaults of
 * the document records, and the digest and equality rules of `Asset`.
 */
#include <gtest/gtest.h>

#include <limits>

#include "doc/asset.hpp"
#include "doc/block_model.hpp"
#include "doc/geometry.hpp"

namespace tavrendol::doc {
namespace geometry_cases {

using Case = OutOfExtent::Case;

// Both ends, ±1048576, are accepted. When x and y are both outside, the error carries x: for
// (2000000, -2000001) it names 2000000. The int32 minimum is reported unchanged.
TEST(GridPointFromRaw, AcceptsTheExtentInclusiveAndNamesXBeforeY) {
  struct Row {
    RawGridPoint raw;
    std::optional<OutOfExtent> error;
  } rows[] = {
      {{1048576, -1048576}, {}},
      {{-1048576, 1048576}, {}},
      {{1048577, 0}, OutOfExtent{Case::Coordinate, 1048577}},
      {{-1048577, 0}, OutOfExtent{Case::Coordinate, -1048577}},
      {{0, 1048577}, OutOfExtent{Case::Coordinate, 1048577}},
      {{2000000, -2000001}, OutOfExtent{Case::Coordinate, 2000000}},
      {{std::numeric_limits<std::int32_t>::min(), 0}, OutOfExtent{Case::Coordinate, -2147483648}},
  };
  for (const Row& r : rows) {
    auto got = to_grid_point(r.raw);
    // A row without an error expects the point to carry the raw coordinates unchanged.
    if (!r.error) {
      ASSERT_TRUE(got.has_value()) << r.raw.x << "," << r.raw.y;
      EXPECT_EQ(*got, (GridPoint{r.raw.x, r.raw.y}));
    } else {
      ASSERT_FALSE(got.has_value()) << r.raw.x << "," << r.raw.y;
      EXPECT_EQ(got.error(), *r.error);
    }
  }
}

// When both sides are too large, width is reported first: (2000000, 3000000) names 2000000. The
// largest 32-bit unsigned width comes back unchanged in the error.
TEST(GridSizeFromRaw, NamesTheWidthBeforeTheHeight) {
  EXPECT_EQ(to_grid_size({1048576, 1048576}), (GridSize{1048576, 1048576}));
  EXPECT_EQ(to_grid_size({1048577, 5}).error(), (OutOfExtent{Case::Extent, 1048577}));
  EXPECT_EQ(to_grid_size({3, 2000000}).error(), (OutOfExtent{Case::Extent, 2000000}));
  EXPECT_EQ(to_grid_size({2000000, 3000000}).error(), (OutOfExtent{Case::Extent, 2000000}));
  EXPECT_EQ(to_grid_size({4294967295u, 0}).error(), (OutOfExtent{Case::Extent, 4294967295}));
}

// The side is not checked, so West with offset 1048577 fails on the offset alone.
TEST(PinSlotFromRaw, TestsTheOffsetOnly) {
  EXPECT_EQ(to_pin_slot({PinSide::East, 1048576}), (PinSlot{PinSide::East, 1048576}));
  EXPECT_EQ(to_pin_slot({PinSide::West, 1048577}).error(), (OutOfExtent{Case::Slot, 1048577}));
}

// The bound is inclusive at ±2^48. The int64 minimum is refused and reported as it was given.
TEST(FracValFromRaw, AcceptsPlusMinusTwoToThe48) {
  EXPECT_EQ(to_frac_val(281474976710656), FracVal{281474976710656});
  EXPECT_EQ(to_frac_val(-281474976710656), FracVal{-281474976710656});
  EXPECT_EQ(to_frac_val(281474976710657).error(), (OutOfExtent{Case::FixedPoint, 281474976710657}));
  EXPECT_EQ(to_frac_val(std::numeric_limits<std::int64_t>::min()).error(),
            (OutOfExtent{Case::FixedPoint, std::numeric_limits<std::int64_t>::min()}));
}

// Each case fixes its own wording and shows the bound it breaks. Coordinates and fixed-point
// values show a ± bound, while extents and slots show only the upper one.
TEST(OutOfExtentText, OneFixedTextPerCase) {
  EXPECT_EQ((OutOfExtent{Case::Coordinate, -1048577}).message(),
            "coordinate -1048577 is outside the document extent (±1048576)");
  EXPECT_EQ((OutOfExtent{Case::Extent, 1048577}).message(), "extent 1048577 exceeds the document extent (1048576)");
  EXPECT_EQ((OutOfExtent{Case::Slot, 1048577}).message(), "pin slot 1048577 is outside the document extent (1048576)");
  EXPECT_EQ((OutOfExtent{Case::FixedPoint, -281474976710657}).message(),
            "fixed-point value -281474976710657 is outside the screen range (±281474976710656)");
}

// One canvas unit is 16777216 raw units, so 0.5 gives 8388608. Results beyond int64 clamp to its
// limits, and NaN gives 0.
TEST(FracValCanvas, TruncatesTowardZeroSaturatesAndMapsNaNToZero) {
  struct Row {
    double canvas;
    std::int64_t raw;
  } rows[] = {
      {1.0, 16777216},
      {-1.0, -16777216},
      {0.5, 8388608},
      {1.0 / 3.0, 5592405},    // 5592405.33 truncated
      {-1.0 / 3.0, -5592405},  // toward zero, not down
      {1e30, std::numeric_limits<std::int64_t>::max()},
      {-1e30, std::numeric_limits<std::int64_t>::min()},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {2e7, 335544320000000},  // beyond nothing: the ±2^48 bound is reading's
  };
  for (const Row& r : rows) EXPECT_EQ(FracVal::from_canvas(r.canvas).raw, r.raw) << r.canvas;
  // Going back divides by the same scale: -25165824 / 16777216 = -1.5.
  EXPECT_EQ(FracVal{16777216}.to_canvas(), 1.0f);
  EXPECT_EQ(FracVal{-25165824}.to_canvas(), -1.5f);
  EXPECT_EQ(FracVal{1}.to_canvas_f64(), 1.0 / 16777216.0);
  // A round trip through the double form gives back the same raw value for 123456789.
  EXPECT_EQ(FracVal::from_canvas(FracVal{123456789}.to_canvas_f64()), FracVal{123456789});
}

// Records built with no arguments must carry these defaults.
TEST(RecordDefaults, MatchTheDocumentedDefaults) {
  Pin pin;
  EXPECT_EQ(pin.slot, (PinSlot{PinSide::West, 0}));
  EXPECT_EQ(pin.dir, PinDir::Input);
  Label label;
  EXPECT_EQ(label.side, LabelSide::Top);
  EXPECT_FALSE(label.hidden);
  Block block;
  EXPECT_TRUE(block.icon.is_none());
  EXPECT_EQ(block.role, Role::Accent0);
  // Setting only the icon rectangle's width still leaves the icon empty.
  block.icon.rect.size.w = FracVal{5};
  EXPECT_TRUE(block.icon.is_none());  // a rectangle alone is no icon
  EXPECT_FALSE(Text{}.width.has_value());
  // The numeric values of these enumerators are fixed, so the last accent is 8 and output
  // direction is 2.
  EXPECT_EQ(static_cast<int>(Role::Accent8), 8);
  EXPECT_EQ(static_cast<int>(PinDir::Output), 2);
  EXPECT_EQ(static_cast<int>(LabelSide::Bottom), 2);
  EXPECT_EQ(static_cast<int>(PinSide::East), 1);
}

// Bytes that are the same give the same digest whether the asset is SVG or PNG, yet the two assets
// still compare unequal.
TEST(AssetDigest, TheKindDoesNotEnterTheDigestButEqualityComparesIt) {
  Asset svg = Asset::svg({'<', 's', 'v', 'g', '/', '>'});
  Asset png = Asset::png({'<', 's', 'v', 'g', '/', '>'});
  EXPECT_EQ(svg.hash(), png.hash());
  EXPECT_NE(svg, png);
  EXPECT_EQ(svg, Asset::svg({'<', 's', 'v', 'g', '/', '>'}));
  // BLAKE3 of the empty input.
  EXPECT_EQ(to_string(Asset::png({}).hash()), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
  // Copying an asset shares its byte buffer rather than duplicating it, as the equal pointers
  // show.
  Asset copy = svg;
  EXPECT_EQ(copy.bytes().get(), svg.bytes().get());
}

}  // namespace
}  // namespace tavrendol::doc
