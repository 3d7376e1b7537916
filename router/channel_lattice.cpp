// A channel lattice's channels and graph outside the rebuild: seeding a
// channel between the blocks of its line, the graph's lookup of a node by
// its point, the moves out of a search state with their costs, and the
// debug marks. The rebuild that makes the graph from the channels is in
// lattice_rebuild.cpp.

#include "router/channel_lattice.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "base/fatal.hpp"
#include "base/resident.hpp"
#include "router/move_cost.hpp"

namespace tavrendol::router {

namespace {

// The blocks of every run of `runs` ordered by where they begin, with their
// extent along the line from `extent`; and, when the runs span few lines
// for their number, the run of every line they span.
template <class Extent>
void order_runs(const AxisRuns& runs, std::span<const Block> blocks, Extent extent, std::vector<std::int64_t>& begins,
                std::vector<std::int64_t>& reach, std::int64_t& first_line, std::vector<std::uint32_t>& run_of_line) {
  begins.resize(runs.indices.size());
  reach.resize(runs.indices.size());
  std::vector<std::pair<std::int64_t, std::int64_t>> run;
  for (std::size_t k = 0; k < runs.offsets.size(); ++k) {
    const std::size_t first = runs.offsets[k];
    const std::size_t last = k + 1 < runs.offsets.size() ? runs.offsets[k + 1] : runs.indices.size();
    run.clear();
    for (std::size_t i = first; i < last; ++i) run.push_back(extent(blocks[runs.indices[i]]));
    std::sort(run.begin(), run.end());
    std::int64_t furthest = std::numeric_limits<std::int64_t>::min();
    for (std::size_t i = first; i < last; ++i) {
      begins[i] = run[i - first].first;
      furthest = std::max(furthest, run[i - first].second);
      reach[i] = furthest;
    }
  }
  if (runs.bounds.size() < 2) return;
  const std::int64_t lines = runs.bounds.back() - runs.bounds.front();
  if (lines > 8 * static_cast<std::int64_t>(runs.bounds.size()) + 1024) return;
  first_line = runs.bounds.front();
  run_of_line.resize(static_cast<std::size_t>(lines));
  for (std::size_t k = 0; k + 1 < runs.bounds.size(); ++k) {
    std::fill(run_of_line.begin() + (runs.bounds[k] - first_line), run_of_line.begin() + (runs.bounds[k + 1] - first_line),
              static_cast<std::uint32_t>(k));
  }
}

// The channel through `at` on line `line` of one axis: from lo to hi, cut
// short by the line's blocks (ordered by `begins`, with their run's prefix
// `reach`); none where a block covers `at` or nothing is left.
std::optional<ChannelSpan> channel_on_line(const AxisRuns& runs, std::span<const std::int64_t> begins,
                                           std::span<const std::int64_t> reach, std::int64_t first_line,
                                           std::span<const std::uint32_t> run_of_line, std::int32_t line,
                                           std::int32_t at, std::int64_t lo, std::int64_t hi, Cost cost) {
  std::size_t first = 0;
  std::size_t count = 0;
  if (!run_of_line.empty()) {
    const std::int64_t i = std::int64_t{line} - first_line;
    if (i >= 0 && i < static_cast<std::int64_t>(run_of_line.size())) {
      const std::uint32_t k = run_of_line[static_cast<std::size_t>(i)];
      first = runs.offsets[k];
      count = runs.offsets[k + 1] - first;
    }
  } else {
    const std::span<const std::uint32_t> on = runs.at(line);
    first = static_cast<std::size_t>(on.data() - runs.indices.data());
    count = on.size();
  }
  return detail::channel_between(begins.subspan(first, count), reach.subspan(first, count), at, lo, hi, cost);
}

}  // namespace

std::optional<ChannelSpan> detail::channel_between(std::span<const std::int64_t> begins,
                                                   std::span<const std::int64_t> reach, std::int64_t at,
                                                   std::int64_t lo, std::int64_t hi, Cost cost) {
  const auto before = static_cast<std::size_t>(std::upper_bound(begins.begin(), begins.end(), at) - begins.begin());
  if (before > 0) {
    if (reach[before - 1] >= at) return std::nullopt;
    lo = std::max(lo, reach[before - 1]);
  }
  if (before < begins.size()) hi = std::min(hi, begins[before]);
  if (lo >= hi) return std::nullopt;
  return ChannelSpan{cost, static_cast<std::int32_t>(lo), static_cast<std::int32_t>(hi)};
}

std::span<const ChannelSpan> ChannelTable::on(std::int32_t line) const noexcept {
  const auto it = std::lower_bound(lines.begin(), lines.end(), line);
  if (it == lines.end() || *it != line) return {};
  const auto k = static_cast<std::size_t>(it - lines.begin());
  const std::uint32_t end = k + 1 < lines.size() ? offsets[k + 1] : static_cast<std::uint32_t>(pieces.size());
  return std::span<const ChannelSpan>(pieces).subspan(offsets[k], end - offsets[k]);
}

namespace {

// No slice may hold more keys than this; at most one slice per this many
// keys.
constexpr std::uint32_t SLICE_MOST = 16;
constexpr std::uint32_t SLICE_KEYS = 2;

// Slices the ascending keys key(begin) … key(end - 1) but the first and the
// last, which may lie far out (a region's bounds), appending the starts to
// `starts`; none where the keys bunch.
template <class Key>
Lattice::Slicing slice(std::uint32_t begin, std::uint32_t end, Key&& key, std::vector<std::uint32_t>& starts) {
  Lattice::Slicing s;
  if (end - begin < 2 + SLICE_KEYS) return s;
  ++begin;
  --end;
  s.lo = key(begin);
  const auto offset = [&](std::uint32_t i) { return static_cast<std::uint64_t>(std::int64_t{key(i)} - s.lo); };
  const std::uint64_t range = offset(end - 1);
  const std::uint64_t most = (end - begin) / SLICE_KEYS;
  while ((range >> s.shift) + 1 > most) ++s.shift;
  const auto count = static_cast<std::uint32_t>((range >> s.shift) + 1);
  const std::size_t mark = starts.size();
  std::uint32_t i = begin;
  for (std::uint32_t j = 0; j < count; ++j) {
    const std::uint32_t from = i;
    while (i < end && (offset(i) >> s.shift) == j) ++i;
    if (i - from > SLICE_MOST) {
      starts.resize(mark);
      return {};
    }
    starts.push_back(from);
  }
  // The last key closes the last slice, where it may lie.
  starts.push_back(end + 1);
  s.first = static_cast<std::uint32_t>(mark);
  s.count = count;
  return s;
}

// Where the key `k` can lie among the sliced keys begin … end - 1: the
// first of them before the slices, the last one after them, else the keys
// of its slice.
std::pair<std::uint32_t, std::uint32_t> slice_of(const Lattice::Slicing& s, const std::vector<std::uint32_t>& starts,
                                                 std::uint32_t begin, std::uint32_t end, std::int32_t k) noexcept {
  const std::int64_t d = std::int64_t{k} - s.lo;
  if (d < 0) return {begin, begin + 1};
  const std::uint64_t j = static_cast<std::uint64_t>(d) >> s.shift;
  if (j >= s.count) return {end - 1, end};
  return {starts[s.first + j], starts[s.first + j + 1]};
}

}  // namespace

void Lattice::slice_columns() {
  slice_starts.clear();
  column_slices.assign(columns.size(), {});
  slice_starts.reserve(nodes.size() / SLICE_KEYS + 2 * columns.size() + 2);
  const auto column_count = static_cast<std::uint32_t>(columns.size());
  column_slicing = slice(0, column_count, [&](std::uint32_t i) { return columns[i]; }, slice_starts);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    column_slices[k] =
        slice(column_starts[k], column_starts[k + 1], [&](std::uint32_t i) { return nodes[i].y; }, slice_starts);
  }
}

