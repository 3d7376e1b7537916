#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "router/lattice_lines.hpp"
#include "router/router.hpp"

namespace tavrendol::router {
namespace lattice_lines_cases {

// The lines are checked against the lattice that a builder of the same
// inputs builds: each line's pieces, cut at the built lattice's nodes on the
// line, are the line's built pieces, and the node test answers as node_at
// does, on random blocks (overlapping, touching, flat, near the 32-bit
// bounds), seeds, endpoints and regions.

constexpr std::int32_t I32_MIN = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t I32_MAX = std::numeric_limits<std::int32_t>::max();

struct Inputs {
  std::vector<Block> blocks;
  std::vector<ChannelSeed> seeds;
  std::vector<Point> endpoints;
  Region region;
};

// The lattice a routing job builds of the inputs.
ClosedRouter build_job(const Inputs& in) {
  ChannelLatticeBuilder builder(in.region);
  builder.blocks = in.blocks;
  builder.seeds = in.seeds;
  builder.endpoints = in.endpoints;
  return std::move(builder).build_closed();
}

// The pieces cut wherever the built lattice has a node strictly inside one.
std::vector<ChannelSpan> cut_at_nodes(std::span<const ChannelSpan> pieces, LineAxis axis, std::int32_t line,
                                      const Lattice& g) {
  std::vector<std::int32_t> on_line;
  for (const Point& n : g.nodes) {
    if (axis == LineAxis::Row ? n.y == line : n.x == line) on_line.push_back(axis == LineAxis::Row ? n.x : n.y);
  }
  std::sort(on_line.begin(), on_line.end());
  std::vector<ChannelSpan> out;
  for (const ChannelSpan& p : pieces) {
    std::int32_t from = p.lo;
    for (std::int32_t at : on_line) {
      if (at <= p.lo || at >= p.hi) continue;
      out.push_back({p.cost, from, at});
      from = at;
    }
    out.push_back({p.cost, from, p.hi});
  }
  return out;
}

// The lines lo … hi of a built table whose pieces meet from … to.
std::vector<std::int32_t> built_lit(const ChannelTable& table, std::int32_t lo, std::int32_t hi, std::int32_t from,
                                    std::int32_t to) {
  std::vector<std::int32_t> lit;
  for (std::int32_t line : table.lines) {
    if (line < lo || line > hi) continue;
    const auto on = table.on(line);
    if (std::any_of(on.begin(), on.end(), [&](const ChannelSpan& s) { return s.lo <= to && s.hi >= from; })) {
      lit.push_back(line);
    }
  }
  return lit;
}

// Builds the inputs as a routing job would, and checks every line that holds
// a seed or a node, and every point of a box around the middle of things.
// Answers the number of nodes checked.
std::size_t expect_lines_of_built(const Inputs& in, std::span<const Point> probes) {
  const ClosedRouter built = build_job(in);
  const ChannelLattice& channels = built.channels();
  EXPECT_FALSE(channels.oversized());
  const Lattice& g = channels.lattice();
  LatticeLines lines(in.blocks, in.seeds, in.endpoints, in.region);
  EXPECT_EQ(lines.inputs(), channels.inputs());

  std::set<std::int32_t> rows;
  std::set<std::int32_t> cols;
  for (const ChannelSeed& s : in.seeds) (s.vertical ? cols : rows).insert(s.vertical ? s.x : s.y);
  for (const Point& p : in.endpoints) {
    rows.insert(p.y);
    cols.insert(p.x);
  }
  for (std::int32_t y : channels.horizontal().lines) EXPECT_TRUE(rows.contains(y)) << "row " << y;
  for (std::int32_t x : channels.vertical().lines) EXPECT_TRUE(cols.contains(x)) << "column " << x;
  for (std::int32_t y : rows) {
    const std::vector<ChannelSpan> cut = cut_at_nodes(lines.row(y), LineAxis::Row, y, g);
    const std::span<const ChannelSpan> want = channels.horizontal().on(y);
    EXPECT_EQ(cut, std::vector<ChannelSpan>(want.begin(), want.end())) << "row " << y;
  }
  for (std::int32_t x : cols) {
    const std::vector<ChannelSpan> cut = cut_at_nodes(lines.column(x), LineAxis::Column, x, g);
    const std::span<const ChannelSpan> want = channels.vertical().on(x);
    EXPECT_EQ(cut, std::vector<ChannelSpan>(want.begin(), want.end())) << "column " << x;
  }
  for (const Point& n : g.nodes) EXPECT_TRUE(lines.is_node(n)) << n.x << "," << n.y;
  for (const Point& p : probes) {
    EXPECT_EQ(lines.is_node(p), g.node_at(p).has_value()) << p.x << "," << p.y;
  }
  // The lit lines of an area are those whose built pieces meet it.
  const Region area{-20, 20, -20, 20};
  EXPECT_EQ(lines.lit_rows(area), built_lit(channels.horizontal(), area.y0, area.y1, area.x0, area.x1));
  EXPECT_EQ(lines.lit_columns(area), built_lit(channels.vertical(), area.x0, area.x1, area.y0, area.y1));
  return g.nodes.size();
}

// A random job: blocks as a builder adds them (with moats), a few more
// seeds and endpoints, some on the blocks' own lines, in a region that
// sometimes cuts through them.
Inputs random_inputs(std::mt19937& rng, bool near_bounds) {
  auto uniform = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  Inputs in;
  const std::int32_t base_x = near_bounds ? (uniform(0, 1) == 0 ? I32_MAX - 40 : I32_MIN + 5) : 0;
  const std::int32_t base_y = near_bounds ? (uniform(0, 1) == 0 ? I32_MAX - 35 : I32_MIN + 8) : 0;
  auto at = [](std::int32_t base, std::int32_t d) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{base} + d, I32_MIN, I32_MAX));
  };
  const int block_count = uniform(0, 8);
  ChannelLatticeBuilder moats(WHOLE_SCOPE_REGION);
  for (int i = 0; i < block_count; ++i) {
    const std::int32_t x0 = uniform(-20, 20);
    const std::int32_t y0 = uniform(-20, 20);
    // Flat blocks (height or width 0) and blocks one step apart come often.
    const std::int32_t w = uniform(0, 3) == 0 ? 0 : uniform(1, 8);
    const std::int32_t h = uniform(0, 3) == 0 ? 0 : uniform(1, 8);
    Block b{at(base_x, x0), at(base_y, y0), at(base_x, x0 + w), at(base_y, y0 + h)};
    if (i > 0 && uniform(0, 3) == 0) {
      // Touching the block before, or one step beside it.
      const Block& prev = in.blocks.back();
      const std::int32_t gap = uniform(0, 2);
      b.x0 = at(prev.x1, gap);
      b.x1 = at(b.x0, w);
      b.y0 = prev.y0;
      b.y1 = at(b.y0, h);
    }
    in.blocks.push_back(b);
    for (std::int32_t ring = 0; ring < 5; ++ring) {
      moats.add_routing_moat(b.x0, b.y0, b.x1, b.y1, ring, ring == 0 ? costs::MOAT_RING_0 : costs::MOAT_OUTER_RING);
    }
  }
  in.seeds = moats.seeds;
  const int seed_count = uniform(0, 12);
  for (int i = 0; i < seed_count; ++i) {
    ChannelSeed s{at(base_x, uniform(-26, 26)), at(base_y, uniform(-26, 26)), Cost{uniform(0, 3) * 1000}, uniform(0, 1) == 1};
    if (!in.blocks.empty() && uniform(0, 2) == 0) {
      // On a block's side or one step beside it.
      const Block& b = in.blocks[static_cast<std::size_t>(uniform(0, static_cast<std::int32_t>(in.blocks.size()) - 1))];
      s.x = at(b.x1, uniform(-1, 2));
      s.y = at(b.y0, uniform(-1, 1));
    }
    in.seeds.push_back(s);
  }
  const int endpoint_count = uniform(0, 6);
  for (int i = 0; i < endpoint_count; ++i) in.endpoints.push_back({at(base_x, uniform(-24, 24)), at(base_y, uniform(-24, 24))});
  switch (uniform(0, 3)) {
    case 0:
      in.region = WHOLE_SCOPE_REGION;
      if (near_bounds) in.region = Region{I32_MIN, I32_MAX, I32_MIN, I32_MAX};
      break;
    case 1: {
      // A region cutting through the blocks, perhaps one line thin.
      const std::int32_t x0 = uniform(-25, 10);
      const std::int32_t y0 = uniform(-25, 10);
      in.region = Region{at(base_x, x0), at(base_x, x0 + uniform(0, 30)), at(base_y, y0), at(base_y, y0 + uniform(0, 30))};
      break;
    }
    default:
      in.region = Region{at(base_x, -30), at(base_x, 30), at(base_y, -30), at(base_y, 30)};
  }
  return in;
}

