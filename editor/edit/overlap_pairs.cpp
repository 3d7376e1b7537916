#include "editor/edit/overlap_pairs.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include "base/fatal.hpp"

namespace tavrendol::editor::edit {

namespace {

using geom::GridRect;

// --- buckets -------------------------------------------------------------------

// A rectangle as the cells it covers, inclusive on both ends; an empty
// extent still covers the cell of its position, since a zero-width
// rectangle strictly inside another one counts as overlapping it.
struct CellSpan {
  std::int64_t x0, y0, x1, y1;  // half-open edges, for the overlap test
  std::int64_t last_x, last_y;  // the last covered coordinate on each axis
};

bool cell_spans_overlap(const CellSpan& a, const CellSpan& b) noexcept {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// A rectangle covering more cells than this is compared with every other
// one instead of being entered in each cell.
constexpr std::int64_t MAX_CELLS_PER_RECT = 64;

enum class Bucketed { Done, Stopped, Crowded };

// Bucketed on a uniform grid of cells about as large as a typical rectangle:
// each rectangle is compared only with those that share a cell, and a pair
// is counted only in the cell that holds the top-left corner of its overlap,
// which both rectangles cover. Where the rectangles spread out this is the
// fastest way; where many share cells (piled on one spot, or many huge
// ones), the pairs to compare outnumber the rectangles by far, and the
// buckets give way to the sweep before comparing any: Crowded.
Bucketed bucketed_pairs(std::span<const GridRect> rects, std::size_t most, std::vector<std::uint64_t>& pairs) {
  const std::size_t n = rects.size();
  std::vector<CellSpan> spans(n);
  std::vector<std::int64_t> extents(n);
  std::int64_t min_x = std::numeric_limits<std::int64_t>::max();
  std::int64_t min_y = min_x;
  std::int64_t max_x = std::numeric_limits<std::int64_t>::min();
  std::int64_t max_y = max_x;
  for (std::size_t i = 0; i < n; ++i) {
    const GridRect& r = rects[i];
    CellSpan& s = spans[i];
    s.x0 = r.top_left.x;
    s.y0 = r.top_left.y;
    s.x1 = s.x0 + r.size.w;
    s.y1 = s.y0 + r.size.h;
    s.last_x = s.x0 + std::max<std::int64_t>(r.size.w, 1) - 1;
    s.last_y = s.y0 + std::max<std::int64_t>(r.size.h, 1) - 1;
    min_x = std::min(min_x, s.x0);
    min_y = std::min(min_y, s.y0);
    max_x = std::max(max_x, s.last_x);
    max_y = std::max(max_y, s.last_y);
    extents[i] = std::max<std::int64_t>({r.size.w, r.size.h, 1});
  }

  // The median extent, so that a few huge rectangles do not coarsen the
  // cells for all the others; then coarser while the cells would outnumber
  // the rectangles by far.
  std::nth_element(extents.begin(), extents.begin() + static_cast<std::ptrdiff_t>(n / 2), extents.end());
  std::int64_t cell = extents[n / 2];
  const double cell_budget = 4.0 * static_cast<double>(n) + 64.0;
  std::int64_t cols = 0;
  std::int64_t rows = 0;
  for (;;) {
    cols = (max_x - min_x) / cell + 1;
    rows = (max_y - min_y) / cell + 1;
    if (static_cast<double>(cols) * static_cast<double>(rows) <= cell_budget) break;
    cell *= 2;
  }
  const auto cell_count = static_cast<std::size_t>(cols * rows);

  struct Cells {
    std::int64_t c0, r0, c1, r1;
  };
  auto cells_of = [&](const CellSpan& s) {
    return Cells{(s.x0 - min_x) / cell, (s.y0 - min_y) / cell, (s.last_x - min_x) / cell, (s.last_y - min_y) / cell};
  };

  // Entries per cell, laid out flat: start[k] … start[k + 1].
  std::vector<std::uint32_t> start(cell_count + 1, 0);
  std::vector<std::uint32_t> big;
  std::vector<bool> is_big(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const Cells c = cells_of(spans[i]);
    if ((c.c1 - c.c0 + 1) * (c.r1 - c.r0 + 1) > MAX_CELLS_PER_RECT) {
      is_big[i] = true;
      big.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    for (std::int64_t r = c.r0; r <= c.r1; ++r) {
      for (std::int64_t col = c.c0; col <= c.c1; ++col) ++start[static_cast<std::size_t>(r * cols + col) + 1];
    }
  }
  // The comparisons the buckets would make, before making any.
  double work = static_cast<double>(big.size()) * static_cast<double>(n);
  for (std::size_t k = 1; k <= cell_count; ++k) {
    const double c = start[k];
    work += c * (c - 1.0) / 2.0;
  }
  if (work > 16.0 * static_cast<double>(n) + 1024.0) return Bucketed::Crowded;

  for (std::size_t k = 0; k < cell_count; ++k) start[k + 1] += start[k];
  std::vector<std::uint32_t> entries(start[cell_count]);
  {
    std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < n; ++i) {
      if (is_big[i]) continue;
      const Cells c = cells_of(spans[i]);
      for (std::int64_t r = c.r0; r <= c.r1; ++r) {
        for (std::int64_t col = c.c0; col <= c.c1; ++col) {
          entries[fill[static_cast<std::size_t>(r * cols + col)]++] = static_cast<std::uint32_t>(i);
        }
      }
    }
  }

  std::size_t taken = 0;
  auto take = [&](std::size_t i, std::size_t j) {
    if (taken == most) return false;
    ++taken;
    pairs.push_back(static_cast<std::uint64_t>(std::min(i, j)) << 32 | static_cast<std::uint64_t>(std::max(i, j)));
    return true;
  };
  for (std::int64_t r = 0; r < rows; ++r) {
    for (std::int64_t col = 0; col < cols; ++col) {
      const std::size_t k = static_cast<std::size_t>(r * cols + col);
      const std::uint32_t* first = entries.data() + start[k];
      const std::uint32_t* last = entries.data() + start[k + 1];
      for (const std::uint32_t* a = first; a != last; ++a) {
        const CellSpan& sa = spans[*a];
        for (const std::uint32_t* b = a + 1; b != last; ++b) {
          const CellSpan& sb = spans[*b];
          if (!cell_spans_overlap(sa, sb)) continue;
          if ((std::max(sa.x0, sb.x0) - min_x) / cell != col || (std::max(sa.y0, sb.y0) - min_y) / cell != r) continue;
          if (!take(*a, *b)) return Bucketed::Stopped;
        }
      }
    }
  }
  for (std::uint32_t i : big) {
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i || (is_big[j] && j < i)) continue;
      if (cell_spans_overlap(spans[i], spans[j]) && !take(i, j)) return Bucketed::Stopped;
    }
  }
  return Bucketed::Done;
}

// --- the sweep -------------------------------------------------------------------

// A rectangle's edges, in 64 bits so that no sum overflows.
struct SweptRect {
  std::int64_t x0, x1, y0, y1;
  static SweptRect of(const GridRect& r) noexcept {
    return {r.top_left.x, std::int64_t{r.top_left.x} + r.size.w, r.top_left.y, std::int64_t{r.top_left.y} + r.size.h};
  }
};

// Two rectangles of the sweep overlap when either one is found by the
// other at the moment the later of them enters, as follows.
//
// Along x: a rectangle with width is active from its left edge to its right
// edge; one without width is never active and only looks at its column.
// At one column, ends come first, then the looks of those without width,
// then the starts (each looks, then becomes active): so at a look exactly
// the rectangles whose open x-extent holds the column are active, and of
// two starting at one column the second finds the first.
//
// Along y, with the looking rectangle B and an active one A, their open
// y-extents meet exactly when
//   (1) A holds B's top: a.y0 ≤ b.y0 < a.y1 for a B with height, and
//       a.y0 < b.y0 < a.y1 for a B without (then it is a point that must
//       lie strictly inside), or
//   (2) A's top lies strictly inside B's extent: b.y0 < a.y0 < b.y1;
// and never both. Case (1) is a stabbing query: A's extent is kept as the
// doubled closed range [2·a.y0 + 1, 2·a.y1 − 1] (only for an A with height:
// one without can hold nothing), asked at 2·b.y0 + 1 for a B with height and
// at 2·b.y0 for one without. Case (2) is a range of tops.
enum SweepKind : std::uint64_t { END = 0, LOOK = 1, START = 2 };

// An event packed into one sortable word: the column, biased to be
// unsigned (33 bits hold every edge of a GridRect), then the kind, then the
// rectangle's index.
constexpr std::uint64_t SWEEP_INDEX_BITS = 29;
constexpr std::uint64_t SWEEP_INDEX_MASK = (std::uint64_t{1} << SWEEP_INDEX_BITS) - 1;

constexpr std::uint64_t sweep_event(std::int64_t x, SweepKind kind, std::uint32_t rect) noexcept {
  const auto biased = static_cast<std::uint64_t>(x + (std::int64_t{1} << 31));
  return biased << (SWEEP_INDEX_BITS + 2) | kind << SWEEP_INDEX_BITS | rect;
}

// A set of small integers with the next member at or after a value found
// in a few word steps: one bit per value, and above it one bit per word
// that has any, and so on.
class SweepBits {
 public:
  static constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

