// Moving shapes through the drawing: the moved set and grid delta of a
// drag, holding an icon inside its block, moves refused for overlaps, and
// trimming the approaches of wires whose pins moved.

#include "editor/drawing/movement.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/edit/conflicts.hpp"
#include "editor/edit/move.hpp"
#include "editor/tests/drawing_session.hpp"
#include "editor/tests/edit_fixture.hpp"
#include "editor/tests/scope_fixture.hpp"
#include "editor/widget/routing_scene.hpp"
#include "editor/widget/spatial.hpp"

namespace tavrendol::editor::widget {
namespace movement_cases {

using namespace edit_testing;
using doc::FracVal;
using doc::PinSlot;
using doc::Waypoint;
using drawing::Drawing;
using model::ShapeId;
using model::ShapeKind;

using namespace testing::shape_ids;

// The drag's gesture, open under the move's name.
struct Session : edit_testing::Session {
  explicit Session(Document document, std::vector<BlockId> scope = {})
      : edit_testing::Session(std::move(document), false, std::move(scope), "Move") {}
};

std::vector<Waypoint> points(std::vector<GridPoint> at) {
  std::vector<Waypoint> out;
  for (GridPoint p : at) out.push_back(Waypoint{p, false});
  return out;
}

// b1 at (0, 0) and b2 at (20, 0), both 10 × 10, at the top level; p1 (West)
// and p2 (East) on b1, p3 (West) on b2. r1 runs p1 → p2 round b1, r2 runs
// p2 → p3 between the blocks; both have four bends.
Document wired() {
  Route r1 = wire(0, 1, 2);
  r1.waypoints = points({{-2, 2}, {-2, -3}, {12, -3}, {12, 2}});
  Route r2 = wire(0, 2, 3);
  r2.waypoints = points({{12, 2}, {14, 2}, {14, 5}, {18, 5}});
  return folded({
      created<BlockOp>(1, block_at(0, 0, 0, 10, 10)),
      created<BlockOp>(2, block_at(0, 20, 0, 10, 10)),
      created<PinOp>(1, pin_named(1, "a", PinSlot{PinSide::West, 0})),
      created<PinOp>(2, pin_named(1, "b", PinSlot{PinSide::East, 0})),
      created<PinOp>(3, pin_named(2, "c", PinSlot{PinSide::West, 0})),
      created<RouteOp>(1, r1),
      created<RouteOp>(2, r2),
  });
}

TEST(MovedSetAndDelta, BlocksAndPortsMoveOnTheRoundedGrid) {
  struct Case {
    const char* name;
    std::vector<ShapeId> shapes;
    float dx, dy;
    std::size_t blocks, pins;
    std::int32_t gx, gy;
  };
  for (const Case& c : {
           Case{"a block and a port", {block_id(4), port_id(9)}, 22.0f, -8.0f, 1, 1, 1, -1},
           Case{"texts and images add nothing", {{ShapeKind::Text, 1}, {ShapeKind::Image, 2}}, 7.4f, 0.0f, 0, 0, 0, 0},
           Case{"halves away from zero", {{ShapeKind::Icon, 1}, {ShapeKind::Area, 1}}, 7.5f, -22.5f, 0, 0, 1, -2},
       }) {
    SCOPED_TRACE(c.name);
    const drawing::MovedSet moved = drawing::moved_set_and_delta(c.shapes, c.dx, c.dy);
    EXPECT_EQ(moved.blocks.size(), c.blocks);
    EXPECT_EQ(moved.pins.size(), c.pins);
    EXPECT_EQ(moved.dx, c.gx);
    EXPECT_EQ(moved.dy, c.gy);
  }
}

TEST(ConstrainMove, AnIconIsHeldInsideItsBlock) {
  // b5 at (10, 10), 10 × 10: pixels (150, 150) to (300, 300).
  auto with_icon = [](float x, float w) {
    Block b = block_at(0, 10, 10, 10, 10);
    b.icon.asset.bytes[0] = 1;
    b.icon.rect = {{FracVal::from_canvas(x), FracVal::from_canvas(160)},
                   {FracVal::from_canvas(w), FracVal::from_canvas(40)}};
    return b;
  };
  struct Case {
    const char* name;
    Block block;
    ShapeId shape;
    std::vector<BlockId> scope;
    float dx;
    float expected;
  };
  const ShapeId icon{ShapeKind::Icon, 5};
  for (const Case& c : {
           Case{"10 px from the edge, dragged 100", with_icon(250, 40), icon, {}, 100.0f, 10.0f},
           Case{"wider than its block: centred", with_icon(100, 200), icon, {}, 37.0f, 25.0f},
           Case{"a block is never held", with_icon(250, 40), block_id(5), {}, 900.0f, 900.0f},
           Case{"a block of another scope", with_icon(250, 40), icon, {BlockId{1}}, 100.0f, 100.0f},
       }) {
    SCOPED_TRACE(c.name);
    Session s(folded({created<BlockOp>(1, block_at(0, 40, 40, 4, 4)), created<BlockOp>(5, c.block)}), c.scope);
    Drawing d = s.drawing();
    const geom::Vec2 got = d.constrain_move(c.shape, c.dx, 3.0f);
    EXPECT_EQ(got.x, c.expected);
    EXPECT_EQ(got.y, 3.0f);
  }
}

TEST(ConstrainMove, MovingByTheAnswerLandsWhereTheFitPutsTheIcon) {
  Block b = block_at(0, 10, 10, 10, 10);
  b.icon.asset.bytes[0] = 1;
  b.icon.rect = {{FracVal::from_canvas(250.3), FracVal::from_canvas(161.7)},
                 {FracVal::from_canvas(40), FracVal::from_canvas(40)}};
  Session s(folded({created<BlockOp>(5, b)}));
  Drawing d = s.drawing();
  const ShapeId icon{ShapeKind::Icon, 5};
  const geom::Vec2 delta = d.constrain_move(icon, 133.3f, -71.1f);
  d.move_shape(icon, delta.x, delta.y);
  const Icon moved = s.predicted().block(BlockId{5})->icon;
  Session direct(folded({created<BlockOp>(5, b)}));
  CommitBuilder builder{""};
  edit::translate(direct.head, ShapeKind::Icon, 5, {{}, {133.3f, -71.1f}}, builder);
  EXPECT_EQ(moved, refolded(direct.head, builder).block(BlockId{5})->icon);
}

TEST(MoveShape, AuthoredInsideItsSpanAndRefusedOntoASibling) {
  Session s(wired());
  Drawing d = s.drawing();
  base::CaptureSink sink(base::Level::Info);
  {
    base::ScopedSink installed(sink);
    d.move_shape(block_id(1), 0.0f, 31.0f);
  }
  ASSERT_GE(sink.lines().size(), 2u);
  EXPECT_EQ(sink.lines().front(), (base::CaptureSink::Line{base::Level::Info, std::string(drawing::MOVEMENT_TARGET),
                                                            "enter emit_move", true, ""}));
  EXPECT_EQ(sink.lines().back().message, "exit emit_move");
  EXPECT_EQ(s.predicted().block(BlockId{1})->rect.top_left, (GridPoint{0, 2}));

  // Onto b2: the drag preview shows the overlap, the move is declined.
  Session onto(wired());
  Drawing o = onto.drawing();
  const ShapeId one[] = {block_id(1)};
  EXPECT_EQ(o.conflicts(one, false, 300.0f, 0.0f), (std::vector<GridRect>{{{20, 0}, {10, 10}}}));
  o.move_shape(block_id(1), 300.0f, 0.0f);
  EXPECT_TRUE(onto.ops().empty());
}

TEST(MoveShapes, TheWholeGroupOrNothing) {
  Document document = folded({
      created<BlockOp>(1, block_at(0, 0, 0, 10, 10)),
      created<BlockOp>(2, block_at(0, 20, 0, 10, 10)),
      created<BlockOp>(3, block_at(0, 40, 0, 10, 10)),
  });
  struct Case {
    const char* name;
    std::vector<ShapeId> group;
    std::vector<std::string> ops;
  };
  for (const Case& c : {
           Case{"b2 would land on b3, which stays", {block_id(1), block_id(2)}, {}},
           Case{"b3 moves along", {block_id(1), block_id(2), block_id(3)},
                {"block b1 update", "block b2 update", "block b3 update"}},
       }) {
    SCOPED_TRACE(c.name);
    Session s(document);
    Drawing d = s.drawing();
    d.move_shapes(c.group, 300.0f, 0.0f);
    EXPECT_EQ(s.ops(), c.ops);
  }
}

TEST(TrimApproaches, APartialMoveTrimsOnlyRoutesLeavingTheShape) {
  Session s(wired());
  Drawing d = s.drawing();
  base::CaptureSink sink(base::Level::Info);
  {
    base::ScopedSink installed(sink);
    const ShapeId moved[] = {block_id(1)};
    d.trim_partial_route_approaches(moved);
  }
  // r1 joins two pins of b1 and keeps its bends; r2 loses the two at p2.
  EXPECT_EQ(s.ops(), (std::vector<std::string>{"route r2 update"}));
  EXPECT_EQ(s.predicted().route(RouteId{2})->waypoints, points({{14, 5}, {18, 5}}));
  EXPECT_EQ(sink.lines().front().message, "enter trim_partial_route_approaches");
  EXPECT_EQ(sink.lines().back().message, "exit trim_partial_route_approaches");
}

TEST(TrimApproaches, ALockedBendAtThePinIsKept) {
  Document document = wired();
  Content c = document.content();
  Route r2 = **c.routes.get(RouteId{2});
  r2.waypoints.back().locked = true;
  c.routes.insert_or_assign(RouteId{2}, std::make_shared<const Route>(r2));
  Session s{Document(std::move(c))};
  Drawing d = s.drawing();
  base::CaptureSink sink(base::Level::Debug);
  base::ScopedSink installed(sink);
  d.trim_anchor_approach(PinId{3});
  EXPECT_TRUE(s.ops().empty());
  EXPECT_EQ(sink.events().back().message, "declined");
}

// A block of `parent` at a random place within `spread` of the origin, each
// side below `size`: the draws one after another, in a fixed order, as a
// compiler may evaluate a call's arguments in any.
template <class At, class Below>
Block block_drawn(At& at, Below& below, std::uint32_t parent, std::uint32_t spread, std::uint32_t size) {
  const std::int32_t x = at(spread);
  const std::int32_t y = at(spread);
  const std::uint32_t w = below(size);
  const std::uint32_t h = below(size);
  return block_at(parent, x, y, w, h);
}

// A strip from near the document's far left edge to across the layout, and
// a block at its far right edge as wide as the document: its far side lies
// where canvas boxes round. Both read, and stay in the document through the
// few steps the tests move them.
constexpr std::int32_t EDGE = 1 << 20;
Block far_across() { return block_at(0, -EDGE + 500, 3, EDGE, 2); }
Block far_out() { return block_at(0, EDGE - 500 + 7, -EDGE + 500, EDGE, 9); }

// With the scope's spatial index the drawing tries only the shapes near the
// landing places; over a run of random layouts, drags and committed moves it
// must find exactly the overlaps that a walk of the whole scope finds, in the
// same order: blocks and ports of the scope, zero-sized ones, a shape of an
// inner scope, groups that start out overlapping, blocks far out.
TEST(MoveConflicts, TheIndexedDrawingFindsWhatAWalkOfTheScopeFinds) {
  std::size_t refused = 0;
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    auto at = [&](std::uint32_t spread) { return static_cast<std::int32_t>(below(2 * spread)) - static_cast<std::int32_t>(spread); };
    auto random_block = [&](std::uint32_t parent, std::uint32_t spread, std::uint32_t size) {
      return block_drawn(at, below, parent, spread, size);
    };
    constexpr std::uint32_t BLOCKS = 40, INNER = 5, PORTS = 12;
    std::vector<OpCodes> ops;
    for (std::uint32_t b = 1; b <= BLOCKS; ++b) {
      ops.push_back(created<BlockOp>(b, random_block(0, 60, 13)));
    }
    for (std::uint32_t b = BLOCKS + 1; b <= BLOCKS + INNER; ++b) {
      ops.push_back(created<BlockOp>(b, random_block(1, 20, 8)));
    }
    // One block across the whole layout from the document's far edge, and
    // one at that edge reaching beyond it, where canvas boxes round.
    ops.push_back(created<BlockOp>(BLOCKS + INNER + 1, far_across()));
    ops.push_back(created<BlockOp>(BLOCKS + INNER + 2, far_out()));
    for (std::uint32_t p = 1; p <= PORTS; ++p) {
      ops.push_back(created<PinOp>(p, pin_named(0, "p", {}, GridRect{{at(60), at(60)}, {below(5), below(5)}})));
    }
    Document document = folded(std::move(ops));
    auto any_shape = [&]() -> ShapeId {
      const std::uint32_t pick = below(BLOCKS + INNER + 2 + PORTS + 1);
      if (pick < BLOCKS + INNER + 2) return block_id(pick + 1);
      if (pick < BLOCKS + INNER + 2 + PORTS) return port_id(pick - BLOCKS - INNER - 2 + 1);
      return text_id(1);
    };
    for (int step = 0; step < 25; ++step) {
      testing::Presented p(document);
      const SpatialIndex index = SpatialIndex::from_drawing(p.drawing());
      const Drawing d = p.indexed(index);
      for (int drag = 0; drag < 8; ++drag) {
        std::vector<ShapeId> shapes;
        const std::uint32_t count = 1 + below(3);
        for (std::uint32_t i = 0; i < count; ++i) shapes.push_back(any_shape());
        const bool group = count > 1 || below(2) == 0;
        const float dx = static_cast<float>(at(40 * 15)) * 0.5f;
        const float dy = static_cast<float>(at(40 * 15)) * 0.5f;
        const std::vector<GridRect> walked = edit::move_conflicts(d.view(), shapes, group, dx, dy);
        EXPECT_EQ(d.conflicts(shapes, group, dx, dy), walked);
        if (!walked.empty()) ++refused;
      }
      // A committed move, after which the session indexes the new head.
      CommitBuilder builder{""};
      const ShapeId moved = any_shape();
      const GridPoint by{at(15), at(15)};
      edit::translate(document, moved.kind, moved.id, {by, {}}, builder);
      document = refolded(document, builder);
    }
  }
  // The layouts are crowded enough that many drags are refused.
  EXPECT_GT(refused, 200u);
}

// A move asks only the shapes near its landing place when the presentation
// keeps a routing scene of the scope: in crowded random layouts (with a block
// across the whole layout and one far out), a block or port is moved exactly
// when a walk of the whole scope finds no overlap at its landing place. The
// scene kept is the first layout's, while commits move shapes under it, so
// the moves also read a scene with the shapes changed since.
TEST(MoveShape, WithAKeptSceneRefusedExactlyWhenAWalkOfTheScopeFindsAnOverlap) {
  std::size_t refused = 0;
  std::size_t moved = 0;
  for (std::uint32_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
    auto at = [&](std::uint32_t spread) { return static_cast<std::int32_t>(below(2 * spread)) - static_cast<std::int32_t>(spread); };
    auto random_block = [&](std::uint32_t parent, std::uint32_t spread, std::uint32_t size) {
      return block_drawn(at, below, parent, spread, size);
    };
    constexpr std::uint32_t BLOCKS = 40, PORTS = 12;
    std::vector<OpCodes> ops;
    for (std::uint32_t b = 1; b <= BLOCKS; ++b) {
      ops.push_back(created<BlockOp>(b, random_block(0, 60, 13)));
    }
    ops.push_back(created<BlockOp>(BLOCKS + 1, far_across()));
    ops.push_back(created<BlockOp>(BLOCKS + 2, far_out()));
    for (std::uint32_t p = 1; p <= PORTS; ++p) {
      ops.push_back(created<PinOp>(p, pin_named(0, "p", {}, GridRect{{at(60), at(60)}, {below(5), below(5)}})));
    }
    Document document = folded(std::move(ops));
    auto any_shape = [&]() -> ShapeId {
      const std::uint32_t pick = below(BLOCKS + 2 + PORTS);
      return pick < BLOCKS + 2 ? block_id(pick + 1) : port_id(pick - BLOCKS - 2 + 1);
    };
    std::shared_ptr<const RoutingScene> kept;
    {
      Session s(document);
      Drawing d = s.drawing();
      (void)routing_scene(d);
      kept = s.presentation.routing_scene;
    }
    for (int drag = 0; drag < 100; ++drag) {
      if (drag % 10 == 9) {
        // A committed move the kept scene does not know of.
        CommitBuilder builder{""};
        const ShapeId shifted = any_shape();
        edit::translate(document, shifted.kind, shifted.id, {GridPoint{at(15), at(15)}, {}}, builder);
        document = refolded(document, builder);
      }
      const ShapeId shape = any_shape();
      const float dx = 15.0f * static_cast<float>(at(12));
      const float dy = 15.0f * static_cast<float>(at(12));
      Session s(document);
      s.presentation.routing_scene = kept;
      Drawing d = s.drawing();
      const bool free = edit::move_conflicts(d.view(), std::span<const ShapeId>(&shape, 1), false, dx, dy).empty();
      d.move_shape(shape, dx, dy);
      // A drag of no whole step moves nothing, free or not.
      EXPECT_EQ(!s.ops().empty(), free && (dx != 0.0f || dy != 0.0f)) << "drag " << drag;
      ++(free ? moved : refused);
    }
  }
  // Both outcomes were tried often.
  EXPECT_GT(refused, 40u);
  EXPECT_GT(moved, 40u);
}

TEST(RidingPins, TheGivenPinsAndEveryPinOfTheGivenBlocks) {
  Session s(wired());
  Drawing d = s.drawing();
  EXPECT_EQ(d.riding_pins({BlockId{1}}, {PinId{3}}), (std::unordered_set<PinId>{PinId{1}, PinId{2}, PinId{3}}));
  EXPECT_EQ(d.riding_pins({BlockId{9}}, {}), (std::unordered_set<PinId>{}));
}

}  // namespace
}  // namespace tavrendol::editor::widget
