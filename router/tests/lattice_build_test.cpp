#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "router/router.hpp"

namespace tavrendol::router {
namespace lattice_build_cases {

// The rebuild sorts, sweeps and merges with packed keys; these cases compare
// what it builds with a construction that follows the definitions point by
// point, on random blocks, seeds and costs.

struct Span {
  std::int32_t line;
  std::int32_t lo;
  std::int32_t hi;
  Cost cost;
};

// Whether some span of the line covers the position, ends included.
bool covered(const std::vector<Span>& spans, std::int32_t line, std::int32_t v) {
  return std::any_of(spans.begin(), spans.end(),
                     [&](const Span& s) { return s.line == line && s.lo <= v && v <= s.hi; });
}

// The pieces of every line: each line cut at every span end and every
// crossing with the other axis, keeping the parts some span covers, each
// weighing the wrapping sum of the spans over it.
ChannelTable reference_table(const std::vector<Span>& spans, const std::vector<Span>& across) {
  std::set<std::int32_t> lines;
  for (const Span& s : spans) lines.insert(s.line);
  ChannelTable t;
  for (std::int32_t line : lines) {
    std::set<std::int32_t> cuts;
    for (const Span& s : spans) {
      if (s.line != line) continue;
      cuts.insert(s.lo);
      cuts.insert(s.hi);
    }
    // A crossing: a line of the other axis whose span covers this line.
    for (const Span& a : across) {
      if (a.lo <= line && line <= a.hi && covered(spans, line, a.line)) cuts.insert(a.line);
    }
    const auto first = static_cast<std::uint32_t>(t.pieces.size());
    for (auto it = cuts.begin(); it != cuts.end() && std::next(it) != cuts.end(); ++it) {
      const std::int32_t lo = *it;
      const std::int32_t hi = *std::next(it);
      Cost sum;
      bool any = false;
      for (const Span& s : spans) {
        if (s.line == line && s.lo <= lo && hi <= s.hi) {
          sum = wrapping_add(sum, s.cost);
          any = true;
        }
      }
      if (any) t.pieces.push_back({sum, lo, hi});
    }
    if (t.pieces.size() > first) {
      t.lines.push_back(line);
      t.offsets.push_back(first);
    }
  }
  return t;
}

// The graph of the two tables: every piece end a node, in (x, y) order;
// edges row pieces first, then column pieces.
Lattice reference_lattice(const ChannelTable& rows, const ChannelTable& cols) {
  Lattice g;
  std::set<Point> points;
  for (std::int32_t y : rows.lines) {
    for (const ChannelSpan& p : rows.on(y)) points.insert({{p.lo, y}, {p.hi, y}});
  }
  for (std::int32_t x : cols.lines) {
    for (const ChannelSpan& p : cols.on(x)) points.insert({{x, p.lo}, {x, p.hi}});
  }
  g.nodes.assign(points.begin(), points.end());
  g.links.assign(g.nodes.size(), {NO_EDGE, NO_EDGE, NO_EDGE, NO_EDGE});
  auto index = [&](Point p) {
    return static_cast<std::uint32_t>(std::lower_bound(g.nodes.begin(), g.nodes.end(), p) - g.nodes.begin());
  };
  auto link = [&](Point a, Point b, Cost w, Heading forward) {
    const auto e = static_cast<std::uint32_t>(g.edges.size());
    g.edges.push_back({index(a), index(b), w});
    g.links[index(a)][static_cast<std::size_t>(forward)] = e;
    g.links[index(b)][static_cast<std::size_t>(opposite(forward))] = e;
  };
  for (std::int32_t y : rows.lines) {
    for (const ChannelSpan& p : rows.on(y)) link({p.lo, y}, {p.hi, y}, p.cost, Heading::East);
  }
  for (std::int32_t x : cols.lines) {
    for (const ChannelSpan& p : cols.on(x)) link({x, p.lo}, {x, p.hi}, p.cost, Heading::South);
  }
  return g;
}

std::vector<Span> spans_of(const ChannelTable& t) {
  std::vector<Span> out;
  for (std::int32_t line : t.lines) {
    for (const ChannelSpan& p : t.on(line)) out.push_back({line, p.lo, p.hi, p.cost});
  }
  for (const ChannelTable::Added& a : t.added) out.push_back({a.line, a.span.lo, a.span.hi, a.span.cost});
  return out;
}

void expect_same(const ChannelTable& got, const ChannelTable& want, const char* axis, int round) {
  EXPECT_EQ(got.lines, want.lines) << axis << " round " << round;
  EXPECT_EQ(got.offsets, want.offsets) << axis << " round " << round;
  EXPECT_EQ(got.pieces, want.pieces) << axis << " round " << round;
  EXPECT_TRUE(got.added.empty());
}

// Rebuilds and checks tables, graph and lookups against the reference.
void check_rebuild(ChannelLattice& ng, int round) {
  const std::vector<Span> rows = spans_of(ng.horizontal());
  const std::vector<Span> cols = spans_of(ng.vertical());
  ng.update();
  const ChannelTable want_rows = reference_table(rows, cols);
  const ChannelTable want_cols = reference_table(cols, rows);
  expect_same(ng.horizontal(), want_rows, "rows", round);
  expect_same(ng.vertical(), want_cols, "columns", round);
  const Lattice want = reference_lattice(want_rows, want_cols);
  const Lattice& got = ng.lattice();
  ASSERT_EQ(got.nodes, want.nodes) << "round " << round;
  EXPECT_EQ(got.links, want.links) << "round " << round;
  ASSERT_EQ(got.edges.size(), want.edges.size()) << "round " << round;
  for (std::size_t e = 0; e < want.edges.size(); ++e) {
    EXPECT_EQ(got.edges[e].a, want.edges[e].a) << "edge " << e;
    EXPECT_EQ(got.edges[e].b, want.edges[e].b) << "edge " << e;
    EXPECT_EQ(got.edges[e].weight, want.edges[e].weight) << "edge " << e;
  }
  for (std::uint32_t n = 0; n < want.nodes.size(); ++n) EXPECT_EQ(got.node_at(want.nodes[n]), n);
  // Points beside nodes: in a node's column, and in columns with no node.
  for (const Point p : want.nodes) {
    if (p.x == std::numeric_limits<std::int32_t>::min() || p.x == std::numeric_limits<std::int32_t>::max() ||
        p.y == std::numeric_limits<std::int32_t>::max()) {
      continue;
    }
    for (const Point q : {Point{p.x, p.y + 1}, Point{p.x + 1, p.y}, Point{p.x - 1, p.y}}) {
      const auto it = std::lower_bound(want.nodes.begin(), want.nodes.end(), q);
      const bool node = it != want.nodes.end() && *it == q;
      EXPECT_EQ(got.node_at(q).has_value(), node);
    }
  }
}

TEST(LatticeBuild, RandomChannelsBuildTheLatticeOfTheirDefinition) {
  std::mt19937 rng(56);
  auto pick = [&](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
  };
  constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t BIG = std::numeric_limits<std::int64_t>::max() / 3;
  // Small regions; regions whose edges lie far from every block, as a whole
  // scope's do; and the 32-bit bounds.
  const Region regions[] = {{-6, 6, -6, 6}, {0, 9, -3, 2}, WHOLE_SCOPE_REGION, {MIN, MAX, MIN, MAX}};
  for (int trial = 0; trial < 400; ++trial) {
    const Region region = regions[trial % 4];
    std::vector<Block> blocks;
    for (int i = pick(0, 4); i > 0; --i) {
      const std::int32_t x = pick(-8, 8);
      const std::int32_t y = pick(-8, 8);
      blocks.push_back({x, y, x + pick(0, 3), y + pick(0, 3)});
    }
    ChannelLattice ng(blocks, region, {});
    const Cost choices[] = {costs::SEED, costs::MOAT_RING_0, costs::MOAT_OUTER_RING, Cost{-7}, Cost{BIG}};
    auto seed_some = [&](int count) {
      for (int i = 0; i < count; ++i) {
        const std::int32_t x = pick(-10, 10);
        const std::int32_t y = pick(-10, 10);
        const Cost cost = choices[pick(0, 4)];
        if (pick(0, 1) == 0) {
          ng.seed_vert_channel(x, y, cost);
        } else {
          ng.seed_horiz_channel(x, y, cost);
        }
      }
    };
    seed_some(pick(0, 24));
    check_rebuild(ng, 0);
    // Seeds after a rebuild join the pieces already built.
    seed_some(pick(1, 6));
    check_rebuild(ng, 1);
    if (HasFatalFailure() || HasFailure()) {
      ADD_FAILURE() << "trial " << trial;
      return;
    }
  }
}

// Seeding, by walking from the seed until a block's row or column or the
// region's edge: each seed alone on a fresh lattice, and every seed of a
// trial in turn on one lattice, where half of them follow the seed before
// along its line, as the two seeds of a moat's side do.
TEST(LatticeBuild, RandomSeedsStopWhereWalkingFromThemMeetsABlock) {
  std::mt19937 rng(8101);
  auto pick = [&](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
  };
  const Region region{-12, 12, -10, 10};
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<Block> blocks;
    for (int i = pick(0, 8); i > 0; --i) {
      const std::int32_t x = pick(-12, 12);
      const std::int32_t y = pick(-10, 10);
      blocks.push_back({x, y, x + pick(0, 5), y + pick(0, 5)});
    }
    ChannelLattice seeded(blocks, region, {});
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool vertical = false;
    std::optional<ChannelSpan> last;  // what the seed before added
    for (int s = 0; s < 20; ++s) {
      if (s > 0 && pick(0, 1) == 0) {
        // Along the same line: often onto an end of the channel before.
        const int roll = pick(0, 3);
        (vertical ? y : x) = last && roll == 0   ? last->lo
                             : last && roll == 1 ? last->hi
                             : vertical          ? pick(-12, 12)
                                                 : pick(-14, 14);
      } else {
        x = pick(-14, 14);
        y = pick(-12, 12);
        vertical = pick(0, 1) == 0;
      }
      ChannelLattice ng(blocks, region, {});
      std::vector<ChannelTable::Added> want;
      if (region.contains(x, y)) {
        // The blocks beside the line, and where a channel may not pass.
        auto on_line = [&](const Block& b) {
          return vertical ? b.x0 - 1 <= x && x <= b.x1 + 1 : b.y0 - 1 <= y && y <= b.y1 + 1;
        };
        auto begins = [&](const Block& b) { return vertical ? b.y0 : b.x0 - 1; };
        auto ends = [&](const Block& b) { return vertical ? b.y1 : b.x1 + 1; };
        const std::int32_t at = vertical ? y : x;
        const std::int32_t edge_lo = vertical ? region.y0 : region.x0;
        const std::int32_t edge_hi = vertical ? region.y1 : region.x1;
        bool inside = false;
        for (const Block& b : blocks) inside = inside || (on_line(b) && begins(b) <= at && at <= ends(b));
        if (!inside) {
          std::int32_t lo = at;
          auto stops_lo = [&](std::int32_t v) {
            return std::any_of(blocks.begin(), blocks.end(),
                               [&](const Block& b) { return on_line(b) && ends(b) == v; });
          };
          auto stops_hi = [&](std::int32_t v) {
            return std::any_of(blocks.begin(), blocks.end(),
                               [&](const Block& b) { return on_line(b) && begins(b) == v; });
          };
          while (lo > edge_lo && !stops_lo(lo)) --lo;
          std::int32_t hi = at;
          while (hi < edge_hi && !stops_hi(hi)) ++hi;
          if (lo < hi) want.push_back({vertical ? x : y, {costs::SEED, lo, hi}});
        }
      }
      if (vertical) {
        ng.seed_vert_channel(x, y, costs::SEED);
      } else {
        ng.seed_horiz_channel(x, y, costs::SEED);
      }
      const ChannelTable& t = vertical ? ng.vertical() : ng.horizontal();
      ASSERT_EQ(t.added.size(), want.size()) << "trial " << trial << " seed " << x << "," << y;
      if (!want.empty()) {
        EXPECT_EQ(t.added[0].line, want[0].line);
        EXPECT_EQ(t.added[0].span, want[0].span) << "trial " << trial << " seed " << x << "," << y << " v=" << vertical;
      }
      const ChannelTable& all = vertical ? seeded.vertical() : seeded.horizontal();
      const std::size_t before = all.added.size();
      const Cost cost = Cost::from_units(0.1 * s);
      if (vertical) {
        seeded.seed_vert_channel(x, y, cost);
      } else {
        seeded.seed_horiz_channel(x, y, cost);
      }
      ASSERT_EQ(all.added.size() - before, want.size()) << "trial " << trial << " seed " << s;
      last.reset();
      if (!want.empty()) last = want[0].span;
      if (!want.empty()) {
        EXPECT_EQ(all.added.back().line, want[0].line);
        EXPECT_EQ(all.added.back().span, (ChannelSpan{cost, want[0].span.lo, want[0].span.hi}))
            << "trial " << trial << " seed " << s << " at " << x << "," << y << " v=" << vertical;
      }
    }
  }
}

// Blocks a million steps apart, as far-flung shapes of a whole scope lie:
// the seeds find the blocks of their line all the same, along columns that
// span far more lines than blocks and along rows that span few.
TEST(LatticeBuild, SeedsStopAtBlocksFarApart) {
  constexpr std::int32_t FAR = 1000000;
  const std::vector<Block> blocks = {{0, 0, 2, 2}, {FAR, 0, FAR + 2, 2}, {FAR, -40, FAR + 2, -30}};
  const Region region = WHOLE_SCOPE_REGION;
  struct Case {
    const char* name;
    std::int32_t x;
    std::int32_t y;
    bool vertical;
    std::optional<ChannelSpan> want;
  };
  const Cost c = costs::SEED;
  const Case cases[] = {
      {"below the near block", 1, 10, true, ChannelSpan{c, 2, region.y1}},
      {"above the near block, one column outside it", -1, -5, true, ChannelSpan{c, region.y0, 0}},
      {"between the far blocks", FAR + 1, -10, true, ChannelSpan{c, -30, 0}},
      {"below the far blocks", FAR + 3, 7, true, ChannelSpan{c, 2, region.y1}},
      {"on the far block", FAR + 1, 1, true, std::nullopt},
      {"beside the far block", FAR - 1, 1, true, std::nullopt},
      {"in the open column between them", FAR / 2, 5, true, ChannelSpan{c, region.y0, region.y1}},
      {"two columns outside the far block", FAR + 4, 5, true, ChannelSpan{c, region.y0, region.y1}},
      {"along the row between them", FAR / 2, 1, false, ChannelSpan{c, 3, FAR - 1}},
      {"along the row beyond the far block", FAR + 9, 2, false, ChannelSpan{c, FAR + 3, region.x1}},
      {"along a row of the far lower block only", 5, -35, false, ChannelSpan{c, region.x0, FAR - 1}},
  };
  for (const Case& k : cases) {
    ChannelLattice ng(blocks, region, {});
    if (k.vertical) {
      ng.seed_vert_channel(k.x, k.y, c);
    } else {
      ng.seed_horiz_channel(k.x, k.y, c);
    }
    const ChannelTable& t = k.vertical ? ng.vertical() : ng.horizontal();
    ASSERT_EQ(t.added.size(), k.want ? 1u : 0u) << k.name;
    if (k.want) {
      EXPECT_EQ(t.added[0].line, k.vertical ? k.x : k.y) << k.name;
      EXPECT_EQ(t.added[0].span, *k.want) << k.name;
    }
  }
}

// Endpoints along a diagonal, with nothing in their way: the row and the
// column that each one seeds cross those of every other, n² crossings from
// 2n seeds. The lattice is built up to the bound its input allows and not
// past it; a lattice past it is left empty, and its legs fall back.
TEST(LatticeBuild, CrossingsPastWhatTheInputAllowsLeaveTheLatticeEmpty) {
  // The most endpoints whose n² crossings stay within the bound for 2n seeds.
  std::size_t most = 0;
  while ((most + 1) * (most + 1) <= LATTICE_CROSSINGS_FREE + LATTICE_CROSSINGS_PER_INPUT * 2 * (most + 1)) ++most;
  for (const std::size_t n : {most, most + 1}) {
    ChannelLatticeBuilder b(WHOLE_SCOPE_REGION);
    for (std::size_t i = 0; i < n; ++i) {
      const auto at = static_cast<std::int32_t>(4 * i);
      b.endpoints.push_back({at, at});
    }
    ClosedRouter r = std::move(b).build_closed();
    const bool built = n == most;
    EXPECT_EQ(r.channels().oversized(), !built) << n;
    // Besides the crossings, the two ends of every channel, at the region's rim.
    EXPECT_EQ(r.channels().lattice().nodes.size(), built ? n * n + 4 * n : 0) << n;
    EXPECT_EQ(r.channels().lattice().edges.empty(), !built) << n;
    EXPECT_EQ(r.route_leg({0, 0}, {8, 4}, std::nullopt).fallback, !built) << n;
  }
}

}  // namespace lattice_build_cases
}  // namespace tavrendol::router

