/*
 * Finds where wires of different routes cross at right angles and gives each crossing to one route
 * as a hop. route_hops splits each route's course edges into horizontal and vertical segments.
 * compute_crossings sweeps along x with start, query and end events, keeping the active horizontal
 * segments by row, and records a hit wherever a vertical segment passes through a horizontal one.
 * Hits are then grouped by point, and assign_hops picks the routes that draw the hop there. Routes
 * are named by their position in the input, and the answer holds one list per position.
 */
#include "editor/widget/crossings.hpp"

#include <algorithm>
#include <map>

#include "editor/drawing/services.hpp"

namespace tavrendol::editor::widget::auto_route {

namespace {

using presentation::route::Crossing;

// At one position: starts, then queries, then ends; then by segment index.
enum class EventKind : std::uint8_t { Start = 0, Query = 1, End = 2 };

struct Event {
  std::int32_t pos;
  EventKind kind;
  std::uint32_t segment;  // into the horizontal list for starts and ends, the vertical one for queries

  friend constexpr bool operator<(const Event& a, const Event& b) noexcept {
    if (a.pos != b.pos) return a.pos < b.pos;
    if (a.kind != b.kind) return a.kind < b.kind;
    return a.segment < b.segment;
  }
};

// One vertical wire passing through one horizontal wire.
struct Hit {
  std::int32_t x;
  std::int32_t y;
  // Route positions, not segment indices, so the hits at one point group by route.
  std::size_t horizontal;
  std::size_t vertical;

  friend constexpr bool operator<(const Hit& a, const Hit& b) noexcept {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.horizontal != b.horizontal) return a.horizontal < b.horizontal;
    return a.vertical < b.vertical;
  }
};

// Keeps an ascending list without duplicates, and the usual case is a plain append. When v is not
// above the last element, lower_bound lands on an existing element, so the dereference stays
// inside the list.
void add_unique(std::vector<std::size_t>& sorted_set, std::size_t v) {
  if (sorted_set.empty() || sorted_set.back() < v) {
    sorted_set.push_back(v);
    return;
  }
  const auto it = std::lower_bound(sorted_set.begin(), sorted_set.end(), v);
  if (*it != v) sorted_set.insert(it, v);
}

}  // namespace

void assign_hops(std::int32_t x, std::int32_t y, const CrossingSite& site, std::vector<std::vector<Crossing>>& hops) {
  const geom::GridPoint at{x, y};
  // A position past the caller's route count names no list: skipped.
  auto give = [&](std::size_t route, bool vertical) {
    if (route < hops.size()) hops[route].push_back(Crossing{at, vertical});
  };
  // When exactly two routes meet, the one with the higher position takes the hop. Horizontal 5
  // with vertical 2 gives route 5 a horizontal crossing. Horizontal 2 with vertical 5 falls
  // through and gives route 5 a vertical one. When more routes meet, every vertical route hops.
  if (site.horizontal.size() == 1 && site.vertical.size() == 1 && site.vertical.front() <= site.horizontal.front()) {
    give(site.horizontal.front(), false);
    return;
  }
  for (std::size_t route : site.vertical) give(route, true);
}

std::vector<std::vector<Crossing>> compute_crossings(std::span<const WireSegment> horizontal,
                                                     std::span<const WireSegment> vertical, std::size_t route_count) {
  std::vector<std::vector<Crossing>> hops(route_count);

  std::vector<Event> events;
  events.reserve(2 * horizontal.size() + vertical.size());
  for (std::uint32_t i = 0; i < horizontal.size(); ++i) {
    events.push_back({horizontal[i].lo, EventKind::Start, i});
    events.push_back({horizontal[i].hi, EventKind::End, i});
  }
  for (std::uint32_t i = 0; i < vertical.size(); ++i) events.push_back({vertical[i].line, EventKind::Query, i});
  std::sort(events.begin(), events.end());

  // The horizontal segments active on each row, by index.
  std::map<std::int32_t, std::vector<std::uint32_t>> active;
  std::vector<Hit> hits;
  for (const Event& e : events) {
    switch (e.kind) {
      case EventKind::Start: active[horizontal[e.segment].line].push_back(e.segment); break;
      case EventKind::End: {
        const auto row = active.find(horizontal[e.segment].line);
        if (row == active.end()) break;
        std::vector<std::uint32_t>& list = row->second;
        const auto it = std::find(list.begin(), list.end(), e.segment);
        if (it != list.end()) list.erase(it);
        // Empty rows are erased so that queries walk only rows that still hold segments.
        if (list.empty()) active.erase(row);
        break;
      }
      case EventKind::Query: {
        const WireSegment& v = vertical[e.segment];
        const std::int32_t x = v.line;
        // Rows strictly between the vertical segment's ends.
        for (auto row = active.upper_bound(v.lo); row != active.end() && row->first < v.hi; ++row) {
          for (std::uint32_t h : row->second) {
            const WireSegment& s = horizontal[h];
            // The test is strict on both axes. Wires that only touch at an end or a corner make no
            // hit, and neither does a route crossing itself.
            if (s.lo < x && x < s.hi && s.route != v.route) hits.push_back({x, row->first, s.route, v.route});
          }
        }
        break;
      }
    }
  }

  std::sort(hits.begin(), hits.end());
  CrossingSite site;
  for (std::size_t i = 0; i < hits.size();) {
    site.horizontal.clear();
    site.vertical.clear();
    std::size_t j = i;
    // Hits are sorted by x, then y, so every hit at one point is contiguous; j ends on the first
    // hit of the next point.
    for (; j < hits.size() && hits[j].x == hits[i].x && hits[j].y == hits[i].y; ++j) {
      add_unique(site.horizontal, hits[j].horizontal);
      add_unique(site.vertical, hits[j].vertical);
    }
    assign_hops(hits[i].x, hits[i].y, site, hops);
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
    for (const auto& [id, edge] : routes[k].second->edges) {
      const geom::GridPoint a = edge.from;
      const geom::GridPoint b = edge.to;
      // Zero-length and diagonal edges make no segment, and the reserves are upper bounds on both
      // lists.
      if (a.y == b.y && a.x != b.x) {
        horizontal.push_back({k, a.y, std::min(a.x, b.x), std::max(a.x, b.x)});
      } else if (a.x == b.x && a.y != b.y) {
        vertical.push_back({k, a.x, std::min(a.y, b.y), std::max(a.y, b.y)});
      }
    }
  }
  return compute_crossings(horizontal, vertical, routes.size());
}

}  // namespace tavrendol::editor::widget::auto_route
