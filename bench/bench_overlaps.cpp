// The overlap markers the scene hatches every frame: the overlaps among the
// block and port placements of the 50 × 50 grid's scope (2 600 rectangles,
// 3.4 million pairs), found by standing_conflicts beside the plain double
// loop over every pair. Two layouts: the grid as generated (no overlaps) and
// the grid with every seventh adder pushed onto its right-hand neighbour
// (hundreds of overlaps). Both must give the identical list.
//
// Then small documents that crowd one spot, opened and drawn through the
// kernel: `count` blocks of 300 × 300 units laid at one point (every pair
// overlaps whole, and every frame hatches what overlaps), with their SVG and
// PDF exports; `count` ports of no size at one point (none overlaps
// another, however many share the spot); and the clipboard of `count` such
// ports pasted into an empty block opened as the top, with the frame after
// it. The largest sizes (500 blocks, 100 000 ports) run only in a full run
// (TAVRENDOL_BENCH_FULL set).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "bench/opened_text.hpp"
#include "bench/smoke.hpp"
#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "doc/json/document.hpp"
#include "editor/edit/clipboard.hpp"
#include "editor/edit/delete.hpp"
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
  const tavrendol::doc::Document document = tavrendol::doc::fixtures::build_scale(50);
  const tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(document);
  const tavrendol::doc::BlockIndex* scope = index.scope(document.top());
  std::vector<GridRect> out;
  std::size_t k = 0;
  for (tavrendol::doc::BlockId id : scope->blocks) {
    if (auto p = tavrendol::editor::edit::standing(document, ShapeId{ShapeKind::Block, id.value})) {
      // Adders stand 16 apart and are 8 wide: 10 to the right overlaps the
      // next one by 2.
      if (crowded && k++ % 7 == 0) p->rect.top_left.x += 10;
      out.push_back(p->rect);
    }
  }
  for (tavrendol::doc::PinId id : scope->pins) {
    if (auto p = tavrendol::editor::edit::standing(document, ShapeId{ShapeKind::Port, id.value})) out.push_back(p->rect);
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

// --- crowded documents, through the kernel ------------------------------------

std::string blocks_at_one_point(std::uint32_t count) {
  std::string s = "{\"version\":3,\"blocks\":{";
  for (std::uint32_t i = 1; i <= count; ++i) {
    if (i > 1) s += ',';
    s += bench_support::block_record(i, 0, 0, 300, 300);
  }
  return s + "}}";
}

std::string ports_at_one_point(std::uint32_t count) {
  std::string s = "{\"version\":3,\"pins\":{";
  for (std::uint32_t i = 1; i <= count; ++i) {
    s += i > 1 ? ",\"p" : "\"p";
    s += std::to_string(i);
    s += "\":{}";
  }
  return s + "}}";
}

void BM_FrameBlocksAtOnePoint(benchmark::State& state) {
  bench_support::drive_opened(state, blocks_at_one_point(static_cast<std::uint32_t>(state.range(0))), true);
}
BENCHMARK(BM_FrameBlocksAtOnePoint)->Apply([](auto* b) { bench_support::opened_sizes(b, {10, 100}, 500); });

void BM_FramePortsAtOnePoint(benchmark::State& state) {
  bench_support::drive_opened(state, ports_at_one_point(static_cast<std::uint32_t>(state.range(0))), false);
}
BENCHMARK(BM_FramePortsAtOnePoint)->Apply([](auto* b) { bench_support::opened_sizes(b, {1'000, 10'000}, 100'000); });

// The clipboard text of `count` ports of no size at one point: pins only,
// pasted as the opened block's ports.
std::string ports_clipboard(std::uint32_t count) {
  const auto document = tavrendol::doc::json::read_document(ports_at_one_point(count));
  if (!document) tavrendol::base::fatal("the ports do not read");
  const tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(*document);
  std::vector<tavrendol::editor::edit::Item> items;
  items.reserve(count);
  for (std::uint32_t i = 1; i <= count; ++i) items.push_back({tavrendol::editor::edit::ItemKind::Pin, i});
  const tavrendol::doc::DocIndex::View view{*document, index};
  const auto snapshot =
      tavrendol::editor::edit::snapshot_of(*document, tavrendol::editor::edit::Closure::of(view, items));
  return *tavrendol::editor::edit::Clipboard::pins_v2(snapshot, tavrendol::editor::edit::origin::Copy{}).to_json();
}

void BM_FramePastedPorts(benchmark::State& state) {
  const std::string clipboard = ports_clipboard(static_cast<std::uint32_t>(state.range(0)));
  double paste_ms = 0, frame_ms = 0;
  std::size_t ops = 0;
  for (auto _ : state) {
    bench_support::OpenedText opened("{\"version\":3,\"top\":\"b1\",\"blocks\":{\"b1\":{}}}");
    opened.start();
    bench_support::Laps laps;
    opened.act(tavrendol::tools::action::Paste{clipboard});
    paste_ms = laps.lap_ms();
    ops = opened.frame().ops.size();
    frame_ms = laps.lap_ms();
  }
  state.counters["paste_ms"] = paste_ms;
  state.counters["frame_ms"] = frame_ms;
  state.counters["ops"] = static_cast<double>(ops);
  state.counters["clipboard_KB"] = static_cast<double>(clipboard.size()) / 1e3;
}
BENCHMARK(BM_FramePastedPorts)->Apply([](auto* b) { bench_support::opened_sizes(b, {1'000, 10'000}, 100'000); });

}  // namespace
