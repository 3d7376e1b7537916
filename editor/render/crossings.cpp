#include "editor/render/crossings.hpp"

#include <algorithm>
#include <utility>

#include "base/fatal.hpp"
#include "base/resident.hpp"

namespace tavrendol::editor::render {

namespace {

using model::Crossing;

// An event of the sweep packed into one sortable word: the position (biased
// to unsigned) in the high half, then the kind (ends, then queries, then
// starts, so that at a query's column exactly the segments that pass
// strictly through it are active), then the segment's index in its own list.
enum EventKind : std::uint64_t { END = 0, QUERY = 1, START = 2 };
constexpr std::uint64_t INDEX_BITS = 30;
constexpr std::uint64_t INDEX_MASK = (std::uint64_t{1} << INDEX_BITS) - 1;

constexpr std::uint64_t event(std::int32_t pos, EventKind kind, std::uint32_t index) noexcept {
  const std::uint64_t biased = static_cast<std::uint32_t>(pos) ^ 0x80000000u;
  return biased << 32 | std::uint64_t{kind} << INDEX_BITS | index;
}

// Sorts the events by position and kind: a stable radix sort over the
// bytes above the index, least significant first, all byte counts taken in
// one pass and bytes that are the same in every event skipped. The events
// go in with each kind in ascending index order, so stability keeps the
// index order among equal positions and kinds without sorting on it.
void sort_events(std::vector<std::uint64_t>& keys) {
  constexpr unsigned FIRST = INDEX_BITS / 8;  // the byte that holds the kind
  if (keys.size() < 2) return;
  std::uint32_t counts[8][256] = {};
  std::uint64_t all_or = 0;
  std::uint64_t all_and = ~std::uint64_t{0};
  for (std::uint64_t k : keys) {
    all_or |= k;
    all_and &= k;
    for (unsigned b = FIRST; b < 8; ++b) ++counts[b][k >> (8 * b) & 0xFF];
  }
  const std::uint64_t varying = all_or ^ all_and;
  std::vector<std::uint64_t> scratch(keys.size());
  for (unsigned b = FIRST; b < 8; ++b) {
    const unsigned shift = 8 * b;
    // In the kind's byte only the kind's bits count.
    const std::uint64_t mask = b == FIRST ? 0xFF & ~(INDEX_MASK >> shift) : 0xFF;
    if ((varying >> shift & mask) == 0) continue;
    std::uint32_t offsets[256];
    std::uint32_t total = 0;
    for (unsigned v = 0; v < 256; ++v) {
      offsets[v] = total;
      total += counts[b][v];
    }
    for (std::uint64_t k : keys) scratch[offsets[k >> shift & 0xFF]++] = k;
    keys.swap(scratch);
  }
}

// The horizontal segments active at the sweep's column, kept by row as the
// routes they belong to, so that a query walks only the rows where its
// vertical wire meets another route, never the pairs of wires that meet
// there. Per row: how many distinct routes are active and the sum of their
// positions (which is the route itself when there is one), and a bit when
// any is. Over the rows, a segment tree whose nodes hold the least and the
// greatest route among the rows below: a subtree without active rows, or
// whose active rows all hold the querying route alone, is passed over
// whole. The sweep allocates these once and never per event (but for the
// list of rows the tree has yet to follow).
class ActiveRows {
 public:
  explicit ActiveRows(std::span<const WireSegment> horizontal) {
    // The distinct rows; the segments bucketed by row, keeping their order
    // (which lists the routes ascending when the caller gives the segments
    // route by route, as route_hops does); each bucket sorted by route
    // where it is not; then the (row, route) groups in that order.
    rows_.reserve(horizontal.size());
    for (const WireSegment& s : horizontal) rows_.push_back(s.line);
    std::sort(rows_.begin(), rows_.end());
    rows_.erase(std::unique(rows_.begin(), rows_.end()), rows_.end());
    std::vector<std::uint32_t> bucket_first(rows_.size() + 1, 0);
    std::vector<std::uint32_t> row_of_segment(horizontal.size());
    for (std::size_t i = 0; i < horizontal.size(); ++i) {
      row_of_segment[i] = static_cast<std::uint32_t>(
          std::lower_bound(rows_.begin(), rows_.end(), horizontal[i].line) - rows_.begin());
      ++bucket_first[row_of_segment[i] + 1];
    }
    for (std::size_t r = 0; r < rows_.size(); ++r) bucket_first[r + 1] += bucket_first[r];
    std::vector<std::uint32_t> order(horizontal.size());
    {
      std::vector<std::uint32_t> fill(bucket_first.begin(), bucket_first.end() - 1);
      for (std::uint32_t i = 0; i < horizontal.size(); ++i) order[fill[row_of_segment[i]]++] = i;
    }
    auto by_route = [&](std::uint32_t a, std::uint32_t b) {
      return horizontal[a].route != horizontal[b].route ? horizontal[a].route < horizontal[b].route : a < b;
    };
    group_of_.resize(horizontal.size());
    row_groups_.reserve(rows_.size() + 1);
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const auto first = order.begin() + bucket_first[r];
      const auto last = order.begin() + bucket_first[r + 1];
      if (!std::is_sorted(first, last, by_route)) std::sort(first, last, by_route);
      row_groups_.push_back(static_cast<std::uint32_t>(group_route_.size()));
      for (auto it = first; it != last; ++it) {
        const WireSegment& s = horizontal[*it];
        if (it == first || group_route_.back() != s.route) {
          group_route_.push_back(s.route);
          group_row_.push_back(static_cast<std::uint32_t>(r));
        }
        group_of_[*it] = static_cast<std::uint32_t>(group_route_.size() - 1);
      }
    }
    row_groups_.push_back(static_cast<std::uint32_t>(group_route_.size()));
    group_count_.assign(group_route_.size(), 0);
    row_routes_.assign(rows_.size(), 0);
    row_sum_.assign(rows_.size(), 0);
    bits_.assign((rows_.size() + 63) / 64, 0);
    stale_.assign(rows_.size(), false);
    leaves_ = 1;
    while (leaves_ < rows_.size()) leaves_ *= 2;
    nodes_.assign(2 * leaves_, Node{});
  }

