// The route tool while a wire is drawn on the headless driver's n × n grid
// (build_scale(n), n = 10, 25, 50 and 100 side by side, the container open): a
// wire from the "s" pin of adder (n/2 - 1, n/2 - 1) through two placed
// waypoints, the pointer hovering one grid step further each frame. Side by
// side: the whole tool frame (scene on an 800 × 600 canvas, finish test,
// preview, markers and anchors) with the preview cache warm (built once before
// timing), the same frame when the cache is rebuilt (the wire's start: the
// scope's lines read, the tool's endpoints laid over them and the legs through
// the waypoints searched on windows), and the frame of the click that places
// the second waypoint (the cache built for the first one), off the lattice's
// nodes and on one; then the preview alone, warm (with the states its searches
// take per frame) and rebuilt. Last, the frame of the click that starts the
// wire on the "s" pin with the tool fresh (nothing kept: as after an edit, the
// lines are read anew) and with the tool that has just drawn a wire from the
// adder's other input and let it go with Escape on the same document (it
// takes the lines it read). Last, the start of the next wire after one was drawn
// from the select tool and committed as the session commits a gesture (route
// start on the pin, a waypoint on a node, the release on another pin, the
// gesture sealed with its riders and the courses near it rebuilt), with the
// nodes of the largest window searched; and the same start after the wire was
// drawn, committed and undone. And the commit itself: a drawn wire's gesture
// sealed, its riders settled, the head folded and indexed, and the courses
// near the new wire rebuilt.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "bench/allocation_count.hpp"
#include "bench/presented_grid.hpp"
#include "bench/scale_grid.hpp"
#include "editor/present/gesture.hpp"
#include "editor/widget/hit_queries.hpp"
#include "tools/route/route_tool.hpp"
#include "tools/transition.hpp"

using bench_support::allocations;

namespace {

using namespace tavrendol;
using tavrendol::doc::PinId;
using tavrendol::geom::Pos2;
using tavrendol::tools::route::RouteTool;
namespace phase = tools::route::route_phase;

// Pin "s" of adder (n/2 - 1, n/2 - 1): pins of adder i are 2n + 4i + 1 … + 4.
PinId start_of(std::size_t n) {
  const std::size_t adder = (n / 2 - 1) * n + n / 2 - 1;
  return PinId{static_cast<std::uint32_t>(2 * n + 4 * adder + 3)};
}
// The head walks this many grid steps, then starts over.
constexpr int WALK = 16;

struct Grid : bench_support::PresentedGrid {
  Pos2 anchor;

  PinId start;

  explicit Grid(std::size_t n)
      : PresentedGrid(n, tavrendol::editor::present::Gesture::open(tavrendol::editor::edit::Label::verb("Create"), false)),
        start(start_of(n)) {
    anchor = *tavrendol::editor::widget::anchor(drawing(), start);
  }

  // An 800 × 600 canvas centred on the start pin, the pointer at `pointer`.
  tavrendol::paint::Recording canvas(Pos2 pointer) {
    return PresentedGrid::canvas({anchor.x - 400.0f, anchor.y - 300.0f}, pointer);
  }

