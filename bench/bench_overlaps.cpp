// The overlap markers the scene hatches every frame: the overlaps among the
// block and port placements of the 50 × 50 grid's scope (2 600 rectangles,
// 3.4 million pairs), found by standing_conflicts beside the plain double
// loop over every pair. Two layouts: the grid as generated (no overlaps) and
// the grid with every seventh adder pushed onto its right-hand neighbour
// (hundreds of overlaps). Both must give the identical list.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/fatal.hpp"
#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/edit/conflicts.hpp"
#include "geom/grid_rect.hpp"

namespace {

using namespace tavrendol;
using tavrendol::editor::model::ShapeId;
using tavrendol::editor::model::ShapeKind;
using tavrendol::geom::GridRect;

// The placements of the scope's blocks, then its ports, as the scene
// painter collects them.
std::vector<GridRect> placements(bool crowded) {
  const tavrendol::doc::Document doc = tavrendol::doc::fixtures::build_scale(50);
  const tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(doc);
  const tavrendol::doc::BlockIndex* scope = index.scope(doc.top());
  std::vector<GridRect> out;
  std::size_t k = 0;
  for (tavrendol::doc::BlockId id : scope->blocks) {
    if (auto p = tavrendol::editor::edit::standing(doc, ShapeId{ShapeKind::Block, id.value})) {
      // Adders stand 16 apart and are 8 wide: 10 to the right overlaps the
      // next one by 2.
      if (crowded && k++ % 7 == 0) p->rect.top_left.x += 10;
      out.push_back(p->rect);
    }
  }
  for (tavrendol::doc::PinId id : scope->pins) {
    if (auto p = tavrendol::editor::edit::standing(doc, ShapeId{ShapeKind::Port, id.value})) out.push_back(p->rect);
  }
  return out;
}

const std::vector<GridRect>& layout(bool crowded) {
  static const std::vector<GridRect> plain = placements(false);
  static const std::vector<GridRect> busy = placements(true);
  return crowded ? busy : plain;
}

std::vector<GridRect> every_pair(const std::vector<GridRect>& rects) {
  std::vector<GridRect> out;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      if (auto overlap = rects[i].intersection(rects[j])) out.push_back(*overlap);
    }
  }
  return out;
}

void check_same(const std::vector<GridRect>& rects) {
  if (tavrendol::editor::edit::standing_conflicts(rects) != every_pair(rects)) {
    tavrendol::base::fatal("standing_conflicts disagrees with the double loop");
  }
}

void BM_OverlapsEveryPair(benchmark::State& state) {
  const std::vector<GridRect>& rects = layout(state.range(0) != 0);
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<GridRect> out = every_pair(rects);
    found = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["rects"] = static_cast<double>(rects.size());
  state.counters["overlaps"] = static_cast<double>(found);
}
BENCHMARK(BM_OverlapsEveryPair)->ArgName("crowded")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StandingConflicts(benchmark::State& state) {
  const std::vector<GridRect>& rects = layout(state.range(0) != 0);
  check_same(rects);
  std::size_t found = 0;
  for (auto _ : state) {
    std::vector<GridRect> out = tavrendol::editor::edit::standing_conflicts(rects);
    found = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["rects"] = static_cast<double>(rects.size());
  state.counters["overlaps"] = static_cast<double>(found);
}
BENCHMARK(BM_StandingConflicts)->ArgName("crowded")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