std::vector<Point> probes_around(std::int32_t base_x, std::int32_t base_y) {
  std::vector<Point> probes;
  for (std::int64_t dx = -28; dx <= 28; ++dx) {
    for (std::int64_t dy = -28; dy <= 28; ++dy) {
      const std::int64_t x = std::int64_t{base_x} + dx;
      const std::int64_t y = std::int64_t{base_y} + dy;
      if (x < I32_MIN || x > I32_MAX || y < I32_MIN || y > I32_MAX) continue;
      probes.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    }
  }
  return probes;
}

TEST(LatticeLines, RandomJobsGiveTheBuiltLatticesPiecesAndNodesLineByLine) {
  std::mt19937 rng(92);
  std::size_t nodes = 0;
  for (int round = 0; round < 300; ++round) {
    const bool near_bounds = round % 4 == 3;
    const Inputs in = random_inputs(rng, near_bounds);
    const Point centre = in.blocks.empty() ? (in.endpoints.empty() ? Point{} : in.endpoints.front())
                                           : Point{in.blocks.front().x0, in.blocks.front().y0};
    SCOPED_TRACE(round);
    nodes += expect_lines_of_built(in, probes_around(centre.x, centre.y));
  }
  // The cases are lattices, not empty ones.
  EXPECT_GT(nodes, 5000u);
}

