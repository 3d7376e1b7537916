#pragma once
// The session's camera: where the world (canvas units) shows on the shell's
// screen. A world point p is drawn at canvas origin + pan + zoom × p. The
// camera keeps the current view, an optional target view that the session's
// tick eases toward, the canvas and inset rectangles the shell last sent, and
// four placements: fit the content, fit a rectangle, focus on a rectangle,
// and bring a rectangle into view with the least movement.
//
// Every placement is a no-op on an invalid rectangle (one whose minimum is
// not strictly below its maximum on both axes, so a NaN makes it invalid),
// and before the shell has sent a valid canvas rectangle.

#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/vantage.hpp"

namespace tavrendol::kernel {

// The zoom range of placements. Zooming by command and wheel stays within the
// narrower range of Vantage::zoomed_about.
inline constexpr float MIN_PLACED_ZOOM = 0.1f;
inline constexpr float MAX_PLACED_ZOOM = 10.0f;

// A placement's zoom within that range; NaN gives the least.
float clamped_zoom(float zoom) noexcept;

// min.x < max.x and min.y < max.y; false when any coordinate is NaN.
bool valid(const geom::Rect& r) noexcept;

struct Camera {
  // Set while the current view moves toward the target.
  bool animating = false;
  paint::Vantage target;
  paint::Vantage current;
  // Screen pixels; invalid until the shell's first canvas (inset) event.
  geom::Rect canvas;
  geom::Rect inset;
  // Cleared when the user moves the camera; the undo history sets it once it
  // has named that move as the cause of the change of view.
  bool move_noted = false;

  // The screen point of world (0, 0) before panning: the canvas's top-left.
  geom::Pos2 canvas_origin() const noexcept { return canvas.min; }
  // The area placements centre in: the inset when valid, else the canvas.
  const geom::Rect& view_area() const noexcept;

  // The content grown by 60 on every side, zoomed in to at most 2; at once.
  void fit_content(const geom::Rect& world);
  // The rectangle grown by an eighth of its size, zoomed in to at most 10;
  // at once.
  void fit_to_rect(const geom::Rect& world);
  // The rectangle grown by an eighth of its size, zoomed in to at most 2; at
  // once, or as the target of an animation.
  void focus_on(const geom::Rect& world, bool instant);
  // Pans (zoom unchanged) just far enough that the rectangle, with a margin
  // of 60 where the view has room for it, lies within the canvas; focuses on
  // it instead when it is larger than the view. Nothing when it is visible.
  void bring_into_view(const geom::Rect& world, bool instant);

  friend bool operator==(const Camera&, const Camera&) = default;
};

}  // namespace tavrendol::kernel
