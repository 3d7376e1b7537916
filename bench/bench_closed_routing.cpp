// Closed routing on the headless driver's grid (build_scale(n): n² adders,
// scope [b1]): the first presentation of the document (every route rebuilt
// and healed on an empty presentation), beside the router core's routing
// job on the same placement (one whole-scope lattice, every wire straight
// where clear and searched otherwise, then added back at 10.0 per step);
// settling the presented grid; presenting the settled grid, whose wires need
// no search; and the first presentation split into its
// phases (straightening, the regional and the whole-scope healing passes,
// each as lattice building and searching). The first presentation reports
// the states its healing searched and the wires that fell back.
//
// Beside the grid: presenting documents of many containers, each holding a
// staircase of blocks along a diagonal wired one to the next, whose wires
// must all go round the whole staircase, so that every search floods its
// lattice. Each scope is a routing job of its own: the time per kilobyte of
// document stays the same however many scopes it holds.
//
// And diagrams as users draw them: blocks scattered at random, each wired
// to near neighbours (doc/fixtures/scattered.hpp), alone in their document,
// presented and counted for the wires that still fall back to an L.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.hpp"
#include "bench/scale_grid.hpp"
#include "doc/fixtures/scattered.hpp"
#include "doc/json/document.hpp"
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

// Sums what the "healed" events of the routing report: the states searched
// and the wires that still fell back.
class HealedCount final : public tavrendol::base::Sink {
 public:
  bool enabled(tavrendol::base::Level, std::string_view target) const override {
    return target == routing::ROUTING_TARGET;
  }
  void event(const tavrendol::base::Event& e) override {
    if (e.message != "healed") return;
    unsigned long long wires = 0, fell_back = 0, searched = 0;
    if (std::sscanf(e.fields.c_str(), "wires=%llu fell_back=%llu states=%llu", &wires, &fell_back, &searched) == 3) {
      fallbacks += fell_back;
      states += searched;
    }
  }
  void enter(const tavrendol::base::SpanInfo&) override {}
  void exit(const tavrendol::base::SpanInfo&) override {}

  std::uint64_t fallbacks = 0;
  std::uint64_t states = 0;
};

// One more presentation of the document into `p`, outside the timing,
// counted.
HealedCount present_counted(const DocIndex::View& view, tavrendol::editor::present::Presentation& p) {
  HealedCount count;
  {
    tavrendol::base::ScopedSink scoped(count);
    p.refresh_routes(view);
  }
  return count;
}

void count_healing(benchmark::State& state, const DocIndex::View& view) {
  tavrendol::editor::present::Presentation p;
  const HealedCount count = present_counted(view, p);
  state.counters["states"] = static_cast<double>(count.states);
  state.counters["fallbacks"] = static_cast<double>(count.fallbacks);
}

void BM_FirstPresentation(benchmark::State& state) {
  const Grid& g = grid(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    tavrendol::editor::present::Presentation p;
    p.refresh_routes(g.view());
    benchmark::DoNotOptimize(p);
  }
  state.counters["wires"] = static_cast<double>(g.head.routes().size());
  count_healing(state, g.view());
}
BENCHMARK(BM_FirstPresentation)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

// The text of a document of `scopes` containers side by side, each holding
// a staircase of `steps` blocks, each two units short of the next on both
// axes, wired from its east pin to the west pin of the next.
std::string staircases(std::uint32_t scopes, std::uint32_t steps) {
  auto block = [](std::uint32_t id, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                  std::uint32_t parent) {
    std::string b = "\"b" + std::to_string(id) + "\":{";
    if (parent != 0) b += "\"parent\":\"b" + std::to_string(parent) + "\",";
    return b + "\"rect\":{\"top_left\":{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
           "},\"size\":{\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) + "}}}";
  };
  std::string blocks;
  std::string pins;
  std::string routes;
  auto add = [](std::string& list, const std::string& entry) { list += (list.empty() ? "" : ",") + entry; };
  const std::int64_t side = std::int64_t{steps} * 10 + 40;
  std::uint32_t next = 1;
  for (std::uint32_t c = 0; c < scopes; ++c) {
    const std::uint32_t host = next++;
    add(blocks, block(host, c * (side + 10), 0, side, side, 0));
    for (std::uint32_t i = 0; i < steps; ++i) {
      const std::uint32_t b = next++;
      add(blocks, block(b, i * 10, i * 6, 8, 4, host));
      const std::string owner = "\"owner\":\"b" + std::to_string(b) + "\",";
      add(pins, "\"p" + std::to_string(2 * b) + "\":{" + owner + "\"name\":\"a\",\"type_name\":\"bit\"}");
      add(pins, "\"p" + std::to_string(2 * b + 1) + "\":{" + owner +
                    "\"name\":\"y\",\"type_name\":\"bit\",\"slot\":{\"side\":\"East\"},\"dir\":\"Output\"}");
      if (i > 0) {
        add(routes, "\"r" + std::to_string(b) + "\":{\"owner\":\"b" + std::to_string(host) + "\",\"name\":\"n\",\"from\":\"p" +
                        std::to_string(2 * b - 1) + "\",\"to\":\"p" + std::to_string(2 * b) + "\"}");
      }
    }
  }
  return "{\"version\":3,\"blocks\":{" + blocks + "},\"pins\":{" + pins + "},\"routes\":{" + routes + "}}";
}

