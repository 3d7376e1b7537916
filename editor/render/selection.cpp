/*
 * Draws a selection's corner resize handles, builds and places the recoloured padlock, and finds
 * the handle under a point. corner_points fixes the index order that drawing, hover keys and
 * picking share. Handles swell through the canvas animator, keyed by corner and grid position, and
 * without an animator they are drawn full size. The padlock's colour comes from the theme and is
 * spliced into the SVG text as hex and opacity.
 */
#include "editor/render/selection.hpp"

#include <charconv>
#include <cstddef>

#include "base/sat.hpp"
#include "doc/asset.hpp"
#include "editor/model/units.hpp"
#include "editor/render/ink.hpp"
#include "geom/bounded.hpp"

namespace tavrendol::editor::render {
namespace {

using paint::Role;

// The distance test is done in world pixels with the given radius.
bool within(geom::Pos2 a, geom::Pos2 b, float radius) noexcept {
  return geom::Bounded<geom::WorldPxBounds>{radius}.within(a, b);
}

// The grid line nearest to a canvas coordinate, in canvas units.
std::int32_t grid_line(float v) noexcept { return base::sat_i32(model::snap(v)); }

// Appends two lowercase hex digits, high nibble first, e.g. 0xA7 gives "a7".
void hex_byte(std::string& out, std::uint8_t v) {
  constexpr char DIGITS[] = "0123456789abcdef";
  out.push_back(DIGITS[v >> 4]);
  out.push_back(DIGITS[v & 0xF]);
}

}  // namespace

std::array<geom::Pos2, 4> corner_points(const geom::Rect& r) noexcept {
  return {geom::Pos2{r.min.x, r.min.y}, geom::Pos2{r.max.x, r.min.y}, geom::Pos2{r.min.x, r.max.y},
          geom::Pos2{r.max.x, r.max.y}};
}

std::uint64_t hover_key(Corner corner, geom::Pos2 p) noexcept {
  // Snapping to grid lines keeps one key while a corner stays on the same grid point.
  return paint::hash_of("resize_corner", std::uint64_t{corner}, grid_line(p.x), grid_line(p.y));
}

paint::Animated grown(Corner corner, std::optional<geom::Pos2> pointer, paint::Animator& animator,
                       geom::Pos2 corner_point) {
  // The target is 1 when a pointer is within HOVER_DISTANCE of the corner and 0 otherwise,
  // including when there is no pointer; the animator eases toward it over HOVER_EASE.
  float target = pointer && within(*pointer, corner_point, HOVER_DISTANCE) ? 1.0f : 0.0f;
  return animator.animate(hover_key(corner, corner_point), HOVER_EASE, target);
}

void draw_selection_frame(const geom::Rect& rect, std::optional<Corner> active, const model::Style& style) {
  std::array<geom::Pos2, 4> points = corner_points(rect);
  paint::Renderer& r = style.renderer;

  // Hover amounts exist only on the live canvas; measuring and export draw
  // every handle full size.
  std::array<std::optional<float>, 4> hover{};
  if (paint::Animator* animator = r.animator()) {
    std::optional<geom::Pos2> pointer = animator->pointer_world();
    // The active corner gets no hover amount, so it never swells.
    for (Corner c = 0; c < 4; ++c) {
      if (active == c) continue;
      hover[c] = grown(c, pointer, *animator, points[c]).value;
    }
  }

  for (Corner c = 0; c < 4; ++c) {
    if (active == c) continue;
    if (hover[c]) {
      // The resting dot fades out while the full handle grows in.
      float t = *hover[c];
      // At t = 0.5, the rest dot is at half opacity and the full handle has radius (0.637 +
      // 0.1815) × 6.75 ≈ 5.52 at half opacity; at 0 only the dot shows, at 1 only the handle.
      if (t < 1.0f) {
        Fill dot = render::fill(style, Role::ResizeCornerFill);
        dot.opacity *= 1.0f - t;
        r.circle(points[c], HANDLE_REST_RADIUS, dot, render::no_stroke(style));
      }
      if (t > 0.0f) {
        Fill fill = render::fill(style, Role::ResizeCornerFill);
        fill.opacity *= t;
        Stroke stroke = render::stroke(style, Role::ResizeCornerStroke, HANDLE_STROKE);
        stroke.opacity *= t;
        r.circle(points[c], (HANDLE_REST + HANDLE_GROWTH * t) * HANDLE_RADIUS, fill, stroke);
      }
    } else {
      r.circle(points[c], HANDLE_RADIUS, render::fill(style, Role::ResizeCornerFill),
               render::stroke(style, Role::ResizeCornerStroke, HANDLE_STROKE));
    }
  }

  // The active handle is drawn after the others so it lies on top; an index of 4 or more draws
  // nothing.
  if (active && *active < 4) {
    r.circle(points[*active], HANDLE_RADIUS, render::fill(style, Role::ResizeCornerActiveFill),
             render::stroke(style, Role::ResizeCornerActiveStroke, ACTIVE_HANDLE_STROKE));
  }
}

std::string padlock_svg(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha) {
  constexpr std::string_view WHITE = "stroke=\"#ffffff\"";
  std::string colour = "stroke=\"#";
  hex_byte(colour, red);
  hex_byte(colour, green);
  hex_byte(colour, blue);
  colour += "\" stroke-opacity=\"";
  char digits[32];
  // Alpha becomes a fraction with three decimals, e.g. 128 gives "0.502".
  auto written = std::to_chars(digits, digits + sizeof digits, static_cast<float>(alpha) / 255.0f,
                               std::chars_format::fixed, 3);
  colour.append(digits, written.ptr);
  colour += '"';

  std::string out;
  out.reserve(PADLOCK_SVG.size() + colour.size());
  std::size_t from = 0;
  // Each white stroke attribute is replaced in turn, and the search resumes after the one just
  // replaced.
  for (std::size_t at = PADLOCK_SVG.find(WHITE); at != std::string_view::npos; at = PADLOCK_SVG.find(WHITE, from)) {
    out.append(PADLOCK_SVG.substr(from, at - from));
    out += colour;
    from = at + WHITE.size();
  }
  out.append(PADLOCK_SVG.substr(from));
  return out;
}

std::optional<geom::Rect> lock_hint_rect(const geom::Rect& rect) noexcept {
  float w = rect.max.x - rect.min.x;
  float h = rect.max.y - rect.min.y;
  // The negated tests also reject NaN sizes. A 100×40 block at the origin gives the rectangle
  // (78.25,9.75)–(90.25,21.75).
  if (!(w >= LOCK_MIN_SIZE) || !(h >= LOCK_MIN_SIZE)) return std::nullopt;
  float right = rect.max.x - LOCK_INSET;
  float top = rect.min.y + LOCK_INSET;
  return geom::Rect{{right - LOCK_SIZE, top}, {right, top + LOCK_SIZE}};
}

void draw_lock_hint(const geom::Rect& rect, const model::Style& style) {
  std::optional<geom::Rect> icon = lock_hint_rect(rect);
  if (!icon) return;
  // Red in the lowest byte, alpha in the highest.
  std::uint32_t c = style.theme.resolve(Role::LockedHintIcon);
  // Bytes are taken from the lowest upward: red, green, blue, alpha.
  std::string svg = padlock_svg(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 24));
  // Made afresh each time; the canvas keeps one image per digest, so an
  // unchanged colour costs no new image.
  doc::Asset asset = doc::Asset::svg(doc::Bytes(svg.begin(), svg.end()));
  style.renderer.draw_image(*icon, asset);
}

std::optional<Corner> resize_handle_at(const geom::Rect& rect, geom::Pos2 point) noexcept {
  std::array<geom::Pos2, 4> points = corner_points(rect);
  for (Corner c = 0; c < 4; ++c) {
    // When handles overlap on a small rectangle, the lowest index wins.
    if (within(points[c], point, PICK_DISTANCE)) return c;
  }
  return std::nullopt;
}

}  // namespace tavrendol::editor::render
