/*
 * Tests the frame clock and what is built on it: Tick::after derives elapsed time, secs_f32
 * converts durations, Easing::animate eases a value per key toward a target, and
 * Vantage::zoomed_about rescales a view about a point. Each Easing test drives one Easing through
 * a sequence of calls, so every expectation depends on the calls before it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "paint/easing.hpp"
#include "paint/vantage.hpp"

namespace tavrendol::paint {
namespace easing_cases {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(Tick, AfterFillsElapsedFromThePreviousInstant) {
  struct Case {
    const char* name;
    Tick now;
    Tick previous;
    std::optional<Duration> elapsed;
  } cases[] = {
      {"later", {milliseconds(1016), std::nullopt}, {milliseconds(1000), std::nullopt}, milliseconds(16)},
      {"same instant", {milliseconds(5), std::nullopt}, {milliseconds(5), std::nullopt}, Duration{0}},
      {"earlier", {milliseconds(900), std::nullopt}, {milliseconds(1000), std::nullopt}, std::nullopt},
      {"already known", {milliseconds(1016), milliseconds(3)}, {milliseconds(1000), std::nullopt}, milliseconds(3)},
  };
  for (const Case& c : cases) {
    // A known elapsed time is kept; otherwise it is now minus previous, and it is left empty when
    // previous is later than now.
    Tick t = c.now.after(c.previous);
    EXPECT_EQ(t.elapsed, c.elapsed) << c.name;
    EXPECT_EQ(t.instant, c.now.instant) << c.name;
  }
}

TEST(Easing, SecondsAsFloatAddWholeSecondsAndNanoseconds) {
  EXPECT_EQ(secs_f32(Duration{0}), 0.0f);
  EXPECT_EQ(secs_f32(milliseconds(1500)), 1.5f);
  // Three seconds plus 250,000,000 units gives 3.25, so one Duration unit is a nanosecond.
  EXPECT_EQ(secs_f32(seconds(3) + Duration(250'000'000)), 3.25f);
}

// Elapsed is always known here, and its default of zero removes the half-frame look-ahead.
Tick at(int ms, int elapsed_ms = 0) { return Tick{milliseconds(ms), milliseconds(elapsed_ms)}; }

TEST(Easing, FirstCallStartsAtTheTarget) {
  Easing e;
  // With nothing to ease from, the first call for a key rests on its target.
  EXPECT_EQ(e.animate(at(5000), 1, milliseconds(200), 3.0f), (Animated{false, 3.0f}));
  EXPECT_EQ(e.animate(at(5100), 1, milliseconds(200), 3.0f), (Animated{false, 3.0f}));
}

TEST(Easing, NewTargetMovesLinearlySampledHalfAFrameAhead) {
  Easing e;
  const auto d = milliseconds(1000);
  e.animate(at(0), 1, d, 0.0f);
  // The target changes at 10 s: this frame still shows the start value.
  EXPECT_EQ(e.animate(at(10'000, 20), 1, d, 10.0f), (Animated{true, 0.0f}));
  // 240 ms later, sampled 10 ms ahead: a quarter of the way.
  EXPECT_EQ(e.animate(at(10'240, 20), 1, d, 10.0f), (Animated{true, 2.5f}));
  // 10,490 plus half of 20 is 500 ms of 1000 into the move from 0 to 10, giving 5.
  EXPECT_EQ(e.animate(at(10'490, 20), 1, d, 10.0f), (Animated{true, 5.0f}));
  // At and past the duration it rests on the target.
  EXPECT_EQ(e.animate(at(11'000), 1, d, 10.0f), (Animated{false, 10.0f}));
  EXPECT_EQ(e.animate(at(12'000), 1, d, 10.0f), (Animated{false, 10.0f}));
}

TEST(Easing, ChangedTargetRestartsFromWhereTheAnimationStands) {
  Easing e;
  const auto d = milliseconds(1000);
  e.animate(at(0), 1, d, 0.0f);
  e.animate(at(1000), 1, d, 10.0f);
  // The move toward 10 stands at 5 here; the new target is taken up from 5, and this frame still
  // shows 5.
  EXPECT_EQ(e.animate(at(1500), 1, d, -10.0f), (Animated{true, 5.0f}));
  // From 5 toward -10 over one second: half way at 2 s.
  EXPECT_EQ(e.animate(at(2000), 1, d, -10.0f).value, -2.5f);
}

TEST(Easing, ZeroDurationJumpsOnTheNextCall) {
  Easing e;
  e.animate(at(0), 1, Duration{0}, 1.0f);
  // The frame that sees the new target shows the old value; only the next call lands on 4.
  EXPECT_EQ(e.animate(at(100), 1, Duration{0}, 4.0f), (Animated{true, 1.0f}));
  EXPECT_EQ(e.animate(at(200), 1, Duration{0}, 4.0f), (Animated{false, 4.0f}));
}

TEST(Easing, InstantBeforeTheStartCountsAsTheStart) {
  Easing e;
  const auto d = milliseconds(1000);
  e.animate(at(0), 1, d, 0.0f);
  e.animate(at(5000), 1, d, 10.0f);
  // An instant before the move's start at 5000 is clamped to that start, giving the start value 0.
  EXPECT_EQ(e.animate(at(4000), 1, d, 10.0f), (Animated{true, 0.0f}));
}

TEST(Easing, KeysAnimateIndependently) {
  Easing e;
  const auto d = milliseconds(1000);
  e.animate(at(0), 1, d, 0.0f);
  e.animate(at(0), 2, d, 0.0f);
  e.animate(at(1000), 1, d, 10.0f);
  // Key 2 kept its target and rests; size counts one entry per key.
  EXPECT_EQ(e.animate(at(1500), 2, d, 0.0f), (Animated{false, 0.0f}));
  EXPECT_EQ(e.animate(at(1500), 1, d, 10.0f), (Animated{true, 5.0f}));
  EXPECT_EQ(e.size(), 2u);
}

}  // namespace
}  // namespace tavrendol::paint

namespace tavrendol::paint {
namespace easing_cases {

// A NaN, zero or negative factor falls to the lower bound, just as 4 × 1.1 is held at the upper
// one.
TEST(Vantage, ZoomStaysWithinAQuarterAndFour) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float zoom;
    float factor;
    float expected;
  } cases[] = {
      {1.0f, 100.0f, 4.0f}, {1.0f, 0.0f, 0.25f}, {1.0f, 2.0f, 2.0f},  {2.0f, 0.5f, 1.0f},
      {1.0f, NaN, 0.25f},   {1.0f, -3.0f, 0.25f}, {4.0f, 1.1f, 4.0f}, {0.25f, 0.9f, 0.25f},
  };
  for (const Case& c : cases) {
    Vantage v{{0.0f, 0.0f}, c.zoom};
    EXPECT_EQ(v.zoomed_about({0.0f, 0.0f}, {0.0f, 0.0f}, c.factor).zoom, c.expected) << c.zoom << " × " << c.factor;
  }
}

TEST(Vantage, WorldPointUnderTheAnchorStaysUnderIt) {
  Vantage v{{30.0f, -20.0f}, 1.0f};
  geom::Pos2 origin{100.0f, 50.0f};
  geom::Pos2 anchor{300.0f, 250.0f};
  // Under the anchor: world ((300 − 100 − 30) / 1, (250 − 50 + 20) / 1) = (170, 220).
  Vantage z = v.zoomed_about(origin, anchor, 2.0f);
  EXPECT_EQ(z.zoom, 2.0f);
  // World (170, 220) stays under the anchor: 300 − 100 − 170 × 2 = −140 and 250 − 50 − 220 × 2 =
  // −240.
  EXPECT_EQ(z.pan, (geom::Vec2{-140.0f, -240.0f}));
  EXPECT_EQ(170.0f * z.zoom + z.pan.x + origin.x, anchor.x);
  EXPECT_EQ(220.0f * z.zoom + z.pan.y + origin.y, anchor.y);
}

}  // namespace
}  // namespace tavrendol::paint
