/*
 * Tests an axis-parallel segment against a block: the part of it inside the block, whether it is
 * blocked at all, and whether it runs close alongside a side. All three tests need a strict span
 * overlap, so a segment that only reaches a side's row or column from outside does not count.
 */
#include "router/block.hpp"

#include <algorithm>
#include <cstdlib>

namespace tavrendol::router {

namespace {

// Whether the open span (lo, hi) of a segment overlaps the block's span
// [b0, b1] strictly: min < b1 and b0 < max.
bool overlaps(std::int32_t a, std::int32_t b, std::int32_t b0, std::int32_t b1) noexcept {
  return std::min(a, b) < b1 && b0 < std::max(a, b);
}

// |a − b| ≤ dist without overflow at the 32-bit bounds.
bool within(std::int32_t a, std::int32_t b, std::int32_t dist) noexcept {
  return std::llabs(static_cast<long long>(a) - static_cast<long long>(b)) <= static_cast<long long>(dist);
}

}  // namespace

std::optional<std::pair<Point, Point>> Block::edge_crossing(Point from, Point to) const noexcept {
  if (from.y == to.y) {
    if (y0 <= from.y && from.y <= y1 && overlaps(from.x, to.x, x0, x1)) {
      // For a block spanning x 0…10 and y 0…5, the segment (−3,2)–(4,2) overlaps it and is clipped
      // to (0,2)–(4,2).
      return std::pair{Point{std::max(std::min(from.x, to.x), x0), from.y},
                       Point{std::min(std::max(from.x, to.x), x1), from.y}};
    }
    return std::nullopt;
  }
  if (x0 <= from.x && from.x <= x1 && overlaps(from.y, to.y, y0, y1)) {
    return std::pair{Point{from.x, std::max(std::min(from.y, to.y), y0)},
                     Point{from.x, std::min(std::max(from.y, to.y), y1)}};
  }
  return std::nullopt;
}

bool Block::blocks(Point from, Point to) const noexcept {
  if (from.y == to.y) return y0 <= from.y && from.y <= y1 && overlaps(from.x, to.x, x0, x1);
  return x0 <= from.x && from.x <= x1 && overlaps(from.y, to.y, y0, y1);
}

bool Block::hugs_wire(Point from, Point to, std::int32_t dist) const noexcept {
  if (from.x == to.x) {
    // Only the block's left and right sides are compared with the segment's x, and its y span must
    // overlap the block's strictly.
    return (within(x0, from.x, dist) || within(x1, from.x, dist)) && overlaps(from.y, to.y, y0, y1);
  }
  if (from.y == to.y) {
    return (within(y0, from.y, dist) || within(y1, from.y, dist)) && overlaps(from.x, to.x, x0, x1);
  }
  return false;
}

}  // namespace tavrendol::router
