#pragma once
// Sessions over the driver's small settled grid (container b1 holding the
// adders b2 … b5; the container's ports p1 … p4; adder pins from p5), in a
// container the test holds or in memory, on the driver's 800 × 600 canvas,
// with edits made the way the dispatcher makes them.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/dispatch.hpp"
#include "kernel/driving.hpp"
#include "kernel/session.hpp"
#include "kernel/tests/doc_fixture.hpp"
#include "text/shaper.hpp"

namespace tavrendol::kernel::testing {

using kernel::Session;

inline const kernel::SettledGrid& small_grid() {
  static const kernel::SettledGrid fixture(2);
  return fixture;
}

inline text::Shaper& roboto() {
  static text::Shaper layout(paint::FaceIndex::Roboto);
  return layout;
}

inline Session on_canvas(Session s) {
  s.camera.canvas = geom::Rect{{0.0f, 0.0f}, {800.0f, 600.0f}};
  return s;
}

// The grid as the first revision of a container on `memory`.
inline Session grid_in(const store::memory::Memory& memory) {
  return on_canvas(Session::opening(attached(memory, {small_grid().commit()}), ann()));
}

// The grid as a history in memory.
inline Session grid_shelved() { return on_canvas(Session::opening(shelved({small_grid().commit()}), ann())); }

// Moves a block right by `cells` grid cells as one revision, the way a
// nudge does.
inline void move_block(Session& s, std::uint32_t block, float cells = 1.0f) {
  commit_gesture(s, "Move", [&](kernel::Drawing& d) {
    d.move_shape(editor::model::ShapeId{editor::model::ShapeKind::Block, block}, 15.0f * cells, 0.0f);
  });
}

inline geom::GridRect block_rect(const Session& s, std::uint32_t block) {
  const auto* b = s.on_view().blocks().get(doc::BlockId{block});
  EXPECT_NE(b, nullptr);
  return b == nullptr ? geom::GridRect{} : (*b)->rect;
}

}  // namespace tavrendol::kernel::testing
