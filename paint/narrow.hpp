#pragma once
// Narrowing a double to a 32-bit float as a float parse rounds: to nearest,
// and to infinity only past the largest float's rounding threshold. (A plain
// conversion of a double beyond the float range is undefined behaviour.)

#include <cmath>
#include <limits>

namespace tavrendol::paint {

inline float narrow_f32(double d) noexcept {
  constexpr double ROUNDS_TO_INFINITY = 3.4028235677973366e38;  // the largest float + half an ulp
  constexpr double LARGEST = static_cast<double>(std::numeric_limits<float>::max());
  double magnitude = std::fabs(d);
  float limit;
  if (magnitude >= ROUNDS_TO_INFINITY) {
    limit = std::numeric_limits<float>::infinity();
  } else if (magnitude > LARGEST) {
    limit = std::numeric_limits<float>::max();
  } else {
    return static_cast<float>(d);  // NaN stays NaN
  }
  return d < 0.0 ? -limit : limit;
}

}  // namespace tavrendol::paint
