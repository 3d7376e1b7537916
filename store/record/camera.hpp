#pragma once
// Where the view stood when a step was recorded.

namespace tavrendol::store::record {

struct Camera {
  float x = 0.0f;  // the view centre, in canvas units
  float y = 0.0f;
  float zoom = 0.0f;
  friend bool operator==(const Camera&, const Camera&) = default;
};

}  // namespace tavrendol::store::record
