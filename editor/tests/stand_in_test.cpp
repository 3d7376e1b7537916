// Reads what the stand-in of riding wires was asked; goes together with
// editor/widget/ride_stand_in.cpp when the real definition lands (its own
// tests then cover what the settled routes look like).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"

namespace tavrendol::editor {
namespace {

using doc::block_model::Block;
using doc::document::Content;
using doc::document::DocIndex;
using doc::document::Document;
using doc::id::BlockId;
using presentation::Presentation;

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
