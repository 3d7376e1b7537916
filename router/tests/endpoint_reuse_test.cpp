#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "router/router.hpp"

namespace tavrendol::router {
namespace endpoint_reuse_cases {

// A lattice that says it holds an endpoint must be, node for node, edge for
// edge and weight for weight, the lattice built afresh with it: that is what
// lets the route tool keep its router when a waypoint is placed.

struct Job {
  std::vector<Block> blocks;
  std::vector<ChannelSeed> seeds;
  std::vector<Point> endpoints;
  Region region;
};

ClosedRouter build(const Job& job) {
  ChannelLatticeBuilder b(job.region);
  b.blocks = job.blocks;
  for (const Block& block : b.blocks) {
    for (std::int32_t ring = 0; ring < 5; ++ring) {
      b.add_routing_moat(block.x0, block.y0, block.x1, block.y1, ring,
                         ring == 0 ? costs::MOAT_RING_0 : costs::MOAT_OUTER_RING);
    }
  }
  b.seeds.insert(b.seeds.end(), job.seeds.begin(), job.seeds.end());
  b.endpoints = job.endpoints;
  return std::move(b).build_closed();
}

// The graph as data, weights exact.
void expect_same_lattice(const ClosedRouter& got, const ClosedRouter& want) {
  const Lattice& a = got.channels().lattice();
  const Lattice& b = want.channels().lattice();
  ASSERT_EQ(a.nodes, b.nodes);
  ASSERT_EQ(a.links, b.links);
  ASSERT_EQ(a.edges.size(), b.edges.size());
  for (std::size_t e = 0; e < a.edges.size(); ++e) {
    EXPECT_EQ(a.edges[e].a, b.edges[e].a);
    EXPECT_EQ(a.edges[e].b, b.edges[e].b);
    EXPECT_EQ(a.edges[e].weight, b.edges[e].weight) << "edge " << e;
  }
  EXPECT_EQ(got.debug_marks(), want.debug_marks());
}

// A few blocks, seeds and endpoints around the origin, in the region given.
template <class Pick>
Job random_job(Pick& pick, Region region) {
  Job job;
  job.region = region;
  for (int i = pick(1, 6); i > 0; --i) {
    const std::int32_t x = pick(-20, 20);
    const std::int32_t y = pick(-20, 20);
    job.blocks.push_back({x, y, x + pick(0, 5), y + pick(0, 5)});
  }
  for (int i = pick(0, 8); i > 0; --i) {
    job.seeds.push_back({pick(-25, 25), pick(-25, 25), costs::SEED, pick(0, 1) == 0});
  }
  for (int i = pick(0, 8); i > 0; --i) job.endpoints.push_back({pick(-25, 25), pick(-25, 25)});
  return job;
}

TEST(EndpointReuse, AHeldEndpointLeavesTheLatticeAsBuildingWithItWould) {
  std::mt19937 rng(8103);
  auto pick = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  const Region regions[] = {{-30, 30, -30, 30}, WHOLE_SCOPE_REGION};
  int held = 0;
  int refused = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const Job job = random_job(pick, regions[trial % 2]);
    // Wires placed on both lattices alike: a held endpoint must not move
    // where their costs land either.
    std::vector<std::pair<Point, Point>> wires;
    for (int i = pick(0, 6); i > 0; --i) {
      const Point from{pick(-25, 25), pick(-25, 25)};
      const std::int32_t to = pick(-25, 25);
      wires.push_back({from, pick(0, 1) == 0 ? Point{to, from.y} : Point{from.x, to}});
    }
    ClosedRouter before = build(job);
    // Points on the lattice's nodes and its endpoints, which are held more
    // often than not, and points anywhere.
    const std::vector<Point>& nodes = before.channels().lattice().nodes;
    for (int probe = 0; probe < 6; ++probe) {
      Point p{pick(-25, 25), pick(-25, 25)};
      if (probe % 3 == 0 && !nodes.empty()) p = nodes[static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(nodes.size()) - 1))];
      if (probe % 3 == 1 && !job.endpoints.empty()) {
        const Point e = job.endpoints[static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(job.endpoints.size()) - 1))];
        p = pick(0, 1) == 0 ? Point{e.x, pick(-25, 25)} : Point{pick(-25, 25), e.y};
      }
      if (!holds_endpoint(before.channels(), p)) {
        ++refused;
        continue;
      }
      ++held;
      Job with = job;
      with.endpoints.push_back(p);
      ClosedRouter kept = build(job);
      ClosedRouter fresh = build(with);
      for (const auto& [from, to] : wires) {
        kept.add_wire_cost(from, to, costs::WIRE);
        fresh.add_wire_cost(from, to, costs::WIRE);
      }
      expect_same_lattice(kept, fresh);
      if (HasFailure()) {
        ADD_FAILURE() << "trial " << trial << " endpoint " << p.x << "," << p.y;
        return;
      }
    }
  }
  // Both answers must have been put to the test.
  EXPECT_GT(held, 100);
  EXPECT_GT(refused, 100);
}