// Presenting a document of many staircase scopes (range 0: the scopes,
// range 1: the blocks in each), per megabyte of its text beside the whole.
void BM_PresentManyScopes(benchmark::State& state) {
  const std::string text =
      staircases(static_cast<std::uint32_t>(state.range(0)), static_cast<std::uint32_t>(state.range(1)));
  auto head = tavrendol::doc::json::read_document(text);
  if (!head) {
    state.SkipWithError("the staircases do not read");
    return;
  }
  const DocIndex index = DocIndex::of(*head);
  const DocIndex::View view{*head, index};
  for (auto _ : state) {
    tavrendol::editor::present::Presentation p;
    p.refresh_routes(view);
    benchmark::DoNotOptimize(p);
  }
  const double kb = static_cast<double>(text.size()) / 1e3;
  state.counters["input_KB"] = kb;
  state.counters["s_per_MB"] =
      benchmark::Counter(kb * 1e-3, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  count_healing(state, view);
}
BENCHMARK(BM_PresentManyScopes)
    ->Args({1, 50})
    ->Args({4, 50})
    ->Args({13, 50})
    ->Args({40, 50})
    ->Args({10, 20})
    ->Args({100, 20})
    ->Unit(benchmark::kMillisecond);

// Presenting scattered diagrams of range(0) blocks spread over range(1)
// times their area, one per seed of SCATTERED_SEEDS, each alone in its
// document. "fallbacks" counts the wires of all of them that fell back,
// "no_lattice" the diagrams whose whole-scope lattice is too large to build.
constexpr std::uint64_t SCATTERED_SEEDS[] = {1, 2, 3, 4, 5, 6, 7, 8};

void BM_PresentScattered(benchmark::State& state) {
  struct Diagram {
    Document head;
    DocIndex index;
  };
  std::vector<Diagram> diagrams;
  std::size_t wires = 0;
  for (std::uint64_t seed : SCATTERED_SEEDS) {
    const tavrendol::doc::fixtures::ScatteredScope scope{static_cast<std::uint32_t>(state.range(0)), seed,
                                                        static_cast<std::uint32_t>(state.range(1)), {}};
    Document head = tavrendol::doc::fixtures::build_scattered({&scope, 1});
    DocIndex index = DocIndex::of(head);
    wires += head.routes().size();
    diagrams.push_back({std::move(head), std::move(index)});
  }
  for (auto _ : state) {
    for (const Diagram& d : diagrams) {
      tavrendol::editor::present::Presentation p;
      p.refresh_routes({d.head, d.index});
      benchmark::DoNotOptimize(p);
    }
  }
  double states = 0;
  double fallbacks = 0;
  // The whole-scope lattice the route tool draws a new wire on, and the
  // healing's last pass searches: how many diagrams get none.
  double unbuilt = 0;
  double nodes = 0;
  for (const Diagram& d : diagrams) {
    tavrendol::editor::present::Presentation p;
    const HealedCount count = present_counted({d.head, d.index}, p);
    states += static_cast<double>(count.states);
    fallbacks += static_cast<double>(count.fallbacks);
    tavrendol::editor::present::Gesture gesture;
    const Drawing drawing = Drawing::make(d.head, d.index, {}, p, gesture);
    const tavrendol::router::ClosedRouter r = routing::scratch_closed_router(drawing, {});
    unbuilt += r.channels().oversized();
    nodes += static_cast<double>(r.channels().lattice().nodes.size());
  }
  state.counters["wires"] = static_cast<double>(wires);
  state.counters["states"] = states;
  state.counters["fallbacks"] = fallbacks;
  state.counters["no_lattice"] = unbuilt;
  state.counters["nodes"] = nodes / static_cast<double>(diagrams.size());
}
BENCHMARK(BM_PresentScattered)
    ->ArgsProduct({{10, 25, 44, 60, 80, 115, 150, 200}, {20, 80}})
    ->Unit(benchmark::kMillisecond);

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

// Presenting the settled grid afresh, as the session's first frame and every
// settling round do: every wire rebuilt straight along its waypoints, so the
// figure is the presentation's own work (anchors, obstacles, straight-leg
// tests, filing the courses) with no search in it.
void BM_PresentSettled(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  static std::map<std::size_t, Document> settled;
  auto it = settled.find(n);
  if (it == settled.end()) {
    auto done = tavrendol::editor::drawing::settle_corners(grid(n).head);
    if (!done) {
      state.SkipWithError("the grid does not settle");
      return;
    }
    it = settled.emplace(n, std::move(*done)).first;
  }
  const Document& head = it->second;
  const DocIndex index = DocIndex::of(head);
  for (auto _ : state) {
    tavrendol::editor::present::Presentation p;
    p.refresh_routes(DocIndex::View{head, index});
    benchmark::DoNotOptimize(p);
  }
  state.counters["wires"] = static_cast<double>(head.routes().size());
}
BENCHMARK(BM_PresentSettled)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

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
