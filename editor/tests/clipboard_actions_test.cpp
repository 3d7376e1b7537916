// Copy, cut and paste through the drawing: what each authors through the
// gesture, under which edit name, and what it hands back to the kernel.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/tests/drawing_session.hpp"
#include "editor/tests/edit_fixture.hpp"
#include "editor/widget/clipboard.hpp"

namespace tavrendol::editor::widget {

using drawing::Drawing;
using edit::Clipboard;
using model::ShapeId;

namespace clipboard_actions_cases {

using namespace edit_testing;
namespace cb = edit;
using doc::PinSlot;
using present::Gesture;
using present::Presentation;
using edit::Closure;
using edit::Item;
using edit::ItemKind;
using geom::Pos2;
using model::ShapeKind;

constexpr std::uint64_t KEY = 42;

// b1 at (10, 4) with an icon, holding b2 and p1 (West 0); b3 locked with p2
// (West 0), wired from p1 by r1; b4, an unlocked block holding West 0 and
// East 0 (p3, p4) and the text t1 at (12, 30) inside.
Document sample() {
  const Asset art = svg_asset("<svg/>");
  Block source = block_at(0, 10, 4, 6, 8);
  source.icon = Icon{art.hash(), {}};
  Block locked = block_at(0, 30, 0, 6, 8);
  locked.locked = true;
  return folded({
      AssetOp{art.hash(), art},
      created<BlockOp>(1, source),
      created<BlockOp>(2, block_at(1, 1, 1, 2, 2)),
      created<BlockOp>(3, locked),
      created<BlockOp>(4, block_at(0, 50, 0, 6, 8)),
      created<PinOp>(1, pin_named(1, "a", PinSlot{PinSide::West, 0})),
      created<PinOp>(2, pin_named(3, "b", PinSlot{PinSide::West, 0})),
      created<PinOp>(3, pin_named(4, "c", PinSlot{PinSide::West, 0})),
      created<PinOp>(4, pin_named(4, "d", PinSlot{PinSide::East, 0})),
      created<RouteOp>(1, wire(0, 1, 2)),
      created<TextOp>(1, with<Text>([](Text& t) {
                        t.owner = BlockId{4};
                        t.pos = {12, 30};
                      })),
  });
}

cb::Snapshot closure_snapshot(const Document& document, std::vector<Item> items) {
  const DocIndex index = DocIndex::of(document);
  return cb::snapshot_of(document, Closure::of(DocIndex::View{document, index}, items));
}

TEST(ClipboardActions, CopiesReadTheViewAndAuthorNothingEvenReadOnly) {
  for (bool read_only : {false, true}) {
    Session s(sample(), read_only);
    Drawing d = s.drawing();
    const std::vector<ShapeId> block = {{ShapeKind::Block, 1}};
    const std::optional<Clipboard> copy = copy_selection(d, block);
    ASSERT_TRUE(copy) << read_only;
    EXPECT_EQ(*copy, Clipboard::v2(closure_snapshot(s.head, {{ItemKind::Block, 1}}), cb::origin::Copy{}));
    EXPECT_EQ(copy->snapshot.blocks.size(), 2u);

    const std::vector<ShapeId> icons = {{ShapeKind::Icon, 1}};
    EXPECT_EQ(copy_selection(d, icons), std::nullopt);
    const std::vector<PinId> gone = {PinId{99}};
    EXPECT_EQ(copy_pins(d, gone), std::nullopt);

    // Pins of a locked block are copied.
    const std::vector<PinId> locked = {PinId{2}};
    const std::optional<Clipboard> pins = copy_pins(d, locked);
    ASSERT_TRUE(pins);
    EXPECT_EQ(pins->kind, Clipboard::Case::PinsV2);
    ASSERT_EQ(pins->snapshot.pins.size(), 1u);
    EXPECT_EQ(pins->snapshot.pins[0].first, PinId{2});
    EXPECT_TRUE(s.ops().empty());
  }
}

TEST(ClipboardActions, ACutIsTheNamedEditOfTheClosuresDeletes) {
  Session s(sample());
  base::CaptureSink sink(base::Level::Debug);
  base::ScopedSink scoped(sink);
  Drawing d = s.drawing();
  const std::vector<ShapeId> block = {{ShapeKind::Block, 1}};
  const std::optional<Clipboard> cut = cut_selection(d, block, KEY);
  ASSERT_TRUE(cut);
  EXPECT_EQ(*cut, Clipboard::v2(closure_snapshot(s.head, {{ItemKind::Block, 1}}), cb::origin::Cut{KEY}));
  EXPECT_EQ(s.ops(), (std::vector<std::string>{"route r1 delete", "pin p1 delete", "block b2 delete",
                                               "block b1 delete"}));
  EXPECT_EQ(s.predicted().block(BlockId{1}), nullptr);
  bool named = false;
  for (const auto& line : sink.lines())
    named = named || (line.message == "authored" && line.fields.starts_with("edit=cut_selection"));
  EXPECT_TRUE(named);
}

TEST(ClipboardActions, CutPinsLeavesLockedBlocksAndRewrapsThePins) {
  Session s(sample());
  Drawing d = s.drawing();
  const std::vector<PinId> locked = {PinId{2}};
  EXPECT_EQ(cut_pins(d, locked, KEY), std::nullopt);
  EXPECT_TRUE(s.ops().empty());

  const std::vector<PinId> free = {PinId{3}, PinId{2}};
  const std::optional<Clipboard> cut = cut_pins(d, free, KEY);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->kind, Clipboard::Case::PinsV2);
  EXPECT_EQ(cut->origin, cb::Origin{cb::origin::Cut{KEY}});
  ASSERT_EQ(cut->snapshot.pins.size(), 1u);
  EXPECT_EQ(cut->snapshot.pins[0].first, PinId{3});
  EXPECT_EQ(s.ops(), (std::vector<std::string>{"pin p3 delete"}));
}

TEST(ClipboardActions, ReadOnlySessionsWithholdCutsAndPastes) {
  Session s(sample(), true);
  Drawing d = s.drawing();
  const std::vector<ShapeId> block = {{ShapeKind::Block, 1}};
  EXPECT_EQ(cut_selection(d, block, KEY), std::nullopt);
  const std::vector<PinId> pins = {PinId{3}};
  EXPECT_EQ(cut_pins(d, pins, KEY), std::nullopt);
  const Clipboard copy = *copy_selection(d, block);
  EXPECT_TRUE(paste_snapshot(d, copy, KEY, std::nullopt).empty());
  EXPECT_TRUE(paste_pins(d, copy.snapshot, BlockId{4}).empty());
  EXPECT_TRUE(s.ops().empty());
}

TEST(ClipboardActions, PasteMeasuresItsOffsetFromTheRootsToThePastePoint) {
  cb::Snapshot roots;
  roots.blocks = {{BlockId{1}, block_at(0, 10, 4, 6, 8)}};
  roots.texts = {{TextId{1}, with<Text>([](Text& t) { t.pos = {11, 9}; })}};
  // A cut wire between pins that stayed: it comes back under its own id.
  cb::Snapshot wires;
  wires.routes = {{RouteId{7}, with<Route>([](Route& r) {
                     r.from = PinId{3};
                     r.to = PinId{4};
                     r.waypoints = {{{5, 5}, false}};
                   })}};
  struct Case {
    const char* what;
    cb::Snapshot snapshot;
    cb::Origin origin;
    std::optional<Pos2> point;
    GridPoint landed;  // the first record's corner or waypoint
  };
  const std::vector<Case> cases = {
      {"at a point", roots, cb::origin::Copy{}, Pos2{97.4f, 30.0f}, {6, 2}},
      {"without a point", roots, cb::origin::Copy{}, std::nullopt, {12, 6}},
      {"no roots to measure from", wires, cb::origin::Cut{KEY}, Pos2{500.0f, 500.0f}, {7, 7}},
  };
  for (const Case& c : cases) {
    Session s(sample());
    Drawing d = s.drawing();
    const std::vector<ShapeId> pasted = paste_snapshot(d, Clipboard::v2(c.snapshot, c.origin), KEY, c.point);
    const Document& after = s.predicted();
    if (!c.snapshot.blocks.empty()) {
      EXPECT_EQ(pasted, (std::vector<ShapeId>{{ShapeKind::Block, 5}, {ShapeKind::Text, 2}})) << c.what;
      EXPECT_EQ(after.block(BlockId{5})->rect.top_left, c.landed) << c.what;
    } else {
      EXPECT_TRUE(pasted.empty()) << c.what;
      ASSERT_NE(after.route(RouteId{7}), nullptr) << c.what;
      EXPECT_EQ(after.route(RouteId{7})->waypoints[0].pos, c.landed) << c.what;
    }
  }
}

TEST(ClipboardActions, PasteTargetsTheCurrentScopeAndMintsFromACopyOfTheCounters) {
  const cb::Snapshot port = [] {
    cb::Snapshot s;
    s.pins = {{PinId{9}, pin_named(77, "lone", PinSlot{PinSide::East, 4}, GridRect{{1, 1}, {2, 2}})}};
    return s;
  }();
  // At the top level a fresh root port has nowhere to go.
  {
    Session s(sample());
    Drawing d = s.drawing();
    EXPECT_TRUE(paste_snapshot(d, Clipboard::v2(port, cb::origin::Copy{}), KEY, std::nullopt).empty());
    EXPECT_TRUE(s.ops().empty());
  }
  // Inside b4 it takes the first free slot of b4.
  Session s(sample(), false, {BlockId{4}});
  const doc::Allocator before = s.gesture.ids;
  Drawing d = s.drawing();
  EXPECT_EQ(paste_snapshot(d, Clipboard::v2(port, cb::origin::Copy{}), KEY, std::nullopt),
            (std::vector<ShapeId>{{ShapeKind::Port, 5}}));
  EXPECT_EQ(s.gesture.ids, before);
  EXPECT_EQ(s.predicted().pin(PinId{5})->owner, BlockId{4});
  EXPECT_EQ(s.predicted().pin(PinId{5})->slot, (PinSlot{PinSide::West, 1}));

  // A second paste sees the first through the prediction.
  EXPECT_EQ(paste_pins(d, port, BlockId{4}), (std::vector<PinId>{PinId{6}}));
  EXPECT_EQ(s.predicted().pin(PinId{6})->slot, (PinSlot{PinSide::East, 1}));
  EXPECT_TRUE(paste_pins(d, port, BlockId{3}).empty());
  EXPECT_TRUE(paste_pins(d, port, std::nullopt).empty());
  EXPECT_EQ(s.ops(), (std::vector<std::string>{"pin p5 create", "pin p6 create"}));
}

// A paste takes fresh identifiers for all of its records or for none: with
// one block identifier left, a block and its child are refused whole, while
// a lone block still lands. Pins likewise.
TEST(ClipboardActions, APasteWithoutIdentifiersForAllItsRecordsIsRefusedWhole) {
  const std::string refused = "The diagram has no block identifiers left: the edit was not made";
  cb::Snapshot nested;
  nested.blocks = {{BlockId{1}, block_at(0, 0, 0, 6, 8)}, {BlockId{2}, block_at(1, 1, 1, 2, 2)}};
  cb::Snapshot lone;
  lone.blocks = {{BlockId{1}, block_at(0, 0, 0, 6, 8)}};
  Session s(folded({created<BlockOp>(4294967294u, block_at(0, 50, 0, 6, 8)),
                    created<PinOp>(4294967295u, pin_named(4294967294u, "full", PinSlot{PinSide::West, 0}))}));
  Drawing d = s.drawing();
  EXPECT_TRUE(paste_snapshot(d, Clipboard::v2(nested, cb::origin::Copy{}), KEY, std::nullopt).empty());
  EXPECT_TRUE(s.ops().empty());
  EXPECT_EQ(s.gesture.notices, (std::vector<std::string>{refused}));

  EXPECT_EQ(paste_snapshot(d, Clipboard::v2(lone, cb::origin::Copy{}), KEY, std::nullopt),
            (std::vector<ShapeId>{{ShapeKind::Block, 4294967295u}}));
  EXPECT_TRUE(paste_snapshot(d, Clipboard::v2(lone, cb::origin::Copy{}), KEY, std::nullopt).empty());
  EXPECT_EQ(s.ops(), (std::vector<std::string>{"block b4294967295 create"}));

  cb::Snapshot pin;
  pin.pins = {{PinId{3}, pin_named(1, "p", PinSlot{PinSide::West, 0})}};
  EXPECT_TRUE(paste_pins(d, pin, BlockId{4294967294u}).empty());
  EXPECT_EQ(s.ops().size(), 1u);
  EXPECT_EQ(s.gesture.notices,
            (std::vector<std::string>{refused, refused,
                                      "The diagram has no pin identifiers left: the edit was not made"}));
}

// Pins pasted onto a block: it grows to fit them, and a growth past the
// document's extent (699 051 pins need a height over 2^20 grid units)
// refuses the whole paste, naming the growth unless a pin itself lies
// outside, which is then named instead.
TEST(ClipboardActions, PinsWhoseTargetWouldGrowOutOfTheDocumentAreRefusedWhole) {
  const Pin inside = pin_named(1, "p", PinSlot{PinSide::West, 0});
  Pin outside = inside;
  outside.rect.top_left.y = static_cast<std::int32_t>(doc::DOCUMENT_EXTENT) + 1;
  struct Case {
    std::size_t pins;    // copies of `inside`
    bool last_outside;   // the last one is `outside` instead
    std::size_t landed;  // pins pasted; none means refused
    std::string notice;  // the refusal's notice, when refused
  };
  const std::string refused = "Nothing was pasted: coordinate ";
  const std::string extent = " is outside the document extent (\u00b11048576)";
  const std::vector<Case> cases = {
      {5, false, 5, ""},
      {699'051, false, 0, "Nothing was pasted: extent 1048580 exceeds the document extent (1048576)"},
      {5, true, 0, refused + "1048577" + extent},
      {699'051, true, 0, refused + "1048577" + extent},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pins);
    SCOPED_TRACE(c.last_outside);
    Session s(folded({created<BlockOp>(1, block_at(0, 0, 0, 6, 8))}));
    Drawing d = s.drawing();
    cb::Snapshot snapshot;
    snapshot.pins.assign(c.pins, {PinId{1}, inside});
    if (c.last_outside) snapshot.pins.back().second = outside;
    const std::vector<PinId> landed = paste_pins(d, snapshot, BlockId{1});
    EXPECT_EQ(landed.size(), c.landed);
    EXPECT_EQ(s.predicted().pins().size(), c.landed);
    EXPECT_EQ(s.ops().empty(), c.landed == 0);
    EXPECT_EQ(s.gesture.notices, c.landed == 0 ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
  }
}

// The zero identifier names no record, so a cut holding one is never pasted
// back under its own identifiers.
TEST(ClipboardActions, ACutKeyedZeroTakesFreshIdentifiers) {
  cb::Snapshot zero;
  zero.blocks = {{BlockId{0}, block_at(0, 0, 0, 6, 8)}};
  Session s(sample());
  Drawing d = s.drawing();
  EXPECT_EQ(paste_snapshot(d, Clipboard::v2(zero, cb::origin::Cut{KEY}), KEY, std::nullopt),
            (std::vector<ShapeId>{{ShapeKind::Block, 5}}));
  EXPECT_TRUE(s.gesture.notices.empty());
}

TEST(ClipboardActions, ACutPastedBackRestoresItsIdsOnce) {
  Session cutting(sample());
  const std::vector<ShapeId> block = {{ShapeKind::Block, 1}};
  const Clipboard cut = [&] {
    Drawing d = cutting.drawing();
    return *cut_selection(d, block, KEY);
  }();
  // The cut, sealed and submitted, is the head of the next gesture.
  Session s(cutting.predicted());
  Drawing d = s.drawing();
  EXPECT_EQ(paste_snapshot(d, cut, KEY, std::nullopt), (std::vector<ShapeId>{{ShapeKind::Block, 1}}));
  ASSERT_NE(s.predicted().block(BlockId{1}), nullptr);
  EXPECT_EQ(s.predicted().block(BlockId{1})->rect.top_left, (GridPoint{12, 6}));
  EXPECT_EQ(s.predicted().route(RouteId{1})->to, PinId{2});
  // Pasted again, it is a copy.
  EXPECT_EQ(paste_snapshot(d, cut, KEY, std::nullopt), (std::vector<ShapeId>{{ShapeKind::Block, 5}}));
  EXPECT_NE(s.predicted().block(BlockId{5}), nullptr);
}

}  // namespace
}  // namespace tavrendol::editor::widget