  void add(std::uint32_t segment) {
    const std::uint32_t group = group_of_[segment];
    if (group_count_[group]++ != 0) return;
    const std::uint32_t row = group_row_[group];
    ++row_routes_[row];
    row_sum_[row] += group_route_[group];
    changed(row);
  }

  void remove(std::uint32_t segment) {
    const std::uint32_t group = group_of_[segment];
    if (--group_count_[group] != 0) return;
    const std::uint32_t row = group_row_[group];
    --row_routes_[row];
    row_sum_[row] -= group_route_[group];
    changed(row);
  }

  // The distinct rows, ascending.
  const std::vector<std::int32_t>& rows() const noexcept { return rows_; }

  // What one row holds at a query.
  struct Row {
    std::uint32_t routes;  // distinct active routes
    std::uint64_t sum;     // the sum of their positions
    bool has_querier;      // whether the querying route is among them
  };

  // What the row (an index among the distinct rows) holds now, for a query
  // of `route`.
  Row row_of(std::size_t row, std::size_t route) const {
    const std::uint32_t routes = row_routes_[row];
    bool has = false;
    if (routes > 1) {
      const auto end = group_route_.begin() + row_groups_[row + 1];
      const auto it = std::lower_bound(group_route_.begin() + row_groups_[row], end, route);
      has = it != end && *it == route && group_count_[static_cast<std::size_t>(it - group_route_.begin())] != 0;
    }
    return Row{routes, row_sum_[row], has};
  }

  // Calls visit(row) with the index of every row strictly between lo and
  // hi, ascending, where a route other than `route` is active. The active
  // rows are walked word by word; only when more than a few of them hold
  // the querying route alone (a route crossing itself many times) does the
  // rest of the range go through the tree, brought up to date first.
  template <class Visit>
  void meeting(std::int32_t lo, std::int32_t hi, std::size_t route, Visit&& visit) {
    const auto first = static_cast<std::size_t>(std::upper_bound(rows_.begin(), rows_.end(), lo) - rows_.begin());
    const auto last = static_cast<std::size_t>(std::lower_bound(rows_.begin(), rows_.end(), hi) - rows_.begin());
    std::size_t own = 0;
    std::size_t row = first;
    while (row < last) {
      const std::uint64_t word = bits_[row / 64] >> (row % 64);
      if (word == 0) {
        row = (row / 64 + 1) * 64;
        continue;
      }
      row += static_cast<std::size_t>(__builtin_ctzll(word));
      if (row >= last) break;
      if (row_routes_[row] > 1 || row_sum_[row] != route) {
        visit(static_cast<std::uint32_t>(row));
      } else if (++own > OWN_ROWS_WALKED) {
        update_tree();
        descend(1, 0, leaves_, row + 1, last, route, visit);
        return;
      }
      ++row;
    }
  }

