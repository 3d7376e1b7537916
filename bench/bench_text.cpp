#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "text/outline.hpp"
#include "text/shaper.hpp"

#include "bench/allocation_count.hpp"

using bench_support::allocations;

namespace {

using tavrendol::paint::FaceIndex;
using tavrendol::paint::Font;
using tavrendol::text::Shaper;

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr int GRID = 50;

// The distinct labels of the 50 × 50 grid: block names, the pin names of the
// adders, and the names of the sum, carry and input wires: 7 550 texts.
const std::vector<std::string>& grid_labels() {
  static const std::vector<std::string> labels = [] {
    std::vector<std::string> l;
    for (const char* pin : {"a", "b", "cin", "s", "cout"}) l.emplace_back(pin);
    for (int r = 0; r < GRID; ++r)
      for (int c = 0; c < GRID; ++c) {
        l.push_back("block_" + std::to_string(r) + "_" + std::to_string(c));
        l.push_back("sum_" + std::to_string(r) + "_" + std::to_string(c));
        l.push_back("carry_" + std::to_string(r) + "_" + std::to_string(c));
      }
    for (int k = 0; l.size() < 7550; ++k) l.push_back("in_" + std::to_string(k));
    return l;
  }();
  return labels;
}

const Font LABEL_FONT = Font::canvas(12.0f);

void BM_ShaperNew(benchmark::State& state) {
  for (auto _ : state) {
    Shaper shaper(FaceIndex::Roboto);
    benchmark::DoNotOptimize(shaper);
  }
}
BENCHMARK(BM_ShaperNew);

// Every label laid out once by a fresh shaper: shaping, placing and breaking.
void BM_LayoutGridLabelsCold(benchmark::State& state) {
  const auto& labels = grid_labels();
  for (auto _ : state) {
    Shaper shaper(FaceIndex::Roboto);
    for (const std::string& label : labels) benchmark::DoNotOptimize(shaper.layout(label, LABEL_FONT, INF));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * labels.size()));
}
BENCHMARK(BM_LayoutGridLabelsCold)->Unit(benchmark::kMillisecond);

// The labels that fit in the cache, laid out again and again: every call a hit.
void BM_LayoutCachedHits(benchmark::State& state) {
  const auto& all = grid_labels();
  const std::vector<std::string> labels(all.begin(), all.begin() + 4096);
  Shaper shaper(FaceIndex::Roboto);
  for (const std::string& label : labels) shaper.layout(label, LABEL_FONT, INF);
  const std::size_t before = allocations;
  for (const std::string& label : labels) benchmark::DoNotOptimize(shaper.layout(label, LABEL_FONT, INF));
  const double per_call = double(allocations - before) / double(labels.size());
  for (auto _ : state)
    for (const std::string& label : labels) benchmark::DoNotOptimize(shaper.layout(label, LABEL_FONT, INF));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * labels.size()));
  // A one-row layout copy is two allocations: the rows and the row's glyphs.
  state.counters["allocs/layout"] = per_call;
}
BENCHMARK(BM_LayoutCachedHits)->Unit(benchmark::kMillisecond);

// What a frame of the grid costs with one long-lived shaper: 7 550 distinct
// keys cycle through a cache that empties itself at 4 096 entries.
void BM_LayoutGridFrameSteadyState(benchmark::State& state) {
  const auto& labels = grid_labels();
  Shaper shaper(FaceIndex::Roboto);
  for (int warm = 0; warm < 2; ++warm)
    for (const std::string& label : labels) shaper.layout(label, LABEL_FONT, INF);
  for (auto _ : state)
    for (const std::string& label : labels) benchmark::DoNotOptimize(shaper.layout(label, LABEL_FONT, INF));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * labels.size()));
}
BENCHMARK(BM_LayoutGridFrameSteadyState)->Unit(benchmark::kMillisecond);

// The glyphs of every label traced by a fresh outline set, as one export
// does, then looked up again from its cache.
void BM_OutlinesOfGridLabels(benchmark::State& state) {
  std::vector<std::uint16_t> glyphs;
  Shaper shaper(FaceIndex::Roboto);
  for (const std::string& label : grid_labels())
    for (std::uint16_t g : shaper.glyph_ids(label)) glyphs.push_back(g);
  for (auto _ : state) {
    tavrendol::text::Outlines outlines(FaceIndex::Roboto);
    for (std::uint16_t g : glyphs) benchmark::DoNotOptimize(outlines.outline(g));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * glyphs.size()));
}
BENCHMARK(BM_OutlinesOfGridLabels)->Unit(benchmark::kMillisecond);

}  // namespace
