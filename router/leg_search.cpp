#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/resident.hpp"
#include "router/closed_router.hpp"
#include "router/unit_queue.hpp"

namespace tavrendol::router {

namespace {

constexpr std::uint32_t NONE = 0xFFFFFFFFu;
constexpr std::uint32_t HEADINGS = 5;  // no heading, then the four

// Search states are numbered node × 4 + heading for a node entered by a
// move; only the start can be without a heading, in the one slot after
// them all.
constexpr std::uint32_t MOVED = 4;
// No heading: matches none of the four.
constexpr std::uint32_t NO_WAY = MOVED;

std::uint32_t heading_code(std::optional<Heading> h) noexcept {
  return h ? 1 + static_cast<std::uint32_t>(*h) : 0;
}

// A weight as the search prices it. Weights only grow in this system's use;
// a negative one (from a negative wire amount or seed cost) counts as zero,
// so that no move is cheaper than its length and the search stays finite.
std::int64_t priced_weight(Cost w) noexcept { return std::max<std::int64_t>(w.raw, 0); }

// L × v computed in 64-bit floating point, then saturated.
std::int64_t times_length(std::int64_t length, std::int64_t v) noexcept {
  return base::sat_i64(static_cast<double>(length) * static_cast<double>(v));
}

// What a move along an edge costs before any turn.
std::int64_t step_cost(const Lattice& g, std::uint32_t e) noexcept {
  const Point p = g.nodes[g.edges[e].a];
  const Point q = g.nodes[g.edges[e].b];
  const std::int64_t length = std::llabs(std::int64_t{q.x} - p.x) + std::llabs(std::int64_t{q.y} - p.y);
  return saturating_add(Cost{times_length(length, costs::STEP.raw)},
                        Cost{times_length(length, priced_weight(g.edges[e].weight))})
      .raw;
}

// The larger weight of the node's two edges along one axis when it has both,
// else 0: what doubling back across that axis adds.
std::int64_t crossing_weight(const Lattice& g, std::uint32_t node, Heading a, Heading b) noexcept {
  const std::uint32_t ea = g.edge_towards(node, a);
  const std::uint32_t eb = g.edge_towards(node, b);
  if (ea == NO_EDGE || eb == NO_EDGE) return 0;
  return std::max(priced_weight(g.edges[ea].weight), priced_weight(g.edges[eb].weight));
}

// What a move towards `d` adds for changing direction at `node`, arriving
// there along `heading`.
Cost turn_price(const Lattice& g, std::uint32_t node, std::optional<Heading> heading, Heading d) noexcept {
  if (!heading || d == *heading) return Cost{};
  if (d != opposite(*heading)) return costs::TURN;
  // Doubling back across a node where runs cross: the reversal also pays
  // the dearer of the crossing runs' weights.
  const bool vertical = *heading == Heading::North || *heading == Heading::South;
  return saturating_add(costs::REVERSAL, Cost{vertical ? crossing_weight(g, node, Heading::East, Heading::West)
                                                       : crossing_weight(g, node, Heading::North, Heading::South)});
}

}  // namespace

const char* heading_name(Heading h) noexcept {
  switch (h) {
    case Heading::North: return "North";
    case Heading::South: return "South";
    case Heading::East: return "East";
    case Heading::West: return "West";
  }
  return "?";
}

std::size_t ChannelLattice::successors(SearchState state, std::span<Move, 4> out) const noexcept {
  const Lattice& g = lattice_;
  std::size_t count = 0;
  // An edge towards h leads to a node lying that way: the move's heading is
  // the direction of the edge.
  for (Heading h : EDGE_ORDER) {
    const std::uint32_t edge = g.edge_towards(state.node, h);
    if (edge == NO_EDGE) continue;
    const Cost step = saturating_add(Cost{step_cost(g, edge)}, turn_price(g, state.node, state.heading, h));
    out[count++] = Move{SearchState{g.other_end(edge, state.node), h}, step};
  }
  return count;
}

std::vector<Move> ChannelLattice::successors(SearchState state) const {
  std::array<Move, 4> buffer;
  const std::size_t n = successors(state, std::span<Move, 4>(buffer));
  return std::vector<Move>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
}

// ---------------------------------------------------------------------------
// Lower bounds. Along x, a path from a node to the goal crosses every gap
// between consecutive distinct node columns in between, each on some
// horizontal edge; the cheapest edge over a gap bounds that gap's share.
// Likewise along y. A weight is counted only while L × w is exact in double
// precision, so the bound never exceeds what the moves are priced at.

namespace {

constexpr std::int64_t EXACT_IN_DOUBLE = std::int64_t{1} << 53;

// What a run's weight counts for over the gaps it spans: its priced weight,
// or nothing where L × w would not be exact.
std::int64_t counted_weight(Cost weight, std::int64_t length) noexcept {
  const std::int64_t w = priced_weight(weight);
  return w != 0 && w >= EXACT_IN_DOUBLE / length ? 0 : w;
}

// The sums over the gaps from `first` on.
void sum_across(const detail::LegSearch::AxisGaps& gaps, std::size_t first, std::vector<Cost>& across) {
  for (std::size_t k = first; k < gaps.width.size(); ++k) {
    // gap × 2^24 < 2^57 and gap × w < 2^53: both exact.
    const Cost share{gaps.width[k] * costs::STEP.raw + gaps.width[k] * gaps.cheapest[k]};
    across[k + 1] = saturating_add(across[k], share);
  }
}

// The distinct ys of the nodes, ascending, and each node's place among them,
// by counting, where the ys lie close together: the least and the greatest
// (the ends of runs on the region's rim, far off) aside, the rest span few
// more rows than there are nodes. Two passes over the nodes and one over
// those rows, instead of sorting every node's y and searching each one.
// False, with nothing written, where they spread further.
template <class Place>
bool rank_by_counting(const Lattice& g, std::vector<std::int32_t>& distinct, Place&& place) {
  if (g.nodes.empty()) return true;
  std::int32_t least = g.nodes.front().y;
  std::int32_t greatest = least;
  for (const Point& p : g.nodes) {
    least = std::min(least, p.y);
    greatest = std::max(greatest, p.y);
  }
  std::int64_t inner_least = std::numeric_limits<std::int64_t>::max();
  std::int64_t inner_greatest = std::numeric_limits<std::int64_t>::min();
  for (const Point& p : g.nodes) {
    if (p.y == least || p.y == greatest) continue;
    inner_least = std::min<std::int64_t>(inner_least, p.y);
    inner_greatest = std::max<std::int64_t>(inner_greatest, p.y);
  }
  const std::uint64_t rows =
      inner_least > inner_greatest ? 0 : static_cast<std::uint64_t>(inner_greatest - inner_least) + 1;
  if (rows > 4 * g.nodes.size() + 4096) return false;
  // Per row of the inner span: first whether a node lies on it, then its
  // place; the least y takes place 0.
  std::vector<std::uint32_t> rank(rows, 0);
  for (const Point& p : g.nodes) {
    if (p.y != least && p.y != greatest) rank[static_cast<std::size_t>(p.y - inner_least)] = 1;
  }
  distinct.clear();
  distinct.push_back(least);
  for (std::size_t k = 0; k < rows; ++k) {
    if (rank[k] == 0) continue;
    rank[k] = static_cast<std::uint32_t>(distinct.size());
    distinct.push_back(static_cast<std::int32_t>(inner_least + static_cast<std::int64_t>(k)));
  }
  if (greatest != least) distinct.push_back(greatest);
  const auto last = static_cast<std::uint32_t>(distinct.size() - 1);
  for (std::size_t n = 0; n < g.nodes.size(); ++n) {
    const std::int32_t y = g.nodes[n].y;
    place(n, y == least ? 0 : y == greatest ? last : rank[static_cast<std::size_t>(y - inner_least)]);
  }
  return true;
}

// Writes each node's place among the distinct xs (or ys) into its slot's
// column (or row).
void axis_bounds(const Lattice& g, bool horizontal, std::span<detail::LegSearch::NodeSlot> slots,
                 detail::LegSearch::AxisGaps& out, std::vector<Cost>& across) {
  auto place = [&](std::size_t n, std::uint32_t rank) {
    if (horizontal) {
      slots[n].column = rank;
    } else {
      assert(rank < (1u << 28));
      slots[n].row = rank;
    }
  };
  auto index_of = [&](std::size_t n) -> std::uint32_t { return horizontal ? slots[n].column : slots[n].row; };
  std::vector<std::int32_t> distinct;
  if (horizontal) {
    // The nodes come column by column: the lattice lists the distinct xs.
    distinct = g.columns;
    for (std::size_t k = 0; k < distinct.size(); ++k) {
      for (std::uint32_t n = g.column_starts[k]; n < g.column_starts[k + 1]; ++n) {
        place(n, static_cast<std::uint32_t>(k));
      }
    }
  } else if (!rank_by_counting(g, distinct, place)) {
    distinct.resize(g.nodes.size());
    for (std::size_t n = 0; n < g.nodes.size(); ++n) distinct[n] = g.nodes[n].y;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (std::size_t n = 0; n < g.nodes.size(); ++n) {
      place(n, static_cast<std::uint32_t>(std::lower_bound(distinct.begin(), distinct.end(), g.nodes[n].y) -
                                          distinct.begin()));
    }
  }
  const std::size_t gaps = distinct.empty() ? 0 : distinct.size() - 1;
  constexpr std::int64_t UNCOVERED = std::numeric_limits<std::int64_t>::max();
  out.cheapest.assign(gaps, UNCOVERED);
  for (const Edge& e : g.edges) {
    const Point a = g.nodes[e.a];
    const Point b = g.nodes[e.b];
    if ((a.y == b.y) != horizontal) continue;
    const std::int64_t length = horizontal ? std::int64_t{b.x} - a.x : std::int64_t{b.y} - a.y;
    const std::int64_t w = counted_weight(e.weight, length);
    for (std::uint32_t k = index_of(e.a); k < index_of(e.b); ++k) out.cheapest[k] = std::min(out.cheapest[k], w);
  }
  out.width.resize(gaps);
  for (std::size_t k = 0; k < gaps; ++k) {
    out.width[k] = std::int64_t{distinct[k + 1]} - distinct[k];
    if (out.cheapest[k] == UNCOVERED) out.cheapest[k] = 0;
  }
  across.assign(distinct.size(), Cost{});
  sum_across(out, 0, across);
}

std::int64_t distance(Cost a, Cost b) noexcept {
  return a.raw >= b.raw ? a.raw - b.raw : b.raw - a.raw;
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

constexpr std::int64_t REVERSAL_TURNS = costs::REVERSAL.raw / costs::TURN.raw;
static_assert(REVERSAL_TURNS * costs::TURN.raw == costs::REVERSAL.raw);

class TurnTable {
 public:
  TurnTable() {
    for (std::uint32_t enter = 0; enter < 16; ++enter) {
      for (std::uint32_t code = 0; code < HEADINGS; ++code) {
        for (std::uint32_t ways = 0; ways < 16; ++ways) fill(enter, code, ways);
      }
    }
  }

  // sides: (sign of dx + 1) × 3 + (sign of dy + 1), dx and dy from the node
  // to the goal.
  static std::size_t slot(std::uint32_t enter, std::uint32_t code, std::uint32_t ways, std::uint32_t sides) noexcept {
    return ((enter * HEADINGS + code) * 16 + ways) * 9 + sides;
  }
  const std::uint16_t* slice(std::uint32_t enter) const noexcept { return &turns_[slot(enter, 0, 0, 0)]; }

 private:
  static constexpr std::uint16_t UNBOUNDED = 0xFFFF;

  // Chains of directions as (last direction, set of directions used), each
  // at its cheapest price, grown one run at a time.
  void fill(std::uint32_t enter, std::uint32_t code, std::uint32_t ways) {
    std::array<std::array<std::uint16_t, 16>, 4> best;
    for (auto& row : best) row.fill(UNBOUNDED);
    auto price = [](std::uint32_t from, std::uint32_t to) -> std::uint16_t {
      return opposite(static_cast<Heading>(from)) == static_cast<Heading>(to) ? REVERSAL_TURNS : 1;
    };
    for (std::uint32_t d = 0; d < 4; ++d) {
      if ((ways >> d & 1) == 0) continue;
      best[d][1u << d] = code == 0 || code - 1 == d ? 0 : price(code - 1, d);
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (std::uint32_t last = 0; last < 4; ++last) {
        for (std::uint32_t used = 0; used < 16; ++used) {
          if (best[last][used] == UNBOUNDED) continue;
          for (std::uint32_t d = 0; d < 4; ++d) {
            if (d == last) continue;
            const auto p = static_cast<std::uint16_t>(best[last][used] + price(last, d));
            std::uint16_t& slot = best[d][used | 1u << d];
            if (p < slot) {
              slot = p;
              changed = true;
            }
          }
        }
      }
    }
    auto uses = [](std::uint32_t used, Heading h) { return (used >> static_cast<std::uint32_t>(h) & 1) != 0; };
    for (std::uint32_t sx = 0; sx < 3; ++sx) {
      for (std::uint32_t sy = 0; sy < 3; ++sy) {
        std::uint16_t least = UNBOUNDED;
        for (std::uint32_t last = 0; last < 4; ++last) {
          if ((enter >> last & 1) == 0) continue;
          for (std::uint32_t used = 0; used < 16; ++used) {
            const bool east = uses(used, Heading::East);
            const bool west = uses(used, Heading::West);
            const bool south = uses(used, Heading::South);
            const bool north = uses(used, Heading::North);
            const bool x_met = sx == 2 ? east : sx == 0 ? west : east == west;
            const bool y_met = sy == 2 ? south : sy == 0 ? north : south == north;
            if (x_met && y_met) least = std::min(least, best[last][used]);
          }
        }
        // On the goal itself nothing is left to take; where no chain fits
        // the goal cannot be reached, and any bound will do.
        if ((sx == 1 && sy == 1) || least == UNBOUNDED) least = 0;
        turns_[slot(enter, code, ways, sx * 3 + sy)] = least;
      }
    }
  }

  std::array<std::uint16_t, 16 * HEADINGS * 16 * 9> turns_{};
};

const TurnTable& turn_table() {
  static const TurnTable table;
  return table;
}

std::uint32_t sign_index(std::uint32_t from, std::uint32_t to) noexcept {
  return from < to ? 2 : from > to ? 0 : 1;
}

}  // namespace

namespace {

// Landmarks: the least step cost from a landmark L to every node. For any
// nodes n and g, the rest from n to g costs at least |d(L, g) − d(L, n)|; and
// since wires only make runs dearer, costs measured earlier still bound.
//
// The landmarks stand around the rim of the routed area, where the bound is
// tightest for the long legs that cross it; a search asks only the few that
// bound its own start best.

constexpr std::int64_t UNREACHED = std::numeric_limits<std::int64_t>::max();
// Landmark costs are kept in sixteenths of a unit, in 32 bits: half the
// room of raw costs, and measured with the small queue of the line table.
// The cap reads "at least this much".
constexpr int LANDMARK_SHIFT = 20;
static_assert(costs::STEP.raw >> LANDMARK_SHIFT == 16);
constexpr std::uint32_t LANDMARK_UNREACHED = 0xFFFFFFFFu;
constexpr std::uint32_t LANDMARK_CAP = LANDMARK_UNREACHED - 1;
// States a search takes from its queue before the router measures its
// landmarks and starts again.
constexpr std::uint64_t LANDMARK_TRIGGER = 2000;
constexpr std::uint64_t UNLIMITED = std::numeric_limits<std::uint64_t>::max();
// Landmarks per side of the rim, evenly spaced along it, and how many of
// them one search asks. Corners make poor landmarks for the grid job: its
// long legs run along rows and columns, and the cost from the middle of a
// side they cross bounds them better. One amid each side bounds its searches
// better than those four together with the corners did, at half the
// measuring and half the room per node.
constexpr int LANDMARKS_PER_SIDE = 1;
constexpr std::size_t ACTIVE_LANDMARKS = 4;

// States a landmark-bounded search takes from its queue, at the least,
// before the router measures a line table for its goal and starts again.
constexpr std::uint64_t LINE_TRIGGER = 20000;
// The line table counts sixteenths of a unit, as the landmarks do. Its cap
// reads "at least this much", also where no line end can be reached.
constexpr int LINE_SHIFT = LANDMARK_SHIFT;
constexpr std::uint32_t LINE_FAR = 0xFFFFFFFFu;
// The line table's states per node: entered moving along y (north or
// south), then along x (east or west). Headings are numbered so that a
// heading's axis is its number halved.
constexpr std::uint32_t AXES = 2;
constexpr std::uint32_t axis_of(std::uint32_t heading) noexcept { return heading / 2; }
static_assert(axis_of(static_cast<std::uint32_t>(Heading::North)) == 0 &&
              axis_of(static_cast<std::uint32_t>(Heading::South)) == 0 &&
              axis_of(static_cast<std::uint32_t>(Heading::East)) == 1 &&
              axis_of(static_cast<std::uint32_t>(Heading::West)) == 1);
// A move's price in the measuring passes, held at this many sixteenths so
// that it takes 16 bits: the dearer moves are the runs out to the region's
// rim, which the legs that the passes bound have no reason to take, and a
// move priced lower only makes the bound lower.
constexpr std::uint32_t MOVE_PRICE_CAP = 0xFFFF;

std::uint16_t move_price(std::int64_t raw) noexcept {
  return static_cast<std::uint16_t>(std::min<std::int64_t>(raw >> LINE_SHIFT, MOVE_PRICE_CAP));
}

// The node at the far end of n's edge towards h; n has an edge that way.
std::uint32_t neighbour(std::span<const detail::LegSearch::NodeSlot> nodes, std::uint32_t n, Heading h) noexcept {
  switch (h) {
    case Heading::North: return n - 1;
    case Heading::South: return n + 1;
    case Heading::East: return nodes[n].east;
    case Heading::West: return nodes[n].west;
  }
  return NONE;
}

// What a move from node n towards h costs before any turn; n has an edge
// that way. The west and north edges are the east and south edges of the
// nodes at their far ends.
std::int64_t step_towards(std::span<const detail::LegSearch::NodeSlot> nodes, std::uint32_t n, Heading h) noexcept {
  switch (h) {
    case Heading::North: return nodes[n - 1].south_step;
    case Heading::South: return nodes[n].south_step;
    case Heading::East: return nodes[n].east_step;
    case Heading::West: return nodes[nodes[n].west].east_step;
  }
  return 0;
}

// A node's moves for the measuring passes, in one 16-byte slot: the nodes
// at the far ends of its west and east edges, whether it has a north and a
// south edge, and, in sixteenths, rounded down and held at MOVE_PRICE_CAP,
// the step cost of its edge towards each heading. A node's north and south
// neighbours need no room: nodes are numbered column by column, top down,
// and an edge joins two neighbouring ends of a column, so they are the
// nodes just before and just after it. One read serves a node, where the
// lattice's own tables take several scattered reads per move. (In the line
// measuring, a state entered by moving d sits at the far end of the node's
// edge towards the opposite of d.)
//
// The moves are kept in the memory of the search's state slots while a
// pass runs, and so are the links of the pass's queue after them: the
// search is idle then, and tables of their own beside the pass's tables
// would raise the router's peak memory. The slots are forgotten afterwards
// (forget_moves).
class Moves {
 public:
  // Contract: `slots` holds at least 16 bytes per node.
  Moves(std::span<const detail::LegSearch::NodeSlot> nodes, std::span<detail::LegSearch::StateSlot> slots)
      : memory_(reinterpret_cast<std::byte*>(slots.data())), nodes_(nodes.size()) {
    assert(slots.size_bytes() >= nodes.size() * sizeof(Slot));
    // A node's east and south steps are 0 without those edges, and a move
    // costs at least a unit: the step of the node just before it is its
    // north step exactly when it has a north edge, as that node's south
    // edge can lead only here.
    std::int64_t north_step = 0;
    for (std::uint32_t n = 0; n < nodes.size(); ++n) {
      const detail::LegSearch::NodeSlot& at = nodes[n];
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
  static_assert(sizeof(Slot) == 16);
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
std::span<std::byte> queue_room(std::span<detail::LegSearch::StateSlot> slots, std::size_t nodes, std::size_t states) {
  const std::span<std::byte> room = std::as_writable_bytes(slots).subspan(nodes * 16);
  assert(room.size() >= states * UnitQueue::LINK_BYTES);
  return room.first(states * UnitQueue::LINK_BYTES);
}

// The slots that held a measuring pass's moves and its queue's links for
// `states` states made unseen again; the rest still hold states of earlier
// generations, which later searches take as unseen.
void forget_moves(detail::LegSearch& s, std::size_t nodes, std::size_t states) {
  constexpr std::size_t SLOT = sizeof(detail::LegSearch::StateSlot);
  const std::size_t bytes = nodes * 16 + states * UnitQueue::LINK_BYTES;
  std::fill_n(s.states.begin(), (bytes + SLOT - 1) / SLOT, detail::LegSearch::StateSlot{});
}

// The unit of a cost in sixteenths: the measuring passes' queues order
// their states by whole units only.
constexpr std::uint32_t whole_unit(std::uint32_t sixteenths) noexcept { return sixteenths >> 4; }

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
void measure_line(std::span<const detail::LegSearch::NodeSlot> nodes,
                  std::span<const detail::LegSearch::LineEnd> ends, std::vector<std::uint32_t>& units,
                  std::span<detail::LegSearch::StateSlot> slots, UnitQueue& queue) {
  const Moves moves(nodes, slots);
  base::assign_resident(units, nodes.size() * AXES, LINE_FAR);
  queue.clear(queue_room(slots, nodes.size(), nodes.size() * AXES));
  for (const detail::LegSearch::LineEnd& e : ends) {
    for (std::uint32_t a = 0; a < AXES; ++a) {
      std::uint32_t& slot = units[e.node * AXES + a];
      if (e.lead >= slot) continue;
      slot = e.lead;
      queue.push_new(whole_unit(e.lead), e.node * AXES + a);
    }
  }
  constexpr std::uint32_t TURN_UNITS = costs::TURN.raw >> LINE_SHIFT;
  static_assert(std::int64_t{TURN_UNITS} << LINE_SHIFT == costs::TURN.raw);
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
        if (held == LINE_FAR) {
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

// Writes the costs from `source` into `out`, by node, in landmark units:
// each edge's step cost rounded down, sums held at LANDMARK_CAP. Rounded
// down, the costs are those of a lattice no dearer than the real one, so
// their differences still bound the rest; held at a cap they change by no
// more than before along any move, so they still bound it consistently.
void costs_from(const Moves& moves, std::uint32_t source, std::vector<std::uint32_t>& out, UnitQueue& queue,
                std::span<std::byte> room) {
  base::assign_resident(out, moves.nodes(), LANDMARK_UNREACHED);
  queue.clear(room);
  out[source] = 0;
  queue.push_new(0, source);
  while (!queue.empty()) {
    const std::uint32_t node = queue.pop();
    const std::uint32_t key = out[node];
    if (whole_unit(key) != queue.unit()) continue;  // superseded
    moves.each(node, [&](std::uint32_t other, std::uint32_t price) {
      const auto next = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{key} + price, LANDMARK_CAP));
      const std::uint32_t held = out[other];
      if (next >= held) return;
      out[other] = next;
      // One that held LANDMARK_UNREACHED was never queued.
      if (held == LANDMARK_UNREACHED) {
        queue.push_new(whole_unit(next), other);
      } else {
        queue.push(whole_unit(next), other);
      }
      // Its moves are read when it is taken: asked for now, they arrive
      // while the queue works through the nodes before it.
      __builtin_prefetch(moves.at(other));
    });
  }
}

// The nodes nearest evenly spaced points along the sides of the box of the
// lattice's nodes, the first in node order where several are as near; the
// ends of runs on the region's rim are left out, as they lie far beyond
// anything routed. Nodes come column by column, top down, and a column's
// nodes on the rim are its first and last: the box and the nearest nodes are
// found column by column, each column's nearest to a point by halving.
std::vector<std::uint32_t> pick_landmarks(const Lattice& g, Region region) {
  std::vector<std::uint32_t> out;
  if (g.nodes.empty()) return out;
  // The nodes of column k off the rim: [first, last).
  auto inner = [&](std::size_t k) -> std::pair<std::uint32_t, std::uint32_t> {
    if (g.columns[k] == region.x0 || g.columns[k] == region.x1) return {0, 0};
    std::uint32_t first = g.column_starts[k];
    std::uint32_t last = g.column_starts[k + 1];
    if (first < last && g.nodes[first].y == region.y0) ++first;
    if (first < last && g.nodes[last - 1].y == region.y1) --last;
    return {first, last};
  };
  std::int64_t x0 = UNREACHED, y0 = UNREACHED, x1 = -UNREACHED, y1 = -UNREACHED;
  for (std::size_t k = 0; k < g.columns.size(); ++k) {
    const auto [first, last] = inner(k);
    if (first == last) continue;
    x0 = std::min<std::int64_t>(x0, g.columns[k]);
    x1 = std::max<std::int64_t>(x1, g.columns[k]);
    y0 = std::min<std::int64_t>(y0, g.nodes[first].y);
    y1 = std::max<std::int64_t>(y1, g.nodes[last - 1].y);
  }
  if (x0 > x1) return out;
  std::vector<std::pair<std::int64_t, std::int64_t>> targets;
  for (int k = 1; k <= LANDMARKS_PER_SIDE; ++k) {
    const std::int64_t mx = x0 + (x1 - x0) * k / (LANDMARKS_PER_SIDE + 1);
    const std::int64_t my = y0 + (y1 - y0) * k / (LANDMARKS_PER_SIDE + 1);
    targets.insert(targets.end(), {{mx, y0}, {mx, y1}, {x0, my}, {x1, my}});
  }
  std::vector<std::uint32_t> best(targets.size(), NONE);
  std::vector<std::int64_t> best_distance(targets.size(), UNREACHED);
  for (std::size_t k = 0; k < g.columns.size(); ++k) {
    const auto [first, last] = inner(k);
    if (first == last) continue;
    const auto begin = g.nodes.begin() + first;
    const auto end = g.nodes.begin() + last;
    for (std::size_t t = 0; t < targets.size(); ++t) {
      const auto [tx, ty] = targets[t];
      // Along the column the nearest lies at the first y from ty on, or
      // just before it: that one where both are as near.
      auto at = std::lower_bound(begin, end, ty, [](const Point& p, std::int64_t y) { return p.y < y; });
      if (at == end || (at != begin && ty - (at - 1)->y <= at->y - ty)) --at;
      const std::int64_t d = std::llabs(g.columns[k] - tx) + std::llabs(at->y - ty);
      if (d < best_distance[t]) {
        best_distance[t] = d;
        best[t] = static_cast<std::uint32_t>(at - g.nodes.begin());
      }
    }
  }
  for (const std::uint32_t n : best) {
    if (n != NONE && std::find(out.begin(), out.end(), n) == out.end()) out.push_back(n);
  }
  return out;
}

}  // namespace

void ClosedRouter::prepare_bounds() {
  if (search_.bounds_ready) return;
  const Lattice& g = channels_.lattice_;
  base::assign_resident(search_.nodes, g.nodes.size(), detail::LegSearch::NodeSlot{});
  axis_bounds(g, true, search_.nodes, search_.column_gaps, search_.across_columns);
  axis_bounds(g, false, search_.nodes, search_.row_gaps, search_.across_rows);
  for (std::uint32_t n = 0; n < g.nodes.size(); ++n) {
    detail::LegSearch::NodeSlot& slot = search_.nodes[n];
    const std::array<std::uint32_t, 4>& link = g.links[n];
    auto has = [&](Heading h) { return link[static_cast<std::size_t>(h)] != NO_EDGE; };
    std::uint32_t ways = 0;
    for (std::uint32_t h = 0; h < 4; ++h) ways |= std::uint32_t{link[h] != NO_EDGE} << h;
    assert(!has(Heading::North) || g.other_end(g.edge_towards(n, Heading::North), n) == n - 1);
    assert(!has(Heading::South) || g.other_end(g.edge_towards(n, Heading::South), n) == n + 1);
    slot.ways = ways;
    slot.west = has(Heading::West) ? g.other_end(g.edge_towards(n, Heading::West), n) : NONE;
    slot.east = has(Heading::East) ? g.other_end(g.edge_towards(n, Heading::East), n) : NONE;
    slot.east_step = has(Heading::East) ? step_cost(g, g.edge_towards(n, Heading::East)) : 0;
    slot.south_step = has(Heading::South) ? step_cost(g, g.edge_towards(n, Heading::South)) : 0;
  }
  base::assign_resident(search_.states, g.nodes.size() * MOVED + 1, detail::LegSearch::StateSlot{});
  search_.generation = 0;
  forget_measured_bounds();
  search_.bounds_ready = true;
}

void ClosedRouter::forget_measured_bounds() {
  search_.landmark_count = 0;
  search_.landmark_costs.clear();
  search_.active.clear();
  search_.landmarks_ready = false;
  search_.line_units.clear();
  search_.line_ends.clear();
  search_.line_ready = false;
  search_.taken_since_line = 0;
}

void ClosedRouter::lower_axis_bounds(std::uint32_t edge) {
  const Lattice& g = channels_.lattice_;
  const Edge& e = g.edges[edge];
  const Point a = g.nodes[e.a];
  const Point b = g.nodes[e.b];
  const bool horizontal = a.y == b.y;
  const detail::LegSearch::NodeSlot& from = search_.nodes[e.a];
  const detail::LegSearch::NodeSlot& to = search_.nodes[e.b];
  detail::LegSearch::AxisGaps& gaps = horizontal ? search_.column_gaps : search_.row_gaps;
  const std::int64_t w = counted_weight(e.weight, horizontal ? std::int64_t{b.x} - a.x : std::int64_t{b.y} - a.y);
  const std::uint32_t first = horizontal ? from.column : from.row;
  const std::uint32_t last = horizontal ? to.column : to.row;
  bool lowered = false;
  for (std::uint32_t k = first; k < last; ++k) {
    if (w >= gaps.cheapest[k]) continue;
    gaps.cheapest[k] = w;
    lowered = true;
  }
  if (lowered) sum_across(gaps, first, horizontal ? search_.across_columns : search_.across_rows);
}

void ClosedRouter::prepare_landmarks() {
  rebuild_if_dirty();
  prepare_bounds();
  const Lattice& g = channels_.lattice_;
  search_.active.clear();
  const std::vector<std::uint32_t> landmarks = pick_landmarks(g, channels_.region());
  search_.landmark_count = landmarks.size();
  base::assign_resident(search_.landmark_costs, g.nodes.size() * landmarks.size(), LANDMARK_UNREACHED);
  // Measured one landmark at a time into a flat row, then interleaved, so
  // that the measuring walks memory in order.
  std::vector<std::uint32_t> row;
  UnitQueue queue;
  const Moves moves(search_.nodes, search_.states);
  for (std::size_t l = 0; l < landmarks.size(); ++l) {
    costs_from(moves, landmarks[l], row, queue, queue_room(search_.states, g.nodes.size(), g.nodes.size()));
    for (std::size_t n = 0; n < row.size(); ++n) search_.landmark_costs[n * landmarks.size() + l] = row[n];
  }
  forget_moves(search_, g.nodes.size(), g.nodes.size());
  search_.landmarks_ready = true;
}

void ClosedRouter::prepare_line(std::uint32_t goal, bool row) {
  const Lattice& g = channels_.lattice_;
  const Point at = g.nodes[goal];
  // Leads follow the line: across columns along a row, across rows along a
  // column, in sixteenths rounded down.
  const std::vector<Cost>& across = row ? search_.across_columns : search_.across_rows;
  auto rank = [&](std::uint32_t n) { return row ? search_.nodes[n].column : search_.nodes[n].row; };
  const Cost from_goal = across[rank(goal)];
  std::vector<detail::LegSearch::LineEnd>& ends = search_.line_ends;
  ends.assign(1, {goal, 0});
  for (const Point& p : channels_.requests().endpoints) {
    if ((row ? p.y != at.y : p.x != at.x) || p == at) continue;
    const std::optional<std::uint32_t> n = g.node_at(p);
    if (!n) continue;
    const std::int64_t lead = distance(across[rank(*n)], from_goal) >> LINE_SHIFT;
    ends.push_back({*n, static_cast<std::uint32_t>(std::min<std::int64_t>(lead, LINE_FAR))});
  }
  std::sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) {
    return a.node != b.node ? a.node < b.node : a.lead < b.lead;
  });
  ends.erase(std::unique(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.node == b.node; }),
             ends.end());
  // The measuring needs more room than the search queue holds; what that
  // queue grew to is given back first, not kept beside it.
  search_.queue = detail::LegSearch::Queue{};
  UnitQueue queue;
  measure_line(search_.nodes, ends, search_.line_units, search_.states, queue);
  forget_moves(search_, g.nodes.size(), g.nodes.size() * AXES);
  search_.line_ready = true;
  search_.taken_since_line = 0;
  ++search_.lines_measured;
}

void ClosedRouter::prepare_line_bound(Point to, bool row) {
  rebuild_if_dirty();
  const std::optional<std::uint32_t> goal = channels_.lattice_.node_at(to);
  if (!goal) return;
  prepare_bounds();
  prepare_line(*goal, row);
}

void ClosedRouter::choose_landmarks(std::uint32_t start, std::uint32_t goal) {
  search_.active.clear();
  const std::size_t count = search_.landmark_count;
  const std::uint32_t* at_start = search_.landmark_costs.data() + start * count;
  const std::uint32_t* at_goal = search_.landmark_costs.data() + goal * count;
  std::array<std::pair<std::uint32_t, std::uint32_t>, 4 * LANDMARKS_PER_SIDE> ranked;
  std::size_t n = 0;
  for (std::uint32_t l = 0; l < count; ++l) {
    const std::uint32_t a = at_start[l];
    const std::uint32_t b = at_goal[l];
    if (a == LANDMARK_UNREACHED || b == LANDMARK_UNREACHED) continue;
    ranked[n++] = {a >= b ? a - b : b - a, l};
  }
  const std::size_t keep = std::min(n, ACTIVE_LANDMARKS);
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep),
                    ranked.begin() + static_cast<std::ptrdiff_t>(n),
                    [](const auto& x, const auto& y) { return x.first != y.first ? x.first > y.first : x.second < y.second; });
  for (std::size_t i = 0; i < keep; ++i) search_.active.push_back({ranked[i].second, at_goal[ranked[i].second]});
  // Filled up with the first again: the widest stays the same, and the
  // bound asks a fixed number of them.
  if (keep != 0) search_.active.resize(ACTIVE_LANDMARKS, search_.active.front());
}

