/*
 * Works out a lattice's channel pieces one line at a time, straight from its blocks and seeds,
 * without building the graph. The constructor files each seed, and the row and column seed of each
 * endpoint, under its line, sorted by line and then by position. pieces gathers a line's seeds and
 * the blocks the axis index lists on that line, hands them to line_pieces, and keeps the result by
 * line, so asking about that line again is a lookup. The lit queries, next_lit and is_node all
 * read lines through pieces, while channel_through works its answer out afresh each time.
 */
#include "router/lattice_lines.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace tavrendol::router {

void line_pieces(LineAxis axis, std::int32_t line, std::span<const Block> blocks, std::span<const LineSeed> seeds,
                 Region region, std::vector<ChannelSpan>& out) {
  out.clear();
  const bool row = axis == LineAxis::Row;
  const std::int64_t across_lo = row ? region.y0 : region.x0;
  const std::int64_t across_hi = row ? region.y1 : region.x1;
  // A line outside the region, across its axis, carries nothing, and out stays empty.
  if (line < across_lo || line > across_hi) return;
  const std::int64_t lo = row ? region.x0 : region.y0;
  const std::int64_t hi = row ? region.x1 : region.y1;

  // The blocks on the line are the same widened rows and columns the
  // seeding asks (BlockAxisIndex): rows y0 − 1 … y1 + 1, columns x0 − 1 …
  // x1 + 1. Seeding reads them as where each begins along the line,
  // ascending, and the furthest any up to it ends.
  std::vector<std::pair<std::int64_t, std::int64_t>> extents;
  extents.reserve(blocks.size());
  for (const Block& b : blocks) {
    const std::int64_t from = row ? std::int64_t{b.y0} - 1 : std::int64_t{b.x0} - 1;
    const std::int64_t to = row ? std::int64_t{b.y1} + 1 : std::int64_t{b.x1} + 1;
    // A block with y0 = 5 and y1 = 8 is counted on rows 4 to 9 and on no other row.
    if (line < from || line > to) continue;
    extents.push_back(detail::extent_along(b, row));
  }
  std::sort(extents.begin(), extents.end());
  std::vector<std::int64_t> begins(extents.size());
  std::vector<std::int64_t> reach(extents.size());
  for (std::size_t i = 0; i < extents.size(); ++i) {
    begins[i] = extents[i].first;
    // A running maximum: extents (2,6), (4,5), (9,12) give reach 6, 6, 12, so the short block
    // inside the first cannot hide that the first still covers up to 6.
    reach[i] = i == 0 ? extents[i].second : std::max(reach[i - 1], extents[i].second);
  }
  for (const LineSeed& s : seeds) {
    // Seeds beyond the region along the line are dropped before any span is sought for them.
    if (s.at < lo || s.at > hi) continue;
    if (const std::optional<ChannelSpan> span = detail::channel_between(begins, reach, s.at, lo, hi, s.cost)) {
      out.push_back(*span);
    }
  }
  // Seeds in one free interval give the same span: one piece, their costs
  // summed. Distinct spans never overlap.
  std::sort(out.begin(), out.end(), [](const ChannelSpan& a, const ChannelSpan& b) {
    return a.lo != b.lo ? a.lo < b.lo : a.hi < b.hi;
  });
  std::size_t kept = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // After the sort, equal spans sit side by side, so one pass merges them. Two 0.2 seeds in one
    // interval become a single piece of cost 6710886.
    if (kept > 0 && out[kept - 1].lo == out[i].lo && out[kept - 1].hi == out[i].hi) {
      out[kept - 1].cost = wrapping_add(out[kept - 1].cost, out[i].cost);
    } else {
      out[kept++] = out[i];
    }
  }
  out.resize(kept);
}

