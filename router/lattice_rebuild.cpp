// Rebuilding a channel lattice's graph from its channel tables, in five
// phases, each in its own log span: normalising the channels of each line
// into disjoint pieces, finding where row and column pieces cross, cutting
// the pieces at the crossings, numbering the nodes at the pieces' ends in
// (x, y) order, and linking the pieces as the graph's edges. A lattice of n
// blocks has a few hundred thousand span ends, nodes and crossings, so each
// phase works on flat sorted arrays, ordered by radix sorts of packed keys.

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "base/resident.hpp"
#include "router/channel_lattice.hpp"

namespace tavrendol::router {

namespace {

constexpr std::string_view TARGET = "tavrendol_router";
constexpr auto INFO = base::Level::Info;

// ---------------------------------------------------------------------------
// Sorting by packed keys. A lattice of n blocks has a few hundred thousand
// span ends, nodes and crossings, all on integer coordinates: two of them
// pack into one 64-bit key, and a radix sort orders the keys in a few linear
// passes; comparison sorts of them would cost most of a rebuild.

// Positions along one axis as keys in the same order, as narrow as the
// positions allow. A channel that meets no block runs to the region's edge,
// far from everything else, so the least and the greatest position get the
// keys 0 and `top` and the rest are offset from the least between them.
class AxisKeys {
 public:
  void see(std::int32_t v) noexcept {
    if (v < least_) {
      if (least_ != UNSET_LOW) next_least_ = std::min(next_least_, least_);
      least_ = v;
    } else if (v > least_ && v < next_least_) {
      next_least_ = v;
    }
    if (v > greatest_) {
      if (greatest_ != UNSET_HIGH) next_greatest_ = std::max(next_greatest_, greatest_);
      greatest_ = v;
    } else if (v < greatest_ && v > next_greatest_) {
      next_greatest_ = v;
    }
  }
  // Fixes the keys once every position has been seen.
  void close() noexcept {
    const bool inner = next_least_ < greatest_;
    inner0_ = inner ? next_least_ : 0;
    top_ = least_ >= greatest_ ? 0 : inner ? static_cast<std::uint64_t>(next_greatest_ - next_least_) + 2 : 1;
  }
  std::uint64_t key(std::int32_t v) const noexcept {
    if (v == least_) return 0;
    if (v == greatest_) return top_;
    return static_cast<std::uint64_t>(v - inner0_) + 1;
  }
  std::int32_t position(std::uint64_t key) const noexcept {
    if (key == 0) return static_cast<std::int32_t>(least_);
    if (key == top_) return static_cast<std::int32_t>(greatest_);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(key - 1) + inner0_);
  }
  unsigned bits() const noexcept { return static_cast<unsigned>(std::bit_width(top_)); }

 private:
  static constexpr std::int64_t UNSET_LOW = std::int64_t{1} << 40;
  static constexpr std::int64_t UNSET_HIGH = -UNSET_LOW;
  std::int64_t least_ = UNSET_LOW;
  std::int64_t next_least_ = UNSET_LOW;
  std::int64_t greatest_ = UNSET_HIGH;
  std::int64_t next_greatest_ = UNSET_HIGH;
  std::int64_t inner0_ = 0;
  std::uint64_t top_ = 0;
};

// How a pair (line, position) packs into a key ordered like the pair: the
// position's key takes the low `shift` bits.
struct Packing {
  std::int64_t line0 = 0;
  AxisKeys positions;
  unsigned shift = 0;

