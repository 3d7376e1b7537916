#include "paint/record.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "base/resident.hpp"

namespace tavrendol::paint {
namespace {

constexpr float INF = std::numeric_limits<float>::infinity();

// Padding around an edit field's text, world units.
constexpr float FIELD_PAD_X = 5.5f;
constexpr float FIELD_PAD_Y = 3.5f;
// An edit field is never narrower than this, world units.
constexpr float FIELD_MIN_WIDTH = 60.0f;

// `v` with room for `n` elements, the pages of the first `n` resident (the
// frame writes all of them). Room is taken in powers of two: a frame's list
// is the last frame's give or take a few operations, and the C library
// hands a freed block of the same size back from its heap, where one a
// little larger than any before it is mapped afresh, every page faulting
// again, frame after frame.
template <class T>
void take_room(std::vector<T>& v, std::size_t n) {
  base::reserve_resident(v, n, std::bit_ceil(n));
}

// Room in `v` for `extra` more elements, about to be appended. Room it has
// is left be: the frame reserved it, resident. Where it must grow it takes
// an eighth more and a little besides, as a count of what is drawn at the
// least falls a few short of what is (a selected shape draws more).
template <class T>
void make_room(std::vector<T>& v, std::size_t extra) {
  if (extra <= v.capacity() - v.size()) return;
  take_room(v, v.size() + extra + extra / 8 + 256);
}

float anchor_x(const geom::Rect& r, paint::HAlign a) noexcept {
  switch (a) {
    case paint::HAlign::Start: return r.min.x;
    case paint::HAlign::Centre: return (r.min.x + r.max.x) / 2.0f;
    case paint::HAlign::End: return r.max.x;
  }
  return r.min.x;
}

float anchor_y(const geom::Rect& r, paint::VAlign a) noexcept {
  switch (a) {
    case paint::VAlign::Top: return r.min.y;
    case paint::VAlign::Middle: return (r.min.y + r.max.y) / 2.0f;
    case paint::VAlign::Bottom: return r.max.y;
  }
  return r.min.y;
}

}  // namespace

Recording::Recording(TextLayout& layout, Vantage camera, geom::Pos2 origin, Palette palette,
                     Tick tick, SharedEasing easing, std::optional<geom::Pos2> pointer)
    : layout_(layout),
      zoom_(camera.zoom),
      pan_(camera.pan),
      offset_{camera.pan.x + origin.x, camera.pan.y + origin.y},
      palette_(palette),
      tick_(tick),
      easing_(std::move(easing)),
      pointer_(pointer) {}

Recording::Recording(TextLayout& layout, Vantage camera, geom::Rect canvas, Palette palette,
                     Tick tick, SharedEasing easing, std::optional<geom::Pos2> pointer)
    : Recording(layout, camera, canvas.min, palette, tick, std::move(easing), pointer) {
  canvas_size_ = geom::Vec2{canvas.max.x - canvas.min.x, canvas.max.y - canvas.min.y};
}

std::optional<geom::Rect> Recording::viewport() const noexcept {
  if (!canvas_size_) return std::nullopt;
  return geom::Rect{{(0.0f - pan_.x) / zoom_, (0.0f - pan_.y) / zoom_},
                    {(canvas_size_->x - pan_.x) / zoom_, (canvas_size_->y - pan_.y) / zoom_}};
}

void Recording::reserve(std::size_t ops, std::size_t points) {
  // Every page of a large display list is written in the frame: asked for
  // in one go, they spare the frame a fault per page, which costs more than
  // drawing into it.
  take_room(*ops_.borrow_mut(), ops);
  take_room(points_, points);
}

void Recording::room_for(const Room& room) {
  make_room(*ops_.borrow_mut(), room.ops);
  make_room(points_, room.points);
}

const std::vector<DrawOp>& Recording::ops() const noexcept { return ops_.get(); }

Points Recording::keep(std::span<const geom::Pos2> points) {
  const std::size_t first = points_.size();
  base::append_ahead(points_, points.size(), points_ahead_);
  points_.resize(first + points.size());
  geom::Pos2* out = points_.data() + first;
  for (geom::Pos2 p : points) *out++ = to_screen(p);
  return {first, points.size()};
}

void Recording::rect(const geom::Rect& rect, float radius, Fill fill, const Stroke& stroke) {
  record(Rect{
      .rect = {to_screen(rect.min), to_screen(rect.max)},
      .stroke_width = stroke.width * zoom_,
      .stroke_color = resolve(stroke.base, stroke.opacity),
      .radius = radius * zoom_,
      .fill_color = resolve(fill.base, fill.opacity),
  });
}

void Recording::line_segment(geom::Pos2 a, geom::Pos2 b, const Stroke& stroke) {
  record(Segment{
      .a = to_screen(a),
      .b = to_screen(b),
      .width = stroke.width * zoom_,
      .color = resolve(stroke.base, stroke.opacity),
  });
}

void Recording::line(std::span<const geom::Pos2> points, const Stroke& stroke) {
  record(Polyline{
      .points = keep(points),
      .width = stroke.width * zoom_,
      .color = resolve(stroke.base, stroke.opacity),
  });
}

void Recording::circle(geom::Pos2 centre, float radius, Fill fill, const Stroke& stroke) {
  record(Circle{
      .centre = to_screen(centre),
      .stroke_width = stroke.width * zoom_,
      .stroke_color = resolve(stroke.base, stroke.opacity),
      .radius = radius * zoom_,
      .fill_color = resolve(fill.base, fill.opacity),
  });
}

void Recording::add_convex_polygon(std::span<const geom::Pos2> points, Fill fill,
                                   const Stroke& stroke) {
  record(Polygon{
      .points = keep(points),
      .stroke_width = stroke.width * zoom_,
      .stroke_color = resolve(stroke.base, stroke.opacity),
      .fill_color = resolve(fill.base, fill.opacity),
  });
}

float Recording::screen_width(float max_width) const noexcept {
  float width = max_width * zoom_;
  return width >= 0.0f ? width : 0.0f;  // negative or NaN: 0
}

SharedLayout Recording::laid_out(std::string_view text, const Font& font, float max_width) {
  return layout_.layout(text, screen_font(font), screen_width(max_width));
}

LayoutSize Recording::laid_out_size(std::string_view text, const Font& font, float max_width) {
  return layout_.size(text, screen_font(font), screen_width(max_width));
}

std::optional<Layout> Recording::text_rows(std::string_view text, const Font& font, float max_width) {
  // A copy: its measures are rescaled to world units.
  Layout layout = *laid_out(text, font, max_width);
  float z = zoom_;
  layout.width /= z;
  layout.height /= z;
  for (Row& row : layout.rows) {
    row.x /= z;
    row.y /= z;
    row.height /= z;
    for (Glyph& g : row.glyphs) {
      g.x /= z;
      g.y /= z;
      g.advance /= z;
      g.ascent /= z;
    }
  }
  return layout;
}

geom::Rect Recording::write(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                            float max_width, Fill color) {
  // One screen font serves the layout and the operation.
  Font screen = screen_font(font);
  const LayoutSize layout = layout_.size(text, screen, screen_width(max_width));
  geom::Rect rect = paint::anchored_box(to_screen(pos), anchor, layout.width, layout.height);
  std::uint32_t packed = resolve(color.base, color.opacity);
  if (max_width >= INF) {
    record(Text{
        .font = std::move(screen),
        .text = paint::laid_out_text(text),
        .rect = rect,
        .color = packed,
        .anchor = anchor,
    });
  } else {
    record(WrappedText{
        .font = std::move(screen),
        .text = paint::laid_out_text(text),
        .rect = rect,
        .color = packed,
        .max_width = max_width * zoom_,
        .anchor = anchor,
    });
  }
  return rect;
}

geom::Rect Recording::text(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                           Fill color) {
  return write(pos, anchor, text, font, INF, color);
}

geom::Rect Recording::text_wrapped(geom::Pos2 pos, Anchor anchor, std::string_view text,
                                   const Font& font, float max_width, Fill color) {
  return write(pos, anchor, text, font, max_width, color);
}

void Recording::rotated_text(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                             Fill color, float angle) {
  record(RotatedText{
      .font = screen_font(font),
      .text = paint::laid_out_text(text),
      .pos = to_screen(pos),
      .color = resolve(color.base, color.opacity),
      .angle = angle,
      .anchor = anchor,
  });
}

geom::Vec2 Recording::text_size(std::string_view text, const Font& font) {
  return text_size_wrapped(text, font, INF);
}

geom::Vec2 Recording::text_size_wrapped(std::string_view text, const Font& font, float max_width) {
  const LayoutSize layout = laid_out_size(text, font, max_width);
  return {layout.width / zoom_, layout.height / zoom_};
}

void Recording::draw_image(const geom::Rect& rect, const doc::Asset& asset) {
  doc::AssetHash hash = asset.hash();
  images_.borrow_mut()->try_emplace(hash, asset);
  record(Image{.hash = hash, .rect = {to_screen(rect.min), to_screen(rect.max)}});
}

void Recording::set_edit_text(EditText edit) {
  float limit = edit.max_width.value_or(INF);

  geom::Vec2 reserved{0.0f, 0.0f};
  if (edit.multiline) {
    // Room for a block of text: forty digits wide (within the limit), four
    // lines high.
    geom::Vec2 digit = text_size_wrapped("0", edit.font, limit);
    reserved = {std::fmin(40.0f * digit.x, limit), 4.0f * digit.y};
  }
  geom::Vec2 hint{0.0f, 0.0f};
  if (edit.hint) hint = text_size_wrapped(*edit.hint, edit.font, limit);
  geom::Vec2 text = text_size_wrapped(edit.text, edit.font, limit);

  geom::Pos2 at{anchor_x(edit.rect, edit.anchor.horizontal), anchor_y(edit.rect, edit.anchor.vertical)};
  float rect_width = edit.rect.max.x - edit.rect.min.x;
  float w = std::fmax(std::fmax(std::fmax(hint.x, text.x), std::fmax(rect_width, FIELD_MIN_WIDTH)), reserved.x);
  float h = std::fmax(std::fmax(std::fmax(hint.y, text.y), 0.0f), reserved.y);

  geom::Rect box = paint::anchored_box(at, edit.anchor, w, h);
  float x = box.min.x;
  float y = box.min.y;
  edit.rect = geom::Rect{{x - FIELD_PAD_X, y - FIELD_PAD_Y}, {x + w + FIELD_PAD_X, y + h + FIELD_PAD_Y}};
  edit_ = std::move(edit);
}

Animated Recording::animate(std::uint64_t key, Duration duration, float target) {
  Animated result = easing_->borrow_mut()->animate(tick_, key, duration, target);
  if (result.moving) request_repaint(Duration{0});
  return result;
}

Frame Recording::finish() && {
  return Frame{ops_.take(), std::move(points_), images_.take(), std::move(edit_), repaint_, pointer_hint_};
}

}  // namespace tavrendol::paint
