#pragma once
// The editor tests' one recording renderer: it writes down every drawing
// call, in order, so that a test can compare what a render function drew
// against a table, with round text metrics from the paint tests' layout:
// every char advances half the font size, every line is 1.25 font sizes
// high. Given a viewport, painters cull through it as they would on screen.
// The render tests' theme gives every role its own opacity and slot, so a
// recorded colour tells which role it came from.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/utf8.hpp"
#include "doc/asset.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/canvas.hpp"
#include "paint/renderer.hpp"
#include "paint/tests/fake_layout.hpp"
#include "paint/theme.hpp"
#include "paint/theme/style.hpp"

namespace tavrendol::editor::call_log {

using geom::Pos2;
using geom::Rect;
using paint::Anchor;
using paint::Fill;
using paint::HAlign;
using paint::Stroke;
using paint::VAlign;
using paint::Role;
using Style = paint::theme::Style<>;

inline constexpr float INF = std::numeric_limits<float>::infinity();

struct RectCall {
  Rect rect;
  float radius = 0.0f;
  Fill fill;
  Stroke stroke;
  friend bool operator==(const RectCall&, const RectCall&) = default;
};
struct SegmentCall {
  Pos2 a;
  Pos2 b;
  Stroke stroke;
  friend bool operator==(const SegmentCall&, const SegmentCall&) = default;
};
struct LineCall {
  std::vector<Pos2> points;
  Stroke stroke;
  friend bool operator==(const LineCall&, const LineCall&) = default;
};
struct CircleCall {
  Pos2 centre;
  float radius = 0.0f;
  Fill fill;
  Stroke stroke;
  friend bool operator==(const CircleCall&, const CircleCall&) = default;
};
struct PolygonCall {
  std::vector<Pos2> points;
  Fill fill;
  Stroke stroke;
  friend bool operator==(const PolygonCall&, const PolygonCall&) = default;
};
// Plain and wrapped texts; max_width is +infinity for a plain one.
struct TextCall {
  Pos2 pos;
  Anchor anchor;
  std::string text;
  float size = 0.0f;  // the font's
  Fill color;
  float max_width = INF;
  friend bool operator==(const TextCall&, const TextCall&) = default;
};
struct RotatedCall {
  Pos2 pos;
  Anchor anchor;
  std::string text;
  float size = 0.0f;
  Fill color;
  float angle = 0.0f;
  friend bool operator==(const RotatedCall&, const RotatedCall&) = default;
};
struct ImageCall {
  Rect rect;
  doc::Asset asset;
  friend bool operator==(const ImageCall&, const ImageCall&) = default;
};

using Call = std::variant<RectCall, SegmentCall, LineCall, CircleCall, PolygonCall, TextCall, RotatedCall, ImageCall>;

// Role i takes slot i mod 16 at opacity (i + 1) / 128 (exact in binary);
// Transparent has no slot.
inline paint::Theme distinct_theme() {
  paint::Theme theme;
  for (int i = 0; i < paint::ROLE_COUNT; ++i) {
    theme.roles[static_cast<std::size_t>(i)] =
        paint::RoleColor{static_cast<float>(i + 1) / 128.0f, static_cast<paint::Base>(i % 16)};
  }
  return theme;
}

class CallLog final : public paint::Renderer {
 public:
  std::vector<Call> calls;
  // Every text measured, drawn texts included, in order.
  std::vector<std::string> measured;
  // Answer text_rows (as export would) or not (as a plain renderer).
  bool rows = false;
  // The world rectangle on view; none takes everything, as export does.
  std::optional<Rect> view;
  // Answer as the bounds measurer does.
  bool measuring = false;
  // Each room announced, with the number of calls made before it.
  std::vector<std::pair<std::size_t, paint::Room>> expected;
  // Hand this out as the animator, as the live canvas would.
  paint::Animator* animator_ = nullptr;
  paint::testing::FakeLayout layout;

