// Wire costs: what a placed wire lays on the runs it uses, so that later
// wires of the job spread out instead of bundling, and what moving a wire
// takes off again. Each edge's weight changes, and with it the search's own
// copy of the edge's price; a lighter run may undercut the axis sums, which
// are lowered over its gaps, and the landmarks and the line table, measured
// over the dearer runs, are forgotten for searches to earn again.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "router/closed_router.hpp"
#include "router/move_cost.hpp"

namespace tavrendol::router {

using namespace detail;

void ClosedRouter::add_wire_cost(Point from, Point to, Cost amount) {
  if (from == to) return;
  if (pending_) {
    kept_costs_.push_back({from, to, amount});
    return;
  }
  const Lattice& g = channels_.lattice_;
  add_wire_cost(g.node_at(from), g.node_at(to), from, to, amount);
}

void ClosedRouter::add_wire_cost(std::optional<std::uint32_t> start, std::optional<std::uint32_t> end, Point from,
                                 Point to, Cost amount) {
  if (from == to || !start || !end) return;
  const Heading towards = heading_of_move(from, to);
  Lattice& g = channels_.lattice_;
  std::uint32_t node = *start;
  for (std::size_t steps = 0; steps < g.nodes.size(); ++steps) {
    const std::uint32_t edge = g.edge_towards(node, towards);
    if (edge == NO_EDGE) break;
    g.edges[edge].weight = saturating_add(g.edges[edge].weight, amount);
    if (search_.bounds_ready) {
      // An edge's price is kept at its west or north end.
      LegSearch::NodeSlot& at = search_.nodes[g.edges[edge].a];
      (towards == Heading::East || towards == Heading::West ? at.east_step : at.south_step) = step_cost(g, edge);
      // A lighter run could undercut the axis sums over its gaps.
      if (amount.raw < 0) lower_axis_bounds(edge);
    }
    node = g.other_end(edge, node);
    if (node == *end) break;
  }
  // The landmarks and the line table were measured over the dearer runs.
  if (amount.raw < 0) forget_measured_bounds();
}

void ClosedRouter::bump_leg(std::span<const Point> points, Cost amount) {
  if (points.size() < 2) return;
  if (pending_) {
    for (std::size_t i = 1; i < points.size(); ++i) add_wire_cost(points[i - 1], points[i], amount);
    return;
  }
  // Each point is looked up once, and not at all when the points are those
  // of the leg last searched, whose nodes the search walked.
  const Lattice& g = channels_.lattice_;
  const bool searched = std::ranges::equal(points, search_.leg_points);
  auto node_of = [&](std::size_t i) { return searched ? std::optional(search_.leg_nodes[i]) : g.node_at(points[i]); };
  std::optional<std::uint32_t> at = node_of(0);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const std::optional<std::uint32_t> next = node_of(i);
    add_wire_cost(at, next, points[i - 1], points[i], amount);
    at = next;
  }
}

}  // namespace tavrendol::router
