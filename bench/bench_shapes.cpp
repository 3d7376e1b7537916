// The shapes of one frame of the headless driver's grid: scope [b1] of
// build_scale(50) holds 2 500 adders with 10 000 pins and 100 ports. Drawing
// them through the shapes' render functions into a recording is measured
// beside replaying the very calls they make into a fresh recording, so that
// the difference is what the shapes themselves cost.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/port_shape.hpp"
#include "editor/model/render_mode.hpp"
#include "editor/model/style.hpp"
#include "editor/render/block_render.hpp"
#include "editor/render/port_render.hpp"
#include "paint/record.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

namespace {

using namespace tavrendol;
using tavrendol::geom::Pos2;
using tavrendol::geom::Rect;
using tavrendol::paint::Anchor;
using tavrendol::paint::Fill;
using tavrendol::paint::Stroke;

// The accents of a scope whose routes carry none: every lookup misses.
struct NoAccents {
  std::optional<std::uint8_t> pin(tavrendol::doc::PinId) const { return std::nullopt; }
};

// What the shapes drew, call by call, to be replayed as it was.
struct RectCall {
  Rect rect;
  float radius;
  Fill fill;
  Stroke stroke;
};
struct SegmentCall {
  Pos2 a, b;
  Stroke stroke;
};
struct LineCall {
  std::vector<Pos2> points;
  Stroke stroke;
};
struct CircleCall {
  Pos2 centre;
  float radius;
  Fill fill;
  Stroke stroke;
};
struct PolygonCall {
  std::vector<Pos2> points;
  Fill fill;
  Stroke stroke;
};
struct TextCall {
  Pos2 pos;
  Anchor anchor;
  std::string text;
  const tavrendol::paint::Font* font;
  Fill color;
};
using Call = std::variant<RectCall, SegmentCall, LineCall, CircleCall, PolygonCall, TextCall>;

// Forwards every call to the recording and keeps a copy of it.
class Capture final : public tavrendol::paint::Renderer {
 public:
  Capture(tavrendol::paint::Recording& into, const tavrendol::paint::Theme& theme) : into_(into), theme_(theme) {}
  std::vector<Call> calls;

  void rect(const Rect& r, float radius, Fill fill, const Stroke& stroke) override {
    calls.push_back(RectCall{r, radius, fill, stroke});
    into_.rect(r, radius, fill, stroke);
  }
  void line_segment(Pos2 a, Pos2 b, const Stroke& stroke) override {
    calls.push_back(SegmentCall{a, b, stroke});
    into_.line_segment(a, b, stroke);
  }
  void line(std::span<const Pos2> points, const Stroke& stroke) override {
    calls.push_back(LineCall{{points.begin(), points.end()}, stroke});
    into_.line(points, stroke);
  }
  void circle(Pos2 c, float radius, Fill fill, const Stroke& stroke) override {
    calls.push_back(CircleCall{c, radius, fill, stroke});
    into_.circle(c, radius, fill, stroke);
  }
  void add_convex_polygon(std::span<const Pos2> points, Fill fill, const Stroke& stroke) override {
    calls.push_back(PolygonCall{{points.begin(), points.end()}, fill, stroke});
    into_.add_convex_polygon(points, fill, stroke);
  }
  Rect text(Pos2 pos, Anchor anchor, std::string_view text, const tavrendol::paint::Font& font, Fill color) override {
    calls.push_back(TextCall{pos, anchor, std::string(text), font_of(font), color});
    return into_.text(pos, anchor, text, font, color);
  }
  Rect text_wrapped(Pos2 pos, Anchor anchor, std::string_view text, const tavrendol::paint::Font& font, float max_width,
                    Fill color) override {
    return into_.text_wrapped(pos, anchor, text, font, max_width, color);
  }
  void rotated_text(Pos2 pos, Anchor anchor, std::string_view text, const tavrendol::paint::Font& font, Fill color,
                    float angle) override {
    into_.rotated_text(pos, anchor, text, font, color, angle);
  }
  tavrendol::geom::Vec2 text_size(std::string_view text, const tavrendol::paint::Font& font) override {
    return into_.text_size(text, font);
  }
  tavrendol::geom::Vec2 text_size_wrapped(std::string_view text, const tavrendol::paint::Font& font, float max_width) override {
    return into_.text_size_wrapped(text, font, max_width);
  }
  void draw_image(const Rect& r, const tavrendol::doc::Asset& asset) override { into_.draw_image(r, asset); }

 private:
  // The theme's own font of the same size, so that a replay hands the
  // recording the font the shapes did.
  const tavrendol::paint::Font* font_of(const tavrendol::paint::Font& font) const {
    for (const tavrendol::paint::Font* f : {&theme_.title, &theme_.block_type, &theme_.pin, &theme_.pin_subtitle,
                                       &theme_.tag, &theme_.route}) {
      if (f->size == font.size) return f;
    }
    return &theme_.title;
  }

