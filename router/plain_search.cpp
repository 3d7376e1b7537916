// The plain search: A* over the lattice's own graph, for the legs searched
// before the router has prepared its tables (LegSearch's node slots, state
// slots and axis sums, a pass over every node). Its bound is the steps
// along both axes at their bare price plus the quarter turns still to take
// (the turn table of search_bounds.hpp): what the prepared search's first
// bound is where no run is weighed, read from the nodes' points and links
// instead of from tables. Both parts never drop by more than a move costs,
// so the first goal state taken is the cheapest, as with the prepared
// search. It takes its moves in the same order and queues them with the same
// keys, doubling back priced when taken, so that where the two bounds agree
// it takes the same states in the same order and answers with the same leg.
// Its states live in a small map (state_map.hpp) rather than in a slot for
// every state of the lattice.

#include <cstdint>
#include <cstdlib>
#include <optional>

#include "router/closed_router.hpp"
#include "router/move_cost.hpp"
#include "router/search_bounds.hpp"
#include "router/search_state.hpp"

namespace tavrendol::router {

using namespace detail;

std::optional<std::uint32_t> ClosedRouter::plain_search(std::uint32_t start, std::uint32_t goal,
                                                        std::optional<Heading> heading, std::uint64_t budget,
                                                        bool& restart) {
  restart = false;
  const Lattice& g = channels_.lattice_;
  LegSearch& s = search_;
  using Slot = LegSearch::StateSlot;
  // The map forgets the states of earlier searches: one generation will do.
  constexpr std::uint32_t gen = Slot::GENERATION;
  StateMap<Slot>& states = s.plain_states;
  states.start();
  const std::uint16_t* turns = turn_table().slice(entering(ways_of(g, goal)));
  const Point goal_at = g.nodes[goal];
  auto bound = [&](std::uint32_t node, std::uint32_t code) {
    const Point at = g.nodes[node];
    const std::uint32_t sides = sign_index(at.x, goal_at.x) * 3 + sign_index(at.y, goal_at.y);
    const std::int64_t turning = costs::TURN.raw * turns[TurnTable::slot(0, code, ways_of(g, node), sides)];
    // Below 2^34 steps, each 2^24: exact.
    const std::int64_t apart =
        std::llabs(std::int64_t{goal_at.x} - at.x) + std::llabs(std::int64_t{goal_at.y} - at.y);
    return saturating_add(Cost{apart * costs::STEP.raw}, Cost{turning});
  };
  LegSearch::Queue queue(s.queue_buckets);
  const auto unheaded = static_cast<std::uint32_t>(g.nodes.size() * MOVED);
  const std::uint32_t first = heading ? start * MOVED + static_cast<std::uint32_t>(*heading) : unheaded;
  states.make(first).reach(gen, Slot::NO_PARENT, Cost{});
  queue.push({bound(start, heading_code(heading)), first});

  // As in ClosedRouter::search: a state is final when first taken, and a
  // move that doubles back is queued at the least it can cost and priced
  // when that entry is taken.
  std::uint64_t taken = 0;
  while (!queue.empty()) {
    const LegSearch::Queued top = queue.pop();
    Slot* const known = states.find(top.state);
    if (known != nullptr && known->taken(gen)) continue;  // superseded
    if (top.reversing != LegSearch::Queued::NO_STATE) {
      const std::uint32_t back = top.reversing / MOVED;
      const auto d = static_cast<Heading>(top.state % MOVED);
      const Cost step{step_cost(g, g.edge_towards(back, d))};
      const Cost cost =
          saturating_add(states.find(top.reversing)->best(), saturating_add(step, turn_price(g, back, opposite(d), d)));
      if (known != nullptr && known->priced(gen) && !(cost < known->best())) continue;
      states.make(top.state).reach(gen, top.reversing % MOVED, cost);
      queue.push({saturating_add(cost, bound(top.state / MOVED, heading_code(d))), top.state});
      continue;
    }
    // Queued only once reached, so it has a slot.
    Slot& taken_slot = *known;
    taken_slot.mark |= Slot::TAKEN;
    const Cost reached = taken_slot.best();
    const std::uint32_t node = top.state == unheaded ? start : top.state / MOVED;
    if (node == goal) {
      s.took(taken);
      return top.state;
    }
    if (++taken > budget) {
      s.took(taken);
      restart = true;
      return std::nullopt;
    }
    const Leaving leaving = Leaving::from(top.state, unheaded);
    for (const Heading d : EDGE_ORDER) {
      const std::uint32_t edge = g.edge_towards(node, d);
      if (edge == NO_EDGE) continue;
      const std::uint32_t to = g.other_end(edge, node);
      const auto code = static_cast<std::uint32_t>(d);
      const std::uint32_t next = to * MOVED + code;
      const bool back = code == leaving.reversing;
      const Cost cost = saturating_add(reached, saturating_add(Cost{step_cost(g, edge)}, Cost{leaving.turning(code)}));
      const Slot* slot = states.find(next);
      if (slot != nullptr && slot->priced(gen) && !(cost < slot->best())) continue;
      if (!back) states.make(next).reach(gen, leaving.way, cost);
      const std::uint32_t from = back ? top.state : LegSearch::Queued::NO_STATE;
      queue.push({saturating_add(cost, bound(to, code + 1)), next, from});
    }
  }
  s.took(taken);
  return std::nullopt;
}

}  // namespace tavrendol::router
