/*
 * Tests document operations: the one-line narration of each op, building and relabelling commits,
 * applying a single-field update to a record, and the commit that recreates a document's content
 * from nothing. A creating commit applied to an empty Document must rebuild equal content and
 * equal allocator state.
 */
#include <gtest/gtest.h>

#include "doc/commit.hpp"
#include "doc/ops.hpp"
#include "doc/updates.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::testing {
namespace ops_cases {

// Each line gives the entity kind, its id with its letter prefix, and the verb. Document-wide ops
// all read "document update", and an asset is named by its hash.
TEST(Narration, NamesTheEntityAndTheVerb) {
  Asset asset = svg_asset("<svg/>");
  struct Row {
    OpCodes op;
    std::string line;
  } rows[] = {
      {deleted<PinOp>(3), "pin p3 delete"},
      {updated<BlockOp>(12, block_update::Locked{true}), "block b12 update"},
      {created<RouteOp>(1, Route{}), "route r1 create"},
      {updated<RouteLabelOp>(5, route_label_update::Pos{}), "route-label x5 update"},
      {created<TextOp>(2, Text{}), "text t2 create"},
      {deleted<AreaOp>(4), "area a4 delete"},
      {updated<ImageOp>(6, image_update::Rect{}), "image i6 update"},
      {set_name("x"), "document update"},
      {set_top(0), "document update"},
      {add_asset(asset), "asset " + to_string(asset.hash()) + " create"},
  };
  for (const Row& r : rows) EXPECT_EQ(narrate(r.op), r.line);
}

// A builder with no pushed ops seals to none. relabelled replaces only the label and keeps the ops
// in push order.
TEST(CommitBuilding, SealingNothingAnswersNoneAndRelabellingKeepsTheOperations) {
  EXPECT_FALSE(CommitBuilder("empty").seal().has_value());

  CommitBuilder builder("first");
  builder.push(set_name("a"));
  builder.push(deleted<PinOp>(1));
  builder.push(set_top(3));
  auto sealed = std::move(builder).seal();
  ASSERT_TRUE(sealed.has_value());
  EXPECT_EQ(sealed->label, "first");
  std::vector<OpCodes> ops = sealed->ops;
  Commit renamed = std::move(*sealed).relabelled("second");
  EXPECT_EQ(renamed.label, "second");
  EXPECT_EQ(renamed.ops, ops);
}

// Each update replaces one field as a whole value and leaves every other field as it was. Label
// updates reach only one member of the chosen label.
TEST(UpdateApply, ReplacesExactlyTheNamedField) {
  Pin pin;
  pin.name = "a";
  pin.slot = {PinSide::West, 4};
  pin.flip_lr = true;
  doc::apply(pin, PinUpdate{pin_update::Slot{{PinSide::East, 0}}});
  EXPECT_EQ(pin.slot, (PinSlot{PinSide::East, 0}));  // side and offset together
  EXPECT_EQ(pin.name, "a");
  EXPECT_TRUE(pin.flip_lr);

  Block block;
  block.title.name = "keep";
  Icon icon{svg_asset("i").hash(), {{{1}, {2}}, {{3}, {4}}}};
  doc::apply(block, BlockUpdate{block_update::Icon{icon}});
  EXPECT_EQ(block.icon, icon);  // digest and rectangle together
  doc::apply(block, BlockUpdate{block_update::TypeLabel{label_update::Hidden{true}}});
  EXPECT_TRUE(block.type_label.hidden);
  EXPECT_FALSE(block.title.hidden);
  doc::apply(block, BlockUpdate{block_update::Title{label_update::Side{LabelSide::Bottom}}});
  EXPECT_EQ(block.title.side, LabelSide::Bottom);
  EXPECT_EQ(block.title.name, "keep");

  Route route = wire(0, 1, 2);
  route.waypoints = {{{1, 1}, false}, {{2, 2}, true}, {{3, 3}, false}};
  // The update is applied from a named lvalue, so the test can check afterwards that it was not
  // moved from.
  RouteUpdate waypoints{route_update::Waypoints{{{{9, 9}, true}}}};
  doc::apply(route, waypoints);
  EXPECT_EQ(route.waypoints, (std::vector<Waypoint>{{{9, 9}, true}}));  // the whole list
  EXPECT_EQ(std::get<route_update::Waypoints>(waypoints).value.size(), 1u);     // the update stays intact
  EXPECT_EQ(route.from, PinId{1});

  Area area;
  doc::apply(area, AreaUpdate{area_update::Title{label_update::Name{"zone"}}});
  EXPECT_EQ(area.title.name, "zone");

  Text text;
  doc::apply(text, TextUpdate{text_update::Width{12}});
  EXPECT_EQ(text.width, 12u);
  doc::apply(text, TextUpdate{text_update::Width{0}});  // a width is at least 1: 0 clears it
  EXPECT_FALSE(text.width.has_value());
}

// An empty document yields no commit, and a document with only a name yields the single set_name
// op.
TEST(CreatingCommit, ListsAssetsRecordsKindByKindThenNameAndTop) {
  EXPECT_FALSE(Document().creating_commit("x").has_value());

  Content named;
  named.title_block.name = "only a name";
  auto one = Document(named).creating_commit("x");
  ASSERT_TRUE(one.has_value());
  ASSERT_EQ(one->ops.size(), 1u);
  EXPECT_EQ(one->ops[0], set_name("only a name"));

  Asset a = svg_asset("a");
  Asset b = svg_asset("b");
  Content c;
  c.assets.emplace(a.hash(), a);
  c.assets.emplace(b.hash(), b);
  c.blocks.emplace(BlockId{4}, shared(Block{}));
  c.title_block.top = BlockId{4};
  auto full = Document(c).creating_commit("made");
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->label, "made");
  // Assets come first, in ascending hash order whatever their insertion order, then records, then
  // set_top.
  const Asset& low = a.hash() < b.hash() ? a : b;
  const Asset& high = a.hash() < b.hash() ? b : a;
  std::vector<OpCodes> want{add_asset(low), add_asset(high), created<BlockOp>(4, Block{}), set_top(4)};
  EXPECT_EQ(full->ops, want);
  // The payload is shared, not copied.
  EXPECT_EQ(std::get<AssetOp>(full->ops[0]).asset.bytes().get(), low.bytes().get());
}

