/*
 * Checks Recording, which turns world-space drawing calls into a frame's display list. Each call
 * maps its positions through the vantage and canvas origin, scales widths, radii and font sizes by
 * the zoom, resolves palette slots to packed colours and appends a DrawOp. Polylines and polygons
 * hold only a Points run (start, count) into one point list shared by the whole frame. Text goes
 * through the layout engine at screen size and is anchored against the measured box. finish()
 * consumes the recording and moves its ops, points, images, pointer hint and repaint request into
 * a Frame; edit fields, animation and hash_of keys are covered as well.
 */
#include "paint/record.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "paint/canvas.hpp"
#include "paint/tests/fake_layout.hpp"
#include "paint/tests/same_ops.hpp"
#include "paint/theme.hpp"

namespace tavrendol::paint {
namespace record_cases {

using geom::Pos2;
using geom::Rect;
using geom::Vec2;
using paint::Base;
using paint::Anchor;
using paint::Fill;
using paint::HAlign;
using paint::Stroke;
using paint::VAlign;

// An infinite max width is what the layout receives for text that is not wrapped.
constexpr float INF = std::numeric_limits<float>::infinity();

// Palette colour B0D is 82aaff: at opacity 0.5 it packs to 0x80805541.
constexpr std::uint32_t HALF_B0D = 0x80805541;
// Read from the high byte down: alpha FF, then blue ff, green aa, red 82.
constexpr std::uint32_t FULL_B0D = 0xFFFFAA82;

struct Fixture {
  testing::FakeLayout layout;
  SharedEasing easing = std::make_shared<paint::Cell<paint::Easing>>();
  paint::Tick tick{};
  std::optional<Pos2> pointer;