  std::uint64_t key(std::int32_t line, std::int32_t pos) const noexcept {
    return (static_cast<std::uint64_t>(line - line0) << shift) | positions.key(pos);
  }
  std::int32_t line(std::uint64_t key) const noexcept {
    return static_cast<std::int32_t>(static_cast<std::int64_t>(key >> shift) + line0);
  }
  std::int32_t pos(std::uint64_t key) const noexcept {
    const std::uint64_t mask = shift == 0 ? 0 : (~std::uint64_t{0} >> (64 - shift));
    return positions.position(key & mask);
  }
};

// Sorts items by their `key` member, least significant digit first, leaving
// out the digits every key shares; items with equal keys keep their order.
template <class T>
void radix_sort(std::vector<T>& items, std::vector<T>& scratch) {
  constexpr unsigned BITS = 11;
  constexpr std::size_t RADIX = std::size_t{1} << BITS;
  constexpr std::uint64_t MASK = RADIX - 1;
  const std::size_t n = items.size();
  if (n < 2) return;
  std::uint64_t high = 0;
  for (const T& t : items) high |= t.key;
  const unsigned digits = (static_cast<unsigned>(std::bit_width(high)) + BITS - 1) / BITS;
  std::vector<std::uint32_t> counts(digits * RADIX, 0);
  for (const T& t : items) {
    for (unsigned d = 0; d < digits; ++d) ++counts[d * RADIX + ((t.key >> (d * BITS)) & MASK)];
  }
  base::reserve_resident(scratch, n);
  scratch.resize(n);
  for (unsigned d = 0; d < digits; ++d) {
    std::uint32_t* c = &counts[d * RADIX];
    const unsigned shift = d * BITS;
    if (c[(items.front().key >> shift) & MASK] == n) continue;
    std::uint32_t total = 0;
    for (std::size_t b = 0; b < RADIX; ++b) total += std::exchange(c[b], total);
    for (const T& t : items) scratch[c[(t.key >> shift) & MASK]++] = t;
    items.swap(scratch);
  }
}

// ---------------------------------------------------------------------------
// Normalising: overlapping spans of a line become disjoint pieces, each
// carrying the sum of the costs over it. Where spans open and close at one
// position only the count and the sum after them matter, so the ends need
// no order beyond (line, position).

// One end of a span: where it opens or closes on its line.
struct SpanEnd {
  std::uint64_t key;
  Cost cost;
};

// The ends of every span of a table, pieces and added channels alike, each
// list sorted by (line, position).
struct SpanEnds {
  Packing packing;
  std::vector<SpanEnd> opens;
  std::vector<SpanEnd> closes;
};

// The spans of a table, each distinct one (line, lo, hi) once with the
// wrapping sum of the costs of its copies. The two seeds on one side of a
// moat ring give one channel twice, and the rings of blocks in a line give
// the same channel many times over: normalising the distinct spans weighs
// every piece the same, since only whether some span covers a position and
// the sum over it count.
class DistinctSpans {
 public:
  struct Entry {
    std::int32_t line;
    ChannelSpan span;
  };

  void add(std::int32_t line, const ChannelSpan& s) {
    // The two seeds of a moat's side follow each other.
    if (last_ != nullptr && last_->line == line && last_->span.lo == s.lo && last_->span.hi == s.hi) {
      last_->span.cost = wrapping_add(last_->span.cost, s.cost);
      return;
    }
    if (2 * (entries_.size() + 1) > slots_.size()) grow();
    for (std::size_t i = slot_of(line, s.lo, s.hi);; i = (i + 1) & (slots_.size() - 1)) {
      const std::uint32_t e = slots_[i];
      if (e == 0) {
        entries_.push_back({line, s});
        slots_[i] = static_cast<std::uint32_t>(entries_.size());
        last_ = &entries_.back();
        return;
      }
      Entry& in = entries_[e - 1];
      if (in.line == line && in.span.lo == s.lo && in.span.hi == s.hi) {
        in.span.cost = wrapping_add(in.span.cost, s.cost);
        last_ = &in;
        return;
      }
    }
  }
  const std::vector<Entry>& entries() const noexcept { return entries_; }
  // Room for `n` spans added, so that neither the entries nor the slots
  // grow (and the slots are not laid out again) while they come.
  void reserve(std::size_t n) {
    entries_.reserve(n);
    if (2 * n > slots_.size()) {
      resize_slots(std::max<std::size_t>(1024, std::bit_ceil(2 * n)));
    }
  }