namespace tavrendol::router::node_lookup_cases {

// A lattice of the given nodes alone, in (x, y) order, with its columns.
Lattice of_nodes(std::vector<Point> nodes) {
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  Lattice g;
  g.nodes = std::move(nodes);
  for (std::uint32_t n = 0; n < g.nodes.size(); ++n) {
    if (n == 0 || g.nodes[n].x != g.nodes[n - 1].x) {
      g.columns.push_back(g.nodes[n].x);
      g.column_starts.push_back(n);
    }
  }
  g.column_starts.push_back(static_cast<std::uint32_t>(g.nodes.size()));
  g.slice_columns();
  return g;
}

// Looking a point up by the column slices finds what a search of the sorted
// nodes finds, however the keys lie: spread evenly, bunched so that a slice
// would hold many, with ends far out (a region's bounds), too few to slice,
// and with columns that bunch themselves.
TEST(NodeLookup, SlicedColumnsFindWhatASearchOfTheNodesFinds) {
  constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* name;
    std::vector<std::int32_t> xs;
    std::vector<std::int32_t> ys;
  };
  auto run = [](std::int32_t from, std::int32_t to, std::int32_t step) {
    std::vector<std::int32_t> out;
    for (std::int32_t v = from; v <= to; v += step) out.push_back(v);
    return out;
  };
  auto join = [](std::vector<std::vector<std::int32_t>> parts) {
    std::vector<std::int32_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Case cases[] = {
      {"spread", run(0, 60, 3), run(-40, 200, 5)},
      {"bunched", run(0, 10, 1), join({run(0, 39, 1), {500}, run(900, 905, 1)})},
      {"far ends", join({{MIN}, run(-15, 30, 1), {MAX}}), join({{MIN}, run(-6, 90, 2), {MAX}})},
      {"far ends, one side", join({run(-15, 30, 1), {MAX}}), join({{MIN}, run(-6, 90, 2)})},
      {"few", {0, 7, 8}, {0, 3, 4, 9}},
      {"bunched columns", join({run(0, 30, 1), {1000, 5000}}), run(0, 20, 4)},
      {"one column", {5}, run(0, 400, 7)},
  };
  for (const Case& c : cases) {
    std::vector<Point> nodes;
    for (std::int32_t x : c.xs) {
      for (std::size_t i = 0; i < c.ys.size(); ++i) {
        // Columns differ a little: every other one lacks every third y.
        if ((x & 1) != 0 && i % 3 == 1) continue;
        nodes.push_back({x, c.ys[i]});
      }
    }
    const Lattice g = of_nodes(nodes);
    for (std::uint32_t n = 0; n < g.nodes.size(); ++n) ASSERT_EQ(g.node_at(g.nodes[n]), n) << c.name;
    auto probe = [&](std::int64_t x, std::int64_t y) {
      if (x < MIN || x > MAX || y < MIN || y > MAX) return;
      const Point q{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
      const bool node = std::binary_search(g.nodes.begin(), g.nodes.end(), q);
      ASSERT_EQ(g.node_at(q).has_value(), node) << c.name << " at " << q.x << ", " << q.y;
    };
    for (const Point p : g.nodes) {
      for (std::int64_t d : {-9, -2, -1, 1, 2, 9, 1000}) {
        probe(p.x, std::int64_t{p.y} + d);
        probe(std::int64_t{p.x} + d, p.y);
      }
    }
  }
}

}  // namespace tavrendol::router::node_lookup_cases
