#pragma once
// A distance tagged with the unit space it is measured in, so that a radius in
// canvas units cannot be mistaken for one in screen pixels.

#include <cmath>

#include "geom/pos2.hpp"

namespace tavrendol::geom {

// The unit space of canvas units (world pixels).
struct WorldPxBounds {};

template <class Space>
struct Bounded {
  float value = 0.0f;

  // Whether the two points are closer than the bound: a point exactly at the
  // radius is outside, and any NaN answers false.
  bool within(Pos2 a, Pos2 b) const noexcept { return value > std::hypot(a.x - b.x, a.y - b.y); }

  friend constexpr bool operator==(Bounded, Bounded) = default;
};

}  // namespace tavrendol::geom
