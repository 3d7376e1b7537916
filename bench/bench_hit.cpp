// Resolving what lies under the pointer in scope [b1] of the driver's grid
// (build_scale(50): 2 500 adders, 10 100 pins, 7 550 wires), at four points
// around the middle adder: its title, a pin name, a wire between adders and
// empty canvas. Each point is resolved through the scope's spatial index and
// by the same drawing without one (every shape and route a candidate), side
// by side; texts are measured by a live canvas recording.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "editor/drawing/drawing.hpp"
#include "editor/widget/hit_resolution.hpp"

#include "bench/allocation_count.hpp"
#include "bench/presented_grid.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::editor;
using bench_support::allocations;
using tavrendol::geom::Pos2;
using tavrendol::editor::drawing::Drawing;
using tavrendol::editor::widget::HitTarget;

// The adder in row 25, column 25 stands at [6000, 6120] × [6000, 6120]; its
// title hangs below it, "b0" is its first west pin (row y 6030), its sum
// leaves east on that row towards the next adder at x 6240; right of its
// bottom-right corner no wire passes.
struct Probe {
  const char* name;
  Pos2 at;
};
constexpr Probe PROBES[] = {
    {"title", {6060.0f, 6127.0f}},
    {"pin_name", {6012.0f, 6030.0f}},
    {"wire", {6190.0f, 6030.0f}},
    {"empty", {6200.0f, 6120.0f}},
};

using Frame = bench_support::PresentedGrid;

Frame& frame() {
  static Frame f;
  return f;
}

// Both drawings must find the same thing, or the comparison means nothing.
void check_agreement() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  Frame& f = frame();
  tavrendol::paint::Recording r = f.whole();
  const editor::model::Style style{f.theme, r, 1.0f};
  for (const Probe& p : PROBES) {
    HitTarget indexed;
    HitTarget plain;
    {
      Drawing d = f.drawing();
      indexed = tavrendol::editor::widget::resolve_at_pos(d, style, p.at);
    }
    {
      Drawing d = Drawing::make(f.head, f.index, f.scope, f.presentation, f.gesture);
      plain = tavrendol::editor::widget::resolve_at_pos(d, style, p.at);
    }
    if (!(indexed == plain)) {
      std::fprintf(stderr, "%s: %s with the index, %s without\n", p.name, debug_string(indexed).c_str(),
                   debug_string(plain).c_str());
      std::abort();
    }
    std::fprintf(stderr, "%s resolves to %s\n", p.name, debug_string(indexed).c_str());
  }
}

void resolve(benchmark::State& state, bool indexed) {
  check_agreement();
  Frame& f = frame();
  const Probe& probe = PROBES[state.range(0)];
  tavrendol::paint::Recording r = f.whole();
  const editor::model::Style style{f.theme, r, 1.0f};
  Drawing d = indexed ? f.drawing()
                      : Drawing::make(f.head, f.index, f.scope, f.presentation, f.gesture);
  const std::size_t before = allocations;
  std::size_t rounds = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tavrendol::editor::widget::resolve_at_pos(d, style, probe.at));
    ++rounds;
  }
  state.SetLabel(probe.name);
  if (rounds > 0) state.counters["allocs"] = static_cast<double>(allocations - before) / static_cast<double>(rounds);
}

void BM_ResolveIndexed(benchmark::State& state) { resolve(state, true); }
BENCHMARK(BM_ResolveIndexed)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_ResolveWithoutIndex(benchmark::State& state) { resolve(state, false); }
BENCHMARK(BM_ResolveWithoutIndex)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