// ---------------------------------------------------------------------------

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

RoutedLeg ClosedRouter::route_leg(Point from, Point to, std::optional<Heading> heading) {
  rebuild_if_dirty();
  const Lattice& g = channels_.lattice_;
  std::optional<std::uint32_t> start = g.node_at(from);
  std::optional<std::uint32_t> goal = g.node_at(to);
  // A job that has searched its allowance lays the rest of its legs as
  // fallbacks.
  if (!start || !goal || search_.taken_total >= allowance_) return fallback_leg(from, to, heading);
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
                                        [](const detail::LegSearch::LineEnd& e, std::uint32_t n) { return e.node < n; });
      if (end != ends.end() && end->node == *goal) lead = end->lead;
    }
    std::uint64_t budget = UNLIMITED;
    if (!search_.landmarks_ready) {
      budget = LANDMARK_TRIGGER;
    } else if (!measured) {
      budget = std::max(LINE_TRIGGER, table - std::min(table, search_.taken_since_line));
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

  const auto unheaded = static_cast<std::uint32_t>(g.nodes.size() * MOVED);
  RoutedLeg leg;
  search_.leg_nodes.clear();
  // Back from the goal: each state was reached from the node behind it,
  // at the heading its slot tells.
  for (std::uint32_t state = *reached;;) {
    const std::uint32_t node = state == unheaded ? *start : state / MOVED;
    search_.leg_nodes.push_back(node);
    leg.points.push_back(g.nodes[node]);
    const std::uint32_t way = search_.states[state].mark & detail::LegSearch::StateSlot::WAY;
    if (way == detail::LegSearch::StateSlot::NO_PARENT) break;
    const std::uint32_t behind = neighbour(search_.nodes, node, opposite(static_cast<Heading>(state % MOVED)));
    state = way == detail::LegSearch::StateSlot::FROM_START ? unheaded : behind * MOVED + way;
  }
  if (backwards) {
    // Walked back from `from`, the points run from `from` to `to` already;
    // the leg's heading is that of its last move, into `to`.
    leg.heading = heading_of_move(leg.points[leg.points.size() - 2], leg.points.back());
  } else {
    std::reverse(leg.points.begin(), leg.points.end());
    std::reverse(search_.leg_nodes.begin(), search_.leg_nodes.end());
    leg.heading = *reached == unheaded ? heading : std::optional(static_cast<Heading>(*reached % MOVED));
  }
  search_.leg_points = leg.points;
  return leg;
}

