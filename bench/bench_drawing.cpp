// One frame of the drawing over scope [b1] of the driver's grid
// (build_scale(50): 2 500 adders, 10 100 pins, 7 550 wires): building an
// indexed drawing on a current presentation and walking its layers, beside
// walking the document's maps for the same records; and the wire conflicts
// of every route against every block and port of the scope, beside testing
// every edge against every shape. Beside them, the pin accents of the grid
// at n = 10, 25, 50 and 100: recomputed from every route, then read for
// every pin of the scope as the pins pass reads them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/scale_grid.hpp"
#include "doc/fixtures/scale.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/units.hpp"
#include "editor/widget/spatial.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::editor;
using tavrendol::doc::DocIndex;
using tavrendol::doc::Document;
using tavrendol::doc::BlockId;

// The shared fixture for this file's frame benchmarks: the 50 × 50 grid, its index, an empty
// presentation and gesture, a spatial index, and the scope {b1}. The constructor builds one
// drawing and discards it, so whatever that first make leaves in the presentation is in place
// before any timed frame.
struct Frame {
  // head must stay declared before index: members initialise in declaration order, and index is
  // built from head.
  Document head = tavrendol::doc::fixtures::build_scale(50);
  DocIndex index = DocIndex::of(head);
  tavrendol::editor::present::Presentation presentation;
  tavrendol::editor::present::Gesture gesture;
  tavrendol::editor::widget::SpatialIndex spatial;
  std::vector<BlockId> scope{BlockId{1}};

  Frame() { tavrendol::editor::drawing::Drawing::make(head, index, scope, presentation, gesture); }
};

// A function-local static builds the frame on first use and shares it across every benchmark that
// calls frame().
Frame& frame() {
  static Frame f;
  return f;
}

