// The tool frame: its spans, the two frames without a tool module, the
// interaction read-only sessions hand the tools, and going back to a pin's
// selection.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "base/log.hpp"
#include "editor/render/port.hpp"
#include "tools/tests/tool_fixture.hpp"
#include "tools/tool_frame.hpp"

namespace tavrendol::tools {

using doc::BlockId;
using doc::PinId;
using paint::PointerKind;

namespace frame_cases {

using namespace tools::testing;

// Runs single frames of the tools on a fresh Bench and checks what they paint, which pointer hint
// they leave, the transition they return and the log spans they open. run builds the Bench, draws
// one frame through run_frame and copies the transition, draw ops, point pool and pointer hint
// into a Ran, so each case compares results of its own. outlines matches a recorded polygon
// against editor::render::outline_points. The last two tests call offered_gestures and
// select_tool_for_anchor directly, with no frame drawn.
struct Ran {
  std::optional<Transition> transition;
  std::vector<paint::DrawOp> ops;
  std::vector<geom::Pos2> points;
  std::uint8_t hint;
};

// Each call builds its own Bench and hands the scope to it unchanged. The Bench is destroyed on
// return, so everything the tests need is copied into the Ran.
Ran run(Tool tool, paint::Interaction interaction, std::vector<BlockId> scope = {}) {
  Bench bench(false, std::move(scope));
  auto drawing = bench.session.drawing();
  const Frame frame{drawing, interaction, bench.recording, bench.style};
  std::optional<Transition> transition = run_frame(tool, frame);
  return Ran{std::move(transition), bench.recording.ops(), bench.recording.points(), bench.recording.pointer_hint()};
}

// Whether the operation is the port outline over the rectangle, facing right.
bool outlines(const Ran& ran, const paint::DrawOp& op, const geom::Rect& rect) {
  // Only a Polygon can be the outline; any other op variant fails the match.
  const auto* polygon = std::get_if<paint::Polygon>(&op);
  if (polygon == nullptr) return false;
  const auto expected = editor::render::outline_points(rect, true);
  // A polygon keeps a range into the recording's shared point pool, so its points are resolved
  // against the copied pool first.
  const auto points = polygon->points.in(ran.points);
  // The four-iterator std::equal also fails when the two lengths differ.
  return std::equal(points.begin(), points.end(), expected.begin(), expected.end());
}

TEST(AddPortFrame, HoverOutlinesAPortOnTheGrid) {
  // The idle frame gives the baseline op count, and a hover must add exactly one op, the outline,
  // on top of it.
  const Ran idle = run(AddPort{}, at(PointerKind::None, 22.4f, 7.4f));
  EXPECT_FALSE(idle.transition);
  EXPECT_EQ(idle.hint, pointer_hint::CREATE);
  struct Case {
    float x, y;
    geom::Rect outline;
  };
  // Each case expects a 120 × 30 rectangle whose corner is the pointer rounded to a 15-unit step.
  // 22.4 becomes 15 and 7.4 becomes 0. −7.5 and 7.5 round away from zero to −15 and 15. NaN maps
  // to 0, and 1e30 saturates at 2147483647 steps.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{22.4f, 7.4f, {{15.0f, 0.0f}, {135.0f, 30.0f}}},
                        Case{-7.5f, 7.5f, {{-15.0f, 15.0f}, {105.0f, 45.0f}}},
                        Case{nan, 1e30f, {{0.0f, 15.0f * 2147483647.0f}, {120.0f, 15.0f * 2147483647.0f + 30.0f}}}}) {
    const Ran hover = run(AddPort{}, at(PointerKind::Hover, c.x, c.y));
    EXPECT_FALSE(hover.transition);
    // ASSERT here so that back() is never read from a list of the wrong size; the x coordinate
    // names the failing case.
    ASSERT_EQ(hover.ops.size(), idle.ops.size() + 1) << c.x;
    EXPECT_TRUE(outlines(hover, hover.ops.back(), c.outline)) << c.x;
  }
}

TEST(AddPortFrame, ALockedScopeShowsNoOutline) {
  // With the scope {BlockId{3}}, the hover frame must paint exactly as many ops as the idle one.
  const Ran idle = run(AddPort{}, at(PointerKind::None, 22.4f, 7.4f), {BlockId{3}});
  const Ran hover = run(AddPort{}, at(PointerKind::Hover, 22.4f, 7.4f), {BlockId{3}});
  EXPECT_EQ(hover.ops.size(), idle.ops.size());
  EXPECT_FALSE(hover.transition);
}

