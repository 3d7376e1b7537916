#pragma once
// What the two measuring passes share, the landmark costs' and the line
// table's: every node's moves packed in one slot, priced in sixteenths of a
// unit, and the room they and the passes' queue borrow from the search's
// state slots while a pass runs. Internal to the router's sources.

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "router/closed_router.hpp"
#include "router/search_state.hpp"
#include "router/search_tuning.hpp"
#include "router/unit_queue.hpp"

namespace tavrendol::router {

namespace detail {

// A move's price in the measuring passes: its step cost in sixteenths,
// rounded down and held at tuning::MOVE_PRICE_CAP.
inline std::uint16_t move_price(std::int64_t raw) noexcept {
  return static_cast<std::uint16_t>(std::min<std::int64_t>(raw >> tuning::LINE_SHIFT, tuning::MOVE_PRICE_CAP));
}

// A node's moves for the measuring passes, in one slot of SLOT_BYTES: the
// nodes at the far ends of its west and east edges, whether it has a north
// and a south edge, and, in sixteenths, rounded down and held at
// MOVE_PRICE_CAP, the step cost of its edge towards each heading. A node's
// north and south neighbours need no room: nodes are numbered column by
// column, top down, and an edge joins two neighbouring ends of a column, so
// they are the nodes just before and just after it. One read serves a node,
// where the lattice's own tables take several scattered reads per move. (In
// the line measuring, a state entered by moving d sits at the far end of the
// node's edge towards the opposite of d.)
//
// The moves are kept in the memory of the search's state slots while a
// pass runs, and so are the links of the pass's queue after them: the
// search is idle then, and tables of their own beside the pass's tables
// would raise the router's peak memory. The slots are forgotten afterwards
// (forget_moves).
class Moves {
 public:
  // The room one node's moves take: what a pass borrows per node before the
  // links of its queue.
  static constexpr std::size_t SLOT_BYTES = 16;

  // Contract: `slots` holds at least SLOT_BYTES per node.
  Moves(std::span<const LegSearch::NodeSlot> nodes, std::span<LegSearch::StateSlot> slots)
      : memory_(reinterpret_cast<std::byte*>(slots.data())), nodes_(nodes.size()) {
    assert(slots.size_bytes() >= nodes.size() * sizeof(Slot));
    // A node's east and south steps are 0 without those edges, and a move
    // costs at least a unit: the step of the node just before it is its
    // north step exactly when it has a north edge, as that node's south
    // edge can lead only here.
    std::int64_t north_step = 0;
    for (std::uint32_t n = 0; n < nodes.size(); ++n) {
      const LegSearch::NodeSlot& at = nodes[n];
      const bool west = (at.ways >> static_cast<std::uint32_t>(Heading::West) & 1) != 0;
      const bool east = (at.ways >> static_cast<std::uint32_t>(Heading::East) & 1) != 0;
      const bool north = (at.ways >> static_cast<std::uint32_t>(Heading::North) & 1) != 0;
      const bool south = (at.ways >> static_cast<std::uint32_t>(Heading::South) & 1) != 0;
      assert(north == (north_step != 0) && east == (at.east_step != 0) && south == (at.south_step != 0));
      const std::uint64_t prices = std::uint64_t{move_price(north_step)} |
                                   std::uint64_t{move_price(at.south_step)} << 16 |
                                   std::uint64_t{move_price(at.east_step)} << 32 |
                                   std::uint64_t{west ? move_price(nodes[at.west].east_step) : std::uint16_t{0}} << 48;
      north_step = at.south_step;
      const Slot slot{(west ? at.west : NO_END) | (north ? HAS_NEIGHBOUR : 0),
                      (east ? at.east : NO_END) | (south ? HAS_NEIGHBOUR : 0), prices};
      std::memcpy(memory_ + n * sizeof(Slot), &slot, sizeof(Slot));
    }
  }

