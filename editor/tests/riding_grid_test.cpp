// Riding wires end to end on the headless driver's grid (2 500 adders and
// 7 550 wires in scope [b1]): sealing the move of one adder commits the move
// with its riding wires, and the rebuilt courses run through no block;
// settling the grid's corners reaches a document that settles to nothing.

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <variant>
#include <vector>

#include "doc/fixtures/scale.hpp"
#include "editor/present/gesture.hpp"
#include "editor/tests/routing_scene.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/reconstruct.hpp"

namespace tavrendol::editor::widget {
namespace riding_grid_cases {

using doc::BlockId;

constexpr std::size_t N = 50;

// The routes whose course runs through a routing shape.
std::vector<RouteId> blocked_routes(const Drawing& d) {
  const Obstacles obstacles = routing_obstacles(routing_shapes(d), {});
  std::vector<RouteId> out;
  for (RouteId id : d.scope_route_ids()) {
    const auto* g = d.presentation().route_geometry.find(id);
    if (g == nullptr) continue;
    for (const auto& [_, edge] : g->edges) {
      if (obstacles.blocked(widget::to_point(edge.from), widget::to_point(edge.to))) {
        out.push_back(id);
        break;
      }
    }
  }
  return out;
}

std::vector<RouteId> updated_routes(std::span<const doc::OpCodes> ops) {
  std::vector<RouteId> out;
  for (const auto& op : ops) {
    if (const auto* r = std::get_if<doc::RouteOp>(&op)) out.push_back(r->id);
  }
  return out;
}

TEST(GridRiding, SealingTheMoveOfOneAdderCommitsItsRidingWiresClearOfEveryBlock) {
  testing::RoutingSession s(doc::fixtures::build_scale(N), {BlockId{1}});
  // Adder (10, 10) goes two grid steps down, into the gap below it.
  const model::ShapeId adder{model::ShapeKind::Block, 10 * N + 10 + 2};
  s.gesture = present::Gesture::open(edit::Label::verb("move"), false);
  {
    Drawing d = s.drawing();
    ASSERT_TRUE(blocked_routes(d).empty());
    d.move_shape(adder, 0.0f, 30.0f);
  }
  auto sealed = present::seal(s.head, s.index, s.path, s.presentation, s.gesture);
  ASSERT_TRUE(sealed);
  ASSERT_TRUE(sealed->rider_region);

  // One commit: the move, and the updates of the wires it disturbed.
  std::size_t moves = 0;
  for (const auto& op : sealed->commit.ops) {
    if (const auto* b = std::get_if<doc::BlockOp>(&op)) moves += b->id == BlockId{adder.id};
  }
  EXPECT_EQ(moves, 1u);
  const std::vector<RouteId> updated = updated_routes(sealed->commit.ops);
  EXPECT_FALSE(updated.empty());
  EXPECT_LT(updated.size(), 60u);

  // As the session goes on: the head folds the commit and the presentation
  // rebuilds the routes near the rider region.
  auto next = s.head.try_apply(sealed->commit);
  ASSERT_TRUE(next);
  testing::RoutingSession after(std::move(*next), {BlockId{1}});
  after.presentation = std::move(s.presentation);
  after.presentation.reconstruct_within({after.head, after.index}, after.path, *sealed->rider_region);
  Drawing d = after.drawing();
  EXPECT_EQ(blocked_routes(d), std::vector<RouteId>{});
  for (RouteId id : updated) {
    const auto ends = route_ends(d, id);
    const auto* g = d.presentation().route_geometry.find(id);
    ASSERT_TRUE(ends && g) << id.value;
    EXPECT_EQ(widget::to_point(g->start), ends->from) << id.value;
    EXPECT_EQ(widget::to_point(g->end), ends->to) << id.value;
  }
}

TEST(GridRiding, SettledCornersSettleToNothing) {
  auto settled = drawing::settle_corners(doc::fixtures::build_scale(N));
  ASSERT_TRUE(settled);

  // One more settling round by hand: nothing moves.
  const doc::DocIndex index = doc::DocIndex::of(*settled);
  present::Presentation presentation;
  drawing::present_document({*settled, index}, presentation);
  doc::CommitBuilder builder{std::string()};
  const BlockId scope[] = {BlockId{1}};
  EXPECT_EQ(ride({*settled, index}, scope, presentation, std::nullopt, builder), std::nullopt);
  EXPECT_EQ(updated_routes(builder.ops), std::vector<RouteId>{});

  present::Gesture g;
  Drawing d = Drawing::make(*settled, index, scope, presentation, g);
  EXPECT_EQ(blocked_routes(d), std::vector<RouteId>{});
}

}  // namespace
}  // namespace tavrendol::editor::widget
