/*
 * Checks the scale-grid generator. scale_commit(n) yields one commit that creates block 1, n×n
 * adder blocks parented to it, their pins and the routes between them, and build_scale(n) is the
 * document that commit folds into. The tests compare counts against closed formulas for several
 * sizes, and check the order of the operations, the exact records at sizes 0, 1, 2 and 50, and the
 * wiring seen from every pin. Others confirm that each build is a fresh document with equal
 * content, that its creating commit rebuilds it, and that an oversized side ends the process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <type_traits>
#include <string>
#include <vector>

#include "doc/fixtures/scale.hpp"
#include "records_fixture.hpp"

namespace tavrendol::doc::testing {
namespace scale_cases {

using fixtures::build_scale;
using fixtures::BitPin;
using fixtures::scale_commit;

// A label with the given name on the given side; its other fields keep their defaults.
Label caption(std::string name, LabelSide side) {
  Label l;
  l.name = std::move(name);
  l.side = side;
  return l;
}

// The record each adder is expected to have: a child of block 1, an 8 by 8 rect at (x, y), its
// title below and "Add" above.
Block adder(std::int32_t x, std::int32_t y, std::string title) {
  Block b;
  b.parent = BlockId{1};
  b.rect = GridRect{{x, y}, {8, 8}};
  b.title = caption(std::move(title), LabelSide::Bottom);
  b.type_label = caption("Add", LabelSide::Top);
  return b;
}

// An expected pin of type "bit"; adder pins pass an empty rect, container pins a real one.
Pin bit(std::uint32_t owner, std::string name, GridRect rect, PinSlot slot, PinDir dir) {
  Pin p;
  p.owner = BlockId{owner};
  p.name = std::move(name);
  p.type_name = "bit";
  p.rect = rect;
  p.slot = slot;
  p.dir = dir;
  return p;
}

// Every expected route is owned by block 1 and differs only in its name and endpoints.
Route wired(std::string name, std::uint32_t from, std::uint32_t to) {
  Route r = wire(1, from, to);
  r.name = std::move(name);
  return r;
}

template <class Map>
auto values_of(const Map& map) {
  // The document's maps hold shared pointers to const records, so const is stripped to get copies
  // that compare to plain records; they come out in key order.
  std::vector<std::remove_const_t<typename Map::mapped_type::element_type>> out;
  for (const auto& [id, record] : map) out.push_back(*record);
  return out;
}

TEST(ScaleGrid, CountsOfRecordsAndOperationsForEachSize) {
  for (std::size_t n : {0u, 1u, 2u, 3u, 7u, 50u}) {
    const Document document = build_scale(n);
    // Block 1 plus n² adders; pins are four per adder plus 2n on block 1; routes are 3n² + n. For
    // n = 2 that gives 5 blocks, 20 pins and 14 routes.
    const std::uint32_t blocks = n * n + 1, pins = 4 * n * n + 2 * n, routes = 3 * n * n + n;
    EXPECT_EQ(document.blocks().size(), blocks) << n;
    EXPECT_EQ(document.pins().size(), pins) << n;
    EXPECT_EQ(document.routes().size(), routes) << n;
    // One create per record plus one top update: (n² + 1) + (4n² + 2n) + (3n² + n) + 1 = 8n² + 3n
    // + 2.
    EXPECT_EQ(scale_commit(n).ops.size(), 8 * n * n + 3 * n + 2) << n;
    // Every identifier is taken from 1 up without a gap.
    EXPECT_EQ(document.allocator().counters, (std::array<std::uint32_t, 7>{blocks, pins, routes, 0, 0, 0, 0})) << n;
    EXPECT_EQ(document.rev(), Rev(1)) << n;
    EXPECT_EQ(document.name(), "") << n;
    EXPECT_EQ(document.top(), BlockId{1}) << n;
    EXPECT_EQ(document.version(), 3u) << n;
    EXPECT_TRUE(document.route_labels().empty() && document.texts().empty() && document.areas().empty() && document.images().empty() &&
                document.assets().empty())
        << n;
  }
  // The same counts at n = 50 written out: 2501 + 10100 + 7550 + 1 operations make 20152.
  const Document fifty = build_scale(50);
  EXPECT_EQ(fifty.blocks().size(), 2501u);
  EXPECT_EQ(fifty.pins().size(), 10100u);
  EXPECT_EQ(fifty.routes().size(), 7550u);
  EXPECT_EQ(scale_commit(50).ops.size(), 20152u);
}

TEST(ScaleGrid, OperationsComeBlocksThenTopThenPinsThenRoutesEachInIdentifierOrder) {
  for (std::uint32_t n : {0u, 1u, 3u}) {
    std::vector<std::string> expected;
    // Compared through narrate's text, so only the kind, identifier and crud case of each
    // operation are checked here.
    for (std::uint32_t b = 1; b <= n * n + 1; ++b) expected.push_back("block b" + std::to_string(b) + " create");
    expected.push_back("document update");
    for (std::uint32_t p = 1; p <= 4 * n * n + 2 * n; ++p) expected.push_back("pin p" + std::to_string(p) + " create");
    for (std::uint32_t r = 1; r <= 3 * n * n + n; ++r) expected.push_back("route r" + std::to_string(r) + " create");
    std::vector<std::string> narrated;
    const Commit c = scale_commit(n);
    for (const OpCodes& op : c.ops) narrated.push_back(narrate(op));
    EXPECT_EQ(narrated, expected) << n;
    // The top update sits right after the n² + 1 block creates, at index n² + 1.
    EXPECT_EQ(c.ops[n * n + 1], set_top(1)) << n;
  }
}

TEST(ScaleGrid, SizeZeroIsTheContainerAndTheTopAlone) {
  Block container;
  container.rect = GridRect{{-12, -12}, {16, 16}};
  container.title = caption("scale_0x0", LabelSide::Bottom);
  // Block 1's side grows 16 per column from (-12, -12): 16 at n = 0, 32 at n = 1, 816 at n = 50.
  EXPECT_EQ(scale_commit(0), (Commit{"Generated a 0×0 scale grid", {created<BlockOp>(1, container), set_top(1)}}));
  const Document document = build_scale(0);
  EXPECT_EQ(values_of(document.blocks()), std::vector{container});
  EXPECT_TRUE(document.pins().empty());
  EXPECT_TRUE(document.routes().empty());
}

TEST(ScaleGrid, SizeOneWiresItsOnlyAdderToTheContainerAndToItself) {
  Block container;
  container.rect = GridRect{{-12, -12}, {32, 32}};
  container.title = caption("scale_1x1", LabelSide::Bottom);
  const Document document = build_scale(1);
  EXPECT_EQ(values_of(document.blocks()), (std::vector{container, adder(0, 0, "block_0_0")}));
  // Pins 1 and 2 are block 1's in_0 and out_0; the adder, block 2, holds pins 3 to 6 as b0, b1, s
  // and c.
  EXPECT_EQ(values_of(document.pins()), (std::vector{
                                       bit(1, "in_0", {{-9, 0}, {4, 2}}, {PinSide::West, 0}, PinDir::Input),
                                       bit(1, "out_0", {{13, 0}, {4, 2}}, {PinSide::East, 0}, PinDir::Output),
                                       bit(2, "b0", {}, {PinSide::West, 0}, PinDir::Input),
                                       bit(2, "b1", {}, {PinSide::West, 1}, PinDir::Input),
                                       bit(2, "s", {}, {PinSide::East, 0}, PinDir::Output),
                                       bit(2, "c", {}, {PinSide::East, 1}, PinDir::Output),
                                   }));
  // The carry wraps onto the adder's own second input.
  EXPECT_EQ(values_of(document.routes()),
            (std::vector{wired("in", 1, 3), wired("in", 1, 4), wired("out", 5, 2), wired("carry", 6, 4)}));
}

TEST(ScaleGrid, SizeTwoRoutesInWiringOrder) {
  // Pins: in_k k + 1, out_k k + 3; adder i = 2r + c holds 4i + 5 … 4i + 8.
  auto pin = [](std::uint32_t r, std::uint32_t c, std::uint32_t j) { return 4 * (2 * r + c) + 5 + j; };
  auto b0 = [&](std::uint32_t r, std::uint32_t c) { return pin(r, c, 0); };
  auto b1 = [&](std::uint32_t r, std::uint32_t c) { return pin(r, c, 1); };
  auto s = [&](std::uint32_t r, std::uint32_t c) { return pin(r, c, 2); };
  auto cy = [&](std::uint32_t r, std::uint32_t c) { return pin(r, c, 3); };
  const std::uint32_t in_0 = 1, in_1 = 2, out_0 = 3, out_1 = 4;
  // Inputs come first, then sums into the next column, then outputs from the last column, then
  // carries. Each carry goes to b1 of the next row down, and the last row's wraps to row 0.
  const std::vector<Route> expected = {
      wired("in", in_0, b0(0, 0)),      wired("in", in_0, b1(1, 0)),      wired("in", in_1, b0(1, 0)),
      wired("in", in_1, b1(0, 0)),      wired("sum", s(0, 0), b0(0, 1)),  wired("sum", s(0, 0), b1(0, 1)),
      wired("sum", s(1, 0), b0(1, 1)),  wired("sum", s(1, 0), b1(1, 1)),  wired("out", s(0, 1), out_0),
      wired("out", s(1, 1), out_1),     wired("carry", cy(0, 0), b1(1, 0)), wired("carry", cy(0, 1), b1(1, 1)),
      wired("carry", cy(1, 0), b1(0, 0)), wired("carry", cy(1, 1), b1(0, 1)),
  };
  const Document document = build_scale(2);
  EXPECT_EQ(values_of(document.routes()), expected);
  // The highest route identifier equals the route count, 3·4 + 2 = 14.
  EXPECT_EQ(document.routes().rbegin()->first, RouteId{14});
  // Adder blocks are numbered 2 + r·n + c, so block 5 is row 1, column 1, and block 4 is row 1,
  // column 0 at y = 16.
  EXPECT_EQ(document.block(BlockId{5})->title.name, "block_1_1");
  EXPECT_EQ(document.block(BlockId{4})->rect.top_left, (geom::GridPoint{0, 16}));
  // Pin 4 is out_1, since out pins follow the n in pins at k + n + 1.
  EXPECT_EQ(*document.pin(PinId{4}), bit(1, "out_1", {{29, 16}, {4, 2}}, {PinSide::East, 1}, PinDir::Output));
}

TEST(ScaleGrid, FiftyByFiftyPositionsNamesAndLastRoute) {
  const Document document = build_scale(50);
  // The same label in literal and escaped spelling, pinning down the multiplication sign as
  // U+00D7.
  EXPECT_EQ(scale_commit(50).label, "Generated a 50×50 scale grid");
  EXPECT_EQ(scale_commit(50).label, "Generated a 50\u00d750 scale grid");

  const Block& container = *document.block(BlockId{1});
  EXPECT_EQ(container.rect, (GridRect{{-12, -12}, {816, 816}}));
  EXPECT_EQ(container.title, caption("scale_50x50", LabelSide::Bottom));
  EXPECT_EQ(container.type_label, caption("", LabelSide::Top));
  EXPECT_TRUE(container.parent.is_none());

  // 2 + 49·50 + 49 = 2501 is the last block; adders sit 16 units apart, x by column and y by row,
  // as block_3_17 shows.
  EXPECT_EQ(*document.block(BlockId{2501}), adder(784, 784, "block_49_49"));
  EXPECT_EQ(*document.block(BlockId{2 + 3 * 50 + 17}), adder(16 * 17, 16 * 3, "block_3_17"));

  for (std::uint32_t k = 0; k < 50; ++k) {
    // Block 1's pins stack 16 apart down each side; out pins sit at x = 797, three short of 16·50,
    // as 13 is three short of 16 at n = 1.
    EXPECT_EQ(*document.pin(PinId{k + 1}),
              bit(1, "in_" + std::to_string(k), {{-9, std::int32_t(16 * k)}, {4, 2}}, {PinSide::West, k}, PinDir::Input));
    EXPECT_EQ(*document.pin(PinId{51 + k}), bit(1, "out_" + std::to_string(k), {{797, std::int32_t(16 * k)}, {4, 2}},
                                           {PinSide::East, k}, PinDir::Output));
  }
  // Adder (49, 49) is the last: its pins end the numbering.
  EXPECT_EQ(*document.pin(PinId{10100}), bit(2501, "c", {}, {PinSide::East, 1}, PinDir::Output));
  // Route 7550 is the carry of adder (49, 49) into b1 of adder (0, 49).
  EXPECT_EQ(*document.route(RouteId{7550}), wired("carry", 10100, 100 + 4 * 49 + 2));
  EXPECT_EQ(*document.pin(PinId{100 + 4 * 49 + 2}), bit(2 + 49, "b1", {}, {PinSide::West, 1}, PinDir::Input));
}

// Seen from the pins: every adder input is fed as the wiring table says, and
// every output feeds where it should.
TEST(ScaleGrid, EachAdderInputTakesItsWiresAndNoOutputIsLeftOpen) {
  for (std::uint32_t n : {1u, 2u, 5u, 50u}) {
    const Document document = build_scale(n);
    // Names of the routes arriving at and leaving each pin, keyed by pin value; operator[] below
    // fills pins no route touches with empty lists.
    std::map<std::uint32_t, std::vector<std::string>> into, out_of;
    for (const auto& [rid, route] : document.routes()) {
      EXPECT_EQ(route->owner, BlockId{1});
      EXPECT_TRUE(route->waypoints.empty());
      into[route->to.value].push_back(route->name);
      out_of[route->from.value].push_back(route->name);
    }
    for (const auto& [pid, pin] : document.pins()) {
      const std::string& name = pin->name;
      std::vector<std::string> in = into[pid.value], out = out_of[pid.value];
      // An in_ pin on block 1 feeds two "in" routes, and an out_ pin takes one "out" route.
      if (pin->owner == BlockId{1}) {
        const bool input = name.starts_with("in_");
        EXPECT_EQ(in, input ? std::vector<std::string>{} : std::vector<std::string>{"out"}) << n << name;
        EXPECT_EQ(out, input ? (std::vector<std::string>{"in", "in"}) : std::vector<std::string>{}) << n << name;
        continue;
      }
      // Adders are blocks 2 onward in row-major order, so (owner - 2) mod n is the column; column
      // 0 is fed from block 1, later columns by the sum to their left.
      const std::uint32_t c = (pin->owner.value - 2) % n;
      const std::string feed = c == 0 ? "in" : "sum";
      std::vector<std::string> want_in, want_out;
      if (name == "b0") want_in = {feed};
      // b1 also takes a carry, and the two arrive in no fixed order, so both lists are sorted
      // before comparing.
      if (name == "b1") want_in = {feed, "carry"};
      // A sum feeds both inputs of the next adder in its row, except in the last column, where it
      // goes to an out_ pin.
      if (name == "s") want_out = c + 1 == n ? std::vector<std::string>{"out"} : std::vector<std::string>{"sum", "sum"};
      if (name == "c") want_out = {"carry"};
      std::ranges::sort(in);
      std::ranges::sort(want_in);
      EXPECT_EQ(in, want_in) << n << " p" << pid.value;
      EXPECT_EQ(out, want_out) << n << " p" << pid.value;
    }
  }
}

TEST(ScaleGrid, FoldedFreshEachTimeAndRebuiltByItsCreatingCommit) {
  const Document a = build_scale(3);
  const Document b = build_scale(3);
  // Each build gets its own stamp while the content matches, as does that of the commit applied to
  // an empty Document.
  EXPECT_NE(a.stamp(), b.stamp());
  EXPECT_EQ(a.content(), b.content());
  EXPECT_EQ(a.content(), Document().try_apply(scale_commit(3))->content());

  // The driver's creating commit: no name operation, the top last.
  auto creating = a.creating_commit("Generated");
  ASSERT_TRUE(creating.has_value());
  // Only the operation count, the final top update and the content the commit folds to are
  // compared.
  EXPECT_EQ(creating->ops.size(), scale_commit(3).ops.size());
  EXPECT_EQ(creating->ops.back(), set_top(1));
  EXPECT_EQ(Document().try_apply(*creating)->content(), a.content());
}

// Past this side the pin numbers would no longer fit 32 bits; the generator
// stops rather than number two pins alike.
TEST(ScaleGridDeathTest, ASideTooLargeToNumberEndsTheProcess) {
  // 4 × 32768² is already 2^32, so the pin count 4n² + 2n cannot fit 32 bits; the generator must
  // abort with this message.
  EXPECT_DEATH(scale_commit(32768), "a 32768×32768 scale grid is too large to number");
}

TEST(ScaleBitPin, OpCreatesTheBitPinWithTheRestAtDefaults) {
  const std::string name = "in_7";
  const BitPin wanted{PinId{8}, BlockId{1}, name, GridRect{{-9, 112}, {4, 2}}, PinSlot{PinSide::East, 7},
                     PinDir::InOut};
  // op() turns the BitPin fields into a pin create of type "bit"; the fields BitPin does not carry
  // are checked to stay at Pin's defaults.
  const OpCodes op = wanted.op();
  EXPECT_EQ(op, created<PinOp>(8, bit(1, "in_7", {{-9, 112}, {4, 2}}, {PinSide::East, 7}, PinDir::InOut)));
  const Pin& pin = std::get<Create<Pin>>(std::get<PinOp>(op).crud).record;
  EXPECT_EQ(pin.tag, "");
  EXPECT_FALSE(pin.tag_hidden);
  EXPECT_EQ(pin.port_accent, Role::Accent0);
  EXPECT_FALSE(pin.flip_lr);
}

}  // namespace
}  // namespace tavrendol::doc::testing
