/*
 * Each Renderer override appends one capture record to calls, so calls holds the drawing calls in
 * the order made, and of<T>() pulls one kind out for a table. Texts are sized by measure(), which
 * depends only on character count and font size, so expected boxes can be worked by hand. Wrapped
 * texts drop their width and are logged and sized as plain ones. Rotated text is logged but not
 * measured, and an image keeps only its rect.
 */
#pragma once
// A renderer for tests that keeps every drawing call as it was made, so that
// a test can compare what a render function drew, in order, against a table.
// Texts measure with round numbers: every char advances half the font size
// and a line is 1.25 font sizes high.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/utf8.hpp"
#include "paint/renderer.hpp"

namespace tavrendol::editor::testing {

namespace capture {

using geom::Pos2;
using paint::renderer::Anchor;
using paint::renderer::Fill;
using paint::renderer::Stroke;

// The record names shadow geom::Rect and the renderer's types in this namespace, so geom::Rect is
// spelt out wherever the geometry type is meant.
struct Rect {
  geom::Rect rect;
  float radius;
  Fill fill;
  Stroke stroke;
  friend bool operator==(const Rect&, const Rect&) = default;
};
struct Segment {
  Pos2 a;
  Pos2 b;
  Stroke stroke;
  friend bool operator==(const Segment&, const Segment&) = default;
};
struct Line {
  std::vector<Pos2> points;
  Stroke stroke;
  friend bool operator==(const Line&, const Line&) = default;
};
struct Circle {
  Pos2 centre;
  float radius;
  Fill fill;
  Stroke stroke;
  friend bool operator==(const Circle&, const Circle&) = default;
};
struct Polygon {
  std::vector<Pos2> points;
  Fill fill;
  Stroke stroke;
  friend bool operator==(const Polygon&, const Polygon&) = default;
};
// Filled by both text() and text_wrapped(), with the font reduced to its size; it has no width
// field, so a test cannot check wrapping from it.
struct Text {
  Pos2 pos;
  Anchor anchor;
  std::string text;
  float size;
  Fill color;
  friend bool operator==(const Text&, const Text&) = default;
};
struct RotatedText {
  Pos2 pos;
  Anchor anchor;
  std::string text;
  float size;
  Fill color;
  float angle;
  friend bool operator==(const RotatedText&, const RotatedText&) = default;
};
// Only where the image went: the asset argument is dropped, so two images with the same rect
// compare equal.
struct Image {
  geom::Rect rect;
  friend bool operator==(const Image&, const Image&) = default;
};

using Call = std::variant<Rect, Segment, Line, Circle, Polygon, Text, RotatedText, Image>;

}  // namespace capture

class CaptureRenderer final : public paint::renderer::Renderer {
 public:
  std::vector<capture::Call> calls;
  // The world rectangle on view; none takes everything, as export does.
  std::optional<geom::Rect> view;

  // Keeps the order of the matching calls and skips every other kind.
  template <class T>
  std::vector<T> of() const {
    std::vector<T> out;
    for (const capture::Call& c : calls)
      if (const T* t = std::get_if<T>(&c)) out.push_back(*t);
    return out;
  }

  // For example "ab" at size 12 measures (2·6, 12·1.25) = (12, 15).
  static geom::Vec2 measure(std::string_view text, float size) {
    return {static_cast<float>(base::utf8::char_count(text)) * size / 2.0f, size * 1.25f};
  }

  void rect(const geom::Rect& rect, float radius, capture::Fill fill, const capture::Stroke& stroke) override {
    calls.push_back(capture::Rect{rect, radius, fill, stroke});
  }
  void line_segment(geom::Pos2 a, geom::Pos2 b, const capture::Stroke& stroke) override {
    calls.push_back(capture::Segment{a, b, stroke});
  }
  void line(std::span<const geom::Pos2> points, const capture::Stroke& stroke) override {
    calls.push_back(capture::Line{{points.begin(), points.end()}, stroke});
  }
  void circle(geom::Pos2 centre, float radius, capture::Fill fill, const capture::Stroke& stroke) override {
    calls.push_back(capture::Circle{centre, radius, fill, stroke});
  }
  void add_convex_polygon(std::span<const geom::Pos2> points, capture::Fill fill,
                          const capture::Stroke& stroke) override {
    calls.push_back(capture::Polygon{{points.begin(), points.end()}, fill, stroke});
  }
  geom::Rect text(geom::Pos2 pos, capture::Anchor anchor, std::string_view text, const paint::font::Font& font,
                  capture::Fill color) override {
    calls.push_back(capture::Text{pos, anchor, std::string(text), font.size, color});
    geom::Vec2 size = measure(text, font.size);
    return paint::renderer::anchored_box(pos, anchor, size.x, size.y);
  }
  // The width is unnamed and unused: delegating to text() logs a plain Text record and returns the
  // unwrapped box.
  geom::Rect text_wrapped(geom::Pos2 pos, capture::Anchor anchor, std::string_view text,
                          const paint::font::Font& font, float, capture::Fill color) override {
    return this->text(pos, anchor, text, font, color);
  }
  void rotated_text(geom::Pos2 pos, capture::Anchor anchor, std::string_view text, const paint::font::Font& font,
                    capture::Fill color, float angle) override {
    calls.push_back(capture::RotatedText{pos, anchor, std::string(text), font.size, color, angle});
  }
  geom::Vec2 text_size(std::string_view text, const paint::font::Font& font) override {
    return measure(text, font.size);
  }
  // As in text_wrapped(), the width is ignored, so wrapped and plain measurements agree.
  geom::Vec2 text_size_wrapped(std::string_view text, const paint::font::Font& font, float) override {
    return measure(text, font.size);
  }
  void draw_image(const geom::Rect& rect, const doc::block_model::Asset&) override {
    calls.push_back(capture::Image{rect});
  }
  std::optional<geom::Rect> viewport() const noexcept override { return view; }
};

}  // namespace tavrendol::editor::testing
