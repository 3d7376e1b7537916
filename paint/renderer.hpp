#pragma once
// The drawing interface that every piece of drawing code draws through, so
// that one drawing can be recorded for the shell, measured, or exported.
// Everything is in world (canvas) units; colours are palette slots with an
// opacity, resolved by whoever draws. Beside drawing, a renderer may offer
// capabilities that only some renderers have (animation, a viewport, row
// layout); drawing code asks for them and does without when they are absent.
//
// Point lists are borrowed, never taken over: a renderer copies what it keeps
// into storage of its own (the recording into one point list per frame), and
// drawing code builds its polylines in the renderer's reused path buffer, so
// that drawing allocates nothing per call once the buffers have grown.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "doc/asset.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/font.hpp"
#include "paint/palette.hpp"
#include "paint/text.hpp"

namespace tavrendol::paint {
class Animator;
}  // namespace tavrendol::paint

namespace tavrendol::paint {

// A colour by slot and opacity; no slot draws nothing. Texts take their
// colour in the same form.
struct Fill {
  std::optional<Base> base;
  float opacity = 1.0f;
  friend bool operator==(const Fill&, const Fill&) = default;
};

struct Stroke {
  float width = 0.0f;
  float opacity = 1.0f;
  std::optional<Base> base;
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

enum class HAlign : std::uint8_t { Start = 0, Centre = 1, End = 2 };
enum class VAlign : std::uint8_t { Top = 0, Middle = 1, Bottom = 2 };

// Which point of a text's laid-out box lies on the position it is drawn at.
struct Anchor {
  HAlign horizontal = HAlign::Start;
  VAlign vertical = VAlign::Top;
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

// How far the box's origin lies left of (and above) the anchor point, for a
// box of size w (or h): 0, half or all of it.
constexpr float anchor_shift(HAlign a, float w) noexcept {
  return a == HAlign::Start ? 0.0f : a == HAlign::Centre ? w / 2.0f : w;
}
constexpr float anchor_shift(VAlign a, float h) noexcept {
  return a == VAlign::Top ? 0.0f : a == VAlign::Middle ? h / 2.0f : h;
}

// A box of size (w, h) anchored at p.
constexpr geom::Rect anchored_box(geom::Pos2 p, Anchor anchor, float w, float h) noexcept {
  float x = p.x - anchor_shift(anchor.horizontal, w);
  float y = p.y - anchor_shift(anchor.vertical, h);
  return geom::Rect{{x, y}, {x + w, y + h}};
}

// How much a stretch of drawing is about to add to a display list: its
// operations and the points its polylines and polygons name.
struct Room {
  std::size_t ops = 0;
  std::size_t points = 0;

  Room& operator+=(const Room& other) noexcept {
    ops += other.ops;
    points += other.points;
    return *this;
  }
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  virtual void rect(const geom::Rect& rect, float radius, Fill fill, const Stroke& stroke) = 0;
  virtual void line_segment(geom::Pos2 a, geom::Pos2 b, const Stroke& stroke) = 0;
  virtual void line(std::span<const geom::Pos2> points, const Stroke& stroke) = 0;
  virtual void circle(geom::Pos2 centre, float radius, Fill fill, const Stroke& stroke) = 0;
  // The polygon is convex and closed.
  virtual void add_convex_polygon(std::span<const geom::Pos2> points, Fill fill, const Stroke& stroke) = 0;

  // Lays the text out unwrapped and returns the box it occupies after
  // anchoring.
  virtual geom::Rect text(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                          Fill color) = 0;
  // As text, wrapped to max_width (world units).
  virtual geom::Rect text_wrapped(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                                  float max_width, Fill color) = 0;
  virtual void rotated_text(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font, Fill color,
                            float angle) = 0;

  // Measure without drawing: (width, height) in world units.
  virtual geom::Vec2 text_size(std::string_view text, const Font& font) = 0;
  virtual geom::Vec2 text_size_wrapped(std::string_view text, const Font& font, float max_width) = 0;

  virtual void draw_image(const geom::Rect& rect, const doc::Asset& asset) = 0;

  // The live canvas's keyed animations and the pointer over it. Only the
  // recording of a frame animates; measuring and export draw every animated
  // thing at rest.
  virtual Animator* animator() noexcept { return nullptr; }

  // The world rectangle on view: what the scene culls its shapes and wires
  // to. None from a renderer that takes everything (measuring, export).
  virtual std::optional<geom::Rect> viewport() const noexcept { return std::nullopt; }

  // What the drawing that follows records at the least, counted before it
  // is drawn: a renderer that keeps a list takes the room in one step
  // instead of doubling into it. Nothing is drawn and nothing drawn depends
  // on it; a count past what is drawn costs memory only.
  virtual void room_for(const Room& room) { (void)room; }

  // Whether nothing drawn is kept but its extent (the bounds measurer):
  // drawing code may then draw only what bounds a large pattern.
  virtual bool measures_only() const noexcept { return false; }

  // The text laid out into rows of glyphs, every measure (sizes, row and
  // glyph positions, advances) in world units; none from a renderer that has
  // no row layout of its own. max_width +infinity means no wrapping.
  virtual std::optional<Layout> text_rows(std::string_view text, const Font& font, float max_width) {
    (void)text;
    (void)font;
    (void)max_width;
    return std::nullopt;
  }

  // An empty list to build a path in before handing it to `line` or
  // `add_convex_polygon`; the same list every time, so its room is kept from
  // one path to the next. Valid until the next call.
  std::vector<geom::Pos2>& path() noexcept {
    path_.clear();
    return path_;
  }

 private:
  std::vector<geom::Pos2> path_;
};

}  // namespace tavrendol::paint
