// The spatial index of scope [b1] of the headless driver's grid
// (build_scale(50): 2 500 adders, 10 100 pins, 7 550 wires): bulk-loading it
// from its entries and building it from a drawing, and querying it with a
// point and with an 800 × 600 viewport, each beside a linear scan of the
// same entries with the same meeting test.

#include <benchmark/benchmark.h>

#include <vector>

#include "doc/fixtures/scale.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/widget/spatial.hpp"

#include "bench/allocation_count.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::editor;
using tavrendol::doc::DocIndex;
using tavrendol::doc::Document;
using tavrendol::doc::BlockId;
using tavrendol::editor::model::Entry;
using tavrendol::editor::widget::SpatialIndex;

struct Grid {
  Document head = tavrendol::doc::fixtures::build_scale(50);
  DocIndex index = DocIndex::of(head);
  tavrendol::editor::present::Presentation presentation;
  std::vector<BlockId> scope{BlockId{1}};
  std::vector<Entry> entries;
  SpatialIndex spatial;

  Grid() {
    tavrendol::editor::present::Gesture gesture;
    const auto d = tavrendol::editor::drawing::Drawing::make(head, index, scope, presentation, gesture);
    spatial = SpatialIndex::from_drawing(d);
    entries = tavrendol::editor::widget::in_rect(spatial, {{-1e30f, -1e30f}, {1e30f, 1e30f}});
  }
};

Grid& grid() {
  static Grid g;
  return g;
}

// A point inside an adder near the middle of the grid, and a viewport there.
// The grid's adders are 120 px squares 240 px apart, from the origin.
const tavrendol::geom::Rect POINT{{6030.0f, 6050.0f}, {6030.0f, 6050.0f}};
const tavrendol::geom::Rect VIEWPORT{{5600.0f, 5700.0f}, {6400.0f, 6300.0f}};

std::size_t scan(const std::vector<Entry>& entries, const tavrendol::geom::Rect& q, std::vector<Entry>& out) {
  out.clear();
  for (const Entry& e : entries) {
    if (e.max.x >= q.min.x && q.max.x >= e.min.x && e.max.y >= q.min.y && q.max.y >= e.min.y) out.push_back(e);
  }
  return out.size();
}

void BM_SpatialBulkLoad(benchmark::State& state) {
  Grid& g = grid();
  for (auto _ : state) {
    SpatialIndex index(g.entries);
    benchmark::DoNotOptimize(index.size());
  }
  state.counters["entries"] = static_cast<double>(g.entries.size());
}
BENCHMARK(BM_SpatialBulkLoad)->Unit(benchmark::kMillisecond);

// What a rebuild costs: the drawing's walk of the scope, the bounds of
// every shape and route, and the bulk load.
void BM_SpatialFromDrawing(benchmark::State& state) {
  Grid& g = grid();
  tavrendol::editor::present::Gesture gesture;
  for (auto _ : state) {
    const auto d = tavrendol::editor::drawing::Drawing::make(g.head, g.index, g.scope, g.presentation, gesture);
    const SpatialIndex index = SpatialIndex::from_drawing(d);
    benchmark::DoNotOptimize(index.size());
  }
}
BENCHMARK(BM_SpatialFromDrawing)->Unit(benchmark::kMillisecond);

void query(benchmark::State& state, const tavrendol::geom::Rect& q) {
  Grid& g = grid();
  std::vector<Entry> out;
  for (auto _ : state) {
    out.clear();
    tavrendol::editor::widget::in_rect_into(g.spatial, q, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["found"] = static_cast<double>(out.size());
}

void linear(benchmark::State& state, const tavrendol::geom::Rect& q) {
  Grid& g = grid();
  std::vector<Entry> out;
  for (auto _ : state) benchmark::DoNotOptimize(scan(g.entries, q, out));
  state.counters["found"] = static_cast<double>(out.size());
}

void BM_InRectPoint(benchmark::State& state) { query(state, POINT); }
void BM_ScanPoint(benchmark::State& state) { linear(state, POINT); }
void BM_InRectViewport(benchmark::State& state) { query(state, VIEWPORT); }
void BM_ScanViewport(benchmark::State& state) { linear(state, VIEWPORT); }
BENCHMARK(BM_InRectPoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanPoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InRectViewport)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanViewport)->Unit(benchmark::kMicrosecond);

// The seam the drawing calls: a fresh list per query.
void BM_InRectViewportFreshList(benchmark::State& state) {
  Grid& g = grid();
  for (auto _ : state) benchmark::DoNotOptimize(tavrendol::editor::widget::in_rect(g.spatial, VIEWPORT).size());
}
BENCHMARK(BM_InRectViewportFreshList)->Unit(benchmark::kMicrosecond);

}  // namespace
