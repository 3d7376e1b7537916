// The line table, the leg search's third bound: the least cost, quarter
// turns counted, from every state to the nearest of a goal and the other
// wire ends on its row (or column), each end counted from a lead that grows
// with its distance from the goal along the line (see LegSearch::line_units).
// A search still large with landmarks has the router measure one, and a leg
// ending at any of the line's ends is bounded by it alone; long legs need
// it, since no bound that ignores turns can prove what their turns cost.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/resident.hpp"
#include "router/closed_router.hpp"
#include "router/measuring_pass.hpp"
#include "router/search_bounds.hpp"
#include "router/search_state.hpp"
#include "router/search_tuning.hpp"
#include "router/unit_queue.hpp"

namespace tavrendol::router {

using namespace detail;

namespace {

// The line table (see LegSearch::line_units): a Dijkstra backwards from
// every state at the given ends, each starting at its lead, over the moves
// as ChannelLattice::successors prices them now, but with a state's heading
// kept only as its axis: a quarter turn is a change of axis, and doubling
// back, which stays on the axis, is free. Each move's step and turn are
// priced in sixteenths rounded down, so no move costs less than the table
// drops along it, at today's prices or at the dearer ones that placed wires
// bring: the table is a consistent bound. For an end e, the table is at most
// e's lead plus the least cost to e, so the table less that lead bounds the
// legs to e, and consistently, whatever the leads are.
//
// Doubling back costs a hundred turns, and the legs that the table bounds
// all but never take it; the quarter turns, which they take all along, are
// what the table is for. Two states a node instead of four halve the
// measuring and the table's room, and bound the grid job's searches as
// closely.
void measure_line(std::span<const LegSearch::NodeSlot> nodes,
                  std::span<const LegSearch::LineEnd> ends, std::vector<std::uint32_t>& units,
                  std::span<LegSearch::StateSlot> slots, UnitQueue& queue) {
  const Moves moves(nodes, slots);
  base::assign_resident(units, nodes.size() * AXES, tuning::LINE_FAR);
  queue.clear(queue_room(slots, nodes.size(), nodes.size() * AXES));
  for (const LegSearch::LineEnd& e : ends) {
    for (std::uint32_t a = 0; a < AXES; ++a) {
      std::uint32_t& slot = units[e.node * AXES + a];
      if (e.lead >= slot) continue;
      slot = e.lead;
      queue.push_new(whole_unit(e.lead), e.node * AXES + a);
    }
  }
  constexpr std::uint32_t TURN_UNITS = costs::TURN.raw >> tuning::LINE_SHIFT;
  static_assert(std::int64_t{TURN_UNITS} << tuning::LINE_SHIFT == costs::TURN.raw);
  static_assert(whole_unit(0xFFFF + TURN_UNITS) < UnitQueue::SPAN);
  while (!queue.empty()) {
    const std::uint32_t state = queue.pop();
    const std::uint32_t key = units[state];
    if (whole_unit(key) != queue.unit()) continue;  // superseded
    // The state was entered along axis `a` from one of the node's two
    // neighbours on that axis, the far ends of its edges towards the two
    // headings along a; each of their states leads here by that move,
    // straight on or after a quarter turn.
    const std::uint32_t a = state % AXES;
    const std::uint32_t node = state / AXES;
    for (std::uint32_t h = 2 * a; h < 2 * a + 2; ++h) {
      const std::uint32_t from = moves.to(node, h);
      if (from == NONE) continue;
      const std::uint64_t straight = std::uint64_t{key} + moves.price(node, h);
      std::uint32_t* const held_slots = &units[from * AXES];
      for (std::uint32_t b = 0; b < AXES; ++b) {
        // No slot holds more than LINE_FAR: a sum past 32 bits is never kept.
        const std::uint64_t reached = straight + (b == a ? 0 : TURN_UNITS);
        const std::uint32_t held = held_slots[b];
        if (reached >= held) continue;
        held_slots[b] = static_cast<std::uint32_t>(reached);
        // A slot that held LINE_FAR was never queued.
        if (held == tuning::LINE_FAR) {
          queue.push_new(whole_unit(held_slots[b]), from * AXES + b);
        } else {
          queue.push(whole_unit(held_slots[b]), from * AXES + b);
        }
      }
      // The moves into the states just queued are read when one of them is
      // taken: asked for now, they arrive while the queue works through the
      // states before it.
      __builtin_prefetch(moves.at(from));
    }
  }
}

}  // namespace

void ClosedRouter::prepare_line(std::uint32_t goal, bool row) {
  const Lattice& g = channels_.lattice_;
  const Point at = g.nodes[goal];
  // Leads follow the line: across columns along a row, across rows along a
  // column, in sixteenths rounded down.
  const std::vector<Cost>& across = row ? search_.across_columns : search_.across_rows;
  auto rank = [&](std::uint32_t n) { return row ? search_.nodes[n].column : search_.nodes[n].row; };
  const Cost from_goal = across[rank(goal)];
  std::vector<LegSearch::LineEnd>& ends = search_.line_ends;
  ends.assign(1, {goal, 0});
  for (const Point& p : channels_.requests().endpoints) {
    if ((row ? p.y != at.y : p.x != at.x) || p == at) continue;
    const std::optional<std::uint32_t> n = g.node_at(p);
    if (!n) continue;
    const std::int64_t lead = distance(across[rank(*n)], from_goal) >> tuning::LINE_SHIFT;
    ends.push_back({*n, static_cast<std::uint32_t>(std::min<std::int64_t>(lead, tuning::LINE_FAR))});
  }
  std::sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) {
    return a.node != b.node ? a.node < b.node : a.lead < b.lead;
  });
  ends.erase(std::unique(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.node == b.node; }),
             ends.end());
  // The measuring needs more room than the search queue holds; what that
  // queue grew to is given back first, not kept beside it.
  search_.queue_buckets = LegSearch::Queue::Buckets{};
  UnitQueue queue;
  measure_line(search_.nodes, ends, search_.line_units, search_.states, queue);
  forget_moves(search_, g.nodes.size(), g.nodes.size() * AXES);
  search_.line_ready = true;
  search_.taken_since_line = 0;
  ++search_.lines_measured;
}

void ClosedRouter::prepare_line_bound(Point to, bool row) {
  build_pending();
  rebuild_if_dirty();
  const std::optional<std::uint32_t> goal = channels_.lattice_.node_at(to);
  if (!goal) return;
  prepare_bounds();
  prepare_line(*goal, row);
}

bool ClosedRouter::serves(std::uint32_t node) const noexcept {
  if (!search_.line_ready) return false;
  const auto& ends = search_.line_ends;
  const auto end = std::lower_bound(ends.begin(), ends.end(), node,
                                    [](const LegSearch::LineEnd& e, std::uint32_t n) { return e.node < n; });
  return end != ends.end() && end->node == node;
}

}  // namespace tavrendol::router