bool ClosedRouter::serves(std::uint32_t node) const noexcept {
  if (!search_.line_ready) return false;
  const auto& ends = search_.line_ends;
  const auto end = std::lower_bound(ends.begin(), ends.end(), node,
                                    [](const detail::LegSearch::LineEnd& e, std::uint32_t n) { return e.node < n; });
  return end != ends.end() && end->node == node;
}


std::optional<std::uint32_t> ClosedRouter::search(std::uint32_t start, std::uint32_t goal,
                                                  std::optional<Heading> heading,
                                                  std::optional<std::uint32_t> line_lead, std::uint64_t budget,
                                                  bool& restart) {
  restart = false;
  const Lattice& g = channels_.lattice_;
  detail::LegSearch& s = search_;
  using Slot = detail::LegSearch::StateSlot;
  s.generation += Slot::GENERATION;
  if (s.generation == 0) {
    // Wrapped around: marks of old searches could pass for this one's.
    std::fill(s.states.begin(), s.states.end(), Slot{});
    s.generation = Slot::GENERATION;
  }
  const std::uint32_t gen = s.generation;
  // The tables the loop reads, held here: the slots it writes share their
  // element types, and would otherwise have each read again after a write.
  detail::LegSearch::StateSlot* const states = s.states.data();
  const detail::LegSearch::NodeSlot* const nodes = s.nodes.data();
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
  std::array<detail::LegSearch::Active, ACTIVE_LANDMARKS> active{};
  if (landmarks) std::copy_n(s.active.begin(), ACTIVE_LANDMARKS, active.begin());
  // The goal is entered moving away from the node at the far end of one of
  // its edges.
  std::uint32_t enter = 0;
  for (std::uint32_t h = 0; h < 4; ++h) {
    if (nodes[goal].ways >> h & 1) enter |= 1u << static_cast<std::uint32_t>(opposite(static_cast<Heading>(h)));
  }
  const std::uint16_t* turns = turn_table().slice(enter);
  const detail::LegSearch::NodeSlot goal_slot = nodes[goal];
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
      constexpr std::int64_t SIXTEENTH = std::int64_t{1} << LINE_SHIFT;
      return Cost{std::max<std::int64_t>(0, (std::int64_t{line[node * AXES + axis_of(code - 1)]} - lead) * SIXTEENTH)};
    }
    const detail::LegSearch::NodeSlot& at = nodes[node];
    const std::uint32_t sides = sign_index(at.column, goal_slot.column) * 3 + sign_index(at.row, goal_slot.row);
    const std::int64_t turning = costs::TURN.raw * turns[TurnTable::slot(0, code, at.ways, sides)];
    // Along the axes, and by the landmarks that bound the start best.
    std::int64_t rest =
        saturating_add(Cost{distance(columns[at.column], goal_column)}, Cost{distance(rows[at.row], goal_row)}).raw;
    if (landmarks) {
      const std::uint32_t* costs = landmark_costs + node * landmark_count;
      std::uint32_t widest = 0;
      for (const detail::LegSearch::Active& l : active) {
        const std::uint32_t a = costs[l.landmark];
        const std::uint32_t apart = a >= l.to_goal ? a - l.to_goal : l.to_goal - a;
        widest = std::max(widest, a == LANDMARK_UNREACHED ? 0 : apart);
      }
      rest = std::max(rest, std::int64_t{widest} << LANDMARK_SHIFT);
    }
    return saturating_add(Cost{rest}, Cost{turning});
  };
  s.queue.clear();
  const auto unheaded = static_cast<std::uint32_t>(g.nodes.size() * MOVED);
  const std::uint32_t first = heading ? start * MOVED + static_cast<std::uint32_t>(*heading) : unheaded;
  states[first].reach(gen, Slot::NO_PARENT, Cost{});
  s.queue.push({bound(start, heading_code(heading)), first});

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
  while (!s.queue.empty()) {
    const detail::LegSearch::Queued top = s.queue.pop();
    detail::LegSearch::StateSlot& taken_slot = states[top.state];
    if (taken_slot.taken(gen)) continue;  // superseded
    if (top.reversing != detail::LegSearch::Queued::NO_STATE) {
      // The state top.reversing was taken, at its final cost.
      const std::uint32_t back = top.reversing / MOVED;
      const auto d = static_cast<Heading>(top.state % MOVED);
      const Cost cost = saturating_add(
          states[top.reversing].best(),
          saturating_add(Cost{step_towards(s.nodes, back, d)}, turn_price(g, back, opposite(d), d)));
      if (taken_slot.priced(gen) && !(cost < taken_slot.best())) continue;
      taken_slot.reach(gen, top.reversing % MOVED, cost);
      s.queue.push({saturating_add(cost, bound(top.state / MOVED, heading_code(d))), top.state});
      continue;
    }
    taken_slot.mark |= Slot::TAKEN;
    const Cost reached = taken_slot.best();
    const std::uint32_t node = top.state == unheaded ? start : top.state / MOVED;
    if (node == goal) {
      s.taken_since_line += taken;
      s.taken_total += taken;
      return top.state;
    }
    if (++taken > budget) {
      s.taken_since_line += taken;
      s.taken_total += taken;
      restart = true;
      return std::nullopt;
    }
    // The moves of ChannelLattice::successors. A move straight on pays no
    // turn, nor does any move from the start without a heading; one back
    // the way the state came is priced when taken (above).
    const bool headed = top.state != unheaded;
    const std::uint32_t arriving = headed ? top.state % MOVED : NO_WAY;
    const std::uint32_t reversing =
        headed ? static_cast<std::uint32_t>(opposite(static_cast<Heading>(arriving))) : NO_WAY;
    const std::int64_t turn = headed ? costs::TURN.raw : 0;
    // How the states reached from here were reached.
    const std::uint32_t way = headed ? arriving : Slot::FROM_START;
    const detail::LegSearch::NodeSlot& here = nodes[node];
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
      detail::LegSearch::StateSlot& slot = states[next];
      const bool back = code == reversing;
      const Cost cost = saturating_add(
          reached, saturating_add(Cost{step}, Cost{back ? costs::REVERSAL.raw : code == arriving ? 0 : turn}));
      // Priced in this search already, and no dearer.
      if (slot.priced(gen) && !(cost < slot.best())) return;
      // Doubling back is queued at the least it can cost, unpriced.
      if (!back) slot.reach(gen, way, cost);
      const std::uint32_t from = back ? top.state : detail::LegSearch::Queued::NO_STATE;
      s.queue.push({saturating_add(cost, bound(to, code + 1)), next, from});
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
  s.taken_since_line += taken;
  s.taken_total += taken;
  return std::nullopt;
}