 private:
  // What a node knows of the rows below it: the least and the greatest
  // route of the rows with one route, with MANY as the greatest when a row
  // has several (no route is MANY: it would be the last of 2^64 positions).
  // A node without active rows has lo above hi; a node whose rows all hold
  // route r alone has lo = hi = r.
  static constexpr std::uint64_t MANY = ~std::uint64_t{0};

  struct Node {
    std::uint64_t lo = MANY;
    std::uint64_t hi = 0;
    friend bool operator==(const Node&, const Node&) = default;
  };

  // Rows passed over one at a time before the tree takes the rest.
  static constexpr std::size_t OWN_ROWS_WALKED = 8;

  void changed(std::uint32_t row) {
    if (row_routes_[row] != 0) {
      bits_[row / 64] |= std::uint64_t{1} << (row % 64);
    } else {
      bits_[row / 64] &= ~(std::uint64_t{1} << (row % 64));
    }
    if (!stale_[row]) {
      stale_[row] = true;
      stale_rows_.push_back(row);
    }
  }

  // The tree follows the rows only when asked: a sweep whose routes never
  // cross themselves much never pays for it.
  void update_tree() {
    for (std::uint32_t row : stale_rows_) {
      stale_[row] = false;
      std::size_t k = leaves_ + row;
      const std::uint32_t routes = row_routes_[row];
      nodes_[k] = routes == 0 ? Node{} : routes == 1 ? Node{row_sum_[row], row_sum_[row]} : Node{MANY, MANY};
      // Up the tree until a node comes out as it was.
      for (k /= 2; k >= 1; k /= 2) {
        const Node n{std::min(nodes_[2 * k].lo, nodes_[2 * k + 1].lo),
                     std::max(nodes_[2 * k].hi, nodes_[2 * k + 1].hi)};
        if (n == nodes_[k]) break;
        nodes_[k] = n;
      }
    }
    stale_rows_.clear();
  }

  template <class Visit>
  void descend(std::size_t k, std::size_t from, std::size_t to, std::size_t first, std::size_t last, std::size_t route,
               Visit& visit) const {
    if (first >= last) return;
    const Node& n = nodes_[k];
    if (n.lo > n.hi || to <= first || last <= from) return;
    if (n.lo == route && n.hi == route) return;
    if (to - from == 1) {
      visit(static_cast<std::uint32_t>(from));
      return;
    }
    const std::size_t mid = from + (to - from) / 2;
    descend(2 * k, from, mid, first, last, route, visit);
    descend(2 * k + 1, mid, to, first, last, route, visit);
  }

