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
// positions (which is the route itself when there is one). Over the rows, a
// segment tree whose nodes say whether any row below is active, whether one
// has several routes, and the least and greatest route among the rows with
// one: a subtree whose active rows all hold the querying route alone is
// passed over whole. The sweep allocates these once and never per event.
class ActiveRows {
 public:
  explicit ActiveRows(std::span<const WireSegment> horizontal) {
    // The (row, route) groups, in row then route order.
    std::vector<std::uint32_t> order(horizontal.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (horizontal[a].line != horizontal[b].line) return horizontal[a].line < horizontal[b].line;
      if (horizontal[a].route != horizontal[b].route) return horizontal[a].route < horizontal[b].route;
      return a < b;
    });
    group_of_.resize(horizontal.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
      const WireSegment& s = horizontal[order[k]];
      const bool new_row = rows_.empty() || rows_.back() != s.line;
      if (new_row) {
        rows_.push_back(s.line);
        row_groups_.push_back(static_cast<std::uint32_t>(group_route_.size()));
      }
      if (new_row || group_route_.back() != s.route) {
        group_route_.push_back(s.route);
        group_row_.push_back(static_cast<std::uint32_t>(rows_.size() - 1));
      }
      group_of_[order[k]] = static_cast<std::uint32_t>(group_route_.size() - 1);
    }
    row_groups_.push_back(static_cast<std::uint32_t>(group_route_.size()));
    group_count_.assign(group_route_.size(), 0);
    row_routes_.assign(rows_.size(), 0);
    row_sum_.assign(rows_.size(), 0);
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
    refresh(row);
  }

  void remove(std::uint32_t segment) {
    const std::uint32_t group = group_of_[segment];
    if (--group_count_[group] != 0) return;
    const std::uint32_t row = group_row_[group];
    --row_routes_[row];
    row_sum_[row] -= group_route_[group];
    refresh(row);
  }

  // What one row holds at a query.
  struct Row {
    std::int32_t y;
    std::uint32_t routes;  // distinct active routes
    std::uint64_t sum;     // the sum of their positions
    bool has_querier;      // whether the querying route is among them
  };

  // Calls visit(Row) for every row strictly between lo and hi, ascending,
  // where a route other than `route` is active.
  template <class Visit>
  void meeting(std::int32_t lo, std::int32_t hi, std::size_t route, Visit&& visit) const {
    const std::size_t first = static_cast<std::size_t>(std::upper_bound(rows_.begin(), rows_.end(), lo) - rows_.begin());
    const std::size_t last = static_cast<std::size_t>(std::lower_bound(rows_.begin(), rows_.end(), hi) - rows_.begin());
    if (first < last) descend(1, 0, leaves_, first, last, route, visit);
  }

 private:
  // An empty range of routes: lo above hi.
  static constexpr std::uint64_t NO_ROUTE_LO = ~std::uint64_t{0};

  struct Node {
    bool any = false;    // some row below is active
    bool multi = false;  // some row below has several routes
    // The least and greatest route of the rows below with one route.
    std::uint64_t lo = NO_ROUTE_LO;
    std::uint64_t hi = 0;
  };

  void refresh(std::uint32_t row) {
    std::size_t k = leaves_ + row;
    Node& leaf = nodes_[k];
    const std::uint32_t routes = row_routes_[row];
    leaf.any = routes != 0;
    leaf.multi = routes > 1;
    leaf.lo = routes == 1 ? row_sum_[row] : NO_ROUTE_LO;
    leaf.hi = routes == 1 ? row_sum_[row] : 0;
    for (k /= 2; k >= 1; k /= 2) {
      const Node& a = nodes_[2 * k];
      const Node& b = nodes_[2 * k + 1];
      nodes_[k] = Node{a.any || b.any, a.multi || b.multi, std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
    }
  }

  template <class Visit>
  void descend(std::size_t k, std::size_t from, std::size_t to, std::size_t first, std::size_t last, std::size_t route,
               Visit& visit) const {
    const Node& n = nodes_[k];
    if (!n.any || to <= first || last <= from) return;
    if (!n.multi && n.lo == route && n.hi == route) return;
    if (to - from == 1) {
      const std::uint32_t groups_first = row_groups_[from];
      const std::uint32_t groups_last = row_groups_[from + 1];
      const auto it = std::lower_bound(group_route_.begin() + groups_first, group_route_.begin() + groups_last, route);
      const bool has = it != group_route_.begin() + groups_last && *it == route &&
                       group_count_[static_cast<std::size_t>(it - group_route_.begin())] != 0;
      visit(Row{rows_[from], row_routes_[from], row_sum_[from], has});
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
