#include "editor/render/crossings.hpp"

#include <algorithm>

#include "base/fatal.hpp"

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

  // What one row holds at a query.
  struct Row {
    std::int32_t y;
    std::uint32_t routes;  // distinct active routes
    std::uint64_t sum;     // the sum of their positions
    bool has_querier;      // whether the querying route is among them
  };

  // Calls visit(Row) for every row strictly between lo and hi, ascending,
  // where a route other than `route` is active. The active rows are walked
  // word by word; only when more than a few of them hold the querying route
  // alone (a route crossing itself many times) does the rest of the range go
  // through the tree, brought up to date first.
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
        visit(row_of(row, route));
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

  Row row_of(std::size_t row, std::size_t route) const {
    const std::uint32_t routes = row_routes_[row];
    bool has = false;
    if (routes > 1) {
      const auto end = group_route_.begin() + row_groups_[row + 1];
      const auto it = std::lower_bound(group_route_.begin() + row_groups_[row], end, route);
      has = it != end && *it == route && group_count_[static_cast<std::size_t>(it - group_route_.begin())] != 0;
    }
    return Row{rows_[row], routes, row_sum_[row], has};
  }

  template <class Visit>
  void descend(std::size_t k, std::size_t from, std::size_t to, std::size_t first, std::size_t last, std::size_t route,
               Visit& visit) const {
    if (first >= last) return;
    const Node& n = nodes_[k];
    if (n.lo > n.hi || to <= first || last <= from) return;
    if (n.lo == route && n.hi == route) return;
    if (to - from == 1) {
      visit(row_of(from, route));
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
// without repeats).
void hand_out(geom::GridPoint at, std::size_t horizontal_count, std::size_t first_horizontal,
              std::span<const std::size_t> vertical, std::vector<std::vector<Crossing>>& hops) {
  // A position past the caller's route count names no list: skipped.
  auto give = [&](std::size_t route, bool on_vertical) {
    if (route < hops.size()) hops[route].push_back(Crossing{at, on_vertical});
  };
  if (horizontal_count == 1 && vertical.size() == 1 && vertical.front() <= first_horizontal) {
    give(first_horizontal, false);
    return;
  }
  for (std::size_t route : vertical) give(route, true);
}

}  // namespace

void assign_hops(std::int32_t x, std::int32_t y, const CrossingSite& site, std::vector<std::vector<Crossing>>& hops) {
  hand_out(geom::GridPoint{x, y}, site.horizontal.size(), site.horizontal.empty() ? 0 : site.horizontal.front(),
           site.vertical, hops);
}

std::vector<std::vector<Crossing>> compute_crossings(std::span<const WireSegment> horizontal,
                                                     std::span<const WireSegment> vertical, std::size_t route_count) {
  std::vector<std::vector<Crossing>> hops(route_count);
  // More segments than the packed index holds would not fit in memory.
  if (horizontal.size() > INDEX_MASK || vertical.size() > INDEX_MASK) base::fatal("too many segments to sweep");

  // A segment without length passes strictly through nothing.
  std::vector<std::uint64_t> events;
  events.reserve(2 * horizontal.size() + vertical.size());
  for (std::uint32_t i = 0; i < horizontal.size(); ++i) {
    if (!(horizontal[i].lo < horizontal[i].hi)) continue;
    events.push_back(event(horizontal[i].lo, START, i));
    events.push_back(event(horizontal[i].hi, END, i));
  }
  for (std::uint32_t i = 0; i < vertical.size(); ++i) {
    if (vertical[i].lo < vertical[i].hi) events.push_back(event(vertical[i].line, QUERY, i));
  }
  sort_events(events);

  // One record per vertical wire and crossing point it passes, with what
  // the row held there: as many as the hops drawn, not as the pairs of
  // wires that meet.
  struct Met {
    std::int32_t x;
    std::int32_t y;
    std::size_t vertical;  // the vertical wire's route
    std::uint32_t routes;  // distinct routes passing the point horizontally
    std::uint64_t sum;     // the sum of their positions
    bool has_vertical;     // whether the vertical wire's route is among them
  };
  std::vector<Met> met;
  ActiveRows active(horizontal);
  for (const std::uint64_t e : events) {
    const auto index = static_cast<std::uint32_t>(e & INDEX_MASK);
    switch (static_cast<EventKind>(e >> INDEX_BITS & 3)) {
      case START: active.add(index); break;
      case END: active.remove(index); break;
      case QUERY: {
        const WireSegment& v = vertical[index];
        active.meeting(v.lo, v.hi, v.route, [&](const ActiveRows::Row& row) {
          met.push_back(Met{v.line, row.y, v.route, row.routes, row.sum, row.has_querier});
        });
        break;
      }
    }
  }

  // The queries of one column run back to back with nothing added or
  // removed between them, so every record of a point saw the same row.
  std::sort(met.begin(), met.end(), [](const Met& a, const Met& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.vertical < b.vertical;
  });
  std::vector<std::size_t> vertical_routes;
  for (std::size_t i = 0; i < met.size();) {
    vertical_routes.clear();
    std::size_t j = i;
    for (; j < met.size() && met[j].x == met[i].x && met[j].y == met[i].y; ++j) {
      if (vertical_routes.empty() || vertical_routes.back() != met[j].vertical) {
        vertical_routes.push_back(met[j].vertical);
      }
    }
    // A horizontal wire takes part when some vertical wire of another route
    // passes: with two vertical routes or more, each one does; with one, each
    // horizontal route but that one. The sum names the route when there is
    // one.
    std::uint32_t horizontal_routes = met[i].routes;
    std::uint64_t sum = met[i].sum;
    if (vertical_routes.size() == 1 && met[i].has_vertical) {
      --horizontal_routes;
      sum -= vertical_routes.front();
    }
    hand_out(geom::GridPoint{met[i].x, met[i].y}, horizontal_routes, static_cast<std::size_t>(sum), vertical_routes,
             hops);
    i = j;
  }
  return hops;
}

std::vector<std::vector<Crossing>> route_hops(std::span<const RouteCourse> routes) {
  std::vector<WireSegment> horizontal;
  std::vector<WireSegment> vertical;
  std::size_t edges = 0;
  for (const RouteCourse& r : routes) edges += r.second ? r.second->edges.size() : 0;
  horizontal.reserve(edges);
  vertical.reserve(edges);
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
  return compute_crossings(horizontal, vertical, routes.size());
}

}  // namespace tavrendol::editor::render
