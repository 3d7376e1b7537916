// Deleting one adder: the closure of the selection and its delete operations.
// The cost must follow the selection, not the diagram: the same adder
// selection on the 5 × 5 and the 50 × 50 grids, side by side.
//
// Deleting every block of a grid at once: folding the commit and deriving
// the document index from the one before. The cost must grow with the
// number of records deleted, not with its square: the grids of about 10³,
// 10⁴ and 10⁵ adders.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "doc/commit.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/edit/delete.hpp"

namespace {

using namespace tavrendol;
namespace del = editor::edit;

void BM_DeleteOneAdder(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const tavrendol::doc::Document document = tavrendol::doc::fixtures::build_scale(n);
  tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(document);
  const tavrendol::doc::DocIndex::View view = index.view(document);
  // The adder in the middle of the grid: fully wired on every side.
  const auto adder = static_cast<std::uint32_t>((n / 2) * n + n / 2 + 2);
  const std::vector<del::Item> items = {{del::ItemKind::Block, adder}};
  for (auto _ : state) {
    tavrendol::doc::CommitBuilder builder("");
    del::Closure closure = del::Closure::of(view, items);
    closure.push_deletes(builder);
    benchmark::DoNotOptimize(builder.ops.data());
  }
}
BENCHMARK(BM_DeleteOneAdder)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_DeleteWholeGrid(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const tavrendol::doc::Document document = tavrendol::doc::fixtures::build_scale(n);
  tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(document);
  const tavrendol::doc::DocIndex::View view = index.view(document);
  std::vector<del::Item> items;
  document.blocks().for_each([&](tavrendol::doc::BlockId block, const auto&) { items.push_back({del::ItemKind::Block, block.value}); });
  tavrendol::doc::CommitBuilder builder("Delete");
  del::Closure::of(view, items).push_deletes(builder);
  const std::optional<tavrendol::doc::Commit> commit = std::move(builder).seal();
  if (!commit) std::abort();
  for (auto _ : state) {
    auto next = document.try_apply(*commit);
    if (!next) std::abort();
    const tavrendol::doc::DocIndex after = tavrendol::doc::DocIndex::following(index, *next);
    benchmark::DoNotOptimize(after.blocks.size());
  }
  state.counters["blocks"] = static_cast<double>(items.size());
}
BENCHMARK(BM_DeleteWholeGrid)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

}  // namespace
