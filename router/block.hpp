#pragma once
// An obstacle on the lattice and the two tests of an axis-parallel segment
// against it that the router and the editor's route geometry share: the part
// of the segment that runs through the block, and whether the segment runs
// alongside one of its sides.

#include <cstdint>
#include <optional>
#include <utility>

#include "router/point.hpp"

namespace tavrendol::router {

// A rectangle of lattice points, corners inclusive. The builder always stores
// it with x0 ≤ x1 and y0 ≤ y1.
struct Block {
  std::int32_t x0 = 0;
  std::int32_t y0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y1 = 0;

  // The part of the segment from `from` to `to` inside the block, clipped to
  // it. A segment whose ends share y is horizontal; any other is taken as
  // vertical at from.x. A segment on the block's boundary line within its
  // span crosses it; one that only reaches a corner's row or column from
  // outside the span does not.
  std::optional<std::pair<Point, Point>> edge_crossing(Point from, Point to) const noexcept;

  // Whether the segment runs alongside a side of the block within `dist`
  // steps, overlapping the side's span strictly. Vertical (equal x) is
  // tested first, so a zero-length segment is a vertical one; a segment that
  // is neither vertical nor horizontal never hugs.
  bool hugs_wire(Point from, Point to, std::int32_t dist) const noexcept;

  // Whether edge_crossing finds a part: the blocked test of a straight leg.
  bool blocks(Point from, Point to) const noexcept;

  friend constexpr bool operator==(const Block&, const Block&) = default;
};

}  // namespace tavrendol::router

namespace tavrendol::router {
}  // namespace tavrendol::router
