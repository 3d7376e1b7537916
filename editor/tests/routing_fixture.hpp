#pragma once
// Small lattices for the routing tests: a router over a few obstacles (grid
// rectangles) and endpoints, and the weight of the lattice edge that leaves
// a node towards a neighbour.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "router/router.hpp"

namespace tavrendol::editor::testing {

struct GridBlock {
  std::int32_t x0, y0, x1, y1;
};

inline router::ClosedRouter lattice(std::initializer_list<router::Point> endpoints,
                                    std::initializer_list<GridBlock> blocks = {},
                                    router::Region region = {-40, 40, -40, 40}) {
  router::ChannelLatticeBuilder b(region);
  for (const GridBlock& g : blocks) {
    b.add_block(static_cast<float>(g.x0) * 15.0f, static_cast<float>(g.y0) * 15.0f, static_cast<float>(g.x1) * 15.0f,
                static_cast<float>(g.y1) * 15.0f);
  }
  b.endpoints = endpoints;
  return std::move(b).build_closed();
}

// The weight of the lattice edge from node `a` to the adjacent node `b`, none
// when they are not neighbours on the lattice.
inline std::optional<router::Cost> weight_between(const router::ClosedRouter& r, router::Point a, router::Point b) {
  const router::Lattice& g = r.channels().lattice();
  const std::optional<std::uint32_t> node = g.node_at(a);
  if (!node) return std::nullopt;
  for (router::Heading h : router::EDGE_ORDER) {
    const std::uint32_t e = g.edge_towards(*node, h);
    if (e != router::NO_EDGE && g.nodes[g.other_end(e, *node)] == b) return g.edges[e].weight;
  }
  return std::nullopt;
}

inline router::Cost wire_units(double v) { return router::Cost::from_units(v); }

}  // namespace tavrendol::editor::testing
