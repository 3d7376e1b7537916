#pragma once
// Vertical metrics of a compiled-in face, in font units.

#include "paint/font.hpp"

namespace tavrendol::text {

struct Metrics {
  float units_per_em = 0.0f;
  float ascent = 0.0f;
  float descent = 0.0f;  // negative below the baseline
  float leading = 0.0f;  // line gap

  // The face's metrics at its design size without variations. A face that
  // does not parse is a fatal error ("embedded font is valid").
  static Metrics of(paint::FaceIndex face);

  friend bool operator==(const Metrics&, const Metrics&) = default;
};

}  // namespace tavrendol::text