  std::vector<std::int32_t> rows_;          // distinct rows, ascending
  std::vector<std::uint32_t> row_groups_;   // per row, its first group; one more at the end
  std::vector<std::size_t> group_route_;    // per group
  std::vector<std::uint32_t> group_row_;    // per group
  std::vector<std::uint32_t> group_of_;     // per segment
  std::vector<std::uint32_t> group_count_;  // active segments per group
  std::vector<std::uint32_t> row_routes_;   // distinct active routes per row
  std::vector<std::uint64_t> row_sum_;      // the sum of their positions
  std::vector<std::uint64_t> bits_;         // a bit per row with active routes
  std::vector<bool> stale_;                 // per row, changed since the tree last followed
  std::vector<std::uint32_t> stale_rows_;
  std::size_t leaves_ = 1;
  std::vector<Node> nodes_;
};

// Joins the segments from `first` on, all of one route, where they overlap
// on one line by more than an end. A wire passes strictly inside one of
// them exactly where it passes strictly inside the joined one, so the
// crossings are the same; but a wire laid over itself many times, as stored
// waypoints may lay it, would otherwise meet each overlapping edge of
// another such wire once per pair, at the same few points.
void join_overlaps(std::vector<WireSegment>& segments, std::size_t first) {
  if (segments.size() - first < 2) return;
  const auto from = segments.begin() + static_cast<std::ptrdiff_t>(first);
  std::sort(from, segments.end(), [](const WireSegment& a, const WireSegment& b) {
    if (a.line != b.line) return a.line < b.line;
    if (a.lo != b.lo) return a.lo < b.lo;
    return a.hi < b.hi;
  });
  auto kept = from;
  for (auto it = from; it != segments.end(); ++it) {
    if (kept != from && (kept - 1)->line == it->line && it->lo < (kept - 1)->hi) {
      (kept - 1)->hi = std::max((kept - 1)->hi, it->hi);
    } else {
      *kept++ = *it;
    }
  }
  segments.erase(kept, segments.end());
}

// The rule of who hops at a point, given how many routes pass it
// horizontally and the first of them, and the vertical routes (ascending,
// without repeats): give(route, on_vertical) for each route that hops.
template <class Give>
void hand_out(std::size_t horizontal_count, std::size_t first_horizontal, std::span<const std::size_t> vertical,
              Give&& give) {
  if (horizontal_count == 1 && vertical.size() == 1 && vertical.front() <= first_horizontal) {
    give(first_horizontal, false);
    return;
  }
  for (std::size_t route : vertical) give(route, true);
}

// One record per vertical segment and crossing point it passes in one
// column, as many as the hops drawn, not as the pairs of wires that meet:
// the row's index among the distinct rows in the high half, the segment's
// index in its own list in the low half. What the row holds is read when
// the column is handed out, before the sweep moves on.
using Met = std::uint64_t;

constexpr Met met(std::uint32_t row, std::uint32_t segment) noexcept { return std::uint64_t{row} << 32 | segment; }
constexpr std::uint32_t met_row(Met m) noexcept { return static_cast<std::uint32_t>(m >> 32); }
constexpr std::uint32_t met_segment(Met m) noexcept { return static_cast<std::uint32_t>(m); }

// Puts one column's records in order by row and at one row by route. The
// sweep hands them over segment by segment in the order the column's
// vertical segments were listed, each segment's rows ascending. Where the
// segments come with their routes ascending (as route_hops lists them), a
// stable radix sort on the row, byte by byte over the bytes that differ,
// keeps the routes in order at each row; a short column, or one whose
// routes come unordered, goes through a comparison sort.
class ColumnSort {
 public:
  void sort(std::vector<Met>& column, bool routes_ascending, std::span<const WireSegment> vertical) {
    if (!routes_ascending || column.size() < RADIX_LEAST) {
      auto before = [&](Met a, Met b) {
        if (met_row(a) != met_row(b)) return met_row(a) < met_row(b);
        return vertical[met_segment(a)].route < vertical[met_segment(b)].route;
      };
      if (!std::is_sorted(column.begin(), column.end(), before)) std::sort(column.begin(), column.end(), before);
      return;
    }
    std::uint32_t all_or = 0;
    std::uint32_t all_and = ~std::uint32_t{0};
    bool sorted = true;
    for (std::size_t i = 0; i < column.size(); ++i) {
      all_or |= met_row(column[i]);
      all_and &= met_row(column[i]);
      if (i > 0 && met_row(column[i]) < met_row(column[i - 1])) sorted = false;
    }
    // One segment's records, or segments that follow one another down the
    // column, are in order as they come.
    if (sorted) return;
    const std::uint32_t varying = all_or ^ all_and;
    scratch_.resize(column.size());
    for (unsigned shift = 32; shift < 64; shift += 8) {
      if ((varying >> (shift - 32) & 0xFF) == 0) continue;
      std::uint32_t offsets[256] = {};
      for (const Met m : column) ++offsets[m >> shift & 0xFF];
      std::uint32_t total = 0;
      for (std::uint32_t& o : offsets) total += std::exchange(o, total);
      for (const Met m : column) scratch_[offsets[m >> shift & 0xFF]++] = m;
      column.swap(scratch_);
    }
  }

