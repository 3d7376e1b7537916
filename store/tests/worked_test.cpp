/*
 * Checks scope_of and Worked::of against one nested fixture document. scope_of is asked for the
 * block whose inside shows each kind of entity, first with the same document on both sides and
 * then with two different documents. Worked::of is asked for the entities of a commit and for the
 * first scope found among them. owned_by and label_on build records that have only their owner
 * set.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/ops.hpp"
#include "doc/tests/records_fixture.hpp"
#include "store/worked/step.hpp"
#include "store/worked/worked.hpp"

namespace tavrendol::store::worked {
namespace worked_cases {

using namespace doc::testing;
using doc::EntityRef;
using doc::Commit;

// Default-constructs a record and sets only its owner, for the record kinds whose scope is their
// owner block.
template <class T>
T owned_by(std::uint32_t owner) {
  T record;
  record.owner = BlockId{owner};
  return record;
}
// A label is owned by a route, not by a block, so its scope has to come from that route's owner.
RouteLabel label_on(std::uint32_t route) {
  RouteLabel l;
  l.owner = RouteId{route};
  return l;
}

// b1 at the outermost level holds b2, which holds b7; b2 carries p5, b1 the
// route r3 with its label x4; a text, an area and an image in three scopes;
// p6 belongs to a block that is not in the document.
Content nested() {
  Content c;
  c.blocks[BlockId{1}] = shared(block_in(0));
  c.blocks[BlockId{2}] = shared(block_in(1));
  c.blocks[BlockId{7}] = shared(block_in(2));
  c.pins[PinId{5}] = shared(pin_on(2));
  // p6 sits on block 40, which nested never creates; this reaches the branch for a pin whose block
  // is missing.
  c.pins[PinId{6}] = shared(pin_on(40));
  c.pins[PinId{8}] = shared(pin_on(1));
  c.routes[RouteId{3}] = shared(owned_by<Route>(1));
  c.route_labels[RouteLabelId{4}] = shared(label_on(3));
  // x9 points to route 30, which is absent, so the label's scope must be none.
  c.route_labels[RouteLabelId{9}] = shared(label_on(30));
  c.texts[TextId{1}] = shared(owned_by<Text>(2));
  // Owner 0 is the outermost level, so the area's scope is 0, which is a value and not none.
  c.areas[AreaId{1}] = shared(owned_by<Area>(0));
  c.images[ImageId{1}] = shared(owned_by<Image>(7));
  return c;
}

struct ScopeCase {
  std::string name;
  EntityRef entity;
  std::optional<BlockId> scope;
};

// Passes the same document twice, so the fallback never changes an answer. A pin whose block is
// missing gives 0, while a missing pin gives none.
TEST(ScopeOf, AnswersTheBlockWhoseInsideShowsTheEntity) {
  const Document d(nested());
  const std::vector<ScopeCase> cases = {
      {"the document", doc::DocumentRef{}, std::nullopt},
      {"an asset", doc::AssetHash{}, std::nullopt},
      {"a top-level block", BlockId{1}, BlockId{0}},
      {"a nested block: its parent", BlockId{2}, BlockId{1}},
      {"a missing block", BlockId{99}, std::nullopt},
      {"a pin: its block's parent", PinId{5}, BlockId{1}},
      {"a pin of a top-level block", PinId{8}, BlockId{0}},
      {"a pin whose block is missing", PinId{6}, BlockId{0}},
      {"a missing pin", PinId{99}, std::nullopt},
      {"a route: its owner", RouteId{3}, BlockId{1}},
      {"a route label: its route's owner", RouteLabelId{4}, BlockId{1}},
      {"a route label whose route is missing", RouteLabelId{9}, std::nullopt},
      {"a text", TextId{1}, BlockId{2}},
      {"an area at the outermost level", AreaId{1}, BlockId{0}},
      {"an image", ImageId{1}, BlockId{7}},
      {"a missing image", ImageId{2}, std::nullopt},
  };
  for (const ScopeCase& c : cases) EXPECT_EQ(scope_of(d, d, c.entity), c.scope) << c.name;
}

TEST(ScopeOf, LooksInTheFirstDocumentThenInTheFallback) {
  const Document before(nested());
  Content moved = nested();
  // In after, b2 is moved into b7, so its scope depends on which document is looked in first.
  moved.blocks[BlockId{2}] = shared(block_in(7));  // b2 now sits in b7
  moved.routes.erase(RouteId{3});                  // the step deleted r3
  moved.route_labels.erase(RouteLabelId{4});       // and its label
  const Document after(std::move(moved));

  EXPECT_EQ(scope_of(after, before, BlockId{2}), BlockId{7});
  EXPECT_EQ(scope_of(before, after, BlockId{2}), BlockId{1});
  // The deleted label and route still answer from before.
  EXPECT_EQ(scope_of(after, before, RouteLabelId{4}), BlockId{1});
  // With after on both sides, label x4 is found nowhere, so its scope is none.
  EXPECT_EQ(scope_of(after, after, RouteLabelId{4}), std::nullopt);

  // With after first, block lookups see the moved b2, and r3, which after lacks, still answers
  // from before.
  const Step step{after, before};
  EXPECT_EQ(step.block(BlockId{2})->parent, BlockId{7});
  EXPECT_NE(step.route(RouteId{3}), nullptr);
  EXPECT_EQ(step.pin(PinId{99}), nullptr);
}

// Each helper builds one operation. update_block touches a block that already exists, while
// create_pin and create_block name records that the document lacks.
OpCodes update_block(std::uint32_t id, bool locked) {
  return BlockOp{BlockId{id}, Update<BlockUpdate>{block_update::Locked{locked}}};
}
OpCodes create_pin(std::uint32_t id, std::uint32_t owner) {
  return PinOp{PinId{id}, Create<Pin>{pin_on(owner)}};
}
OpCodes create_block(std::uint32_t id, std::uint32_t parent) {
  return BlockOp{BlockId{id}, Create<Block>{block_in(parent)}};
}
OpCodes rename(std::string name) { return DocumentUpdate{document_update::SetName{std::move(name)}}; }

struct OfCase {
  std::string name;
  std::vector<OpCodes> ops;
  std::vector<EntityRef> touched;
  BlockId scope;
};

// Worked::of reads the document as it was before the commit, so records the commit creates have no
// scope and are skipped. In the first case b2 appears once although it is updated twice, and its
// parent b1 is the scope. In the fourth case b1 is found first with scope 0, and 0 wins.
TEST(WorkedOf, ListsTheCommitsEntitiesOnceAndTheFirstScopeFound) {
  const Document d(nested());
  const doc::AssetHash digest{{7}};
  const std::vector<OfCase> cases = {
      {"b2 updated twice, then p9 created on it",
       {update_block(2, true), update_block(2, false), create_pin(9, 2)},
       {BlockId{2}, PinId{9}},
       BlockId{1}},
      {"only creations: nothing is found, scope 0",
       {create_block(20, 2), create_pin(21, 20)},
       {BlockId{20}, PinId{21}},
       BlockId{0}},
      {"a created record is skipped for the scope", {create_pin(9, 2), update_block(7, true)}, {PinId{9}, BlockId{7}}, BlockId{2}},
      {"a scope of 0 found first is the answer", {update_block(1, true), update_block(2, true)}, {BlockId{1}, BlockId{2}}, BlockId{0}},
      {"the document and assets give no scope",
       {rename("a"), AssetOp{digest, Asset{}}, rename("b"), update_block(7, true)},
       {doc::DocumentRef{}, digest, BlockId{7}},
       BlockId{2}},
      {"an empty commit", {}, {}, BlockId{0}},
  };
  // Each case gets its own Worked from the same unchanged document.
  for (const OfCase& c : cases) {
    const Worked w = Worked::of(d, Commit{"step", c.ops});
    EXPECT_EQ(w.touched, c.touched) << c.name;
    EXPECT_EQ(w.scope, c.scope) << c.name;
  }
}

}  // namespace
}  // namespace tavrendol::store::worked
