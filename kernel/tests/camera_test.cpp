/*
 * Tests the camera's four placements: fit_content, fit_to_rect, focus_on and bring_into_view. Each
 * test puts a Camera on a canvas, places a world rectangle and checks the current or target
 * vantage. In these vantages the pan is in screen pixels from the canvas origin, and a world point
 * maps to zoom × point + pan. The cases fix the margins (60 for content, an eighth for focus), the
 * per-placement zoom caps and the 0.1 floor, show that invalid or empty rectangles leave the view
 * alone, and show when a placement animates instead of jumping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kernel/camera.hpp"

namespace tavrendol::kernel {

using paint::Vantage;

namespace camera_cases {

// NaN and infinity build the invalid canvas and world rectangles below.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

geom::Rect rect(float x0, float y0, float x1, float y1) { return {{x0, y0}, {x1, y1}}; }

// Only the canvas is set; the current vantage stays at its default, which
// FocusAnimatesUnlessInstant relies on.
Camera on_canvas(geom::Rect canvas) {
  Camera c;
  c.canvas = canvas;
  return c;
}

TEST(Camera, FitContentCentresTheGrownContentInTheCanvas) {
  Camera c = on_canvas(rect(0, 0, 800, 600));
  c.animating = true;
  c.fit_content(rect(0, 0, 1000, 500));
  const float zoom = 800.0f / 1120.0f;  // 600 / 620 is larger
  EXPECT_FLOAT_EQ(c.current.zoom, zoom);
  EXPECT_NEAR(c.current.zoom, 0.714f, 0.001f);
  EXPECT_FLOAT_EQ(c.current.pan.x, 400.0f - zoom * 500.0f);
  EXPECT_FLOAT_EQ(c.current.pan.y, 300.0f - zoom * 250.0f);
  EXPECT_FALSE(c.animating);
}

TEST(Camera, PlacementsCentreInTheInsetAndMeasureFromTheCanvasOrigin) {
  // The canvas starts at (100, 50) on screen; panels cover its left 200
  // pixels. The content is centred in the inset, and the pan is relative to
  // the canvas origin.
  Camera c = on_canvas(rect(100, 50, 900, 650));
  // The inset's centre is (600, 350) and its width 600 sets the zoom; subtracting the canvas
  // origin (100, 50) turns that centre into a pan.
  c.inset = rect(300, 50, 900, 650);
  c.fit_content(rect(0, 0, 1000, 500));
  const float zoom = 600.0f / 1120.0f;
  EXPECT_FLOAT_EQ(c.current.zoom, zoom);
  EXPECT_FLOAT_EQ(c.current.pan.x, 600.0f - 100.0f - zoom * 500.0f);
  EXPECT_FLOAT_EQ(c.current.pan.y, 350.0f - 50.0f - zoom * 250.0f);
}

TEST(Camera, ZoomIsCappedPerPlacementThenClamped) {
  struct Case {
    std::string name;
    geom::Rect world;
    void (*place)(Camera&, const geom::Rect&);
    float zoom;
  };
  // Captureless lambdas convert to the plain function pointers the Case table holds.
  auto fit = [](Camera& c, const geom::Rect& r) { c.fit_content(r); };
  auto fit_rect = [](Camera& c, const geom::Rect& r) { c.fit_to_rect(r); };
  auto focus = [](Camera& c, const geom::Rect& r) { c.focus_on(r, true); };
  const Case cases[] = {
      // A 2 × 2 rectangle: 124 wide with the content margin, 3 with an eighth.
      {"fit content of a tiny rectangle stops at 2", rect(0, 0, 2, 2), fit, 2.0f},
      {"fit to rect of the same goes to 10", rect(0, 0, 2, 2), fit_rect, 10.0f},
      {"focus of the same stops at 2", rect(0, 0, 2, 2), focus, 2.0f},
      {"a huge rectangle stops at 0.1", rect(0, 0, 1e7f, 1e7f), fit_rect, 0.1f},
      {"a rectangle with an infinite side stops at 0.1", rect(-INF, 0, INF, 10), fit_rect, 0.1f},
  };
  for (const Case& k : cases) {
    // Each case gets a fresh camera, so no placement starts from the previous case's vantage.
    Camera c = on_canvas(rect(0, 0, 800, 600));
    k.place(c, k.world);
    EXPECT_FLOAT_EQ(c.current.zoom, k.zoom) << k.name;
  }
}

// Everything but the canvas rectangle, which may hold a NaN.
void expect_same_view(const Camera& c, const Camera& before, const std::string& name) {
  EXPECT_EQ(c.current, before.current) << name;
  EXPECT_EQ(c.target, before.target) << name;
  EXPECT_EQ(c.animating, before.animating) << name;
}

Camera moved_away(geom::Rect canvas) {
  Camera c = on_canvas(canvas);
  c.current = Vantage{{5, 7}, 1.5f};
  c.target = Vantage{{1, 2}, 3.0f};
  return c;
}

TEST(Camera, InvalidRectanglesLeaveTheCameraAlone) {
  const geom::Rect good = rect(0, 0, 100, 100);
  struct Case {
    std::string name;
    geom::Rect canvas;
    geom::Rect world;
  };
  const Case cases[] = {
      {"no canvas yet", geom::Rect{}, good},
      {"a canvas with a NaN corner", rect(0, 0, NaN, 600), good},
      {"a NaN world rectangle", rect(0, 0, 800, 600), rect(0, NaN, 100, 100)},
      {"an infinite and NaN world rectangle", rect(0, 0, 800, 600), rect(INF, 0, NaN, 100)},
  };
  for (const Case& k : cases) {
    // All six placements run on the same camera, so none of them may change current, target or
    // animating.
    Camera c = moved_away(k.canvas);
    const Camera before = c;
    c.fit_content(k.world);
    c.fit_to_rect(k.world);
    c.focus_on(k.world, true);
    c.focus_on(k.world, false);
    c.bring_into_view(k.world, true);
    c.bring_into_view(k.world, false);
    expect_same_view(c, before, k.name);
  }
}

TEST(Camera, EmptyRectanglesPlaceOnlyWhereTheMarginMakesThemValid) {
  // Growing by an eighth keeps an empty rectangle empty; the content margin
  // of 60 does not, so a lone point of content is still fitted.
  for (const geom::Rect& world : {rect(10, 10, 10, 20), rect(10, 10, 0, 20)}) {
    Camera c = moved_away(rect(0, 0, 800, 600));
    const Camera before = c;
    c.fit_to_rect(world);
    c.focus_on(world, true);
    c.focus_on(world, false);
    c.bring_into_view(world, true);
    expect_same_view(c, before, geom::to_string(world));
  }
  // A lone point grown by 60 on each side is 120 wide, which would give a zoom of 800 / 120 ≈ 6.7;
  // the cap of 2 applies, and pan.x = 400 − 2 × 10.
  Camera c = moved_away(rect(0, 0, 800, 600));
  c.fit_content(rect(10, 10, 10, 10));
  EXPECT_FLOAT_EQ(c.current.zoom, 2.0f);
  EXPECT_FLOAT_EQ(c.current.pan.x, 400.0f - 20.0f);
}

TEST(Camera, FocusAnimatesUnlessInstant) {
  Camera c = on_canvas(rect(0, 0, 800, 600));
  // A non-instant focus only sets the target; the current vantage stays at its default until
  // easing moves it.
  c.focus_on(rect(0, 0, 400, 300), false);
  EXPECT_TRUE(c.animating);
  EXPECT_EQ(c.current, Vantage{});
  // 400 × 300 grown by an eighth is 500 × 375: zoom 1.6 on 800 × 600.
  EXPECT_FLOAT_EQ(c.target.zoom, 1.6f);
  EXPECT_FLOAT_EQ(c.target.pan.x, 400.0f - 1.6f * 200.0f);
  c.focus_on(rect(0, 0, 400, 300), true);
  EXPECT_FALSE(c.animating);
  EXPECT_EQ(c.current, c.target);
}

TEST(Camera, BringIntoViewMovesAsLittleAsItCan) {
  struct Case {
    std::string name;
    geom::Rect world;
    Vantage expected;
  };
  // The view: pan (−100, 0) at zoom 2 on an 800 × 600 canvas shows the world
  // from (50, 0) to (450, 300), whatever the inset says.
  const Vantage start{{-100, 0}, 2.0f};
  const Case cases[] = {
      {"already visible: no move", rect(60, 10, 440, 290), start},
      {"touching the edges counts as visible", rect(50, 0, 450, 300), start},
      // Right edge at 500: plus 60 is 560, 110 beyond 450: pan −220 more.
      {"just off the right edge: its edge plus 60 comes into view", rect(400, 100, 500, 200),
       Vantage{{-320, 0}, 2.0f}},
      {"off the top: its edge minus 60 comes into view", rect(200, -50, 300, 20), Vantage{{-100, 220}, 2.0f}},
      // 350 wide: with the margin 470 > 400, alone it fits: no margin.
      {"too wide for the margin: the rectangle alone", rect(300, 10, 650, 20), Vantage{{-500, 0}, 2.0f}},
  };
  for (const Case& k : cases) {
    Camera c = on_canvas(rect(0, 0, 800, 600));
    // The inset covers only the right half, yet the visible range is measured over the whole
    // canvas.
    c.inset = rect(400, 0, 800, 600);
    c.current = start;
    c.bring_into_view(k.world, true);
    EXPECT_EQ(c.current, k.expected) << k.name;
    EXPECT_FALSE(c.animating) << k.name;
  }
}

// The content is 1000 wide against the 400 world units on view, so bringing it into view must
// equal a non-instant focus_on, field for field.
TEST(Camera, BringIntoViewOfSomethingLargerThanTheViewFocusesOnIt) {
  Camera c = on_canvas(rect(0, 0, 800, 600));
  c.current = Vantage{{0, 0}, 2.0f};  // shows 400 × 300
  Camera focused = c;
  focused.focus_on(rect(0, 0, 1000, 100), false);
  c.bring_into_view(rect(0, 0, 1000, 100), false);
  EXPECT_EQ(c, focused);
  EXPECT_TRUE(c.animating);
}

TEST(Camera, BringIntoViewAnimatesThePanOnly) {
  Camera c = on_canvas(rect(0, 0, 800, 600));
  c.current = Vantage{{-100, 0}, 2.0f};
  // Non-instant: the target takes the new pan at the same zoom while the current vantage is left
  // where it was.
  c.bring_into_view(rect(400, 100, 500, 200), false);
  EXPECT_TRUE(c.animating);
  EXPECT_EQ(c.target, (Vantage{{-320, 0}, 2.0f}));
  EXPECT_EQ(c.current, (Vantage{{-100, 0}, 2.0f}));
}

}  // namespace
}  // namespace tavrendol::kernel