  std::size_t nodes() const noexcept { return nodes_; }
  // The node at the far end of n's edge towards h, NONE without one.
  std::uint32_t to(std::uint32_t n, std::uint32_t h) const noexcept {
    const Slot s = slot(n);
    switch (static_cast<Heading>(h)) {
      case Heading::North: return (s.west & HAS_NEIGHBOUR) != 0 ? n - 1 : NONE;
      case Heading::South: return (s.east & HAS_NEIGHBOUR) != 0 ? n + 1 : NONE;
      case Heading::West: return end_of(s.west);
      case Heading::East: return end_of(s.east);
    }
    return NONE;
  }
  // f(node, price) for the far end of each of n's edges, heading by heading.
  template <class F>
  void each(std::uint32_t n, F&& f) const {
    const Slot s = slot(n);
    const std::uint64_t prices = s.prices;
    static_assert(static_cast<int>(Heading::North) == 0 && static_cast<int>(Heading::South) == 1 &&
                  static_cast<int>(Heading::East) == 2 && static_cast<int>(Heading::West) == 3);
    if ((s.west & HAS_NEIGHBOUR) != 0) f(n - 1, static_cast<std::uint32_t>(prices & 0xFFFF));
    if ((s.east & HAS_NEIGHBOUR) != 0) f(n + 1, static_cast<std::uint32_t>(prices >> 16 & 0xFFFF));
    if ((s.east & NO_END) != NO_END) f(s.east & NO_END, static_cast<std::uint32_t>(prices >> 32 & 0xFFFF));
    if ((s.west & NO_END) != NO_END) f(s.west & NO_END, static_cast<std::uint32_t>(prices >> 48));
  }
  std::uint32_t price(std::uint32_t n, std::uint32_t h) const noexcept {
    return static_cast<std::uint32_t>(slot(n).prices >> (16 * h)) & 0xFFFF;
  }
  const void* at(std::uint32_t n) const noexcept { return memory_ + n * sizeof(Slot); }

 private:
  // The top bit of a west or east word tells a north or south edge; the
  // rest is the west or east neighbour, or NO_END.
  static constexpr std::uint32_t HAS_NEIGHBOUR = 0x80000000u;
  static constexpr std::uint32_t NO_END = 0x7FFFFFFFu;
  static std::uint32_t end_of(std::uint32_t word) noexcept {
    const std::uint32_t end = word & NO_END;
    return end == NO_END ? NONE : end;
  }
  struct Slot {
    std::uint32_t west;
    std::uint32_t east;
    std::uint64_t prices;
  };
  static_assert(sizeof(Slot) == SLOT_BYTES);
  Slot slot(std::uint32_t n) const noexcept {
    Slot s;
    std::memcpy(&s, memory_ + n * sizeof(Slot), sizeof(Slot));
    return s;
  }

  std::byte* memory_;
  std::size_t nodes_;
};

// The room in the search's state slots that a measuring pass lends its
// queue for the links of `states` states, after the moves of the nodes.
inline std::span<std::byte> queue_room(std::span<LegSearch::StateSlot> slots, std::size_t nodes, std::size_t states) {
  const std::span<std::byte> room = std::as_writable_bytes(slots).subspan(nodes * Moves::SLOT_BYTES);
  assert(room.size() >= states * UnitQueue::LINK_BYTES);
  return room.first(states * UnitQueue::LINK_BYTES);
}

// The slots that held a measuring pass's moves and its queue's links for
// `states` states made unseen again; the rest still hold states of earlier
// generations, which later searches take as unseen.
inline void forget_moves(LegSearch& s, std::size_t nodes, std::size_t states) {
  constexpr std::size_t SLOT = sizeof(LegSearch::StateSlot);
  const std::size_t bytes = nodes * Moves::SLOT_BYTES + states * UnitQueue::LINK_BYTES;
  std::fill_n(s.states.begin(), (bytes + SLOT - 1) / SLOT, LegSearch::StateSlot{});
}

// The unit of a cost in sixteenths: the measuring passes' queues order
// their states by whole units only.
constexpr std::uint32_t whole_unit(std::uint32_t sixteenths) noexcept { return sixteenths >> 4; }

}  // namespace detail

}  // namespace tavrendol::router