 private:
  std::size_t slot_of(std::int32_t line, std::int32_t lo, std::int32_t hi) const noexcept {
    const std::uint64_t a = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(line)) << 32) |
                            static_cast<std::uint32_t>(lo);
    const std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (static_cast<std::uint32_t>(hi) * 0xC2B2AE3D27D4EB4Full);
    return static_cast<std::size_t>((h ^ (h >> 29)) * 0xBF58476D1CE4E5B9ull >> shift_);
  }
  void grow() { resize_slots(std::max<std::size_t>(1024, 2 * slots_.size())); }
  void resize_slots(std::size_t size) {
    shift_ = 64u - static_cast<unsigned>(std::countr_zero(size));
    base::assign_resident(slots_, size, std::uint32_t{0});
    for (std::size_t e = 0; e < entries_.size(); ++e) {
      std::size_t i = slot_of(entries_[e].line, entries_[e].span.lo, entries_[e].span.hi);
      while (slots_[i] != 0) i = (i + 1) & (size - 1);
      slots_[i] = static_cast<std::uint32_t>(e + 1);
    }
  }

  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // entry + 1, or 0 for none
  unsigned shift_ = 64;
  Entry* last_ = nullptr;  // the entry added to last
};

SpanEnds take_all(ChannelTable& table) {
  SpanEnds ends;
  if (table.pieces.empty() && table.added.empty()) {
    table = ChannelTable{};
    return ends;
  }
  DistinctSpans distinct;
  distinct.reserve(table.pieces.size() + table.added.size());
  for (std::size_t k = 0; k < table.lines.size(); ++k) {
    const std::uint32_t end =
        k + 1 < table.lines.size() ? table.offsets[k + 1] : static_cast<std::uint32_t>(table.pieces.size());
    for (std::uint32_t i = table.offsets[k]; i < end; ++i) distinct.add(table.lines[k], table.pieces[i]);
  }
  for (const ChannelTable::Added& a : table.added) distinct.add(a.line, a.span);
  table = ChannelTable{};

  Packing& packing = ends.packing;
  std::int32_t line_lo = std::numeric_limits<std::int32_t>::max();
  for (const DistinctSpans::Entry& e : distinct.entries()) {
    line_lo = std::min(line_lo, e.line);
    packing.positions.see(e.span.lo);
    packing.positions.see(e.span.hi);
  }
  packing.line0 = line_lo;
  packing.positions.close();
  packing.shift = packing.positions.bits();
  base::reserve_resident(ends.opens, distinct.entries().size());
  base::reserve_resident(ends.closes, distinct.entries().size());
  for (const DistinctSpans::Entry& e : distinct.entries()) {
    ends.opens.push_back({packing.key(e.line, e.span.lo), e.span.cost});
    ends.closes.push_back({packing.key(e.line, e.span.hi), e.span.cost});
  }
  std::vector<SpanEnd> scratch;
  radix_sort(ends.opens, scratch);
  radix_sort(ends.closes, scratch);
  return ends;
}

std::size_t distinct_lines(const SpanEnds& ends) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < ends.opens.size(); ++i) {
    n += i == 0 || ends.packing.line(ends.opens[i].key) != ends.packing.line(ends.opens[i - 1].key);
  }
  return n;
}

ChannelTable normalized(const SpanEnds& ends) {
  ChannelTable table;
  table.pieces.reserve(ends.opens.size());
  const Packing& packing = ends.packing;
  std::size_t o = 0;
  std::size_t c = 0;
  std::int64_t count = 0;
  Cost sum;
  std::uint64_t prev = 0;
  // Every line's count falls back to zero at its last position, so a count
  // left open joins two positions of one line.
  while (o < ends.opens.size() || c < ends.closes.size()) {
    const bool open_first =
        o < ends.opens.size() && (c == ends.closes.size() || ends.opens[o].key < ends.closes[c].key);
    const std::uint64_t key = open_first ? ends.opens[o].key : ends.closes[c].key;
    if (count != 0) {
      const std::int32_t line = packing.line(key);
      if (table.lines.empty() || table.lines.back() != line) {
        table.lines.push_back(line);
        table.offsets.push_back(static_cast<std::uint32_t>(table.pieces.size()));
      }
      table.pieces.push_back({sum, packing.pos(prev), packing.pos(key)});
    }
    for (; o < ends.opens.size() && ends.opens[o].key == key; ++o) {
      ++count;
      sum = wrapping_add(sum, ends.opens[o].cost);
    }
    for (; c < ends.closes.size() && ends.closes[c].key == key; ++c) {
      --count;
      sum = wrapping_sub(sum, ends.closes[c].cost);
    }
    prev = key;
  }
  return table;
}

