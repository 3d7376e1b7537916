#pragma once
// Two frames' display lists compared operation by operation, as the paint
// tests compare them (paint/tests/same_ops.hpp), from a View or a Frame.

#include <span>
#include <vector>

#include "kernel/view.hpp"
#include "paint/record.hpp"
#include "paint/tests/same_ops.hpp"

namespace tavrendol::kernel::testing {

using Points = std::span<const geom::Pos2>;
inline bool same_ops(const View& view, const std::vector<paint::DrawOp>& ops, Points points) {
  return paint::testing::same_ops(view.ops, view.points, ops, points);
}
inline bool same_ops(const View& view, const paint::Frame& frame) { return same_ops(view, frame.ops, frame.points); }
inline bool same_ops(const View& a, const View& b) { return same_ops(a, b.ops, b.points); }

}  // namespace tavrendol::kernel::testing