  void rect(const Rect& rect, float radius, Fill fill, const Stroke& stroke) override {
    calls.push_back(RectCall{rect, radius, fill, stroke});
  }
  void line_segment(Pos2 a, Pos2 b, const Stroke& stroke) override { calls.push_back(SegmentCall{a, b, stroke}); }
  void line(std::span<const Pos2> points, const Stroke& stroke) override {
    calls.push_back(LineCall{{points.begin(), points.end()}, stroke});
  }
  void circle(Pos2 centre, float radius, Fill fill, const Stroke& stroke) override {
    calls.push_back(CircleCall{centre, radius, fill, stroke});
  }
  void add_convex_polygon(std::span<const Pos2> points, Fill fill, const Stroke& stroke) override {
    calls.push_back(PolygonCall{{points.begin(), points.end()}, fill, stroke});
  }
  Rect text(Pos2 pos, Anchor anchor, std::string_view text, const paint::Font& font, Fill color) override {
    calls.push_back(TextCall{pos, anchor, std::string(text), font.size, color, INF});
    geom::Vec2 s = text_size(text, font);
    return paint::anchored_box(pos, anchor, s.x, s.y);
  }
  Rect text_wrapped(Pos2 pos, Anchor anchor, std::string_view text, const paint::Font& font, float max_width,
                    Fill color) override {
    calls.push_back(TextCall{pos, anchor, std::string(text), font.size, color, max_width});
    geom::Vec2 s = text_size_wrapped(text, font, max_width);
    return paint::anchored_box(pos, anchor, s.x, s.y);
  }
  void rotated_text(Pos2 pos, Anchor anchor, std::string_view text, const paint::Font& font, Fill color,
                    float angle) override {
    calls.push_back(RotatedCall{pos, anchor, std::string(text), font.size, color, angle});
  }
  geom::Vec2 text_size(std::string_view text, const paint::Font& font) override {
    return text_size_wrapped(text, font, INF);
  }
  geom::Vec2 text_size_wrapped(std::string_view text, const paint::Font& font, float max_width) override {
    measured.emplace_back(text);
    const paint::LayoutSize l = layout.size(text, font, max_width > 0.0f ? max_width : 0.0f);
    return {l.width, l.height};
  }
  void draw_image(const Rect& rect, const doc::Asset& asset) override {
    calls.push_back(ImageCall{rect, asset});
  }
  void room_for(const paint::Room& room) override { expected.push_back({calls.size(), room}); }
  paint::Animator* animator() noexcept override { return animator_; }
  std::optional<Rect> viewport() const noexcept override { return view; }
  bool measures_only() const noexcept override { return measuring; }
  std::optional<paint::Layout> text_rows(std::string_view text, const paint::Font& font,
                                               float max_width) override {
    if (!rows) return std::nullopt;
    return *layout.layout(text, font, max_width > 0.0f ? max_width : 0.0f);
  }

  // The size of one line of text, worked out by hand.
  static float width_of(std::string_view text, float size) {
    return static_cast<float>(base::char_count(text)) * size * 0.5f;
  }
  static float height_of(float size) { return size * 1.25f; }

  template <class T>
  std::vector<T> only() const {
    std::vector<T> out;
    for (const Call& c : calls)
      if (const T* t = std::get_if<T>(&c)) out.push_back(*t);
    return out;
  }
};

// What a role paints with at an opacity factor.
inline Fill ink(const paint::Theme& theme, Role role, float factor = 1.0f) {
  Fill c = theme.color(role);
  c.opacity *= factor;
  return c;
}
inline Stroke line(const paint::Theme& theme, Role role, float width, float factor = 1.0f) {
  Fill c = ink(theme, role, factor);
  return Stroke{width, c.opacity, c.base};
}

// The built-in theme and a log behind one style, for tests that measure.
struct StyleFixture {
  StyleFixture() = default;
  StyleFixture(const StyleFixture&) = delete;
  StyleFixture& operator=(const StyleFixture&) = delete;

  paint::Theme theme;
  CallLog renderer;
  Style style{theme, renderer, 1.0f};
};

// A test's theme, renderer and style together; the renderer lays rows out.
struct Canvas {
  Canvas() { log.rows = true; }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  paint::Theme theme = distinct_theme();
  CallLog log;
  Style style{theme, log, 1.0f};
};

}  // namespace tavrendol::editor::call_log