std::optional<std::uint32_t> Lattice::node_at(Point p) const noexcept {
  std::size_t k = 0;
  if (column_slicing.count != 0) {
    auto [i, last] = slice_of(column_slicing, slice_starts, 0, static_cast<std::uint32_t>(columns.size()), p.x);
    while (i < last && columns[i] < p.x) ++i;
    if (i == last || columns[i] != p.x) return std::nullopt;
    k = i;
  } else {
    const auto column = std::lower_bound(columns.begin(), columns.end(), p.x);
    if (column == columns.end() || *column != p.x) return std::nullopt;
    k = static_cast<std::size_t>(column - columns.begin());
  }
  if (k < column_slices.size() && column_slices[k].count != 0) {
    auto [n, last] = slice_of(column_slices[k], slice_starts, column_starts[k], column_starts[k + 1], p.y);
    while (n < last && nodes[n].y < p.y) ++n;
    if (n == last || nodes[n].y != p.y) return std::nullopt;
    return n;
  }
  const auto first = nodes.begin() + column_starts[k];
  const auto last = nodes.begin() + column_starts[k + 1];
  const auto it = std::lower_bound(first, last, p.y, [](Point n, std::int32_t y) { return n.y < y; });
  if (it == last || it->y != p.y) return std::nullopt;
  return static_cast<std::uint32_t>(it - nodes.begin());
}