bool ClosedRouter::is_wire_blocked(Point from, Point to) const noexcept {
  const bool horizontal = from.y == to.y;
  // A block that can stop the segment lies on its line, so the widened
  // lines of the axis index list it.
  const auto candidates = horizontal ? channels_.index_.rows.at(from.y) : channels_.index_.cols.at(from.x);
  for (std::uint32_t i : candidates) {
    if (channels_.blocks_[i].blocks(from, to)) return true;
  }
  return false;
}

bool ClosedRouter::wire_hugs_block(Point from, Point to) const noexcept {
  std::span<const std::uint32_t> candidates;
  if (from.x == to.x) {
    candidates = channels_.index_.cols.at(from.x);
  } else if (from.y == to.y) {
    candidates = channels_.index_.rows.at(from.y);
  } else {
    return false;
  }
  for (std::uint32_t i : candidates) {
    if (channels_.blocks_[i].hugs_wire(from, to, 1)) return true;
  }
  return false;
}

void ClosedRouter::rebuild_if_dirty() {
  if (!channels_.dirty()) return;
  channels_.update();
  search_.bounds_ready = false;
  search_.leg_points.clear();
  search_.leg_nodes.clear();
}

void ClosedRouter::add_wire_cost(Point from, Point to, Cost amount) {
  if (from == to) return;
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
      detail::LegSearch::NodeSlot& at = search_.nodes[g.edges[edge].a];
      (towards == Heading::East || towards == Heading::West ? at.east_step : at.south_step) = step_cost(g, edge);
      // A lighter run could undercut the axis sums over its gaps.
      if (amount.raw < 0) lower_axis_bounds(edge);
    }
    node = g.other_end(edge, node);
    if (node == *end) break;
  }
  // The landmarks and the line table were measured over the dearer runs.
  if (amount.raw < 0 && search_.bounds_ready) forget_measured_bounds();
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
      detail::LegSearch::NodeSlot& slot = search_.nodes[lattice.edges[edge].a];
      (horizontal ? slot.east_step : slot.south_step) = step_cost(lattice, edge);
      // A lighter run could undercut the axis sums over its gaps.
      if (step.raw < 0) lower_axis_bounds(edge);
    }
    lightened = lightened || step.raw < 0;
  }
  // The landmarks and the line table were measured over the dearer runs.
  if (lightened && search_.bounds_ready) forget_measured_bounds();
}

void ClosedRouter::bump_leg(std::span<const Point> points, Cost amount) {
  if (points.size() < 2) return;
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

RoutedLeg route_leg_preferring_straight(ClosedRouter& router, Point from, Point to,
                                        std::optional<Heading> heading) {
  const bool straight = (from.x == to.x) != (from.y == to.y);
  if (straight && !router.is_wire_blocked(from, to) && !router.wire_hugs_block(from, to)) {
    return RoutedLeg{{from, to}, false, heading_of_move(from, to)};
  }
  return router.route_leg(from, to, heading);
}

}  // namespace tavrendol::router
