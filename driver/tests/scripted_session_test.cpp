// A user's short session on the driver's grid, one batch of events a step, at
// zoom 1 and pan 0 so that screen pixels are canvas pixels: pick the first
// adder, drag it two grid units right, and take the move back.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "text/shaper.hpp"

namespace tavrendol::kernel {
namespace scripted_session_cases {

using doc::BlockId;
using doc::PinId;
using doc::RouteId;

const kernel::SettledGrid& grid() {
  static const kernel::SettledGrid fixture(50);
  return fixture;
}

struct Script {
  text::Shaper text{paint::FaceIndex::Roboto};
  kernel::Session session = grid().session();
  std::uint64_t now = 0;

  View step(std::vector<Event> events = {}) {
    now += 16;
    return kernel(session, kernel::batch(now, std::move(events)), text);
  }
  View pointer(kernel::SampleKind kind, float x, float y) {
    std::vector<Event> events;
    events.emplace_back(event::Pointer{static_cast<std::uint8_t>(kind), false, x, y});
    return step(std::move(events));
  }
  View command(std::uint16_t key) {
    std::vector<Event> events;
    events.emplace_back(event::Command{tools::CommandKey{key}});
    return step(std::move(events));
  }
  std::uint64_t head_rev() const { return session.head().rev().value; }
};

const doc::Block& block(const doc::Document& d, BlockId id) {
  const auto* b = d.blocks().get(id);
  EXPECT_NE(b, nullptr);
  return **b;
}

// The grid ends of every route that starts or ends on the block's pins.
std::map<RouteId, std::pair<geom::GridPoint, geom::GridPoint>> wire_ends(Script& s, BlockId owner) {
  std::map<RouteId, std::pair<geom::GridPoint, geom::GridPoint>> ends;
  const doc::Document& d = s.session.head();
  auto on_owner = [&](PinId pin) {
    const auto* p = d.pins().get(pin);
    return p != nullptr && (*p)->owner == owner;
  };
  auto drawing = s.session.drawing();
  for (const auto& [id, route] : d.routes()) {
    if (!on_owner(route->from) && !on_owner(route->to)) continue;
    const auto geometry = drawing.route_geometry(id);
    if (geometry) ends.emplace(id, std::pair{geometry->start, geometry->end});
  }
  return ends;
}

TEST(ScriptedSession, SelectDragAndUndoTheFirstAdder) {
  using kernel::SampleKind;
  Script s;
  s.step();
  const std::uint64_t first = s.head_rev();
  const doc::Document before = s.session.head();
  const auto ends_before = wire_ends(s, BlockId{2});
  ASSERT_FALSE(ends_before.empty());

  // A click on b2 selects it; the frame measures before the transition, so
  // the selection shows in the view after.
  s.pointer(SampleKind::Move, 60.0f, 60.0f);
  s.pointer(SampleKind::Press, 60.0f, 60.0f);
  s.pointer(SampleKind::Release, 60.0f, 60.0f);
  const View selected = s.step();
  EXPECT_EQ(selected.selection_count, 1u);
  ASSERT_TRUE(selected.selection_rect.has_value());
  EXPECT_EQ(*selected.selection_rect, (geom::Rect{{0.0f, 0.0f}, {120.0f, 120.0f}}));

  // A drag moves it two grid units right in one new revision; its wires
  // follow its pins.
  s.pointer(SampleKind::Press, 60.0f, 60.0f);
  s.pointer(SampleKind::Move, 90.0f, 60.0f);
  s.pointer(SampleKind::Move, 120.0f, 60.0f);
  s.pointer(SampleKind::Release, 120.0f, 60.0f);
  s.step();
  const std::uint64_t moved = s.head_rev();
  EXPECT_GT(moved, first);
  const auto& was = block(before, BlockId{2}).rect;
  const auto& now = block(s.session.head(), BlockId{2}).rect;
  EXPECT_EQ(now.top_left.x, was.top_left.x + 2);
  EXPECT_EQ(now.top_left.y, was.top_left.y);
  EXPECT_EQ(now.size, was.size);
  const auto ends_moved = wire_ends(s, BlockId{2});
  ASSERT_EQ(ends_moved.size(), ends_before.size());
  for (const auto& [id, ends] : ends_before) {
    const auto& route = **s.session.head().routes().get(id);
    const auto& after = ends_moved.at(id);
    const bool from_b2 = (*s.session.head().pins().get(route.from))->owner == BlockId{2};
    const geom::GridPoint expected = from_b2 ? geom::GridPoint{ends.first.x + 2, ends.first.y} : ends.first;
    EXPECT_EQ(after.first, expected) << "route " << id.value;
  }

  // Undo lands a newer revision holding b2 and every route as they were.
  s.command(0x0003);
  const View undone = s.step();
  EXPECT_GT(s.head_rev(), moved);
  EXPECT_EQ(block(s.session.head(), BlockId{2}), block(before, BlockId{2}));
  for (const auto& [id, route] : before.routes()) {
    const auto* kept = s.session.head().routes().get(id);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(**kept, *route) << "route " << id.value;
  }
  EXPECT_TRUE(s.session.spotlight.lit.has_value());
  EXPECT_FALSE(undone.ops.empty());
}

}  // namespace
}  // namespace tavrendol::kernel
