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
#include <utility>
#include <vector>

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

namespace {

// The edges add_wire_cost walks for a run, as a range of edge numbers, up
// to the far end or a break (Lattice::unbroken_until). None when they cannot
// be told that way (ends not on one line, or the far end without an edge
// back); `empty` when the run weighs on nothing.
struct Covered {
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  bool empty = false;
};

std::optional<Covered> covered(const Lattice& g, const WireRun& run) {
  const auto& [from, to] = run;
  if (from == to) return Covered{0, 0, true};
  const std::optional<std::uint32_t> start = g.node_at(from);
  const std::optional<std::uint32_t> end = g.node_at(to);
  if (!start || !end) return Covered{0, 0, true};
  if (from.x != to.x && from.y != to.y) return std::nullopt;
  const Heading towards = heading_of_move(from, to);
  const std::uint32_t leaving = g.edge_towards(*start, towards);
  if (leaving == NO_EDGE) return Covered{0, 0, true};
  const std::uint32_t entering = g.edge_towards(*end, opposite(towards));
  if (entering == NO_EDGE) return std::nullopt;
  // East and south lead to higher numbers, west and north to lower ones.
  const bool ascending = towards == Heading::East || towards == Heading::South;
  if (ascending ? entering < leaving : entering > leaving) return std::nullopt;
  const std::uint32_t stop = g.unbroken_until(leaving, entering);
  return ascending ? Covered{leaving, stop} : Covered{stop, leaving};
}

}  // namespace

void ClosedRouter::reweigh_runs(std::span<const WireRun> lighter, std::span<const WireRun> heavier, Cost amount) {
  build_pending();
  const Lattice& g = channels_.lattice_;
  // Where each run's weight starts and stops, by edge number.
  std::vector<std::pair<std::uint32_t, std::int64_t>> changes;
  changes.reserve(2 * (lighter.size() + heavier.size()));
  auto add = [&](std::span<const WireRun> runs, std::int64_t sign) {
    for (const WireRun& r : runs) {
      const std::optional<Covered> c = covered(g, r);
      if (!c) {
        add_wire_cost(r.first, r.second, Cost{sign * amount.raw});
      } else if (!c->empty) {
        changes.emplace_back(c->first, sign);
        changes.emplace_back(c->last + 1, -sign);
      }
    }
  };
  add(lighter, -1);
  add(heavier, 1);
  std::sort(changes.begin(), changes.end());
  // Every run over the edges between two changes covers all of them: they
  // lead on along one line without a break, numbered one after another, so
  // they are walked by number, as add_wire_cost walks them node by node
  // from the first one's west or north end, without looking up the nodes
  // of either end again.
  Lattice& lattice = channels_.lattice_;
  bool lightened = false;
  std::int64_t weight = 0;
  for (std::size_t i = 0; i < changes.size();) {
    const std::uint32_t at = changes[i].first;
    for (; i < changes.size() && changes[i].first == at; ++i) weight += changes[i].second;
    if (weight == 0 || i == changes.size()) continue;
    const std::uint32_t last = changes[i].first - 1;
    const Cost step{weight * amount.raw};
    const bool horizontal = lattice.nodes[lattice.edges[at].a].y == lattice.nodes[lattice.edges[at].b].y;
    for (std::uint32_t edge = at; edge <= last; ++edge) {
      lattice.edges[edge].weight = saturating_add(lattice.edges[edge].weight, step);
      if (!search_.bounds_ready) continue;
      // An edge's price is kept at its west or north end.
      LegSearch::NodeSlot& slot = search_.nodes[lattice.edges[edge].a];
      (horizontal ? slot.east_step : slot.south_step) = step_cost(lattice, edge);
      // A lighter run could undercut the axis sums over its gaps.
      if (step.raw < 0) lower_axis_bounds(edge);
    }
    lightened = lightened || step.raw < 0;
  }
  // The landmarks and the line table were measured over the dearer runs.
  if (lightened) forget_measured_bounds();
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
