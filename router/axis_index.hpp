#pragma once
// Which blocks lie on a lattice row or column, widened by one step on each
// side: the blocks a channel seeded on that line must stop at.
//
// A block's rows are y0 − 1 … y1 + 1 and its columns x0 − 1 … x1 + 1. Lines
// with the same list of blocks share one run, so a block as tall as the
// whole region costs one entry, not one per row. Lists keep block order.

#include <cstdint>
#include <span>
#include <vector>

#include "router/block.hpp"

namespace tavrendol::router {

// The lines of one axis, cut into runs [bounds[k], bounds[k + 1]) that each
// list the same blocks: indices[offsets[k] … offsets[k + 1]).
// The lines lo … end − 1 of one axis that an item covers; lo ≥ end covers none.
struct AxisSpan {
  std::int64_t lo;
  std::int64_t end;
};

struct AxisRuns {
  std::vector<std::int64_t> bounds;
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> indices;

  // The indices (in the router's block list) of the blocks on line v.
  std::span<const std::uint32_t> at(std::int32_t v) const noexcept;

  // The runs of the given spans; item i of the lists is spans[i].
  static AxisRuns of(std::span<const AxisSpan> spans);
};

struct BlockAxisIndex {
  AxisRuns rows;
  AxisRuns cols;

  static BlockAxisIndex build(std::span<const Block> blocks);
};

}  // namespace tavrendol::router
