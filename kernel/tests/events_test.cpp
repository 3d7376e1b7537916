/*
 * Tests how observe folds one batch of events into the session and a single paint::Interaction,
 * and how acts picks commands and actions out of the same batch. Each test opens a fresh one-block
 * session and feeds observe a vector of events. The checks then read back the camera, clock,
 * pointer and edit field stored on the session, along with the fields of the returned interaction.
 * driver_batch gives the tick and canvas a headless driver sends, so a frame of only those can be
 * shown to carry no gesture, modifier or text. acts is checked against a CommandSet whose offered
 * commands it consumes as it takes them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "kernel/observe.hpp"
#include "kernel/session.hpp"
#include "kernel/tests/doc_fixture.hpp"

namespace tavrendol::kernel {
namespace events_cases {

using namespace std::chrono_literals;
using paint::PointerKind;
using paint::TextOutcome;
using kernel::Session;
using tools::CommandKey;
using tools::CommandSet;
namespace outcome = paint::text_outcome;
using namespace testing;

// Each test gets its own session over a shelved history of one commit adding a titled block, so no
// state carries from one test to the next.
Session fresh() {
  return Session::opening(shelved({commit("Add", {created<BlockOp>(1, titled(0, "x"))})}), ann());
}

constexpr geom::Rect SCREEN{{0.0f, 0.0f}, {800.0f, 600.0f}};

// What the headless driver sends every frame.
std::vector<Event> driver_batch(Duration now) {
  // The tick carries a 16 ms step and the given instant; the canvas is the 800 by 600 screen,
  // which observe stores on the camera.
  return {Event{event::Tick{16ms, now}}, Event{event::Canvas{SCREEN}}};
}

TEST(Observe, ATickAndACanvasGiveNoGestureAndNoActs) {
  Session s = fresh();
  const auto batch = driver_batch(16ms);
  const paint::Interaction i = observe(s, batch);
  // An interaction equal to a default one shows the batch carried no pointer, modifier or text,
  // while the clock and canvas still land on the session.
  EXPECT_EQ(i, paint::Interaction{});
  EXPECT_EQ(i.kind, PointerKind::None);
  EXPECT_EQ(s.camera.canvas, SCREEN);
  EXPECT_EQ(s.clock.instant, 16ms);
  EXPECT_EQ(s.pointer, std::nullopt);
  CommandSet none;
  // Ticks and canvases yield no acts, so even an empty command set gives an empty list.
  EXPECT_TRUE(acts(batch, none).empty());
}

TEST(Observe, ModifiersAreTheBatchsOrAndDoNotCarryOver) {
  Session s = fresh();
  const paint::Interaction both =
      observe(s, {Event{event::Modifiers{true, false, false}}, Event{event::Modifiers{false, false, true}}});
  EXPECT_TRUE(both.cancel);
  EXPECT_FALSE(both.delete_);
  EXPECT_TRUE(both.extend);
  // A later batch without Modifiers reads all three as false, so the flags live for one batch and
  // are not remembered on the session.
  const paint::Interaction next = observe(s, driver_batch(16ms));
  EXPECT_FALSE(next.cancel || next.delete_ || next.extend);
}

TEST(Observe, TheLastRectanglesWin) {
  Session s = fresh();
  const geom::Rect small{{10.0f, 10.0f}, {20.0f, 20.0f}};
  // Canvas and Inset are tracked separately, each keeping the last of its own kind: canvas ends at
  // SCREEN, inset at the small rectangle.
  observe(s, {Event{event::Canvas{small}}, Event{event::Canvas{SCREEN}}, Event{event::Inset{SCREEN}},
              Event{event::Inset{small}}});
  EXPECT_EQ(s.camera.canvas, SCREEN);
  EXPECT_EQ(s.camera.inset, small);
}

TEST(Observe, ATextAnswerReachesOneInteractionAndOnlyForTheFieldOnShow) {
  Session s = fresh();
  // No field on show yet: the answer is dropped.
  EXPECT_EQ(observe(s, {Event{event::Text{7, TextOutcome{outcome::Commit{"early"}}}}}).text, std::nullopt);

  // Only an answer whose field key matches the session's edit_field passes through.
  s.edit_field = 7;
  const TextOutcome done{outcome::Commit{"Adder"}};
  const auto batch = std::vector<Event>{Event{event::Text{9, TextOutcome{outcome::Cancel{}}}},
                                        Event{event::Text{7, done}}};
  // The Cancel for field 9 is dropped; the Commit for field 7 becomes the interaction's text.
  EXPECT_EQ(observe(s, batch).text, done);
  // An empty batch gives no text, so an answer is not held over into the next interaction.
  EXPECT_EQ(observe(s, {}).text, std::nullopt);
  // Text events are no acts.
  CommandSet none;
  EXPECT_TRUE(acts(batch, none).empty());
}

TEST(Observe, AZoomingWheelKeepsTheAnchorAndStopsTheAnimation) {
  Session s = fresh();
  s.camera.canvas = geom::Rect{{100.0f, 50.0f}, {900.0f, 650.0f}};
  s.camera.current = paint::Vantage{{30.0f, -20.0f}, 3.0f};
  s.camera.animating = true;
  const geom::Pos2 anchor{400.0f, 300.0f};
  auto world = [&](const paint::Vantage& v) {
    // Maps the anchor to world space: subtract the canvas's top-left (100, 50) and the pan, then
    // divide by zoom. Before the wheel: ((400−100−30)/3, (300−50+20)/3) = (90, 90).
    return geom::Pos2{(anchor.x - 100.0f - v.pan.x) / v.zoom, (anchor.y - 50.0f - v.pan.y) / v.zoom};
  };
  const geom::Pos2 before = world(s.camera.current);
  observe(s, {Event{event::Wheel{event::WHEEL_ZOOM, 2.0f, anchor.x, anchor.y}}});
  // The zoom lands on 4, the same upper bound the odd-numbers test checks.
  EXPECT_EQ(s.camera.current.zoom, 4.0f);
  const geom::Pos2 after = world(s.camera.current);
  // Keeping the anchor at (90, 90) with zoom 4 forces the pan to (300−360, 250−360) = (−60, −110).
  EXPECT_NEAR(after.x, before.x, 1e-3f);
  EXPECT_NEAR(after.y, before.y, 1e-3f);
  // Wheel input cancels a running camera animation.
  EXPECT_FALSE(s.camera.animating);
  EXPECT_FALSE(s.camera.move_noted);
}

TEST(Observe, WheelsActAfterTheTicksAndPanInOrder) {
  Session s = fresh();
  s.camera.target = paint::Vantage{{500.0f, 0.0f}, 1.0f};
  s.camera.animating = true;
  // The tick eases first; the wheel then stops the easing and pans.
  observe(s, {Event{event::Wheel{0, 5.0f, -2.0f, 99.0f}}, Event{event::Tick{std::nullopt, 16ms}},
              Event{event::Wheel{3, 1.0f, 1.0f, 0.0f}}});
  // One 16 ms tick toward a target pan of 500 closes 1 − e^(−0.256) ≈ 0.226 of the gap, about 113.
  const float eased = 500.0f * (1.0f - std::exp(-16.0f * 0.016f));
  // Both wheels act after the easing, so their combined shift of +6 in x and −1 in y sits on top
  // of the eased pan instead of being overwritten by it.
  EXPECT_NEAR(s.camera.current.pan.x, eased + 6.0f, 1e-3f);
  EXPECT_NEAR(s.camera.current.pan.y, -1.0f, 1e-6f);
  EXPECT_FALSE(s.camera.animating);
}

TEST(Observe, OddNumbersNeverCrash) {
  // NaN and infinities go into every rectangle, wheel and pointer field, and the tick takes the
  // extreme durations.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Session s = fresh();
  const geom::Rect odd{{nan, -inf}, {inf, nan}};
  const std::vector<Event> batch{
      Event{event::Canvas{odd}},
      Event{event::Inset{odd}},
      Event{event::Wheel{event::WHEEL_ZOOM, nan, inf, -inf}},
      Event{event::Wheel{event::WHEEL_ZOOM, inf, 0.0f, 0.0f}},
      Event{event::Wheel{0, inf, nan, 0.0f}},
      Event{event::Pointer{0, false, nan, inf}},
      Event{event::Pointer{1, false, inf, inf}},
      Event{event::Pointer{9, true, 0.0f, 0.0f}},
      Event{event::Tick{Duration::max(), Duration::min()}},
  };
  observe(s, batch);
  // A second pass over the same batch checks the first left no state that breaks the next.
  observe(s, batch);
  // Whatever the input, zoom stays within 0.25 to 4.
  EXPECT_GE(s.camera.current.zoom, 0.25f);
  EXPECT_LE(s.camera.current.zoom, 4.0f);
}

TEST(Acts, KeepTheBatchOrderAndTakeOnlyEnabledOfferedCommands) {
  CommandSet set;
  set.read_only = true;
  // Disabled in a read-only session, then an enabled command of another
  // variant offered once.
  set.offer(CommandKey{0x0002}, std::string_view("New Block"), tools::Act(tools::action::SwitchTool{0}));
  set.offer(CommandKey{0x001D}, std::string_view("Fit diagram in view"), tools::Act(tools::action::FitContent{}));
  // Commands are kept in offer order: index 0 is the block command, index 1 the fit command.
  ASSERT_TRUE(set.commands[0].disabled);
  ASSERT_FALSE(set.commands[1].disabled);

  const std::vector<Event> batch{
      Event{event::Command{CommandKey{0x0002}}},
      Event{event::Action{tools::Action(tools::action::Undo{})}},
      Event{event::Command{CommandKey{0x001D}}},
      Event{event::Command{CommandKey{0x001D}}},
      Event{event::Tick{16ms, 16ms}},
  };
  // Walks the batch in order: the disabled key yields nothing, the Action passes through, the
  // first fit key yields its act and removes that command so the duplicate finds nothing, and the
  // tick is ignored.
  const std::vector<tools::Act> got = acts(batch, set);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].op(), 26);  // Undo
  EXPECT_EQ(got[1].op(), 29);  // FitContent
  // The disabled command is still on offer; the taken one is gone.
  ASSERT_EQ(set.commands.size(), 1u);
  EXPECT_EQ(set.commands[0].key, CommandKey{0x0002});
}

}  // namespace
}  // namespace tavrendol::kernel