  explicit SweepBits(std::size_t count) {
    std::size_t n = count;
    do {
      n = (n + 63) / 64;
      levels_.emplace_back(n, 0);
    } while (n > 1);
  }

  void insert(std::size_t i) {
    for (auto& level : levels_) {
      std::uint64_t& word = level[i / 64];
      const bool had = word != 0;
      word |= std::uint64_t{1} << (i % 64);
      if (had) return;
      i /= 64;
    }
  }

  void erase(std::size_t i) {
    for (auto& level : levels_) {
      std::uint64_t& word = level[i / 64];
      word &= ~(std::uint64_t{1} << (i % 64));
      if (word != 0) return;
      i /= 64;
    }
  }

  // The least member ≥ i, or NONE.
  std::size_t next(std::size_t i) const {
    std::size_t level = 0;
    for (;; ++level) {
      if (level == levels_.size()) return NONE;
      const std::size_t w = i / 64;
      if (w >= levels_[level].size()) return NONE;
      const std::uint64_t bits = levels_[level][w] & (~std::uint64_t{0} << (i % 64));
      if (bits != 0) {
        i = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
        break;
      }
      i = w + 1;
    }
    while (level > 0) {
      --level;
      i = i * 64 + static_cast<std::size_t>(__builtin_ctzll(levels_[level][i]));
    }
    return i;
  }

