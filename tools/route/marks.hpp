#pragma once
// What the tools of this folder share when they draw and hover their marks:
// markers, dots and waypoints are filled circles without an outline, and a
// pointer is near a mark by plain canvas distance.

#include <cmath>
#include <optional>

#include "geom/pos2.hpp"
#include "paint/renderer.hpp"

namespace tavrendol::tools::route {

inline const paint::Stroke NO_STROKE{0.0f, 0.0f, std::nullopt};

inline float distance(geom::Pos2 a, geom::Pos2 b) noexcept { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace tavrendol::tools::route
