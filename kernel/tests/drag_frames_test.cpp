// The frames of a block dragged over the small settled grid: a frame that
// asks for the preview the frame before laid (the pointer held still, the
// release where the last move left it) lays those courses again instead of
// re-solving its wires, and must show and commit exactly what re-solving
// them shows and commits.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "kernel/frame.hpp"
#include "kernel/tests/grid_session.hpp"
#include "kernel/tests/same_ops.hpp"

namespace tavrendol::kernel {
namespace drag_frames_cases {

using namespace testing;

event::Pointer sample(SampleKind kind, geom::Pos2 at) {
  return event::Pointer{static_cast<std::uint8_t>(kind), false, at.x, at.y};
}

// A session that drags block 3 right of where the drag started, a frame
// for each pointer sample, 16 ms apart. With `recompute`, every frame first
// lets go of the last drag preview, so that each one re-solves its wires.
struct DragRun {
  Session s = small_grid().session();
  bool recompute = false;
  std::uint64_t now = 0;

  View frame(std::vector<Event> events = {}) {
    if (recompute) s.presentation.forget_drag_preview();
    now += 16;
    return kernel(s, batch(now, std::move(events)), roboto());
  }
  geom::Pos2 screen(geom::Pos2 world) const {
    const geom::Pos2 o = s.camera.canvas_origin();
    const paint::Vantage& v = s.camera.current;
    return {o.x + v.pan.x + v.zoom * world.x, o.y + v.pan.y + v.zoom * world.y};
  }

  // The block's centre on screen, once the camera has settled.
  geom::Pos2 settle() {
    frame();
    now += 2000;
    frame();
    const geom::GridRect rect = block_rect(s, 3);
    return screen({(rect.top_left.x + rect.size.w / 2.0f) * 15.0f, (rect.top_left.y + rect.size.h / 2.0f) * 15.0f});
  }
  void press_and_start(geom::Pos2 at) {
    frame({sample(SampleKind::Move, at), sample(SampleKind::Press, at)});
    frame({sample(SampleKind::Move, {at.x + 10.0f, at.y})});
  }
  View step(geom::Pos2 at, float dx, SampleKind kind) {
    return frame({sample(kind, {at.x + 10.0f + dx, at.y})});
  }
};

// The routes a frame's drag preview laid again, as its span tells them;
// none when it laid none again.
std::optional<std::string> laid_again(const base::CaptureSink& sink) {
  for (const base::CaptureSink::Line& line : sink.lines()) {
    if (line.is_span && line.message == "enter drag_preview_again") return line.fields;
  }
  return std::nullopt;
}

TEST(DragFrames, AFrameThatAsksForTheLastPreviewDrawsAndCommitsAsOneThatReSolvesIt) {
  struct Case {
    const char* name;
    std::vector<float> moves;  // then the release where the last one left the pointer
  };
  const Case cases[] = {
      {"released where the last move left it", {30.0f}},
      {"held still for two frames, then released", {30.0f, 30.0f, 30.0f}},
      {"moved on, back and held", {30.0f, 45.0f, 30.0f, 30.0f}},
      {"moved every frame", {15.0f, 30.0f, 45.0f, 60.0f}},
      {"held, then taken back to where it started", {30.0f, 30.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DragRun kept;
    DragRun fresh;
    fresh.recompute = true;
    const geom::Pos2 at = kept.settle();
    ASSERT_EQ(fresh.settle().x, at.x);
    kept.press_and_start(at);
    fresh.press_and_start(at);

    for (std::size_t i = 0; i <= c.moves.size(); ++i) {
      const bool release = i == c.moves.size();
      SCOPED_TRACE(::testing::Message() << (release ? "release" : "move ") << i);
      const float dx = c.moves[release ? i - 1 : i];
      const bool held = release || (i > 0 && dx == c.moves[i - 1]);
      const SampleKind kind = release ? SampleKind::Release : SampleKind::Move;
      base::CaptureSink sink(base::Level::Info);
      std::optional<View> shown;
      {
        const base::ScopedSink installed(sink);
        shown = kept.step(at, dx, kind);
      }
      const View laid = fresh.step(at, dx, kind);
      EXPECT_TRUE(same_ops(*shown, laid));
      // A pointer held where it was finds the courses the frame before laid,
      // and the drag disturbs some wire there unless it stands where it
      // started.
      const std::optional<std::string> again = laid_again(sink);
      EXPECT_EQ(again.has_value(), held);
      if (held && dx != 0.0f) EXPECT_NE(again, "routes=0");
    }
    kept.frame();
    fresh.frame();
    EXPECT_EQ(kept.s.head().rev(), fresh.s.head().rev());
    EXPECT_EQ(kept.s.head().content(), fresh.s.head().content());
    EXPECT_EQ(block_rect(kept.s, 3), block_rect(fresh.s, 3));
  }
}

}  // namespace drag_frames_cases
}  // namespace tavrendol::kernel