 private:
  std::vector<std::vector<std::uint64_t>> levels_;
};

// The active rectangles of one side of the sweep, for the two y-queries.
// Everything is laid out once from the rectangles that may become active;
// adding, removing and asking allocate nothing.
class SweepSide {
 public:
  SweepSide(std::span<const SweptRect> rects, std::span<const std::uint32_t> members) : rects_(rects) {
    // Tops, for case (2): distinct values, each with a list of the active
    // rectangles of that top.
    for (std::uint32_t r : members) tops_.push_back(rects[r].y0);
    std::sort(tops_.begin(), tops_.end());
    tops_.erase(std::unique(tops_.begin(), tops_.end()), tops_.end());
    top_head_.assign(tops_.size(), NONE);
    next_.assign(rects.size(), NONE);
    prev_.assign(rects.size(), NONE);
    top_bits_ = SweepBits(tops_.size());

    // Doubled extents, for case (1): a segment tree over the elementary
    // ranges between their ends, each extent kept in the nodes that cover
    // it exactly (a few per level), each node's extents in one stretch of
    // a shared array.
    for (std::uint32_t r : members) {
      if (rects[r].y1 <= rects[r].y0) continue;
      bounds_.push_back(2 * rects[r].y0 + 1);
      bounds_.push_back(2 * rects[r].y1);
    }
    std::sort(bounds_.begin(), bounds_.end());
    bounds_.erase(std::unique(bounds_.begin(), bounds_.end()), bounds_.end());
    leaves_ = 1;
    while (leaves_ + 1 < bounds_.size()) leaves_ *= 2;
    std::vector<std::uint32_t> node_sizes(2 * leaves_, 0);
    // First the nodes of each extent, counted per rectangle and per node.
    std::vector<std::uint32_t> slot_nodes;
    std::vector<std::uint32_t> owner_first(rects.size(), 0);
    std::vector<std::uint32_t> owner_count(rects.size(), 0);
    for (std::uint32_t r : members) {
      if (rects[r].y1 <= rects[r].y0) continue;
      owner_first[r] = static_cast<std::uint32_t>(slot_nodes.size());
      std::size_t lo = leaf_of(2 * rects[r].y0 + 1) + leaves_;
      std::size_t hi = leaf_of(2 * rects[r].y1) + leaves_;
      for (; lo < hi; lo /= 2, hi /= 2) {
        if (lo & 1) slot_nodes.push_back(static_cast<std::uint32_t>(lo++));
        if (hi & 1) slot_nodes.push_back(static_cast<std::uint32_t>(--hi));
      }
      owner_count[r] = static_cast<std::uint32_t>(slot_nodes.size()) - owner_first[r];
      for (std::uint32_t s = owner_first[r]; s < slot_nodes.size(); ++s) ++node_sizes[slot_nodes[s]];
    }
    node_first_.assign(2 * leaves_ + 1, 0);
    for (std::size_t k = 0; k < 2 * leaves_; ++k) node_first_[k + 1] = node_first_[k] + node_sizes[k];
    node_used_.assign(2 * leaves_, 0);
    entries_.assign(slot_nodes.size(), 0);
    slot_node_ = std::move(slot_nodes);
    slot_pos_.assign(slot_node_.size(), 0);
    slot_rect_.assign(slot_node_.size(), 0);
    for (std::uint32_t r : members) {
      for (std::uint32_t s = owner_first[r]; s < owner_first[r] + owner_count[r]; ++s) slot_rect_[s] = r;
    }
    slots_of_first_ = std::move(owner_first);
    slots_of_count_ = std::move(owner_count);
  }