void BM_DrawingLayers(benchmark::State& state) {
  Frame& f = frame();
  for (auto _ : state) {
    // Unlike Drawing::make, make_indexed is given the fixture's spatial index as well.
    auto d = tavrendol::editor::drawing::Drawing::make_indexed(f.head, f.index, f.scope, f.spatial, f.presentation, f.gesture);
    std::size_t n = 0;
    // Adding each shape's variant index makes n depend on every visited shape, so the walk cannot
    // be optimised away; n is a checksum, not a shape count.
    d.shapes([&](tavrendol::editor::model::ShapeId, const tavrendol::editor::model::ShapeRef& ref) { n += ref.value.index(); });
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_DrawingLayers)->Unit(benchmark::kMicrosecond);

void BM_DocumentMapsDirectly(benchmark::State& state) {
  Frame& f = frame();
  for (auto _ : state) {
    std::size_t n = 0;
    // The scope's direct blocks, each child's own pins, then the scope's pins, texts and images
    // are looked up, with a missing record adding nothing.
    const auto* entry = f.index.scope(BlockId{1});
    for (BlockId id : entry->blocks) {
      const auto* b = f.head.block(id);
      if (b == nullptr) continue;
      // A child block with no scope entry of its own counts only itself, with no pins.
      if (const auto* inner = f.index.scope(id)) {
        for (auto pin : inner->pins) n += f.head.pin(pin) != nullptr;
      }
      ++n;
    }
    for (auto pin : entry->pins) n += f.head.pin(pin) != nullptr;
    for (auto text : entry->texts) n += f.head.text(text) != nullptr;
    for (auto image : entry->images) n += f.head.image(image) != nullptr;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_DocumentMapsDirectly)->Unit(benchmark::kMicrosecond);

void BM_PinAccents(benchmark::State& state) {
  const bench_support::ScaleGrid& g = bench_support::grid_of(static_cast<std::size_t>(state.range(0)));
  std::vector<tavrendol::doc::PinId> pins;
  g.head.pins().for_each([&](tavrendol::doc::PinId id, const auto&) { pins.push_back(id); });
  tavrendol::editor::present::PinAccents accents;
  // Each iteration recomputes the accents of every route, then looks up every pin of the grid
  // under scope b1.
  for (auto _ : state) {
    accents.recompute_all(g.head);
    std::size_t shown = 0;
    for (tavrendol::doc::PinId pin : pins) shown += accents.find(BlockId{1}, pin) != nullptr;
    benchmark::DoNotOptimize(shown);
  }
  state.counters["pins"] = static_cast<double>(pins.size());
}
BENCHMARK(BM_PinAccents)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

// The inputs to one wire-conflicts query: the scope's route ids, and the shape ids of its blocks
// followed by its ports.
struct Conflicts {
  std::vector<tavrendol::doc::RouteId> routes;
  std::vector<tavrendol::editor::model::ShapeId> shapes;
};

Conflicts conflicts_input() {
  Frame& f = frame();
  auto d = tavrendol::editor::drawing::Drawing::make(f.head, f.index, f.scope, f.presentation, f.gesture);
  Conflicts c;
  c.routes = d.scope_route_ids();
  d.blocks_layer([&](tavrendol::editor::model::ShapeId id, const tavrendol::editor::model::ShapeRef&) { c.shapes.push_back(id); });
  d.ports_layer([&](tavrendol::editor::model::ShapeId id, const tavrendol::editor::model::ShapeRef&) { c.shapes.push_back(id); });
  return c;
}

void BM_WireConflicts(benchmark::State& state) {
  Frame& f = frame();
  const Conflicts c = conflicts_input();
  auto d = tavrendol::editor::drawing::Drawing::make(f.head, f.index, f.scope, f.presentation, f.gesture);
  // Only the conflicts query is timed; its inputs and the drawing are built before the loop.
  for (auto _ : state) benchmark::DoNotOptimize(d.wire_conflicts(c.routes, c.shapes));
  state.counters["routes"] = static_cast<double>(c.routes.size());
  state.counters["shapes"] = static_cast<double>(c.shapes.size());
}
BENCHMARK(BM_WireConflicts)->Unit(benchmark::kMicrosecond);

// Every edge against every shape, with the same test.
void BM_WireConflictsEveryPair(benchmark::State& state) {
  Frame& f = frame();
  const Conflicts c = conflicts_input();
  auto d = tavrendol::editor::drawing::Drawing::make(f.head, f.index, f.scope, f.presentation, f.gesture);
  // Each shape's GUI rectangle is converted to grid units once, outside the timed loop.
  struct Box { std::int32_t x0, y0, x1, y1; };
  std::vector<Box> boxes;
  for (auto id : c.shapes) {
    const tavrendol::geom::Rect r = d.shape(id)->gui_rect();
    boxes.push_back({tavrendol::editor::model::to_grid(r.min.x), tavrendol::editor::model::to_grid(r.min.y), tavrendol::editor::model::to_grid(r.max.x), tavrendol::editor::model::to_grid(r.max.y)});
  }
  for (auto _ : state) {
    std::vector<tavrendol::geom::Rect> out;
    for (auto route : c.routes) {
      // Routes with no geometry in the presentation are skipped.
      const auto* g = f.presentation.route_geometry.find(route);
      if (g == nullptr) continue;
      for (const auto& [_, e] : g->edges) {
        for (const Box& o : boxes) {
          // A horizontal edge hits a box when its row lies within the box's rows, ends included,
          // and its span overlaps the box's columns strictly. For example, an edge from x = 2 to 5
          // on row 3 against a box spanning x = 5 to 9: hi = 5 is not greater than x0 = 5, so an
          // edge that only touches the box's edge is no hit.
          if (e.from.y == e.to.y) {
            const auto lo = std::min(e.from.x, e.to.x), hi = std::max(e.from.x, e.to.x);
            // An empty rectangle is pushed for each hit: only the number of hits matters here.
            if (o.y0 <= e.from.y && e.from.y <= o.y1 && o.x0 < hi && lo < o.x1) out.push_back({});
          } else if (e.from.x == e.to.x) {
            const auto lo = std::min(e.from.y, e.to.y), hi = std::max(e.from.y, e.to.y);
            if (o.x0 <= e.from.x && e.from.x <= o.x1 && o.y0 < hi && lo < o.y1) out.push_back({});
          }
        }
      }
    }
    // Passing out to DoNotOptimize keeps the hit vector, and so the loops that fill it, from being
    // optimised away.
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_WireConflictsEveryPair)->Unit(benchmark::kMicrosecond);

}  // namespace
