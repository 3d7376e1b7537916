#pragma once
// The camera: a world point p is drawn at p × zoom + pan, plus the canvas
// origin.

#include "geom/pos2.hpp"

namespace tavrendol::paint {

inline constexpr float MIN_ZOOM = 0.25f;
inline constexpr float MAX_ZOOM = 4.0f;

struct Vantage {
  geom::Vec2 pan;  // screen pixels
  float zoom = 1.0f;

  // The camera zoomed by `factor` so that the world point under the screen
  // point `anchor` stays under it; `origin` is the canvas origin on screen.
  // The zoom stays within MIN_ZOOM to MAX_ZOOM.
  Vantage zoomed_about(geom::Pos2 origin, geom::Pos2 anchor, float factor) const noexcept;

  friend bool operator==(const Vantage&, const Vantage&) = default;
};

}  // namespace tavrendol::paint
