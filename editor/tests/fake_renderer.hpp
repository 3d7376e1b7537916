#pragma once
// A renderer for editor tests whose text measures are plain arithmetic: a
// text is 0.5 × the font size wide per byte and 1.25 × the size tall, so
// expected rectangles can be worked out by hand. It records the texts it was
// asked to measure and ignores every drawing call. Given a viewport, painters
// cull through it as they would on screen.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/style.hpp"
#include "paint/renderer.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::testing {

class FakeRenderer final : public paint::renderer::Renderer {
 public:
  std::vector<std::string> measured;

  FakeRenderer() = default;
  explicit FakeRenderer(std::optional<geom::Rect> viewport) : viewport_(viewport) {}

  static float width_of(std::string_view text, float size) { return static_cast<float>(text.size()) * size * 0.5f; }
  static float height_of(float size) { return size * 1.25f; }

  void rect(const geom::Rect&, float, paint::renderer::Fill, const paint::renderer::Stroke&) override {}
  void line_segment(geom::Pos2, geom::Pos2, const paint::renderer::Stroke&) override {}
  void line(std::span<const geom::Pos2>, const paint::renderer::Stroke&) override {}
  void circle(geom::Pos2, float, paint::renderer::Fill, const paint::renderer::Stroke&) override {}
  void add_convex_polygon(std::span<const geom::Pos2>, paint::renderer::Fill, const paint::renderer::Stroke&) override {}
  geom::Rect text(geom::Pos2 pos, paint::renderer::Anchor anchor, std::string_view text,
                  const paint::font::Font& font, paint::renderer::Fill) override {
    const geom::Vec2 size = text_size(text, font);
    return paint::renderer::anchored_box(pos, anchor, size.x, size.y);
  }
  geom::Rect text_wrapped(geom::Pos2 pos, paint::renderer::Anchor anchor, std::string_view text,
                          const paint::font::Font& font, float, paint::renderer::Fill color) override {
    return this->text(pos, anchor, text, font, color);
  }
  void rotated_text(geom::Pos2, paint::renderer::Anchor, std::string_view, const paint::font::Font&,
                    paint::renderer::Fill, float) override {}
  geom::Vec2 text_size(std::string_view text, const paint::font::Font& font) override {
    measured.emplace_back(text);
    return {width_of(text, font.size), height_of(font.size)};
  }
  geom::Vec2 text_size_wrapped(std::string_view text, const paint::font::Font& font, float) override {
    return text_size(text, font);
  }
  void draw_image(const geom::Rect&, const doc::block_model::Asset&) override {}
  std::optional<geom::Rect> viewport() const noexcept override { return viewport_; }

 private:
  std::optional<geom::Rect> viewport_;
};

// A theme with the built-in font sizes and a fake renderer behind one style.
struct StyleFixture {
  paint::theme::Theme theme;
  FakeRenderer renderer;
  Style style{theme, renderer, 1.0f};
};

}  // namespace tavrendol::editor::testing
