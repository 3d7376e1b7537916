// The scene painter over scope [b1] of the headless driver's grid
// (build_scale(50): 2 500 adders, 10 100 pins, 7 550 wires, presented): the
// whole scope painted into a fresh recording, beside replaying the very same
// renderer calls, captured once, into a fresh recording (what the recording
// costs alone); and the frame of an 800 × 600 canvas in the middle of the
// grid, culled through the spatial index.

#include <benchmark/benchmark.h>

#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "editor/widget/scene.hpp"

#include "bench/allocation_count.hpp"
#include "bench/presented_grid.hpp"

using bench_support::allocations;

namespace {

using namespace tavrendol;
using namespace tavrendol::editor;
using tavrendol::geom::Pos2;
using tavrendol::paint::Anchor;
using tavrendol::paint::Fill;
using tavrendol::paint::Stroke;

struct Grid : bench_support::PresentedGrid {
  // An 800 × 600 canvas looking at (5600, 5700) … (6400, 6300) at zoom 1.
  tavrendol::paint::Recording culled() { return canvas({5600.0f, 5700.0f}); }
};

Grid& grid() {
  static Grid g;
  return g;
}

// Every renderer call, kept so that it can be replayed.
namespace call {
struct Rect { tavrendol::geom::Rect rect; float radius; Fill fill; Stroke stroke; };
struct Segment { Pos2 a, b; Stroke stroke; };
struct Line { std::vector<Pos2> points; Stroke stroke; };
struct Circle { Pos2 centre; float radius; Fill fill; Stroke stroke; };
struct Polygon { std::vector<Pos2> points; Fill fill; Stroke stroke; };
struct Text { Pos2 pos; Anchor anchor; std::string text; tavrendol::paint::Font font; float max_width; bool wrapped; Fill color; };
struct Rotated { Pos2 pos; Anchor anchor; std::string text; tavrendol::paint::Font font; Fill color; float angle; };
struct Measure { std::string text; tavrendol::paint::Font font; float max_width; bool wrapped; };
struct Image { tavrendol::geom::Rect rect; const tavrendol::doc::Asset* asset; };
using Call = std::variant<Rect, Segment, Line, Circle, Polygon, Text, Rotated, Measure, Image>;
}  // namespace call

class Capture final : public tavrendol::paint::Renderer {
 public:
  explicit Capture(tavrendol::paint::Recording& measurer) : measurer_(measurer) {}
  std::vector<call::Call> calls;

  void rect(const tavrendol::geom::Rect& r, float radius, Fill fill, const Stroke& stroke) override {
    calls.push_back(call::Rect{r, radius, fill, stroke});
  }
  void line_segment(Pos2 a, Pos2 b, const Stroke& stroke) override { calls.push_back(call::Segment{a, b, stroke}); }
  void line(std::span<const Pos2> points, const Stroke& stroke) override {
    calls.push_back(call::Line{{points.begin(), points.end()}, stroke});
  }
  void circle(Pos2 centre, float radius, Fill fill, const Stroke& stroke) override {
    calls.push_back(call::Circle{centre, radius, fill, stroke});
  }
  void add_convex_polygon(std::span<const Pos2> points, Fill fill, const Stroke& stroke) override {
    calls.push_back(call::Polygon{{points.begin(), points.end()}, fill, stroke});
  }
  tavrendol::geom::Rect text(Pos2 pos, Anchor anchor, std::string_view text, const tavrendol::paint::Font& font, Fill color) override {
    calls.push_back(call::Text{pos, anchor, std::string(text), font, 0.0f, false, color});
    return measurer_.text(pos, anchor, text, font, color);
  }
  tavrendol::geom::Rect text_wrapped(Pos2 pos, Anchor anchor, std::string_view text, const tavrendol::paint::Font& font,
                          float max_width, Fill color) override {
    calls.push_back(call::Text{pos, anchor, std::string(text), font, max_width, true, color});
    return measurer_.text_wrapped(pos, anchor, text, font, max_width, color);
  }
  void rotated_text(Pos2 pos, Anchor anchor, std::string_view text, const tavrendol::paint::Font& font, Fill color,
                    float angle) override {
    calls.push_back(call::Rotated{pos, anchor, std::string(text), font, color, angle});
  }
  tavrendol::geom::Vec2 text_size(std::string_view text, const tavrendol::paint::Font& font) override {
    calls.push_back(call::Measure{std::string(text), font, 0.0f, false});
    return measurer_.text_size(text, font);
  }
  tavrendol::geom::Vec2 text_size_wrapped(std::string_view text, const tavrendol::paint::Font& font, float max_width) override {
    calls.push_back(call::Measure{std::string(text), font, max_width, true});
    return measurer_.text_size_wrapped(text, font, max_width);
  }
  void draw_image(const tavrendol::geom::Rect& r, const tavrendol::doc::Asset& asset) override {
    calls.push_back(call::Image{r, &asset});
  }

