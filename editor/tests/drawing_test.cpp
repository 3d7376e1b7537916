// The drawing facade: the view rule, scope membership, layers, candidates,
// locks, previews, label widths, route queries, and presenting documents.

#include "editor/drawing/drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "editor/tests/call_log.hpp"
#include "editor/tests/records.hpp"
#include "editor/tests/scope_fixture.hpp"
#include "editor/model/units.hpp"
#include "editor/widget/spatial.hpp"

namespace tavrendol::editor::drawing {
namespace drawing_cases {

using doc::Area;
using doc::Block;
using doc::Image;
using doc::Pin;
using doc::RouteLabel;
using doc::Text;
using doc::Content;
using doc::DocIndex;
using doc::Document;
using doc::AreaId;
using doc::BlockId;
using doc::ImageId;
using doc::PinId;
using doc::RouteId;
using doc::RouteLabelId;
using doc::TextId;
using doc::PinSide;
using geom::GridPoint;
using geom::Rect;
using model::ShapeId;
using model::ShapeKind;
using model::ShapeRef;
using model::Wire;
using testing::course;
using testing::shared;
using namespace testing::shape_ids;

// b1 at the top level holds b5 (which holds b7 and has an icon) and the
// locked b6. Pins: p1 on b1 (a port inside b1), p3 on b5, p4 at the top
// level, p8 on b6, p9 on b7. Inside b1: texts t1, t2, area a1, image i1,
// routes r1 (p1 → p3, one label) and r2 (p3 → p8). Inside b5: r3 (p3 → p9).
// t9 lies at the top level.
Content sample() {
  // Builds the three-level sample described above. Every test here either reads it unchanged or
  // copies it and replaces one block record.
  Content c;
  // A parent of 0 puts a block at the top level, as for b1. b5 and b6 sit in b1, and b7 sits in
  // b5.
  auto block = [&](std::uint32_t parent, GridPoint at, std::uint32_t w, std::uint32_t h) {
    Block b;
    b.parent = BlockId{parent};
    b.rect = {at, {w, h}};
    return b;
  };
  c.blocks.emplace(BlockId{1}, shared(block(0, {0, 0}, 60, 60)));
  Block b5 = block(1, {2, 2}, 6, 6);
  // Giving b5 an icon asset and rectangle is what lets icon_id(5) be found below. b6 and b7 keep
  // no icon, so icon_id(6) is not found.
  b5.icon.asset.bytes[0] = 7;
  b5.icon.rect = testing::screen_rect(40.0, 40.0, 20.0, 20.0);
  c.blocks.emplace(BlockId{5}, shared(b5));
  Block b6 = block(1, {20, 2}, 6, 6);
  // b6's own lock is what the lock tests read for block_id(6) and for the pin p8 it owns.
  b6.locked = true;
  c.blocks.emplace(BlockId{6}, shared(b6));
  c.blocks.emplace(BlockId{7}, shared(block(5, {1, 1}, 4, 4)));
  // All pins share the same rectangle and slot 0 on their side. Only p4 has a type name, which
  // label_fit reads, and only p1 hides its tag, which shape_tag_hidden reads.
  auto pin = [&](std::uint32_t id, std::uint32_t owner, PinSide side, std::string name, std::string type) {
    Pin p;
    p.owner = BlockId{owner};
    p.slot = {side, 0};
    p.rect = {{40, 10}, {4, 2}};
    p.name = std::move(name);
    p.type_name = std::move(type);
    p.tag_hidden = id == 1;
    c.pins.emplace(PinId{id}, shared(p));
  };
  pin(1, 1, PinSide::West, "in", "");
  pin(3, 5, PinSide::West, "x", "");
  pin(4, 0, PinSide::East, "a", "abc");
  pin(8, 6, PinSide::West, "y", "");
  pin(9, 7, PinSide::West, "z", "");
  auto text = [&](std::uint32_t id, std::uint32_t owner, GridPoint at) {
    Text t;
    t.owner = BlockId{owner};
    t.text = "note " + std::to_string(id);
    t.pos = at;
    c.texts.emplace(TextId{id}, shared(t));
  };
  // t1 and t2 lie inside b1 and t9 at the top level, so measuring texts at b1 must leave t9 alone.
  text(1, 1, {10, 30});
  text(2, 1, {12, 40});
  text(9, 0, {0, 0});
  Area a;
  a.owner = BlockId{1};
  a.rect = {{30, 30}, {5, 5}};
  c.areas.emplace(AreaId{1}, shared(a));
  Image i;
  i.owner = BlockId{1};
  c.images.emplace(ImageId{1}, shared(i));
  // The first argument is the owning block. r1 and r2 belong to b1 and r3 to b5, so no route
  // belongs to the top level.
  c.routes.emplace(RouteId{1}, shared(doc::testing::wire(1, 1, 3)));
  c.routes.emplace(RouteId{2}, shared(doc::testing::wire(1, 3, 8)));
  c.routes.emplace(RouteId{3}, shared(doc::testing::wire(5, 3, 9)));
  // The only route label, id 4, hangs on r1.
  c.route_labels.emplace(RouteLabelId{4}, shared(RouteLabel{RouteId{1}, doc::FracVal{1 << 24}}));
  return c;
}

// What a session holds, drawn at any number of scopes.
struct Session : testing::Presented {
  // The document is presented once on construction, and every drawing made from the session then
  // shares its head, index, presentation and gesture.
  explicit Session(Content c = sample()) : Presented(Document(std::move(c))) {}
  // Appends the path to paths and hands the stored element, not the argument, to Drawing::make.
  Drawing at(std::vector<BlockId> path) {
    paths.push_back(std::move(path));
    return Drawing::make(head, index, paths.back(), presentation, gesture);
  }
  // Like at, but candidate queries go through the given spatial index.
  Drawing indexed(std::vector<BlockId> path, const widget::SpatialIndex& spatial) {
    paths.push_back(std::move(path));
    return Drawing::make_indexed(head, index, paths.back(), spatial, presentation, gesture);
  }
  std::vector<std::vector<BlockId>> paths = std::vector<std::vector<BlockId>>(0);
};

// Keeps only the ids, in the order the shapes were listed.
std::vector<ShapeId> ids_of(const std::vector<std::pair<ShapeId, ShapeRef>>& shapes) {
  std::vector<ShapeId> out;
  for (const auto& [id, _] : shapes) out.push_back(id);
  return out;
}

// Runs a layer that takes a visitor and records the ids in the order the layer visits them.
template <class Layer>
std::vector<ShapeId> walked(const Layer& layer) {
  std::vector<ShapeId> out;
  layer([&](ShapeId id, const ShapeRef&) { out.push_back(id); });
  return out;
}

// --- the view ---------------------------------------------------------------------------

TEST(DrawingView, AStalePredictionIsIgnoredAndACurrentOneRead) {
  Session s;
  // The prediction moves b5; one index carries another document's stamp.
  Content moved = sample();
  Block b5 = *moved.blocks.find(BlockId{5})->second;
  b5.rect.top_left = {30, 30};
  moved.blocks.insert_or_assign(BlockId{5}, shared(b5));
  const Document predicted(std::move(moved));

  struct Case {
    const char* name;
    bool current_index;
    std::int32_t seen_x;
  };
  // A staged prediction is read only when its index carries the prediction's stamp. An index of an
  // empty document does not, so the head's x of 2 is seen.
  for (const Case& c : {Case{"stale index reads the head", false, 2}, Case{"current index reads it", true, 30}}) {
    SCOPED_TRACE(c.name);
    s.gesture.staged = std::make_unique<const present::Staged>(
        present::Staged{c.current_index ? DocIndex::of(predicted) : DocIndex::of(Document()), predicted});
    Drawing d = s.at({BlockId{1}});
    ASSERT_NE(d.block(BlockId{5}), nullptr);
    EXPECT_EQ(d.block(BlockId{5})->rect.top_left.x, c.seen_x);
    // The presentation was brought up to the document that is read.
    EXPECT_EQ(s.presentation.routes_stamp, d.view().document.stamp());
    EXPECT_EQ(s.presentation.accents_stamp, d.view().document.stamp());
  }
}

TEST(DrawingView, AViewReadsThePredictionOnlyThroughItsGesture) {
  Session s;
  Content moved = sample();
  Block b5 = *moved.blocks.find(BlockId{5})->second;
  b5.rect.top_left = {30, 30};
  moved.blocks.insert_or_assign(BlockId{5}, shared(b5));
  const Document predicted(std::move(moved));
  // The prediction is staged with its own current index, and the gesture is marked read-only.
  s.gesture.staged = std::make_unique<const present::Staged>(present::Staged{DocIndex::of(predicted), predicted});
  s.gesture.read_only = true;
  const std::vector<BlockId> path{BlockId{1}};

  struct Case {
    const char* name;
    const present::Gesture* gesture;
    std::int32_t seen_x;
    bool read_only;
  };
  for (const Case& c : {Case{"without a gesture the head", nullptr, 2, false},
                        Case{"through the gesture its prediction", &s.gesture, 30, true}}) {
    SCOPED_TRACE(c.name);
    // With no gesture the view reads the head and is not read-only. Through the gesture it reads
    // the prediction and inherits read-only.
    const DrawingView v = DrawingView::make(s.head, s.index, path, s.presentation, c.gesture);
    ASSERT_NE(v.block(BlockId{5}), nullptr);
    EXPECT_EQ(v.block(BlockId{5})->rect.top_left.x, c.seen_x);
    EXPECT_EQ(v.read_only(), c.read_only);
    // edit_withheld follows the gesture's read-only flag here, since b5 itself is not locked.
    EXPECT_EQ(v.edit_withheld(block_id(5)), c.read_only);
    // The presentation was brought up to the document this view reads.
    EXPECT_EQ(s.presentation.routes_stamp, v.view().document.stamp());
    EXPECT_EQ(s.presentation.accents_stamp, v.view().document.stamp());
  }
}

TEST(DrawingView, GestureDrawingBringsTheSessionIndexToTheHead) {
  Session s;
  DocIndex stale;  // built for nothing
  const std::vector<BlockId> path{BlockId{1}};
  {
    // Hands drawing::drawing an index that does not match the head.
    Drawing d = drawing::drawing(s.head, stale, path, s.presentation, s.gesture);
    std::vector<BlockId> blocks;
    d.current_blocks([&](BlockId id, const Block&) { blocks.push_back(id); });
    // Only b1's direct children are listed, in ascending order. b7 sits under b5 and is not
    // listed.
    EXPECT_EQ(blocks, (std::vector<BlockId>{BlockId{5}, BlockId{6}}));
  }
  // After the drawing is gone, the caller's own index carries the head's stamp.
  EXPECT_EQ(stale.stamp, s.head.stamp());
}

// --- scope membership and lookups ----------------------------------------------------------

TEST(DrawingLookups, ShapesBelongByOwnerOrByTheChildBlockSet) {
  Session s;
  struct Case {
    std::vector<BlockId> path;
    ShapeId shape;
    bool found;
  };
  // Blocks belong when they are direct children of the open block, and other shapes belong when
  // the open block is their owner. A child block's pins show only through that block, and an icon
  // only when its block has one. A path to a missing block finds nothing.
  const std::vector<Case> cases{
      {{BlockId{1}}, block_id(5), true},
      {{BlockId{1}}, block_id(7), false},  // a grandchild
      {{}, block_id(1), true},
      {{BlockId{1}}, port_id(1), true},
      {{BlockId{1}}, port_id(3), false},  // a child block's pin: reached through its block
      {{BlockId{1}, BlockId{5}}, port_id(3), true},
      {{}, port_id(4), true},
      {{BlockId{1}}, port_id(4), false},
      {{BlockId{1}}, text_id(1), true},
      {{}, text_id(1), false},
      {{BlockId{1}}, area_id(1), true},
      {{BlockId{1}}, image_id(1), true},
      {{BlockId{1}}, icon_id(5), true},
      {{BlockId{1}}, icon_id(6), false},  // no icon
      {{BlockId{1}, BlockId{5}}, block_id(7), true},
      {{BlockId{9}}, block_id(5), false},  // no such scope
  };
  for (const Case& c : cases) {
    Drawing d = s.at(c.path);
    EXPECT_EQ(d.shape(c.shape).has_value(), c.found)
        << "kind " << static_cast<int>(c.shape.kind) << " id " << c.shape.id << " at depth " << c.path.size();
  }
}

// What a test compares of a shape: its kind, and for a block its record,
// its pins and whether it has children.
std::string described(const ShapeRef& ref) {
  // The variant index names the kind. For a block the record's address is included, so equal
  // descriptions mean both lookups reached the same stored block with the same pins.
  std::string out = std::to_string(ref.value.index());
  if (const auto* b = std::get_if<model::BlockShape>(&ref.value)) {
    out += b->has_children ? " children" : " leaf";
    out += " block " + std::to_string(reinterpret_cast<std::uintptr_t>(b->block));
    for (const model::BlockPin& p : b->pins) out += " p" + std::to_string(p.id.value);
  }
  return out;
}

// shapes_of must agree with looking each id up one by one.
TEST(DrawingLookups, ListedShapesAndWiresAreTheOnesFoundOneByOne) {
  Session s;
  struct Case {
    std::vector<BlockId> path;
    ShapeKind kind;
    std::vector<std::uint32_t> ids;
  };
  // Blocks with pins of their own next to one another, so that a pin list
  // carried over from the block before shows.
  const std::vector<Case> cases{
      {{BlockId{1}}, ShapeKind::Block, {5, 6, 7, 42}},
      {{BlockId{1}}, ShapeKind::Block, {6, 5}},
      {{}, ShapeKind::Block, {1, 5}},
      {{BlockId{1}}, ShapeKind::Port, {1, 3, 4}},
      {{BlockId{1}, BlockId{5}}, ShapeKind::Port, {3, 9}},
      {{BlockId{1}}, ShapeKind::Text, {1, 2, 9}},
      {{BlockId{1}}, ShapeKind::Icon, {5, 6}},
      {{BlockId{1}}, ShapeKind::Area, {1}},
      {{BlockId{1}}, ShapeKind::Image, {1}},
      {{BlockId{9}}, ShapeKind::Block, {5}},
  };
  for (const Case& c : cases) {
    Drawing d = s.at(c.path);
    std::vector<std::pair<ShapeId, std::string>> one_by_one, listed;
    for (std::uint32_t id : c.ids) {
      // Only ids that are found enter one_by_one. shapes_of must therefore skip missing ids such
      // as 42 and keep the requested order, 6 before 5.
      if (const auto found = d.shape(ShapeId{c.kind, id})) one_by_one.emplace_back(ShapeId{c.kind, id}, described(*found));
    }
    d.shapes_of(c.kind, c.ids, [&](ShapeId id, const ShapeRef& ref) { listed.emplace_back(id, described(ref)); });
    EXPECT_EQ(listed, one_by_one) << "kind " << static_cast<int>(c.kind) << " at depth " << c.path.size();
  }

  // Route 7 does not exist, and r3 is found only with b5 open.
  const std::vector<std::uint32_t> routes{1, 2, 3, 7};
  for (const std::vector<BlockId>& path :
       std::vector<std::vector<BlockId>>{{}, {BlockId{1}}, {BlockId{1}, BlockId{5}}, {BlockId{9}}}) {
    Drawing d = s.at(path);
    std::vector<std::pair<std::uint32_t, std::vector<model::LabelPlacement>>> one_by_one, listed;
    for (std::uint32_t id : routes) {
      if (const auto wire = d.find_wire(RouteId{id})) {
        // The wire must refer to the head's own route record, not to a copy.
        EXPECT_EQ(wire->route.get(), s.head.route(RouteId{id}));
        one_by_one.emplace_back(id, wire->labels);
      }
    }
    // wires_of must yield the same routes with the same labels, in the same order.
    for (const auto& [id, wire] : d.wires_of(routes)) {
      EXPECT_EQ(wire.route.get(), s.head.route(id));
      listed.emplace_back(id.value, wire.labels);
    }
    EXPECT_EQ(listed, one_by_one) << "at depth " << path.size();
  }
}

TEST(DrawingLookups, BlockShapesCarryPinsAndChildren) {
  Session s;
  Drawing d = s.at({BlockId{1}});
  const auto b5 = d.block_shape(BlockId{5});
  ASSERT_TRUE(b5);
  // Only b5's own pin p3 is listed. p9 belongs to the child b7 and is not.
  ASSERT_EQ(b5->pins.size(), 1u);
  EXPECT_EQ(b5->pins[0].id, PinId{3});
  EXPECT_TRUE(b5->has_children);
  // b6 has no child blocks, so it reports none.
  EXPECT_FALSE(d.block_shape(BlockId{6})->has_children);
  EXPECT_EQ(d.icon(BlockId{6}), nullptr);
  EXPECT_NE(d.icon(BlockId{5}), nullptr);

  std::vector<PinId> top;
  // block_pins with no block lists the top-level pins, which is only p4. A missing block lists
  // none.
  for (const auto& p : d.block_pins(std::nullopt)) top.push_back(p.id);
  EXPECT_EQ(top, std::vector<PinId>{PinId{4}});
  EXPECT_TRUE(d.block_pins(BlockId{42}).empty());
}

TEST(DrawingLookups, PinShapeIsThePortHereElseTheOwningBlock) {
  Session s;
  struct Case {
    const char* name;
    std::vector<BlockId> path;
    std::uint32_t pin;
    std::optional<ShapeId> shape;
  };
  // A pin shows as a port when its owner is the open block, and as its block when that block is a
  // child of the open one. A top-level pin seen from inside b5 maps to block_id(0).
  const std::vector<Case> cases{
      {"b5's pin with b5 open", {BlockId{1}, BlockId{5}}, 3, port_id(3)},
      {"b5's pin one level up", {BlockId{1}}, 3, block_id(5)},
      {"a top-level pin at the top level", {}, 4, port_id(4)},
      {"a top-level pin with b5 open", {BlockId{1}, BlockId{5}}, 4, block_id(0)},
      {"a missing pin", {}, 77, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drawing d = s.at(c.path);
    EXPECT_EQ(d.pin_shape(PinId{c.pin}), c.shape);
  }
  Drawing d = s.at({BlockId{1}, BlockId{5}});
  EXPECT_FALSE(d.pin_on_shape(PinId{4}));  // block 0 resolves to nothing
  const auto on = d.pin_on_shape(PinId{3});
  ASSERT_TRUE(on);
  EXPECT_EQ(on->second->name, "x");
}

// --- layers and candidates ------------------------------------------------------------------

TEST(DrawingLayers, EachLayerAscendingAndShapesWithoutAreasOrIcons) {
  Session s;
  Drawing d = s.at({BlockId{1}});
  // Each layer visits its shapes in ascending id order.
  EXPECT_EQ(walked([&](auto f) { d.blocks_layer(f); }), (std::vector<ShapeId>{block_id(5), block_id(6)}));
  EXPECT_EQ(walked([&](auto f) { d.icons(f); }), (std::vector<ShapeId>{icon_id(5)}));
  EXPECT_EQ(walked([&](auto f) { d.areas(f); }), (std::vector<ShapeId>{area_id(1)}));
  // shapes lists blocks, then ports, texts and images. The area a1 and b5's icon are in the scope
  // but are left out.
  EXPECT_EQ(ids_of(d.shapes()),
            (std::vector<ShapeId>{block_id(5), block_id(6), port_id(1), text_id(1), text_id(2), image_id(1)}));
  // Without an index, every shape whatever the rectangle; topmost first for hits.
  const Rect far{{1e6f, 1e6f}, {1e6f, 1e6f}};
  // Without an index, shape_candidates ignores the rectangle and returns the same list as shapes.
  EXPECT_EQ(ids_of(d.shape_candidates(far)), ids_of(d.shapes()));
  auto hits = ids_of(d.hit_candidates(far));
  // hit_candidates is exactly shapes reversed, so the topmost shape comes first.
  std::reverse(hits.begin(), hits.end());
  EXPECT_EQ(hits, ids_of(d.shapes()));
}

TEST(DrawingLayers, IndexedCandidatesInDrawOrderWithoutAreasIconsOrRoutes) {
  Session s;
  const Rect box{{0.0f, 0.0f}, {10.0f, 10.0f}};
  // Each entry casts the kind to a number and covers the shared 10×10 box.
  auto entry = [&](ShapeKind kind, std::uint32_t id) {
    return model::Entry{static_cast<std::uint32_t>(kind), id, box.min, box.max};
  };
  // The index answers in its own order; one entry lies elsewhere.
  widget::SpatialIndex index{{
      entry(ShapeKind::Image, 1),
      model::Entry{model::ROUTE_KIND, 1, box.min, box.max},
      entry(ShapeKind::Area, 1),
      entry(ShapeKind::Text, 2),
      entry(ShapeKind::Icon, 5),
      entry(ShapeKind::Port, 1),
      entry(ShapeKind::Block, 6),
      entry(ShapeKind::Block, 5),
      model::Entry{static_cast<std::uint32_t>(ShapeKind::Text), 1, {500.0f, 500.0f}, {510.0f, 510.0f}},
  }};
  Drawing d = s.indexed({BlockId{1}}, index);
  // The index's own order is rearranged into draw order. Route, area and icon entries are dropped,
  // and t1 is dropped because its entry lies outside the box.
  EXPECT_EQ(ids_of(d.shape_candidates(box)),
            (std::vector<ShapeId>{block_id(5), block_id(6), port_id(1), text_id(2), image_id(1)}));
  // hit_candidates is the exact reverse of the draw order.
  EXPECT_EQ(ids_of(d.hit_candidates(box)),
            (std::vector<ShapeId>{image_id(1), text_id(2), port_id(1), block_id(6), block_id(5)}));
}

TEST(DrawingLayers, VisibleIdsFollowPreviewsAndNeedAnIndex) {
  Session s;
  {
    Drawing d = s.at({BlockId{1}});
    // Without a spatial index, visible_ids cannot answer and returns nothing.
    EXPECT_EQ(d.visible_ids({{0, 0}, {1, 1}}), std::nullopt);
  }
  // b5 is stored near the origin, far from the view; its preview sits inside.
  widget::SpatialIndex index{{model::Entry{0, 6, {300.0f, 0.0f}, {390.0f, 90.0f}}}};
  Drawing d = s.indexed({BlockId{1}}, index);
  const Rect view{{1000.0f, 1000.0f}, {2000.0f, 2000.0f}};
  // The only index entry spans x 300 to 390 and misses the view, so nothing is visible.
  EXPECT_EQ(d.visible_ids(view), std::unordered_set<std::uint64_t>{});
  const PreviewShape preview{block_id(5), {{1100.0f, 1100.0f}, {1190.0f, 1190.0f}}};
  // Once b5 is previewed inside the view, both b5 and its icon count as visible, because the icon
  // follows its block's preview.
  d.preview_shapes(std::span(&preview, 1));
  EXPECT_EQ(d.visible_ids(view),
            (std::unordered_set<std::uint64_t>{model::target(block_id(5)), model::target(icon_id(5))}));
  // Packed with the kind low and the identifier high.
  EXPECT_EQ(model::target(icon_id(5)), (std::uint64_t{5} << 32) | 5u);
}

// --- locks, previews, labels ------------------------------------------------------------------

TEST(DrawingLocks, LockedOwnersAndReadOnlyGestures) {
  Session s;
  Drawing top = s.at({});
  // unlocked_scope returns the block only when it exists and is not locked.
  EXPECT_EQ(top.unlocked_scope(BlockId{6}), std::nullopt);   // locked
  EXPECT_EQ(top.unlocked_scope(BlockId{42}), std::nullopt);  // missing
  EXPECT_EQ(top.unlocked_scope(BlockId{5}), BlockId{5});
  // p8 is owned by the locked b6. p4 is owned by no block, so its owner is never locked.
  EXPECT_TRUE(top.pin_owner_locked(PinId{8}));
  EXPECT_FALSE(top.pin_owner_locked(PinId{4}));  // a top-level pin
  // The top level itself is never locked.
  EXPECT_FALSE(top.current_locked());
  // b5 holds row 0 only on its west side: p3 may move east but not down.
  const std::vector<std::pair<PinId, doc::PinSlot>> east{{PinId{3}, {PinSide::East, 0}}};
  const std::vector<std::pair<PinId, doc::PinSlot>> low{{PinId{3}, {PinSide::West, 9}}};
  EXPECT_TRUE(top.can_relocate_pins(east));
  EXPECT_FALSE(top.can_relocate_pins(low));
}

TEST(DrawingLocks, PortsFollowTheScopeBlock) {
  Content c = sample();
  Block b1 = *c.blocks.find(BlockId{1})->second;
  b1.locked = true;
  c.blocks.insert_or_assign(BlockId{1}, shared(b1));
  Session s(std::move(c));
  Drawing d = s.at({BlockId{1}});
  EXPECT_TRUE(d.current_locked());
  // A port follows the lock of the open block it belongs to, while a child block reports its own
  // lock: b5 is free and b6 is locked. A text in a locked scope is not owner-locked.
  EXPECT_TRUE(d.shape_owner_locked(port_id(1)));
  EXPECT_FALSE(d.shape_owner_locked(block_id(5)));
  EXPECT_TRUE(d.shape_owner_locked(block_id(6)));
  EXPECT_FALSE(d.shape_owner_locked(text_id(1)));
  // edit_withheld reflects the child block's own lock, not the scope's lock.
  EXPECT_FALSE(d.edit_withheld(block_id(5)));
  EXPECT_TRUE(d.edit_withheld(block_id(6)));
  // shape_tag_hidden returns p1's flag for a port and nullopt for any shape that is not a port.
  EXPECT_EQ(d.shape_tag_hidden(port_id(1)), true);
  EXPECT_EQ(d.shape_tag_hidden(block_id(5)), std::nullopt);
  // A read-only gesture withholds edits even on the unlocked b5.
  d.gesture().read_only = true;
  EXPECT_TRUE(d.edit_withheld(block_id(5)));
}

TEST(DrawingPreviews, ABlocksIconFollowsItsPreview) {
  Session s;
  Drawing d = s.at({BlockId{1}});
  const std::vector<PreviewShape> shown{{block_id(5), {{1, 2}, {3, 4}}}, {block_id(6), {{5, 6}, {7, 8}}}};
  d.preview_shapes(shown);
  // A block's preview is followed by an icon preview with the same rectangle, placed before the
  // next block's preview. b6 has no icon, so it adds none.
  EXPECT_EQ(std::vector<PreviewShape>(d.previews().begin(), d.previews().end()),
            (std::vector<PreviewShape>{shown[0], {icon_id(5), {{1, 2}, {3, 4}}}, shown[1]}));
  // An empty list clears every preview, including the icon preview derived from b5.
  d.preview_shapes({});
  EXPECT_TRUE(d.previews().empty());
}

TEST(DrawingLabels, LabelFitIsHalfTheLongerTextAtLeastFive) {
  Session s;
  Drawing d = s.at({});
  struct Case {
    std::uint32_t pin;
    std::optional<std::string_view> name, type;
    std::uint32_t fit;
  };
  // The fit is the larger of 5 and half the longer of name and type, counted in characters. p4's
  // "a" and "abc" give 5, a type of 14 gives 7, a missing pin gives 5, the 14 accented characters
  // give 7 rather than 14 for their bytes, and 20 characters give 10.
  const std::vector<Case> cases{
      {4, std::nullopt, std::nullopt, 5},               // "a" and "abc"
      {4, std::nullopt, "fourteen chars", 7},           // the given type wins
      {77, std::nullopt, std::nullopt, 5},              // no pin, no texts
      {77, "ÄÖÜäöüßÄÖÜäöüß", std::nullopt, 7},          // characters, not bytes
      {4, "a name of twenty-one", std::nullopt, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(d.label_fit(PinId{c.pin}, c.name, c.type), c.fit) << c.pin;
}

// --- route queries ------------------------------------------------------------------------

TEST(DrawingRoutes, ScopeRoutesAndWiresBelongByOwner) {
  Session s;
  base::CaptureSink sink;
  // The sink stays installed for the whole test, so every drawing's spans are captured.
  base::ScopedSink installed(sink);
  {
    Drawing top = s.at({});
    // Every route is owned by b1 or b5, so the top level has none, and r3 cannot be found there.
    EXPECT_TRUE(top.scope_route_ids().empty());
    EXPECT_EQ(top.find_wire(RouteId{3}), std::nullopt);  // owned by b5
  }
  {
    Drawing inner = s.at({BlockId{1}, BlockId{5}});
    const auto wire = inner.find_wire(RouteId{3});
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->route.get(), s.head.route(RouteId{3}));
  }
  {
    Drawing b1 = s.at({BlockId{1}});
    // At b1 the routes owned by b1 are listed in ascending order. r3 belongs to b5 and is not
    // listed.
    EXPECT_EQ(b1.scope_route_ids(), (std::vector<RouteId>{RouteId{1}, RouteId{2}}));
    const auto r1 = b1.find_wire(RouteId{1});
    ASSERT_TRUE(r1);
    ASSERT_EQ(r1->labels.size(), 1u);
    // r1's single label is found under its own id, 4.
    EXPECT_EQ(r1->labels[0].label, RouteLabelId{4});
  }

  // A scope with no index entry still opens its span.
  sink.clear();
  // A path to a missing block yields no routes, yet exactly one scope_route_ids span under TARGET
  // is still logged.
  Drawing gone = s.at({BlockId{99}});
  EXPECT_TRUE(gone.scope_route_ids().empty());
  const auto spans = std::count_if(sink.lines().begin(), sink.lines().end(), [](const auto& l) {
    return l.is_span && l.message == "enter scope_route_ids" && l.target == TARGET;
  });
  EXPECT_EQ(spans, 1);
}

TEST(DrawingRoutes, RouteCandidatesAscendWhateverTheIndexOrder) {
  Session s;
  const Rect box{{0, 0}, {10, 10}};
  // The index lists routes 3, 2, 1, that is in descending order, with one entry that belongs to
  // b5.
  widget::SpatialIndex index{{model::Entry{6, 3, box.min, box.max}, model::Entry{6, 2, box.min, box.max},
                               model::Entry{6, 1, box.min, box.max}}};
  auto ids = [](const std::vector<std::pair<RouteId, Wire>>& wires) {
    std::vector<RouteId> out;
    for (const auto& [id, _] : wires) out.push_back(id);
    return out;
  };
  {
    Drawing plain = s.at({BlockId{1}});
    // Without an index, route_candidates ignores the rectangle and equals the scope's wires in
    // ascending order.
    EXPECT_EQ(ids(plain.route_candidates({{1e6f, 1e6f}, {1e6f, 1e6f}})),
              (std::vector<RouteId>{RouteId{1}, RouteId{2}}));
    EXPECT_EQ(ids(plain.scope_wires()), (std::vector<RouteId>{RouteId{1}, RouteId{2}}));
  }
  // Through the index, the result is ascending despite the index order, and r3 is dropped because
  // b5 owns it.
  Drawing indexed = s.indexed({BlockId{1}}, index);
  // r3 belongs to b5, not here.
  EXPECT_EQ(ids(indexed.route_candidates(box)), (std::vector<RouteId>{RouteId{1}, RouteId{2}}));
}

TEST(DrawingRoutes, HopsSkipRoutesWithoutCrossingsOrGeometry) {
  Session s;
  base::CaptureSink sink;
  base::ScopedSink installed(sink);
  Drawing d = s.at({BlockId{1}});
  // Clearing after the drawing is made leaves only the lines logged by hops.
  sink.clear();
  const std::vector<RouteId> asked{RouteId{1}, RouteId{2}};
  const Hops hops = d.hops(asked);
  EXPECT_TRUE(hops.of(RouteId{1}).empty());
  const auto span = std::find_if(sink.lines().begin(), sink.lines().end(),
                                 [](const auto& l) { return l.is_span && l.message == "enter hops"; });
  ASSERT_NE(span, sink.lines().end());
  // The hops span records how many routes were asked for.
  EXPECT_EQ(span->fields, "routes=2");
  // A route without geometry yet has no hops and no course.
  d.presentation().route_geometry.erase(RouteId{2});
  // Once r2's geometry is erased, it has neither hops nor a course. r1 keeps its course.
  EXPECT_TRUE(d.hops_of(RouteId{2}).empty());
  EXPECT_EQ(d.course(RouteId{2}, {}), std::nullopt);
  EXPECT_TRUE(d.course(RouteId{1}, {}).has_value());
}

TEST(DrawingRoutes, WireConflictsWhereEdgesRunThroughShapes) {
  // b5 covers grid x 5 … 8 and y 3 … 6 once moved there.
  Content c = sample();
  Block b5 = *c.blocks.find(BlockId{5})->second;
  // b5 is moved to grid (5, 3) with a 3×3 size, away from its sample place.
  b5.rect = {{5, 3}, {3, 3}};
  c.blocks.insert_or_assign(BlockId{5}, shared(b5));
  Session s(std::move(c));
  struct Case {
    const char* name;
    std::vector<GridPoint> points;
    std::vector<Rect> conflicts;
  };
  // A conflict is the stretch of an edge that runs through or along the block, widened by half a
  // grid unit (7.5 px) on each side. For example, across row 4 the wire covers x 5 … 8, which is
  // 67.5 … 127.5, and row 4 gives y 52.5 … 67.5. An edge that only ends at a side, passes outside,
  // or runs diagonally gives none.
  const std::vector<Case> cases{
      {"across on row 4", {{2, 4}, {10, 4}}, {{{67.5f, 52.5f}, {127.5f, 67.5f}}}},
      {"ending at its side", {{2, 4}, {5, 4}}, {}},
      {"along its top edge", {{0, 3}, {6, 3}}, {{{67.5f, 37.5f}, {97.5f, 52.5f}}}},
      {"above it", {{0, 2}, {20, 2}}, {}},
      {"along its bottom edge", {{20, 6}, {0, 6}}, {{{67.5f, 82.5f}, {127.5f, 97.5f}}}},
      {"below it", {{0, 7}, {20, 7}}, {}},
      {"down column 6", {{6, 0}, {6, 20}}, {{{82.5f, 37.5f}, {97.5f, 97.5f}}}},
      {"up its right side", {{8, 20}, {8, 0}}, {{{112.5f, 37.5f}, {127.5f, 97.5f}}}},
      {"up its left side", {{5, 20}, {5, 0}}, {{{67.5f, 37.5f}, {82.5f, 97.5f}}}},
      {"right of it", {{9, 0}, {9, 20}}, {}},
      {"left of it, then across", {{4, 20}, {4, 5}, {12, 5}}, {{{67.5f, 67.5f}, {127.5f, 82.5f}}}},
      {"stopping short of it, then down", {{0, 1}, {6, 1}, {6, 2}}, {}},
      {"diagonal", {{0, 0}, {20, 20}}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Drawing d = s.at({BlockId{1}});
    d.presentation().route_geometry.set(RouteId{1}, course(k.points));
    EXPECT_EQ(d.wire_conflicts(std::vector<RouteId>{RouteId{1}}, std::vector<ShapeId>{block_id(5)}), k.conflicts);
    // The same with the block's rectangle read from its record by the caller.
    EXPECT_EQ(d.wire_conflicts_at(std::vector<RouteId>{RouteId{1}}, std::vector<ShapeId>{block_id(5)},
                                  std::vector<Rect>{model::to_canvas(b5.rect)}),
              k.conflicts);
  }
  // With b6 too (grid x 20 … 26, y 2 … 8), a wire meets the one it runs
  // through, past the reach of the other.
  const std::vector<Case> both{
      {"along b6's top edge", {{0, 2}, {30, 2}}, {{{292.5f, 22.5f}, {397.5f, 37.5f}}}},
      {"along b6's bottom edge", {{30, 8}, {0, 8}}, {{{292.5f, 112.5f}, {397.5f, 127.5f}}}},
      {"down b6's right side", {{26, 0}, {26, 20}}, {{{382.5f, 22.5f}, {397.5f, 127.5f}}}},
      {"below both", {{0, 9}, {30, 9}}, {}},
  };
  for (const Case& k : both) {
    SCOPED_TRACE(k.name);
    Drawing d = s.at({BlockId{1}});
    d.presentation().route_geometry.set(RouteId{1}, course(k.points));
    EXPECT_EQ(d.wire_conflicts(std::vector<RouteId>{RouteId{1}}, std::vector<ShapeId>{block_id(5), block_id(6)}),
              k.conflicts);
  }
  // A dragged shape is an obstacle at its preview, not where it is stored;
  // a shape that is not found is none.
  Drawing d = s.at({BlockId{1}});
  d.presentation().route_geometry.set(RouteId{1}, course({{2, 4}, {10, 4}}));
  // The preview puts b5 at grid 10 … 13 by 0 … 3, so the wire along row 4 no longer meets it.
  const PreviewShape moved{block_id(5), {{150.0f, 0.0f}, {195.0f, 45.0f}}};
  d.preview_shapes(std::span(&moved, 1));
  const std::vector<ShapeId> obstacles{block_id(5), block_id(42)};
  // The missing route 77 and the missing block 42 add no conflicts and cause no failure.
  EXPECT_TRUE(d.wire_conflicts(std::vector<RouteId>{RouteId{1}, RouteId{77}}, obstacles).empty());
  d.presentation().route_geometry.set(RouteId{1}, course({{12, 0}, {12, 10}}));
  // Column 12 from row 0 to 10 meets the preview over rows 0 … 3, giving x 172.5 … 187.5 and y
  // -7.5 … 52.5.
  EXPECT_EQ(d.wire_conflicts(std::vector<RouteId>{RouteId{1}}, obstacles),
            (std::vector<Rect>{{{172.5f, -7.5f}, {187.5f, 52.5f}}}));
  // Given the stored rectangle, the preview still wins.
  EXPECT_EQ(d.wire_conflicts_at(std::vector<RouteId>{RouteId{1}}, std::vector<ShapeId>{block_id(5)},
                                std::vector<Rect>{model::to_canvas(b5.rect)}),
            (std::vector<Rect>{{{172.5f, -7.5f}, {187.5f, 52.5f}}}));
}

// --- presenting -------------------------------------------------------------------------------

TEST(DrawingPresent, PresentingDropsVanishedRoutesAndRebuildsRoutedScopes) {
  Session s;
  // Plants geometry for route 99, which the document does not contain.
  s.presentation.route_geometry.set(RouteId{99}, course({{0, 0}, {1, 0}}));
  {
    // Making any drawing presents the head. r99 is dropped and all three routes get geometry,
    // including r3, which lies outside the top-level scope.
    Drawing d = s.at({});
    (void)d;
  }
  std::vector<RouteId> presented;
  s.presentation.route_geometry.for_each([&](RouteId id, const auto&) { presented.push_back(id); });
  std::sort(presented.begin(), presented.end());
  EXPECT_EQ(presented, (std::vector<RouteId>{RouteId{1}, RouteId{2}, RouteId{3}}));

  // A scope rebuild covers only what its reach selects: of two courses
  // made stale, the selected one is laid again and the other stays.
  const DocIndex::View view{s.head, s.index};
  const auto r2_before = s.presentation.route_geometry.shared(RouteId{2});
  const model::RouteGeometry stale = course({{0, 0}, {1, 0}});
  // The stale course must differ from r2's real one, or the rebuild below could not be observed.
  ASSERT_NE(*r2_before, stale);
  s.presentation.route_geometry.set(RouteId{1}, stale);
  s.presentation.route_geometry.set(RouteId{2}, stale);
  const auto r1_stale = s.presentation.route_geometry.shared(RouteId{1});
  doc::IdSet<RouteId> only;
  only.insert(RouteId{2});
  const std::vector<BlockId> scope{BlockId{1}};
  reconstruct_scope(view, s.presentation, scope, model::route_reach::Only{only});
  // r1 was not selected, so it keeps the very same shared object. r2 is laid again and comes out
  // equal to its course before.
  EXPECT_EQ(s.presentation.route_geometry.shared(RouteId{1}), r1_stale);
  EXPECT_EQ(*s.presentation.route_geometry.shared(RouteId{2}), *r2_before);
}

// Settling an already settled document must change neither its stamp nor its revision.
TEST(DrawingPresent, SettlingASettledDocumentKeepsItsStamp) {
  const auto once = settle_corners(Document{sample()});
  ASSERT_TRUE(once);
  const auto twice = settle_corners(*once);
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->stamp(), once->stamp());
  EXPECT_EQ(twice->rev(), once->rev());
}

TEST(DrawingPresent, SettlingLaysEveryScopeOncePerDocumentItSees) {
  // Each round presents a new document once (the presentation then is
  // current for its stamp, so riding lays nothing again), and each
  // presenting straightens every routed scope once: b1 and b5.
  base::CaptureSink sink;
  {
    base::ScopedSink scoped(sink);
    ASSERT_TRUE(settle_corners(Document{sample()}));
  }
  auto entered = [&](std::string_view name) {
    return std::count_if(sink.lines().begin(), sink.lines().end(), [&](const base::CaptureSink::Line& line) {
      return line.is_span && line.message == "enter " + std::string(name);
    });
  };
  const auto presented = entered("present_document");
  // The first round commits the settled corners: the second sees a changed
  // document and presents it anew.
  EXPECT_EQ(presented, 2);
  // Each presenting straightens both routed scopes, b1 and b5, so straighten runs twice per
  // presenting.
  EXPECT_EQ(entered("straighten"), 2 * presented);
}

TEST(DrawingPresent, TextExtentsMeasureOnlyStaleBoxes) {
  call_log::StyleFixture fixture;
  Session s;
  const Text* t1 = s.head.text(TextId{1});
  s.presentation.text_extents.set(TextId{1}, *t1, {99, 99});  // taken as measured
  Drawing d = s.at({BlockId{1}});
  // Only boxes without a valid extent are measured. t1's planted size stays because it is still
  // valid for t1's record.
  d.refresh_text_extents(fixture.style);
  EXPECT_EQ(s.presentation.text_extents.valid_for(TextId{1}, *t1), (geom::GridSize{99, 99}));
  const auto t2 = s.presentation.text_extents.valid_for(TextId{2}, *s.head.text(TextId{2}));
  ASSERT_TRUE(t2);
  // t2 had no extent and is measured anew, so it gets a real size rather than the planted one.
  EXPECT_NE(*t2, (geom::GridSize{99, 99}));
  // Another scope's boxes are left alone.
  EXPECT_EQ(s.presentation.text_extents.valid_for(TextId{9}, *s.head.text(TextId{9})), std::nullopt);
  // The text layer hands the measured size on.
  std::optional<geom::GridSize> seen;
  // The text layer hands on the stored extent, so t1 reports the planted 99×99.
  d.texts_layer([&](ShapeId id, const ShapeRef& ref) {
    if (id == text_id(1)) seen = std::get<model::TextShape>(ref.value).size;
  });
  EXPECT_EQ(seen, (geom::GridSize{99, 99}));
}

}  // namespace
}  // namespace tavrendol::editor::drawing
