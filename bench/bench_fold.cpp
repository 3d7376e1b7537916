// Folding the grid diagram's creating commit (2 501 blocks, 10 100 pins,
// 7 550 wires: 20 152 operations) against building the same record maps
// directly without any validation, re-folding a gesture's few operations
// onto the whole grid, as every edit does, and indexing the predicted
// document, as every edit does after its fold.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <variant>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"

namespace {

using namespace tavrendol::doc;
using namespace tavrendol::doc::opcode;

// The generated grid's commit with two bends on every wire, standing in for
// the corners that settling gives the driver's creating commit.
commit::Commit grid_commit() {
  commit::Commit c = fixtures::scale::scale_commit(50);
  for (OpCodes& op : c.ops) {
    auto* route = std::get_if<RouteOp>(&op);
    if (route == nullptr) continue;
    auto& waypoints = std::get<Create<block_model::Route>>(route->crud).record.waypoints;
    const auto k = static_cast<std::int32_t>(route->id.value % 800);
    waypoints = {{{k, k + 1}, false}, {{k + 3, k + 1}, false}};
  }
  return c;
}

const commit::Commit& the_commit() {
  static const commit::Commit c = grid_commit();
  return c;
}

void BM_FoldCreatingCommit(benchmark::State& state) {
  const commit::Commit& c = the_commit();
  const document::Document empty;
  for (auto _ : state) {
    auto doc = empty.try_apply(c);
    if (!doc) state.SkipWithError(doc.error().message().c_str());
    benchmark::DoNotOptimize(doc);
  }
  state.counters["ops"] = static_cast<double>(c.ops.size());
}
BENCHMARK(BM_FoldCreatingCommit)->Unit(benchmark::kMillisecond);

// The same maps built straight from the operations: no existence tests, no
// reference checks, no allocator upkeep.
template <class Map, class Op>
void insert(Map& map, const Op& op) {
  const auto& record = std::get<Create<typename Op::Record>>(op.crud).record;
  map.emplace(op.id, std::make_shared<const typename Op::Record>(record));
}

void BM_DirectBuild(benchmark::State& state) {
  const commit::Commit& c = the_commit();
  for (auto _ : state) {
    document::Content content;
    for (const OpCodes& op : c.ops) {
      if (auto* b = std::get_if<BlockOp>(&op)) {
        insert(content.blocks, *b);
      } else if (auto* p = std::get_if<PinOp>(&op)) {
        insert(content.pins, *p);
      } else if (auto* r = std::get_if<RouteOp>(&op)) {
        insert(content.routes, *r);
      } else if (auto* d = std::get_if<DocumentUpdate>(&op)) {
        content.title_block.top = std::get<document_update::SetTop>(*d).top;
      }
    }
    document::Document doc(std::move(content));
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_DirectBuild)->Unit(benchmark::kMillisecond);

// A drag of ten blocks: ten rectangle updates folded onto the whole grid.
void BM_FoldGestureOntoGrid(benchmark::State& state) {
  const document::Document grid = *document::Document().try_apply(the_commit());
  commit::CommitBuilder b("Move");
  for (std::uint32_t i = 0; i < 10; ++i) {
    b.push(BlockOp{id::BlockId{2 + i}, Update<block_model::BlockUpdate>{block_model::block_update::Rect{
                                           {{static_cast<std::int32_t>(i), 1}, {8, 8}}}}});
  }
  const commit::Commit gesture = *std::move(b).seal();
  for (auto _ : state) {
    auto doc = grid.try_apply(gesture);
    if (!doc) state.SkipWithError(doc.error().message().c_str());
    benchmark::DoNotOptimize(doc);
  }
}
BENCHMARK(BM_FoldGestureOntoGrid)->Unit(benchmark::kMillisecond);

// The index that a gesture builds of every predicted document.
void BM_IndexGrid(benchmark::State& state) {
  const document::Document grid = *document::Document().try_apply(the_commit());
  for (auto _ : state) {
    document::DocIndex index = document::DocIndex::of(grid);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_IndexGrid)->Unit(benchmark::kMillisecond);

}  // namespace
