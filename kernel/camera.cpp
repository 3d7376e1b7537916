/*
 * Computes camera views for the session. Each placement grows a world rectangle, derives a zoom
 * and pan that centre it in the view area under a per-placement zoom cap, and then either applies
 * the view at once or sets it as the animation target. bring_into_view instead keeps the zoom and
 * pans the least distance. It falls back to focus_on when the rectangle cannot fit.
 */
#include "kernel/camera.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tavrendol::kernel {

using paint::Vantage;

namespace {

inline constexpr float CONTENT_MARGIN = 60.0f;
inline constexpr float FOCUS_ZOOM_CAP = 2.0f;
inline constexpr float FIT_RECT_ZOOM_CAP = 10.0f;

geom::Rect grown(const geom::Rect& r, float dx, float dy) noexcept {
  return {{r.min.x - dx, r.min.y - dy}, {r.max.x + dx, r.max.y + dy}};
}

// Grows by an eighth of each side: a 160×80 rectangle grows by 20 and 10 on each side, to 200×100.
geom::Rect grown_by_eighth(const geom::Rect& r) noexcept {
  return grown(r, (r.max.x - r.min.x) / 8.0f, (r.max.y - r.min.y) / 8.0f);
}

float width(const geom::Rect& r) noexcept { return r.max.x - r.min.x; }
float height(const geom::Rect& r) noexcept { return r.max.y - r.min.y; }

// The view that shows the padded rectangle centred in the view area, or none
// when either rectangle is invalid. The cap goes first and NaN-blind (fminf),
// so a NaN ratio ends at the cap rather than in the clamp.
std::optional<Vantage> placement(const Camera& camera, const geom::Rect& padded, float cap) noexcept {
  if (!valid(padded) || !valid(camera.canvas)) return std::nullopt;
  const geom::Rect& area = camera.view_area();
  // The tighter axis wins, so the whole rectangle fits: an 800×600 area and a 400×200 rectangle
  // give min(2, 3) = 2.
  float zoom = std::fminf(width(area) / width(padded), height(area) / height(padded));
  zoom = std::fminf(zoom, cap);
  zoom = std::fmaxf(MIN_PLACED_ZOOM, std::fminf(MAX_PLACED_ZOOM, zoom));
  geom::Pos2 origin = camera.canvas_origin();
  float centre_ax = (area.min.x + area.max.x) / 2.0f;
  float centre_ay = (area.min.y + area.max.y) / 2.0f;
  float centre_px = (padded.min.x + padded.max.x) / 2.0f;
  float centre_py = (padded.min.y + padded.max.y) / 2.0f;
  return Vantage{{centre_ax - origin.x - zoom * centre_px, centre_ay - origin.y - zoom * centre_py}, zoom};
}

// Jumps: the target is left as it was and any running animation stops.
void show_now(Camera& camera, const Vantage& view) noexcept {
  camera.current = view;
  camera.animating = false;
}

// Only the target changes; current keeps its value until the session's tick eases it toward the
// target.
void head_for(Camera& camera, const Vantage& view) noexcept {
  camera.target = view;
  camera.animating = true;
}

}  // namespace

float clamped_zoom(float zoom) noexcept {
  // std::clamp passes a NaN through unchanged, so NaN is caught first.
  if (std::isnan(zoom)) return MIN_PLACED_ZOOM;
  return std::clamp(zoom, MIN_PLACED_ZOOM, MAX_PLACED_ZOOM);
}

bool valid(const geom::Rect& r) noexcept { return r.min.x < r.max.x && r.min.y < r.max.y; }

const geom::Rect& Camera::view_area() const noexcept { return valid(inset) ? inset : canvas; }

void Camera::fit_content(const geom::Rect& world) {
  if (auto view = placement(*this, grown(world, CONTENT_MARGIN, CONTENT_MARGIN), FOCUS_ZOOM_CAP)) {
    show_now(*this, *view);
  }
}

void Camera::fit_to_rect(const geom::Rect& world) {
  if (auto view = placement(*this, grown_by_eighth(world), FIT_RECT_ZOOM_CAP)) show_now(*this, *view);
}

void Camera::focus_on(const geom::Rect& world, bool instant) {
  auto view = placement(*this, grown_by_eighth(world), FOCUS_ZOOM_CAP);
  if (!view) return;
  if (instant) {
    show_now(*this, *view);
  } else {
    head_for(*this, *view);
  }
}

void Camera::bring_into_view(const geom::Rect& world, bool instant) {
  if (!valid(world) || !valid(canvas)) return;
  // The whole canvas counts here, panels or not: the aim is the least
  // movement that puts the rectangle on screen.
  const geom::Vec2 pan = current.pan;
  const float zoom = current.zoom;
  // Inverts screen = origin + pan + zoom × p across the canvas's full width and height.
  const geom::Rect visible{{-pan.x / zoom, -pan.y / zoom},
                           {(width(canvas) - pan.x) / zoom, (height(canvas) - pan.y) / zoom}};
  if (world.min.x >= visible.min.x && world.max.x <= visible.max.x && world.min.y >= visible.min.y &&
      world.max.y <= visible.max.y) {
    return;
  }
  auto fits = [&](const geom::Rect& r) { return width(visible) >= width(r) && height(visible) >= height(r); };
  geom::Rect wanted = grown(world, CONTENT_MARGIN, CONTENT_MARGIN);
  // The margin is preferred. If only the bare rectangle fits, the pan goes to it without a margin.
  // If even that is too big, the zoom must change, so focus_on takes over.
  if (!fits(wanted)) {
    if (!fits(world)) {
      focus_on(world, instant);
      return;
    }
    wanted = world;
  }
  auto shift = [](float view_min, float view_max, float want_min, float want_max) {
    // Example: view x 0..1000 and wanted 1040..1260 give dx = 1260 − 1000 = 260.
    if (view_min > want_min) return want_min - view_min;
    if (view_max < want_max) return want_max - view_max;
    return 0.0f;
  };
  const float dx = shift(visible.min.x, visible.max.x, wanted.min.x, wanted.max.x);
  const float dy = shift(visible.min.y, visible.max.y, wanted.min.y, wanted.max.y);
  // A shift of dx world units moves the pan by −zoom × dx screen units; at zoom 1 the pan above
  // goes from 0 to −260, showing 260..1260.
  const Vantage moved{{pan.x - zoom * dx, pan.y - zoom * dy}, zoom};
  if (instant) {
    show_now(*this, moved);
  } else {
    head_for(*this, moved);
  }
}

}  // namespace tavrendol::kernel