  void add(std::uint32_t r) {
    const std::size_t top = top_index(rects_[r].y0);
    next_[r] = top_head_[top];
    prev_[r] = NONE;
    if (top_head_[top] != NONE) prev_[top_head_[top]] = r;
    top_head_[top] = r;
    top_bits_.insert(top);
    for (std::uint32_t s = slots_of_first_[r]; s < slots_of_first_[r] + slots_of_count_[r]; ++s) {
      const std::uint32_t node = slot_node_[s];
      slot_pos_[s] = node_used_[node];
      entries_[node_first_[node] + node_used_[node]++] = s;
    }
  }

  void remove(std::uint32_t r) {
    const std::size_t top = top_index(rects_[r].y0);
    if (prev_[r] != NONE) {
      next_[prev_[r]] = next_[r];
    } else {
      top_head_[top] = next_[r];
    }
    if (next_[r] != NONE) prev_[next_[r]] = prev_[r];
    if (top_head_[top] == NONE) top_bits_.erase(top);
    for (std::uint32_t s = slots_of_first_[r]; s < slots_of_first_[r] + slots_of_count_[r]; ++s) {
      const std::uint32_t node = slot_node_[s];
      const std::uint32_t last = entries_[node_first_[node] + --node_used_[node]];
      entries_[node_first_[node] + slot_pos_[s]] = last;
      slot_pos_[last] = slot_pos_[s];
    }
  }

  // Calls found(a) for every active rectangle a whose y-extent meets b's by
  // the two cases above, each once; stops when found returns false, and
  // says whether it ran to the end.
  template <class Found>
  bool meeting(const SweptRect& b, Found&& found) const {
    // (1) the extents that hold b's top.
    if (!bounds_.empty()) {
      const std::int64_t q = 2 * b.y0 + (b.y1 > b.y0 ? 1 : 0);
      if (q >= bounds_.front() && q < bounds_.back()) {
        for (std::size_t k = leaf_of(q) + leaves_; k >= 1; k /= 2) {
          for (std::uint32_t e = node_first_[k]; e < node_first_[k] + node_used_[k]; ++e) {
            if (!found(slot_rect_[entries_[e]])) return false;
          }
        }
      }
    }
    // (2) the tops strictly inside b's extent.
    if (b.y1 - b.y0 >= 2) {
      const auto from = std::upper_bound(tops_.begin(), tops_.end(), b.y0);
      const auto to = std::lower_bound(tops_.begin(), tops_.end(), b.y1);
      const auto last = static_cast<std::size_t>(to - tops_.begin());
      for (std::size_t t = top_bits_.next(static_cast<std::size_t>(from - tops_.begin())); t < last;
           t = top_bits_.next(t + 1)) {
        for (std::uint32_t a = top_head_[t]; a != NONE; a = next_[a]) {
          if (!found(a)) return false;
        }
      }
    }
    return true;
  }

 private:
  static constexpr std::uint32_t NONE = std::numeric_limits<std::uint32_t>::max();

  std::size_t top_index(std::int64_t y) const {
    return static_cast<std::size_t>(std::lower_bound(tops_.begin(), tops_.end(), y) - tops_.begin());
  }
  // The elementary range [bounds[i], bounds[i + 1]) that holds v.
  std::size_t leaf_of(std::int64_t v) const {
    return static_cast<std::size_t>(std::upper_bound(bounds_.begin(), bounds_.end(), v) - bounds_.begin()) - 1;
  }