// The content covers every record kind with links between them: pins on block 9, a route between
// pins 3 and 5, a label on that route, and an image that uses the asset.
TEST(CreatingCommit, FoldedOntoAnEmptyDocumentRebuildsIt) {
  Asset a = svg_asset("<svg/>");
  Content c;
  c.title_block = {"diagram", BlockId{1}};
  c.assets.emplace(a.hash(), a);
  c.blocks.emplace(BlockId{1}, shared(Block{}));
  c.blocks.emplace(BlockId{9}, shared(block_in(1)));
  c.pins.emplace(PinId{3}, shared(pin_on(9)));
  c.pins.emplace(PinId{5}, shared(pin_on(9)));
  c.routes.emplace(RouteId{2}, shared(wire(1, 3, 5)));
  c.route_labels.emplace(RouteLabelId{8}, shared(RouteLabel{RouteId{2}, {}}));
  c.texts.emplace(TextId{1}, shared(with<Text>([](Text& t) {
                                  t.owner = BlockId{9};
                                  t.width = 4;
                                })));
  c.areas.emplace(AreaId{6}, shared(Area{}));
  c.images.emplace(ImageId{2}, shared(Image{BlockId{1}, a.hash(), {}}));
  Document source(c);
  // Applying the commit to an empty Document must succeed and match the source in both content and
  // allocator. The version is expected to be 3 afterwards.
  auto made = Document().try_apply(*source.creating_commit("rebuild"));
  ASSERT_TRUE(made.has_value()) << made.error().message();
  EXPECT_EQ(made->content(), source.content());
  EXPECT_EQ(made->allocator(), source.allocator());
  EXPECT_EQ(made->version(), 3u);
}

}  // namespace
}  // namespace tavrendol::doc::testing