// A point is a node when it is an end of any piece on its row or column, or when it lies strictly
// inside both a row piece and a column piece, where the two cross. Strictly inside only one of
// them, it is just a point along a run.
bool node_on_lines(Point p, std::span<const ChannelSpan> row, std::span<const ChannelSpan> column) noexcept {
  bool row_covers = false;
  for (const ChannelSpan& s : row) {
    if (s.lo == p.x || s.hi == p.x) return true;
    row_covers = row_covers || (s.lo < p.x && p.x < s.hi);
  }
  bool column_covers = false;
  for (const ChannelSpan& s : column) {
    if (s.lo == p.y || s.hi == p.y) return true;
    column_covers = column_covers || (s.lo < p.y && p.y < s.hi);
  }
  return row_covers && column_covers;
}

LatticeLines::LatticeLines(std::vector<Block> blocks, std::span<const ChannelSeed> seeds,
                           std::span<const Point> endpoints, Region region)
    : blocks_(std::move(blocks)), index_(BlockAxisIndex::build(blocks_)), region_(region) {
  // Each endpoint counts twice, once for the seed on its row and once for the seed on its column.
  inputs_ = blocks_.size() + seeds.size() + 2 * endpoints.size();
  rows_.seeds.reserve(seeds.size() + endpoints.size());
  columns_.seeds.reserve(endpoints.size());
  for (const ChannelSeed& s : seeds) {
    if (s.vertical) {
      // A vertical seed sits on column x at position y; a horizontal one sits on row y at position
      // x.
      columns_.seeds.push_back({s.x, {s.y, s.cost}});
    } else {
      rows_.seeds.push_back({s.y, {s.x, s.cost}});
    }
  }
  for (const Point& p : endpoints) {
    rows_.seeds.push_back({p.y, {p.x, costs::SEED}});
    columns_.seeds.push_back({p.x, {p.y, costs::SEED}});
  }
  for (Axis* axis : {&rows_, &columns_}) {
    // Sorting by line and then position makes each line's seeds one contiguous run, which pieces,
    // lit and next_lit find by binary search.
    std::sort(axis->seeds.begin(), axis->seeds.end(), [](const Seeded& a, const Seeded& b) {
      return a.line != b.line ? a.line < b.line : a.seed.at < b.seed.at;
    });
    for (std::size_t i = 0; i < axis->seeds.size(); ++i) {
      // distinct counts the lines holding at least one seed: seeds on rows 3, 3 and 7 give 2.
      if (i == 0 || axis->seeds[i].line != axis->seeds[i - 1].line) ++axis->distinct;
    }
  }
}

std::span<const ChannelSpan> LatticeLines::pieces(LineAxis axis, std::int32_t line) {
  Axis& a = axis == LineAxis::Row ? rows_ : columns_;
  // A line already worked out is answered from its stored pieces.
  if (const auto it = a.pieces.find(line); it != a.pieces.end()) return it->second;
  const auto first = std::lower_bound(a.seeds.begin(), a.seeds.end(), line,
                                      [](const Seeded& s, std::int32_t v) { return s.line < v; });
  const auto last = std::upper_bound(first, a.seeds.end(), line,
                                     [](std::int32_t v, const Seeded& s) { return v < s.line; });
  scratch_seeds_.clear();
  for (auto it = first; it != last; ++it) scratch_seeds_.push_back(it->seed);
  scratch_blocks_.clear();
  // A line with no seed can have no piece, so the block lookup is skipped, and the empty result is
  // still stored for the line.
  if (!scratch_seeds_.empty()) {
    const AxisRuns& runs = axis == LineAxis::Row ? index_.rows : index_.cols;
    for (std::uint32_t i : runs.at(line)) scratch_blocks_.push_back(blocks_[i]);
  }
  std::vector<ChannelSpan> out;
  line_pieces(axis, line, scratch_blocks_, scratch_seeds_, region_, out);
  // The returned span views the vector kept in the table, not the local out.
  return a.pieces.emplace(line, std::move(out)).first->second;
}

std::span<const ChannelSpan> LatticeLines::row(std::int32_t y) { return pieces(LineAxis::Row, y); }

