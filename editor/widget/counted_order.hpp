#pragma once
// Lattice points put in order by an integer key in one counting pass, for
// lists of wire ends that run to hundreds of thousands and whose keys (a
// line, a band of lines) span few values beside the points: a sort of
// them costs more than the search they are read for.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "router/router.hpp"

namespace tavrendol::editor::widget {

// Counted into place by the key, keeping the order of equal keys, where
// the keys span few values beside the points; false, the points untouched,
// where they span more.
template <class Key>
bool counted_by(std::vector<router::Point>& points, Key key) {
  using router::Point;
  if (points.empty()) return true;
  const auto [least, most] =
      std::minmax_element(points.begin(), points.end(), [&](Point a, Point b) { return key(a) < key(b); });
  const std::int64_t first = key(*least);
  const auto span = static_cast<std::uint64_t>(std::int64_t{key(*most)} - first) + 1;
  if (span > 4 * points.size() + 1024) return false;
  std::vector<std::uint32_t> starts(span + 1, 0);
  for (const Point& p : points) ++starts[static_cast<std::size_t>(key(p) - first) + 1];
  for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];
  std::vector<Point> ordered(points.size());
  for (const Point& p : points) ordered[starts[static_cast<std::size_t>(key(p) - first)]++] = p;
  points = std::move(ordered);
  return true;
}

}  // namespace tavrendol::editor::widget
