// Lines of a lattice: the tests a window search asks of a line's pieces,
// the node test from two lines, and endpoints laid over a source.

#include "router/line_source.hpp"

#include <algorithm>
#include <iterator>
#include <limits>

#include "base/sat.hpp"

namespace tavrendol::router {

namespace {

// The first piece that ends at or beyond `at`: the only one that can cover
// it, with the one after it when they touch there.
std::span<const ChannelSpan>::iterator first_reaching(std::span<const ChannelSpan> pieces, std::int32_t at) {
  // The pieces must be sorted with their `hi` ascending. For pieces [0,4] and [4,9], `at` 4 finds
  // [0,4], the first one whose `hi` is not below 4.
  return std::lower_bound(pieces.begin(), pieces.end(), at, [](const ChannelSpan& p, std::int32_t v) { return p.hi < v; });
}

}  // namespace

// The first piece reaching `at` covers it only if it also starts at or before it. With pieces
// [2,5] and [8,10], `at` 6 finds [8,10], whose `lo` of 8 lies past 6, so the answer is false.
bool covers(std::span<const ChannelSpan> pieces, std::int32_t at) noexcept {
  const auto it = first_reaching(pieces, at);
  return it != pieces.end() && it->lo <= at;
}

// Where two pieces touch at `at`, the first one's `hi` already matches, so checking the piece
// after it is never needed.
bool ends_at(std::span<const ChannelSpan> pieces, std::int32_t at) noexcept {
  const auto it = first_reaching(pieces, at);
  return it != pieces.end() && (it->lo == at || it->hi == at);
}

// A point is a node where a piece of either line ends, or where a row piece and a column piece
// both cover it. `on_row` is settled before the column is asked for, since asking the source again
// can end the row's span.
bool is_node(LineSource& lines, Point p) {
  const std::span<const ChannelSpan> row = lines.pieces(LineAxis::Row, p.y);
  if (ends_at(row, p.x)) return true;
  const bool on_row = covers(row, p.x);
  const std::span<const ChannelSpan> column = lines.pieces(LineAxis::Column, p.x);
  if (ends_at(column, p.y)) return true;
  return on_row && covers(column, p.y);
}

// Free crossings plus a fixed share per input, with saturating arithmetic so that huge counts stay
// at the maximum instead of wrapping.
std::size_t crossing_allowance(LineSource& lines) {
  return base::sat_add(lines.free_crossings(), base::sat_mul(LATTICE_CROSSINGS_PER_INPUT, lines.inputs()));
}

// Returns true as soon as the count passes `most`, so an oversized lattice is not counted to its
// end. Stepping from y+1 in 64 bits keeps the rows ascending for the `lower_bound` below, and
// cannot overflow at the largest row.
bool crossings_over(LineSource& lines, std::size_t most) {
  constexpr std::int64_t LEAST = std::numeric_limits<std::int32_t>::min();
  lines.reading_every_line();
  // Every lit row's pieces, copied: a source's answer lasts until it is
  // asked again.
  std::vector<std::int32_t> rows;
  std::vector<std::vector<ChannelSpan>> row_pieces;
  for (std::optional<std::int32_t> y = lines.next_lit(LineAxis::Row, LEAST, true); y;
       y = lines.next_lit(LineAxis::Row, std::int64_t{*y} + 1, true)) {
    const std::span<const ChannelSpan> pieces = lines.pieces(LineAxis::Row, *y);
    rows.push_back(*y);
    row_pieces.emplace_back(pieces.begin(), pieces.end());
  }
  std::size_t count = 0;
  std::vector<ChannelSpan> column;
  for (std::optional<std::int32_t> x = lines.next_lit(LineAxis::Column, LEAST, true); x;
       x = lines.next_lit(LineAxis::Column, std::int64_t{*x} + 1, true)) {
    const std::span<const ChannelSpan> pieces = lines.pieces(LineAxis::Column, *x);
    column.assign(pieces.begin(), pieces.end());
    // The row counted last in this column, reset for each column.
    std::optional<std::int32_t> last;
    for (const ChannelSpan& c : column) {
      for (auto r = std::lower_bound(rows.begin(), rows.end(), c.lo); r != rows.end() && *r <= c.hi; ++r) {
        // Two pieces of a column that touch share their common end: one
        // crossing there.
        if (last == *r) continue;
        if (!covers(row_pieces[static_cast<std::size_t>(r - rows.begin())], *x)) continue;
        last = *r;
        if (++count > most) return true;
      }
    }
  }
  return false;
}

// The cheap tests come first. Lit rows times lit columns bounds the crossings: with 10 of each
// there are at most 100. When that is no more than the least allowance, or then the full one, the
// crossings are never counted.
bool oversized_by_count(LineSource& lines) {
  // Each lit row meets each lit column at most once.
  const std::size_t meetings = base::sat_mul(lines.lit_bound(LineAxis::Row), lines.lit_bound(LineAxis::Column));
  const std::size_t least =
      base::sat_add(lines.free_crossings(), base::sat_mul(LATTICE_CROSSINGS_PER_INPUT, lines.inputs_at_least()));
  if (meetings <= least) return false;
  const std::size_t most = crossing_allowance(lines);
  if (meetings <= most) return false;
  return crossings_over(lines, most);
}

// The answer is kept in `oversized_`, so only the first call counts.
bool SeededLines::oversized() {
  if (!oversized_) oversized_ = oversized_by_count(*this);
  return *oversized_;
}

// For each endpoint and each axis that the base's pieces leave uncovered, the base's channel
// through it is added, once per distinct `lo`/`hi` pair.
SeededLines::SeededLines(LineSource& base, std::span<const Point> endpoints) : base_(base) {
  endpoints_ = endpoints.size();
  for (const Point& p : endpoints) {
    for (const LineAxis axis : {LineAxis::Row, LineAxis::Column}) {
      const std::int32_t line = axis == LineAxis::Row ? p.y : p.x;
      const std::int32_t at = axis == LineAxis::Row ? p.x : p.y;
      if (covers(base_.pieces(axis, line), at)) continue;
      const std::optional<ChannelSpan> channel = base_.channel_through(axis, line, at);
      if (!channel) continue;
      std::vector<ChannelSpan>& lit = lit_[static_cast<std::size_t>(axis)][line];
      const bool known = std::any_of(lit.begin(), lit.end(), [&](const ChannelSpan& c) {
        return c.lo == channel->lo && c.hi == channel->hi;
      });
      if (!known) lit.push_back(*channel);
    }
  }
}

// A seeded line's pieces are the base's merged with its own and sorted by `lo`. They sit in
// `merged_`, so the span lasts only until the next seeded line is asked for.
std::span<const ChannelSpan> SeededLines::pieces(LineAxis axis, std::int32_t line) {
  const auto& lit = lit_[static_cast<std::size_t>(axis)];
  const auto it = lit.find(line);
  const std::span<const ChannelSpan> base = base_.pieces(axis, line);
  if (it == lit.end()) return base;
  merged_.assign(base.begin(), base.end());
  merged_.insert(merged_.end(), it->second.begin(), it->second.end());
  std::sort(merged_.begin(), merged_.end(), [](const ChannelSpan& a, const ChannelSpan& b) { return a.lo < b.lo; });
  return merged_;
}

// A `from` beyond the int32 range in the search direction has no lit line. Otherwise the nearer of
// the base's and the seeds' next lit line is returned, at or after `from` when ascending, at or
// before it when descending.
std::optional<std::int32_t> SeededLines::next_lit(LineAxis axis, std::int64_t from, bool ascending) {
  constexpr std::int64_t LEAST = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t MOST = std::numeric_limits<std::int32_t>::max();
  if (ascending ? from > MOST : from < LEAST) return std::nullopt;
  const std::optional<std::int32_t> best = base_.next_lit(axis, from, ascending);
  const auto& lit = lit_[static_cast<std::size_t>(axis)];
  const auto at = static_cast<std::int32_t>(std::clamp(from, LEAST, MOST));
  std::optional<std::int32_t> mine;
  if (ascending) {
    const auto it = lit.lower_bound(at);
    if (it != lit.end()) mine = it->first;
  } else {
    auto it = lit.upper_bound(at);
    if (it != lit.begin()) mine = std::prev(it)->first;
  }
  if (!mine) return best;
  if (!best) return mine;
  return ascending ? std::min(*best, *mine) : std::max(*best, *mine);
}

}  // namespace tavrendol::router