  std::span<const SweptRect> rects_;
  std::vector<std::int64_t> tops_;
  std::vector<std::uint32_t> top_head_;
  std::vector<std::uint32_t> next_, prev_;
  SweepBits top_bits_{0};

  std::vector<std::int64_t> bounds_;
  std::size_t leaves_ = 1;
  std::vector<std::uint32_t> node_first_, node_used_;
  std::vector<std::uint32_t> entries_;  // slots, per node
  std::vector<std::uint32_t> slot_node_, slot_pos_, slot_rect_;
  std::vector<std::uint32_t> slots_of_first_, slots_of_count_;
};

// The sweep over `rects`, each on side 0 or 1 (`side`, empty for all on 0).
// With `across`, a rectangle looks among those of the other side only;
// otherwise among its own. found(i, j) gets the pair, the looking one
// second; its false stops the sweep.
template <class Found>
bool sweep(std::span<const GridRect> input, std::span<const std::uint8_t> side, bool across, Found&& found) {
  std::vector<SweptRect> rects;
  rects.reserve(input.size());
  for (const GridRect& r : input) rects.push_back(SweptRect::of(r));

  // More rectangles than the packed index holds would not fit in memory.
  if (rects.size() > SWEEP_INDEX_MASK) base::fatal("too many rectangles to sweep");
  std::vector<std::uint64_t> events;
  events.reserve(2 * rects.size());
  std::vector<std::uint32_t> members[2];
  for (std::uint32_t i = 0; i < rects.size(); ++i) {
    if (rects[i].x1 > rects[i].x0) {
      events.push_back(sweep_event(rects[i].x0, START, i));
      events.push_back(sweep_event(rects[i].x1, END, i));
      members[side.empty() ? 0 : side[i]].push_back(i);
    } else {
      events.push_back(sweep_event(rects[i].x0, LOOK, i));
    }
  }
  std::sort(events.begin(), events.end());

  // Looking among its own side, a sweep needs only the one.
  SweepSide first(rects, members[0]);
  std::optional<SweepSide> second;
  if (across) second.emplace(rects, members[1]);
  auto side_of = [&](std::uint8_t s) -> SweepSide& { return s == 0 ? first : *second; };
  for (const std::uint64_t e : events) {
    const auto index = static_cast<std::uint32_t>(e & SWEEP_INDEX_MASK);
    const auto kind = static_cast<SweepKind>(e >> SWEEP_INDEX_BITS & 3);
    const std::uint8_t own = side.empty() ? 0 : side[index];
    if (kind == END) {
      side_of(own).remove(index);
      continue;
    }
    const SweepSide& other = side_of(across ? 1 - own : own);
    if (!other.meeting(rects[index], [&](std::uint32_t a) { return found(a, index); })) return false;
    if (kind == START) side_of(own).add(index);
  }
  return true;
}

}  // namespace

bool overlapping_pairs(std::span<const GridRect> rects, std::size_t most, std::vector<std::uint64_t>& pairs) {
  if (rects.empty()) return true;
  const std::size_t before = pairs.size();
  switch (bucketed_pairs(rects, most, pairs)) {
    case Bucketed::Done: return true;
    case Bucketed::Stopped: return false;
    case Bucketed::Crowded: break;
  }
  pairs.resize(before);
  std::size_t taken = 0;
  return sweep(rects, {}, false, [&](std::uint32_t a, std::uint32_t b) {
    if (taken == most) return false;
    ++taken;
    pairs.push_back(std::uint64_t{std::min(a, b)} << 32 | std::max(a, b));
    return true;
  });
}

bool overlapping_pairs_across(std::span<const GridRect> a, std::span<const GridRect> b, std::size_t most,
                              std::vector<std::uint64_t>& pairs) {
  std::vector<GridRect> rects(a.begin(), a.end());
  rects.insert(rects.end(), b.begin(), b.end());
  std::vector<std::uint8_t> side(rects.size(), 0);
  std::fill(side.begin() + static_cast<std::ptrdiff_t>(a.size()), side.end(), std::uint8_t{1});
  const auto first_b = static_cast<std::uint32_t>(a.size());
  std::size_t taken = 0;
  return sweep(rects, side, true, [&](std::uint32_t p, std::uint32_t q) {
    if (taken == most) return false;
    ++taken;
    const std::uint32_t i = p < first_b ? p : q;
    const std::uint32_t j = (p < first_b ? q : p) - first_b;
    pairs.push_back(std::uint64_t{i} << 32 | j);
    return true;
  });
}

}  // namespace tavrendol::editor::edit
