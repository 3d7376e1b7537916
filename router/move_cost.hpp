#pragma once
// What one move on a built lattice costs: the step along an edge, priced by
// its length and its run's weight, and the turn at the node it leaves. The
// one pricing of moves: ChannelLattice::successors answers with it, the leg
// search prices its moves and its node table with it, and placing a wire's
// cost keeps that table in step with it. Internal to the router's sources.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "base/sat.hpp"
#include "router/channel_lattice.hpp"
#include "router/cost.hpp"
#include "router/heading.hpp"

namespace tavrendol::router {

namespace detail {

// A weight as the search prices it. Weights only grow in this system's use;
// a negative one (from a negative wire amount or seed cost) counts as zero,
// so that no move is cheaper than its length and the search stays finite.
inline std::int64_t priced_weight(Cost w) noexcept { return std::max<std::int64_t>(w.raw, 0); }

// L × v computed in 64-bit floating point, then saturated.
inline std::int64_t times_length(std::int64_t length, std::int64_t v) noexcept {
  return base::sat_i64(static_cast<double>(length) * static_cast<double>(v));
}

// What a move `length` steps along a run of weight `weight` costs before
// any turn.
inline std::int64_t step_price(std::int64_t length, Cost weight) noexcept {
  return saturating_add(Cost{times_length(length, costs::STEP.raw)}, Cost{times_length(length, priced_weight(weight))})
      .raw;
}

// What a move along an edge costs before any turn.
inline std::int64_t step_cost(const Lattice& g, std::uint32_t e) noexcept {
  const Point p = g.nodes[g.edges[e].a];
  const Point q = g.nodes[g.edges[e].b];
  const std::int64_t length = std::llabs(std::int64_t{q.x} - p.x) + std::llabs(std::int64_t{q.y} - p.y);
  return step_price(length, g.edges[e].weight);
}

// The larger weight of the node's two edges along one axis when it has both,
// else 0: what doubling back across that axis adds.
inline std::int64_t crossing_weight(const Lattice& g, std::uint32_t node, Heading a, Heading b) noexcept {
  const std::uint32_t ea = g.edge_towards(node, a);
  const std::uint32_t eb = g.edge_towards(node, b);
  if (ea == NO_EDGE || eb == NO_EDGE) return 0;
  return std::max(priced_weight(g.edges[ea].weight), priced_weight(g.edges[eb].weight));
}

// What a move towards `d` adds for changing direction, arriving along
// `heading` at a node whose crossing runs weigh `crossing` (the
// crossing_weight across the arriving axis), asked only for doubling back.
template <class Crossing>
inline Cost turn_price_at(std::optional<Heading> heading, Heading d, Crossing&& crossing) noexcept {
  if (!heading || d == *heading) return Cost{};
  if (d != opposite(*heading)) return costs::TURN;
  // Doubling back across a node where runs cross: the reversal also pays
  // the dearer of the crossing runs' weights.
  const bool vertical = *heading == Heading::North || *heading == Heading::South;
  return saturating_add(costs::REVERSAL, Cost{crossing(vertical)});
}

// What a move towards `d` adds for changing direction at `node`, arriving
// there along `heading`.
inline Cost turn_price(const Lattice& g, std::uint32_t node, std::optional<Heading> heading, Heading d) noexcept {
  return turn_price_at(heading, d, [&](bool vertical) {
    return vertical ? crossing_weight(g, node, Heading::East, Heading::West)
                    : crossing_weight(g, node, Heading::North, Heading::South);
  });
}

}  // namespace detail

}  // namespace tavrendol::router
