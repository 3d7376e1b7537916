/*
 * Tests kernel, the per-frame entry that takes the session, a batch of events and a shaper and
 * returns a View, together with dispatch, commit_gesture and the router diagnostic marks. Frames
 * holds a session over a settled grid and advances a clock 16 ms per call, wrapping any extra
 * events into that frame's batch; act sends one action the same way. plain_scene redraws the
 * session's document the way a frame draws it, so a View's ops can be compared against it. With
 * kept it also draws through the route and list caches the frames fill, which the step test uses
 * to check those caches never drift from a fresh drawing. Most tests run one frame first so the
 * session is settled before the frame under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/widget/display.hpp"
#include "kernel/dispatch.hpp"
#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "kernel/tests/same_ops.hpp"
#include "paint/palette.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"
#include "tools/create/text_edit.hpp"

namespace tavrendol::kernel {
namespace frame_cases {

using namespace std::chrono_literals;
using kernel::batch;
using kernel::SettledGrid;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using kernel::Session;
using testing::same_ops;

// A small grid: the container b1 and four adders b2 … b5, settled.
const SettledGrid& grid() {
  // Built once for all tests; each Frames starts from its session().
  static const SettledGrid fixture(2);
  return fixture;
}

text::Shaper& shaper() {
  // One shaper with the Roboto face, shared across tests.
  static text::Shaper layout(paint::FaceIndex::Roboto);
  return layout;
}

// Runs frames 16 ms apart on the driver's canvas.
struct Frames {
  Session session = grid().session();
  std::uint64_t now = 0;

  View frame(std::vector<Event> extra = {}) {
    // Advances the clock before the frame, so the first frame is at 16 ms and each later one 16 ms
    // on.
    now += 16;
    return kernel(session, batch(now, std::move(extra)), shaper());
  }
  View act(tools::Action action) {
    std::vector<Event> extra;
    extra.emplace_back(event::Action{std::move(action)});
    return frame(std::move(extra));
  }
  // The key of the command on offer under that label.
  tools::CommandKey key_of(std::string_view label) {
    // Asks for the commands the session offers under its scope's lock state and matches by label;
    // the first match wins.
    const tools::CommandSet set = session.available_commands(session.scope_unlocked());
    for (const auto& c : set.commands)
      if (c.text() == label) return c.key;
    // A missing label fails the test but still returns a default key, so the frame can run.
    ADD_FAILURE() << "no command " << label;
    return {};
  }
  bool offers(const View& view, std::string_view label) const {
    for (const auto& c : view.commands.commands)
      if (c.text() == label) return true;
    return false;
  }
};

// The plain scene of the session's document, drawn as the frame draws it;
// `kept`: with what the session's frames keep of their scenes, as they draw.
paint::Frame plain_scene(Session& s, bool kept = false) {
  // Starts from the frame's own recording, so any setup the frame applies before drawing is
  // matched.
  paint::Recording recording = frame_recording(s, shaper());
  // The spatial index comes from the session's cache, fed the index, value on view, path and
  // presentation.
  const auto& spatial = s.spatial.get(s.index, s.on_view(), s.path.ids, s.presentation);
  auto drawing =
      editor::drawing::Drawing::make_indexed(s.on_view(), s.index, s.path.ids, spatial, s.presentation, s.gesture);
  if (kept) {
    // With kept, the drawing reuses the route and list caches the frames fill instead of computing
    // them afresh.
    drawing.keep_routes_in(s.drawn_routes);
    drawing.keep_lists_in(s.drawn_lists);
  }
  editor::widget::render(drawing, editor::model::Style{s.theme, recording, 1.0f});
  return std::move(recording).finish();
}

// ---------------------------------------------------------------- the frame

TEST(KernelFrame, AnIdleFrameAsksForNothingAndShowsTheScene) {
  Frames run;
  run.frame();
  const View view = run.frame();
  // A frame with no input and nothing moving asks for no repaint and hands out nothing.
  EXPECT_EQ(view.repaint, std::nullopt);
  EXPECT_TRUE(view.effects.empty());
  EXPECT_TRUE(view.handoffs.empty());
  EXPECT_FALSE(view.ops.empty());
  // The view's ops match a plain redraw, so an idle frame adds nothing over the scene.
  EXPECT_TRUE(same_ops(view, plain_scene(run.session)));
  EXPECT_EQ(view.title, "scale.tvd - TavRendol");
  EXPECT_EQ(view.canvas, (geom::Rect{{0.0f, 0.0f}, {800.0f, 600.0f}}));
  EXPECT_EQ(view.tool, editor::model::ToolKind::Select);
  EXPECT_EQ(view.pointer_hint, tools::pointer_hint::PLAIN);
  EXPECT_EQ(view.selection_count, 0u);
  EXPECT_EQ(view.selection_rect, std::nullopt);
  EXPECT_EQ(view.edit_field, std::nullopt);
  EXPECT_FALSE(view.read_only);
}

TEST(KernelFrame, FitContentFitsTheCameraAtTheStartOfTheNextFrame) {
  Frames run;
  run.frame();
  const paint::Vantage unfitted = run.session.camera.current;
  const View asked = run.act(tools::action::FitContent{});
  // The action only marks a fit pending and asks for the next frame at once; the camera stays put
  // until then.
  EXPECT_EQ(asked.repaint, std::optional(0ns));
  EXPECT_EQ(asked.camera, unfitted);
  EXPECT_TRUE(run.session.fit_pending);

  // The next frame fits first and then draws, as the ops comparison below shows.
  const View fitted = run.frame();
  EXPECT_FALSE(run.session.fit_pending);
  EXPECT_NE(fitted.camera, unfitted);
  EXPECT_TRUE(same_ops(fitted, plain_scene(run.session)));  // drawn with the fitted camera
  // A further frame leaves the camera where the fit put it.
  EXPECT_EQ(run.frame().camera, fitted.camera);
}

TEST(KernelFrame, TwoFitsInOneFrameFitOnce) {
  Frames run;
  run.frame();
  std::vector<Event> two;
  two.emplace_back(event::Action{tools::action::FitContent{}});
  two.emplace_back(event::Action{tools::action::FitContent{}});
  run.frame(std::move(two));
  // Both fits set the same flag, so the next frame applies a single fit.
  EXPECT_TRUE(run.session.fit_pending);
  const View fitted = run.frame();
  EXPECT_FALSE(run.session.fit_pending);
  EXPECT_EQ(run.frame().camera, fitted.camera);
}

TEST(KernelFrame, ACommandKeyRunsOnceAndIsOfferedAgainInTheView) {
  Frames run;
  run.frame();
  const tools::CommandKey key = run.key_of("Diagnostics: frame rate");
  std::vector<Event> twice;
  twice.emplace_back(event::Command{key});
  twice.emplace_back(event::Command{key});
  const View view = run.frame(std::move(twice));
  // The set offered the command once, so the second key found nothing.
  EXPECT_TRUE(run.session.frame_rate);
  EXPECT_TRUE(view.frame_rate);
  // Running the command does not take it off the view's offer; the next set offers it again.
  EXPECT_TRUE(run.offers(view, "Diagnostics: frame rate"));
  // A toggle reached through a key is a transition, so the next frame is asked for at once.
  EXPECT_EQ(view.repaint, std::optional(0ns));
}

TEST(KernelFrame, AKeyNothingOffersIsDropped) {
  Frames run;
  run.frame();
  std::vector<Event> unknown;
  unknown.emplace_back(event::Command{tools::CommandKey{0xFFFF}});
  // A key no offered command holds yields no act, so the frame stays idle.
  const View view = run.frame(std::move(unknown));
  EXPECT_EQ(view.repaint, std::nullopt);
  EXPECT_TRUE(view.effects.empty());
}

TEST(KernelFrame, AnEffectFromACommandKeyGoesToTheShell) {
  Frames run;
  run.frame();
  std::vector<Event> search;
  search.emplace_back(event::Command{run.key_of("Search")});
  const View view = run.frame(std::move(search));
  ASSERT_EQ(view.effects.size(), 1u);
  EXPECT_EQ(tools::name(view.effects[0]), "Search");
  // Handing an effect out is no dispatch: nothing asks for another frame.
  EXPECT_EQ(view.repaint, std::nullopt);
}

TEST(KernelFrame, CancelReturnsToTheSelectToolOnlyFromAnotherTool) {
  struct Case {
    const char* name;
    tools::Tool tool;
    bool cancel;
    editor::model::ToolKind after;
  };
  // Cancel from the select tool leaves it selected, cancel from AddPort switches back, and without
  // cancel AddPort stays.
  const Case cases[] = {
      {"select, cancelled", tools::Tool{tools::select::SelectTool{}}, true, editor::model::ToolKind::Select},
      {"add port, cancelled", tools::Tool{tools::AddPort{}}, true, editor::model::ToolKind::Select},
      {"add port, not cancelled", tools::Tool{tools::AddPort{}}, false, editor::model::ToolKind::AddPort},
  };
  for (const Case& c : cases) {
    Frames run;
    run.frame();
    run.session.tool = c.tool;
    std::vector<Event> keys;
    keys.emplace_back(event::Modifiers{c.cancel, false, false});
    const View view = run.frame(std::move(keys));
    EXPECT_EQ(run.session.tool.kind(), c.after) << c.name;
    // A switch is a transition, which asks for the next frame at once.
    EXPECT_EQ(view.repaint.has_value(), c.tool.kind() != c.after) << c.name;
  }
}

TEST(KernelFrame, TheEditFieldHidesTheTextItCovers) {
  Frames run;
  run.frame();
  const std::string title = run.session.on_view().block(doc::BlockId{2})->title.name;
  ASSERT_FALSE(title.empty());
  // A rename tool on block 2's title puts an edit field on show under the tool's key.
  const tools::create::RenameTitle tool{title, ShapeKind::Block, 2};
  run.session.tool = tools::Tool{tool};
  const View view = run.frame();
  ASSERT_TRUE(view.edit_field.has_value());
  EXPECT_EQ(view.edit_field->key, tool.field_key());
  EXPECT_EQ(view.edit_field->text, title);
  // The session records the field key so text answers can be matched to it.
  EXPECT_EQ(run.session.edit_field, std::optional<std::uint64_t>(tool.field_key()));
  // The scene without every text op under the field (the block's title),
  // the rest in order.
  paint::Frame expected = plain_scene(run.session);
  const std::size_t drawn = expected.ops.size();
  // Removes from the fresh scene every op the field covers; the view must equal what remains, in
  // order.
  std::erase_if(expected.ops, [&](const paint::DrawOp& op) { return view.edit_field->covers(op); });
  // At least one op was hidden, so the comparison is not met trivially.
  EXPECT_LT(expected.ops.size(), drawn);
  EXPECT_TRUE(same_ops(view, expected));
}

TEST(KernelFrame, AnAnswerReachesOnlyTheFieldOnShow) {
  Frames run;
  run.frame();
  const tools::create::RenameTitle tool{"old", ShapeKind::Block, 2};
  run.session.tool = tools::Tool{tool};
  run.frame();
  auto answer = [&](std::uint64_t field) {
    std::vector<Event> extra;
    extra.emplace_back(event::Text{field, paint::TextOutcome{
                                              paint::text_outcome::Commit{"renamed"}}});
    return run.frame(std::move(extra));
  };
  // Block 3's field key differs from block 2's, so this answer is for a field not on show.
  const std::uint64_t other = tools::create::RenameTitle{"", ShapeKind::Block, 3}.field_key();
  answer(other);
  // The wrong field's answer is dropped: the rename tool stays and the title is unchanged.
  EXPECT_TRUE(run.session.tool.is<tools::create::RenameTitle>());
  EXPECT_NE(run.session.on_view().block(doc::BlockId{2})->title.name, "renamed");
  answer(tool.field_key());
  EXPECT_EQ(run.session.on_view().block(doc::BlockId{2})->title.name, "renamed");
  // Committing the rename leaves the session in the ResizeBlock tool.
  EXPECT_EQ(run.session.tool.kind(), editor::model::ToolKind::ResizeBlock);
}

TEST(KernelFrame, ASelectionIsCountedAndFramedOnScreen) {
  Frames run;
  run.frame();
  run.session.tool = tools::Tool{tools::select::ResizeBlock::selecting(ShapeId{ShapeKind::Block, 2})};
  const View view = run.frame();
  EXPECT_EQ(view.selection_count, 1u);
  ASSERT_TRUE(view.selection_rect.has_value());
  // Block 2 of this grid covers 0 to 120 on both axes in screen space at the current camera.
  EXPECT_EQ(*view.selection_rect, (geom::Rect{{0.0f, 0.0f}, {120.0f, 120.0f}}));
}

TEST(KernelFrame, RouterDiagnosticsOutlineTheRaisedShapes) {
  Frames run;
  run.frame();
  run.session.tool = tools::Tool{tools::select::ResizeBlock::selecting(ShapeId{ShapeKind::Block, 2})};
  const View plain = run.frame();
  run.act(tools::action::RouterDiagnostics{});
  EXPECT_TRUE(run.session.router_diagnostics);
  const View marked = run.frame();
  // Diagnostics draw after the scene, so the extras are the tail past the plain frame's ops.
  ASSERT_GT(marked.ops.size(), plain.ops.size());
  // The raised block's outline, 9 off its sides, follows the scene.
  const std::vector<paint::DrawOp> extra(marked.ops.begin() + static_cast<std::ptrdiff_t>(plain.ops.size()),
                                         marked.ops.end());
  bool outlined = false;
  for (const paint::DrawOp& op : extra)
    if (const auto* r = std::get_if<paint::Rect>(&op))
      outlined |= r->rect == geom::Rect{{-9.0f, -9.0f}, {129.0f, 129.0f}} && r->stroke_width == 1.5f;
  EXPECT_TRUE(outlined);
}

// A session's frames keep the scene's lists (the visible blocks with their
// pins and accents, the visible wires) and its standing conflicts from one
// frame to the next. Whatever changed since, the scene drawn with what they
// keep is the scene drawn afresh, both before the next frame and after it,
// and each step does change the scene.
TEST(KernelFrame, KeptSceneListsDrawWhatAFreshSceneDrawsAfterEachStep) {
  using editor::model::RouteEdge;
  using editor::model::RouteGeometry;
  // The session opens inside the container b1.
  // A course straight through the middle of the first adder of the scope,
  // written in place of the first wire's, as a rebuild writes a course
  // without a new document value.
  auto through_a_block = [](Frames& run) {
    // Writes only the presentation's course for the scope's first route; the document value stays
    // the same.
    Session& s = run.session;
    const doc::BlockIndex* scope = s.index.scope(s.path.ids.back());
    ASSERT_NE(scope, nullptr);
    ASSERT_FALSE(scope->routes.empty());
    ASSERT_FALSE(scope->blocks.empty());
    const geom::GridRect r = s.on_view().block(*scope->blocks.begin())->rect;
    // The course runs through the block's vertical middle from two cells left to two cells right
    // of it; for example, a block at (10, 4) sized 8 by 6 gives (8, 7) to (20, 7).
    const geom::GridPoint from{r.top_left.x - 2, r.top_left.y + static_cast<std::int32_t>(r.size.h / 2)};
    const geom::GridPoint to{r.top_left.x + static_cast<std::int32_t>(r.size.w) + 2, from.y};
    RouteGeometry course;
    course.edges.push(RouteEdge{from, to});
    course.start = from;
    course.end = to;
    s.presentation.route_geometry.set(*scope->routes.begin(), std::move(course));
  };
  struct Step {
    const char* what;
    std::function<void(Frames&)> step;
  };
  // Steps run in order on one session: the undo reverts the move, the zooms change what is
  // visible, and the last two leave and re-enter the container.
  const Step steps[] = {
      {"a course written through a block", through_a_block},
      {"a block moved",
       [](Frames& run) {
         commit_gesture(run.session, "Move", [](editor::drawing::Drawing& d) {
           d.move_shape(ShapeId{ShapeKind::Block, 3}, 30.0f, 0.0f);
         });
       }},
      {"undone", [](Frames& run) { run.act(tools::action::Undo{}); }},
      {"zoomed in on part of the scope",
       [](Frames& run) {
         for (int k = 0; k < 4; ++k) run.act(tools::action::Zoom{0});
       }},
      {"zoomed out", [](Frames& run) {
         for (int k = 0; k < 4; ++k) run.act(tools::action::Zoom{1});
       }},
      {"the outer scope", [](Frames& run) { run.act(tools::action::GoUp{}); }},
      {"back into the container", [](Frames& run) { run.act(tools::action::SetPath{{doc::BlockId{1}}}); }},
  };
  Frames run;
  run.frame();
  run.frame();
  // Two frames first, so the kept lists exist before the first step.
  paint::Frame before = plain_scene(run.session);
  for (const Step& k : steps) {
    k.step(run);
    const paint::Frame fresh = plain_scene(run.session);
    // Each step must change what is drawn, or the comparisons after it would be met trivially.
    EXPECT_FALSE(paint::testing::same_ops(fresh, before)) << k.what << " changes nothing drawn";
    // Before any frame runs, the kept lists must already give the fresh scene, so they notice the
    // change on their own.
    EXPECT_TRUE(paint::testing::same_ops(plain_scene(run.session, true), fresh)) << k.what;
    run.frame();
    before = plain_scene(run.session);
    // After the frame refills them, kept and fresh still agree.
    EXPECT_TRUE(paint::testing::same_ops(plain_scene(run.session, true), before)) << k.what << ", a frame later";
  }
}

// ---------------------------------------------------------------- dispatch

TEST(Dispatch, ToggleTwiceInOneFrameLeavesTheToggleAsItWas) {
  Frames run;
  run.frame();
  std::vector<Event> twice;
  twice.emplace_back(event::Action{tools::action::FrameRateDiagnostics{}});
  twice.emplace_back(event::Action{tools::action::FrameRateDiagnostics{}});
  const View view = run.frame(std::move(twice));
  // Two toggles in one frame cancel out, but each is a transition, so a repaint is still asked
  // for.
  EXPECT_FALSE(view.frame_rate);
  EXPECT_EQ(view.repaint, std::optional(0ns));
}

TEST(Dispatch, HandedBackRequestsChangeTheSession) {
  Frames run;
  run.frame();

  run.session.notices.push("one");
  run.session.notices.push("two");
  // Acknowledge removes the notice at its index, leaving the second.
  run.act(tools::action::Acknowledge{0});
  EXPECT_EQ(run.session.notices.texts, std::vector<std::string>{"two"});

  const paint::Vantage before = run.session.camera.current;
  run.act(tools::action::FitToRect{geom::Rect{{0.0f, 0.0f}, {60.0f, 60.0f}}});
  EXPECT_NE(run.session.camera.current, before);

  paint::Palette light = run.session.theme.palette;
  // Flips dark so the palette differs from the current one.
  light.dark = !light.dark;
  const View painted = run.act(tools::action::PaintIn{light});
  EXPECT_EQ(run.session.theme.palette.dark, light.dark);
  EXPECT_EQ(painted.repaint, std::optional(0ns));
}

TEST(Dispatch, ASwitchMakesTheToolActive) {
  Frames run;
  run.frame();
  // dispatch outside a frame switches the tool at once.
  dispatch(run.session, tools::Transition{tools::Tool{tools::AddPort{}}}, shaper());
  EXPECT_EQ(run.session.tool.kind(), editor::model::ToolKind::AddPort);
}

TEST(Dispatch, CommitGestureRecordsOneRevisionOfItsEdit) {
  Frames run;
  run.frame();
  const std::uint64_t head = run.session.head().rev().value;
  // The edit runs on a drawing of the head; because it authors a change, one revision is
  // committed.
  const bool authored = commit_gesture(run.session, "Retype", [](editor::drawing::Drawing& d) {
    d.set_type_label_text(doc::BlockId{2}, "Sum");
    return true;
  });
  EXPECT_TRUE(authored);
  EXPECT_EQ(run.session.head().rev().value, head + 1);
  EXPECT_EQ(run.session.head().blocks().get(doc::BlockId{2})->get()->type_label.name, "Sum");

  // An edit that authors nothing records nothing.
  const int answer = commit_gesture(run.session, "Retype", [](editor::drawing::Drawing&) { return 7; });
  EXPECT_EQ(answer, 7);
  EXPECT_EQ(run.session.head().rev().value, head + 1);
}

TEST(DispatchDeathTest, WhatTheToolsApplyOrTheShellPerformsIsFatalHere) {
  Frames run;
  // Hand-backs and shell effects must never reach carry_out; each aborts with its own message,
  // which names the label passed in.
  EXPECT_DEATH(carry_out(run.session, tools::ScriptedApply{tools::scripted::HandBack{tools::action::SwitchTool{}}},
                         "switch tool", shaper()),
               "internal error: entered unreachable code: switch tool is not the dispatcher's to apply");
  EXPECT_DEATH(carry_out(run.session, tools::ScriptedApply{tools::Effect{tools::effect::Search{}}}, "search", shaper()),
               "internal error: entered unreachable code: the shell performs Search itself");
}

// ---------------------------------------------------------------- diagnostics marks

TEST(DebugMarks, EachMarkIsDrawnInItsForm) {
  Frames run;
  // A frame recording with no scene drawn, so its ops hold only the marks.
  paint::Recording recording = frame_recording(run.session, shaper());
  const router::RouterDebugMark marks[] = {
      router::debug_mark::Line{{0.0f, 0.0f}, {30.0f, 0.0f}},
      router::debug_mark::Dot{{15.0f, 15.0f}, 2.0f},
      router::debug_mark::Number{2.5f, {45.0f, 45.0f}},
  };
  // The marks are drawn in the order given, one op each.
  draw_debug_marks(editor::model::Style{run.session.theme, recording, 1.0f}, marks);
  const std::vector<paint::DrawOp> ops = std::move(recording).finish().ops;
  ASSERT_EQ(ops.size(), 3u);
  const auto* line = std::get_if<paint::Segment>(&ops[0]);
  ASSERT_NE(line, nullptr);
  // Line marks draw 0.5 wide, dots as filled circles with no stroke, and numbers as their value
  // printed as text.
  EXPECT_EQ(line->width, 0.5f);
  const auto* dot = std::get_if<paint::Circle>(&ops[1]);
  ASSERT_NE(dot, nullptr);
  EXPECT_EQ(dot->radius, 2.0f);
  EXPECT_EQ(dot->stroke_width, 0.0f);
  const auto* number = std::get_if<paint::Text>(&ops[2]);
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->text, "2.5");
}

}  // namespace
}  // namespace tavrendol::kernel