 private:
  tavrendol::paint::Recording& measurer_;
};

void replay(const std::vector<call::Call>& calls, tavrendol::paint::Recording& r) {
  for (const call::Call& c : calls) {
    std::visit(
        [&r](const auto& k) {
          using K = std::decay_t<decltype(k)>;
          if constexpr (std::is_same_v<K, call::Rect>) r.rect(k.rect, k.radius, k.fill, k.stroke);
          else if constexpr (std::is_same_v<K, call::Segment>) r.line_segment(k.a, k.b, k.stroke);
          else if constexpr (std::is_same_v<K, call::Line>) r.line(k.points, k.stroke);
          else if constexpr (std::is_same_v<K, call::Circle>) r.circle(k.centre, k.radius, k.fill, k.stroke);
          else if constexpr (std::is_same_v<K, call::Polygon>) r.add_convex_polygon(k.points, k.fill, k.stroke);
          else if constexpr (std::is_same_v<K, call::Text>) {
            if (k.wrapped) r.text_wrapped(k.pos, k.anchor, k.text, k.font, k.max_width, k.color);
            else r.text(k.pos, k.anchor, k.text, k.font, k.color);
          } else if constexpr (std::is_same_v<K, call::Rotated>) r.rotated_text(k.pos, k.anchor, k.text, k.font, k.color, k.angle);
          else if constexpr (std::is_same_v<K, call::Measure>) {
            if (k.wrapped) benchmark::DoNotOptimize(r.text_size_wrapped(k.text, k.font, k.max_width));
            else benchmark::DoNotOptimize(r.text_size(k.text, k.font));
          } else if constexpr (std::is_same_v<K, call::Image>) r.draw_image(k.rect, *k.asset);
        },
        c);
  }
}

void paint_into(Grid& g, tavrendol::paint::Recording& r) {
  const auto d = g.drawing();
  tavrendol::editor::widget::DrawingPasses(d).draw(editor::model::Style{g.theme, r, 1.0f});
}

// Paints the grid into fresh recordings made by `fresh`, counting the ops
// and the allocations of one paint.
template <class Fresh>
void paint_frames(benchmark::State& state, Fresh fresh) {
  Grid& g = grid();
  std::size_t ops = 0, before = 0, allocated = 0;
  for (auto _ : state) {
    tavrendol::paint::Recording r = fresh(g);
    before = allocations;
    paint_into(g, r);
    allocated = allocations - before;
    ops = r.ops().size();
    benchmark::DoNotOptimize(r.ops().data());
  }
  state.counters["ops"] = static_cast<double>(ops);
  state.counters["allocations"] = static_cast<double>(allocated);
}

void BM_SceneWholeGrid(benchmark::State& state) {
  paint_frames(state, [](Grid& g) { return g.whole(); });
}
BENCHMARK(BM_SceneWholeGrid)->Unit(benchmark::kMillisecond);

void BM_ReplayWholeGrid(benchmark::State& state) {
  Grid& g = grid();
  tavrendol::paint::Recording measurer = g.whole();
  Capture captured(measurer);
  {
    const auto d = g.drawing();
    tavrendol::editor::widget::DrawingPasses(d).draw(editor::model::Style{g.theme, captured, 1.0f});
  }
  std::size_t ops = 0, before = 0, allocated = 0;
  for (auto _ : state) {
    tavrendol::paint::Recording r = g.whole();
    before = allocations;
    replay(captured.calls, r);
    allocated = allocations - before;
    ops = r.ops().size();
    benchmark::DoNotOptimize(r.ops().data());
  }
  state.counters["ops"] = static_cast<double>(ops);
  state.counters["allocations"] = static_cast<double>(allocated);
  state.counters["calls"] = static_cast<double>(captured.calls.size());
}
BENCHMARK(BM_ReplayWholeGrid)->Unit(benchmark::kMillisecond);

// The painter's own work: the same paint into a renderer that keeps nothing.
class Discard final : public tavrendol::paint::Renderer {
 public:
  void rect(const tavrendol::geom::Rect&, float, Fill, const Stroke&) override {}
  void line_segment(Pos2, Pos2, const Stroke&) override {}
  void line(std::span<const Pos2>, const Stroke&) override {}
  void circle(Pos2, float, Fill, const Stroke&) override {}
  void add_convex_polygon(std::span<const Pos2>, Fill, const Stroke&) override {}
  tavrendol::geom::Rect text(Pos2 p, Anchor, std::string_view, const tavrendol::paint::Font&, Fill) override { return {p, p}; }
  tavrendol::geom::Rect text_wrapped(Pos2 p, Anchor, std::string_view, const tavrendol::paint::Font&, float, Fill) override {
    return {p, p};
  }
  void rotated_text(Pos2, Anchor, std::string_view, const tavrendol::paint::Font&, Fill, float) override {}
  tavrendol::geom::Vec2 text_size(std::string_view, const tavrendol::paint::Font&) override { return {}; }
  tavrendol::geom::Vec2 text_size_wrapped(std::string_view, const tavrendol::paint::Font&, float) override { return {}; }
  void draw_image(const tavrendol::geom::Rect&, const tavrendol::doc::Asset&) override {}
};

void BM_SceneWholeGridDiscarded(benchmark::State& state) {
  Grid& g = grid();
  Discard discard;
  for (auto _ : state) {
    const auto d = g.drawing();
    tavrendol::editor::widget::DrawingPasses(d).draw(editor::model::Style{g.theme, discard, 1.0f});
  }
}
BENCHMARK(BM_SceneWholeGridDiscarded)->Unit(benchmark::kMillisecond);

void BM_SceneCulled800x600(benchmark::State& state) {
  paint_frames(state, [](Grid& g) { return g.culled(); });
}
BENCHMARK(BM_SceneCulled800x600)->Unit(benchmark::kMillisecond);

}  // namespace