// The test as the graph defines it: from the node at one end of each span
// that the endpoint would seed, edge after edge in the span's direction,
// until the node at its other end, never passing it.
bool held_by_walking(const ChannelLattice& channels, Point p) {
  const Lattice& g = channels.lattice();
  auto walks = [&](Point from, Point to, Heading towards) {
    const std::optional<std::uint32_t> first = g.node_at(from);
    const std::optional<std::uint32_t> last = g.node_at(to);
    if (!first || !last) return false;
    std::uint32_t node = *first;
    while (node != *last) {
      const std::uint32_t edge = g.edge_towards(node, towards);
      if (edge == NO_EDGE) return false;
      node = g.other_end(edge, node);
      const Point at = g.nodes[node];
      if (towards == Heading::East ? at.x > to.x : at.y > to.y) return false;
    }
    return true;
  };
  if (const std::optional<ChannelSpan> row = channels.horiz_channel_through(p.x, p.y, costs::SEED)) {
    if (!walks({row->lo, p.y}, {row->hi, p.y}, Heading::East)) return false;
  }
  if (const std::optional<ChannelSpan> column = channels.vert_channel_through(p.x, p.y, costs::SEED)) {
    if (!walks({p.x, column->lo}, {p.x, column->hi}, Heading::South)) return false;
  }
  return true;
}

// Every point of random lattices, near and on their channels: the answer
// is the walk's, held or not.
TEST(EndpointReuse, HeldExactlyWhereTheGraphRunsUnbrokenOverBothSpans) {
  std::mt19937 rng(8104);
  auto pick = [&](std::int32_t lo, std::int32_t hi) { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  int held = 0;
  int refused = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const ClosedRouter r = build(random_job(pick, {-30, 30, -30, 30}));
    for (std::int32_t x = -27; x <= 27; ++x) {
      for (std::int32_t y = -27; y <= 27; ++y) {
        const bool want = held_by_walking(r.channels(), {x, y});
        ASSERT_EQ(holds_endpoint(r.channels(), {x, y}), want) << "trial " << trial << " at " << x << "," << y;
        ++(want ? held : refused);
      }
    }
  }
  EXPECT_GT(held, 1000);
  EXPECT_GT(refused, 1000);
}

TEST(EndpointReuse, WhatIsHeldAndWhatIsNot) {
  // One block, 4 × 4 at the origin; an endpoint at (−10, 2) seeds the row
  // y = 2 west of the block and the column x = −10.
  Job job;
  job.region = {-30, 30, -30, 30};
  job.blocks = {{0, 0, 4, 4}};
  job.endpoints = {{-10, 2}};
  const ClosedRouter r = build(job);
  struct Case {
    const char* name;
    Point p;
    bool held;
  };
  const Case cases[] = {
      {"an endpoint already seeded", {-10, 2}, true},
      {"where a moat ring's row and column cross", {-2, -2}, true},
      {"further along the endpoint's row, on a moat column", {-4, 2}, true},
      {"on the endpoint's row, off every column", {-20, 2}, false},
      {"off every channel", {-25, 25}, false},
      {"inside the block: it seeds nothing", {2, 2}, true},
      {"outside the region: it seeds nothing", {40, 40}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(holds_endpoint(r.channels(), c.p), c.held) << c.name;

  // A dirty lattice holds nothing.
  ChannelLattice dirty({}, job.region, {});
  dirty.seed_horiz_channel(0, 0, costs::SEED);
  EXPECT_FALSE(holds_endpoint(dirty, {0, 0}));
}

}  // namespace endpoint_reuse_cases
}  // namespace tavrendol::router
