#include "editor/render/crossings.hpp"

#include <algorithm>

#include "base/fatal.hpp"

namespace tavrendol::editor::render {

namespace {

using model::Crossing;

// An event of the sweep packed into one sortable word: the position (biased
// to unsigned) in the high half, then the kind (starts, then queries, then
// ends), then the segment's index in its own list.
enum EventKind : std::uint64_t { START = 0, QUERY = 1, END = 2 };
constexpr std::uint64_t INDEX_BITS = 30;
constexpr std::uint64_t INDEX_MASK = (std::uint64_t{1} << INDEX_BITS) - 1;

constexpr std::uint64_t event(std::int32_t pos, EventKind kind, std::uint32_t index) noexcept {
  const std::uint64_t biased = static_cast<std::uint32_t>(pos) ^ 0x80000000u;
  return biased << 32 | std::uint64_t{kind} << INDEX_BITS | index;
}

// One vertical wire passing through one horizontal wire.
struct Hit {
  std::int32_t x;
  std::int32_t y;
  std::size_t horizontal;
  std::size_t vertical;

  friend constexpr bool operator<(const Hit& a, const Hit& b) noexcept {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.horizontal != b.horizontal) return a.horizontal < b.horizontal;
    return a.vertical < b.vertical;
  }
};

void add_unique(std::vector<std::size_t>& sorted_set, std::size_t v) {
  if (sorted_set.empty() || sorted_set.back() < v) {
    sorted_set.push_back(v);
    return;
  }
  const auto it = std::lower_bound(sorted_set.begin(), sorted_set.end(), v);
  if (*it != v) sorted_set.insert(it, v);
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

constexpr std::uint32_t NONE = 0xFFFFFFFFu;

// The horizontal segments active on each row, as an ordered set of rows:
// the distinct rows of all horizontal segments in ascending order, a bit per
// row that has active segments, and per row an intrusive list of them. The
// sweep allocates these once and never per event.
class ActiveRows {
 public:
  explicit ActiveRows(std::span<const WireSegment> horizontal) : segments_(horizontal) {
    rows_.reserve(horizontal.size());
    for (const WireSegment& s : horizontal) rows_.push_back(s.line);
    std::sort(rows_.begin(), rows_.end());
    rows_.erase(std::unique(rows_.begin(), rows_.end()), rows_.end());
    row_of_.resize(horizontal.size());
    for (std::size_t i = 0; i < horizontal.size(); ++i) {
      row_of_[i] = static_cast<std::uint32_t>(std::lower_bound(rows_.begin(), rows_.end(), horizontal[i].line) -
                                              rows_.begin());
    }
    head_.assign(rows_.size(), NONE);
    next_.assign(horizontal.size(), NONE);
    prev_.assign(horizontal.size(), NONE);
    live_.assign(horizontal.size(), false);
    bits_.assign((rows_.size() + 63) / 64, 0);
  }

  void add(std::uint32_t s) {
    if (live_[s]) return;
    live_[s] = true;
    const std::uint32_t row = row_of_[s];
    next_[s] = head_[row];
    prev_[s] = NONE;
    if (head_[row] != NONE) prev_[head_[row]] = s;
    head_[row] = s;
    bits_[row / 64] |= std::uint64_t{1} << (row % 64);
  }

  void remove(std::uint32_t s) {
    if (!live_[s]) return;
    live_[s] = false;
    const std::uint32_t row = row_of_[s];
    if (prev_[s] != NONE) {
      next_[prev_[s]] = next_[s];
    } else {
      head_[row] = next_[s];
    }
    if (next_[s] != NONE) prev_[next_[s]] = prev_[s];
    if (head_[row] == NONE) bits_[row / 64] &= ~(std::uint64_t{1} << (row % 64));
  }

  // Calls visit(row, segment) for every active segment on the rows strictly
  // between lo and hi, rows ascending.
  template <class Visit>
  void between(std::int32_t lo, std::int32_t hi, Visit&& visit) const {
    const std::size_t first = static_cast<std::size_t>(std::upper_bound(rows_.begin(), rows_.end(), lo) - rows_.begin());
    const std::size_t last = static_cast<std::size_t>(std::lower_bound(rows_.begin(), rows_.end(), hi) - rows_.begin());
    std::size_t row = first;
    while (row < last) {
      std::uint64_t word = bits_[row / 64] >> (row % 64);
      if (word == 0) {
        row = (row / 64 + 1) * 64;
        continue;
      }
      row += static_cast<std::size_t>(__builtin_ctzll(word));
      if (row >= last) break;
      for (std::uint32_t s = head_[row]; s != NONE; s = next_[s]) visit(rows_[row], segments_[s]);
      ++row;
    }
  }

 private:
  std::span<const WireSegment> segments_;
  std::vector<std::int32_t> rows_;
  std::vector<std::uint32_t> row_of_;
  std::vector<std::uint32_t> head_;
  std::vector<std::uint32_t> next_;
  std::vector<std::uint32_t> prev_;
  std::vector<bool> live_;
  std::vector<std::uint64_t> bits_;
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

}  // namespace

void assign_hops(std::int32_t x, std::int32_t y, const CrossingSite& site, std::vector<std::vector<Crossing>>& hops) {
  const geom::GridPoint at{x, y};
  // A position past the caller's route count names no list: skipped.
  auto give = [&](std::size_t route, bool vertical) {
    if (route < hops.size()) hops[route].push_back(Crossing{at, vertical});
  };
  if (site.horizontal.size() == 1 && site.vertical.size() == 1 && site.vertical.front() <= site.horizontal.front()) {
    give(site.horizontal.front(), false);
    return;
  }
  for (std::size_t route : site.vertical) give(route, true);
}

std::vector<std::vector<Crossing>> compute_crossings(std::span<const WireSegment> horizontal,
                                                     std::span<const WireSegment> vertical, std::size_t route_count) {
  std::vector<std::vector<Crossing>> hops(route_count);
  // More segments than the packed index holds would not fit in memory.
  if (horizontal.size() > INDEX_MASK || vertical.size() > INDEX_MASK) base::fatal("too many segments to sweep");

  std::vector<std::uint64_t> events;
  events.reserve(2 * horizontal.size() + vertical.size());
  for (std::uint32_t i = 0; i < horizontal.size(); ++i) {
    events.push_back(event(horizontal[i].lo, START, i));
    events.push_back(event(horizontal[i].hi, END, i));
  }
  for (std::uint32_t i = 0; i < vertical.size(); ++i) events.push_back(event(vertical[i].line, QUERY, i));
  sort_events(events);

  ActiveRows active(horizontal);
  std::vector<Hit> hits;
  for (const std::uint64_t e : events) {
    const auto index = static_cast<std::uint32_t>(e & INDEX_MASK);
    switch (static_cast<EventKind>(e >> INDEX_BITS & 3)) {
      case START: active.add(index); break;
      case END: active.remove(index); break;
      case QUERY: {
        const WireSegment& v = vertical[index];
        const std::int32_t x = v.line;
        active.between(v.lo, v.hi, [&](std::int32_t y, const WireSegment& s) {
          if (s.lo < x && x < s.hi && s.route != v.route) hits.push_back({x, y, s.route, v.route});
        });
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
