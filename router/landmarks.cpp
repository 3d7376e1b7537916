// Landmarks, the leg search's second bound: the least step cost from a
// landmark L to every node. For any nodes n and g, the rest from n to g
// costs at least |d(L, g) − d(L, n)|; and since wires only make runs dearer,
// costs measured earlier still bound.
//
// The landmarks stand around the rim of the routed area, where the bound is
// tightest for the long legs that cross it; a search asks only the few that
// bound its own start best. The router measures them once a search grows
// large (tuning::LANDMARK_TRIGGER) or many small ones have earned them, and
// forgets them when a wire's cost is taken off a run.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "base/resident.hpp"
#include "router/closed_router.hpp"
#include "router/measuring_pass.hpp"
#include "router/search_state.hpp"
#include "router/search_tuning.hpp"
#include "router/unit_queue.hpp"

namespace tavrendol::router {

using namespace detail;

namespace {

constexpr std::int64_t UNREACHED = std::numeric_limits<std::int64_t>::max();

// Writes the costs from `source` into `out`, by node, in landmark units:
// each edge's step cost rounded down, sums held at LANDMARK_CAP. Rounded
// down, the costs are those of a lattice no dearer than the real one, so
// their differences still bound the rest; held at a cap they change by no
// more than before along any move, so they still bound it consistently.
void costs_from(const Moves& moves, std::uint32_t source, std::vector<std::uint32_t>& out, UnitQueue& queue,
                std::span<std::byte> room) {
  base::assign_resident(out, moves.nodes(), tuning::LANDMARK_UNREACHED);
  queue.clear(room);
  out[source] = 0;
  queue.push_new(0, source);
  while (!queue.empty()) {
    const std::uint32_t node = queue.pop();
    const std::uint32_t key = out[node];
    if (whole_unit(key) != queue.unit()) continue;  // superseded
    moves.each(node, [&](std::uint32_t other, std::uint32_t price) {
      const auto next =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{key} + price, tuning::LANDMARK_CAP));
      const std::uint32_t held = out[other];
      if (next >= held) return;
      out[other] = next;
      // One that held LANDMARK_UNREACHED was never queued.
      if (held == tuning::LANDMARK_UNREACHED) {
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
  for (int k = 1; k <= tuning::LANDMARKS_PER_SIDE; ++k) {
    const std::int64_t mx = x0 + (x1 - x0) * k / (tuning::LANDMARKS_PER_SIDE + 1);
    const std::int64_t my = y0 + (y1 - y0) * k / (tuning::LANDMARKS_PER_SIDE + 1);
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

void ClosedRouter::prepare_landmarks() {
  build_pending();
  rebuild_if_dirty();
  prepare_bounds();
  const Lattice& g = channels_.lattice_;
  search_.active.clear();
  const std::vector<std::uint32_t> landmarks = pick_landmarks(g, channels_.region());
  search_.landmark_count = landmarks.size();
  base::assign_resident(search_.landmark_costs, g.nodes.size() * landmarks.size(), tuning::LANDMARK_UNREACHED);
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

void ClosedRouter::choose_landmarks(std::uint32_t start, std::uint32_t goal) {
  search_.active.clear();
  const std::size_t count = search_.landmark_count;
  const std::uint32_t* at_start = search_.landmark_costs.data() + start * count;
  const std::uint32_t* at_goal = search_.landmark_costs.data() + goal * count;
  std::array<std::pair<std::uint32_t, std::uint32_t>, 4 * tuning::LANDMARKS_PER_SIDE> ranked;
  std::size_t n = 0;
  for (std::uint32_t l = 0; l < count; ++l) {
    const std::uint32_t a = at_start[l];
    const std::uint32_t b = at_goal[l];
    if (a == tuning::LANDMARK_UNREACHED || b == tuning::LANDMARK_UNREACHED) continue;
    ranked[n++] = {a >= b ? a - b : b - a, l};
  }
  const std::size_t keep = std::min(n, tuning::ACTIVE_LANDMARKS);
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(keep),
                    ranked.begin() + static_cast<std::ptrdiff_t>(n),
                    [](const auto& x, const auto& y) { return x.first != y.first ? x.first > y.first : x.second < y.second; });
  for (std::size_t i = 0; i < keep; ++i) search_.active.push_back({ranked[i].second, at_goal[ranked[i].second]});
  // Filled up with the first again: the widest stays the same, and the
  // bound asks a fixed number of them.
  if (keep != 0) search_.active.resize(tuning::ACTIVE_LANDMARKS, search_.active.front());
}

}  // namespace tavrendol::router
