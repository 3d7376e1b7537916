/*
 * Tests UndoStack, which turns view states into undo points. feed() reports the current state at a
 * time and lets a changing view settle into a point. landed() records a point at once, edited()
 * records the states around an edit, step() undoes or redoes and peek() previews a step.
 * reconstructed() rebuilds the stack from a document trail. States come from at(), so each is
 * identified by its pan x and revision, and pans() reads a list of states back as pan values. The
 * file also checks State equality, on which settling depends, and the labels of Rename and Cause.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "doc/trail.hpp"
#include "tools/history/undo_stack.hpp"

namespace tavrendol::tools::history {
namespace undo_stack_cases {

using namespace std::chrono_literals;
using doc::Rev;
using editor::model::Deletable;

// A state told apart by its horizontal pan (a camera move) and revision.
State at(float pan_x, std::uint64_t rev = 1) {
  // Fields other than the revision and pan x keep their defaults, so two states made with the same
  // arguments compare equal.
  State s;
  s.rev = Rev{rev};
  s.camera.pan.x = pan_x;
  return s;
}

std::vector<float> pans(const std::deque<State>& points) {
  std::vector<float> out;
  for (const State& s : points) out.push_back(s.camera.pan.x);
  return out;
}
// The same as the deque overload, for a vector of states.
std::vector<float> pans(const std::vector<State>& points) {
  std::vector<float> out;
  for (const State& s : points) out.push_back(s.camera.pan.x);
  return out;
}

// Equality ignores the selection and the cause. It compares zoom, pan, scope path, revision, and
// whether a name is present and what it holds.
TEST(StateEquality, ComparesWhereTheUserStandsNotTheSelectionOrCause) {
  const State base = [] {
    State s = at(10);
    s.path = {doc::BlockId{3}};
    s.name = "a.tvd";
    return s;
  }();
  struct Case {
    std::string name;
    void (*change)(State&);
    bool equal;
  };
  const Case cases[] = {
      {"selection", [](State& s) { s.selection = Selection{Deletable{editor::model::deletable::Route{}}, {}}; }, true},
      {"cause", [](State& s) { s.cause = Cause::Rename; }, true},
      {"zoom", [](State& s) { s.camera.zoom = 2.0f; }, false},
      {"pan y", [](State& s) { s.camera.pan.y = 1.0f; }, false},
      {"path", [](State& s) { s.path.push_back(doc::BlockId{4}); }, false},
      {"revision", [](State& s) { s.rev = Rev{2}; }, false},
      {"name absent", [](State& s) { s.name.reset(); }, false},
      {"name bytes", [](State& s) { s.name = "b.tvd"; }, false},
  };
  for (const Case& k : cases) {
    State s = base;
    k.change(s);
    EXPECT_EQ(s == base, k.equal) << k.name;
  }
  // IEEE comparison makes a NaN zoom unequal even to its own copy. The flux test below relies on
  // this.
  State nan = base;
  nan.camera.zoom = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(nan == nan) << "a NaN camera never equals, not even itself";
}

// No time needs to pass: the first feed records a point and leaves no flux open.
TEST(UndoStack, TheFirstStateFedBecomesAPointAtOnce) {
  UndoStack stack;
  stack.feed(5s, at(0));
  EXPECT_EQ(pans(stack.undoer().undos), std::vector<float>{0});
  EXPECT_FALSE(stack.undoer().flux);
}

// Worked cases: the last change is at 2 s, so at 3.4 s only 1.4 s has passed and the flux stays
// open. At 3.5 s, 1.5 s has passed and pan 9 becomes a point. A pan that keeps changing from 1 s
// becomes a point at 31 s.
TEST(UndoStack, AViewBecomesAPointWhenItSettlesOrAfterTheFluxLimit) {
  struct Feed {
    std::chrono::nanoseconds now;
    float pan;
  };
  struct Case {
    std::string name;
    std::vector<Feed> feeds;
    std::vector<float> points;
    bool in_flux;
  };
  // In the backward-time case, the feed at 2 s adds no time, and 12 s is only 1 s after the change
  // at 11 s, so the flux stays open. In the NaN case, every feed counts as a change, and 20 s is
  // still inside 30 s of the start.
  const Case cases[] = {
      {"a pan that stops waits 1.5 s after its last change",
       {{0s, 0}, {1s, 5}, {2s, 9}, {3s, 9}, {3400ms, 9}},
       {0},
       true},
      {"and then becomes a point", {{0s, 0}, {1s, 5}, {2s, 9}, {3500ms, 9}}, {0, 9}, false},
      {"a pan that goes on becomes a point 30 s after it began",
       {{0s, 0}, {1s, 1}, {10s, 2}, {20s, 3}, {30s, 4}, {31s, 5}},
       {0, 5},
       false},
      {"the next change starts a new flux", {{0s, 0}, {1s, 1}, {31s, 5}, {32s, 6}, {33s, 7}}, {0, 5}, true},
      {"time going back counts as no time", {{10s, 0}, {11s, 5}, {2s, 5}, {12s, 5}}, {0}, true},
      {"coming back to the last point ends the flux", {{0s, 0}, {1s, 5}, {2s, 0}, {9s, 0}}, {0}, false},
      {"a state that never equals itself never settles", {{0s, 0}, {1s, NAN}, {9s, NAN}, {20s, NAN}}, {0}, true},
  };
  for (const Case& k : cases) {
    UndoStack stack;
    for (const Feed& f : k.feeds) stack.feed(f.now, at(f.pan));
    EXPECT_EQ(pans(stack.undoer().undos), k.points) << k.name;
    EXPECT_EQ(stack.undoer().flux.has_value(), k.in_flux) << k.name;
  }
}

// The state with a selection compares equal to the point, so it opens no flux and records nothing.
TEST(UndoStack, ASelectionChangeAloneMakesNoPoint) {
  UndoStack stack;
  stack.feed(0s, at(0));
  State selected = at(0);
  selected.selection = Selection{Deletable{editor::model::deletable::Pins{{doc::PinId{2}}}}, {}};
  stack.feed(1s, selected);
  stack.feed(10s, selected);
  EXPECT_EQ(stack.undoer().undos.size(), 1u);
  EXPECT_FALSE(stack.undoer().flux);
}

// After the step, the undos hold {0} and the redos hold (1, rev 2). edited() then pushes the state
// before the edit (3, rev 1) and the state after it (3, rev 3), clears the redos and closes the
// open flux.
TEST(UndoStack, EditedMakesTheStatesBeforeAndAfterPointsAndDropsTheRedos) {
  UndoStack stack;
  stack.landed(at(0, 1));
  stack.landed(at(1, 2));
  ASSERT_TRUE(stack.step(false, at(1, 2)));  // one redo: (1, rev 2)
  // The user panned to 3 (not yet a point), then edited.
  stack.feed(1s, at(3, 1));
  stack.edited(2s, at(3, 1), at(3, 3));
  EXPECT_EQ(pans(stack.undoer().undos), (std::vector<float>{0, 3, 3}));
  EXPECT_EQ(stack.undoer().undos.back().rev, Rev{3});
  EXPECT_TRUE(stack.undoer().redos.empty());
  EXPECT_FALSE(stack.undoer().flux);
}

// A trace of the rule: undo from a state that equals the last point moves that point to the redos
// and lands on the one before. Undo from a state that differs lands on the last point and saves
// the current state as a redo. Redo pushes the redo point back onto the undos.
TEST(UndoStack, UndoAndRedoWalkThePoints) {
  UndoStack stack;
  stack.feed(0s, at(0));
  EXPECT_FALSE(stack.step(false, at(0))) << "a single point equal to the current state: nothing to undo";
  EXPECT_EQ(stack.undoer().undos.size(), 1u);

  // A single point that differs: land on it, the current state becomes a
  // redo.
  auto landed = stack.step(false, at(7));
  ASSERT_TRUE(landed);
  EXPECT_EQ(landed->camera.pan.x, 0);
  EXPECT_EQ(pans(stack.undoer().redos), std::vector<float>{7});
  landed = stack.step(true, at(0));
  ASSERT_TRUE(landed);
  EXPECT_EQ(landed->camera.pan.x, 7);
  EXPECT_EQ(pans(stack.undoer().undos), (std::vector<float>{0, 7}));

  // Undo from the last point moves it onto the redo points.
  landed = stack.step(false, at(7));
  ASSERT_TRUE(landed);
  EXPECT_EQ(landed->camera.pan.x, 0);
  EXPECT_EQ(pans(stack.undoer().redos), std::vector<float>{7});
  EXPECT_FALSE(stack.step(false, at(0))) << "the last point stands where we are";
}

// The undos hold {0}. The current pan 1 differs from that point, so the view has moved on since
// the undo. Redo then yields nothing, and step() also clears the waiting redo.
TEST(UndoStack, ARedoAfterTheStateMovedOnClearsTheRedosAndDoesNothing) {
  UndoStack stack;
  stack.landed(at(0));
  stack.landed(at(5));
  ASSERT_TRUE(stack.step(false, at(5)));
  ASSERT_EQ(stack.undoer().redos.size(), 1u);
  // The camera moved a little: not a point yet.
  EXPECT_FALSE(stack.peek(true, at(1)));
  EXPECT_EQ(stack.undoer().redos.size(), 1u) << "peeking changes nothing";
  EXPECT_FALSE(stack.step(true, at(1)));
  EXPECT_TRUE(stack.undoer().redos.empty());
  EXPECT_EQ(pans(stack.undoer().undos), std::vector<float>{0});
}

// Points are capped at 100. The 101st, pan 100, pushes out pan 0, the oldest.
TEST(UndoStack, TheHundredAndFirstPointDropsTheOldest) {
  UndoStack stack;
  for (int i = 0; i <= 100; ++i) stack.landed(at(static_cast<float>(i)));
  ASSERT_EQ(stack.undoer().undos.size(), 100u);
  EXPECT_EQ(stack.undoer().undos.front().camera.pan.x, 1);
  EXPECT_EQ(stack.undoer().undos.back().camera.pan.x, 100);
}

// Each case copies the stack before both calls. step() runs on the copy and peek() on the
// original, and the two must agree on whether a step happens and where it lands.
TEST(UndoStack, PeekAnswersWhatStepWouldDo) {
  struct Case {
    std::string name;
    std::vector<float> landed;
    int undone;  // steps back from the last point before peeking
    float current;
  };
  const Case cases[] = {
      {"empty", {}, 0, 0},
      {"one point, here", {0}, 0, 0},
      {"one point, elsewhere", {0}, 0, 1},
      {"at the last point, one redo", {0, 1, 2}, 1, 1},
      {"moved on, one redo", {0, 1, 2}, 1, 5},
      {"two redos waiting", {0, 1, 2}, 2, 0},
  };
  for (const Case& k : cases) {
    UndoStack stack;
    for (float p : k.landed) stack.landed(at(p));
    // Passing the last point itself as the current state makes each undo move exactly one point to
    // the redos.
    for (int i = 0; i < k.undone; ++i) ASSERT_TRUE(stack.step(false, stack.undoer().undos.back())) << k.name;
    for (bool redo : {false, true}) {
      const std::string name = k.name + (redo ? ", redo" : ", undo");
      UndoStack copy = stack;
      const auto peeked = stack.peek(redo, at(k.current));
      const auto stepped = copy.step(redo, at(k.current));
      ASSERT_EQ(peeked.has_value(), stepped.has_value()) << name;
      if (peeked) {
        EXPECT_EQ(peeked->camera.pan.x, stepped->camera.pan.x) << name;
      }
    }
  }
}

TEST(UndoStack, ReconstructedFromTheTrail) {
  // Edits made revisions 1, 2 and 3; undo took back 3 (making 4) and then 2
  // (making 5); redo replayed 2 (making 6). Standing: 1, 2 on the undo side,
  // 6 on top, and 2's replacement ready to redo.
  doc::Trail trail;
  trail.undo = {{Rev{2}, Rev{1}}, {Rev{3}, Rev{2}}};
  trail.top = Rev{6};
  trail.redo = {{Rev{4}, Rev{3}}};
  // standings() lists the undo side, then the top, then the redo side, so reconstructed() can
  // split it around revision 6.
  ASSERT_EQ(trail.standings(), (std::vector<Rev>{Rev{1}, Rev{2}, Rev{6}, Rev{3}}));

  State opened = at(4);
  opened.name = "a.tvd";
  const UndoStack stack = UndoStack::reconstructed(trail, opened);
  std::vector<Rev> undo_revs;
  for (const State& s : stack.undoer().undos) undo_revs.push_back(s.rev);
  EXPECT_EQ(undo_revs, (std::vector<Rev>{Rev{1}, Rev{2}, Rev{6}}));
  ASSERT_EQ(stack.undoer().redos.size(), 1u);
  EXPECT_EQ(stack.undoer().redos.back().rev, Rev{3});
  // The rebuilt points take the name and camera of the opened state, since the trail holds only
  // revisions.
  EXPECT_EQ(stack.undoer().redos.back().name, opened.name);
  EXPECT_FALSE(stack.undoer().flux);

  State top = opened;
  top.rev = Rev{6};
  EXPECT_EQ(stack.peek(true, top)->rev, Rev{3});
  EXPECT_EQ(stack.peek(false, top)->rev, Rev{2});
}

// With an empty trail, the only point left is the opened state.
TEST(UndoStack, ReconstructedFromAFreshTrailHoldsOnePoint) {
  State opened = at(0, 0);
  const UndoStack stack = UndoStack::reconstructed(doc::Trail{}, opened);
  EXPECT_EQ(stack.undoer().undos.size(), 1u);
  EXPECT_TRUE(stack.undoer().redos.empty());
}

// Only the last extension is cut: "plan.old.tvd" shows as "plan.old". A name that is all
// extension, such as ".profile", is kept whole, and an empty name stays empty.
TEST(Rename, LabelUsesTheNamesWithoutTheirLastExtension) {
  struct Case {
    std::string from, to, label;
  };
  const Case cases[] = {
      {"plan.old.tvd", "Notes", "Rename document “plan.old” to “Notes”"},
      {"a.tvd", "b.tvd", "Rename document “a” to “b”"},
      {".profile", "", "Rename document “.profile” to “”"},
  };
  for (const Case& k : cases) EXPECT_EQ(Rename::label(k.from, k.to), k.label) << k.from;
}

TEST(Cause, LabelsNameTheChangeOfView) {
  EXPECT_EQ(label(Cause::CameraMove), "the camera move");
  EXPECT_EQ(label(Cause::ZoomToFit), "zoom to fit");
  EXPECT_EQ(label(Cause::Focus), "the focus");
  EXPECT_EQ(label(Cause::ChangeOfScope), "the change of scope");
  EXPECT_EQ(label(Cause::Edit), "the edit");
  EXPECT_EQ(label(Cause::Rename), "the rename");
}

}  // namespace
}  // namespace tavrendol::tools::history
