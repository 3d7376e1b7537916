// The leg search's first bound, which holds from the start of every
// search: along x, a path from a node to the goal crosses every gap between
// consecutive distinct node columns in between, each on some horizontal
// edge, and the cheapest edge over a gap bounds that gap's share; likewise
// along y. The sums of those shares from the first column (row) on are the
// axis sums, prepared here with the search's node table, and lowered gap by
// gap where a wire's cost is taken off a run. A weight is counted only
// while L × w is exact in double precision, so the bound never exceeds what
// the moves are priced at. Beside the sums, the turn table bounds the
// quarter turns still to take (see router/search_bounds.hpp).

#include "router/search_bounds.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <limits>
#include <span>
#include <vector>

#include "base/resident.hpp"
#include "router/closed_router.hpp"
#include "router/move_cost.hpp"
#include "router/search_state.hpp"

namespace tavrendol::router {

using namespace detail;

namespace {

constexpr std::int64_t EXACT_IN_DOUBLE = std::int64_t{1} << 53;

// What a run's weight counts for over the gaps it spans: its priced weight,
// or nothing where L × w would not be exact.
std::int64_t counted_weight(Cost weight, std::int64_t length) noexcept {
  const std::int64_t w = priced_weight(weight);
  return w != 0 && w >= EXACT_IN_DOUBLE / length ? 0 : w;
}

// The sums over the gaps from `first` on.
void sum_across(const LegSearch::AxisGaps& gaps, std::size_t first, std::vector<Cost>& across) {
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
void axis_bounds(const Lattice& g, bool horizontal, std::span<LegSearch::NodeSlot> slots,
                 LegSearch::AxisGaps& out, std::vector<Cost>& across) {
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

}  // namespace

namespace detail {

TurnTable::TurnTable() {
  for (std::uint32_t enter = 0; enter < DIRECTION_SETS; ++enter) {
    for (std::uint32_t code = 0; code < HEADINGS; ++code) {
      for (std::uint32_t ways = 0; ways < DIRECTION_SETS; ++ways) fill(enter, code, ways);
    }
  }
}

void TurnTable::fill(std::uint32_t enter, std::uint32_t code, std::uint32_t ways) {
  std::array<std::array<std::uint16_t, DIRECTION_SETS>, 4> best;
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
      for (std::uint32_t used = 0; used < DIRECTION_SETS; ++used) {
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
        for (std::uint32_t used = 0; used < DIRECTION_SETS; ++used) {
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

const TurnTable& turn_table() {
  static const TurnTable table;
  return table;
}

}  // namespace detail

void ClosedRouter::prepare_bounds() {
  rebuild_if_dirty();
  if (search_.bounds_ready) return;
  const Lattice& g = channels_.lattice_;
  base::assign_resident(search_.nodes, g.nodes.size(), LegSearch::NodeSlot{});
  axis_bounds(g, true, search_.nodes, search_.column_gaps, search_.across_columns);
  axis_bounds(g, false, search_.nodes, search_.row_gaps, search_.across_rows);
  for (std::uint32_t n = 0; n < g.nodes.size(); ++n) {
    LegSearch::NodeSlot& slot = search_.nodes[n];
    const std::array<std::uint32_t, 4>& link = g.links[n];
    auto has = [&](Heading h) { return link[static_cast<std::size_t>(h)] != NO_EDGE; };
    assert(!has(Heading::North) || g.other_end(g.edge_towards(n, Heading::North), n) == n - 1);
    assert(!has(Heading::South) || g.other_end(g.edge_towards(n, Heading::South), n) == n + 1);
    slot.ways = ways_of(g, n);
    slot.west = has(Heading::West) ? g.other_end(g.edge_towards(n, Heading::West), n) : NONE;
    slot.east = has(Heading::East) ? g.other_end(g.edge_towards(n, Heading::East), n) : NONE;
    slot.east_step = has(Heading::East) ? step_cost(g, g.edge_towards(n, Heading::East)) : 0;
    slot.south_step = has(Heading::South) ? step_cost(g, g.edge_towards(n, Heading::South)) : 0;
  }
  base::assign_resident(search_.states, g.nodes.size() * MOVED + 1, LegSearch::StateSlot{});
  search_.generation = 0;
  // The states plain searches took on this graph count towards earning
  // the landmarks, as those of prepared searches do.
  const std::uint64_t earned = search_.taken_since_line;
  forget_measured_bounds();
  search_.taken_since_line = earned;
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
  const LegSearch::NodeSlot& from = search_.nodes[e.a];
  const LegSearch::NodeSlot& to = search_.nodes[e.b];
  LegSearch::AxisGaps& gaps = horizontal ? search_.column_gaps : search_.row_gaps;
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

}  // namespace tavrendol::router
