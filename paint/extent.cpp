/*
 * Grows a Bounds box from each drawing call instead of painting. Shapes add their outline, with
 * rectangles and circles widened by half the stroke. Texts are laid out through the recording and
 * turned from its pixels into world units by dividing by the zoom. Fills, colours and corner radii
 * never affect the box.
 */
#include "paint/extent.hpp"

#include <cmath>
#include <limits>

#include "paint/image.hpp"

namespace tavrendol::paint {

std::optional<geom::Rect> Bounds::rect() const noexcept {
  // A box that nothing has been added to gives nothing here, not a zero-size box at the origin.
  if (!present_) return std::nullopt;
  return geom::Rect{min_, max_};
}

void Bounds::point(float x, float y) noexcept { add(geom::Rect{{x, y}, {x, y}}); }

void Bounds::disc(geom::Pos2 c, float radius, const Stroke& stroke) noexcept {
  // A radius of 10 with a stroke 4 wide at (0, 0) gives r = 12 and the box (-12, -12) to (12, 12).
  float r = radius + stroke.width / 2.0f;
  add(geom::Rect{{c.x - r, c.y - r}, {c.x + r, c.y + r}});
}

void Bounds::stroked(const geom::Rect& rect, const Stroke& stroke) noexcept {
  float h = stroke.width / 2.0f;
  add(geom::Rect{{rect.min.x - h, rect.min.y - h}, {rect.max.x + h, rect.max.y + h}});
}

void Bounds::path(std::span<const geom::Pos2> points) noexcept {
  for (geom::Pos2 p : points) point(p.x, p.y);
}

void Bounds::add(const geom::Rect& rect) noexcept {
  if (!present_) {
    present_ = true;
    min_ = rect.min;
    max_ = rect.max;
    return;
  }
  // fmin and fmax take the number when one side is NaN.
  min_ = {std::fmin(min_.x, rect.min.x), std::fmin(min_.y, rect.min.y)};
  max_ = {std::fmax(max_.x, rect.max.x), std::fmax(max_.y, rect.max.y)};
}

void Extent::rect(const geom::Rect& rect, float, Fill, const Stroke& stroke) {
  bounds_.stroked(rect, stroke);
}

void Extent::line_segment(geom::Pos2 a, geom::Pos2 b, const Stroke&) {
  // Segments and polylines add only their points, so the stroke width does not widen them.
  bounds_.point(a.x, a.y);
  bounds_.point(b.x, b.y);
}

void Extent::line(std::span<const geom::Pos2> points, const Stroke&) { bounds_.path(points); }

void Extent::circle(geom::Pos2 centre, float radius, Fill, const Stroke& stroke) {
  bounds_.disc(centre, radius, stroke);
}

void Extent::add_convex_polygon(std::span<const geom::Pos2> points, Fill, const Stroke&) {
  bounds_.path(points);
}

geom::Rect Extent::measure(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                           float max_width) {
  // The recording measures in its own pixels. Dividing by the zoom gives world units: a width of
  // 200 at zoom 2 becomes 100.
  const LayoutSize layout = recording_.laid_out_size(text, font, max_width);
  float zoom = recording_.zoom();
  float w = layout.width / zoom;
  float h = layout.height / zoom;
  geom::Rect rect = paint::anchored_box(pos, anchor, w, h);
  // An empty text draws nothing, although it lays out one line high.
  if (!text.empty() && !(w == 0.0f && h == 0.0f)) bounds_.add(rect);
  // The box is returned for placement even when it was not added.
  return rect;
}

geom::Rect Extent::text(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                        Fill) {
  // An infinite maximum width means the text never wraps.
  return measure(pos, anchor, text, font, std::numeric_limits<float>::infinity());
}

geom::Rect Extent::text_wrapped(geom::Pos2 pos, Anchor anchor, std::string_view text,
                                const Font& font, float max_width, Fill) {
  return measure(pos, anchor, text, font, max_width);
}

void Extent::rotated_text(geom::Pos2 pos, Anchor, std::string_view text, const Font& font,
                          Fill, float) {
  // The angle and anchor are ignored, and only the corners pos and pos plus the unrotated size are
  // added.
  geom::Vec2 size = recording_.text_size(text, font);
  if (text.empty() || (size.x == 0.0f && size.y == 0.0f)) return;
  bounds_.point(pos.x, pos.y);
  bounds_.point(pos.x + size.x, pos.y + size.y);
}

// The size and row queries pass straight to the recording and add nothing to the box.
geom::Vec2 Extent::text_size(std::string_view text, const Font& font) {
  return recording_.text_size(text, font);
}

geom::Vec2 Extent::text_size_wrapped(std::string_view text, const Font& font, float max_width) {
  return recording_.text_size_wrapped(text, font, max_width);
}

std::optional<Layout> Extent::text_rows(std::string_view text, const Font& font, float max_width) {
  return recording_.text_rows(text, font, max_width);
}

void Extent::draw_image(const geom::Rect& rect, const doc::Asset& asset) {
  // An image adds its rectangle only when its intrinsic size can be read, so a PNG with a bad
  // header or an SVG without a positive size adds nothing.
  if (paint::image_intrinsic_size(asset)) bounds_.add(rect);
}

}  // namespace tavrendol::paint
