/*
 * Table-driven checks pin down the geometry helpers at their edges: remap bounds and empty ranges,
 * pin-row thresholds, grid rounding and saturation, half-open intersection in both argument
 * orders, the strict radius test and the text forms. NaN and infinities run through most tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "geom/bounded.hpp"
#include "geom/grid.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "geom/remap.hpp"

namespace tavrendol::geom {
namespace geometry_helpers_cases {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

TEST(RemapClamp, ClampsOutsideAndInterpolatesInside) {
  struct Case {
    float x, lo, hi, a, b, want;
  } cases[] = {
      {0.5f, 0.0f, 1.0f, 10.0f, 20.0f, 15.0f},
      {-1.0f, 0.0f, 1.0f, 10.0f, 20.0f, 10.0f},
      {2.0f, 0.0f, 1.0f, 10.0f, 20.0f, 20.0f},
      {0.0f, 0.0f, 1.0f, 10.0f, 20.0f, 10.0f},   // x on lo
      {1.0f, 0.0f, 1.0f, 10.0f, 20.0f, 20.0f},   // x on hi
      {0.25f, 1.0f, 0.0f, 10.0f, 20.0f, 17.5f},  // reversed bounds swap their ends too
      {3.0f, 3.0f, 3.0f, 10.0f, 20.0f, 10.0f},   // empty range: a at or below
      {3.5f, 3.0f, 3.0f, 10.0f, 20.0f, 20.0f},   // and b above, without dividing
  };
  // The reversed case becomes lo 0, hi 1, a 20, b 10 after the swap, so t = 0.25 gives 15 + 2.5 =
  // 17.5; these inputs compute exactly, which lets plain equality stand.
  for (const Case& c : cases) {
    EXPECT_EQ(remap_clamp(c.x, c.lo, c.hi, c.a, c.b), c.want) << c.x << " in " << c.lo << ".." << c.hi;
  }
  // NaN also slips past the t >= 1 guard, so the blend itself returns NaN.
  EXPECT_TRUE(std::isnan(remap_clamp(nan, 0.0f, 1.0f, 10.0f, 20.0f)));
}

TEST(MaxPinSlot, CountsRowsFortyFiveApartAndNeverGoesNegative) {
  struct Case {
    float height;
    std::int32_t want;
  } cases[] = {
      {120.0f, 1}, {105.0f, 1}, {104.9f, 0}, {60.0f, 0}, {0.0f, 0}, {-1000.0f, 0},
      {nan, 0},    {inf, 2147483647},         {-inf, 0}, {150.0f, 2},
  };
  // 105 is the first height with a second row: 45 / 45 floors to 1, while 104.9 floors to 0;
  // infinity saturates to the largest int32.
  for (const Case& c : cases) EXPECT_EQ(geom::max_pin_slot(c.height), c.want) << c.height;
}

TEST(GridRectBridge, RoundsHalvesAwayFromZeroAndOrdersCorners) {
  struct Case {
    float x0, y0, x1, y1;
    GridRect want;
  } cases[] = {
      {22.5f, 0.0f, -7.5f, 30.0f, {{-1, 0}, {3, 2}}},
      {-7.5f, 30.0f, 22.5f, 0.0f, {{-1, 0}, {3, 2}}},
      {7.4f, 7.5f, 7.4f, 7.5f, {{0, 1}, {0, 0}}},
      {0.0f, 0.0f, 120.0f, 120.0f, {{0, 0}, {8, 8}}},
      // NaN gives 0 and the far ends saturate.
      {nan, 0.0f, inf, -inf, {{0, std::numeric_limits<std::int32_t>::min()}, {2147483647u, 2147483648u}}},
  };
  // In the first case 22.5 / 15 = 1.5 rounds to 2 and -7.5 / 15 = -0.5 to -1, spanning x from -1
  // to 2, width 3; in the last, the height 0 − INT32_MIN = 2147483648 fits only because sizes are
  // unsigned.
  for (const Case& c : cases) {
    EXPECT_EQ(bridge::grid_rect(c.x0, c.y0, c.x1, c.y1), c.want) << c.x0 << "," << c.y0 << " " << c.x1 << ","
                                                                         << c.y1;
  }
}

TEST(GridRectFromTwoPos, SpansPointsInEitherOrderWithoutAddingACell) {
  struct Case {
    std::int32_t x0, y0, x1, y1;
    GridRect want;
  } cases[] = {
      {5, 1, 2, 3, {{2, 1}, {3, 2}}},
      {2, 3, 5, 1, {{2, 1}, {3, 2}}},
      {4, 4, 4, 4, {{4, 4}, {0, 0}}},
      {-3, 2, 3, -2, {{-3, -2}, {6, 4}}},
      // Far beyond the document extent the difference still fits the size.
      {std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max(), 0,
       {{std::numeric_limits<std::int32_t>::min(), 0}, {4294967295u, 0}}},
  };
  // The last difference, 2^32 − 1, exceeds int32 but is taken in 64 bits and fits the unsigned
  // width.
  for (const Case& c : cases) EXPECT_EQ(GridRect::from_two_pos(c.x0, c.y0, c.x1, c.y1), c.want);
}

TEST(GridRectIntersection, IsHalfOpenAndSymmetric) {
  const GridRect a{{0, 0}, {4, 4}};
  struct Case {
    const char* what;
    GridRect b;
    std::optional<GridRect> want;
  } cases[] = {
      {"shared edge", {{4, 0}, {4, 4}}, std::nullopt},
      {"shared corner", {{4, 4}, {4, 4}}, std::nullopt},
      {"apart", {{10, 10}, {1, 1}}, std::nullopt},
      {"overlap", {{2, 2}, {4, 4}}, GridRect{{2, 2}, {2, 2}}},
      {"inside", {{1, 1}, {2, 2}}, GridRect{{1, 1}, {2, 2}}},
      {"same", a, a},
      {"zero width strictly inside", {{2, -1}, {0, 3}}, GridRect{{2, 0}, {0, 2}}},
      {"zero width on the left edge", {{0, 1}, {0, 2}}, std::nullopt},
      {"zero width on the right edge", {{4, 1}, {0, 2}}, std::nullopt},
      {"negative coordinates", {{-2, -2}, {3, 3}}, GridRect{{0, 0}, {1, 1}}},
  };
  // A zero-width rectangle overlaps only strictly inside: at x = 0 the test 0 < 0 fails, and at x
  // = 4 the test 4 < 4 fails.
  for (const Case& c : cases) {
    EXPECT_EQ(a.intersection(c.b), c.want) << c.what;
    EXPECT_EQ(c.b.intersection(a), c.want) << c.what << " (swapped)";
  }
}

TEST(BoundedWithin, IsStrictAndFalseForNaN) {
  Bounded<WorldPxBounds> r{13.5f};
  // 13.5 is exactly representable, so the distance equals the radius and the point lands outside.
  EXPECT_FALSE(r.within({0, 0}, {13.5f, 0}));
  EXPECT_TRUE(r.within({0, 0}, {13.4f, 0}));
  EXPECT_TRUE(r.within({10, 10}, {10, 10}));
  EXPECT_FALSE(r.within({0, 0}, {nan, 0}));
  EXPECT_FALSE(Bounded<WorldPxBounds>{nan}.within({0, 0}, {0, 0}));
  EXPECT_TRUE(Bounded<WorldPxBounds>{15.0f}.within({0, 0}, {9.0f, 11.9f}));   // hypot ≈ 14.92
  EXPECT_FALSE(Bounded<WorldPxBounds>{15.0f}.within({0, 0}, {9.0f, 12.0f}));  // exactly 15
}

TEST(GeometryTextForms, OneDecimalByDefaultAndTheCallersPrecision) {
  EXPECT_EQ(to_string(Pos2{1, 2.5f}), "[1.0 2.5]");
  EXPECT_EQ(to_string(Pos2{1, 2.5f}, 3), "[1.000 2.500]");
  EXPECT_EQ(to_string(Vec2{1, 2.5f}), to_string(Pos2{1, 2.5f}));
  // -0.25 at precision 0 prints -0: the sign survives rounding to zero.
  EXPECT_EQ(to_string(Vec2{-0.25f, 100}, 0), "[-0 100]");
  EXPECT_EQ(to_string(Rect{{0, 0}, {10, 20}}), "[[0.0 0.0] - [10.0 20.0]]");
  EXPECT_EQ(to_string(Rect{{0, 0}, {10, 20}}, 2), "[[0.00 0.00] - [10.00 20.00]]");
  EXPECT_EQ(fmt::format("{}", Pos2{1, 2.5f}), "[1.0 2.5]");
  EXPECT_EQ(fmt::format("{:.3}", Vec2{1, 2.5f}), "[1.000 2.500]");
  EXPECT_EQ(fmt::format("{:.0}", Rect{{0, 0}, {10, 20}}), "[[0 0] - [10 20]]");
  // inf comes straight from fmt's fixed format, while NaN takes the special case.
  EXPECT_EQ(to_string(Pos2{nan, inf}), "[NaN inf]");
}

}  // namespace
}  // namespace tavrendol::geom
