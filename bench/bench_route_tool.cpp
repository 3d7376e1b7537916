// The route tool while a wire is drawn on the headless driver's n × n grid
// (build_scale(n), n = 10, 25, 50 and 100 side by side, the container
// open): a wire from the "s" pin of adder (n/2 - 1, n/2 - 1) through two placed waypoints, the pointer hovering one grid
// step further each frame. Side by side: the whole tool frame (scene on an
// 800 × 600 canvas, finish test, preview, markers and anchors) with the
// preview cache warm (built once before timing), and the same frame when
// the cache is rebuilt (the whole-scope lattice among every wire and the
// legs through the waypoints); then the preview alone, warm and rebuilt.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "bench/allocation_count.hpp"
#include "bench/presented_grid.hpp"
#include "bench/scale_grid.hpp"
#include "editor/widget/hit_queries.hpp"
#include "tools/route/route_tool.hpp"
#include "tools/transition.hpp"

using bench_support::allocations;

namespace {

using namespace tavrendol;
using tavrendol::doc::PinId;
using tavrendol::geom::Pos2;
using tavrendol::tools::route::RouteTool;
namespace phase = tools::route::route_phase;

// Pin "s" of adder (n/2 - 1, n/2 - 1): pins of adder i are 2n + 4i + 1 … + 4.
PinId start_of(std::size_t n) {
  const std::size_t adder = (n / 2 - 1) * n + n / 2 - 1;
  return PinId{static_cast<std::uint32_t>(2 * n + 4 * adder + 3)};
}
// The head walks this many grid steps, then starts over.
constexpr int WALK = 16;

struct Grid : bench_support::PresentedGrid {
  Pos2 anchor;

  PinId start;

  explicit Grid(std::size_t n)
      : PresentedGrid(n, tavrendol::editor::present::Gesture::open(tavrendol::editor::edit::Label::verb("Create"), false)),
        start(start_of(n)) {
    anchor = *tavrendol::editor::widget::anchor(drawing(), start);
  }

  // An 800 × 600 canvas centred on the start pin, the pointer at `pointer`.
  tavrendol::paint::Recording canvas(Pos2 pointer) {
    return PresentedGrid::canvas({anchor.x - 400.0f, anchor.y - 300.0f}, pointer);
  }

  // Routing from the start through two waypoints to the right of it.
  RouteTool tool() const {
    const std::int32_t x = tavrendol::router::to_lattice(anchor.x);
    const std::int32_t y = tavrendol::router::to_lattice(anchor.y);
    RouteTool t;
    t.phase = phase::Routing{{{{x + 3, y}, true}, {{x + 3, y + 6}, true}}, anchor, start};
    return t;
  }
  // The head of frame k: one grid step further right each frame.
  Pos2 head_at(std::int64_t k) const {
    return {anchor.x + 45.0f + 15.0f * static_cast<float>(k % WALK), anchor.y + 120.0f};
  }
};

Grid& grid(const benchmark::State& state) {
  return bench_support::grid_of<Grid>(static_cast<std::size_t>(state.range(0)));
}

void frames(benchmark::State& state, bool warm) {
  Grid& g = grid(state);
  RouteTool tool = g.tool();
  {
    auto drawing = g.drawing();
    tool.update_preview(drawing);
  }
  std::int64_t k = 0;
  const std::size_t before = allocations;
  for (auto _ : state) {
    if (!warm) tool.cache.reset();
    const Pos2 head = g.head_at(k++);
    tavrendol::paint::Interaction in;
    in.kind = tavrendol::paint::PointerKind::Hover;
    in.x = head.x;
    in.y = head.y;
    tavrendol::paint::Recording recording = g.canvas(head);
    const tavrendol::editor::model::Style style{g.theme, recording, 1.0f};
    auto drawing = g.drawing();
    const std::optional<tavrendol::tools::Transition> t = tavrendol::tools::route::widget(tool, tavrendol::tools::Frame{drawing, in, recording, style});
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(recording.ops().data());
  }
  state.counters["preview points"] = static_cast<double>(tool.preview.size());
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
}

void BM_RoutingFrameWarmCache(benchmark::State& state) { frames(state, true); }
BENCHMARK(BM_RoutingFrameWarmCache)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_RoutingFrameRebuildingCache(benchmark::State& state) { frames(state, false); }
BENCHMARK(BM_RoutingFrameRebuildingCache)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void previews(benchmark::State& state, bool warm) {
  Grid& g = grid(state);
  RouteTool tool = g.tool();
  auto drawing = g.drawing();
  tool.update_preview(drawing);
  std::int64_t k = 0;
  for (auto _ : state) {
    if (!warm) tool.cache.reset();
    std::get<phase::Routing>(tool.phase).cursor = g.head_at(k++);
    tool.update_preview(drawing);
    benchmark::DoNotOptimize(tool.preview.data());
  }
  state.counters["preview points"] = static_cast<double>(tool.preview.size());
}

void BM_PreviewWarmCache(benchmark::State& state) { previews(state, true); }
BENCHMARK(BM_PreviewWarmCache)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

void BM_PreviewRebuildingCache(benchmark::State& state) { previews(state, false); }
BENCHMARK(BM_PreviewRebuildingCache)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

}  // namespace
