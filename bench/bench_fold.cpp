// Folding the grid diagram's creating commit (2 501 blocks, 10 100 pins,
// 7 550 wires: 20 152 operations) against building the same record maps
// directly without any validation, re-folding a gesture's few operations
// onto the whole grid, as every edit does, and indexing the predicted
// document, as every edit does after its fold; and the small identifier sets
// that make up most of an index.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <variant>
#include <vector>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/id_set.hpp"
#include "doc/index.hpp"

namespace {

using namespace tavrendol::doc;

// The generated grid's commit with two bends on every wire, standing in for
// the corners that settling gives the driver's creating commit.
tavrendol::doc::Commit grid_commit(std::size_t n = 50) {
  tavrendol::doc::Commit c = tavrendol::doc::fixtures::scale_commit(n);
  for (OpCodes& op : c.ops) {
    auto* route = std::get_if<RouteOp>(&op);
    if (route == nullptr) continue;
    auto& waypoints = std::get<Create<tavrendol::doc::Route>>(route->crud).record.waypoints;
    const auto k = static_cast<std::int32_t>(route->id.value % 800);
    waypoints = {{{k, k + 1}, false}, {{k + 3, k + 1}, false}};
  }
  return c;
}

const tavrendol::doc::Commit& the_commit() {
  static const tavrendol::doc::Commit c = grid_commit();
  return c;
}

void BM_FoldCreatingCommit(benchmark::State& state) {
  const tavrendol::doc::Commit& c = the_commit();
  const tavrendol::doc::Document empty;
  for (auto _ : state) {
    auto document = empty.try_apply(c);
    if (!document) state.SkipWithError(document.error().message().c_str());
    benchmark::DoNotOptimize(document);
  }
  state.counters["ops"] = static_cast<double>(c.ops.size());
}
BENCHMARK(BM_FoldCreatingCommit)->Unit(benchmark::kMicrosecond);

// The same maps built straight from the operations: no existence tests, no
// reference checks, no allocator upkeep.
template <class Map, class Op>
void insert(Map& map, const Op& op) {
  const auto& record = std::get<Create<typename Op::Record>>(op.crud).record;
  map.emplace(op.id, std::make_shared<const typename Op::Record>(record));
}

void BM_DirectBuild(benchmark::State& state) {
  const tavrendol::doc::Commit& c = the_commit();
  for (auto _ : state) {
    tavrendol::doc::Content content;
    for (const OpCodes& op : c.ops) {
      if (auto* b = std::get_if<BlockOp>(&op)) {
        insert(content.blocks, *b);
      } else if (auto* p = std::get_if<PinOp>(&op)) {
        insert(content.pins, *p);
      } else if (auto* r = std::get_if<RouteOp>(&op)) {
        insert(content.routes, *r);
      } else if (auto* d = std::get_if<DocumentUpdate>(&op)) {
        content.title_block.top = std::get<tavrendol::doc::document_update::SetTop>(*d).top;
      }
    }
    tavrendol::doc::Document document(std::move(content));
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_DirectBuild)->Unit(benchmark::kMicrosecond);

const tavrendol::doc::Document& grid_of(std::size_t n) {
  static const tavrendol::doc::Document fifty = *tavrendol::doc::Document().try_apply(the_commit());
  static const tavrendol::doc::Document ten = *tavrendol::doc::Document().try_apply(grid_commit(10));
  return n == 10 ? ten : fifty;
}

// A drag of ten blocks: ten rectangle updates.
const tavrendol::doc::Commit& move_commit() {
  static const tavrendol::doc::Commit gesture = [] {
    tavrendol::doc::CommitBuilder b("Move");
    for (std::uint32_t i = 0; i < 10; ++i) {
      b.push(BlockOp{tavrendol::doc::BlockId{2 + i}, Update<tavrendol::doc::BlockUpdate>{tavrendol::doc::block_update::Rect{
                                             {{static_cast<std::int32_t>(i), 1}, {8, 8}}}}});
    }
    return *std::move(b).seal();
  }();
  return gesture;
}

// The move folded onto the 50 × 50 grid and onto the 10 × 10 grid: the cost
// should follow the edit, not the diagram.
void BM_FoldGestureOntoGrid(benchmark::State& state) {
  const tavrendol::doc::Document& grid = grid_of(static_cast<std::size_t>(state.range(0)));
  const tavrendol::doc::Commit& gesture = move_commit();
  for (auto _ : state) {
    auto document = grid.try_apply(gesture);
    if (!document) state.SkipWithError(document.error().message().c_str());
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_FoldGestureOntoGrid)->Arg(50)->Arg(10)->Unit(benchmark::kMicrosecond);

// A full build of the grid's index, as for a document of unknown origin.
void BM_IndexGrid(benchmark::State& state) {
  const tavrendol::doc::Document& grid = grid_of(50);
  for (auto _ : state) {
    tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(grid);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_IndexGrid)->Unit(benchmark::kMicrosecond);

// The index of the moved grid derived from the grid's index, as a gesture
// indexes every predicted document.
void BM_IndexAfterGesture(benchmark::State& state) {
  const tavrendol::doc::Document& grid = grid_of(50);
  const tavrendol::doc::DocIndex before = tavrendol::doc::DocIndex::of(grid);
  const tavrendol::doc::Document moved = *grid.try_apply(move_commit());
  for (auto _ : state) {
    tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::following(before, moved);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_IndexAfterGesture)->Unit(benchmark::kMicrosecond);

// The same after a commit that moves records between scopes: ten pins handed
// to another block and ten new blocks.
void BM_IndexAfterRehoming(benchmark::State& state) {
  const tavrendol::doc::Document& grid = grid_of(50);
  const tavrendol::doc::DocIndex before = tavrendol::doc::DocIndex::of(grid);
  tavrendol::doc::CommitBuilder b("Rehome");
  for (std::uint32_t i = 0; i < 10; ++i) {
    b.push(PinOp{tavrendol::doc::PinId{1 + 4 * i}, Update<tavrendol::doc::PinUpdate>{tavrendol::doc::pin_update::Owner{tavrendol::doc::BlockId{3}}}});
    b.push(BlockOp{tavrendol::doc::BlockId{10000 + i}, Create<tavrendol::doc::Block>{tavrendol::doc::Block{}}});
  }
  const tavrendol::doc::Document changed = *grid.try_apply(*std::move(b).seal());
  for (auto _ : state) {
    tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::following(before, changed);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_IndexAfterRehoming)->Unit(benchmark::kMicrosecond);

// Small sets as the index keeps most of them (a pin's one or two wires, a
// block's four pins): built, copied as a changed path copies its entries,
// asked, walked, and a copy changed.
void BM_SmallIdSets(benchmark::State& state) {
  constexpr std::uint32_t SETS = 256;
  const auto each = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    std::vector<IdSet<PinId>> sets(SETS);
    for (std::uint32_t i = 0; i < SETS; ++i) {
      for (std::uint32_t k = 0; k < each; ++k) sets[i].insert(PinId{8 * i + 2 * k + 1});
    }
    std::vector<IdSet<PinId>> copies = sets;
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < SETS; ++i) {
      for (PinId id : copies[i]) sum += id.value;
      sum += copies[i].contains(PinId{8 * i + 3}) ? 1 : 0;
      copies[i].erase(PinId{8 * i + 1});
      copies[i].insert(PinId{8 * i + 2});
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(copies.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * SETS);
}
BENCHMARK(BM_SmallIdSets)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
