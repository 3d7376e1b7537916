// The leg search: route_leg finds the cheapest orthogonal path for one leg
// by A* over the lattice's states (a node entered with a heading), on the
// router's own flat tables (LegSearch), ordered by cost so far plus the
// strongest lower bound of the rest at hand. Small searches run on the axis
// sums and the turns still to take (search_bounds.cpp); a search that grows
// large has the router measure the landmarks (landmarks.cpp) and run again,
// and one still large then a line table (line_table.cpp). When no path
// exists, or the job has searched all it may, the leg falls back to an L.
// Before the tables are prepared, a leg is first searched on the lattice's
// own graph (plain_search.cpp).
// Beside it: the straight-leg shortcut, which needs no search. Placing a
// wire's cost on the runs it uses is in wire_cost.cpp.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/sat.hpp"
#include "router/closed_router.hpp"
#include "router/move_cost.hpp"
#include "router/search_bounds.hpp"
#include "router/search_state.hpp"
#include "router/search_tuning.hpp"

namespace tavrendol::router {

using namespace detail;

namespace {

// The budget of a search that may run until it ends.
constexpr std::uint64_t UNLIMITED = std::numeric_limits<std::uint64_t>::max();

}  // namespace

RoutedLeg ClosedRouter::route_leg(Point from, Point to, std::optional<Heading> heading) {
  if (pending_) {
    // Without both ends as nodes the built lattice could only fall back.
    if (!pending_node(from) || !pending_node(to)) return fallback_leg(from, to, heading);
    build_pending();
  }
  rebuild_if_dirty();
  const Lattice& g = channels_.lattice_;
  std::optional<std::uint32_t> start = g.node_at(from);
  std::optional<std::uint32_t> goal = g.node_at(to);
  // A job that has searched its allowance lays the rest of its legs as
  // fallbacks.
  if (!start || !goal || search_.taken_total >= allowance_) return fallback_leg(from, to, heading);
  if (!search_.bounds_ready && search_.taken_since_line * tuning::PLAIN_SHARE <= g.nodes.size()) {
    // Preparing the tables costs a pass over every node, which the first
    // legs drawn on a large lattice, a few dozen states each, need not pay:
    // they are searched on the lattice itself, and only one that grows
    // large has the tables prepared and is searched again with them. Once
    // such searches have taken a share of the lattice's nodes in states
    // (tuning::PLAIN_SHARE), the tables have been earned. A plain search
    // given all the job has left that gives up was stopped by the allowance.
    const std::uint64_t left = allowance_ - search_.taken_total;
    bool restart = false;
    const std::optional<std::uint32_t> reached =
        plain_search(*start, *goal, heading, std::min(tuning::PLAIN_BUDGET, left), restart);
    if (!restart) {
      if (!reached) return fallback_leg(from, to, heading);
      ++search_.plain_legs;
      return traced_leg(*reached, *start, heading, false);
    }
    if (tuning::PLAIN_BUDGET >= left) return fallback_leg(from, to, heading);
  }
  prepare_bounds();

  // A leg without a heading costs the same walked either way: every move
  // is priced by its run and by the turn at its node, whichever way it is
  // taken, and only a heading prices the first move apart. So such a leg
  // is searched from `to` back to `from` when the line table bounds legs
  // ending at `from` and not those ending at `to`; and one whose search
  // grows large enough to measure a table measures it on the line of
  // `from`, and is searched backwards with it. A search spends its bound's
  // shortfall near its goal all along its way, but near its start only
  // there: and a wire's far end, a pin reached round its own block past the
  // other ends on its line, is where a line table falls short the most.
  // (In the grid job, the long wires that wrap from the last row of adders
  // to the first take a fifth of the states searched from their far end.)
  // Small legs keep their direction, and the path they take.
  const bool either_way = !heading && *start != *goal;
  bool backwards = either_way && serves(*start) && !serves(*goal);
  if (backwards) std::swap(start, goal);

  // The first search that grows large measures the landmarks and runs
  // again with them. Wires placed later only make their bounds looser.
  // A search still large with them measures a line table for its goal
  // (on the goal's row for a leg that travels mostly along y, else on its
  // column), once the searching since the last table has earned it, and
  // runs again. The table serves every later leg that ends at one of its
  // line ends. A search still large with the table measures a new one the
  // same way: wires placed since have made the old one loose, most where
  // they took the cheap ways around the routed area that held it low.
  const bool row = std::llabs(std::int64_t{to.y} - from.y) >= std::llabs(std::int64_t{to.x} - from.x);
  const std::uint64_t table = search_.states.size() - 1;
  // Many small searches earn the landmarks too: once the states they took
  // outnumber the lattice's nodes, the landmarks are measured before the
  // next one, since each of them costs about one pass over the nodes.
  if (!search_.landmarks_ready && search_.taken_since_line > g.nodes.size()) prepare_landmarks();
  std::optional<std::uint32_t> reached;
  bool measured = false;  // a table for this very leg: nothing to gain from another
  for (;;) {
    if (search_.landmarks_ready) choose_landmarks(*start, *goal);
    std::optional<std::uint32_t> lead;
    if (search_.line_ready) {
      const auto& ends = search_.line_ends;
      const auto end = std::lower_bound(ends.begin(), ends.end(), *goal,
                                        [](const LegSearch::LineEnd& e, std::uint32_t n) { return e.node < n; });
      if (end != ends.end() && end->node == *goal) lead = end->lead;
    }
    std::uint64_t budget = UNLIMITED;
    if (!search_.landmarks_ready) {
      budget = tuning::LANDMARK_TRIGGER;
    } else if (!measured) {
      budget = std::max(tuning::LINE_TRIGGER, table - std::min(table, search_.taken_since_line));
    }
    // A search given all the job has left that gives up was stopped by the
    // allowance, not to measure a bound.
    const std::uint64_t left = allowance_ - search_.taken_total;
    const bool given_the_rest = budget >= left;
    bool restart = false;
    reached = search(*start, *goal, heading, lead, std::min(budget, left), restart);
    if (!restart) break;
    if (given_the_rest) return fallback_leg(from, to, heading);
    if (search_.landmarks_ready) {
      if (either_way && !backwards) {
        backwards = true;
        std::swap(start, goal);
      }
      prepare_line(*goal, row);
      measured = true;
    } else {
      prepare_landmarks();
    }
  }
  if (!reached) return fallback_leg(from, to, heading);
  return traced_leg(*reached, *start, heading, backwards);
}

RoutedLeg ClosedRouter::traced_leg(std::uint32_t reached, std::uint32_t start, std::optional<Heading> heading,
                                   bool backwards) {
  const Lattice& g = channels_.lattice_;
  using Slot = LegSearch::StateSlot;
  const auto unheaded = static_cast<std::uint32_t>(g.nodes.size() * MOVED);
  RoutedLeg leg;
  search_.leg_nodes.clear();
  // Back from the goal: each state was reached from the node behind it,
  // at the heading its slot tells.
  for (std::uint32_t state = reached;;) {
    const std::uint32_t node = state == unheaded ? start : state / MOVED;
    search_.leg_nodes.push_back(node);
    leg.points.push_back(g.nodes[node]);
    const Slot& slot = search_.bounds_ready ? search_.states[state] : *search_.plain_states.find(state);
    const std::uint32_t way = slot.mark & Slot::WAY;
    if (way == Slot::NO_PARENT) break;
    const std::uint32_t behind =
        g.other_end(g.edge_towards(node, opposite(static_cast<Heading>(state % MOVED))), node);
    state = way == Slot::FROM_START ? unheaded : behind * MOVED + way;
  }
  if (backwards) {
    // Walked back from `from`, the points run from `from` to `to` already;
    // the leg's heading is that of its last move, into `to`.
    leg.heading = heading_of_move(leg.points[leg.points.size() - 2], leg.points.back());
  } else {
    std::reverse(leg.points.begin(), leg.points.end());
    std::reverse(search_.leg_nodes.begin(), search_.leg_nodes.end());
    leg.heading = reached == unheaded ? heading : std::optional(static_cast<Heading>(reached % MOVED));
  }
  search_.leg_points = leg.points;
  return leg;
}

RoutedLeg route_leg_preferring_straight(ClosedRouter& router, Point from, Point to,
                                        std::optional<Heading> heading) {
  const bool straight = (from.x == to.x) != (from.y == to.y);
  if (straight && !router.is_wire_blocked(from, to) && !router.wire_hugs_block(from, to)) {
    return RoutedLeg{{from, to}, false, heading_of_move(from, to)};
  }
  return router.route_leg(from, to, heading);
}

RoutedLeg fallback_leg(Point from, Point to, std::optional<Heading> heading) {
  RoutedLeg leg;
  leg.points = {from, Point{to.x, from.y}, to};
  leg.fallback = true;
  if (from.y < to.y) {
    leg.heading = Heading::South;
  } else if (to.y < from.y) {
    leg.heading = Heading::North;
  } else if (from.x < to.x) {
    leg.heading = Heading::East;
  } else if (to.x < from.x) {
    leg.heading = Heading::West;
  } else {
    leg.heading = heading;
  }
  return leg;
}

template <class Test>
bool ClosedRouter::any_block_beside(Point from, Point to, bool vertical, std::int32_t by, Test test) const {
  if (pending_) {
    const std::int64_t lo = std::int64_t{vertical ? from.x : from.y} - by;
    const std::int64_t hi = std::int64_t{vertical ? from.x : from.y} + by;
    const Region area = vertical ? Region{base::clamp_i32(lo), base::clamp_i32(hi), std::min(from.y, to.y),
                                          std::max(from.y, to.y)}
                                 : Region{std::min(from.x, to.x), std::max(from.x, to.x), base::clamp_i32(lo),
                                          base::clamp_i32(hi)};
    const std::vector<Block>& near = pending_blocks(area);
    return std::any_of(near.begin(), near.end(), test);
  }
  // The widened lines of the axis index list every block within one step
  // of the line.
  const auto candidates = vertical ? channels_.index_.cols.at(from.x) : channels_.index_.rows.at(from.y);
  return std::any_of(candidates.begin(), candidates.end(), [&](std::uint32_t i) { return test(channels_.blocks_[i]); });
}

bool ClosedRouter::is_wire_blocked(Point from, Point to) const noexcept {
  // A block that can stop the segment lies on its line; a segment that is
  // not horizontal is taken as vertical, as Block::blocks takes it.
  return any_block_beside(from, to, from.y != to.y, 0, [&](const Block& b) { return b.blocks(from, to); });
}

bool ClosedRouter::wire_hugs_block(Point from, Point to) const noexcept {
  if (from.x != to.x && from.y != to.y) return false;
  // A block that hugs the segment has a side within one step of its line.
  return any_block_beside(from, to, from.x == to.x, 1, [&](const Block& b) { return b.hugs_wire(from, to, 1); });
}

bool ClosedRouter::inside_block(Point p) const {
  return any_block_beside(p, p, true, 0, [&](const Block& b) {
    return b.x0 <= p.x && p.x <= b.x1 && b.y0 <= p.y && p.y <= b.y1;
  });
}

ClosedRouter ClosedRouter::deferred(std::unique_ptr<PendingLattice> pending) {
  ClosedRouter router(ChannelLattice({}, WHOLE_SCOPE_REGION, {}));
  router.channels_.update();
  router.pending_ = std::move(pending);
  return router;
}

void ClosedRouter::build_pending() {
  if (!pending_) return;
  const std::shared_ptr<PendingLattice> pending = std::move(pending_);
  const std::vector<KeptCost> kept = std::move(kept_costs_);
  *this = pending->build();
  // Weights add: laid after the lattice's own, in the order they came, they
  // weigh what they would have weighed on it from the start.
  for (const KeptCost& k : kept) add_wire_cost(k.from, k.to, k.amount);
}

bool ClosedRouter::pending_node(Point p) const {
  // The pending lattice keeps a line's pieces where they are until built.
  const std::span<const ChannelSpan> row = pending_->row(p.y);
  return node_on_lines(p, row, pending_->column(p.x));
}

const std::vector<Block>& ClosedRouter::pending_blocks(const Region& area) const {
  pending_scratch_.clear();
  pending_->blocks_near(area, pending_scratch_);
  return pending_scratch_;
}

void ClosedRouter::rebuild_if_dirty() {
  if (!channels_.dirty()) return;
  channels_.update();
  search_.bounds_ready = false;
  // Nothing searched on the old graph earns a bound on the new one.
  search_.taken_since_line = 0;
  search_.leg_points.clear();
  search_.leg_nodes.clear();
}

std::optional<std::uint32_t> ClosedRouter::search(std::uint32_t start, std::uint32_t goal,
                                                  std::optional<Heading> heading,
                                                  std::optional<std::uint32_t> line_lead, std::uint64_t budget,
                                                  bool& restart) {
  restart = false;
  const Lattice& g = channels_.lattice_;
  LegSearch& s = search_;
  using Slot = LegSearch::StateSlot;
  s.generation += Slot::GENERATION;
  if (s.generation == 0) {
    // Wrapped around: marks of old searches could pass for this one's.
    std::fill(s.states.begin(), s.states.end(), Slot{});
    s.generation = Slot::GENERATION;
  }
  const std::uint32_t gen = s.generation;
  // The tables the loop reads, held here: the slots it writes share their
  // element types, and would otherwise have each read again after a write.
  LegSearch::StateSlot* const states = s.states.data();
  const LegSearch::NodeSlot* const nodes = s.nodes.data();
  const Cost* const columns = s.across_columns.data();
  const Cost* const rows = s.across_rows.data();
  const std::uint32_t* const landmark_costs = s.landmark_costs.data();
  const std::size_t landmark_count = s.landmark_count;
  const std::uint32_t* line = line_lead ? s.line_units.data() : nullptr;
  const std::int64_t lead = line_lead.value_or(0);
  // A leg the line table serves is bounded by the table alone: it counts
  // turns and the runs' weights as measured, and is nearly always the
  // highest of the bounds, so reading the landmarks beside it and summing
  // the axes would cost more than the rare state it keeps out of the queue.
  const bool landmarks = line == nullptr && !s.active.empty();
  std::array<LegSearch::Active, tuning::ACTIVE_LANDMARKS> active{};
  if (landmarks) std::copy_n(s.active.begin(), tuning::ACTIVE_LANDMARKS, active.begin());
  const std::uint16_t* turns = turn_table().slice(entering(nodes[goal].ways));
  const LegSearch::NodeSlot goal_slot = nodes[goal];
  const Cost goal_column = columns[goal_slot.column];
  const Cost goal_row = rows[goal_slot.row];
  // Columns and rows are ranks of the distinct xs and ys: they compare as
  // the coordinates do.
  auto bound = [&](std::uint32_t node, std::uint32_t code) __attribute__((always_inline)) {
    if (line != nullptr) {
      // The unheaded start has no entry in the table; it is the first state
      // taken whatever its key, and no move leads back to it, so 0 keeps the
      // keys taken in order.
      if (code == 0) return Cost{};
      constexpr std::int64_t SIXTEENTH = std::int64_t{1} << tuning::LINE_SHIFT;
      return Cost{std::max<std::int64_t>(0, (std::int64_t{line[node * AXES + axis_of(code - 1)]} - lead) * SIXTEENTH)};
    }
    const LegSearch::NodeSlot& at = nodes[node];
    const std::uint32_t sides = sign_index(at.column, goal_slot.column) * 3 + sign_index(at.row, goal_slot.row);
    const std::int64_t turning = costs::TURN.raw * turns[TurnTable::slot(0, code, at.ways, sides)];
    // Along the axes, and by the landmarks that bound the start best.
    std::int64_t rest =
        saturating_add(Cost{distance(columns[at.column], goal_column)}, Cost{distance(rows[at.row], goal_row)}).raw;
    if (landmarks) {
      const std::uint32_t* costs = landmark_costs + node * landmark_count;
      std::uint32_t widest = 0;
      for (const LegSearch::Active& l : active) {
        const std::uint32_t a = costs[l.landmark];
        const std::uint32_t apart = a >= l.to_goal ? a - l.to_goal : l.to_goal - a;
        widest = std::max(widest, a == tuning::LANDMARK_UNREACHED ? 0 : apart);
      }
      rest = std::max(rest, std::int64_t{widest} << tuning::LANDMARK_SHIFT);
    }
    return saturating_add(Cost{rest}, Cost{turning});
  };
  LegSearch::Queue queue(s.queue_buckets);
  const auto unheaded = static_cast<std::uint32_t>(g.nodes.size() * MOVED);
  const std::uint32_t first = heading ? start * MOVED + static_cast<std::uint32_t>(*heading) : unheaded;
  states[first].reach(gen, Slot::NO_PARENT, Cost{});
  queue.push({bound(start, heading_code(heading)), first});

  // The bound is consistent (no move costs less than the bound drops along
  // it), so a state is final when first taken from the queue, later entries
  // of it are stale, and the first goal state taken is the cheapest.
  //
  // A move that doubles back costs at least a reversal, and is almost never
  // taken; what it pays beyond that, the crossing runs' weight, is read
  // from the lattice's edges, far apart in memory. So it is queued at the
  // least it can cost, and priced when that entry is taken: if it then
  // costs more, it is queued again at its price, which keeps the order of
  // the keys taken, and the state is final only when taken at that price.
  std::uint64_t taken = 0;
  while (!queue.empty()) {
    const LegSearch::Queued top = queue.pop();
    LegSearch::StateSlot& taken_slot = states[top.state];
    if (taken_slot.taken(gen)) continue;  // superseded
    if (top.reversing != LegSearch::Queued::NO_STATE) {
      // The state top.reversing was taken, at its final cost.
      const std::uint32_t back = top.reversing / MOVED;
      const auto d = static_cast<Heading>(top.state % MOVED);
      const Cost cost = saturating_add(
          states[top.reversing].best(),
          saturating_add(Cost{step_towards(s.nodes, back, d)}, turn_price(g, back, opposite(d), d)));
      if (taken_slot.priced(gen) && !(cost < taken_slot.best())) continue;
      taken_slot.reach(gen, top.reversing % MOVED, cost);
      queue.push({saturating_add(cost, bound(top.state / MOVED, heading_code(d))), top.state});
      continue;
    }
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
    // The moves of ChannelLattice::successors. A move straight on pays no
    // turn, nor does any move from the start without a heading; one back
    // the way the state came is priced when taken (above).
    const Leaving leaving = Leaving::from(top.state, unheaded);
    const LegSearch::NodeSlot& here = nodes[node];
    const std::uint32_t ways = here.ways;
    auto has = [ways](Heading d) { return (ways >> static_cast<std::uint32_t>(d) & 1) != 0; };
    // The neighbours first, so that the memory of their states and bounds
    // is on its way while the moves are priced.
    auto fetch = [&](std::uint32_t to) __attribute__((always_inline)) {
      __builtin_prefetch(&states[to * MOVED]);
      if (landmarks) __builtin_prefetch(landmark_costs + to * landmark_count);
      if (line != nullptr) __builtin_prefetch(line + to * AXES);
      __builtin_prefetch(&nodes[to]);
    };
    if (has(Heading::West)) fetch(here.west);
    if (has(Heading::East)) fetch(here.east);
    if (has(Heading::North)) fetch(node - 1);
    if (has(Heading::South)) fetch(node + 1);
    // The move towards d, to the node `to`, with its step cost before any
    // turn; the heading is fixed at compile time, so each move is priced
    // without asking which one it is.
    auto move = [&](auto towards, std::uint32_t to, std::int64_t step) __attribute__((always_inline)) {
      constexpr Heading d = decltype(towards)::value;
      constexpr auto code = static_cast<std::uint32_t>(d);
      const std::uint32_t next = to * MOVED + code;
      LegSearch::StateSlot& slot = states[next];
      const bool back = code == leaving.reversing;
      const Cost cost = saturating_add(reached, saturating_add(Cost{step}, Cost{leaving.turning(code)}));
      // Priced in this search already, and no dearer.
      if (slot.priced(gen) && !(cost < slot.best())) return;
      // Doubling back is queued at the least it can cost, unpriced.
      if (!back) slot.reach(gen, leaving.way, cost);
      const std::uint32_t from = back ? top.state : LegSearch::Queued::NO_STATE;
      queue.push({saturating_add(cost, bound(to, code + 1)), next, from});
    };
    // In EDGE_ORDER, which orders the moves of equal keys. The west and
    // north edges' prices are kept at their far ends.
    static_assert(EDGE_ORDER[0] == Heading::West && EDGE_ORDER[1] == Heading::East &&
                  EDGE_ORDER[2] == Heading::North && EDGE_ORDER[3] == Heading::South);
    using West = std::integral_constant<Heading, Heading::West>;
    using East = std::integral_constant<Heading, Heading::East>;
    using North = std::integral_constant<Heading, Heading::North>;
    using South = std::integral_constant<Heading, Heading::South>;
    if (has(Heading::West)) move(West{}, here.west, nodes[here.west].east_step);
    if (has(Heading::East)) move(East{}, here.east, here.east_step);
    if (has(Heading::North)) move(North{}, node - 1, nodes[node - 1].south_step);
    if (has(Heading::South)) move(South{}, node + 1, here.south_step);
  }
  s.took(taken);
  return std::nullopt;
}

}  // namespace tavrendol::router