 private:
  // Below this many records a comparison sort costs less than the counts.
  static constexpr std::size_t RADIX_LEAST = 64;
  std::vector<Met> scratch_;
};

// Calls give(route, crossing) for every hop at the points of one column's
// sorted records, point by point in their order, with the rows as the
// sweep holds them at the column.
template <class Give>
void each_hop(std::int32_t x, std::span<const Met> column, std::span<const WireSegment> vertical,
              const ActiveRows& active, std::vector<std::size_t>& vertical_routes, Give&& give) {
  const std::vector<std::int32_t>& rows = active.rows();
  for (std::size_t i = 0; i < column.size();) {
    const std::uint32_t row = met_row(column[i]);
    vertical_routes.clear();
    std::size_t j = i;
    for (; j < column.size() && met_row(column[j]) == row; ++j) {
      const std::size_t route = vertical[met_segment(column[j])].route;
      if (vertical_routes.empty() || vertical_routes.back() != route) vertical_routes.push_back(route);
    }
    // A horizontal wire takes part when some vertical wire of another route
    // passes: with two vertical routes or more, each one does; with one, each
    // horizontal route but that one. The sum names the route when there is
    // one.
    const ActiveRows::Row held = active.row_of(row, vertical_routes.front());
    std::uint32_t horizontal_routes = held.routes;
    std::uint64_t sum = held.sum;
    if (vertical_routes.size() == 1 && held.has_querier) {
      --horizontal_routes;
      sum -= vertical_routes.front();
    }
    const geom::GridPoint at{x, rows[row]};
    hand_out(horizontal_routes, static_cast<std::size_t>(sum), vertical_routes,
             [&](std::size_t route, bool on_vertical) { give(route, Crossing{at, on_vertical}); });
    i = j;
  }
}

// One vector per route, as the callers that keep a route's list apart take
// them.
std::vector<std::vector<Crossing>> split(const HopLists& lists) {
  std::vector<std::vector<Crossing>> hops(lists.routes());
  for (std::size_t r = 0; r < hops.size(); ++r) {
    const std::span<const Crossing> of = lists.of(r);
    hops[r].assign(of.begin(), of.end());
  }
  return hops;
}

}  // namespace

void assign_hops(std::int32_t x, std::int32_t y, const CrossingSite& site, std::vector<std::vector<Crossing>>& hops) {
  // A position past the caller's route count names no list: skipped.
  hand_out(site.horizontal.size(), site.horizontal.empty() ? 0 : site.horizontal.front(), site.vertical,
           [&](std::size_t route, bool on_vertical) {
             if (route < hops.size()) hops[route].push_back(Crossing{geom::GridPoint{x, y}, on_vertical});
           });
}