std::span<const ChannelSpan> LatticeLines::column(std::int32_t x) { return pieces(LineAxis::Column, x); }

bool LatticeLines::is_node(Point p) {
  // The tables are node-based: a line found later leaves the first one's
  // pieces where they are.
  const std::span<const ChannelSpan> r = row(p.y);
  return node_on_lines(p, r, column(p.x));
}

std::vector<std::int32_t> LatticeLines::lit(LineAxis axis, std::int32_t lo, std::int32_t hi, std::int32_t from,
                                            std::int32_t to) {
  Axis& a = axis == LineAxis::Row ? rows_ : columns_;
  std::vector<std::int32_t> lines;
  auto it = std::lower_bound(a.seeds.begin(), a.seeds.end(), lo,
                             [](const Seeded& s, std::int32_t v) { return s.line < v; });
  // Each line from lo to hi that holds seeds is tested once, and it counts when any of its pieces
  // touches the closed range from to to. A piece ending exactly at from still counts.
  while (it != a.seeds.end() && it->line <= hi) {
    const std::int32_t line = it->line;
    for (const ChannelSpan& s : pieces(axis, line)) {
      if (s.lo <= to && s.hi >= from) {
        lines.push_back(line);
        break;
      }
    }
    while (it != a.seeds.end() && it->line == line) ++it;
  }
  return lines;
}

std::vector<std::int32_t> LatticeLines::lit_rows(const Region& area) {
  // These are the rows with y in the area's y range whose pieces reach into its x range.
  return lit(LineAxis::Row, area.y0, area.y1, area.x0, area.x1);
}

std::vector<std::int32_t> LatticeLines::lit_columns(const Region& area) {
  return lit(LineAxis::Column, area.x0, area.x1, area.y0, area.y1);
}

std::optional<std::int32_t> LatticeLines::next_lit(LineAxis axis, std::int64_t from, bool ascending) {
  const std::vector<Seeded>& seeds = (axis == LineAxis::Row ? rows_ : columns_).seeds;
  auto before = [](const Seeded& s, std::int64_t v) { return s.line < v; };
  if (ascending) {
    // Only a line holding a seed can hold a piece; a seed on a block lights
    // nothing, so the walk goes on past such lines.
    for (auto it = std::lower_bound(seeds.begin(), seeds.end(), from, before); it != seeds.end();) {
      const std::int32_t line = it->line;
      if (!pieces(axis, line).empty()) return line;
      while (it != seeds.end() && it->line == line) ++it;
    }
    return std::nullopt;
  }
  // Descending, upper_bound finds the first seed past from, so the walk back starts at the last
  // line not above from. With seeds on columns 2, 5 and 9 and from = 5, column 5 is tried first,
  // then column 2.
  auto it = std::upper_bound(seeds.begin(), seeds.end(), from,
                             [](std::int64_t v, const Seeded& s) { return v < s.line; });
  while (it != seeds.begin()) {
    const std::int32_t line = std::prev(it)->line;
    if (!pieces(axis, line).empty()) return line;
    while (it != seeds.begin() && std::prev(it)->line == line) --it;
  }
  return std::nullopt;
}

std::optional<ChannelSpan> LatticeLines::channel_through(LineAxis axis, std::int32_t line, std::int32_t at) {
  scratch_blocks_.clear();
  for (std::uint32_t i : blocks_on(axis, line)) scratch_blocks_.push_back(blocks_[i]);
  // A lone zero-cost seed at at asks line_pieces for the span that would hold that point. Nothing
  // is stored, so the cached pieces of the line are left untouched.
  const LineSeed seed{at, Cost{}};
  std::vector<ChannelSpan> out;
  line_pieces(axis, line, scratch_blocks_, std::span<const LineSeed>(&seed, 1), region_, out);
  if (out.empty()) return std::nullopt;
  return out.front();
}

}  // namespace tavrendol::router
