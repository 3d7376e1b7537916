// The edit cycle of a block, the target after a given one, and the text
// tool each edit target opens.

#include <gtest/gtest.h>

#include <concepts>
#include <optional>
#include <string>
#include <vector>

#include "tools/create/block_edit.hpp"
#include "tools/create/text_edit.hpp"
#include "tools/tests/tool_fixture.hpp"
#include "tools/tool.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools {

using doc::BlockId;

namespace block_edit_cases {

using namespace tools::testing;
using create::EditTarget;
namespace target = create::target;

// The sample diagram and a block b20 (three rows) whose pins' ids run
// against their slots: p20 West 2, p21 West 0, p22 East 1, p23 East 0.
Document cycling_document() {
  Document document = sample_document();
  auto next = document.try_apply(doc::Commit{
      "more pins",
      {
          created<BlockOp>(20, block_at(0, 40, 0, 8, 10)),
          created<PinOp>(20, pin_named(20, "w2", PinSlot{PinSide::West, 2})),
          created<PinOp>(21, pin_named(20, "w0", PinSlot{PinSide::West, 0})),
          created<PinOp>(22, pin_named(20, "e1", PinSlot{PinSide::East, 1})),
          created<PinOp>(23, pin_named(20, "e0", PinSlot{PinSide::East, 0})),
      }});
  if (!next) ADD_FAILURE() << next.error().message();
  return next ? std::move(*next) : document;
}

// Same state; states without an equality compare by kind alone.
bool same(const Tool& a, const Tool& b) {
  if (a.value.index() != b.value.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using S = std::decay_t<decltype(x)>;
        if constexpr (std::equality_comparable<S>) {
          return x == std::get<S>(b.value);
        } else {
          return true;
        }
      },
      a.value);
}

struct Cycling {
  Session session{cycling_document()};
  editor::drawing::Drawing drawing = session.drawing();
};

std::vector<EditTarget> targets(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> list) {
  std::vector<EditTarget> out;
  for (const auto& [kind, id] : list) out.push_back(EditTarget{kind, id});
  return out;
}

TEST(EditCycle, TitleTypeThenWestPinsThenEastPinsBySlot) {
  Cycling c;
  // West pins: tag, name, type; East pins: name, tag, type.
  EXPECT_EQ(create::edit_cycle(c.drawing, BlockId{20}),
            targets({{0, 20}, {6, 20}, {9, 21}, {7, 21}, {8, 21}, {9, 20}, {7, 20}, {8, 20},
                     {7, 23}, {9, 23}, {8, 23}, {7, 22}, {9, 22}, {8, 22}}));
  EXPECT_EQ(create::edit_cycle(c.drawing, BlockId{1}),
            targets({{0, 1}, {6, 1}, {9, 1}, {7, 1}, {8, 1}, {7, 2}, {9, 2}, {8, 2}}));
  // A locked block keeps its title and pins in the cycle, not its type.
  EXPECT_EQ(create::edit_cycle(c.drawing, BlockId{3}), targets({{0, 3}, {9, 4}, {7, 4}, {8, 4}}));
  // Not shown here: b5 lies inside b1; b99 does not exist.
  EXPECT_TRUE(create::edit_cycle(c.drawing, BlockId{5}).empty());
  EXPECT_TRUE(create::edit_cycle(c.drawing, BlockId{99}).empty());
}

TEST(EditCycle, NextTargetWrapsAndIsNoneOffTheCycle) {
  Cycling c;
  struct Case {
    BlockId block;
    EditTarget current;
    EditTarget next;
  };
  for (const Case& k : {Case{BlockId{20}, {0, 20}, {6, 20}}, Case{BlockId{20}, {6, 20}, {9, 21}},
                        Case{BlockId{20}, {8, 21}, {9, 20}}, Case{BlockId{20}, {8, 20}, {7, 23}},
                        Case{BlockId{20}, {8, 22}, {0, 20}}, Case{BlockId{20}, {7, 1}, {11, 0}},
                        Case{BlockId{20}, {0, 21}, {11, 0}}, Case{BlockId{99}, {0, 99}, {11, 0}},
                        Case{BlockId{3}, {0, 3}, {9, 4}}}) {
    const EditTarget next = create::next_target(c.drawing, k.block, k.current);
    EXPECT_EQ(next.kind, k.next.kind) << k.current.kind << "," << k.current.id;
    if (k.next.kind != target::NONE) {
      EXPECT_EQ(next.id, k.next.id) << k.current.kind << "," << k.current.id;
    }
  }
}

TEST(EditCycle, ToolForEachTarget) {
  Cycling c;
  struct Case {
    std::uint32_t code, id;
    std::optional<Tool> tool;
  };
  const std::vector<Case> cases = {
      {0, 1, create::RenameTitle{"", editor::model::ShapeKind::Block, 1}},
      {0, 3, create::RenameTitle{"", editor::model::ShapeKind::Block, 3}},  // a locked block's title stays editable
      {1, 6, std::nullopt},                                  // a port has no title
      {2, 1, std::nullopt},
      {6, 1, create::RenameBlockType{"", BlockId{1}}},
      {6, 3, std::nullopt},  // locked
      {6, 99, std::nullopt},
      {7, 1, create::RenamePin{"a", doc::PinId{1}, false}},
      {7, 4, std::nullopt},  // its owner is locked
      {8, 1, create::RetypePin{"", doc::PinId{1}}},
      {8, 99, std::nullopt},
      {9, 6, create::RenamePin{"", doc::PinId{6}, true}},
      {10, 1, create::EditTextBox{"note", {0.0f, 300.0f}, doc::TextId{1}, 0}},
      {10, 2, std::nullopt},
      {11, 1, std::nullopt},
      {0xFFFFFFFF, 1, std::nullopt},
  };
  for (const Case& k : cases) {
    const std::optional<Tool> tool = create::tool_for_target(c.drawing, k.code, k.id);
    ASSERT_EQ(tool.has_value(), k.tool.has_value()) << k.code << "," << k.id;
    if (tool) {
      EXPECT_TRUE(same(*tool, *k.tool)) << k.code << "," << k.id;
    }
  }
}

TEST(EditCycle, AdvanceOpensTheNextToolOrNothing) {
  Cycling c;
  const std::optional<Transition> wrapped = create::advance(c.drawing, BlockId{20}, {8, 22});
  ASSERT_TRUE(wrapped && wrapped->tool());
  EXPECT_TRUE(same(*wrapped->tool(), create::RenameTitle{"", editor::model::ShapeKind::Block, 20}));
  // After a locked block's title comes its pin's tag, which cannot be edited.
  EXPECT_FALSE(create::advance(c.drawing, BlockId{3}, {0, 3}));
  EXPECT_FALSE(create::advance(c.drawing, BlockId{20}, {7, 1}));
}

}  // namespace
}  // namespace tavrendol::tools
