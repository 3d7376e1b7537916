/*
 * Checks conversions between grid units of 15 canvas pixels, fixed-point screen values and canvas
 * floats, and the text measures built on them. to_grid rounds halves away from zero, maps NaN to 0
 * and saturates at the int32 range, and first_line splits only at a line feed. The pin label
 * estimates measure a placeholder through the call log fixture's style when the first line is
 * empty. box_rect either scales a measured grid size or estimates one from counts of characters
 * and lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "editor/model/measure.hpp"
#include "editor/model/units.hpp"
#include "editor/tests/call_log.hpp"

namespace tavrendol::editor {
namespace measure_cases {

using geom::Pos2;
using geom::Rect;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

TEST(Units, CanvasToGridRoundsHalvesAwayAndSaturates) {
  // 7.5 is half of a 15 pixel unit, so it rounds away to 1. -22.4 is -1.49 units and rounds to -1.
  // 1e30 lies past INT32_MAX and saturates.
  const struct {
    float canvas;
    std::int32_t grid;
  } cases[] = {
      {7.4f, 0},      {7.5f, 1},          {-7.5f, -1},        {22.5f, 2},
      {-22.4f, -1},   {NaN, 0},           {INF, INT32_MAX},   {-INF, INT32_MIN},
      {1e30f, INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(model::to_grid(c.canvas), c.grid) << c.canvas;
  // snap rounds to whole units and scales back: 22.5 is 1.5 units, giving 2 units or 30 pixels,
  // while -7 is under half a unit and gives 0.
  EXPECT_EQ(model::snap(22.5f), 30.0f);
  EXPECT_EQ(model::snap(-7.0f), 0.0f);
}

TEST(Units, GridAndFixedPointBecomeCanvasRectangles) {
  // The min corner (-2, 3) × 15 gives (-30, 45). The far corner (-2 + 4, 3 + 1) × 15 gives (30,
  // 60).
  EXPECT_EQ(model::to_canvas(geom::GridRect{{-2, 3}, {4, 1}}), (Rect{{-30, 45}, {30, 60}}));
  EXPECT_EQ(model::to_canvas(geom::GridPoint{-1, 2}), (Pos2{-15, 30}));
  // Fixed point: each raw value × 2^-24; the far corner adds the size.
  using doc::FracVal;
  const doc::ScreenRect r{{FracVal{3 << 23}, FracVal{-(1 << 24)}}, {FracVal{10 << 24}, FracVal{1 << 22}}};
  EXPECT_EQ(model::to_rect(r), (Rect{{1.5f, -1.0f}, {11.5f, -0.75f}}));
}

TEST(FirstLine, UpToTheFirstLineFeed) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"sum", "sum"}, {"sum\ncarry", "sum"}, {"\nsum", ""}, {"", ""}, {"a\r\nb", "a\r"},
  };
  // Only '\n' ends the line, so a carriage return before it stays in the result.
  for (const auto& c : cases) EXPECT_EQ(model::first_line(c.text), c.line) << c.text;
}

TEST(PinLabelEstimate, EmptyFirstLineMeasuresThePlaceholder) {
  call_log::StyleFixture f;
  const Rect shape{{0, 0}, {150, 105}};
  // Slot 2 puts the line 120 below the top.
  const Rect name = model::estimate_bbox_for_pin_name(shape, false, 2, "\nsecond", f.style);
  // The first line of "\nsecond" is empty, so the placeholder "Add name" is measured, at the
  // theme's pin size.
  const float w = call_log::CallLog::width_of("Add name", f.theme.pin.size);
  const float h = call_log::CallLog::height_of(f.theme.pin.size);
  // With false the name box starts 7.5 from the shape's left edge and is centred on the line at
  // 120.
  EXPECT_EQ(name, (Rect{{7.5f, 120 - h / 2}, {7.5f + w, 120 + h / 2}}));
  const Rect type = model::estimate_bbox_for_pin_type(shape, true, 2, "", f.style);
  const float tw = call_log::CallLog::width_of("Add type", f.theme.pin_subtitle.size);
  const float th = call_log::CallLog::height_of(f.theme.pin_subtitle.size);
  // With true the type box ends 7.5 inside the right edge, at 142.5, and is centred 15 lower, at
  // 135.
  EXPECT_EQ(type, (Rect{{142.5f - tw, 135 - th / 2}, {142.5f, 135 + th / 2}}));
}

TEST(TextBoxRect, MeasuredOrEstimatedFromCharacters) {
  using model::BoxWidth;
  // The expected estimates are 8 + 9 per column wide and 8 + 19.5 per row tall, so five characters
  // over two lines give 53 × 47. A nonzero width counts 15 pixel units and holds floor((15 × width
  // − 8) / 9) columns, at least one. Width 10 is 150 pixels and 15 columns, so 40 characters take
  // 3 rows.
  const struct {
    const char* name;
    std::optional<geom::GridSize> measured;
    std::string text;
    std::uint32_t width;
    Pos2 origin;
    Rect rect;
  } cases[] = {
      {"measured 3 × 2 at (30, 45)", geom::GridSize{3, 2}, "ignored", 0, {30, 45}, {{30, 45}, {75, 75}}},
      {"two lines of 3 and 5 characters", std::nullopt, "abc\nabcde", 0, {0, 0}, {{0, 0}, {53, 47}}},
      {"CRLF line ends count no character", std::nullopt, "abc\r\nabcde\r\n", 0, {0, 0}, {{0, 0}, {53, 47}}},
      {"empty text: one character wide, one row tall", std::nullopt, "", 0, {0, 0}, {{0, 0}, {17, 27.5f}}},
      {"40 characters at width 10: 15 columns, 3 rows", std::nullopt, std::string(40, 'x'), 10, {0, 0},
       {{0, 0}, {150, 66.5f}}},
      {"characters, not bytes", std::nullopt, "×××", 0, {0, 0}, {{0, 0}, {35, 27.5f}}},
      {"a blank line still takes a row", std::nullopt, "a\n\nb", 0, {0, 0}, {{0, 0}, {17, 66.5f}}},
      {"width 1 still has one column", std::nullopt, "abc", 1, {0, 0}, {{0, 0}, {15, 66.5f}}},
      {"a long line no wider than 132 columns", std::nullopt, std::string(200, 'x'), 0, {0, 0},
       {{0, 0}, {1196, 47}}},
      {"at most 512 rows", std::nullopt, std::string(600 * 132, 'x'), 0, {0, 0}, {{0, 0}, {1196, 9992}}},
  };
  // The caps work out to 8 + 132 × 9 = 1196 wide and 8 + 512 × 19.5 = 9992 tall. A measured size
  // is scaled by 15 from the origin, so 3 × 2 at (30, 45) ends at (75, 75).
  for (const auto& c : cases) {
    EXPECT_EQ(model::box_rect(c.measured, c.text, BoxWidth{c.width}, c.origin), c.rect) << c.name;
  }
}

}  // namespace
}  // namespace tavrendol::editor
