#pragma once
// Clamped linear remapping, the core of animation easing.

namespace tavrendol::geom {

// Maps x from [lo, hi] onto [a, b], clamping outside the range. Bounds given
// in reverse order swap together with their ends. A NaN x passes both clamps
// and answers NaN.
float remap_clamp(float x, float lo, float hi, float a, float b) noexcept;

}  // namespace tavrendol::geom