ChannelLattice::ChannelLattice(std::vector<Block> blocks, Region region, Requests requests)
    : blocks_(std::move(blocks)),
      region_(region),
      index_(BlockAxisIndex::build(blocks_)),
      requests_(std::move(requests)) {
  // The builder seeds every request and two channels per endpoint.
  std::size_t vertical = requests_.endpoints.size();
  std::size_t horizontal = requests_.endpoints.size();
  for (const ChannelSeed& s : requests_.seeds) ++(s.vertical ? vertical : horizontal);
  base::reserve_resident(vertical_.added, vertical);
  base::reserve_resident(horizontal_.added, horizontal);
  order_runs(index_.cols, blocks_, [](const Block& b) { return detail::extent_along(b, false); }, col_order_.begins,
             col_order_.reach, col_order_.first_line, col_order_.run_of_line);
  order_runs(index_.rows, blocks_, [](const Block& b) { return detail::extent_along(b, true); }, row_order_.begins,
             row_order_.reach, row_order_.first_line, row_order_.run_of_line);
}

std::optional<ChannelSpan> ChannelLattice::vert_channel_through(std::int32_t x, std::int32_t y, Cost cost) const {
  if (!region_.contains(x, y)) return std::nullopt;
  // A channel stops on the top or bottom row of the blocks it meets.
  return channel_on_line(index_.cols, col_order_.begins, col_order_.reach, col_order_.first_line,
                         col_order_.run_of_line, x, y, region_.y0, region_.y1, cost);
}

std::optional<ChannelSpan> ChannelLattice::horiz_channel_through(std::int32_t x, std::int32_t y, Cost cost) const {
  if (!region_.contains(x, y)) return std::nullopt;
  // A channel stops one step beyond the sides of the blocks it meets
  // (extent_along). The clipped ends always fit, since x lies strictly
  // beyond.
  return channel_on_line(index_.rows, row_order_.begins, row_order_.reach, row_order_.first_line,
                         row_order_.run_of_line, y, x, region_.x0, region_.x1, cost);
}

