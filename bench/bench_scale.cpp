// Generating the headless driver's 50 × 50 grid (2 501 blocks, 10 100 pins,
// 7 550 wires), fold included: it stands on the driver's start-up path.

#include <benchmark/benchmark.h>

#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"

namespace {

using namespace tavrendol::doc;

void BM_BuildScale(benchmark::State& state) {
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    tavrendol::doc::Document document = tavrendol::doc::fixtures::build_scale(n);
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_BuildScale)->Arg(50)->Unit(benchmark::kMillisecond);

// The two halves: making the commit, and folding it.
void BM_ScaleCommit(benchmark::State& state) {
  for (auto _ : state) {
    tavrendol::doc::Commit c = tavrendol::doc::fixtures::scale_commit(50);
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_ScaleCommit)->Unit(benchmark::kMillisecond);

void BM_FoldScaleCommit(benchmark::State& state) {
  const tavrendol::doc::Commit c = tavrendol::doc::fixtures::scale_commit(50);
  const tavrendol::doc::Document empty;
  for (auto _ : state) {
    auto document = empty.try_apply(c);
    benchmark::DoNotOptimize(document);
  }
}
BENCHMARK(BM_FoldScaleCommit)->Unit(benchmark::kMillisecond);

}  // namespace
