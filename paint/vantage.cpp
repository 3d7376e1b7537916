/*
 * Zooms the camera about a screen point, keeping the zoom within fixed bounds.
 */
#include "paint/vantage.hpp"

#include <algorithm>

namespace tavrendol::paint {
namespace {

// NaN falls to the lower bound.
float clamp(float v, float lo, float hi) noexcept {
  if (!(v >= lo)) return lo;
  return v > hi ? hi : v;
}

}  // namespace

Vantage Vantage::zoomed_about(geom::Pos2 origin, geom::Pos2 anchor, float factor) const noexcept {
  float z = clamp(clamp(zoom * factor, 0.1f, 10.0f), MIN_ZOOM, MAX_ZOOM);
  float dx = anchor.x - origin.x;
  float dy = anchor.y - origin.y;
  float r = z / zoom;
  // The new pan keeps the anchored world point in place: zoom 1, pan 0, anchor 100 right of origin
  // and factor 2 give pan −100, so world 100 still draws at 100.
  return Vantage{{dx - r * (dx - pan.x), dy - r * (dy - pan.y)}, z};
}

}  // namespace tavrendol::paint
