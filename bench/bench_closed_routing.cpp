// Closed routing on the headless driver's grid (build_scale(n): n² adders,
// scope [b1]): the first presentation of the document (every route rebuilt
// and healed on an empty presentation), beside the router core's routing
// job on the same placement (one whole-scope lattice, every wire straight
// where clear and searched otherwise, then added back at 10.0 per step);
// settling the presented grid; and the first presentation split into its
// phases (straightening, the regional and the whole-scope healing passes,
// each as lattice building and searching).

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.hpp"
#include "bench/scale_grid.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/healing.hpp"
#include "router/router.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::editor;
using tavrendol::doc::DocIndex;
using tavrendol::doc::Document;
using tavrendol::doc::BlockId;
using tavrendol::editor::drawing::Drawing;
namespace routing = widget;

using Grid = bench_support::ScaleGrid;

Grid& grid(std::size_t n) { return bench_support::grid_of(n); }

// A presentation of the grid, made once per size.
const tavrendol::editor::present::Presentation& presented(std::size_t n) {
  static std::map<std::size_t, tavrendol::editor::present::Presentation> done;
  auto it = done.find(n);
  if (it == done.end()) {
    tavrendol::editor::present::Presentation p;
    p.refresh_accents(grid(n).view());
    p.refresh_routes(grid(n).view());
    it = done.emplace(n, std::move(p)).first;
  }
  return it->second;
}

void BM_FirstPresentation(benchmark::State& state) {
  const Grid& g = grid(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    tavrendol::editor::present::Presentation p;
    p.refresh_routes(g.view());
    benchmark::DoNotOptimize(p);
  }
  state.counters["wires"] = static_cast<double>(g.head.routes().size());
}
BENCHMARK(BM_FirstPresentation)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

// The router core's job over the editor's placement of the same grid.
void BM_RouterJob(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const Grid& g = grid(n);
  tavrendol::editor::present::Presentation p = presented(n).scratch(g.view());
  tavrendol::editor::present::Gesture gesture;
  Drawing d = Drawing::make(g.head, g.index, g.scope, p, gesture);
  std::vector<std::pair<tavrendol::router::Point, tavrendol::router::Point>> wires;
  std::vector<tavrendol::router::Point> endpoints;
  for (tavrendol::doc::RouteId id : d.scope_route_ids()) {
    if (const auto ends = routing::route_ends(d, id)) {
      wires.emplace_back(ends->from, ends->to);
      endpoints.push_back(ends->from);
      endpoints.push_back(ends->to);
    }
  }
  std::size_t fallbacks = 0;
  for (auto _ : state) {
    tavrendol::router::ClosedRouter r = routing::build_router_within(d, routing::heal_scope::WholeScope{}, {}, endpoints);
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
BENCHMARK(BM_RouterJob)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

// Settling the presented grid, as sealing a gesture that touched every wire
// would: each iteration on a fresh scratch copy of the presentation.
void BM_SettlePresented(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  const Grid& g = grid(n);
  std::size_t settled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    tavrendol::editor::present::Presentation p = presented(n).scratch(g.view());
    tavrendol::editor::present::Gesture gesture;
    state.ResumeTiming();
    Drawing d = Drawing::make(g.head, g.index, g.scope, p, gesture);
    settled = routing::route_update_closed(d, {}, {}, {}, nullptr).size();
    benchmark::DoNotOptimize(settled);
  }
  state.counters["settled"] = static_cast<double>(settled);
}
BENCHMARK(BM_SettlePresented)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

// This thread's processor time in seconds: the machine is shared, so wall
// time would count the other programs too.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Times the routing spans: the processor time inside each span name, split
// by whether a whole-scope pass is open around it.
class SpanClock final : public tavrendol::base::Sink {
 public:
  bool enabled(tavrendol::base::Level, std::string_view target) const override {
    return target == routing::ROUTING_TARGET;
  }
  void event(const tavrendol::base::Event&) override {}
  void enter(const tavrendol::base::SpanInfo& s) override {
    open_.push_back({std::string(s.name), thread_seconds()});
    if (s.name == "heal_whole_scope") ++whole_;
  }
  void exit(const tavrendol::base::SpanInfo& s) override {
    const auto [name, start] = open_.back();
    open_.pop_back();
    const double seconds = thread_seconds() - start;
    if (s.name == "heal_whole_scope") --whole_;
    totals_[(whole_ > 0 ? "whole/" : "") + name] += seconds;
  }
  double total(const std::string& key) const {
    auto it = totals_.find(key);
    return it == totals_.end() ? 0.0 : it->second;
  }
  void clear() { totals_.clear(); }

 private:
  std::vector<std::pair<std::string, double>> open_;
  std::map<std::string, double> totals_;
  int whole_ = 0;
};

void BM_FirstPresentationSplit(benchmark::State& state) {
  const Grid& g = grid(static_cast<std::size_t>(state.range(0)));
  SpanClock clock;
  tavrendol::base::ScopedSink scoped(clock);
  for (auto _ : state) {
    tavrendol::editor::present::Presentation p;
    p.refresh_routes(g.view());
    benchmark::DoNotOptimize(p);
  }
  const double runs = static_cast<double>(state.iterations());
  const double deferred = clock.total("route_deferred");
  const double whole = clock.total("heal_whole_scope");
  const double regional_build = clock.total("closed_build");
  const double whole_build = clock.total("whole/closed_build");
  state.counters["straighten_s"] = clock.total("straighten") / runs;
  state.counters["regional_build_s"] = regional_build / runs;
  state.counters["regional_search_s"] = (deferred - whole - regional_build) / runs;
  state.counters["whole_build_s"] = whole_build / runs;
  state.counters["whole_search_s"] = (whole - whole_build) / runs;
}
BENCHMARK(BM_FirstPresentationSplit)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
