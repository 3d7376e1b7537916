/*
 * Tests the channel lattice. ChannelLatticeBuilder turns canvas rectangles into lattice blocks,
 * each ringed by moat seeds. The build cuts every seeded row and column into pieces that stop at
 * blocks. Piece ends, crossings and endpoints then become the nodes and edges of a Lattice. Each
 * test fills a builder, consumes it through the local build helper, and checks the resulting
 * ClosedRouter's tables, lattice, debug marks or log spans. The last tests compare a router that
 * let go of its build inputs against a twin that kept them, and check that debug marks on a dirty
 * lattice abort.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "router/router.hpp"

namespace tavrendol::router {
namespace lattice_cases {

// Saturation bounds for coordinates that fall outside the 32-bit range.
constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
// The region's fields run x0, x1, y0, y1, so this spans -100 to 100 on both axes.
constexpr Region WIDE{-100, 100, -100, 100};

// The builder is taken by value and moved into build_closed. Passing an lvalue copies it, so the
// caller's builder stays usable.
ClosedRouter build(ChannelLatticeBuilder b) { return std::move(b).build_closed(); }

// Every piece of one line, as (cost, lo, hi).
std::vector<ChannelSpan> pieces(const ChannelTable& t, std::int32_t line) {
  // on(line) gives that line's pieces in order. They are copied into a vector so a whole line can
  // be compared with EXPECT_EQ.
  auto s = t.on(line);
  return {s.begin(), s.end()};
}

// One unit is 16777216 raw, and conversion truncates toward zero. For example, 0.2 units is
// 3355443.2 raw, which becomes 3355443. Likewise 0.1 units is 1677721.6 raw, which becomes
// 1677721.
TEST(Costs, RawValuesAreTruncatedFixedPoint) {
  struct Case {
    const char* name;
    Cost cost;
    std::int64_t raw;
    double units;
  };
  const Case cases[] = {
      {"step", costs::STEP, 16777216, 1.0},
      {"moat ring 0", costs::MOAT_RING_0, 3355443, 0.2},
      {"moat rings 1 to 4", costs::MOAT_OUTER_RING, 1677721, 0.1},
      {"seed", costs::SEED, 0, 0.0},
      {"wire", costs::WIRE, 167772160, 10.0},
      {"turn", costs::TURN, 419430400, 25.0},
      {"reversal", costs::REVERSAL, 41943040000, 2500.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cost.raw, c.raw) << c.name;
    EXPECT_EQ(Cost::from_units(c.units), c.cost) << c.name;
  }
  // from_units sends NaN to zero and clamps values too large for int64 to its maximum.
  // saturating_add also stops at that maximum instead of wrapping.
  EXPECT_EQ(Cost::from_units(std::nan("")).raw, 0);
  EXPECT_EQ(Cost::from_units(1e300).raw, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(saturating_add(Cost{std::numeric_limits<std::int64_t>::max()}, costs::STEP).raw,
            std::numeric_limits<std::int64_t>::max());
}

TEST(ChannelLatticeBuilder, ConvertsCanvasCornersToSortedLatticeBlocks) {
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
    Block block;
  };
  // A NaN coordinate is read as zero, as the "NaN is zero" case shows.
  const float nan = std::nanf("");
  // There are 15 canvas units per lattice step, and halves round away from zero. For example, -7.5
  // / 15 = -0.5 gives -1, and 7.5 / 15 = 0.5 gives 1. Likewise 7.4 / 15 ≈ 0.49 gives 0, and 22.4 /
  // 15 ≈ 1.49 gives 1.
  const Case cases[] = {
      {"plain", 0.0f, 0.0f, 150.0f, 150.0f, {0, 0, 10, 10}},
      {"reversed corners", 150.0f, 150.0f, 0.0f, 0.0f, {0, 0, 10, 10}},
      {"halves round away from zero", -7.5f, 7.5f, 7.4f, 22.4f, {-1, 1, 0, 1}},
      {"NaN is zero", nan, nan, 30.0f, 30.0f, {0, 0, 2, 2}},
      {"huge values saturate", -1e30f, 0.0f, 1e30f, 15.0f, {MIN, 0, MAX, 1}},
  };
  for (const Case& c : cases) {
    // A region spanning the whole int32 range, so that no case is skipped for missing the region.
    ChannelLatticeBuilder b(Region{MIN, MAX, MIN, MAX});
    b.add_block(c.x0, c.y0, c.x1, c.y1);
    ASSERT_EQ(b.blocks.size(), 1u) << c.name;
    EXPECT_EQ(b.blocks[0], c.block) << c.name;
  }
}

// A block is kept when it overlaps or touches the region. The "touching" case has x0 = 300 / 15 =
// 20, exactly the region's x1. The "right of it" case starts at 315 / 15 = 21, which is outside.
TEST(ChannelLatticeBuilder, SkipsBlocksThatMissTheRegion) {
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
    bool kept;
  };
  // Region 0 … 20 on both axes; 15 canvas units a step.
  const Case cases[] = {
      {"inside", 30.0f, 30.0f, 60.0f, 60.0f, true},
      {"right of it", 315.0f, 30.0f, 400.0f, 60.0f, false},
      {"touching its right edge", 300.0f, 30.0f, 400.0f, 60.0f, true},
      {"above it", 30.0f, -100.0f, 60.0f, -15.0f, false},
      {"around it", -1000.0f, -1000.0f, 1000.0f, 1000.0f, true},
  };
  for (const Case& c : cases) {
    ChannelLatticeBuilder b(Region{0, 20, 0, 20});
    // takes_block answers in advance the question that add_block decides when it adds.
    EXPECT_EQ(b.takes_block(c.x0, c.y0, c.x1, c.y1), c.kept) << c.name;
    b.add_block(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(b.blocks.size(), c.kept ? 1u : 0u) << c.name;
    // A kept block brings five rings of eight moat seeds, so 40 seeds. A skipped block brings
    // none.
    EXPECT_EQ(b.seeds.size(), c.kept ? 40u : 0u) << c.name;
  }
}

// A caller that reserves room for its blocks and seeds builds the router it
// would have built without, however well it counted; the built router's
// seeds keep at most a sliver of room to grow.
TEST(ChannelLatticeBuilder, AReservedBuildEqualsAGrownOneAndKeepsNoRoomToGrow) {
  const struct {
    const char* name;
    std::size_t blocks;
    std::size_t seeds;
  } cases[] = {
      {"nothing reserved", 0, 0},
      {"exactly the blocks and seeds", 3, 5},
      {"too few", 1, 1},
      {"far too many", 60, 900},
  };
  auto fill = [](ChannelLatticeBuilder& b) {
    b.add_block(0.0f, 0.0f, 150.0f, 150.0f);
    b.add_block(600.0f, 0.0f, 750.0f, 300.0f);
    // At 600 steps out, this block lies past WIDE's edge of 100 and is skipped.
    b.add_block(9000.0f, 9000.0f, 9150.0f, 9150.0f);  // beyond the region
    b.add_block(0.0f, 600.0f, 300.0f, 750.0f);
    // Five horizontal seeds on column 12, on rows 2, 5, 8, 11 and 14.
    for (std::int32_t i = 0; i < 5; ++i) b.seeds.push_back({12, 2 + 3 * i, costs::SEED, false});
    b.endpoints.push_back({30, 30});
  };
  ChannelLatticeBuilder grown(WIDE);
  fill(grown);
  const ClosedRouter want = build(std::move(grown));
  for (const auto& c : cases) {
    ChannelLatticeBuilder b(WIDE);
    // These are capacity hints only. Too few or far too many must not change what gets built.
    b.reserve(c.blocks, c.seeds);
    fill(b);
    const ClosedRouter got = build(std::move(b));
    const std::vector<ChannelSeed>& seeds = got.channels().requests().seeds;
    EXPECT_EQ(seeds, want.channels().requests().seeds) << c.name;
    EXPECT_EQ(got.channels().blocks(), want.channels().blocks()) << c.name;
    EXPECT_EQ(got.debug_marks(), want.debug_marks()) << c.name;
    // The three kept blocks give 3 × 40 ring seeds, plus 5 hand-made seeds, for 125 seeds in all.
    // The capacity may therefore be at most 125 + 125 / 32 = 128.
    EXPECT_LE(seeds.capacity(), seeds.size() + seeds.size() / 32) << c.name;
  }
}

TEST(ChannelLatticeBuilder, RingsABlockWithFiveMoatsOfEightSeedsInOrder) {
  ChannelLatticeBuilder b(WIDE);
  b.add_block(0.0f, 0.0f, 150.0f, 150.0f);
  ASSERT_EQ(b.seeds.size(), 40u);
  // Seeds come ring by ring, from ring 0 at two steps out to ring 4 at six steps out. Ring 0 is
  // priced higher than the outer rings.
  for (std::int32_t ring = 0; ring < 5; ++ring) {
    const std::int32_t d = 2 + ring;
    const Cost c = ring == 0 ? costs::MOAT_RING_0 : costs::MOAT_OUTER_RING;
    // Within a ring there are four vertical seeds: on the left column at -d and the right column
    // at 10 + d, each on the block's top and bottom rows. Then come four horizontal seeds on rows
    // -d and 10 + d, at the block's left and right columns.
    const std::vector<ChannelSeed> expected = {
        {-d, 0, c, true},  {-d, 10, c, true}, {10 + d, 0, c, true},  {10 + d, 10, c, true},
        {0, -d, c, false}, {10, -d, c, false}, {0, 10 + d, c, false}, {10, 10 + d, c, false},
    };
    const std::vector<ChannelSeed> got(b.seeds.begin() + 8 * ring, b.seeds.begin() + 8 * ring + 8);
    EXPECT_EQ(got, expected) << "ring " << ring;
  }
}

TEST(ChannelLatticeBuilder, LeavesOutRingSeedsBeyondThe32BitRange) {
  ChannelLatticeBuilder b(Region{0, MAX, 0, MAX});
  // Both x coordinates saturate to MAX, so the block occupies the lattice's last column only.
  b.add_block(1e30f, 0.0f, 1e30f, 150.0f);  // a block on the last column
  ASSERT_EQ(b.blocks.size(), 1u);
  // The two column seeds right of the block fall beyond the bound, ring by ring.
  EXPECT_EQ(b.seeds.size(), 30u);
  std::size_t columns = 0;
  for (const ChannelSeed& s : b.seeds) {
    if (!s.vertical) continue;
    ++columns;
    EXPECT_LE(s.x, MAX - 2);  // left of the block
  }
  EXPECT_EQ(columns, 10u);
  const ClosedRouter r = build(std::move(b));
  // Building after seeds were dropped still leaves a lattice that is not dirty.
  EXPECT_FALSE(r.channels().dirty());
}

TEST(ChannelLatticeBuilder, ABlockAsLargeAsTheLatticeIndexesWithoutListingEveryLine) {
  ChannelLatticeBuilder b(WHOLE_SCOPE_REGION);
  // A block covering the whole lattice. The endpoint at (5, 5) lies inside it, so no channel
  // reaches it.
  b.add_block(-1e30f, -1e30f, 1e30f, 1e30f);
  b.endpoints.push_back({5, 5});
  ClosedRouter r = build(std::move(b));
  // The row index holds at most one entry, not one per line the block covers.
  EXPECT_LE(r.channels().index().rows.indices.size(), 1u);
  EXPECT_TRUE(r.channels().lattice().nodes.empty());
  // With no nodes, the leg cannot be searched and falls back.
  EXPECT_TRUE(r.route_leg({5, 5}, {9, 9}, std::nullopt).fallback);
}

TEST(Lattice, ALoneBlocksRingLinesCarryTwoSeedsEachOverTheWholeRegion) {
  ChannelLatticeBuilder b(WIDE);
  b.add_block(0.0f, 0.0f, 150.0f, 150.0f);
  const ClosedRouter r = build(std::move(b));
  const ChannelLattice& ng = r.channels();
  struct Line {
    std::int32_t at;
    std::int64_t raw;
  };
  // Columns and rows left/above and right/below of the block, ring by ring.
  const Line lines[] = {{-2, 6710886}, {-3, 3355442}, {-4, 3355442}, {-5, 3355442}, {-6, 3355442},
                        {12, 6710886}, {13, 3355442}, {14, 3355442}, {15, 3355442}, {16, 3355442}};
  for (const Line& l : lines) {
    // The block is square and centred the same on both axes, so each coordinate is checked as a
    // column and as a row.
    for (const ChannelTable* table : {&ng.vertical(), &ng.horizontal()}) {
      const auto ps = pieces(*table, l.at);
      ASSERT_FALSE(ps.empty()) << l.at;
      EXPECT_EQ(ps.front().lo, -100) << l.at;
      EXPECT_EQ(ps.back().hi, 100) << l.at;
      for (const ChannelSpan& p : ps) EXPECT_EQ(p.cost.raw, l.raw) << l.at;
      // Split at each of the ten crossing lines, never joined.
      EXPECT_EQ(ps.size(), 11u) << l.at;
    }
  }
  EXPECT_EQ(ng.vertical().lines.size(), 10u);
  EXPECT_EQ(ng.horizontal().lines.size(), 10u);
  // The ten columns cross the ten rows at 100 nodes. Each of the 20 lines also ends in a node at
  // both region edges, adding 40.
  EXPECT_EQ(ng.lattice().nodes.size(), 10u * 10u + 4u * 10u);
}

TEST(Lattice, NeighboursFourStepsApartShareTheirInnermostRing) {
  ChannelLatticeBuilder b(WIDE);
  b.add_block(0.0f, 0.0f, 150.0f, 150.0f);
  b.add_block(210.0f, 0.0f, 360.0f, 150.0f);  // left side at 14, four steps right of 10
  const ClosedRouter r = build(std::move(b));
  const auto ps = pieces(r.channels().vertical(), 12);
  ASSERT_FALSE(ps.empty());
  // Column 12 is ring 0 of both blocks: 10 + 2 for the first and 14 - 2 for the second. It
  // therefore carries four ring-0 seeds, 4 × 3355443 = 13421772.
  for (const ChannelSpan& p : ps) EXPECT_EQ(p.cost.raw, 13421772);
  EXPECT_EQ(ps.front().lo, -100);
  EXPECT_EQ(ps.back().hi, 100);
}

// A builder with a bare obstacle (no moat) in region -20 … 20.
ChannelLatticeBuilder bare_block() {
  // Pushing into blocks directly bypasses add_block, so no moat seeds are added.
  ChannelLatticeBuilder b(Region{-20, 20, -20, 20});
  b.blocks.push_back({0, 0, 10, 10});
  return b;
}

TEST(Lattice, ChannelsStopAtBlocksVerticalOnTheirRowsHorizontalOneStepOutside) {
  struct Case {
    const char* name;
    ChannelSeed seed;
    std::vector<ChannelSpan> expected;  // on the seed's line
  };
  const Cost c = costs::MOAT_RING_0;
  // A column stops on the block's top or bottom row. A row stops one step short of the block's
  // columns. Lines within one step of the block's sides, inside its span, get no piece at all.
  const Case cases[] = {
      {"column beside the block, within its rows", {-1, 5, c, true}, {}},
      {"column on the block's widened edge", {11, 5, c, true}, {}},
      {"column two steps right runs through", {12, 5, c, true}, {{c, -20, 20}}},
      {"column above the block ends on its top row", {5, -5, c, true}, {{c, -20, 0}}},
      {"column below the block starts on its bottom row", {5, 15, c, true}, {{c, 10, 20}}},
      {"row two steps left ends one step left", {-2, 5, c, false}, {{c, -20, -1}}},
      {"row two steps right starts one step right", {12, 5, c, false}, {{c, 11, 20}}},
      {"row at the anchor column", {-1, 5, c, false}, {}},
      {"row one above the block over its span", {5, -1, c, false}, {}},
      {"row two above runs through", {5, -2, c, false}, {{c, -20, 20}}},
      {"outside the region", {30, 5, c, false}, {}},
  };
  for (const Case& k : cases) {
    ChannelLatticeBuilder b = bare_block();
    b.seeds.push_back(k.seed);
    const ClosedRouter r = build(std::move(b));
    // Vertical seeds are looked up by their x, horizontal ones by their y.
    const ChannelTable& t = k.seed.vertical ? r.channels().vertical() : r.channels().horizontal();
    EXPECT_EQ(pieces(t, k.seed.vertical ? k.seed.x : k.seed.y), k.expected) << k.name;
    // Every piece end is a node.
    for (const ChannelSpan& p : k.expected) {
      const Point lo = k.seed.vertical ? Point{k.seed.x, p.lo} : Point{p.lo, k.seed.y};
      const Point hi = k.seed.vertical ? Point{k.seed.x, p.hi} : Point{p.hi, k.seed.y};
      EXPECT_TRUE(r.channels().lattice().node_at(lo)) << k.name;
      EXPECT_TRUE(r.channels().lattice().node_at(hi)) << k.name;
    }
  }
}

TEST(Lattice, EndpointsBecomeNodesOnlyWhereChannelsMeetThem) {
  {
    ChannelLatticeBuilder b = bare_block();
    b.endpoints.push_back({-10, -10});  // open space
    const ClosedRouter r = build(std::move(b));
    EXPECT_TRUE(r.channels().lattice().node_at({-10, -10}));
  }
  {
    ChannelLatticeBuilder b = bare_block();
    // No channel reaches a pin anchor beside the block, so it gets no node, and the lattice has no
    // nodes at all.
    b.endpoints.push_back({-1, 5});  // a pin anchor beside the left side
    const ClosedRouter r = build(std::move(b));
    EXPECT_TRUE(r.channels().lattice().nodes.empty());
  }
  {
    ChannelLatticeBuilder b = bare_block();
    b.endpoints.push_back({-1, 5});
    // As in the earlier case, a row seed two steps left ends one step left, at x = -1. Its piece
    // end therefore lands on the anchor and makes it a node.
    b.seeds.push_back({-2, 5, costs::SEED, false});  // the pin's channel
    const ClosedRouter r = build(std::move(b));
    EXPECT_TRUE(r.channels().lattice().node_at({-1, 5}));
  }
  {
    // With y0 equal to y1, the only row has length and columns have none. The endpoint's row is
    // seeded at SEED cost over the whole width.
    ChannelLatticeBuilder b(Region{-5, 5, 0, 0});  // one row: columns have no length
    b.endpoints.push_back({0, 0});
    const ClosedRouter r = build(std::move(b));
    EXPECT_TRUE(r.channels().vertical().lines.empty());
    EXPECT_EQ(pieces(r.channels().horizontal(), 0), (std::vector<ChannelSpan>{{costs::SEED, -5, 5}}));
  }
}

TEST(Lattice, AnEndpointSplitsItsRowAndColumnIntoFourEdgesInPointOrder) {
  ChannelLatticeBuilder b(Region{-10, 10, -10, 10});
  b.endpoints.push_back({0, 0});
  ClosedRouter r = build(std::move(b));
  const Lattice& g = r.channels().lattice();
  // Nodes are sorted by x, then by y, so the centre (0, 0) is node 2.
  const std::vector<Point> nodes = {{-10, 0}, {0, -10}, {0, 0}, {0, 10}, {10, 0}};
  EXPECT_EQ(g.nodes, nodes);
  ASSERT_EQ(g.edges.size(), 4u);
  // Horizontal pieces first, then vertical; each joined to the centre.
  const std::pair<Point, Point> ends[] = {{{-10, 0}, {0, 0}}, {{0, 0}, {10, 0}}, {{0, -10}, {0, 0}}, {{0, 0}, {0, 10}}};
  for (std::size_t e = 0; e < 4; ++e) {
    EXPECT_EQ(g.nodes[g.edges[e].a], ends[e].first) << e;
    EXPECT_EQ(g.nodes[g.edges[e].b], ends[e].second) << e;
  }
  // The centre has an edge in each of the four headings.
  for (Heading h : {Heading::North, Heading::South, Heading::East, Heading::West}) {
    EXPECT_NE(g.edge_towards(2, h), NO_EDGE) << heading_name(h);
  }
}

TEST(Lattice, RebuildRunsInSpansWithTheirCounts) {
  // While `scoped` lives, log lines go to `sink` and can be read back.
  base::CaptureSink sink;
  base::ScopedSink scoped(sink);
  ChannelLatticeBuilder b(Region{-10, 10, -10, 10});
  b.endpoints.push_back({0, 0});
  ClosedRouter r = build(std::move(b));
  std::vector<std::string> lines;
  for (const auto& l : sink.lines()) {
    EXPECT_EQ(l.level, base::Level::Info);
    EXPECT_EQ(l.target, "tavrendol_router");
    lines.push_back(l.fields.empty() ? l.message : l.message + " " + l.fields);
  }
  // One span per rebuild phase, nested. The counts follow the single endpoint: one row and one
  // column meet at one node. Adding the four line ends makes five nodes joined by four edges.
  const std::vector<std::string> expected = {
      "enter router_rebuild",
      "enter normalize h=1 v=1",
      "exit normalize h=1 v=1",
      "enter intersections",
      "exit intersections",
      "enter resegment nodes=1",
      "exit resegment nodes=1",
      "enter endpoints",
      "exit endpoints",
      "enter rebuild_graph nodes=5",
      "enter add_nodes",
      "exit add_nodes",
      "enter add_edges edges=4",
      "exit add_edges edges=4",
      "exit rebuild_graph nodes=5",
      "exit router_rebuild",
  };
  EXPECT_EQ(lines, expected);

  // A clean router does not rebuild: the search finds it up to date.
  sink.clear();
  const std::vector<Point> before = r.channels().lattice().nodes;
  // A lattice that is not dirty is searched as it stands. Nothing is rebuilt, logged or
  // renumbered.
  r.route_leg({-10, 0}, {10, 0}, std::nullopt);
  EXPECT_TRUE(sink.lines().empty());
  EXPECT_EQ(r.channels().lattice().nodes, before);
}

TEST(Lattice, DebugMarksDotEveryNodeAndLabelEveryEdgeFromBothEnds) {
  ChannelLatticeBuilder b(Region{-10, 10, -10, 10});
  // A 0.5-unit seed on row 0, so the horizontal edges weigh 0.5 and the vertical ones 0.
  b.seeds.push_back({0, 0, Cost::from_units(0.5), false});
  b.endpoints.push_back({0, 0});
  const ClosedRouter r = build(std::move(b));
  const std::vector<RouterDebugMark> marks = r.debug_marks();
  // Node (-10, 0) first: its only edge runs east to (0, 0) and weighs 0.5.
  ASSERT_GE(marks.size(), 3u);
  // Canvas positions are lattice steps × 15, so node (-10, 0) is drawn at (-150, 0). Each edge's
  // line stops 4 canvas units short of its nodes. Its number sits at the edge's middle: (-150 + 0)
  // / 2 = -75.
  EXPECT_EQ(marks[0], RouterDebugMark(debug_mark::Dot{{-150.0f, 0.0f}, 3.0f}));
  EXPECT_EQ(marks[1], RouterDebugMark(debug_mark::Line{{-146.0f, 0.0f}, {-4.0f, 0.0f}}));
  EXPECT_EQ(marks[2], RouterDebugMark(debug_mark::Number{0.5f, {-75.0f, 0.0f}}));
  // Five dots, and a line and a number per edge end.
  EXPECT_EQ(marks.size(), 5u + 2u * 2u * 4u);
}

// A router that let go of its build inputs against a twin that kept them:
// on random jobs, let go of at once, after wires weighed the lattice, after
// searches measured their bounds, or while the graph was still to be built
// (which must be built first, from the tables it lets go of); or built
// without keeping its seeds, its tables kept or let go of after. Every leg,
// block test and lookup after that answers as the twin's, wires placed as
// they go; the seeds and the tables let go of hold no memory any more, the
// endpoints stay.
TEST(ClosedRouter, DroppingTheBuildInputsLeavesEveryLegAsBefore) {
  enum class When { Built, Weighed, Searched, Dirty };
  const struct {
    const char* name;
    When when;
    bool keep_seeds;
    bool drop;
  } cases[] = {
      {"once built", When::Built, true, true},
      {"after wire costs", When::Weighed, true, true},
      {"after bounds and landmarks were measured", When::Searched, true, true},
      {"before the graph was built", When::Dirty, true, true},
      {"seeds not kept by the build", When::Built, false, false},
      {"seeds not kept, then the tables dropped", When::Weighed, false, true},
  };
  // A fixed seed, so every run draws the same jobs.
  std::mt19937 rng(83);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::optional<Heading> headings[] = {std::nullopt, Heading::North, Heading::South, Heading::East,
                                             Heading::West};
  for (const auto& c : cases) {
    for (int job = 0; job < 6; ++job) {
      // Every third job uses the whole-scope region, the others a bounded one.
      ChannelLatticeBuilder b(job % 3 == 0 ? WHOLE_SCOPE_REGION : Region{-40, 60, -40, 60});
      std::vector<Point> anchors;
      for (int i = pick(2, 8); i > 0; --i) {
        const int x = pick(-30, 40);
        const int y = pick(-30, 40);
        const int w = pick(2, 8);
        const int h = pick(3, 9);
        b.add_block(15.0f * static_cast<float>(x), 15.0f * static_cast<float>(y), 15.0f * static_cast<float>(x + w),
                    15.0f * static_cast<float>(y + h));
        for (int k = pick(1, 3); k > 0; --k) {
          const bool west = pick(0, 1) == 0;
          const int row = y + pick(0, h);
          // Each anchor lies one step outside a block side. Its channel seed lies two steps out,
          // on the same row, as in the pin case above.
          anchors.push_back({west ? x - 1 : x + w + 1, row});
          b.seeds.push_back({west ? x - 2 : x + w + 2, row, costs::SEED, false});
        }
      }
      b.endpoints = anchors;
      auto twins = [&]() -> std::pair<ClosedRouter, ClosedRouter> {
        if (c.when != When::Dirty) {
          // A copy of the builder, so both routers start from the same blocks, seeds and
          // endpoints. Only the lean copy's keep_seeds flag differs.
          ChannelLatticeBuilder lean = b;
          lean.keep_seeds = c.keep_seeds;
          return {build(b), build(std::move(lean))};
        }
        // Seeded by hand and never updated: a dirty graph.
        auto dirty = [&] {
          // Seeded directly on ChannelLattice without a rebuild. This lattice stays dirty until
          // something builds it.
          ChannelLattice ng(b.blocks, b.region, Requests{b.seeds, b.endpoints});
          for (const ChannelSeed& s : b.seeds) {
            if (s.vertical) {
              ng.seed_vert_channel(s.x, s.y, s.cost);
            } else {
              ng.seed_horiz_channel(s.x, s.y, s.cost);
            }
          }
          for (const Point p : b.endpoints) {
            ng.seed_horiz_channel(p.x, p.y, costs::SEED);
            ng.seed_vert_channel(p.x, p.y, costs::SEED);
          }
          return ClosedRouter(std::move(ng));
        };
        // Two separate dirty routers, so that dropping one cannot touch the other.
        return {dirty(), dirty()};
      };
      auto [kept, dropped] = twins();
      if (c.when == When::Weighed || c.when == When::Searched) {
        for (std::size_t i = 0; i + 1 < anchors.size(); i += 2) {
          for (ClosedRouter* r : {&kept, &dropped}) r->add_wire_cost(anchors[i], anchors[i + 1], costs::WIRE);
        }
      }
      if (c.when == When::Searched) {
        for (ClosedRouter* r : {&kept, &dropped}) {
          r->route_leg(anchors.front(), anchors.back(), std::nullopt);
          r->prepare_landmarks();
        }
      }
      if (c.drop) dropped.drop_build_inputs();
      const std::string at = std::string(c.name) + ", job " + std::to_string(job);
      // Seeds hold no memory in every case: after a drop, or when the build was told not to keep
      // them.
      EXPECT_EQ(dropped.channels().requests().seeds.capacity(), 0u) << at;
      if (c.drop) {
        for (const ChannelTable* t : {&dropped.channels().horizontal(), &dropped.channels().vertical()}) {
          // The four buffers of each dropped table are summed, and all must be empty.
          EXPECT_EQ(t->pieces.capacity() + t->lines.capacity() + t->offsets.capacity() + t->added.capacity(), 0u)
              << at;
        }
      } else {
        EXPECT_EQ(dropped.channels().horizontal().pieces, kept.channels().horizontal().pieces) << at;
        EXPECT_EQ(dropped.channels().vertical().pieces, kept.channels().vertical().pieces) << at;
      }
      EXPECT_EQ(dropped.channels().requests().endpoints, anchors) << at;
      // The Dirty case reaches this check only after drop_build_inputs, which built the graph
      // before letting the tables go.
      EXPECT_FALSE(dropped.channels().dirty()) << at;
      // The twin builds its graph, where it is still to be built, here.
      ASSERT_EQ(dropped.route_leg(anchors.front(), anchors.back(), std::nullopt),
                kept.route_leg(anchors.front(), anchors.back(), std::nullopt))
          << at;
      EXPECT_EQ(dropped.debug_marks(), kept.debug_marks()) << at;
      // Three random wires per anchor. Both routers are then bumped with the same points from
      // `kept`, so their weights stay equal for the next comparison.
      for (int wire = 0; wire < 3 * static_cast<int>(anchors.size()); ++wire) {
        const Point from = anchors[static_cast<std::size_t>(pick(0, static_cast<int>(anchors.size()) - 1))];
        const Point to = anchors[static_cast<std::size_t>(pick(0, static_cast<int>(anchors.size()) - 1))];
        const std::optional<Heading> h = headings[pick(0, 4)];
        const RoutedLeg want = route_leg_preferring_straight(kept, from, to, h);
        ASSERT_EQ(route_leg_preferring_straight(dropped, from, to, h), want) << at << ", wire " << wire;
        EXPECT_EQ(dropped.is_wire_blocked(from, to), kept.is_wire_blocked(from, to)) << at << ", wire " << wire;
        EXPECT_EQ(dropped.wire_hugs_block(from, to), kept.wire_hugs_block(from, to)) << at << ", wire " << wire;
        EXPECT_EQ(dropped.channels().lattice().node_at(from), kept.channels().lattice().node_at(from)) << at;
        kept.bump_leg(want.points, costs::WIRE);
        dropped.bump_leg(want.points, costs::WIRE);
      }
    }
  }
}

TEST(LatticeDeathTest, DebugMarksOfADirtyRouterAreFatal) {
  // An empty lattice seeded without a rebuild is left dirty. debug_marks must then stop the
  // process with the given message.
  ChannelLattice ng({}, Region{-10, 10, -10, 10}, {});
  ng.seed_vert_channel(0, 0, costs::SEED);
  EXPECT_DEATH(ng.debug_marks(), "Cannot generate debug marks when the graph is dirty");
}

}  // namespace
}  // namespace tavrendol::router