TEST(PlacingFrames, AClickStampsTheirKindWhereItLanded) {
  struct Case {
    Tool tool;
    std::uint8_t kind;
    std::uint8_t hint;
  };
  // Each placing tool pairs a Stamp kind with the pointer hint it leaves. The stamp must land at
  // the raw click position, unsnapped.
  for (const Case& c : {Case{AddPort{}, 3, 1}, Case{AddText{}, 6, 2}}) {
    const Ran click = run(c.tool, at(PointerKind::Click, 31.0f, -4.5f));
    ASSERT_TRUE(click.transition);
    ASSERT_NE(click.transition->action(), nullptr);
    EXPECT_EQ(*click.transition->action(), (Action{action::Stamp{c.kind, {31.0f, -4.5f}}}));
    EXPECT_EQ(click.hint, c.hint);
    // Only Click authors; every other pointer kind listed must return no transition.
    for (const PointerKind other : {PointerKind::DragStart, PointerKind::Drag, PointerKind::DragEnd,
                                    PointerKind::DoubleClick, PointerKind::None}) {
      EXPECT_FALSE(run(c.tool, at(other, 31.0f, -4.5f)).transition) << int(other);
    }
  }
  EXPECT_FALSE(run(AddText{}, at(PointerKind::Hover, 31.0f, -4.5f)).transition);
}

TEST(ToolFrame, PreviewThenWidgetInSpansNamedByTheKind) {
  struct Case {
    Tool tool;
    const char* label;
  };
  for (const Case& c : {Case{select::SelectTool{}, "Select"}, Case{route::RouteTool{}, "Route"},
                        Case{AddText{}, "AddText"}, Case{move::MoveBlock{}, "MoveBlock"}}) {
    // The sink is installed only for the inner block, so it captures the frame's lines and is read
    // after ScopedSink removes it.
    base::CaptureSink sink(base::Level::Info);
    {
      base::ScopedSink installed(sink);
      const Ran ran = run(c.tool, at(PointerKind::Hover, 0.0f, 0.0f));
      EXPECT_FALSE(ran.transition);
      EXPECT_FALSE(ran.ops.empty());  // the scene was painted
    }
    std::vector<std::string> tool_spans;
    // Lines from other targets are skipped. Every tool line must carry the label field, and their
    // order shows the preview span closing before the widget span opens.
    for (const auto& line : sink.lines()) {
      if (line.target != TOOL_TARGET) continue;
      EXPECT_EQ(line.fields, std::string("label=") + c.label);
      tool_spans.push_back(line.message);
    }
    EXPECT_EQ(tool_spans,
              (std::vector<std::string>{"enter preview", "exit preview", "enter widget", "exit widget"}));
  }
}

TEST(OfferedGestures, ReadOnlyDropsThePressAndTheDeleteRequest) {
  paint::Interaction in = at(PointerKind::Drag, 3.0f, 4.0f);
  in.press = geom::Pos2{1.0f, 2.0f};
  in.dx = 0.5f;
  in.dy = -0.5f;
  in.cancel = true;
  in.delete_ = true;
  in.extend = true;
  in.text = paint::TextOutcome{paint::text_outcome::Commit{"x"}};
  // With false, the interaction comes back unchanged.
  EXPECT_EQ(offered_gestures(in, false), in);
  paint::Interaction expected = in;
  expected.press = std::nullopt;
  expected.delete_ = false;
  // With true, only press and delete_ are cleared. The drag deltas, cancel, extend and the text
  // commit survive.
  EXPECT_EQ(offered_gestures(in, true), expected);
}

TEST(SelectToolForAnchor, APortIsSelectedAsAShapeOtherPinsAsPins) {
  struct Case {
    std::vector<BlockId> scope;
    std::uint32_t pin;
    Tool expected;
  };
  // With an empty scope, pin 6 becomes a Port shape selection and pin 1 a pin selection. With
  // scope {BlockId{3}}, pin 4 is the port and pin 6 a plain pin. The unknown pin 99 still yields a
  // SelectPin.
  const Case cases[] = {
      {{}, 6, select::ResizeBlock::selecting(editor::model::ShapeId{editor::model::ShapeKind::Port, 6})},
      {{}, 1, select::SelectPin::selecting(PinId{1})},
      {{BlockId{3}}, 4, select::ResizeBlock::selecting(editor::model::ShapeId{editor::model::ShapeKind::Port, 4})},
      {{BlockId{3}}, 6, select::SelectPin::selecting(PinId{6})},
      {{}, 99, select::SelectPin::selecting(PinId{99})},
  };
  for (const Case& c : cases) {
    Bench bench(false, c.scope);
    auto drawing = bench.session.drawing();
    const Tool tool = select_tool_for_anchor(drawing, PinId{c.pin});
    // Kind and selection are compared separately, not whole Tool values.
    EXPECT_EQ(tool.kind(), c.expected.kind()) << c.pin;
    EXPECT_EQ(tool.selection(), c.expected.selection()) << c.pin;
  }
}

}  // namespace
}  // namespace tavrendol::tools
