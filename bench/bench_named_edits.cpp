// What a named edit costs on the driver's grid (build_scale(50): 2 501
// blocks, 10 100 pins, 7 550 wires): `Drawing::move_shape` of one adder
// inside the container, which tests the move for overlaps, authors it and
// refolds the gesture onto the head with a fresh index, beside folding and
// indexing the same operations directly. The difference is the edit itself
// and the frame around it (minting nothing here, the view, narration).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bench/allocation_count.hpp"
#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"

namespace {

using namespace tavrendol;
using tavrendol::doc::DocIndex;
using tavrendol::doc::Document;
using tavrendol::editor::present::Gesture;
using tavrendol::editor::model::ShapeId;
using tavrendol::editor::model::ShapeKind;
using tavrendol::editor::drawing::Drawing;

const Document& grid() {
  static const Document d = tavrendol::doc::fixtures::build_scale(50);
  return d;
}

const std::vector<tavrendol::doc::BlockId> SCOPE = {tavrendol::doc::BlockId{1}};
// The first adder, dragged one grid step to the right.
constexpr ShapeId ADDER{ShapeKind::Block, 2};
constexpr float DX = 15.0f;

Gesture fresh() { return Gesture::open(tavrendol::editor::edit::Label::verb("Move"), false); }

void BM_DrawingMoveShapeOneAdder(benchmark::State& state) {
  const Document& head = grid();
  const DocIndex index = DocIndex::of(head);
  tavrendol::editor::present::Presentation presentation;
  Gesture gesture = fresh();
  // Presents the grid once; every later drawing of this head finds it current.
  Drawing d = Drawing::make(head, index, SCOPE, presentation, gesture);
  const std::size_t before = bench_support::allocations;
  for (auto _ : state) {
    d.gesture() = fresh();
    d.move_shape(ADDER, DX, 0.0f);
    benchmark::DoNotOptimize(d.gesture().staged);
  }
  state.counters["ops"] = static_cast<double>(d.gesture().builder.ops.size());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench_support::allocations - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawingMoveShapeOneAdder)->Unit(benchmark::kMillisecond);

// The operations that move pushes, folded and indexed with nothing around.
void BM_FoldAndIndexMoveOneAdder(benchmark::State& state) {
  const Document& head = grid();
  const DocIndex index = DocIndex::of(head);
  tavrendol::editor::present::Presentation presentation;
  Gesture gesture = fresh();
  std::vector<tavrendol::doc::OpCodes> ops;
  {
    Drawing d = Drawing::make(head, index, SCOPE, presentation, gesture);
    d.move_shape(ADDER, DX, 0.0f);
    ops = d.gesture().builder.ops;
  }
  if (ops.empty()) state.SkipWithError("the move was declined");
  const tavrendol::doc::Commit commit{std::string(), ops};
  const std::size_t before = bench_support::allocations;
  for (auto _ : state) {
    auto predicted = head.try_apply(commit);
    DocIndex next = DocIndex::of(*predicted);
    benchmark::DoNotOptimize(predicted);
    benchmark::DoNotOptimize(next);
  }
  state.counters["ops"] = static_cast<double>(ops.size());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench_support::allocations - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FoldAndIndexMoveOneAdder)->Unit(benchmark::kMillisecond);

}  // namespace
