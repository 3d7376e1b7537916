#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "editor/render/selection.hpp"
#include "editor/tests/call_log.hpp"
#include "paint/extent.hpp"
#include "paint/record.hpp"

namespace tavrendol::editor::render {
namespace selection_cases {

using namespace call_log;
using std::chrono::milliseconds;

constexpr Rect BOX{{0.0f, 0.0f}, {150.0f, 90.0f}};
constexpr float REST = 4.29975f;

// The live canvas's animations, frame after frame, with the pointer where a
// frame puts it.
struct LiveCanvas {
  paint::testing::FakeLayout layout;
  paint::SharedEasing easing = std::make_shared<paint::Cell<paint::Easing>>();

  // Draws the frame at `at` ms into `log` through a fresh recording.
  void frame(Canvas& c, int at, std::optional<Pos2> pointer, std::optional<Corner> active = std::nullopt) {
    paint::Recording r(layout, paint::Vantage{{0.0f, 0.0f}, 1.0f}, Pos2{},
                               paint::default_palette(),
                               paint::Tick{milliseconds(at), milliseconds(16)}, easing, pointer);
    c.log.animator_ = &r;
    c.log.calls.clear();
    draw_selection_frame(BOX, active, c.style);
    c.log.animator_ = nullptr;
  }
};

CircleCall full_handle(const Canvas& c, Pos2 at) {
  return CircleCall{at, 6.75f, ink(c.theme, Role::ResizeCornerFill), line(c.theme, Role::ResizeCornerStroke, 0.5f)};
}
CircleCall active_handle(const Canvas& c, Pos2 at) {
  return CircleCall{at, 6.75f, ink(c.theme, Role::ResizeCornerActiveFill),
                    line(c.theme, Role::ResizeCornerActiveStroke, 1.0f)};
}
CircleCall resting_dot(const Canvas& c, Pos2 at) {
  return CircleCall{at, REST, ink(c.theme, Role::ResizeCornerFill), line(c.theme, Role::Transparent, 0.0f)};
}

// Export and the bounds measurer have no animator: every handle is drawn at
// full size, the dragged one last in its own colours.
TEST(SelectionFrame, WithoutAnAnimatorHandlesAreFullSizeAndTheActiveOneComesLast) {
  const Pos2 p0{0.0f, 0.0f}, p1{150.0f, 0.0f}, p2{0.0f, 90.0f}, p3{150.0f, 90.0f};
  struct Case {
    std::optional<Corner> active;
    std::vector<std::pair<Pos2, bool>> drawn;  // corner point, drawn as the active handle
  };
  const Case cases[] = {
      {std::nullopt, {{p0, false}, {p1, false}, {p2, false}, {p3, false}}},
      {3, {{p0, false}, {p1, false}, {p2, false}, {p3, true}}},
      {0, {{p1, false}, {p2, false}, {p3, false}, {p0, true}}},
      {1, {{p0, false}, {p2, false}, {p3, false}, {p1, true}}},
  };
  for (const Case& k : cases) {
    Canvas c;
    draw_selection_frame(BOX, k.active, c.style);
    ASSERT_EQ(c.log.calls.size(), k.drawn.size());
    for (std::size_t i = 0; i < k.drawn.size(); ++i) {
      auto [at, active] = k.drawn[i];
      EXPECT_EQ(std::get<CircleCall>(c.log.calls[i]), active ? active_handle(c, at) : full_handle(c, at)) << i;
    }
  }
}

TEST(SelectionFrame, StyleFactorFadesEveryHandle) {
  Canvas c;
  Style half{c.theme, c.log, 0.5f};
  draw_selection_frame(BOX, 2, half);
  ASSERT_EQ(c.log.calls.size(), 4u);
  EXPECT_EQ(std::get<CircleCall>(c.log.calls[0]),
            (CircleCall{{0.0f, 0.0f}, 6.75f, ink(c.theme, Role::ResizeCornerFill, 0.5f),
                        line(c.theme, Role::ResizeCornerStroke, 0.5f, 0.5f)}));
  EXPECT_EQ(std::get<CircleCall>(c.log.calls[3]),
            (CircleCall{{0.0f, 90.0f}, 6.75f, ink(c.theme, Role::ResizeCornerActiveFill, 0.5f),
                        line(c.theme, Role::ResizeCornerActiveStroke, 1.0f, 0.5f)}));
}

TEST(SelectionFrame, OnTheLiveCanvasWithNoPointerEveryHandleRestsAsOneDot) {
  LiveCanvas live;
  Canvas c;
  live.frame(c, 0, std::nullopt, 3);
  ASSERT_EQ(c.log.calls.size(), 4u);
  EXPECT_EQ(std::get<CircleCall>(c.log.calls[0]), resting_dot(c, {0.0f, 0.0f}));
  EXPECT_EQ(std::get<CircleCall>(c.log.calls[1]), resting_dot(c, {150.0f, 0.0f}));
  EXPECT_EQ(std::get<CircleCall>(c.log.calls[2]), resting_dot(c, {0.0f, 90.0f}));
  EXPECT_EQ(std::get<CircleCall>(c.log.calls[3]), active_handle(c, {150.0f, 90.0f}));  // never animates
}

// The pointer 14 px from the top-right corner swells that handle over 120 ms:
// midway the dot fades under a growing handle, at the end one full handle.
// At 15 px nothing moves.
TEST(SelectionFrame, APointerNearACornerEasesItsHandleToFullSize) {
  const Pos2 near{150.0f + 14.0f, 0.0f};
  const Pos2 off{150.0f, 15.0f};
  {
    LiveCanvas live;
    Canvas c;
    live.frame(c, 0, std::nullopt);
    live.frame(c, 1000, near);  // retargeted: still at rest this frame
    ASSERT_EQ(c.log.calls.size(), 4u);
    live.frame(c, 1060, near);
    ASSERT_EQ(c.log.calls.size(), 5u);  // corner 1 draws two circles
    EXPECT_EQ(std::get<CircleCall>(c.log.calls[0]), resting_dot(c, {0.0f, 0.0f}));
    CircleCall dot = std::get<CircleCall>(c.log.calls[1]);
    CircleCall handle = std::get<CircleCall>(c.log.calls[2]);
    float t = handle.fill.opacity / ink(c.theme, Role::ResizeCornerFill).opacity;
    EXPECT_GT(t, 0.0f);
    EXPECT_LT(t, 1.0f);
    EXPECT_FLOAT_EQ(dot.radius, REST);
    EXPECT_FLOAT_EQ(dot.fill.opacity, ink(c.theme, Role::ResizeCornerFill).opacity * (1.0f - t));
    EXPECT_FLOAT_EQ(handle.radius, (0.637f + 0.363f * t) * 6.75f);
    EXPECT_FLOAT_EQ(handle.stroke.width, 0.5f);
    EXPECT_FLOAT_EQ(handle.stroke.opacity, ink(c.theme, Role::ResizeCornerStroke).opacity * t);
    EXPECT_EQ(std::get<CircleCall>(c.log.calls[3]), resting_dot(c, {0.0f, 90.0f}));

    live.frame(c, 1130, near);
    ASSERT_EQ(c.log.calls.size(), 4u);
    EXPECT_EQ(std::get<CircleCall>(c.log.calls[1]), full_handle(c, {150.0f, 0.0f}));
  }
  {
    LiveCanvas live;
    Canvas c;
    live.frame(c, 0, std::nullopt);
    live.frame(c, 1000, off);
    live.frame(c, 1200, off);
    ASSERT_EQ(c.log.calls.size(), 4u);
    EXPECT_EQ(std::get<CircleCall>(c.log.calls[1]), resting_dot(c, {150.0f, 0.0f}));
  }
}

// One drawing, two real renderers: the recording animates its handles (at
// rest here, with no pointer), the bounds measurer counts them full size.
TEST(SelectionFrame, RecordingAnimatesTheBoundsMeasurerDoesNot) {
  LiveCanvas live;
  paint::Theme theme;
  paint::Recording recording(live.layout, paint::Vantage{{0.0f, 0.0f}, 1.0f}, Pos2{},
                                     theme.palette, paint::Tick{}, live.easing, std::nullopt);
  draw_selection_frame(BOX, std::nullopt, Style{theme, recording, 1.0f});
  ASSERT_EQ(recording.ops().size(), 4u);
  for (const paint::DrawOp& op : recording.ops()) EXPECT_FLOAT_EQ(std::get<paint::Circle>(op).radius, REST);

  paint::Extent extent(recording);
  draw_selection_frame(BOX, std::nullopt, Style{theme, extent, 1.0f});
  // Radius 6.75 and half the 0.5 stroke beyond every corner.
  EXPECT_EQ(extent.bounds().rect(), (Rect{{-7.0f, -7.0f}, {157.0f, 97.0f}}));
}

// The hover key follows the corner's grid point: a rectangle nudged within
// the same grid point keeps its animations, one moved a grid unit does not.
TEST(SelectionFrame, HoverKeyFollowsTheCornerAndItsGridPoint) {
  EXPECT_EQ(hover_key(1, {150.0f, 90.0f}), hover_key(1, {152.0f, 88.0f}));
  EXPECT_NE(hover_key(1, {150.0f, 90.0f}), hover_key(2, {150.0f, 90.0f}));
  EXPECT_NE(hover_key(1, {150.0f, 90.0f}), hover_key(1, {165.0f, 90.0f}));
  EXPECT_NE(hover_key(1, {150.0f, 90.0f}), hover_key(1, {150.0f, 75.0f}));
  EXPECT_EQ(hover_key(0, {NAN, NAN}), hover_key(0, {0.0f, 0.0f}));
}

TEST(LockHint, PadlockTextIsTheWhiteIconRecoloured) {
  EXPECT_EQ(PADLOCK_SVG.size(), 245u);
  const std::string tail =
      " stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">"
      "<rect x=\"5\" y=\"11\" width=\"14\" height=\"10\" rx=\"2\"/><path d=\"M8 11V7a4 4 0 0 1 8 0v4\"/></svg>\n";
  const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" ";
  EXPECT_EQ(padlock_svg(255, 255, 255, 255), head + "stroke=\"#ffffff\" stroke-opacity=\"1.000\"" + tail);
  EXPECT_EQ(padlock_svg(102, 102, 102, 102), head + "stroke=\"#666666\" stroke-opacity=\"0.400\"" + tail);
  EXPECT_EQ(padlock_svg(0x0A, 0xBC, 0x01, 0), head + "stroke=\"#0abc01\" stroke-opacity=\"0.000\"" + tail);
}

// The padlock takes the theme's colour for it, scaled by the role's own
// opacity but never by the style's factor.
TEST(LockHint, DrawnIntoTheTopRightCornerInTheThemesColour) {
  Canvas c;
  c.theme.palette.colors[0] = paint::Rgba8{255, 255, 255, 255};
  c.theme.entry(Role::LockedHintIcon) = paint::RoleColor{0.4f, paint::Base::B00};
  Style faded{c.theme, c.log, 0.5f};
  draw_lock_hint(BOX, faded);
  ASSERT_EQ(c.log.calls.size(), 1u);
  const ImageCall& image = std::get<ImageCall>(c.log.calls[0]);
  EXPECT_EQ(image.rect, (Rect{{128.25f, 9.75f}, {140.25f, 21.75f}}));
  std::string expected = padlock_svg(102, 102, 102, 102);
  EXPECT_EQ(image.asset, doc::Asset::svg({expected.begin(), expected.end()}));
  EXPECT_EQ(image.asset.kind(), doc::Asset::Kind::Svg);
}

TEST(LockHint, OnlyBlocksAtLeast21Point75PxEachWayShowIt) {
  struct Case {
    Rect rect;
    bool drawn;
  };
  const Case cases[] = {
      {{{0.0f, 0.0f}, {21.75f, 21.75f}}, true},
      {{{0.0f, 0.0f}, {21.5f, 90.0f}}, false},
      {{{0.0f, 0.0f}, {90.0f, 21.5f}}, false},
      {{{0.0f, 0.0f}, {NAN, 90.0f}}, false},
  };
  for (const Case& k : cases) {
    Canvas c;
    draw_lock_hint(k.rect, c.style);
    EXPECT_EQ(c.log.calls.size(), k.drawn ? 1u : 0u) << fmt::format("{}", k.rect);
  }
  EXPECT_EQ(lock_hint_rect({{0.0f, 0.0f}, {21.75f, 21.75f}}), (Rect{{0.0f, 9.75f}, {12.0f, 21.75f}}));
}

TEST(ResizeHandleAt, FirstCornerStrictlyWithinThePickDistance) {
  struct Case {
    Rect rect;
    Pos2 point;
    std::optional<Corner> corner;
  };
  const Case cases[] = {
      {BOX, {5.0f, 5.0f}, 0},
      {BOX, {150.0f, 100.0f}, 3},
      {BOX, {75.0f, 45.0f}, std::nullopt},
      {BOX, {150.0f - 13.5f, 0.0f}, std::nullopt},  // exactly at the distance is outside
      {BOX, {0.0f, 90.0f - 13.4f}, 2},
      // Overlapping handles on a narrow rectangle: the lowest index wins.
      {{{0.0f, 0.0f}, {20.0f, 90.0f}}, {10.0f, 0.0f}, 0},
      {BOX, {NAN, 0.0f}, std::nullopt},
  };
  for (const Case& k : cases) EXPECT_EQ(resize_handle_at(k.rect, k.point), k.corner) << fmt::format("{}", k.point);
}

}  // namespace
}  // namespace tavrendol::editor::render
