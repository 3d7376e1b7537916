/*
 * Tests EditField, the screen-space copy of an EditText request: EditField::of takes every request
 * field but swaps in the given screen rectangle, and covers tells whether a draw op lies under the
 * field.
 */
#include <gtest/gtest.h>

#include <limits>

#include "paint/edit.hpp"

namespace tavrendol::paint {
namespace edit_cases {

using geom::Rect;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Every field gets a distinct non-default value, so a dropped or swapped field shows up in the
// comparisons.
paint::EditText request() {
  paint::EditText e;
  e.key = 0x1234;
  e.text = "Gain";
  e.hint = "Add type";
  e.font = paint::Font::canvas(12.75f);
  e.max_width = 80.0f;
  e.rect = Rect{{1.0f, 2.0f}, {3.0f, 4.0f}};
  e.anchor = {paint::HAlign::End, paint::VAlign::Middle};
  e.multiline = true;
  e.colors = paint::EditorColors{1, 2, 3, 4, 5, 6};
  e.max_len = 32;
  e.extra = paint::ToolValues{0, true, false};
  return e;
}

TEST(EditField, CarriesEveryValueWithTheScreenRectangle) {
  paint::EditText e = request();
  Rect screen{{10.0f, 20.0f}, {30.0f, 40.0f}};
  EditField f = EditField::of(e, screen);
  EXPECT_EQ(f.key, e.key);
  EXPECT_EQ(f.text, "Gain");
  EXPECT_EQ(f.hint, std::optional<std::string>("Add type"));
  EXPECT_EQ(f.font.family.get(), e.font.family.get());  // shared, not copied
  EXPECT_EQ(f.font.size, 12.75f);
  EXPECT_EQ(f.max_width, 80.0f);
  // The rectangle is the screen one passed in, not the request's own rectangle.
  EXPECT_EQ(f.rect, screen);
  EXPECT_EQ(f.anchor, e.anchor);
  EXPECT_TRUE(f.multiline);
  EXPECT_EQ(f.colors, e.colors);
  EXPECT_EQ(f.max_len, 32u);
  EXPECT_EQ(f.extra, e.extra);

  e.hint.reset();
  // An absent hint stays absent rather than becoming an empty string.
  EXPECT_EQ(EditField::of(e, screen).hint, std::nullopt);
}

DrawOp text_at(Rect r) { return paint::Text{paint::Font::canvas(12.0f), "t", r, 0, {}}; }
DrawOp wrapped_at(Rect r) { return paint::WrappedText{paint::Font::canvas(12.0f), "t", r, 0, 50.0f, {}}; }

TEST(EditField, CoversOnlyTextLyingWhollyInside) {
  EditField f = EditField::of(request(), Rect{{0.0f, 0.0f}, {100.0f, 20.0f}});
  struct Case {
    const char* name;
    DrawOp op;
    bool covered;
  } cases[] = {
      {"text inside", text_at({{10, 5}, {50, 15}}), true},
      {"text on the border exactly", text_at({{0, 0}, {100, 20}}), true},
      {"wrapped text inside", wrapped_at({{10, 5}, {50, 15}}), true},
      {"text sticking out", text_at({{10, 5}, {101, 15}}), false},
      {"text above", text_at({{10, -5}, {50, -1}}), false},
      {"NaN text", text_at({{NaN, 5}, {50, 15}}), false},
      {"rectangle inside", paint::Rect{{{10, 5}, {50, 15}}, 1, 0, 0, 0}, false},
      {"rotated text inside", paint::RotatedText{paint::Font::canvas(12.0f), "t", {10, 5}, 0, 0, {}}, false},
      {"segment inside", paint::Segment{{10, 5}, {50, 15}, 1, 0}, false},
  };
  // Only plain and wrapped text count, inclusive of the border; any other op kind, or text with a
  // NaN coordinate, is not covered.
  for (const Case& c : cases) EXPECT_EQ(f.covers(c.op), c.covered) << c.name;
}

TEST(EditField, NaNFieldCoversNothing) {
  EditField f = EditField::of(request(), Rect{{NaN, 0.0f}, {100.0f, 20.0f}});
  // A NaN in the field's own rectangle leaves even text well inside it uncovered.
  EXPECT_FALSE(f.covers(text_at({{10, 5}, {50, 15}})));
}

}  // namespace
}  // namespace tavrendol::paint
