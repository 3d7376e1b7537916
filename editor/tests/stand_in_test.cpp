// Reads what the stand-ins of the drawing's document presentation and of
// riding wires were asked; goes together with editor/drawing/stand_in.* and
// editor/widget/ride_stand_in.cpp when the real definitions land (their own
// tests then cover what the rebuilt routes look like).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/drawing/stand_in.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"

namespace tavrendol::editor {
namespace {

using doc::block_model::Block;
using doc::block_model::Route;
using doc::document::Content;
using doc::document::DocIndex;
using doc::document::Document;
using doc::id::BlockId;
using doc::id::RouteId;
using presentation::Presentation;
using presentation::RouteReach;
using widget::drawing::stand_in::Rebuild;
using widget::drawing::stand_in::rebuilds;
namespace reach = presentation::route_reach;

doc::IdSet<RouteId> ids(std::vector<std::uint32_t> v) {
  doc::IdSet<RouteId> out;
  for (auto id : v) out.insert(RouteId{id});
  return out;
}

TEST(PresentationRebuilds, ReachAndScopeHandedToTheScopeRebuild) {
  const Document d;
  const DocIndex index = DocIndex::of(d);
  const DocIndex::View view{d, index};
  const std::vector<BlockId> kept{BlockId{1}, BlockId{4}}, other{BlockId{2}};
  const geom::Rect area{{0.0f, 0.0f}, {15.0f, 30.0f}};
  Presentation p;
  rebuilds().clear();

  p.refresh_routes(view);
  p.routes_previewed(RouteId{3}, kept);
  p.refresh_routes(view);  // taken back in the kept scope
  p.routes_previewed(RouteId{3}, kept);
  p.reconstruct_within(view, other, area);
  p.reconstruct_within(view, kept, area);

  EXPECT_EQ(rebuilds(), (std::vector<Rebuild>{
                            {std::nullopt, RouteReach{reach::All{}}},
                            {kept, RouteReach{reach::Only{ids({3})}}},
                            {other, RouteReach{reach::Near{area, ids({})}}},
                            {kept, RouteReach{reach::Near{area, ids({3})}}},
                        }));
  rebuilds().clear();
}

TEST(GestureRiderRegion, TouchedRectanglesFromTheHead) {
  // b1 at (2, 3) 4 × 5 and b2 at (10, 0) 1 × 1; the gesture moves b1 twice,
  // b2 once and creates b3.
  Content c;
  Block b1, b2;
  b1.rect = {{2, 3}, {4, 5}};
  b2.rect = {{10, 0}, {1, 1}};
  c.blocks.emplace(BlockId{1}, std::make_shared<const Block>(b1));
  c.blocks.emplace(BlockId{2}, std::make_shared<const Block>(b2));
  const Document head(std::move(c));
  DocIndex index = DocIndex::of(head);
  Presentation p;

  using namespace doc::opcode;
  auto move = [](std::uint32_t id, std::int32_t x) -> OpCodes {
    return BlockOp{BlockId{id}, Update<doc::block_model::BlockUpdate>{
                                    doc::block_model::block_update::Rect{{{x, 20}, {1, 1}}}}};
  };
  auto g = gesture::Gesture::open(edit::describe::Label::verb("move"), false);
  g.author(head, index, "move_shape", [&](const DocIndex::View&, doc::commit::CommitBuilder& b) {
    b.push(move(1, 30));
    b.push(move(1, 31));
    b.push(move(2, 40));
  });
  auto sealed = gesture::seal(head, index, {}, p, g);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->rider_region, (geom::Rect{{30.0f, 0.0f}, {165.0f, 120.0f}}));

  auto create = gesture::Gesture::open(edit::describe::Label::verb("add"), false);
  create.author(head, index, "add_block", [](const DocIndex::View&, doc::commit::CommitBuilder& b) {
    b.push(BlockOp{BlockId{3}, Create<Block>{Block{}}});
  });
  sealed = gesture::seal(head, index, {}, p, create);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->commit.label, "Add untitled block");
  EXPECT_EQ(sealed->rider_region, std::nullopt);  // a created block stood nowhere
}

}  // namespace
}  // namespace tavrendol::editor