// The rules a line's pieces hang on, each on a fixture small enough to read.
TEST(LatticeLines, PiecesFollowTheSeedingRulesCaseByCase) {
  const Block b{0, 0, 4, 2};
  const Region whole = WHOLE_SCOPE_REGION;
  struct Case {
    const char* what;
    LineAxis axis;
    std::int32_t line;
    std::vector<LineSeed> seeds;
    Region region;
    std::vector<ChannelSpan> want;
  };
  const Cost c1{5};
  const Cost c2{7};
  const std::vector<Case> cases{
      {"a row stops one step beside the block", LineAxis::Row, 1, {{-3, c1}}, whole, {{c1, whole.x0, -1}}},
      {"the row one above the block is clipped too", LineAxis::Row, -1, {{-3, c1}}, whole, {{c1, whole.x0, -1}}},
      {"two rows above it is free", LineAxis::Row, -2, {{-3, c1}}, whole, {{c1, whole.x0, whole.x1}}},
      {"a column stops on the block's top row", LineAxis::Column, 2, {{-3, c1}}, whole, {{c1, whole.y0, 0}}},
      {"a column one step beside the block is clipped", LineAxis::Column, 5, {{-3, c1}}, whole, {{c1, whole.y0, 0}}},
      {"a seed on the widened side lights nothing", LineAxis::Row, 1, {{-1, c1}, {5, c2}}, whole, {}},
      {"seeds of one interval add up", LineAxis::Row, 1, {{9, c1}, {7, c2}, {6, c1}}, whole,
       {{Cost{17}, 5, whole.x1}}},
      {"a cost-0 seed lights its interval", LineAxis::Row, 0, {{-9, Cost{}}}, whole, {{Cost{}, whole.x0, -1}}},
      {"a seed outside the region is dropped", LineAxis::Row, 1, {{-9, c1}}, Region{-8, 8, -8, 8}, {}},
      {"a line outside the region holds nothing", LineAxis::Row, 9, {{-7, c1}}, Region{-8, 8, -8, 8}, {}},
      {"the region clips the interval", LineAxis::Row, 1, {{-7, c1}}, Region{-8, 8, -8, 8}, {{c1, -8, -1}}},
      {"an interval with no room gives nothing", LineAxis::Row, 1, {{-8, c1}}, Region{-8, -8, -8, 8}, {}},
  };
  std::vector<ChannelSpan> out;
  for (const Case& c : cases) {
    line_pieces(c.axis, c.line, std::span<const Block>(&b, 1), c.seeds, c.region, out);
    EXPECT_EQ(out, c.want) << c.what;
  }
}