HopLists crossing_lists(std::span<const WireSegment> horizontal, std::span<const WireSegment> vertical,
                        std::size_t route_count) {
  // More segments than the packed index holds, or more routes than a hop
  // names, would not fit in memory.
  if (horizontal.size() > INDEX_MASK || vertical.size() > INDEX_MASK) base::fatal("too many segments to sweep");
  if (route_count > UINT32_MAX) base::fatal("too many routes to sweep");

  // A segment without length passes strictly through nothing.
  // The events and the hops found run to millions where wires bundle: their
  // pages come resident in a few calls rather than a fault each.
  std::vector<std::uint64_t> events;
  base::reserve_resident(events, 2 * horizontal.size() + vertical.size());
  for (std::uint32_t i = 0; i < horizontal.size(); ++i) {
    if (!(horizontal[i].lo < horizontal[i].hi)) continue;
    events.push_back(event(horizontal[i].lo, START, i));
    events.push_back(event(horizontal[i].hi, END, i));
  }
  for (std::uint32_t i = 0; i < vertical.size(); ++i) {
    if (vertical[i].lo < vertical[i].hi) events.push_back(event(vertical[i].line, QUERY, i));
  }
  sort_events(events);

  ActiveRows active(horizontal);
  // The hops in the order found, by column and then by row, with their
  // routes; counted per route so that each list is made at its final size.
  // A position past the caller's route count names no list.
  struct Found {
    std::uint32_t route;
    Crossing crossing;
  };
  std::vector<Found> found;
  base::ResidentAhead found_ahead;
  std::vector<std::uint32_t> count(route_count, 0);

  // The queries of one column run back to back with nothing added or
  // removed between them, so every record of a point sees the same row: a
  // column's records are gathered, then handed out as one after its last
  // query.
  std::vector<Met> column;
  ColumnSort column_sort;
  std::vector<std::size_t> vertical_routes;
  bool routes_ascending = true;
  for (std::size_t k = 0; k < events.size(); ++k) {
    const std::uint64_t e = events[k];
    const auto index = static_cast<std::uint32_t>(e & INDEX_MASK);
    switch (static_cast<EventKind>(e >> INDEX_BITS & 3)) {
      case START: active.add(index); break;
      case END: active.remove(index); break;
      case QUERY: {
        const WireSegment& v = vertical[index];
        if (!column.empty() && v.route < vertical[met_segment(column.back())].route) routes_ascending = false;
        active.meeting(v.lo, v.hi, v.route, [&](std::uint32_t row) {
          // Where wires bundle one column holds a record per wire and row
          // met: room doubles with its pages resident at once.
          if (column.size() == column.capacity()) base::grow_resident(column, 1);
          column.push_back(met(row, index));
        });
        // The column ends where the next event is no query at its place.
        const bool last = k + 1 == events.size() || (events[k + 1] >> INDEX_BITS & 3) != QUERY ||
                          events[k + 1] >> 32 != e >> 32;
        if (!last) break;
        if (!column.empty()) {
          column_sort.sort(column, routes_ascending, vertical);
          // A point hands out no more hops than it has records (one, or
          // one per vertical route), so the column's records bound its hops.
          base::append_ahead(found, column.size(), found_ahead);
          each_hop(v.line, column, vertical, active, vertical_routes, [&](std::size_t route, const Crossing& c) {
            if (route >= route_count) return;
            ++count[route];
            found.push_back(Found{static_cast<std::uint32_t>(route), c});
          });
          column.clear();
        }
        routes_ascending = true;
        break;
      }
    }
  }

  // Found by column, so each route's crossings come in ascending (x, y)
  // order; placed route by route keeping that order.
  if (found.size() > UINT32_MAX) base::fatal("too many crossings to list");
  HopLists lists;
  lists.first.resize(route_count + 1, 0);
  for (std::size_t r = 0; r < route_count; ++r) lists.first[r + 1] = lists.first[r] + count[r];
  base::reserve_resident(lists.all, found.size());
  lists.all.resize(found.size());
  {
    std::vector<std::uint32_t>& at = count;
    for (std::size_t r = 0; r < route_count; ++r) at[r] = lists.first[r];
    for (const Found& f : found) lists.all[at[f.route]++] = f.crossing;
  }
  return lists;
}

std::vector<std::vector<Crossing>> compute_crossings(std::span<const WireSegment> horizontal,
                                                     std::span<const WireSegment> vertical, std::size_t route_count) {
  return split(crossing_lists(horizontal, vertical, route_count));
}

HopLists route_hop_lists(std::span<const RouteCourse> routes) {
  std::vector<WireSegment> horizontal;
  std::vector<WireSegment> vertical;
  std::size_t edges = 0;
  for (const RouteCourse& r : routes) edges += r.second ? r.second->edges.size() : 0;
  // Where wires bundle these run to megabytes, written once end to end.
  base::reserve_resident(horizontal, edges);
  base::reserve_resident(vertical, edges);
  for (std::size_t k = 0; k < routes.size(); ++k) {
    if (!routes[k].second) continue;
    const std::size_t first_horizontal = horizontal.size();
    const std::size_t first_vertical = vertical.size();
    for (const auto& [id, edge] : routes[k].second->edges) {
      const geom::GridPoint a = edge.from;
      const geom::GridPoint b = edge.to;
      if (a.y == b.y && a.x != b.x) {
        horizontal.push_back({k, a.y, std::min(a.x, b.x), std::max(a.x, b.x)});
      } else if (a.x == b.x && a.y != b.y) {
        vertical.push_back({k, a.x, std::min(a.y, b.y), std::max(a.y, b.y)});
      }
    }
    join_overlaps(horizontal, first_horizontal);
    join_overlaps(vertical, first_vertical);
  }
  return crossing_lists(horizontal, vertical, routes.size());
}

std::vector<std::vector<Crossing>> route_hops(std::span<const RouteCourse> routes) {
  return split(route_hop_lists(routes));
}

}  // namespace tavrendol::editor::render
