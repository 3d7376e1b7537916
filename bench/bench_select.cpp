// Releasing a marquee over 10 × 10 adders in scope [b1] of the driver's grid
// (build_scale(50): 2 500 adders, 10 100 pins, 7 550 wires): the shapes the
// band holds whole, found through the scope's spatial index as the
// multi-selection does, beside a brute-force baseline that tests every shape
// of the scope (and every area) for enclosure. Both must find the same list.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "editor/drawing/drawing.hpp"
#include "tools/select/multi_select.hpp"

#include "bench/allocation_count.hpp"
#include "bench/presented_grid.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::editor;
using bench_support::allocations;
using tavrendol::editor::model::ShapeId;
using tavrendol::editor::drawing::Drawing;

// Adder (row r, column c) stands at [240c, 240c + 120] × [240r, 240r + 120];
// the band holds rows and columns 20 to 29 with 5 to spare on every side.
constexpr tavrendol::geom::Rect BAND{{240.0f * 20 - 5.0f, 240.0f * 20 - 5.0f}, {240.0f * 29 + 125.0f, 240.0f * 29 + 125.0f}};

using Grid = bench_support::PresentedGrid;

Grid& grid() {
  static Grid g;
  return g;
}

bool holds(const tavrendol::geom::Rect& band, const tavrendol::geom::Rect& r) {
  return band.min.x <= r.min.x && r.max.x <= band.max.x && band.min.y <= r.min.y && r.max.y <= band.max.y;
}

std::vector<ShapeId> brute_force(const Drawing& d, const tavrendol::geom::Rect& band) {
  std::vector<ShapeId> hits;
  for (const auto& [id, shape] : d.shapes())
    if (holds(band, shape.gui_rect())) hits.push_back(id);
  d.areas([&](ShapeId id, const tavrendol::editor::model::ShapeRef& area) {
    if (holds(band, area.gui_rect())) hits.push_back(id);
  });
  return hits;
}

void check_agreement() {
  static bool checked = false;
  if (checked) return;
  checked = true;
  Grid& g = grid();
  Drawing indexed = g.drawing();
  Drawing plain = Drawing::make(g.head, g.index, g.scope, g.presentation, g.gesture);
  const std::vector<ShapeId> found = tavrendol::tools::select::enclosed(indexed, BAND);
  const std::vector<ShapeId> every = brute_force(plain, BAND);
  if (found != every || found.size() != 100) {
    std::fprintf(stderr, "the band holds %zu shapes through the index, %zu by brute force\n", found.size(),
                 every.size());
    std::abort();
  }
}

void BM_MarqueeReleaseIndexed(benchmark::State& state) {
  check_agreement();
  Grid& g = grid();
  Drawing d = g.drawing();
  const std::size_t before = allocations;
  std::size_t rounds = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tavrendol::tools::select::enclosed(d, BAND));
    ++rounds;
  }
  if (rounds > 0) state.counters["allocs"] = static_cast<double>(allocations - before) / static_cast<double>(rounds);
}
BENCHMARK(BM_MarqueeReleaseIndexed)->Unit(benchmark::kMicrosecond);

void BM_MarqueeReleaseBruteForce(benchmark::State& state) {
  check_agreement();
  Grid& g = grid();
  Drawing d = Drawing::make(g.head, g.index, g.scope, g.presentation, g.gesture);
  const std::size_t before = allocations;
  std::size_t rounds = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(brute_force(d, BAND));
    ++rounds;
  }
  if (rounds > 0) state.counters["allocs"] = static_cast<double>(allocations - before) / static_cast<double>(rounds);
}
BENCHMARK(BM_MarqueeReleaseBruteForce)->Unit(benchmark::kMicrosecond);

}  // namespace
