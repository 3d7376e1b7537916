// Dragging adder (n/5, n/5) of the headless driver's grid (build_scale(n),
// n = 10, 25, 50 and 100 side by side; at 50: 2 500 adders, 10 100 pins,
// 7 550 wires; scope [b1]) with the move tool, seen through an 800 × 600
// canvas around it: one drag frame of the tool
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
#include "bench/scale_grid.hpp"

using bench_support::allocations;

namespace {

using namespace tavrendol;
using namespace tavrendol::editor;

constexpr float OFFSETS[] = {22.0f, 31.0f};

struct Grid : bench_support::PresentedGrid {
  tavrendol::editor::model::ShapeId adder;
  // Adder (r, c) stands at [240c, 240c + 120] × [240r, 240r + 120].
  float at;
  // An 800 × 600 canvas at zoom 1 whose top left is 340 left of and 240
  // above the adder's (at n = 50: (2060, 2160) … (2860, 2760)).
  tavrendol::geom::Pos2 view;

  explicit Grid(std::size_t n)
      : PresentedGrid(n),
        adder{tavrendol::editor::model::ShapeKind::Block, static_cast<std::uint32_t>((n / 5) * n + n / 5 + 2)},
        at(240.0f * static_cast<float>(n / 5)),
        view{at - 340.0f, at - 240.0f} {}

  tavrendol::paint::Interaction dragged(float dy) const {
    tavrendol::paint::Interaction in;
    in.kind = tavrendol::paint::PointerKind::Drag;
    in.x = at + 60.0f;
    in.y = at + 60.0f;
    in.dy = dy;
    return in;
  }
};

Grid& grid(const benchmark::State& state) {
  return bench_support::grid_of<Grid>(static_cast<std::size_t>(state.range(0)));
}

void BM_MoveBlockDragFrame(benchmark::State& state) {
  Grid& g = grid(state);
  tavrendol::tools::Tool tool = tavrendol::tools::move::MoveBlock{{g.adder}, {0.0f, OFFSETS[0]}};
  std::size_t frame = 0, ops = 0, before = 0, allocated = 0;
  for (auto _ : state) {
    tavrendol::paint::Recording r = g.canvas(g.view);
    before = allocations;
    auto d = g.drawing();
    const auto in = g.dragged(frame++ % 2 == 0 ? OFFSETS[1] - OFFSETS[0] : OFFSETS[0] - OFFSETS[1]);
    const editor::model::Style style{g.theme, r, 1.0f};
    auto t = tavrendol::tools::run_frame(tool, tavrendol::tools::Frame{d, in, r, style});
    benchmark::DoNotOptimize(t);
    allocated = allocations - before;
    ops = r.ops().size();
  }
  state.counters["ops"] = static_cast<double>(ops);
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_MoveBlockDragFrame)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_SelectToolFrame(benchmark::State& state) {
  Grid& g = grid(state);
  tavrendol::tools::Tool tool = tavrendol::tools::select::SelectTool{};
  tavrendol::paint::Interaction idle;
  std::size_t ops = 0, before = 0, allocated = 0;
  for (auto _ : state) {
    tavrendol::paint::Recording r = g.canvas(g.view);
    before = allocations;
    auto d = g.drawing();
    const editor::model::Style style{g.theme, r, 1.0f};
    auto t = tavrendol::tools::run_frame(tool, tavrendol::tools::Frame{d, idle, r, style});
    benchmark::DoNotOptimize(t);
    allocated = allocations - before;
    ops = r.ops().size();
  }
  state.counters["ops"] = static_cast<double>(ops);
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_SelectToolFrame)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_PreviewDragAlone(benchmark::State& state) {
  Grid& g = grid(state);
  std::size_t frame = 0, before = 0, allocated = 0;
  for (auto _ : state) {
    before = allocations;
    auto d = g.drawing();
    // The grid-snapped offsets the tool's frames hand the preview.
    const tavrendol::editor::widget::DragMove move{g.adder,
                                         {0.0f, frame++ % 2 == 0 ? 30.0f : 15.0f}};
    tavrendol::editor::widget::preview_drag(d, std::span<const tavrendol::editor::widget::DragMove>(&move, 1));
    allocated = allocations - before;
  }
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_PreviewDragAlone)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

}  // namespace
