/*
 * Maps each line of an axis to the items covering it, storing one list per run of lines between
 * consecutive span bounds. AxisRuns::of collects the bounds, counts items per run, turns the
 * counts into offsets and fills one flat index list. AxisRuns::at finds a line's run by binary
 * search.
 */
#include "router/axis_index.hpp"

#include <algorithm>

namespace tavrendol::router {

// Count, then fill in item order, so that every list stays ascending.
AxisRuns AxisRuns::of(std::span<const AxisSpan> spans) {
  AxisRuns runs;
  runs.bounds.reserve(2 * spans.size());
  for (const AxisSpan& s : spans) {
    if (s.lo >= s.end) continue;
    runs.bounds.push_back(s.lo);
    runs.bounds.push_back(s.end);
  }
  std::sort(runs.bounds.begin(), runs.bounds.end());
  runs.bounds.erase(std::unique(runs.bounds.begin(), runs.bounds.end()), runs.bounds.end());
  if (runs.bounds.empty()) return runs;

  auto run_of = [&](std::int64_t v) {
    return static_cast<std::size_t>(std::lower_bound(runs.bounds.begin(), runs.bounds.end(), v) - runs.bounds.begin());
  };
  std::vector<std::uint32_t> counts(runs.bounds.size(), 0);
  for (const AxisSpan& s : spans) {
    if (s.lo >= s.end) continue;
    // With spans [0,3) and [2,5), the bounds are 0, 2, 3, 5; the first span covers runs 0 and 1,
    // the second covers runs 1 and 2, so the counts are 1, 2, 1, 0.
    for (std::size_t k = run_of(s.lo), last = run_of(s.end); k < last; ++k) ++counts[k];
  }
  runs.offsets.resize(runs.bounds.size());
  std::uint32_t total = 0;
  for (std::size_t k = 0; k < counts.size(); ++k) {
    runs.offsets[k] = total;
    total += counts[k];
  }
  runs.indices.resize(total);
  std::vector<std::uint32_t> fill(runs.offsets);
  for (std::uint32_t i = 0; i < spans.size(); ++i) {
    if (spans[i].lo >= spans[i].end) continue;
    for (std::size_t k = run_of(spans[i].lo), last = run_of(spans[i].end); k < last; ++k) runs.indices[fill[k]++] = i;
  }
  return runs;
}

std::span<const std::uint32_t> AxisRuns::at(std::int32_t v) const noexcept {
  if (bounds.empty() || v < bounds.front() || v >= bounds.back()) return {};
  // upper_bound minus one gives the run whose start is the largest bound not above v.
  const auto k = static_cast<std::size_t>(std::upper_bound(bounds.begin(), bounds.end(), v) - bounds.begin()) - 1;
  const std::uint32_t first = offsets[k];
  const std::uint32_t last = k + 1 < offsets.size() ? offsets[k + 1] : static_cast<std::uint32_t>(indices.size());
  return std::span<const std::uint32_t>(indices).subspan(first, last - first);
}

BlockAxisIndex BlockAxisIndex::build(std::span<const Block> blocks) {
  std::vector<AxisSpan> rows;
  std::vector<AxisSpan> cols;
  rows.reserve(blocks.size());
  cols.reserve(blocks.size());
  for (const Block& b : blocks) {
    // The end is exclusive, so y1 + 2 makes y1 + 1 the last covered row; 64-bit arithmetic keeps
    // the widened bounds from overflowing.
    rows.push_back({std::int64_t{b.y0} - 1, std::int64_t{b.y1} + 2});
    cols.push_back({std::int64_t{b.x0} - 1, std::int64_t{b.x1} + 2});
  }
  return BlockAxisIndex{AxisRuns::of(rows), AxisRuns::of(cols)};
}

}  // namespace tavrendol::router
