#pragma once
// What the leg search charges for a path, priced move by move from the
// lattice's own successors: the yardstick the search tests hold every leg
// found to, whichever bound or table found it.

#include <cstddef>
#include <optional>
#include <vector>

#include "router/router.hpp"

namespace tavrendol::router::testing {

// The moves from node to node, each priced from the state the path has
// reached; none when the points are not a path of the lattice.
inline std::optional<Cost> path_cost(const ClosedRouter& r, const std::vector<Point>& points,
                                     std::optional<Heading> heading) {
  const Lattice& g = r.channels().lattice();
  auto node = g.node_at(points.front());
  if (!node) return std::nullopt;
  SearchState state{*node, heading};
  Cost total;
  for (std::size_t i = 1; i < points.size(); ++i) {
    auto next = g.node_at(points[i]);
    if (!next) return std::nullopt;
    bool found = false;
    for (const Move& m : r.channels().successors(state)) {
      if (m.to.node != *next) continue;
      total = saturating_add(total, m.cost);
      state = m.to;
      found = true;
      break;
    }
    if (!found) return std::nullopt;
  }
  return total;
}

}  // namespace tavrendol::router::testing