// A seed strictly inside the last channel seeded on its line finds the same
// blocks before and after it: every block that begins before the last seed
// ends at or before that channel's low end, below the new seed, and none
// begins between the two. So it takes that channel's span, as both seeds of
// a moat's side do, without searching the line's blocks again.
void ChannelLattice::seed_vert_channel(std::int32_t x, std::int32_t y, Cost cost) {
  ++seeds_offered_;
  if (last_vert_.line == x && last_vert_.lo < y && y < last_vert_.hi && region_.contains(x, y)) {
    vertical_.added.push_back({x, {cost, last_vert_.lo, last_vert_.hi}});
    dirty_ = true;
  } else if (const std::optional<ChannelSpan> span = vert_channel_through(x, y, cost)) {
    vertical_.added.push_back({x, *span});
    last_vert_ = {x, span->lo, span->hi};
    dirty_ = true;
  }
}

void ChannelLattice::seed_horiz_channel(std::int32_t x, std::int32_t y, Cost cost) {
  ++seeds_offered_;
  if (last_horiz_.line == y && last_horiz_.lo < x && x < last_horiz_.hi && region_.contains(x, y)) {
    horizontal_.added.push_back({y, {cost, last_horiz_.lo, last_horiz_.hi}});
    dirty_ = true;
  } else if (const std::optional<ChannelSpan> span = horiz_channel_through(x, y, cost)) {
    horizontal_.added.push_back({y, *span});
    last_horiz_ = {y, span->lo, span->hi};
    dirty_ = true;
  }
}

std::size_t ChannelLattice::successors(SearchState state, std::span<Move, 4> out) const noexcept {
  const Lattice& g = lattice_;
  std::size_t count = 0;
  // An edge towards h leads to a node lying that way: the move's heading is
  // the direction of the edge.
  for (Heading h : EDGE_ORDER) {
    const std::uint32_t edge = g.edge_towards(state.node, h);
    if (edge == NO_EDGE) continue;
    const Cost step =
        saturating_add(Cost{detail::step_cost(g, edge)}, detail::turn_price(g, state.node, state.heading, h));
    out[count++] = Move{SearchState{g.other_end(edge, state.node), h}, step};
  }
  return count;
}

std::vector<Move> ChannelLattice::successors(SearchState state) const {
  std::array<Move, 4> buffer;
  const std::size_t n = successors(state, std::span<Move, 4>(buffer));
  return std::vector<Move>(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
}

std::vector<RouterDebugMark> ChannelLattice::debug_marks() const {
  if (dirty_) base::fatal("Cannot generate debug marks when the graph is dirty");
  auto canvas = [](Point p) {
    return geom::Pos2{static_cast<float>(p.x) * 15.0f, static_cast<float>(p.y) * 15.0f};
  };
  std::vector<RouterDebugMark> marks;
  marks.reserve(lattice_.nodes.size() + 4 * lattice_.edges.size());
  for (std::uint32_t n = 0; n < lattice_.nodes.size(); ++n) {
    const geom::Pos2 e = canvas(lattice_.nodes[n]);
    marks.emplace_back(debug_mark::Dot{e, 3.0f});
    for (Heading h : EDGE_ORDER) {
      const std::uint32_t edge = lattice_.edge_towards(n, h);
      if (edge == NO_EDGE) continue;
      const geom::Pos2 m = canvas(lattice_.nodes[lattice_.other_end(edge, n)]);
      const float dx = m.x - e.x;
      const float dy = m.y - e.y;
      const float length = std::sqrt(dx * dx + dy * dy);
      if (length < 8.0f) continue;
      const float ux = dx * 4.0f / length;
      const float uy = dy * 4.0f / length;
      const geom::Pos2 from{e.x + ux, e.y + uy};
      const geom::Pos2 to{m.x - ux, m.y - uy};
      marks.emplace_back(debug_mark::Line{from, to});
      const float value = static_cast<float>(lattice_.edges[edge].weight.raw) / 16777216.0f;
      marks.emplace_back(debug_mark::Number{value, geom::Pos2{(from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f}});
    }
  }
  return marks;
}

}  // namespace tavrendol::router
