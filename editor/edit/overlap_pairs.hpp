#pragma once
// Which of many grid rectangles overlap. Where they spread out, buckets on a
// grid of cells about a rectangle wide find the pairs fastest; where many
// share cells, one sweep across x does: either way the time grows with the
// rectangles and the overlapping pairs found, never with the pairs that do
// not overlap, wherever the rectangles stand. Thousands of ports of no size
// at one point, or blocks stacked on one spot, cost no more than the same
// shapes spread out, apart from the overlaps they really have.
//
// Overlap is GridRect::intersection's: half-open rectangles whose insides
// meet; a rectangle of no width (or height) overlaps another one when it
// lies strictly inside it along that axis, and two of no width never do.
//
//   std::vector<std::uint64_t> pairs;
//   if (!overlapping_pairs(rects, 1000, pairs)) { /* more than 1 000 */ }
//   for (std::uint64_t p : pairs) use(p >> 32, p & 0xffffffff);

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "geom/grid_rect.hpp"

namespace tavrendol::editor::edit {

// Appends every overlapping pair (i, j), i < j, of `rects` to `pairs` as
// i · 2^32 + j, in no particular order. Stops once it would append more
// than `most`: false then, and `pairs` holds `most` of them.
bool overlapping_pairs(std::span<const geom::GridRect> rects, std::size_t most, std::vector<std::uint64_t>& pairs);

// The same for the pairs of one rectangle of `a` (i) and one of `b` (j),
// by the sweep: pairs within `a` or within `b` are neither reported nor
// paid for.
bool overlapping_pairs_across(std::span<const geom::GridRect> a, std::span<const geom::GridRect> b, std::size_t most,
                              std::vector<std::uint64_t>& pairs);

}  // namespace tavrendol::editor::edit