  // Routing from the start through two waypoints to the right of it; the
  // second one (x + 3, y + 6) off the lattice of the start and the first,
  // (x + 6, y + 4) where it already runs on it.
  RouteTool tool(bool second_on_lattice = false) const {
    const std::int32_t x = tavrendol::router::to_lattice(anchor.x);
    const std::int32_t y = tavrendol::router::to_lattice(anchor.y);
    RouteTool t;
    const doc::Waypoint second = second_on_lattice ? doc::Waypoint{{x + 6, y + 4}, true}
                                                             : doc::Waypoint{{x + 3, y + 6}, true};
    t.phase = phase::Routing{{{{x + 3, y}, true}, second}, anchor, start};
    return t;
  }
  // The head of frame k: one grid step further right each frame.
  Pos2 head_at(std::int64_t k) const {
    return {anchor.x + 45.0f + 15.0f * static_cast<float>(k % WALK), anchor.y + 120.0f};
  }
};

Grid& grid(const benchmark::State& state) {
  return bench_support::grid_of<Grid>(static_cast<std::size_t>(state.range(0)));
}

// What each frame finds of the preview cache.
enum class Cache {
  Warm,        // built for the waypoints shown
  Rebuilt,     // none: the wire's start
  OneBehind,   // built before the second waypoint was placed: the click
};

void frames(benchmark::State& state, Cache mode, bool second_on_lattice = false) {
  Grid& g = grid(state);
  RouteTool tool = g.tool(second_on_lattice);
  std::shared_ptr<tavrendol::tools::route::PreviewCache> behind;
  {
    auto drawing = g.drawing();
    RouteTool first = tool;
    std::get<phase::Routing>(first.phase).waypoints.pop_back();
    first.update_preview(drawing);
    behind = first.cache;
    tool.update_preview(drawing);
  }
  std::int64_t k = 0;
  const std::size_t before = allocations;
  for (auto _ : state) {
    if (mode == Cache::Rebuilt) tool.cache.reset();
    if (mode == Cache::OneBehind) tool.cache = behind;
    const Pos2 head = g.head_at(k++);
    tavrendol::paint::Interaction in;
    in.kind = tavrendol::paint::PointerKind::Hover;
    in.x = head.x;
    in.y = head.y;
    tavrendol::paint::Recording recording = g.canvas(head);
    const tavrendol::editor::model::Style style{g.theme, recording, 1.0f};
    auto drawing = g.drawing();
    const std::optional<tavrendol::tools::Transition> t = tavrendol::tools::route::widget(tool, tavrendol::tools::Frame{drawing, in, recording, style});
    benchmark::DoNotOptimize(t);
    benchmark::DoNotOptimize(recording.ops().data());
  }
  state.counters["preview points"] = static_cast<double>(tool.preview.size());
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
}

void BM_RoutingFrameWarmCache(benchmark::State& state) { frames(state, Cache::Warm); }
BENCHMARK(BM_RoutingFrameWarmCache)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_RoutingFrameRebuildingCache(benchmark::State& state) { frames(state, Cache::Rebuilt); }
BENCHMARK(BM_RoutingFrameRebuildingCache)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_RoutingFramePlacingWaypoint(benchmark::State& state) { frames(state, Cache::OneBehind); }
BENCHMARK(BM_RoutingFramePlacingWaypoint)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_RoutingFramePlacingWaypointOnLattice(benchmark::State& state) { frames(state, Cache::OneBehind, true); }
BENCHMARK(BM_RoutingFramePlacingWaypointOnLattice)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

// One frame of the tool under `in` with the pointer at `at`.
void frame_at(Grid& g, RouteTool& tool, Pos2 at, tavrendol::paint::PointerKind kind, bool cancel = false) {
  tavrendol::paint::Interaction in;
  in.kind = kind;
  in.x = at.x;
  in.y = at.y;
  in.cancel = cancel;
  tavrendol::paint::Recording recording = g.canvas(at);
  const tavrendol::editor::model::Style style{g.theme, recording, 1.0f};
  auto drawing = g.drawing();
  const std::optional<tavrendol::tools::Transition> t =
      tavrendol::tools::route::widget(tool, tavrendol::tools::Frame{drawing, in, recording, style});
  benchmark::DoNotOptimize(t);
  benchmark::DoNotOptimize(recording.ops().data());
}

void start_clicks(benchmark::State& state, bool after_escape) {
  Grid& g = grid(state);
  RouteTool before;
  if (after_escape) {
    auto drawing = g.drawing();
    const PinId other{g.start.value - 1};
    const Pos2 other_anchor = *tavrendol::editor::widget::anchor(drawing, other);
    frame_at(g, before, other_anchor, tavrendol::paint::PointerKind::Click);
    frame_at(g, before, g.head_at(0), tavrendol::paint::PointerKind::Hover);
    frame_at(g, before, g.head_at(0), tavrendol::paint::PointerKind::Hover, true);
  }
  RouteTool tool;
  for (auto _ : state) {
    state.PauseTiming();
    tool = before;
    state.ResumeTiming();
    frame_at(g, tool, g.anchor, tavrendol::paint::PointerKind::Click);
  }
  state.counters["preview points"] = static_cast<double>(tool.preview.size());
}

void BM_StartClickFreshTool(benchmark::State& state) { start_clicks(state, false); }
BENCHMARK(BM_StartClickFreshTool)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_StartClickAfterEscape(benchmark::State& state) { start_clicks(state, true); }
BENCHMARK(BM_StartClickAfterEscape)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void previews(benchmark::State& state, bool warm) {
  Grid& g = grid(state);
  RouteTool tool = g.tool();
  auto drawing = g.drawing();
  tool.update_preview(drawing);
  std::int64_t k = 0;
  std::uint64_t states = 0;
  for (auto _ : state) {
    if (!warm) tool.cache.reset();
    std::get<phase::Routing>(tool.phase).cursor = g.head_at(k++);
    const std::uint64_t before = warm ? tool.cache->lattice->stats().taken : 0;
    tool.update_preview(drawing);
    states += tool.cache->lattice->stats().taken - before;
    benchmark::DoNotOptimize(tool.preview.data());
  }
  state.counters["preview points"] = static_cast<double>(tool.preview.size());
  state.counters["states"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kAvgIterations);
}

void BM_PreviewWarmCache(benchmark::State& state) { previews(state, true); }
BENCHMARK(BM_PreviewWarmCache)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

void BM_PreviewRebuildingCache(benchmark::State& state) { previews(state, false); }
BENCHMARK(BM_PreviewRebuildingCache)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

// What the session does when a gesture ends: the commit sealed with its
// riders becomes the head, the document index follows it, the courses near
// what it changed are rebuilt, and the scope's spatial index is made for it.
void end_gesture(Grid& g) {
  std::optional<tavrendol::editor::present::Sealed> sealed =
      tavrendol::editor::present::seal(g.head, g.index, g.scope, g.presentation, g.gesture);
  if (!sealed) return;
  auto next = g.head.try_apply(sealed->commit);
  if (!next) return;
  g.head = std::move(*next);
  g.index = tavrendol::doc::DocIndex::following(g.index, g.head);
  if (sealed->rider_region) g.presentation.reconstruct_within({g.head, g.index}, g.scope, *sealed->rider_region);
  g.cache.get(g.index, g.head, g.scope, g.presentation);
}

// A lattice node within a few steps of `at`, the nearest by steps (ties in
// the order the ring is walked), found by the node test on the tool's
// lines: a user's click reads none of the rest of the lattice, and neither
// does this. `at` itself when none is that near.
tavrendol::router::Point nearest_node(tavrendol::router::LineSource& lines, tavrendol::router::Point at) {
  constexpr std::int32_t NEAR = 8;
  for (std::int32_t d = 0; d <= NEAR; ++d) {
    for (std::int32_t dx = -d; dx <= d; ++dx) {
      const std::int32_t dy = d - std::abs(dx);
      for (const std::int32_t sy : {dy, -dy}) {
        const tavrendol::router::Point p{at.x + dx, at.y + sy};
        if (tavrendol::router::is_node(lines, p)) return p;
        if (dy == 0) break;
      }
    }
  }
  return at;
}

// The frames of one wire drawn as from the select tool, with a tool the
// caller made by route start on the start pin: the first frame, a click on
// a point its lattice runs through, then the release on the first pin of
// the next adder, which commits it and leaves the gesture to seal.
void draw_wire_frames(Grid& g, RouteTool& tool, std::int64_t k) {
  frame_at(g, tool, g.head_at(k), tavrendol::paint::PointerKind::Drag);
  if (tool.cache) {
    // The lattice node nearest a point a few steps right of and below the start.
    const tavrendol::router::Point best = nearest_node(tool.cache->lattice->lines(),
                                                       {tavrendol::router::to_lattice(g.anchor.x) + 6,
                                                        tavrendol::router::to_lattice(g.anchor.y) + 4});
    frame_at(g, tool, {15.0f * static_cast<float>(best.x), 15.0f * static_cast<float>(best.y)},
             tavrendol::paint::PointerKind::Click);
  }
  const PinId end{g.start.value + 4};
  auto drawing = g.drawing();
  const Pos2 at = *tavrendol::editor::widget::anchor(drawing, end);
  frame_at(g, tool, at, tavrendol::paint::PointerKind::DragEnd);
}

// The same wire, its gesture ended.
void draw_wire(Grid& g, RouteTool& tool, std::int64_t k) {
  draw_wire_frames(g, tool, k);
  end_gesture(g);
}

// The start of the next wire after one was drawn and committed from the
// select tool: a new tool from route start, its first frame. The grid
// gains one wire per iteration.
void BM_StartAfterCommit(benchmark::State& state) {
  Grid& g = grid(state);
  std::int64_t k = 0;
  {
    RouteTool first = RouteTool::starting_at(g.start, g.anchor);
    draw_wire(g, first, k++);
  }
  std::size_t nodes = 0;
  for (auto _ : state) {
    RouteTool tool = RouteTool::starting_at(g.start, g.anchor);
    frame_at(g, tool, g.head_at(k), tavrendol::paint::PointerKind::Drag);
    state.PauseTiming();
    if (tool.cache) nodes = tool.cache->lattice->stats().most_nodes;
    draw_wire(g, tool, k++);
    state.ResumeTiming();
  }
  state.counters["window nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_StartAfterCommit)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond)->Iterations(20);

// The start of the next wire after one was drawn, committed and undone
// (the document before the commit restored, as a history step restores
// it): the tool's windows searched on the lines of the document restored.
// The grid is the same at every iteration.
void BM_StartAfterUndo(benchmark::State& state) {
  Grid& g = grid(state);
  std::int64_t k = 0;
  std::size_t nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const tavrendol::doc::Document before = g.head;
    {
      RouteTool drawn = RouteTool::starting_at(g.start, g.anchor);
      draw_wire(g, drawn, k++);
    }
    g.head = tavrendol::doc::Document::restored_over(before, g.head, tavrendol::doc::Rev(g.head.rev().value + 1),
                                                     g.head.allocator());
    g.index = tavrendol::doc::DocIndex::following(g.index, g.head);
    g.cache.get(g.index, g.head, g.scope, g.presentation);
    state.ResumeTiming();
    RouteTool tool = RouteTool::starting_at(g.start, g.anchor);
    frame_at(g, tool, g.head_at(k), tavrendol::paint::PointerKind::Drag);
    state.PauseTiming();
    if (tool.cache) nodes = tool.cache->lattice->stats().most_nodes;
    state.ResumeTiming();
  }
  state.counters["window nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_StartAfterUndo)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond)->Iterations(10);

// The commit of a drawn wire, as the session makes it at the gesture's end.
// The grid gains one wire per iteration.
void BM_CommitDrawnWire(benchmark::State& state) {
  Grid& g = grid(state);
  std::int64_t k = 0;
  const std::size_t routes = g.head.routes().size();
  for (auto _ : state) {
    state.PauseTiming();
    {
      RouteTool tool = RouteTool::starting_at(g.start, g.anchor);
      draw_wire_frames(g, tool, k++);
    }
    state.ResumeTiming();
    end_gesture(g);
  }
  if (g.head.routes().size() != routes + static_cast<std::size_t>(state.iterations())) {
    state.SkipWithError("a drawn wire was not committed");
  }
}
BENCHMARK(BM_CommitDrawnWire)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
