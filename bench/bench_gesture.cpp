// What an authoring step costs on the driver's grid (build_scale(50): 2 501
// blocks, 10 100 pins, 7 550 wires): `Gesture::author` of a one-block move,
// which refolds the gesture onto the head and indexes the prediction, beside
// folding and indexing the same commit directly. The difference is the
// gesture's own bookkeeping (narration, the view, the prediction's upkeep).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/present/gesture.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::doc::opcode;
using doc::document::DocIndex;
using doc::document::Document;

const Document& grid() {
  static const Document d = doc::fixtures::scale::build_scale(50);
  return d;
}

// The first adder moved one grid unit to the right.
OpCodes move_one_block(const Document& head) {
  const doc::id::BlockId id{2};
  doc::geometry::GridRect rect = head.block(id)->rect;
  rect.top_left.x += 1;
  return BlockOp{id, Update<doc::block_model::BlockUpdate>{doc::block_model::block_update::Rect{rect}}};
}

void BM_GestureAuthorMoveOneBlock(benchmark::State& state) {
  const Document& head = grid();
  const DocIndex index = DocIndex::of(head);
  const OpCodes op = move_one_block(head);
  for (auto _ : state) {
    auto g = editor::gesture::Gesture::open(editor::edit::describe::Label::verb("move"), false);
    g.author(head, index, "move_shape", [&](const DocIndex::View&, doc::commit::CommitBuilder& b) { b.push(op); });
    benchmark::DoNotOptimize(g.staged);
  }
}
BENCHMARK(BM_GestureAuthorMoveOneBlock)->Unit(benchmark::kMillisecond);

// The same commit folded and the result indexed, with nothing around it.
void BM_FoldAndIndexMoveOneBlock(benchmark::State& state) {
  const Document& head = grid();
  const doc::commit::Commit commit{std::string(), {move_one_block(head)}};
  for (auto _ : state) {
    auto predicted = head.try_apply(commit);
    DocIndex index = DocIndex::of(*predicted);
    benchmark::DoNotOptimize(predicted);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_FoldAndIndexMoveOneBlock)->Unit(benchmark::kMillisecond);

}  // namespace
