// Dragging adder (10, 10) of the headless driver's grid (build_scale(50):
// 2 500 adders, 10 100 pins, 7 550 wires; scope [b1]) with the move tool,
// seen through an 800 × 600 canvas around it: one drag frame of the tool
// (the preview re-solving the disturbed wires, then the widget painting the
// scene with the adder displaced, its guides and overlaps), beside what it
// is made of: a steady select-tool frame of the same view and the drag
// preview of that adder alone. The drag goes back and forth between two
// offsets in the gap below the adder, so that every frame re-solves.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "editor/widget/riding.hpp"
#include "tools/move/move_block.hpp"
#include "tools/select/select_tool.hpp"
#include "tools/tool_frame.hpp"
#include "tools/transition.hpp"

#include "bench/allocation_count.hpp"
#include "bench/presented_grid.hpp"

using bench_support::allocations;

namespace {

using namespace tavrendol;
using namespace tavrendol::editor;

constexpr std::size_t N = 50;
// Adder (r, c) stands at [240c, 240c + 120] × [240r, 240r + 120].
constexpr std::uint32_t ADDER = (N / 5) * N + N / 5 + 2;
constexpr float OFFSETS[] = {22.0f, 31.0f};

// An 800 × 600 canvas looking at (2060, 2160) … (2860, 2760) at zoom 1.
constexpr geom::Pos2 VIEW{2060.0f, 2160.0f};

using Grid = bench_support::PresentedGrid;

Grid& grid() {
  static Grid g;
  return g;
}

paint::interaction::Interaction dragged(float dy) {
  paint::interaction::Interaction in;
  in.kind = paint::interaction::PointerKind::Drag;
  in.x = 2460.0f;
  in.y = 2460.0f;
  in.dy = dy;
  return in;
}

void BM_MoveBlockDragFrame(benchmark::State& state) {
  Grid& g = grid();
  tools::Tool tool = tools::move::MoveBlock{{shape::ShapeId{shape::ShapeKind::Block, ADDER}}, {0.0f, OFFSETS[0]}};
  std::size_t frame = 0, ops = 0, before = 0, allocated = 0;
  for (auto _ : state) {
    paint::record::Recording r = g.canvas(VIEW);
    before = allocations;
    auto d = g.drawing();
    const auto in = dragged(frame++ % 2 == 0 ? OFFSETS[1] - OFFSETS[0] : OFFSETS[0] - OFFSETS[1]);
    const Style style{g.theme, r, 1.0f};
    auto t = tools::run_frame(tool, tools::Frame{d, in, r, style});
    benchmark::DoNotOptimize(t);
    allocated = allocations - before;
    ops = r.ops().size();
  }
  state.counters["ops"] = static_cast<double>(ops);
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_MoveBlockDragFrame)->Unit(benchmark::kMillisecond);

void BM_SelectToolFrame(benchmark::State& state) {
  Grid& g = grid();
  tools::Tool tool = tools::select::SelectTool{};
  paint::interaction::Interaction idle;
  std::size_t ops = 0, before = 0, allocated = 0;
  for (auto _ : state) {
    paint::record::Recording r = g.canvas(VIEW);
    before = allocations;
    auto d = g.drawing();
    const Style style{g.theme, r, 1.0f};
    auto t = tools::run_frame(tool, tools::Frame{d, idle, r, style});
    benchmark::DoNotOptimize(t);
    allocated = allocations - before;
    ops = r.ops().size();
  }
  state.counters["ops"] = static_cast<double>(ops);
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_SelectToolFrame)->Unit(benchmark::kMillisecond);

void BM_PreviewDragAlone(benchmark::State& state) {
  Grid& g = grid();
  std::size_t frame = 0, before = 0, allocated = 0;
  for (auto _ : state) {
    before = allocations;
    auto d = g.drawing();
    // The grid-snapped offsets the tool's frames hand the preview.
    const widget::routing::DragMove move{shape::ShapeId{shape::ShapeKind::Block, ADDER},
                                         {0.0f, frame++ % 2 == 0 ? 30.0f : 15.0f}};
    widget::routing::preview_drag(d, std::span<const widget::routing::DragMove>(&move, 1));
    allocated = allocations - before;
  }
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_PreviewDragAlone)->Unit(benchmark::kMillisecond);

}  // namespace
