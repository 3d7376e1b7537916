#pragma once
// The extent of a drawing without drawing it: a renderer that only grows a
// box, in world units. It lays text out through the frame's recording.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/record.hpp"
#include "paint/renderer.hpp"

namespace tavrendol::paint {

// An axis-aligned box that starts absent. A NaN never replaces a number in
// it.
class Bounds {
 public:
  bool present() const noexcept { return present_; }
  // The box, or nothing while absent.
  std::optional<geom::Rect> rect() const noexcept;

  void point(float x, float y) noexcept;
  // The box of a circle with its stroke: centre ± (radius + width / 2).
  void disc(geom::Pos2 centre, float radius, const Stroke& stroke) noexcept;
  // The rectangle grown on every side by half the stroke width.
  void stroked(const geom::Rect& rect, const Stroke& stroke) noexcept;
  void path(std::span<const geom::Pos2> points) noexcept;
  // An absent box takes the rectangle unchanged.
  void add(const geom::Rect& rect) noexcept;

 private:
  bool present_ = false;
  geom::Pos2 min_;
  geom::Pos2 max_;
};

class Extent final : public Renderer {
 public:
  explicit Extent(Recording& recording) noexcept : recording_(recording) {}

  const Bounds& bounds() const noexcept { return bounds_; }

  void rect(const geom::Rect& rect, float radius, Fill fill, const Stroke& stroke) override;
  void line_segment(geom::Pos2 a, geom::Pos2 b, const Stroke& stroke) override;
  void line(std::span<const geom::Pos2> points, const Stroke& stroke) override;
  void circle(geom::Pos2 centre, float radius, Fill fill, const Stroke& stroke) override;
  void add_convex_polygon(std::span<const geom::Pos2> points, Fill fill,
                          const Stroke& stroke) override;
  // Answers the text's box in world units.
  geom::Rect text(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                  Fill color) override;
  geom::Rect text_wrapped(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                          float max_width, Fill color) override;
  void rotated_text(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                    Fill color, float angle) override;
  geom::Vec2 text_size(std::string_view text, const Font& font) override;
  geom::Vec2 text_size_wrapped(std::string_view text, const Font& font, float max_width) override;
  void draw_image(const geom::Rect& rect, const doc::Asset& asset) override;
  bool measures_only() const noexcept override { return true; }
  // The recording's rows; measuring never animates, so no animator.
  std::optional<Layout> text_rows(std::string_view text, const Font& font, float max_width) override;

 private:
  geom::Rect measure(geom::Pos2 pos, Anchor anchor, std::string_view text, const Font& font,
                     float max_width);

  Recording& recording_;
  Bounds bounds_;
};

}  // namespace tavrendol::paint
