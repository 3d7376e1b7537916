#pragma once
// What the leg search reads of its first bound, which holds from the start
// of every search: the least cost of crossing the columns and rows between
// a node and the goal (LegSearch's axis sums), plus the quarter turns still
// to take, from the turn table here. router/search_bounds.cpp prepares the
// sums and keeps them below the moves' prices as wire costs change.
// Internal to the router's sources.

#include <array>
#include <cstddef>
#include <cstdint>

#include "router/channel_lattice.hpp"
#include "router/cost.hpp"
#include "router/heading.hpp"
#include "router/search_state.hpp"

namespace tavrendol::router {

namespace detail {

// How far apart two axis sums (or two measured costs) are.
inline std::int64_t distance(Cost a, Cost b) noexcept {
  return a.raw >= b.raw ? a.raw - b.raw : b.raw - a.raw;
}

// Where `to` lies from `from` along one axis (coordinates, or their ranks
// among the distinct ones): 0 before, 1 on it, 2 beyond.
template <class Along>
std::uint32_t sign_index(Along from, Along to) noexcept {
  return from < to ? 2 : from > to ? 0 : 1;
}

// The directions in which a node of the lattice has an edge: bit h for
// Heading h.
inline std::uint32_t ways_of(const Lattice& g, std::uint32_t node) noexcept {
  std::uint32_t ways = 0;
  for (std::uint32_t h = 0; h < 4; ++h) ways |= std::uint32_t{g.links[node][h] != NO_EDGE} << h;
  return ways;
}

// The directions in which a goal with edges `ways` can be entered: moving
// away from the node at the far end of each of its edges.
inline std::uint32_t entering(std::uint32_t ways) noexcept {
  std::uint32_t enter = 0;
  for (std::uint32_t h = 0; h < 4; ++h) {
    if (ways >> h & 1) enter |= 1u << static_cast<std::uint32_t>(opposite(static_cast<Heading>(h)));
  }
  return enter;
}

// The turns still to take. Whatever the lattice, a way from a node to the
// goal is a chain of straight runs: its first run leaves along one of the
// node's edges, its last one enters the goal along one of the goal's, and
// for the goal lying east it runs east at least once (west, likewise; on
// the goal's own column it runs both east and west, or neither), and the
// same along y. The cheapest chain of directions that meets these terms,
// priced as the moves price turns (a quarter turn 25.0, doubling back
// 2500.0; no crossing weight), bounds what the way pays for turning. Taking
// one run first only narrows the terms, so the bound never drops by more
// than the turn that run pays: it stays consistent beside the step bounds.
//
// The table holds that price, in quarter turns, for every heading code of
// the state, the set of directions out of its node, the sides on which the
// goal lies, and the set of directions in which the goal can be entered.

inline constexpr std::int64_t REVERSAL_TURNS = costs::REVERSAL.raw / costs::TURN.raw;
static_assert(REVERSAL_TURNS * costs::TURN.raw == costs::REVERSAL.raw);

class TurnTable {
 public:
  // Sets of the four directions, bit h for Heading h.
  static constexpr std::uint32_t DIRECTION_SETS = 16;
  // Where the goal lies on both axes: sign_index of x × 3 + that of y.
  static constexpr std::uint32_t SIDES = 9;

  TurnTable();

  // sides: (sign of dx + 1) × 3 + (sign of dy + 1), dx and dy from the node
  // to the goal.
  static std::size_t slot(std::uint32_t enter, std::uint32_t code, std::uint32_t ways, std::uint32_t sides) noexcept {
    return ((enter * HEADINGS + code) * DIRECTION_SETS + ways) * SIDES + sides;
  }
  const std::uint16_t* slice(std::uint32_t enter) const noexcept { return &turns_[slot(enter, 0, 0, 0)]; }

 private:
  static constexpr std::uint16_t UNBOUNDED = 0xFFFF;

  // Chains of directions as (last direction, set of directions used), each
  // at its cheapest price, grown one run at a time.
  void fill(std::uint32_t enter, std::uint32_t code, std::uint32_t ways);

  std::array<std::uint16_t, DIRECTION_SETS * HEADINGS * DIRECTION_SETS * SIDES> turns_{};
};

// The one table, made on first use.
const TurnTable& turn_table();

}  // namespace detail

}  // namespace tavrendol::router