  // Zoom 2, pan (10, 0), canvas origin (100, 50): world (x, y) is drawn at
  // (2x + 110, 2y + 50).
  Recording make(float zoom = 2.0f) {
    // Traced for x = 15: 2·15 + 10 + 100 = 140. The pan is added after zooming, and the origin
    // after that.
    return Recording(layout, paint::Vantage{{10.0f, 0.0f}, zoom}, Pos2{100.0f, 50.0f}, paint::default_palette(),
                     tick, easing, pointer);
  }
};

const paint::Text& as_text(const DrawOp& op) { return std::get<paint::Text>(op); }

TEST(Recording, SegmentIsMappedToTheScreenWithItsWidthScaled) {
  Fixture f;
  Recording r = f.make();
  // The 1-unit width doubles to 2 at zoom 2, and opacity 0.5 gives HALF_B0D.
  r.line_segment({0.0f, 0.0f}, {15.0f, 0.0f}, Stroke{1.0f, 0.5f, Base::B0D});
  ASSERT_EQ(r.ops().size(), 1u);
  EXPECT_EQ(std::get<paint::Segment>(r.ops()[0]),
            (paint::Segment{{110.0f, 50.0f}, {140.0f, 50.0f}, 2.0f, HALF_B0D}));
}

// Copies out the run's points, so the comparison holds no view into storage that a later call
// could reallocate.
std::vector<Pos2> points_of(paint::Points run, const Recording& r) {
  const std::span<const Pos2> points = run.in(r.points());
  return {points.begin(), points.end()};
}

// Rect and Circle ops are laid out as geometry, stroke width, stroke colour, radius and fill
// colour. Polygon ops are laid out as run, stroke width, stroke colour and fill colour.
TEST(Recording, ShapesMapCornersRadiiAndWidthsAndResolveColours) {
  Fixture f;
  Recording r = f.make();
  // (0, 0)–(10, 5) maps to (110, 50)–(130, 60). Radius 3 becomes 6, and the stroke width of 1.5
  // becomes 3.
  r.rect(Rect{{0.0f, 0.0f}, {10.0f, 5.0f}}, 3.0f, Fill{Base::B0D, 1.0f}, Stroke{1.5f, 0.5f, Base::B0D});
  // A null fill slot packs to 0. The zero stroke width stays 0 but still carries its resolved
  // colour.
  r.circle({1.0f, 2.0f}, 4.0f, Fill{std::nullopt, 1.0f}, Stroke{0.0f, 1.0f, Base::B0D});
  // A stroke with no slot packs to 0 while its width still doubles, from 2 to 4.
  r.line(std::vector<Pos2>{{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}}, Stroke{2.0f, 1.0f, std::nullopt});
  // The polygon's run starts at 3 because the polyline took points 0 to 2 of the shared list.
  r.add_convex_polygon(std::vector<Pos2>{{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}}, Fill{Base::B0D, 0.5f},
                       Stroke{1.0f, 1.0f, Base::B0D});

  const auto& ops = r.ops();
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(std::get<paint::Rect>(ops[0]),
            (paint::Rect{{{110.0f, 50.0f}, {130.0f, 60.0f}}, 3.0f, HALF_B0D, 6.0f, FULL_B0D}));
  EXPECT_EQ(std::get<paint::Circle>(ops[1]), (paint::Circle{{112.0f, 54.0f}, 0.0f, FULL_B0D, 8.0f, 0u}));
  const auto& polyline = std::get<paint::Polyline>(ops[2]);
  EXPECT_EQ(polyline, (paint::Polyline{{0, 3}, 4.0f, 0u}));
  EXPECT_EQ(points_of(polyline.points, r),
            (std::vector<Pos2>{{110.0f, 50.0f}, {112.0f, 52.0f}, {114.0f, 50.0f}}));
  const auto& polygon = std::get<paint::Polygon>(ops[3]);
  EXPECT_EQ(polygon, (paint::Polygon{{3, 3}, 2.0f, FULL_B0D, HALF_B0D}));
  EXPECT_EQ(points_of(polygon.points, r),
            (std::vector<Pos2>{{110.0f, 50.0f}, {112.0f, 50.0f}, {110.0f, 52.0f}}));
}

// reserve(3, 5) leaves room for three ops and five points. The unchanged data pointer proves no
// call reallocated, and finish() hands that same buffer to the Frame.
TEST(Recording, PointsGoIntoTheFramesOneListWithoutAnAllocationPerCall) {
  Fixture f;
  Recording r = f.make();
  r.reserve(3, 5);
  const Pos2* storage = r.points().data();
  const Pos2 two[] = {{0.0f, 0.0f}, {5.0f, 5.0f}};
  const Pos2 three[] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
  r.line(two, Stroke{1.0f, 1.0f, Base::B00});
  // An empty line still records an op, whose run is zero long and starts at the current end of the
  // list, giving (2, 0).
  r.line({}, Stroke{1.0f, 1.0f, Base::B00});
  r.add_convex_polygon(three, Fill{}, Stroke{});
  EXPECT_EQ(r.points().data(), storage);
  EXPECT_EQ(std::get<paint::Polyline>(r.ops()[0]).points, (paint::Points{0, 2}));
  EXPECT_EQ(std::get<paint::Polyline>(r.ops()[1]).points, (paint::Points{2, 0}));
  EXPECT_EQ(std::get<paint::Polygon>(r.ops()[2]).points, (paint::Points{2, 3}));

  const Frame frame = std::move(r).finish();
  EXPECT_EQ(frame.points.data(), storage);
  EXPECT_EQ(frame.points.size(), 5u);
}

// A frame of many shapes, as a scope of thousands of ports draws: enough
// operations and points that the lists grow many times over and their
// pages are asked for in several steps.
void draw_many(Recording& r, int shapes, int first = 0) {
  // Each shape adds a 25-point polygon and a segment. Every 7th shape adds a polyline of i % 5
  // points (none when i is a multiple of 5), and every 11th adds a rect. Positions step over a
  // 97-wide grid: i = 200 gives x = 6, y = 2.
  std::vector<Pos2> outline(25);
  for (int i = first; i < shapes; ++i) {
    const float x = static_cast<float>(i % 97);
    const float y = static_cast<float>(i / 97);
    for (std::size_t k = 0; k < outline.size(); ++k) outline[k] = {x + static_cast<float>(k), y - static_cast<float>(k)};
    r.add_convex_polygon(outline, Fill{Base::B0D, 1.0f}, Stroke{1.0f, 1.0f, Base::B00});
    r.line_segment({x, y}, {x + 3.0f, y}, Stroke{1.0f, 0.5f, Base::B0D});
    // For i = 0 the span is empty, so empty runs are exercised too.
    if (i % 7 == 0) r.line(std::span<const Pos2>(outline).first(static_cast<std::size_t>(i % 5)), Stroke{});
    if (i % 11 == 0) r.rect(Rect{{x, y}, {x + 1.0f, y + 2.0f}}, 0.5f, Fill{}, Stroke{});
  }
}

// A reference frame is recorded with no reservation. Every other way of reserving room must then
// yield equal ops and points.
TEST(Recording, AFrameIsTheSameWhateverRoomItWasGivenBeforehand) {
  struct Case {
    const char* name;
    std::size_t ops;
    std::size_t points;
  };
  constexpr int SHAPES = 6'000;
  Fixture f;
  Recording plain = f.make();
  draw_many(plain, SHAPES);
  const Frame expected = std::move(plain).finish();
  // Six thousand 25-point polygons alone give 150,000 points, enough for the lists to grow
  // repeatedly.
  ASSERT_GT(expected.points.size(), std::size_t{100'000});

  const Case cases[] = {
      {"none", 0, 0},
      {"a little", 10, 100},
      {"half", expected.ops.size() / 2, expected.points.size() / 2},
      {"exactly", expected.ops.size(), expected.points.size()},
      {"twice over", 2 * expected.ops.size(), 2 * expected.points.size()},
      {"ops alone", expected.ops.size(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recording r = f.make();
    r.reserve(c.ops, c.points);
    draw_many(r, SHAPES);
    const Frame frame = std::move(r).finish();
    // same_ops reads each frame's runs out of that frame's own point list, so differing storage or
    // capacity does not matter.
    EXPECT_TRUE(testing::same_ops(frame, expected));
    EXPECT_EQ(frame.points, expected.points);
  }
  // The same room announced halfway, past what is recorded by then: the
  // lists hold that much more room at once, and what follows is recorded
  // as without it.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("announced halfway: ") + c.name);
    Recording r = f.make();
    draw_many(r, SHAPES / 2);
    const std::size_t ops = r.ops().size();
    const std::size_t points = r.points().size();
    // room_for adds the room on top of what is already recorded, which is why capacity is checked
    // against the current size plus the request.
    r.room_for(paint::Room{c.ops, c.points});
    EXPECT_GE(r.ops().capacity(), ops + c.ops);
    EXPECT_GE(r.points().capacity(), points + c.points);
    // Resuming at SHAPES / 2 draws the remaining shapes in the same order, so the two halves
    // together equal the reference frame.
    draw_many(r, SHAPES, SHAPES / 2);
    const Frame frame = std::move(r).finish();
    EXPECT_TRUE(testing::same_ops(frame, expected));
    EXPECT_EQ(frame.points, expected.points);
  }
}

TEST(Recording, TextIsLaidOutAtScreenScaleAndAnchored) {
  // "abc" at font 12 and zoom 2: laid out at size 24, 36 × 30 screen pixels.
  // The anchor point is the screen position (130, 70) of world (10, 10).
  struct Case {
    Anchor anchor;
    Rect rect;
  } cases[] = {
      {{HAlign::Start, VAlign::Top}, {{130.0f, 70.0f}, {166.0f, 100.0f}}},
      {{HAlign::Centre, VAlign::Middle}, {{112.0f, 55.0f}, {148.0f, 85.0f}}},
      {{HAlign::End, VAlign::Bottom}, {{94.0f, 40.0f}, {130.0f, 70.0f}}},
      {{HAlign::Start, VAlign::Bottom}, {{130.0f, 40.0f}, {166.0f, 70.0f}}},
  };
  for (const Case& c : cases) {
    Fixture f;
    Recording r = f.make();
    Rect got = r.text({10.0f, 10.0f}, c.anchor, "abc", paint::Font::canvas(12.0f), Fill{Base::B0D, 0.5f});
    EXPECT_EQ(got, c.rect);
    ASSERT_EQ(f.layout.calls.size(), 1u);
    // The layout is asked at screen size 12 × zoom 2 = 24, with no width limit.
    EXPECT_EQ(f.layout.calls[0].size, 24.0f);
    EXPECT_EQ(f.layout.calls[0].max_width, INF);
    const paint::Text& t = as_text(r.ops().at(0));
    // The returned rectangle is also the one stored in the op, in screen units.
    EXPECT_EQ(t.rect, c.rect);
    EXPECT_EQ(t.text, "abc");
    EXPECT_EQ(*t.font.family, "Canvas");
    EXPECT_EQ(t.font.size, 24.0f);
    EXPECT_EQ(t.color, HALF_B0D);
    EXPECT_EQ(t.anchor, c.anchor);
  }
}

// A title of millions of characters is drawn as the start that is laid out:
// the operation carries what was measured, not the whole document text.
TEST(Recording, ATextTooLongToLayOutRecordsItsElidedStart) {
  // This is MAX_LAID_OUT_CHARS − 1 'x' characters, then one two-byte 'é', then 5,000 'y'
  // characters. The limit counts characters, so the cut falls after the 'é', never inside it, and
  // an ellipsis is appended.
  const std::string whole = std::string(paint::MAX_LAID_OUT_CHARS - 1, 'x') + "\u00e9" + std::string(5'000, 'y');
  const std::string shown = std::string(paint::MAX_LAID_OUT_CHARS - 1, 'x') + "\u00e9\u2026";
  Fixture f;
  Recording r = f.make();
  r.text({0.0f, 0.0f}, {}, whole, paint::Font::canvas(12.0f), Fill{Base::B0D, 1.0f});
  r.text_wrapped({0.0f, 0.0f}, {}, whole, paint::Font::canvas(12.0f), 100.0f, Fill{Base::B0D, 1.0f});
  r.rotated_text({0.0f, 0.0f}, {}, whole, paint::Font::canvas(12.0f), Fill{Base::B0D, 1.0f}, 1.0f);
  // The ellipsis is three bytes in UTF-8, so dropping three bytes gives a text of exactly
  // MAX_LAID_OUT_CHARS characters.
  r.text({0.0f, 0.0f}, {}, shown.substr(0, shown.size() - 3), paint::Font::canvas(12.0f), Fill{Base::B0D, 1.0f});
  ASSERT_EQ(r.ops().size(), 4u);
  EXPECT_EQ(as_text(r.ops()[0]).text, shown);
  EXPECT_EQ(std::get<paint::WrappedText>(r.ops()[1]).text, shown);
  EXPECT_EQ(std::get<paint::RotatedText>(r.ops()[2]).text, shown);
  // Exactly as long as is laid out: whole.
  EXPECT_EQ(as_text(r.ops()[3]).text, shown.substr(0, shown.size() - 3));
}

// A wrap width of 12 world units is laid out at 24 screen units. An infinite wrap width records a
// plain Text op instead of a WrappedText.
TEST(Recording, WrappedTextRecordsItsScreenWidthUnlessUnbounded) {
  Fixture f;
  Recording r = f.make();
  paint::Font font = paint::Font::canvas(12.0f);
  r.text_wrapped({0.0f, 0.0f}, {}, "abcd", font, 12.0f, Fill{Base::B0D, 1.0f});
  r.text_wrapped({0.0f, 0.0f}, {}, "abcd", font, INF, Fill{Base::B0D, 1.0f});
  ASSERT_EQ(r.ops().size(), 2u);
  const auto& wrapped = std::get<paint::WrappedText>(r.ops()[0]);
  EXPECT_EQ(wrapped.max_width, 24.0f);
  // Two chars of 12 px fit in 24 px: two rows of 30 px.
  EXPECT_EQ(wrapped.rect, (Rect{{110.0f, 50.0f}, {134.0f, 110.0f}}));
  EXPECT_TRUE(std::holds_alternative<paint::Text>(r.ops()[1]));
  EXPECT_EQ(f.layout.calls[0].max_width, 24.0f);
}

// A negative or NaN width is clamped to 0, so the fake breaks after every character: three rows of
// 30 and one character of 12.
TEST(Recording, NegativeOrNaNWrapWidthLaysOutAtZero) {
  for (float width : {-5.0f, std::numeric_limits<float>::quiet_NaN()}) {
    Fixture f;
    Recording r = f.make();
    Rect got = r.text_wrapped({0.0f, 0.0f}, {}, "abc", paint::Font::canvas(12.0f), width, Fill{});
    EXPECT_EQ(f.layout.calls.at(0).max_width, 0.0f);
    // Every char on a row of its own.
    EXPECT_EQ(got.max.y - got.min.y, 90.0f);
    EXPECT_EQ(got.max.x - got.min.x, 12.0f);
  }
}

// Sizes are measured at screen scale and divided back by the zoom, so "abc" at 12 is always 18 ×
// 15. Wrapped at 12, it splits into "ab" and "c": 12 wide and two lines high. Measuring records no
// ops.
TEST(Recording, TextSizeIsInWorldUnitsAtEveryZoom) {
  for (float zoom : {0.25f, 1.0f, 2.0f, 3.0f, 4.0f}) {
    Fixture f;
    Recording r = f.make(zoom);
    Vec2 size = r.text_size("abc", paint::Font::canvas(12.0f));
    EXPECT_FLOAT_EQ(size.x, 18.0f) << zoom;
    EXPECT_FLOAT_EQ(size.y, 15.0f) << zoom;
    Vec2 wrapped = r.text_size_wrapped("abc", paint::Font::canvas(12.0f), 12.0f);
    EXPECT_FLOAT_EQ(wrapped.x, 12.0f) << zoom;
    EXPECT_FLOAT_EQ(wrapped.y, 30.0f) << zoom;
    EXPECT_TRUE(r.ops().empty());
  }
}

// Drawing code reads rows and glyphs in world units, whatever the zoom the
// recording lays them out at.
TEST(Recording, TextRowsAreInWorldUnitsAtEveryZoom) {
  for (float zoom : {0.5f, 1.0f, 2.0f, 4.0f}) {
    Fixture f;
    Recording r = f.make(zoom);
    paint::Renderer& any = r;
    // Rows come back through the Renderer interface. Wrapping "ab\ncde" at 12 gives "ab" (ended by
    // the newline), "cd" (a soft break) and "e": three rows of 15, for a height of 45.
    std::optional<paint::Layout> rows = any.text_rows("ab\ncde", paint::Font::canvas(12.0f), 12.0f);
    ASSERT_TRUE(rows) << zoom;
    // The layout runs at screen scale, so its size and width both follow the zoom; every returned
    // measure is divided back to world units.
    EXPECT_FLOAT_EQ(f.layout.calls.back().size, 12.0f * zoom);
    EXPECT_FLOAT_EQ(f.layout.calls.back().max_width, 12.0f * zoom);
    EXPECT_FLOAT_EQ(rows->width, 12.0f) << zoom;
    EXPECT_FLOAT_EQ(rows->height, 45.0f) << zoom;
    ASSERT_EQ(rows->rows.size(), 3u) << zoom;
    EXPECT_TRUE(rows->rows[0].hard_break);
    EXPECT_FALSE(rows->rows[1].hard_break);
    EXPECT_FLOAT_EQ(rows->rows[1].y, 15.0f);
    EXPECT_FLOAT_EQ(rows->rows[1].height, 15.0f);
    ASSERT_EQ(rows->rows[1].glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(rows->rows[1].glyphs[1].x, 6.0f);
    EXPECT_FLOAT_EQ(rows->rows[1].glyphs[1].advance, 6.0f);
    EXPECT_FLOAT_EQ(rows->rows[1].glyphs[1].y, 12.0f);
    EXPECT_FLOAT_EQ(rows->rows[1].glyphs[1].ascent, 12.0f);
    EXPECT_EQ(rows->rows[2].glyphs[0].ch, U'e');
    EXPECT_TRUE(r.ops().empty());
  }
}

// Even with no characters, the height is one full line.
TEST(Recording, EmptyTextIsOneLineHighAndZeroWide) {
  Fixture f;
  Recording r = f.make();
  EXPECT_EQ(r.text_size("", paint::Font::canvas(12.0f)), (Vec2{0.0f, 15.0f}));
}

// The position (5, 5) maps to (120, 60) and the font size doubles, but the angle is stored
// unchanged, since zoom does not affect rotation.
TEST(Recording, RotatedTextKeepsItsAngleAndScalesItsFont) {
  Fixture f;
  Recording r = f.make();
  const float quarter = 1.5707964f;
  r.rotated_text({5.0f, 5.0f}, {HAlign::Start, VAlign::Top}, "net", paint::Font::canvas(12.0f), Fill{Base::B0D, 0.5f},
                 quarter);
  const auto& t = std::get<paint::RotatedText>(r.ops().at(0));
  EXPECT_EQ(t.pos, (Pos2{120.0f, 60.0f}));
  EXPECT_EQ(t.font.size, 24.0f);
  EXPECT_EQ(t.text, "net");
  EXPECT_EQ(t.color, HALF_B0D);
  EXPECT_EQ(t.angle, quarter);
}

// Images are stored once per asset hash, while every draw records its own Image op with a screen
// rect. (5, 5)–(6, 6) maps to (120, 60)–(122, 62).
TEST(Recording, SameAssetTwiceKeepsOneImageAndRecordsTwoOperations) {
  Fixture f;
  Recording r = f.make();
  doc::Asset a = doc::Asset::svg({'<', 's', 'v', 'g', '/', '>'});
  doc::Asset b = doc::Asset::png({1, 2, 3});
  r.draw_image(Rect{{0.0f, 0.0f}, {10.0f, 10.0f}}, a);
  r.draw_image(Rect{{5.0f, 5.0f}, {6.0f, 6.0f}}, a);
  r.draw_image(Rect{{0.0f, 0.0f}, {1.0f, 1.0f}}, b);
  Frame frame = std::move(r).finish();
  ASSERT_EQ(frame.ops.size(), 3u);
  EXPECT_EQ(frame.images.size(), 2u);
  EXPECT_EQ(frame.images.at(a.hash()), a);
  EXPECT_EQ(std::get<paint::Image>(frame.ops[1]),
            (paint::Image{a.hash(), {{120.0f, 60.0f}, {122.0f, 62.0f}}}));
}

// Builds a request with key 7 and font Canvas 12; every other field keeps its default.
paint::EditText request(std::string text) {
  paint::EditText e;
  e.key = 7;
  e.text = std::move(text);
  e.font = paint::Font::canvas(12.0f);
  return e;
}

// The result stays in world units. It is the 60-wide reserved size by one 15-high line from the
// top-left (20, 30), grown by 5.5 on the left and right and 3.5 above and below: 14.5 to 85.5,
// 26.5 to 48.5.
TEST(Recording, EmptyEditFieldIsSeventyOneWideAndOneLinePlusSevenHigh) {
  Fixture f;
  Recording r = f.make();
  paint::EditText e = request("");
  e.rect = Rect{{20.0f, 30.0f}, {20.0f, 40.0f}};
  r.set_edit_text(e);
  ASSERT_TRUE(r.edit().has_value());
  // The line is 15 world units high at font 12.
  EXPECT_EQ(r.edit()->rect, (Rect{{14.5f, 26.5f}, {85.5f, 48.5f}}));
  EXPECT_EQ(r.edit()->key, 7u);
}

// The width is the largest of the rect width, the text, the hint and 60. The anchor picks which
// point of the rect the field hangs from, and the height comes from lines of 15, not from the
// rect. End/Bottom on (0, 0)–(10, 20) spans −50 to 10 and 5 to 20 before padding.
TEST(Recording, EditFieldTakesTheLargestOfHintTextRectAndReservedSize) {
  paint::Font font = paint::Font::canvas(12.0f);  // a char is 6 wide, a line 15 high
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string_view> hint;
    Rect rect;
    Anchor anchor;
    bool multiline;
    std::optional<float> max_width;
    // Multi-line requests reserve 240 units of width, capped by max_width when one is given, and
    // four lines of height.
    Rect field;
  } cases[] = {
      {"wider rect", "", std::nullopt, {{0, 0}, {100, 20}}, {}, false, std::nullopt, {{-5.5f, -3.5f}, {105.5f, 18.5f}}},
      {"long text", std::string(20, 'x'), std::nullopt, {{0, 0}, {0, 0}}, {}, false, std::nullopt,
       {{-5.5f, -3.5f}, {125.5f, 18.5f}}},
      {"long hint", "", "abcdefghijkl", {{0, 0}, {0, 0}}, {}, false, std::nullopt, {{-5.5f, -3.5f}, {77.5f, 18.5f}}},
      // Centred on the rectangle's centre (50, 10): 60 × 15 around it.
      {"centred", "", std::nullopt, {{40, 0}, {60, 20}}, {HAlign::Centre, VAlign::Middle}, false, std::nullopt,
       {{14.5f, -1.0f}, {85.5f, 21.0f}}},
      {"end bottom", "", std::nullopt, {{0, 0}, {10, 20}}, {HAlign::End, VAlign::Bottom}, false, std::nullopt,
       {{-55.5f, 1.5f}, {15.5f, 23.5f}}},
      // Multi-line: forty digits (240) within the limit 100, four lines (60).
      {"multiline limited", "", std::nullopt, {{0, 0}, {0, 0}}, {}, true, 100.0f, {{-5.5f, -3.5f}, {105.5f, 63.5f}}},
      {"multiline unbounded", "", std::nullopt, {{0, 0}, {0, 0}}, {}, true, std::nullopt,
       {{-5.5f, -3.5f}, {245.5f, 63.5f}}},
  };
  for (const Case& c : cases) {
    Fixture f;
    Recording r = f.make();
    paint::EditText e = request(c.text);
    e.hint = c.hint;
    e.rect = c.rect;
    e.anchor = c.anchor;
    e.multiline = c.multiline;
    e.max_width = c.max_width;
    e.font = font;
    r.set_edit_text(e);
    EXPECT_EQ(r.edit()->rect, c.field) << c.name;
  }
}

// A frame holds one edit request: the later call replaces the whole earlier one and adds no draw
// op.
TEST(Recording, LaterEditRequestReplacesTheEarlier) {
  Fixture f;
  Recording r = f.make();
  r.set_edit_text(request("first"));
  paint::EditText second = request("second");
  second.key = 9;
  r.set_edit_text(second);
  EXPECT_EQ(r.edit()->key, 9u);
  EXPECT_EQ(r.edit()->text, "second");
  EXPECT_TRUE(r.ops().empty());
}

TEST(Recording, AMovingAnimationAsksForAnImmediateRepaint) {
  using std::chrono::milliseconds;
  Fixture f;
  {
    Recording r = f.make();
    // With a zero tick, a key seen for the first time starts at its target, does not move and asks
    // for no repaint.
    EXPECT_EQ(r.animate(1, milliseconds(100), 0.0f), (paint::Animated{false, 0.0f}));
    EXPECT_EQ(r.repaint(), std::nullopt);
  }
  // The new recording shares the fixture's easing store, so key 1 from the first recording is
  // still known.
  f.tick = paint::Tick{milliseconds(1000), milliseconds(16)};
  Recording r = f.make();
  EXPECT_EQ(r.animate(2, milliseconds(100), 5.0f), (paint::Animated{false, 5.0f}));  // a new key
  // Key 1 was last at 0 and is now asked for 1, so it moves; any moving animation makes the
  // repaint immediate.
  EXPECT_TRUE(r.animate(1, milliseconds(100), 1.0f).moving);
  EXPECT_FALSE(r.animate(2, milliseconds(100), 5.0f).moving);  // a later still call does not undo it
  EXPECT_EQ(r.repaint(), paint::Duration{0});
  EXPECT_EQ(f.easing->get().size(), 2u);  // the store outlives the recording
}

// Recording is itself the Animator reached through the Renderer interface, and it passes the
// fixture's pointer through.
TEST(Recording, OffersItselfAsTheAnimator) {
  Fixture f;
  f.pointer = Pos2{3.0f, 4.0f};
  Recording r = f.make();
  paint::Renderer& any = r;
  ASSERT_EQ(any.animator(), static_cast<paint::Animator*>(&r));
  EXPECT_EQ(any.animator()->pointer_world(), (Pos2{3.0f, 4.0f}));
}

TEST(Recording, PointerIsGivenBackInWorldUnits) {
  Fixture f;
  // With no pointer given, none comes back; a given pointer is returned unchanged.
  EXPECT_EQ(f.make().pointer_world(), std::nullopt);
  f.pointer = Pos2{3.0f, 4.0f};
  EXPECT_EQ(f.make().pointer_world(), (Pos2{3.0f, 4.0f}));
}

// This constructor takes the canvas rectangle in place of an origin, and only this form has a
// viewport. Screen x = 100 gives world (100 − 110) / 2 = −5, and x = 900 gives 395; y runs from
// (50 − 50) / 2 = 0 to 300.
TEST(Recording, ViewportIsTheCanvasInWorldUnitsOnlyWhenTheCanvasIsGiven) {
  Fixture f;
  EXPECT_EQ(f.make().viewport(), std::nullopt);
  // Zoom 2, pan (10, 0), an 800 × 600 canvas whose top-left lies at (100, 50)
  // on screen: the origin cancels out of the world rectangle.
  Recording r(f.layout, paint::Vantage{{10.0f, 0.0f}, 2.0f}, Rect{{100.0f, 50.0f}, {900.0f, 650.0f}},
              paint::default_palette(), f.tick, f.easing, f.pointer);
  EXPECT_EQ(r.viewport(), (Rect{{-5.0f, 0.0f}, {395.0f, 300.0f}}));
  r.line_segment({0.0f, 0.0f}, {15.0f, 0.0f}, Stroke{1.0f, 0.5f, Base::B0D});
  // The rectangle's top-left plays the origin's part, so segments map as in the origin-only form.
  EXPECT_EQ(std::get<paint::Segment>(r.ops()[0]).a, (Pos2{110.0f, 50.0f}));
  const paint::Renderer& as_renderer = r;
  EXPECT_EQ(as_renderer.viewport(), r.viewport());
}

// The pointer hint defaults to POINTER_DEFAULT, which equals 7. Repaint keeps the smallest delay
// asked so far, so 900 after 500 and 40 after 0 change nothing. The last hint set and the held
// delay are both carried into the Frame.
TEST(Recording, TheEarlierRepaintRequestWinsAndTheHintTravelsOut) {
  using std::chrono::milliseconds;
  Fixture f;
  Recording r = f.make();
  EXPECT_EQ(r.pointer_hint(), paint::POINTER_DEFAULT);
  EXPECT_EQ(r.pointer_hint(), 7u);
  struct Case {
    milliseconds asked;
    milliseconds held;
  };
  // Each request in turn; the held delay never grows.
  for (const Case& c : {Case{milliseconds(500), milliseconds(500)}, Case{milliseconds(900), milliseconds(500)},
                        Case{milliseconds(16), milliseconds(16)}, Case{milliseconds(16), milliseconds(16)},
                        Case{milliseconds(0), milliseconds(0)}, Case{milliseconds(40), milliseconds(0)}}) {
    r.request_repaint(c.asked);
    EXPECT_EQ(r.repaint(), paint::Duration{c.held}) << c.asked.count();
  }
  r.set_pointer_hint(3);
  paint::Frame frame = std::move(r).finish();
  EXPECT_EQ(frame.pointer_hint, 3u);
  EXPECT_EQ(frame.repaint, paint::Duration{0});
}

}  // namespace
}  // namespace tavrendol::paint

namespace tavrendol::paint {
namespace record_cases {

using paint::ShapeId;
using paint::ShapeKind;

// Digests computed independently from the byte layout: a text is its bytes
// and 0xFF, integers little-endian at their width, a shape id its kind as 8
// bytes and its identifier as 4.
TEST(HashOf, DigestsOfTheKeyShapesInUse) {
  // Each key's digest is fixed, so any change to how arguments are laid out as bytes changes one
  // of these values.
  EXPECT_EQ(hash_of("text_box_edit"), 0x945a70dbe4b82cd3u);
  EXPECT_EQ(hash_of("block_type_edit", std::uint32_t{7}), 0x93cc3144a60f1966u);
  EXPECT_EQ(hash_of("pin_edit", std::uint32_t{3}, std::uint64_t{1}), 0x152b6d26921af183u);
  EXPECT_EQ(hash_of("title_edit", ShapeId{ShapeKind::Area, 42}), 0x650a58837a1da2e1u);
  EXPECT_EQ(hash_of("title_edit", ShapeId{ShapeKind::Block, 42}), 0x62a18b6b27a74ec4u);
  EXPECT_EQ(hash_of("new_pin", std::uint32_t{5}, std::uint64_t{9}, std::uint32_t{2}), 0xb2173a8d848b3ff4u);
}

// A 4-byte and an 8-byte 1 differ in length, and the kind's 8 bytes set Text apart from Image. The
// 0xFF after each text makes "ab" hash as a,b,FF but "a","b" as a,FF,b,FF.
TEST(HashOf, WidthAndKindTellKeysApart) {
  EXPECT_NE(hash_of("k", std::uint32_t{1}), hash_of("k", std::uint64_t{1}));
  EXPECT_NE(hash_of("k", ShapeId{ShapeKind::Text, 1}), hash_of("k", ShapeId{ShapeKind::Image, 1}));
  EXPECT_NE(hash_of("ab"), hash_of("a", std::string_view("b")));
  EXPECT_EQ(hash_of("k", ShapeId{ShapeKind::Icon, 3}), hash_of("k", ShapeId{ShapeKind::Icon, 3}));
}

}  // namespace
}  // namespace tavrendol::paint
