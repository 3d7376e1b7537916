/*
 * Tests Extent, a renderer that draws nothing and instead grows a world-space Bounds box from each
 * shape, text and image handed to it, and tests Bounds itself. The fixture's recording zooms by 2
 * with a far pan, so matching world numbers show that the screen transform is undone. Text is
 * measured through FakeLayout, where a char is half the font size wide and a row is 1.25 sizes
 * high.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "paint/extent.hpp"
#include "paint/tests/fake_layout.hpp"

namespace tavrendol::paint {
namespace extent_cases {

using geom::Pos2;
using geom::Rect;
using paint::Anchor;
using paint::Fill;
using paint::HAlign;
using paint::Stroke;
using paint::VAlign;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Members are built in declaration order and each is constructed from the one above it, so this
// order must hold.
struct Fixture {
  testing::FakeLayout layout;
  // Zoom 2 and a far pan: the extent must come out in world units all the same.
  paint::Recording recording{layout,
                              paint::Vantage{{-300.0f, 70.0f}, 2.0f},
                              Pos2{100.0f, 50.0f},
                              paint::default_palette(),
                              paint::Tick{},
                              std::make_shared<paint::Cell<paint::Easing>>(),
                              std::nullopt};
  Extent extent{recording};
};

// A circle of radius 10 with stroke 2 reaches 11, half the stroke out; a rectangle grows by half
// its stroke whatever its corner radius, while polylines, segments and polygons count only their
// points.
TEST(Extent, ShapesGrowTheBoxByTheirStrokes) {
  struct Case {
    const char* name;
    void (*draw)(Extent&);
    Rect box;
  } cases[] = {
      {"circle with its stroke",
       [](Extent& e) { e.circle({0.0f, 0.0f}, 10.0f, Fill{}, Stroke{2.0f, 1.0f, std::nullopt}); },
       {{-11.0f, -11.0f}, {11.0f, 11.0f}}},
      {"rectangle without stroke, exactly its corners",
       [](Extent& e) { e.rect(Rect{{1.0f, 2.0f}, {3.0f, 5.0f}}, 9.0f, Fill{}, Stroke{0.0f, 1.0f, std::nullopt}); },
       {{1.0f, 2.0f}, {3.0f, 5.0f}}},
      {"rectangle stroke adds half its width",
       [](Extent& e) { e.rect(Rect{{1.0f, 2.0f}, {3.0f, 5.0f}}, 0.0f, Fill{}, Stroke{4.0f, 1.0f, std::nullopt}); },
       {{-1.0f, 0.0f}, {5.0f, 7.0f}}},
      {"polyline by its points only",
       [](Extent& e) { e.line(std::vector<Pos2>{{0.0f, 0.0f}, {30.0f, 15.0f}, {-5.0f, 2.0f}}, Stroke{8.0f, 1.0f, std::nullopt}); },
       {{-5.0f, 0.0f}, {30.0f, 15.0f}}},
      {"segment by its end points",
       [](Extent& e) { e.line_segment({4.0f, 9.0f}, {-2.0f, 3.0f}, Stroke{8.0f, 1.0f, std::nullopt}); },
       {{-2.0f, 3.0f}, {4.0f, 9.0f}}},
      {"polygon by its points",
       [](Extent& e) {
         e.add_convex_polygon(std::vector<Pos2>{{0.0f, 0.0f}, {2.0f, 0.0f}, {1.0f, -3.0f}}, Fill{},
                              Stroke{6.0f, 1.0f, std::nullopt});
       },
       {{0.0f, -3.0f}, {2.0f, 0.0f}}},
      {"several shapes together",
       [](Extent& e) {
         e.circle({100.0f, 100.0f}, 1.0f, Fill{}, Stroke{});
         e.line_segment({-50.0f, 0.0f}, {0.0f, 0.0f}, Stroke{});
       },
       {{-50.0f, 0.0f}, {101.0f, 101.0f}}},
  };
  // A fresh fixture per case keeps boxes from earlier cases out of the result.
  for (const Case& c : cases) {
    Fixture f;
    c.draw(f.extent);
    EXPECT_EQ(f.extent.bounds().rect(), c.box) << c.name;
  }
}

TEST(Extent, NothingDrawnLeavesTheBoxAbsent) {
  Fixture f;
  // Empty point lists add nothing to the box.
  f.extent.line({}, Stroke{});
  f.extent.add_convex_polygon({}, Fill{}, Stroke{});
  EXPECT_FALSE(f.extent.bounds().present());
  EXPECT_EQ(f.extent.bounds().rect(), std::nullopt);
}

TEST(Extent, EmptyTextsLeaveTheBoxAbsent) {
  Fixture f;
  paint::Font font = paint::Font::canvas(12.0f);
  // Empty strings add no box, yet the text call still returns a row of width 0 and height 1.25 ×
  // 12 = 15.
  Rect r = f.extent.text({10.0f, 10.0f}, {}, "", font, Fill{});
  f.extent.text_wrapped({10.0f, 10.0f}, {}, "", font, 50.0f, Fill{});
  f.extent.rotated_text({10.0f, 10.0f}, {}, "", font, Fill{}, 1.0f);
  EXPECT_FALSE(f.extent.bounds().present());
  // The empty text still answers its one-line box.
  EXPECT_EQ(r, (Rect{{10.0f, 10.0f}, {10.0f, 25.0f}}));
}

TEST(Extent, TextBoxIsAnchoredInWorldUnits) {
  Fixture f;
  // "abcd" at font 12: 24 × 15 world units, centred on (0, 0).
  Rect r = f.extent.text({0.0f, 0.0f}, {HAlign::Centre, VAlign::Middle}, "abcd", paint::Font::canvas(12.0f), Fill{});
  EXPECT_EQ(r, (Rect{{-12.0f, -7.5f}, {12.0f, 7.5f}}));
  EXPECT_EQ(f.extent.bounds().rect(), r);
  // Laid out through the recording, at its screen scale.
  EXPECT_EQ(f.layout.calls.at(0).size, 24.0f);
  // Measuring records no draw ops.
  EXPECT_TRUE(f.recording.ops().empty());
}

TEST(Extent, WrappedTextGrowsByItsWrappedBox) {
  Fixture f;
  Rect r = f.extent.text_wrapped({0.0f, 0.0f}, {HAlign::End, VAlign::Bottom}, "abcd", paint::Font::canvas(12.0f),
                                 12.0f, Fill{});
  // At width 12 two chars of 6 fit per row, so "abcd" takes two rows, 12 × 30, ending at the
  // anchor point for End and Bottom.
  EXPECT_EQ(r, (Rect{{-12.0f, -30.0f}, {0.0f, 0.0f}}));
  EXPECT_EQ(f.extent.bounds().rect(), r);
}

TEST(Extent, RotatedTextGrowsByItsUnturnedSizeFromThePosition) {
  Fixture f;
  f.extent.rotated_text({5.0f, 5.0f}, {HAlign::Centre, VAlign::Middle}, "abc", paint::Font::canvas(12.0f), Fill{},
                        1.5707964f);
  // "abc" is 18 × 15; the box starts at the position itself, ignoring both the centring anchor and
  // the quarter turn.
  EXPECT_EQ(f.extent.bounds().rect(), (Rect{{5.0f, 5.0f}, {23.0f, 20.0f}}));
}

TEST(Extent, ImagesCountOnlyWithAnIntrinsicSize) {
  Fixture f;
  Rect dest{{0.0f, 0.0f}, {40.0f, 30.0f}};
  f.extent.draw_image(dest, doc::Asset::png({1, 2, 3}));
  // This PNG payload has no readable header, so it has no intrinsic size and adds nothing.
  EXPECT_FALSE(f.extent.bounds().present());
  std::string svg = "<svg width='4' height='3'/>";
  f.extent.draw_image(dest, doc::Asset::svg({svg.begin(), svg.end()}));
  // A sized SVG adds the destination rectangle, not its own 4 × 3.
  EXPECT_EQ(f.extent.bounds().rect(), dest);
}

TEST(Extent, SizesAreForwardedToTheRecording) {
  Fixture f;
  EXPECT_EQ(f.extent.text_size("abc", paint::Font::canvas(12.0f)), (geom::Vec2{18.0f, 15.0f}));
  // At width 6 each char takes its own row: 3 rows × 15 = 45 high.
  EXPECT_EQ(f.extent.text_size_wrapped("abc", paint::Font::canvas(12.0f), 6.0f), (geom::Vec2{6.0f, 45.0f}));
}

// The measurer lays rows out through its recording, in world units, and never
// animates: hover effects are measured at rest.
TEST(Extent, RowsComeFromTheRecordingAndThereIsNoAnimator) {
  Fixture f;
  paint::Renderer& any = f.extent;
  EXPECT_EQ(any.animator(), nullptr);
  std::optional<paint::Layout> rows = any.text_rows("abc", paint::Font::canvas(12.0f), 12.0f);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows, f.recording.text_rows("abc", paint::Font::canvas(12.0f), 12.0f));
  // At width 12, two chars of 6 fit per row, so "abc" needs two rows.
  EXPECT_EQ(rows->rows.size(), 2u);
  EXPECT_FLOAT_EQ(rows->width, 12.0f);
  EXPECT_FALSE(f.extent.bounds().present());
}

TEST(Bounds, NaNNeverReplacesANumber) {
  Bounds b;
  b.point(NaN, 1.0f);
  b.point(2.0f, NaN);
  b.point(-1.0f, 5.0f);
  // Each NaN is dropped per axis: x comes from 2 and −1, y from 1 and 5.
  EXPECT_EQ(b.rect(), (Rect{{-1.0f, 1.0f}, {2.0f, 5.0f}}));
  b.add(Rect{{NaN, NaN}, {NaN, NaN}});
  EXPECT_EQ(b.rect(), (Rect{{-1.0f, 1.0f}, {2.0f, 5.0f}}));
}

TEST(Bounds, AbsentBoxTakesARectangleUnchanged) {
  Bounds b;
  b.add(Rect{{3.0f, 4.0f}, {1.0f, 2.0f}});  // even one given the wrong way round
  // No sorting of the corners happens on the first add.
  EXPECT_EQ(b.rect(), (Rect{{3.0f, 4.0f}, {1.0f, 2.0f}}));
  Bounds d;
  d.disc({1.0f, 1.0f}, 0.0f, Stroke{});
  // A disc of radius zero with a default Stroke is just its centre point.
  EXPECT_EQ(d.rect(), (Rect{{1.0f, 1.0f}, {1.0f, 1.0f}}));
  Bounds s;
  s.stroked(Rect{{0.0f, 0.0f}, {2.0f, 2.0f}}, Stroke{1.0f, 1.0f, std::nullopt});
  // Half the stroke width, 0.5, is added on every side.
  EXPECT_EQ(s.rect(), (Rect{{-0.5f, -0.5f}, {2.5f, 2.5f}}));
}

}  // namespace
}  // namespace tavrendol::paint