  tavrendol::paint::Recording& into_;
  const tavrendol::paint::Theme& theme_;
};

struct Frame {
  tavrendol::text::Shaper shaper{tavrendol::paint::FaceIndex::Roboto};
  tavrendol::paint::Theme theme = tavrendol::paint::Theme::from_embedded();
  tavrendol::paint::SharedEasing easing = std::make_shared<tavrendol::paint::Cell<tavrendol::paint::Easing>>();
  tavrendol::doc::Document doc = tavrendol::doc::fixtures::build_scale(50);
  tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(doc);
  std::vector<tavrendol::editor::model::BlockShape> blocks;
  std::vector<tavrendol::editor::model::PortShape> ports;
  std::vector<Call> calls;
  std::size_t ops = 0;

  Frame() {
    const tavrendol::doc::BlockId scope(1);
    const tavrendol::doc::BlockIndex& inside = *index.scope(scope);
    for (tavrendol::doc::BlockId child : inside.blocks) {
      tavrendol::editor::model::BlockShape shape{doc.block(child), {}, false};
      if (const tavrendol::doc::BlockIndex* own = index.scope(child)) {
        for (tavrendol::doc::PinId pin : own->pins) shape.pins.push_back({pin, doc.pin(pin)});
        for (tavrendol::doc::BlockId grandchild : own->blocks) shape.has_children |= doc.block(grandchild) != nullptr;
      }
      blocks.push_back(std::move(shape));
    }
    for (tavrendol::doc::PinId pin : inside.pins) ports.push_back({doc.pin(pin), pin});

    // Warm the shaper's cache as earlier frames would have, and keep the
    // calls of the frame.
    tavrendol::paint::Recording warm = recording();
    Capture capture(warm, theme);
    draw(capture);
    calls = std::move(capture.calls);
    ops = warm.ops().size();
  }

  tavrendol::paint::Recording recording() {
    return tavrendol::paint::Recording(shaper, tavrendol::paint::Vantage{{12.0f, -30.0f}, 1.5f}, Pos2{0.0f, 40.0f},
                                    theme.palette, tavrendol::paint::Tick{}, easing, std::nullopt);
  }

  void draw(tavrendol::paint::Renderer& r) {
    const tavrendol::editor::model::Style style{theme, r, 1.0f};
    const tavrendol::editor::model::RenderMode normal = tavrendol::editor::model::render_mode::Normal{};
    NoAccents accents;
    for (const auto& b : blocks) tavrendol::editor::render::render_ng(b, normal, style);
    for (const auto& b : blocks) tavrendol::editor::render::render_pins_ng(b, accents, normal, style);
    for (const auto& p : ports) tavrendol::editor::render::render_ng(p, accents, normal, style);
  }

  void replay(tavrendol::paint::Recording& r) const {
    for (const Call& call : calls) {
      std::visit(
          [&](const auto& c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, RectCall>) {
              r.rect(c.rect, c.radius, c.fill, c.stroke);
            } else if constexpr (std::is_same_v<T, SegmentCall>) {
              r.line_segment(c.a, c.b, c.stroke);
            } else if constexpr (std::is_same_v<T, LineCall>) {
              r.line(c.points, c.stroke);
            } else if constexpr (std::is_same_v<T, CircleCall>) {
              r.circle(c.centre, c.radius, c.fill, c.stroke);
            } else if constexpr (std::is_same_v<T, PolygonCall>) {
              r.add_convex_polygon(c.points, c.fill, c.stroke);
            } else {
              r.text(c.pos, c.anchor, c.text, *c.font, c.color);
            }
          },
          call);
    }
  }
};

Frame& frame() {
  static Frame f;
  return f;
}

// Every block body, every block's pins and every port of the scope, drawn
// by the shapes into a fresh recording.
void BM_RenderScopeShapes(benchmark::State& state) {
  Frame& f = frame();
  for (auto _ : state) {
    tavrendol::paint::Recording r = f.recording();
    r.reserve(f.ops);
    f.draw(r);
    benchmark::DoNotOptimize(r.ops().data());
  }
  state.counters["calls"] = static_cast<double>(f.calls.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.calls.size()));
}
BENCHMARK(BM_RenderScopeShapes)->Unit(benchmark::kMillisecond);

// The same calls, captured once, replayed into a fresh recording: the floor
// that the shapes are held to.
void BM_ReplayScopeCalls(benchmark::State& state) {
  Frame& f = frame();
  for (auto _ : state) {
    tavrendol::paint::Recording r = f.recording();
    r.reserve(f.ops);
    f.replay(r);
    benchmark::DoNotOptimize(r.ops().data());
  }
  state.counters["calls"] = static_cast<double>(f.calls.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(f.calls.size()));
}
BENCHMARK(BM_ReplayScopeCalls)->Unit(benchmark::kMillisecond);

}  // namespace
