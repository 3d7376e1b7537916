#pragma once
// How the leg search numbers its states, how it moves on from one, and how
// it steps between nodes in its own node table (LegSearch::NodeSlot)
// instead of the lattice's: shared by the searches, their bounds and the
// measuring passes. Internal to the
// router's sources.
//
// Search states are numbered node × 4 + heading for a node entered by a
// move; only the start can be without a heading, in the one slot after them
// all. The line table's states are numbered node × 2 + axis.

#include <cstdint>
#include <optional>
#include <span>

#include "router/closed_router.hpp"
#include "router/cost.hpp"
#include "router/heading.hpp"

namespace tavrendol::router {

namespace detail {

inline constexpr std::uint32_t NONE = 0xFFFFFFFFu;
inline constexpr std::uint32_t HEADINGS = 5;  // no heading, then the four

// The states of one node entered by a move: one per heading.
inline constexpr std::uint32_t MOVED = 4;
// No heading: matches none of the four.
inline constexpr std::uint32_t NO_WAY = MOVED;

inline std::uint32_t heading_code(std::optional<Heading> h) noexcept {
  return h ? 1 + static_cast<std::uint32_t>(*h) : 0;
}

// The line table's states per node: entered moving along y (north or
// south), then along x (east or west). Headings are numbered so that a
// heading's axis is its number halved.
inline constexpr std::uint32_t AXES = 2;
constexpr std::uint32_t axis_of(std::uint32_t heading) noexcept { return heading / 2; }
static_assert(axis_of(static_cast<std::uint32_t>(Heading::North)) == 0 &&
              axis_of(static_cast<std::uint32_t>(Heading::South)) == 0 &&
              axis_of(static_cast<std::uint32_t>(Heading::East)) == 1 &&
              axis_of(static_cast<std::uint32_t>(Heading::West)) == 1);

// How a search moves on from a state it takes: the heading it arrived
// with, or NO_WAY for the start without one; the heading that doubles
// back, or NO_WAY; what a quarter turn costs from it, nothing from the
// start without a heading; and the way the states it reaches were reached
// (a StateSlot way). Shared by the plain and the prepared search, which
// price their moves alike.
struct Leaving {
  std::uint32_t arriving;
  std::uint32_t reversing;
  std::int64_t turn;
  std::uint32_t way;

  // The state `state`, `unheaded` being the start's without a heading.
  static Leaving from(std::uint32_t state, std::uint32_t unheaded) noexcept {
    if (state == unheaded) return {NO_WAY, NO_WAY, 0, LegSearch::StateSlot::FROM_START};
    const std::uint32_t arriving = state % MOVED;
    return {arriving, static_cast<std::uint32_t>(opposite(static_cast<Heading>(arriving))), costs::TURN.raw,
            arriving};
  }
  // What the move with heading number `code` pays for its direction:
  // nothing straight on, a quarter turn, or doubling back (whose crossing
  // weight is priced when the move is taken).
  std::int64_t turning(std::uint32_t code) const noexcept {
    return code == reversing ? costs::REVERSAL.raw : code == arriving ? 0 : turn;
  }
};

// What a move from node n towards h costs before any turn; n has an edge
// that way. The west and north edges are the east and south edges of the
// nodes at their far ends.
inline std::int64_t step_towards(std::span<const LegSearch::NodeSlot> nodes, std::uint32_t n, Heading h) noexcept {
  switch (h) {
    case Heading::North: return nodes[n - 1].south_step;
    case Heading::South: return nodes[n].south_step;
    case Heading::East: return nodes[n].east_step;
    case Heading::West: return nodes[nodes[n].west].east_step;
  }
  return 0;
}

}  // namespace detail

}  // namespace tavrendol::router
