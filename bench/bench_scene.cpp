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
#include "bench/call_capture.hpp"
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
  bench_support::CallCapture captured(measurer);
  {
    const auto d = g.drawing();
    tavrendol::editor::widget::DrawingPasses(d).draw(editor::model::Style{g.theme, captured, 1.0f});
  }
  std::size_t ops = 0, before = 0, allocated = 0;
  for (auto _ : state) {
    tavrendol::paint::Recording r = g.whole();
    before = allocations;
    bench_support::replay(captured.calls, r);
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
