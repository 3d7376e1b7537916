#include "geom/remap.hpp"

#include <utility>

namespace tavrendol::geom {

float remap_clamp(float x, float lo, float hi, float a, float b) noexcept {
  if (lo > hi) {
    std::swap(lo, hi);
    std::swap(a, b);
  }
  if (x <= lo) return a;
  if (x >= hi) return b;
  // lo < x < hi here, so hi − lo is never zero.
  float t = (x - lo) / (hi - lo);
  if (t >= 1.0f) return b;
  return a * (1.0f - t) + b * t;
}

}  // namespace tavrendol::geom
