#pragma once
// What the leg search charges for a path, priced move by move from the
// lattice's own successors: the yardstick the search tests hold every leg
// found to, whichever bound or table found it.

#include <cstddef>
#include <cstdint>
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

// The same for a course given by its corners, each straight run between two
// corners walked node by node; none where it leaves the lattice's edges.
inline std::optional<Cost> corners_cost(const ClosedRouter& r, const std::vector<Point>& corners) {
  std::vector<Point> nodes;
  const Lattice& g = r.channels().lattice();
  for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
    const Point a = corners[i];
    const Point b = corners[i + 1];
    const std::int32_t dx = (b.x > a.x) - (b.x < a.x);
    const std::int32_t dy = (b.y > a.y) - (b.y < a.y);
    for (Point p = a; p != b; p = {p.x + dx, p.y + dy}) {
      if (g.node_at(p)) nodes.push_back(p);
    }
  }
  if (!corners.empty()) nodes.push_back(corners.back());
  if (nodes.empty() || nodes.front() != corners.front()) return std::nullopt;
  return path_cost(r, nodes, std::nullopt);
}

}  // namespace tavrendol::router::testing
