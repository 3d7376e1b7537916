/*
 * Feeds the pointer Resolver scripted frames of raw samples and checks what each frame reports:
 * the kind, the world position, any held press point and the motion since the previous frame. One
 * Resolver lives through each Sequence, so press, drag, last-click and left state carry from frame
 * to frame. Each frame passes its samples, the session time and the fixed camera VIEW and ORIGIN.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

#include "kernel/pointer.hpp"

namespace tavrendol::kernel {

namespace pointer_cases {

using namespace std::chrono_literals;
using geom::Pos2;
using K = paint::PointerKind;

Sample move(float x, float y) { return {0, false, x, y}; }
Sample press(float x, float y, bool passive = false) { return {1, passive, x, y}; }
Sample release(float x, float y, bool passive = false) { return {2, passive, x, y}; }
Sample leave() { return {3, false, 0, 0}; }
Sample cancel(float x = 0, float y = 0) { return {4, false, x, y}; }
Sample withhold() { return {5, false, 0, 0}; }

// One frame: the batch's samples at a session time. The camera: pan
// (10, 20), zoom 2, canvas origin (100, 0); screen (x, y) is world
// ((x − 110) / 2, (y − 20) / 2).
struct Frame {
  Duration now;
  std::vector<Sample> samples;
};

const paint::Vantage VIEW{{10, 20}, 2.0f};
const Pos2 ORIGIN{100, 0};
// For example, screen (200, 100) is world ((200 − 110) / 2, (100 − 20) / 2) = (45, 40), and a
// 10-pixel screen move is 5 world units.
Pos2 world(float x, float y) { return {(x - 110) / 2, (y - 20) / 2}; }

// What a frame reported, in a form that reads well in a table.
struct Seen {
  K kind = K::None;
  Pos2 at;
  std::optional<Pos2> press;
  geom::Vec2 motion;
  friend bool operator==(const Seen&, const Seen&) = default;
};

// The press point is copied as reported, so an expected value must carry it whenever the Resolver
// still holds a press.
Seen seen(const paint::Interaction& i) { return {i.kind, i.pos(), i.press, {i.dx, i.dy}}; }

Seen hover(float x, float y, std::optional<Pos2> press = std::nullopt) { return {K::Hover, world(x, y), press, {}}; }
Seen none(std::optional<Pos2> press = std::nullopt) { return {K::None, {}, press, {}}; }
Seen at(K kind, float x, float y, std::optional<Pos2> press = std::nullopt) { return {kind, world(x, y), press, {}}; }

std::string describe(const Seen& s) {
  std::string out = std::to_string(static_cast<int>(s.kind)) + " at " + geom::to_string(s.at);
  if (s.press) out += " press " + geom::to_string(*s.press);
  return out + " motion " + geom::to_string(s.motion);
}

struct Sequence {
  std::string name;
  std::vector<Frame> frames;
  std::vector<Seen> expected;  // one per frame
};

// A mismatch names the sequence, the frame index and both values, since one wrong frame can shift
// every later one.
void run(const Sequence& seq) {
  Resolver r;
  ASSERT_EQ(seq.frames.size(), seq.expected.size()) << seq.name;
  for (std::size_t i = 0; i < seq.frames.size(); ++i) {
    const Frame& f = seq.frames[i];
    const Seen got = seen(r.resolve(Input{f.samples}, f.now, VIEW, ORIGIN));
    EXPECT_EQ(got, seq.expected[i]) << seq.name << ", frame " << i << ": got " << describe(got) << ", expected "
                                    << describe(seq.expected[i]);
  }
}

TEST(Resolver, Clicks) {
  const Pos2 p0 = world(200, 100);
  // A second click within 200 ms and 3 pixels is a double click, and that one can chain into
  // another; 300 ms later or 6 pixels away is a plain click. A press held 800 ms still releases as
  // a click. While the button is down the hover carries p0; the click frame carries no press.
  const Sequence sequences[] = {
      {"press and release 100 ms apart", {{0s, {move(200, 100), press(200, 100)}}, {100ms, {release(200, 100)}}},
       {hover(200, 100, p0), at(K::Click, 200, 100)}},
      {"press and release in one batch", {{1s, {move(200, 100), press(200, 100), release(200, 100)}}},
       {at(K::Click, 200, 100)}},
      {"double clicks at 200 ms and 3 px, twice",
       {{1s, {move(200, 100), press(200, 100), release(200, 100)}},
        {1200ms, {press(203, 100), release(203, 100)}},
        {1400ms, {press(203, 103), release(203, 103)}}},
       {at(K::Click, 200, 100), at(K::DoubleClick, 203, 100), at(K::DoubleClick, 203, 103)}},
      {"a second click 300 ms later is a click",
       {{1s, {move(200, 100), press(200, 100), release(200, 100)}}, {1300ms, {press(200, 100), release(200, 100)}}},
       {at(K::Click, 200, 100), at(K::Click, 200, 100)}},
      {"a second click 6 px away is a click",
       {{1s, {move(200, 100), press(200, 100), release(200, 100)}}, {1100ms, {press(206, 100), release(206, 100)}}},
       {at(K::Click, 200, 100), at(K::Click, 206, 100)}},
      {"a release 800 ms after the press is still a click",
       {{0s, {move(200, 100), press(200, 100)}}, {800ms, {release(200, 100)}}},
       {hover(200, 100, p0), at(K::Click, 200, 100)}},
      {"passive presses and releases only move the pointer",
       {{0s, {move(200, 100), press(200, 100, true), release(210, 100, true)}}},
       {hover(210, 100)}},
  };
  for (const Sequence& s : sequences) run(s);
}

TEST(Resolver, Drags) {
  const Pos2 p0 = world(200, 100);
  // Seven screen pixels start a drag and six do not; a press held past 800 ms, here 801, starts
  // one without moving. DragStart reports the press point, and later Drag frames report the
  // pointer with world motion, e.g. ((217 − 207) / 2, (104 − 100) / 2) = (5, 2). A cancel keeps
  // the press point until the release and a leave drops it. A withheld frame reports None, yet the
  // drag starts, so the next motion is (212 − 210) / 2 = 1.
  const Sequence sequences[] = {
      {"a drag after 7 px",
       {{0s, {move(200, 100), press(200, 100)}},
        {16ms, {move(207, 100)}},
        {32ms, {}},
        {48ms, {move(217, 104)}},
        {64ms, {release(220, 104)}}},
       {hover(200, 100, p0), at(K::DragStart, 200, 100, p0), {K::Drag, world(207, 100), p0, {0, 0}},
        {K::Drag, world(217, 104), p0, {5, 2}}, at(K::DragEnd, 220, 104)}},
      {"6 px is not yet a drag", {{0s, {move(200, 100), press(200, 100)}}, {16ms, {move(206, 100)}}},
       {hover(200, 100, p0), hover(206, 100, p0)}},
      // The release completes nothing; the pointer rests where it was let go.
      {"press, 7 px move and release in one batch give no gesture",
       {{0s, {move(200, 100), press(200, 100), move(207, 100), release(207, 100)}}},
       {hover(207, 100)}},
      {"a long press starts a drag after 800 ms",
       {{0s, {move(200, 100), press(200, 100)}}, {500ms, {}}, {800ms, {}}, {801ms, {}}, {900ms, {release(200, 100)}}},
       {hover(200, 100, p0), hover(200, 100, p0), hover(200, 100, p0), at(K::DragStart, 200, 100, p0),
        at(K::DragEnd, 200, 100)}},
      {"a cancel ends the drag; the release then reports nothing",
       {{0s, {move(200, 100), press(200, 100), move(220, 100)}},
        {16ms, {move(230, 100), cancel(230, 100)}},
        {32ms, {move(240, 100)}},
        {48ms, {release(240, 100)}}},
       {at(K::DragStart, 200, 100, p0), at(K::DragEnd, 230, 100, p0), hover(240, 100, p0), hover(240, 100)}},
      {"leaving ends the drag; afterwards nothing",
       {{0s, {move(200, 100), press(200, 100), move(220, 100)}},
        {16ms, {move(230, 100), leave()}},
        {32ms, {}},
        {48ms, {release(240, 100)}}},
       {at(K::DragStart, 200, 100, p0), at(K::DragEnd, 230, 100), none(), none()}},
      {"a withheld batch starts the drag unreported",
       {{0s, {move(200, 100), press(200, 100)}},
        {16ms, {move(210, 100), withhold()}},
        {32ms, {move(212, 100)}},
        {48ms, {release(212, 100), withhold()}}},
       {hover(200, 100, p0), none(), {K::Drag, world(212, 100), p0, {1, 0}}, none()}},
      {"a new press after a release in one batch carries its press point",
       {{0s, {move(200, 100), press(200, 100), release(200, 100), press(300, 100)}}},
       {at(K::Click, 200, 100, world(300, 100))}},
  };
  for (const Sequence& s : sequences) run(s);
}

TEST(Resolver, RestingPointer) {
  // Before any move a frame reports None, though a press point is kept. Once moved, the pointer
  // hovers every frame until a leave, and the next move restores the hover.
  const Sequence sequences[] = {
      {"a new resolver without samples reports nothing", {{0s, {}}, {1s, {}}}, {none(), none()}},
      {"a press before any move: nothing, with the press point",
       {{0s, {press(200, 100)}}}, {none(world(200, 100))}},
      {"a resting pointer hovers every frame", {{0s, {move(150, 60)}}, {1s, {}}}, {hover(150, 60), hover(150, 60)}},
      {"a move clears the left flag again", {{0s, {move(150, 60), leave()}}, {1s, {move(160, 60)}}},
       {none(), hover(160, 60)}},
  };
  for (const Sequence& s : sequences) run(s);
}

TEST(Resolver, FlagsPassThroughAndTimeGoingBackCountsAsNone) {
  Resolver r;
  const std::vector<Sample> first{move(200, 100), press(200, 100)};
  // The booleans after the samples arrive as the cancel, delete_ and extend flags; text, not
  // given, stays false.
  paint::Interaction i = r.resolve(Input{first, true, false, true}, 10s, VIEW, ORIGIN);
  EXPECT_TRUE(i.cancel);
  EXPECT_FALSE(i.delete_);
  EXPECT_TRUE(i.extend);
  EXPECT_FALSE(i.text);
  // The clock went back 5 s: held for no time, so the release is a click,
  // never a long press.
  const std::vector<Sample> second{release(200, 100)};
  i = r.resolve(Input{second}, 5s, VIEW, ORIGIN);
  EXPECT_EQ(i.kind, K::Click);
}

TEST(Resolver, UnusualNumbersNeverCrashOrDrag) {
  constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float INF = std::numeric_limits<float>::infinity();
  Resolver r;
  const std::vector<Sample> samples{move(NaN, 0), press(NaN, NaN), move(INF, -INF), {9, false, 1, 1}};
  // Zoom 0, NaN and infinite coordinates, the unknown kind 9 and extreme durations must still give
  // a Hover. Every comparison with NaN is false, so no distance from the NaN press point exceeds
  // the drag limit.
  paint::Interaction i = r.resolve(Input{samples}, Duration::max(), paint::Vantage{{0, 0}, 0.0f}, ORIGIN);
  EXPECT_EQ(i.kind, K::Hover);
  EXPECT_FALSE(r.moved) << "no distance from a NaN press point is more than 6 pixels";
  i = r.resolve(Input{}, Duration::min(), VIEW, ORIGIN);
  EXPECT_EQ(i.kind, K::Hover);
}

}  // namespace
}  // namespace tavrendol::kernel