// A column across a block of height 0 holds two pieces that meet on its
// row; that point is a node even where no row lights it.
TEST(LatticeLines, PiecesMeetingEndToEndAcrossAFlatBlockMakeANode) {
  const std::vector<Block> blocks{{0, 0, 4, 0}};
  const std::vector<ChannelSeed> seeds{{2, -3, Cost{1}, true}, {2, 3, Cost{2}, true}};
  LatticeLines lines(blocks, seeds, {}, WHOLE_SCOPE_REGION);
  const std::vector<ChannelSpan> want{{Cost{1}, WHOLE_SCOPE_REGION.y0, 0}, {Cost{2}, 0, WHOLE_SCOPE_REGION.y1}};
  const auto column = lines.column(2);
  EXPECT_EQ(std::vector<ChannelSpan>(column.begin(), column.end()), want);
  EXPECT_TRUE(lines.is_node({2, 0}));
  EXPECT_FALSE(lines.is_node({2, 1}));
}

// A pending lattice that answers from the lines of the same inputs and
// builds them when asked.
class LinesPending : public PendingLattice {
 public:
  LinesPending(const Inputs& in, int& builds) : in_(in), lines_(in.blocks, in.seeds, in.endpoints, in.region), builds_(builds) {}
  std::span<const ChannelSpan> row(std::int32_t y) override { return lines_.row(y); }
  std::span<const ChannelSpan> column(std::int32_t x) override { return lines_.column(x); }
  void blocks_near(const Region&, std::vector<Block>& out) override {
    out.insert(out.end(), in_.blocks.begin(), in_.blocks.end());
  }
  ClosedRouter build() override {
    ++builds_;
    return build_job(in_);
  }

 private:
  Inputs in_;
  LatticeLines lines_;
  int& builds_;
};

// A router that builds its lattice only for a leg that must search answers
// every leg and every straight test as the router built from the start,
// wire costs laid before the build included; most jobs of legs whose ends
// lie off the lattice never build.
TEST(DeferredRouter, LegsAndStraightTestsAnswerAsTheBuiltRouterAndBuildOnlyToSearch) {
  std::mt19937 rng(8);
  auto uniform = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  int builds = 0;
  int unbuilt_jobs = 0;
  int searched_legs = 0;
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const Inputs in = random_inputs(rng, round % 5 == 4);
    ClosedRouter built = build_job(in);
    ClosedRouter deferred = ClosedRouter::deferred(std::make_unique<LinesPending>(in, builds));
    const Point centre = in.blocks.empty() ? Point{} : Point{in.blocks.front().x0, in.blocks.front().y0};
    std::vector<Point> ends(in.endpoints);
    auto near = [&](std::int32_t v) {
      return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{v} + uniform(-12, 12), I32_MIN, I32_MAX));
    };
    for (int i = 0; i < 4; ++i) ends.push_back({near(centre.x), near(centre.y)});
    for (int leg = 0; leg < 8; ++leg) {
      const Point from = ends[static_cast<std::size_t>(uniform(0, static_cast<std::int32_t>(ends.size()) - 1))];
      Point to = ends[static_cast<std::size_t>(uniform(0, static_cast<std::int32_t>(ends.size()) - 1))];
      if (uniform(0, 2) == 0) to.y = from.y;
      const std::optional<Heading> heading =
          uniform(0, 4) == 0 ? std::nullopt : std::optional(static_cast<Heading>(uniform(0, 3)));
      EXPECT_EQ(deferred.is_wire_blocked(from, to), built.is_wire_blocked(from, to));
      EXPECT_EQ(deferred.wire_hugs_block(from, to), built.wire_hugs_block(from, to));
      EXPECT_EQ(deferred.inside_block(from), built.inside_block(from));
      const RoutedLeg want = route_leg_preferring_straight(built, from, to, heading);
      const RoutedLeg got = route_leg_preferring_straight(deferred, from, to, heading);
      EXPECT_EQ(got.points, want.points);
      EXPECT_EQ(got.fallback, want.fallback);
      EXPECT_EQ(got.heading, want.heading);
      searched_legs += !want.fallback && want.points.size() > 2;
      built.bump_leg(want.points, costs::WIRE);
      deferred.bump_leg(got.points, costs::WIRE);
    }
    unbuilt_jobs += deferred.pending();
  }
  EXPECT_GT(searched_legs, 100);
  EXPECT_GT(unbuilt_jobs, 20);
  EXPECT_GT(builds, 20);
}

}  // namespace lattice_lines_cases
}  // namespace tavrendol::router
