// Riding wires on the headless driver's grid (build_scale(n): n² adders,
// scope [b1], n = 10, 25, 50 and 100 side by side), while adder (n/5, n/5) is dragged: one preview frame (the
// drawing takes the last frame's previews back, then `preview_drag` shows
// the adder moved and re-solves the wires it disturbs), `ride` settling the
// wires after the move is sealed, and beside them the brute-force preview
// the frame replaces: every wire of the scope re-solved on one whole-scope
// lattice with the adder at its dragged place, each wire added back at 10.0
// per step.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/allocation_count.hpp"
#include "bench/scale_grid.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/edit/geometry.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/healing.hpp"
#include "editor/widget/riding.hpp"
#include "router/router.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::editor;
using tavrendol::doc::DocIndex;
using tavrendol::doc::Document;
using tavrendol::doc::BlockId;
using tavrendol::editor::drawing::Drawing;
namespace routing = widget;

// The grid with its routes presented and the adder the drag moves.
struct Grid : bench_support::ScaleGrid {
  tavrendol::editor::present::Presentation presented;
  tavrendol::editor::model::ShapeId adder;

  explicit Grid(std::size_t n)
      : ScaleGrid(n), adder{tavrendol::editor::model::ShapeKind::Block, static_cast<std::uint32_t>((n / 5) * n + n / 5 + 2)} {
    presented.refresh_accents(view());
    presented.refresh_routes(view());
  }
};

Grid& grid(std::size_t n) { return bench_support::grid_of<Grid>(n); }

// The drag goes back and forth between two places in the gap below the
// adder, so that every frame re-solves.
constexpr float OFFSETS[] = {22.0f, 31.0f};

void BM_PreviewDragFrame(benchmark::State& state) {
  Grid& g = grid(static_cast<std::size_t>(state.range(0)));
  // The session's own presentation, written in place frame after frame.
  tavrendol::editor::present::Presentation p = g.presented.scratch({g.head, g.index});
  tavrendol::editor::present::Gesture gesture;
  std::size_t frame = 0;
  std::size_t rerouted = 0;
  std::size_t allocations = 0;
  for (auto _ : state) {
    const std::size_t before = bench_support::allocations;
    Drawing d = Drawing::make(g.head, g.index, g.scope, p, gesture);
    const routing::DragMove move{g.adder, {0.0f, OFFSETS[frame++ % 2]}};
    routing::preview_drag(d, std::span<const routing::DragMove>(&move, 1));
    rerouted = d.preview_route_ids().size();
    allocations = bench_support::allocations - before;
  }
  state.counters["rerouted"] = static_cast<double>(rerouted);
  state.counters["allocs"] = static_cast<double>(allocations);
}
BENCHMARK(BM_PreviewDragFrame)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_RideAfterMove(benchmark::State& state) {
  Grid& g = grid(static_cast<std::size_t>(state.range(0)));
  tavrendol::editor::present::Gesture gesture = tavrendol::editor::present::Gesture::open(tavrendol::editor::edit::Label::verb("move"), false);
  {
    tavrendol::editor::present::Presentation p = g.presented.scratch({g.head, g.index});
    Drawing d = Drawing::make(g.head, g.index, g.scope, p, gesture);
    d.move_shape(g.adder, 0.0f, 30.0f);
  }
  const std::vector<tavrendol::doc::OpCodes> written = gesture.builder.ops;
  std::vector<tavrendol::geom::Rect> before;
  {
    tavrendol::editor::present::Presentation p = g.presented.scratch({g.head, g.index});
    tavrendol::editor::present::Gesture none;
    Drawing d = Drawing::make(g.head, g.index, g.scope, p, none);
    before.push_back(d.shape(g.adder)->gui_rect());
  }
  const DocIndex::View predicted = gesture.view(g.head, g.index);
  std::size_t settled = 0;
  for (auto _ : state) {
    tavrendol::doc::CommitBuilder builder{std::string()};
    auto area = routing::ride(predicted, g.scope, g.presented, routing::WrittenGesture{written, before}, builder);
    benchmark::DoNotOptimize(area);
    settled = builder.ops.size();
  }
  state.counters["route_updates"] = static_cast<double>(settled);
}
BENCHMARK(BM_RideAfterMove)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

// What the frame would cost without foreground, intact courses and regional
// lattices.
void BM_BruteForcePreview(benchmark::State& state) {
  Grid& g = grid(static_cast<std::size_t>(state.range(0)));
  tavrendol::editor::present::Presentation p = g.presented.scratch({g.head, g.index});
  tavrendol::editor::present::Gesture gesture;
  Drawing d = Drawing::make(g.head, g.index, g.scope, p, gesture);
  tavrendol::geom::Rect moved = d.shape(g.adder)->gui_rect();
  moved.min.y += OFFSETS[1];
  moved.max.y += OFFSETS[1];
  routing::Overrides overrides;
  overrides.rects.emplace_back(g.adder, moved);
  std::vector<std::pair<tavrendol::router::Point, tavrendol::router::Point>> wires;
  std::vector<tavrendol::router::Point> endpoints;
  for (tavrendol::doc::RouteId id : d.scope_route_ids()) {
    const auto* route = d.view().document.route(id);
    const auto from = routing::anchor_pos_overridden(d, route->from, overrides);
    const auto to = routing::anchor_pos_overridden(d, route->to, overrides);
    if (!from || !to) continue;
    const tavrendol::router::Point a{tavrendol::router::to_lattice(from->x), tavrendol::router::to_lattice(from->y)};
    const tavrendol::router::Point b{tavrendol::router::to_lattice(to->x), tavrendol::router::to_lattice(to->y)};
    wires.emplace_back(a, b);
    endpoints.push_back(a);
    endpoints.push_back(b);
  }
  std::size_t fallbacks = 0;
  for (auto _ : state) {
    tavrendol::router::ClosedRouter r = routing::build_router_within(d, routing::heal_scope::WholeScope{}, overrides, endpoints);
    fallbacks = 0;
    for (const auto& [from, to] : wires) {
      const tavrendol::router::RoutedLeg leg = tavrendol::router::route_leg_preferring_straight(r, from, to, std::nullopt);
      fallbacks += leg.fallback;
      r.bump_leg(leg.points, tavrendol::router::costs::WIRE);
    }
    benchmark::DoNotOptimize(r);
  }
  state.counters["wires"] = static_cast<double>(wires.size());
  state.counters["fallbacks"] = static_cast<double>(fallbacks);
}
BENCHMARK(BM_BruteForcePreview)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

}  // namespace