// ---------------------------------------------------------------------------
// Intersections: where a column piece meets a row piece, touching included.
// A sweep across the columns keeps, per row, how many of its pieces cover
// the current column, and a bit per row that has any; each column piece
// reads the bits of the rows it spans. The crossings come out in (x, y)
// order, each with the index of its row.

struct Crossings {
  std::vector<Point> points;
  std::vector<std::uint32_t> rows;  // per point, its row's index in the row table
};

// None once there are more than `most`.
std::optional<Crossings> intersections(const ChannelTable& rows, const ChannelTable& cols, std::size_t most) {
  Crossings out;
  if (rows.pieces.empty() || cols.pieces.empty()) return out;
  struct RowEnd {
    std::uint64_t key;  // the column, offset from the least
    std::uint32_t row;
  };
  std::int32_t x_lo = std::numeric_limits<std::int32_t>::max();
  for (const ChannelSpan& p : rows.pieces) x_lo = std::min(x_lo, p.lo);
  x_lo = std::min(x_lo, cols.lines.front());
  auto column = [&](std::int32_t x) { return static_cast<std::uint64_t>(std::int64_t{x} - x_lo); };
  std::vector<RowEnd> starts;
  std::vector<RowEnd> ends;
  base::reserve_resident(starts, rows.pieces.size());
  base::reserve_resident(ends, rows.pieces.size());
  for (std::uint32_t k = 0; k < rows.lines.size(); ++k) {
    for (const ChannelSpan& p : rows.on(rows.lines[k])) {
      starts.push_back({column(p.lo), k});
      ends.push_back({column(p.hi), k});
    }
  }
  {
    std::vector<RowEnd> scratch;
    radix_sort(starts, scratch);
    radix_sort(ends, scratch);
  }

  std::vector<std::int32_t> covering(rows.lines.size(), 0);
  std::vector<std::uint64_t> active((rows.lines.size() + 63) / 64, 0);
  auto change = [&](std::uint32_t row, std::int32_t by) {
    covering[row] += by;
    const std::uint64_t bit = std::uint64_t{1} << (row % 64);
    if (covering[row] > 0) {
      active[row / 64] |= bit;
    } else {
      active[row / 64] &= ~bit;
    }
  };
  std::size_t s = 0;
  std::size_t e = 0;
  for (std::size_t k = 0; k < cols.lines.size(); ++k) {
    const std::int32_t x = cols.lines[k];
    const std::uint64_t at = column(x);
    for (; s < starts.size() && starts[s].key <= at; ++s) change(starts[s].row, 1);
    for (; e < ends.size() && ends[e].key < at; ++e) change(ends[e].row, -1);
    for (const ChannelSpan& p : cols.on(x)) {
      const auto lines = rows.lines.begin();
      const auto first = static_cast<std::size_t>(std::lower_bound(lines, rows.lines.end(), p.lo) - lines);
      const auto last = static_cast<std::size_t>(std::upper_bound(lines, rows.lines.end(), p.hi) - lines);
      for (std::size_t w = first / 64; w * 64 < last; ++w) {
        std::uint64_t bits = active[w];
        if (w == first / 64) bits &= ~std::uint64_t{0} << (first % 64);
        if ((w + 1) * 64 > last) bits &= ~(~std::uint64_t{0} << (last % 64));
        while (bits != 0) {
          const auto row = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
          bits &= bits - 1;
          const Point point{x, rows.lines[row]};
          // Two pieces of the column touching on a row both find it.
          if (!out.points.empty() && out.points.back() == point) continue;
          if (out.points.size() == most) return std::nullopt;
          out.points.push_back(point);
          out.rows.push_back(row);
        }
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// The phases of a rebuild, in the order update() runs them.

// Both tables' pieces and the channels seeded since, as disjoint pieces.
void normalize(ChannelTable& horizontal, ChannelTable& vertical) {
  const SpanEnds rows_in = take_all(horizontal);
  const SpanEnds cols_in = take_all(vertical);
  base::Span span(INFO, TARGET, "normalize", "h={} v={}", distinct_lines(rows_in), distinct_lines(cols_in));
  horizontal = normalized(rows_in);
  vertical = normalized(cols_in);
}

// Where the pieces cross; none, with a warning, where a lattice of `inputs`
// inputs and a free part of `free` crossings would hold more crossings than
// it may.
std::optional<Crossings> find_crossings(const ChannelTable& horizontal, const ChannelTable& vertical,
                                        std::size_t inputs, std::size_t free) {
  base::Span span(INFO, TARGET, "intersections");
  const std::size_t most = free + LATTICE_CROSSINGS_PER_INPUT * inputs;
  std::optional<Crossings> found = intersections(horizontal, vertical, most);
  if (!found) {
    base::event(base::Level::Warn, TARGET, "lattice of {} inputs has over {} crossings: not built", inputs, most);
  }
  return found;
}

// Resegmenting: every piece split at the crossings strictly inside it.
// This is what normalising again with a zero-cost, zero-length span at
// every crossing gives: such a span leaves nothing of its own, and at a
// piece's end or in a gap it changes nothing. A row piece's ends are
// either ends of the row's pieces as normalised or crossings; per end of
// every cut row piece (2 i for the west end of piece i, 2 i + 1 for the
// east one), `row_nodes` first names which, then the node it lies on.
constexpr std::uint32_t UNCUT = 0x80000000u;

struct CutRows {
  ChannelTable uncut;  // the row pieces as normalised
  std::vector<std::uint32_t> row_nodes;
};

CutRows resegment(const Crossings& crossings, ChannelTable& horizontal, ChannelTable& vertical) {
  const std::vector<Point>& points = crossings.points;
  CutRows out{std::move(horizontal), {}};
  const ChannelTable& uncut_rows = out.uncut;
  std::vector<std::uint32_t>& row_nodes = out.row_nodes;
  base::Span span(INFO, TARGET, "resegment", "nodes={}", points.size());
  // The crossings row by row: counted out by row, which keeps each row's
  // in x order.
  std::vector<std::uint32_t> by_row;
  base::assign_resident(by_row, points.size(), std::uint32_t{0});
  {
    std::vector<std::uint32_t> next(uncut_rows.lines.size() + 1, 0);
    for (std::uint32_t row : crossings.rows) ++next[row + 1];
    for (std::size_t k = 1; k < next.size(); ++k) next[k] += next[k - 1];
    for (std::size_t i = 0; i < points.size(); ++i) {
      by_row[next[crossings.rows[i]]++] = static_cast<std::uint32_t>(i);
    }
  }
  ChannelTable rows;
  rows.lines = uncut_rows.lines;
  rows.offsets.reserve(uncut_rows.lines.size());
  rows.pieces.reserve(uncut_rows.pieces.size() + points.size());
  row_nodes.reserve(2 * (uncut_rows.pieces.size() + points.size()));
  std::size_t cut = 0;
  for (std::uint32_t k = 0, u = 0; k < uncut_rows.lines.size(); ++k) {
    rows.offsets.push_back(static_cast<std::uint32_t>(rows.pieces.size()));
    // Crossings on an end of the pieces before, this one's west end
    // included, cut nothing.
    for (const ChannelSpan& p : uncut_rows.on(uncut_rows.lines[k])) {
      while (cut < by_row.size() &&
             (crossings.rows[by_row[cut]] < k || (crossings.rows[by_row[cut]] == k && points[by_row[cut]].x <= p.lo))) {
        ++cut;
      }
      std::int32_t from = p.lo;
      row_nodes.push_back(UNCUT | (2 * u));
      while (cut < by_row.size() && crossings.rows[by_row[cut]] == k && points[by_row[cut]].x < p.hi) {
        const std::int32_t x = points[by_row[cut]].x;
        rows.pieces.push_back({p.cost, from, x});
        row_nodes.push_back(by_row[cut]);
        row_nodes.push_back(by_row[cut]);
        from = x;
        ++cut;
      }
      rows.pieces.push_back({p.cost, from, p.hi});
      row_nodes.push_back(UNCUT | (2 * u + 1));
      ++u;
    }
  }
  horizontal = std::move(rows);

  // Columns: the crossings are already in (x, y) order.
  ChannelTable cols;
  cols.lines = vertical.lines;
  cols.offsets.reserve(vertical.lines.size());
  cols.pieces.reserve(vertical.pieces.size() + points.size());
  std::size_t c = 0;
  for (std::int32_t x : vertical.lines) {
    cols.offsets.push_back(static_cast<std::uint32_t>(cols.pieces.size()));
    for (const ChannelSpan& p : vertical.on(x)) {
      while (c < points.size() && (points[c].x < x || (points[c].x == x && points[c].y <= p.lo))) ++c;
      std::int32_t from = p.lo;
      for (; c < points.size() && points[c].x == x && points[c].y < p.hi; ++c) {
        cols.pieces.push_back({p.cost, from, points[c].y});
        from = points[c].y;
      }
      cols.pieces.push_back({p.cost, from, p.hi});
    }
  }
  vertical = std::move(cols);
  return out;
}

// The lattice's nodes in (x, y) order, the distinct xs among them and where
// each one's nodes begin, and the node at each end of every column piece
// (2 i and 2 i + 1 for piece i).
struct NodeOrder {
  std::vector<Point> nodes;
  std::vector<std::int32_t> columns;
  std::vector<std::uint32_t> column_starts;
  std::vector<std::uint32_t> column_nodes;
};

// Numbers the nodes, and names in `cut.row_nodes` the node at each end of
// every cut row piece.
NodeOrder number_nodes(const Crossings& crossings, CutRows& cut, const ChannelTable& vertical) {
  const std::vector<Point>& points = crossings.points;
  const ChannelTable& uncut_rows = cut.uncut;
  NodeOrder out;
  std::vector<Point>& nodes = out.nodes;
  std::vector<std::int32_t>& columns = out.columns;
  std::vector<std::uint32_t>& column_starts = out.column_starts;
  std::vector<std::uint32_t>& column_nodes = out.column_nodes;
  base::assign_resident(column_nodes, 2 * vertical.pieces.size(), std::uint32_t{0});
  base::Span span(INFO, TARGET, "endpoints");
  // Every crossing lies on a column, so the column pieces' ends, in (x, y)
  // order as they stand, hold every node but the ends of the uncut row
  // pieces away from all columns. Those few come in (y, x) order; a stable
  // sort by x alone puts them in (x, y) order, and the two lists are merged.
  struct RowEnd {
    std::uint64_t key;  // the column
    std::uint32_t end;
    std::int32_t y;
  };
  std::vector<RowEnd> row_ends;
  std::vector<std::uint32_t> uncut_nodes;
  base::assign_resident(uncut_nodes, 2 * uncut_rows.pieces.size(), std::uint32_t{0});
  AxisKeys xs;
  if (!uncut_rows.pieces.empty()) {
    for (const ChannelSpan& p : uncut_rows.pieces) {
      xs.see(p.lo);
      xs.see(p.hi);
    }
    xs.close();
    base::reserve_resident(row_ends, uncut_nodes.size());
    std::uint32_t i = 0;
    for (std::size_t k = 0; k < uncut_rows.lines.size(); ++k) {
      const std::int32_t y = uncut_rows.lines[k];
      for (const ChannelSpan& p : uncut_rows.on(y)) {
        row_ends.push_back({xs.key(p.lo), 2 * i, y});
        row_ends.push_back({xs.key(p.hi), 2 * i + 1, y});
        ++i;
      }
    }
    std::vector<RowEnd> scratch;
    radix_sort(row_ends, scratch);
  }

  nodes.reserve(row_ends.size() + column_nodes.size());
  // A new node, after every node before it in (x, y) order.
  auto push = [&](Point q) {
    if (nodes.empty() || nodes.back().x != q.x) {
      columns.push_back(q.x);
      column_starts.push_back(static_cast<std::uint32_t>(nodes.size()));
    }
    nodes.push_back(q);
    return static_cast<std::uint32_t>(nodes.size() - 1);
  };
  // The node at q, no earlier than the last: a point equal to the last
  // node is that node.
  auto node_at = [&](Point q) {
    return !nodes.empty() && nodes.back() == q ? static_cast<std::uint32_t>(nodes.size() - 1) : push(q);
  };
  // The node of every crossing, met as the end of a column piece.
  std::vector<std::uint32_t> crossing_nodes;
  base::assign_resident(crossing_nodes, points.size(), std::uint32_t{0});
  std::size_t r = 0;
  std::size_t c = 0;
  std::uint32_t i = 0;
  for (std::int32_t x : vertical.lines) {
    for (const ChannelSpan& p : vertical.on(x)) {
      for (std::int32_t y : {p.lo, p.hi}) {
        const Point q{x, y};
        for (; r < row_ends.size(); ++r) {
          const Point at{xs.position(row_ends[r].key), row_ends[r].y};
          if (!(at < q)) break;
          uncut_nodes[row_ends[r].end] = node_at(at);
        }
        const std::uint32_t node = node_at(q);
        if (c < points.size() && points[c] == q) crossing_nodes[c++] = node;
        column_nodes[i++] = node;
      }
    }
  }
  for (; r < row_ends.size(); ++r) {
    uncut_nodes[row_ends[r].end] = node_at({xs.position(row_ends[r].key), row_ends[r].y});
  }
  column_starts.push_back(static_cast<std::uint32_t>(nodes.size()));

  for (std::uint32_t& n : cut.row_nodes) n = (n & UNCUT) != 0 ? uncut_nodes[n & ~UNCUT] : crossing_nodes[n];
  return out;
}

// The graph: the nodes, then the pieces linked as its edges, rows first.
Lattice build_graph(NodeOrder&& order, const std::vector<std::uint32_t>& row_nodes, const ChannelTable& horizontal,
                    const ChannelTable& vertical) {
  base::Span span(INFO, TARGET, "rebuild_graph", "nodes={}", order.nodes.size());
  Lattice graph;
  {
    base::Span add_nodes(INFO, TARGET, "add_nodes");
    graph.nodes = std::move(order.nodes);
    graph.columns = std::move(order.columns);
    graph.column_starts = std::move(order.column_starts);
    graph.slice_columns();
    base::assign_resident(graph.links, graph.nodes.size(), {NO_EDGE, NO_EDGE, NO_EDGE, NO_EDGE});
  }
  {
    base::Span add_edges(INFO, TARGET, "add_edges", "edges={}", horizontal.pieces.size() + vertical.pieces.size());
    base::reserve_resident(graph.edges, horizontal.pieces.size() + vertical.pieces.size());
    auto link = [&](std::uint32_t a, std::uint32_t b, Cost weight, Heading forward) {
      const auto e = static_cast<std::uint32_t>(graph.edges.size());
      graph.edges.push_back({a, b, weight});
      graph.links[a][static_cast<std::size_t>(forward)] = e;
      graph.links[b][static_cast<std::size_t>(opposite(forward))] = e;
    };
    for (std::size_t i = 0; i < horizontal.pieces.size(); ++i) {
      link(row_nodes[2 * i], row_nodes[2 * i + 1], horizontal.pieces[i].cost, Heading::East);
    }
    for (std::size_t i = 0; i < vertical.pieces.size(); ++i) {
      link(order.column_nodes[2 * i], order.column_nodes[2 * i + 1], vertical.pieces[i].cost, Heading::South);
    }
  }
  return graph;
}

}  // namespace

void ChannelLattice::update() {
  if (!dirty_) return;
  base::Span rebuild(INFO, TARGET, "router_rebuild");
  normalize(horizontal_, vertical_);
  std::optional<Crossings> crossings = find_crossings(horizontal_, vertical_, inputs(), crossings_free_);
  oversized_ = !crossings;
  if (!crossings) {
    horizontal_ = ChannelTable();
    vertical_ = ChannelTable();
    lattice_ = Lattice();
    dirty_ = false;
    return;
  }
  CutRows cut = resegment(*crossings, horizontal_, vertical_);
  NodeOrder order = number_nodes(*crossings, cut, vertical_);
  // Only the numbering reads these: they go before the graph is built.
  crossings.reset();
  cut.uncut = ChannelTable();
  lattice_ = build_graph(std::move(order), cut.row_nodes, horizontal_, vertical_);
  dirty_ = false;
}

}  // namespace tavrendol::router
