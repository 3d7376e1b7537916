#pragma once
// The benchmarks' one capturing renderer: it writes down every call a painter
// makes, in order, and hands each on to another renderer when given one (a
// recording, which then draws and answers the measures as the frame would),
// so that a benchmark can replay the very same calls into a fresh recording
// and tell what the painter costs from what the recording costs. Without a
// renderer behind it a measure answers nothing: a painter that only strokes
// lines loses nothing by it.

#include <benchmark/benchmark.h>

#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "doc/asset.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/font.hpp"
#include "paint/renderer.hpp"

namespace bench_support {

// One renderer call each, kept so that it can be replayed.
namespace call {
using tavrendol::geom::Pos2;
using tavrendol::paint::Anchor;
using tavrendol::paint::Fill;
using tavrendol::paint::Stroke;
struct Rect { tavrendol::geom::Rect rect; float radius; Fill fill; Stroke stroke; };
struct Segment { Pos2 a, b; Stroke stroke; };
struct Line { std::vector<Pos2> points; Stroke stroke; };
struct Circle { Pos2 centre; float radius; Fill fill; Stroke stroke; };
struct Polygon { std::vector<Pos2> points; Fill fill; Stroke stroke; };
// A plain text, or a wrapped one at max_width.
struct Text { Pos2 pos; Anchor anchor; std::string text; tavrendol::paint::Font font; float max_width; bool wrapped; Fill color; };
struct Rotated { Pos2 pos; Anchor anchor; std::string text; tavrendol::paint::Font font; Fill color; float angle; };
// A text measured, not drawn.
struct Measure { std::string text; tavrendol::paint::Font font; float max_width; bool wrapped; };
struct Image { tavrendol::geom::Rect rect; const tavrendol::doc::Asset* asset; };
using Call = std::variant<Rect, Segment, Line, Circle, Polygon, Text, Rotated, Measure, Image>;
}  // namespace call

class CallCapture final : public tavrendol::paint::Renderer {
 public:
  CallCapture() = default;
  // Every call also goes on to `into`, which answers the texts and measures.
  explicit CallCapture(tavrendol::paint::Renderer& into) : into_(&into) {}

  std::vector<call::Call> calls;

  void rect(const tavrendol::geom::Rect& r, float radius, call::Fill fill, const call::Stroke& stroke) override {
    calls.push_back(call::Rect{r, radius, fill, stroke});
    if (into_ != nullptr) into_->rect(r, radius, fill, stroke);
  }
  void line_segment(call::Pos2 a, call::Pos2 b, const call::Stroke& stroke) override {
    calls.push_back(call::Segment{a, b, stroke});
    if (into_ != nullptr) into_->line_segment(a, b, stroke);
  }
  void line(std::span<const call::Pos2> points, const call::Stroke& stroke) override {
    calls.push_back(call::Line{{points.begin(), points.end()}, stroke});
    if (into_ != nullptr) into_->line(points, stroke);
  }
  void circle(call::Pos2 centre, float radius, call::Fill fill, const call::Stroke& stroke) override {
    calls.push_back(call::Circle{centre, radius, fill, stroke});
    if (into_ != nullptr) into_->circle(centre, radius, fill, stroke);
  }
  void add_convex_polygon(std::span<const call::Pos2> points, call::Fill fill, const call::Stroke& stroke) override {
    calls.push_back(call::Polygon{{points.begin(), points.end()}, fill, stroke});
    if (into_ != nullptr) into_->add_convex_polygon(points, fill, stroke);
  }
  tavrendol::geom::Rect text(call::Pos2 pos, call::Anchor anchor, std::string_view text,
                             const tavrendol::paint::Font& font, call::Fill color) override {
    calls.push_back(call::Text{pos, anchor, std::string(text), font, 0.0f, false, color});
    return into_ != nullptr ? into_->text(pos, anchor, text, font, color) : tavrendol::geom::Rect{};
  }
  tavrendol::geom::Rect text_wrapped(call::Pos2 pos, call::Anchor anchor, std::string_view text,
                                     const tavrendol::paint::Font& font, float max_width, call::Fill color) override {
    calls.push_back(call::Text{pos, anchor, std::string(text), font, max_width, true, color});
    return into_ != nullptr ? into_->text_wrapped(pos, anchor, text, font, max_width, color) : tavrendol::geom::Rect{};
  }
  void rotated_text(call::Pos2 pos, call::Anchor anchor, std::string_view text, const tavrendol::paint::Font& font,
                    call::Fill color, float angle) override {
    calls.push_back(call::Rotated{pos, anchor, std::string(text), font, color, angle});
    if (into_ != nullptr) into_->rotated_text(pos, anchor, text, font, color, angle);
  }
  tavrendol::geom::Vec2 text_size(std::string_view text, const tavrendol::paint::Font& font) override {
    calls.push_back(call::Measure{std::string(text), font, 0.0f, false});
    return into_ != nullptr ? into_->text_size(text, font) : tavrendol::geom::Vec2{};
  }
  tavrendol::geom::Vec2 text_size_wrapped(std::string_view text, const tavrendol::paint::Font& font,
                                          float max_width) override {
    calls.push_back(call::Measure{std::string(text), font, max_width, true});
    return into_ != nullptr ? into_->text_size_wrapped(text, font, max_width) : tavrendol::geom::Vec2{};
  }
  void draw_image(const tavrendol::geom::Rect& r, const tavrendol::doc::Asset& asset) override {
    calls.push_back(call::Image{r, &asset});
    if (into_ != nullptr) into_->draw_image(r, asset);
  }

 private:
  tavrendol::paint::Renderer* into_ = nullptr;
};

// Makes the calls again on `r`, in order; a measure's answer is kept from
// the optimiser, as the painter would have read it.
inline void replay(std::span<const call::Call> calls, tavrendol::paint::Renderer& r) {
  for (const call::Call& c : calls) {
    std::visit(
        [&r](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, call::Rect>) {
            r.rect(k.rect, k.radius, k.fill, k.stroke);
          } else if constexpr (std::is_same_v<K, call::Segment>) {
            r.line_segment(k.a, k.b, k.stroke);
          } else if constexpr (std::is_same_v<K, call::Line>) {
            r.line(k.points, k.stroke);
          } else if constexpr (std::is_same_v<K, call::Circle>) {
            r.circle(k.centre, k.radius, k.fill, k.stroke);
          } else if constexpr (std::is_same_v<K, call::Polygon>) {
            r.add_convex_polygon(k.points, k.fill, k.stroke);
          } else if constexpr (std::is_same_v<K, call::Text>) {
            if (k.wrapped) {
              r.text_wrapped(k.pos, k.anchor, k.text, k.font, k.max_width, k.color);
            } else {
              r.text(k.pos, k.anchor, k.text, k.font, k.color);
            }
          } else if constexpr (std::is_same_v<K, call::Rotated>) {
            r.rotated_text(k.pos, k.anchor, k.text, k.font, k.color, k.angle);
          } else if constexpr (std::is_same_v<K, call::Measure>) {
            if (k.wrapped) {
              benchmark::DoNotOptimize(r.text_size_wrapped(k.text, k.font, k.max_width));
            } else {
              benchmark::DoNotOptimize(r.text_size(k.text, k.font));
            }
          } else if constexpr (std::is_same_v<K, call::Image>) {
            r.draw_image(k.rect, *k.asset);
          }
        },
        c);
  }
}

}  // namespace bench_support
