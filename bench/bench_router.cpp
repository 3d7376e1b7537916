// Routing the headless driver's grid: every wire of the n × n scale diagram
// on one whole-scope lattice (adders and ports as blocks, a channel beside
// every pin, the wire anchors as endpoints), in route id order, each leg
// straight where clear and searched otherwise, then added back at 10.0 per
// step. Beside it, the same job with brute-force Dijkstra over the dense grid
// of every lattice point in the container, at the same costs; and the peer
// users would otherwise reach for, Graphviz's orthogonal router, laying the
// adders' wires on the same placement (it aborts when the container's pins
// take part), timed by the processor time of its process.
//
// The rectangles and anchors are read from the generated document the way
// the editor places them: adder pins one step outside the side at
// y0 + 30 + 45·slot, ports at their stub's outer end.
//
// The smoke run leaves out n = 100, Graphviz and the dense baseline beyond
// n = 10; TAVRENDOL_BENCH_FULL=1 in the environment adds them:
//   TAVRENDOL_BENCH_FULL=1 build/rel/bench/bench_router --benchmark_filter='Job|Graphviz'
// Graphviz runs as `neato -n2 -Gsplines=ortho -Tdot`; without neato on the
// path its cases skip themselves with a message.

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/smoke.hpp"
#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "router/router.hpp"

namespace {

using namespace tavrendol;
using tavrendol::router::ClosedRouter;
using tavrendol::router::Cost;
using tavrendol::router::Heading;
using tavrendol::router::Point;
using tavrendol::router::RoutedLeg;

struct CanvasRect {
  float x0, y0, x1, y1;
};

struct Anchor {
  float x, y;
};

// One routing shape: its rectangle and the anchors of its pins.
struct Shape {
  CanvasRect rect;
  std::vector<Anchor> pins;
};

// A wire between two adders: the blocks' ids, for the peer's graph.
struct AdderWire {
  std::uint32_t from;
  std::uint32_t to;
};

struct Scene {
  std::vector<Shape> shapes;
  std::vector<Point> endpoints;
  std::vector<std::pair<Point, Point>> wires;
  // The wires between two adders, on the lattice and as blocks, in route
  // id order; the adders' rectangles by block id.
  std::vector<std::pair<Point, Point>> adder_wires;
  std::vector<AdderWire> adder_blocks;
  std::map<std::uint32_t, CanvasRect> adders;
  // The container, in lattice steps: the dense grid's extent.
  tavrendol::router::Region container;
};

CanvasRect canvas(const tavrendol::geom::GridRect& r) {
  const float x0 = 15.0f * static_cast<float>(r.top_left.x);
  const float y0 = 15.0f * static_cast<float>(r.top_left.y);
  return {x0, y0, x0 + 15.0f * static_cast<float>(r.size.w), y0 + 15.0f * static_cast<float>(r.size.h)};
}

Point lattice(Anchor a) { return {tavrendol::router::to_lattice(a.x), tavrendol::router::to_lattice(a.y)}; }

Scene scene_of(std::size_t n) {
  const tavrendol::doc::Document d = tavrendol::doc::fixtures::build_scale(n);
  const tavrendol::doc::BlockId container{1};
  Scene scene;
  std::map<std::uint32_t, Anchor> anchors;  // pin id → anchor

  std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, const tavrendol::doc::Pin*>>> pins_of;
  for (const auto& [id, pin] : d.pins()) pins_of[pin->owner.value].push_back({id.value, pin.get()});

  for (const auto& [id, block] : d.blocks()) {
    if (block->parent != container) continue;
    Shape shape{canvas(block->rect), {}};
    for (const auto& [pin_id, pin] : pins_of[id.value]) {
      const bool west = pin->slot.side == tavrendol::doc::PinSide::West;
      const Anchor a{west ? shape.rect.x0 - 15.0f : shape.rect.x1 + 15.0f,
                     shape.rect.y0 + 30.0f + 45.0f * static_cast<float>(pin->slot.offset)};
      anchors[pin_id] = a;
      shape.pins.push_back(a);
    }
    scene.adders[id.value] = shape.rect;
    scene.shapes.push_back(std::move(shape));
  }
  for (const auto& [pin_id, pin] : pins_of[container.value]) {
    Shape shape{canvas(pin->rect), {}};
    const bool west = pin->slot.side == tavrendol::doc::PinSide::West;
    const bool outer_right = west != pin->flip_lr;
    const Anchor a{outer_right ? shape.rect.x1 + 15.0f : shape.rect.x0 - 15.0f, shape.rect.y0 + 15.0f};
    anchors[pin_id] = a;
    shape.pins.push_back(a);
    scene.shapes.push_back(std::move(shape));
  }
  for (const auto& [id, route] : d.routes()) {
    const Point from = lattice(anchors.at(route->from.value));
    const Point to = lattice(anchors.at(route->to.value));
    scene.endpoints.push_back(from);
    scene.endpoints.push_back(to);
    scene.wires.push_back({from, to});
    const std::uint32_t a = d.pin(route->from)->owner.value;
    const std::uint32_t b = d.pin(route->to)->owner.value;
    if (a != container.value && b != container.value) {
      scene.adder_wires.push_back({from, to});
      scene.adder_blocks.push_back({a, b});
    }
  }
  const CanvasRect c = canvas(d.block(container)->rect);
  scene.container = {tavrendol::router::to_lattice(c.x0), tavrendol::router::to_lattice(c.x1), tavrendol::router::to_lattice(c.y0),
                     tavrendol::router::to_lattice(c.y1)};
  return scene;
}

const Scene& scene(std::size_t n) {
  static std::map<std::size_t, Scene> scenes;
  auto it = scenes.find(n);
  if (it == scenes.end()) it = scenes.emplace(n, scene_of(n)).first;
  return it->second;
}

// With `searching`, built as a healing job builds its lattice: without
// keeping the seeds or the channel tables, which searching never reads.
ClosedRouter build(const Scene& s, bool searching = false) {
  tavrendol::router::ChannelLatticeBuilder b(tavrendol::router::WHOLE_SCOPE_REGION);
  b.keep_seeds = !searching;
  // As the editor's jobs do: every shape and pin counted before they come.
  std::size_t pins = 0;
  for (const Shape& shape : s.shapes) pins += shape.pins.size();
  b.reserve(s.shapes.size(), pins);
  for (const Shape& shape : s.shapes) {
    b.add_block(shape.rect.x0, shape.rect.y0, shape.rect.x1, shape.rect.y1);
    const float middle = (shape.rect.x0 + shape.rect.x1) * 0.5f;
    for (const Anchor& a : shape.pins) {
      const float x = a.x < middle ? a.x - 15.0f : a.x + 15.0f;
      b.seeds.push_back({tavrendol::router::to_lattice(x), tavrendol::router::to_lattice(a.y), tavrendol::router::costs::SEED, false});
    }
  }
  b.endpoints = s.endpoints;
  ClosedRouter r = std::move(b).build_closed();
  if (searching) r.drop_build_inputs();
  return r;
}

// Routes and places every wire in order; `placed(from, to, states)` hears
// of each, with the states its search took.
template <class Placed>
std::size_t route_all(ClosedRouter& r, const std::vector<std::pair<Point, Point>>& wires, Placed&& placed) {
  std::size_t fallbacks = 0;
  for (const auto& [from, to] : wires) {
    const std::uint64_t before = r.search_buffers().taken_total;
    const RoutedLeg leg = tavrendol::router::route_leg_preferring_straight(r, from, to, std::nullopt);
    fallbacks += leg.fallback;
    r.bump_leg(leg.points, tavrendol::router::costs::WIRE);
    placed(from, to, r.search_buffers().taken_total - before);
  }
  return fallbacks;
}

std::size_t route_all(ClosedRouter& r, const std::vector<std::pair<Point, Point>>& wires) {
  return route_all(r, wires, [](Point, Point, std::uint64_t) {});
}

void per_wire(benchmark::State& state, const Scene& s) {
  state.counters["wires"] = static_cast<double>(s.wires.size());
  state.counters["s_per_wire"] = benchmark::Counter(static_cast<double>(s.wires.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// The room a built router's lattice holds as its searches begin: the
// blocks, the seeds and channel tables kept, and the graph. Everything a
// search reads besides comes after.
std::size_t lattice_bytes(const ClosedRouter& r) {
  const auto& c = r.channels();
  auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  std::size_t n = bytes(c.blocks()) + bytes(c.requests().seeds) + bytes(c.requests().endpoints);
  for (const auto* t : {&c.horizontal(), &c.vertical()}) {
    n += bytes(t->lines) + bytes(t->offsets) + bytes(t->pieces) + bytes(t->added);
  }
  const auto& g = c.lattice();
  return n + bytes(g.nodes) + bytes(g.links) + bytes(g.edges) + bytes(g.columns) + bytes(g.column_starts) +
         bytes(g.column_slices) + bytes(g.slice_starts);
}

// Whether a wire spans half the container's height or more: the few that
// wrap from the last row of adders round to the first.
bool spans_half(const Scene& s, Point from, Point to) {
  return 2 * std::llabs(std::int64_t{to.y} - from.y) >= std::int64_t{s.container.y1} - s.container.y0;
}

// The whole job over the given wires of the n × n grid, in their order.
// Beside the time, the states the job's searches took from their queues,
// how many of them went to the wires that span half the height, whose
// searches make the job grow faster than its wires, and how many line
// tables the searches measured (each about as dear as BM_RouteMeasureLine).
void time_job(benchmark::State& state, const Scene& s, const std::vector<std::pair<Point, Point>>& wires) {
  std::size_t fallbacks = 0;
  std::uint64_t taken = 0;
  std::uint64_t spanning = 0;
  std::uint64_t tables = 0;
  std::size_t held = 0;
  for (auto _ : state) {
    ClosedRouter r = build(s, true);
    held = lattice_bytes(r);
    spanning = 0;
    fallbacks = route_all(r, wires, [&](Point from, Point to, std::uint64_t states) {
      if (spans_half(s, from, to)) spanning += states;
    });
    taken = r.search_buffers().taken_total;
    tables = r.search_buffers().lines_measured;
    benchmark::DoNotOptimize(r);
  }
  state.counters["fallbacks"] = static_cast<double>(fallbacks);
  state.counters["lattice_MB"] = static_cast<double>(held) / 1e6;
  state.counters["states"] = static_cast<double>(taken);
  state.counters["spanning_states"] = static_cast<double>(spanning);
  state.counters["line_tables"] = static_cast<double>(tables);
}

void BM_RouteJob(benchmark::State& state) {
  const Scene& s = scene(static_cast<std::size_t>(state.range(0)));
  time_job(state, s, s.wires);
  per_wire(state, s);
}
BENCHMARK(BM_RouteJob)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

// The same job over the adders' wires only: what the peer lays.
void BM_RouteJobAdders(benchmark::State& state) {
  const Scene& s = scene(static_cast<std::size_t>(state.range(0)));
  time_job(state, s, s.adder_wires);
  state.counters["wires"] = static_cast<double>(s.adder_wires.size());
}
BENCHMARK(BM_RouteJobAdders)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

// The adders' job without the wires that wrap from the last row of adders
// round to the first: what the job costs where every wire is short, to set
// beside the whole job's growth. (n = 100 only in a full run.)
void BM_RouteJobShortWires(benchmark::State& state) {
  const Scene& s = scene(static_cast<std::size_t>(state.range(0)));
  std::vector<std::pair<Point, Point>> short_wires;
  for (const auto& [from, to] : s.adder_wires) {
    if (!spans_half(s, from, to)) short_wires.push_back({from, to});
  }
  time_job(state, s, short_wires);
  state.counters["wires"] = static_cast<double>(short_wires.size());
}
BENCHMARK(BM_RouteJobShortWires)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_RouteBuild(benchmark::State& state) {
  const Scene& s = scene(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    ClosedRouter r = build(s);
    benchmark::DoNotOptimize(r);
  }
  const ClosedRouter r = build(s);
  state.counters["nodes"] = static_cast<double>(r.channels().lattice().nodes.size());
  state.counters["edges"] = static_cast<double>(r.channels().lattice().edges.size());
  state.counters["seeds"] = static_cast<double>(r.channels().requests().seeds.size());
}
BENCHMARK(BM_RouteBuild)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

// The searches alone: every iteration starts from a copy of the same built
// router, made outside the timing.
void BM_RouteSearch(benchmark::State& state) {
  const Scene& s = scene(static_cast<std::size_t>(state.range(0)));
  ClosedRouter built = build(s);
  built.prepare_bounds();  // search buffers sized
  for (auto _ : state) {
    state.PauseTiming();
    ClosedRouter r = built;
    state.ResumeTiming();
    route_all(r, s.wires);
    benchmark::DoNotOptimize(r);
  }
  per_wire(state, s);
}
BENCHMARK(BM_RouteSearch)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

// The measuring passes that bound the long searches, alone: the landmarks,
// and a line table for the goal of the last adders' wire (one of the long
// ones from the bottom row to the top), on a router loaded with the first
// half of the wires as the job loads it. Every iteration measures on a copy
// of that router, made outside the timing.
ClosedRouter half_routed(const Scene& s) {
  ClosedRouter r = build(s);
  route_all(r, std::vector<std::pair<Point, Point>>(s.wires.begin(), s.wires.begin() + s.wires.size() / 2));
  return r;
}

void BM_RouteMeasureLandmarks(benchmark::State& state) {
  const ClosedRouter loaded = half_routed(scene(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    ClosedRouter r = loaded;
    state.ResumeTiming();
    r.prepare_landmarks();
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RouteMeasureLandmarks)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_RouteMeasureLine(benchmark::State& state) {
  const Scene& s = scene(static_cast<std::size_t>(state.range(0)));
  const ClosedRouter loaded = half_routed(s);
  const auto [from, to] = s.adder_wires.back();
  const bool row = std::llabs(std::int64_t{to.y} - from.y) >= std::llabs(std::int64_t{to.x} - from.x);
  for (auto _ : state) {
    state.PauseTiming();
    ClosedRouter r = loaded;
    state.ResumeTiming();
    r.prepare_line_bound(to, row);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RouteMeasureLine)->Arg(10)->Arg(25)->Arg(50)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The first searched leg of a job, as the route tool meets it: on the whole
// lattice, whose search bounds are prepared over every node first, against
// a window of the same lattice given as lines (read once, outside the
// timing, as a scope's kept line table would be). A short leg round an
// adder, and the longest wire, which wraps from the last row of adders to
// the first and grows its window towards the whole lattice, until it hands
// the leg over to the whole lattice, built then. Arguments: n, and 1 for the
// longest wire.

// The first wire that is neither straight nor falls back, or the longest.
std::pair<Point, Point> first_leg(const Scene& s, const ClosedRouter& r, bool longest) {
  auto length = [](const std::pair<Point, Point>& w) {
    return std::llabs(std::int64_t{w.second.x} - w.first.x) + std::llabs(std::int64_t{w.second.y} - w.first.y);
  };
  if (longest) {
    return *std::max_element(s.wires.begin(), s.wires.end(),
                             [&](const auto& a, const auto& b) { return length(a) < length(b); });
  }
  const auto& g = r.channels().lattice();
  for (const auto& [from, to] : s.wires) {
    const bool straight = (from.x == to.x) != (from.y == to.y);
    if (straight && !r.is_wire_blocked(from, to) && !r.wire_hugs_block(from, to)) continue;
    if (g.node_at(from) && g.node_at(to)) return {from, to};
  }
  return s.wires.front();
}

void BM_FirstLegWhole(benchmark::State& state) {
  const Scene& s = scene(static_cast<std::size_t>(state.range(0)));
  const ClosedRouter built = build(s, true);
  const auto [from, to] = first_leg(s, built, state.range(1) != 0);
  std::size_t points = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ClosedRouter r = built;
    state.ResumeTiming();
    points = r.route_leg(from, to, std::nullopt).points.size();
    benchmark::DoNotOptimize(r);
  }
  state.counters["nodes"] = static_cast<double>(built.channels().lattice().nodes.size());
  state.counters["points"] = static_cast<double>(points);
}

// The whole lattice, built when a window hands its leg over: in the
// timing, as the route tool would pay it.
class Whole final : public tavrendol::router::WholeLattice {
 public:
  explicit Whole(const Scene& s) : s_(s) {}
  ClosedRouter build() override { return ::build(s_, true); }

 private:
  const Scene& s_;
};

// A third argument of 1 lets windows grow as far as they must instead.
void BM_FirstLegWindow(benchmark::State& state) {
  const Scene& s = scene(static_cast<std::size_t>(state.range(0)));
  const ClosedRouter built = build(s, true);
  const auto [from, to] = first_leg(s, built, state.range(1) != 0);
  tavrendol::router::BuiltLines lines(built);
  Whole whole(s);
  const bool unbounded = state.range(2) != 0;
  tavrendol::router::WindowStats stats;
  std::size_t points = 0;
  for (auto _ : state) {
    tavrendol::router::WindowRouter r(lines, nullptr, unbounded ? nullptr : &whole);
    points = r.route_leg(from, to, std::nullopt).points.size();
    stats = r.stats();
  }
  state.counters["window_nodes"] = static_cast<double>(stats.most_nodes);
  state.counters["grown"] = static_cast<double>(stats.grown);
  state.counters["states"] = static_cast<double>(stats.taken);
  state.counters["handed_over"] = stats.handed_over ? 1.0 : 0.0;
  state.counters["points"] = static_cast<double>(points);
}

BENCHMARK(BM_FirstLegWhole)->ArgsProduct({{10, 25, 50}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLegWindow)->ArgsProduct({{10, 25, 50}, {0, 1}, {0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstLegWindow)->ArgsProduct({{10, 25, 50}, {1}, {1}})->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The baseline: Dijkstra over states (point, heading) of the dense grid of
// every lattice point of the container, unit steps, the lattice's weights on
// the steps its channels cover and 0 elsewhere, steps through blocks left
// out, the same turn and reversal penalties, wires added back per step. The
// straight-leg shortcut is kept, so only the search differs.

class DenseGrid {
 public:
  DenseGrid(const ClosedRouter& r, tavrendol::router::Region box)
      : x0_(box.x0), y0_(box.y0), w_(box.x1 - box.x0 + 1), h_(box.y1 - box.y0 + 1) {
    const std::size_t points = static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_);
    east_.assign(points, 0);
    south_.assign(points, 0);
    east_open_.assign(points, 1);
    south_open_.assign(points, 1);
    const tavrendol::router::Lattice& g = r.channels().lattice();
    for (const tavrendol::router::Edge& e : g.edges) {
      const Point a = g.nodes[e.a];
      const Point b = g.nodes[e.b];
      // Channels run to the region's edge, far beyond the container.
      if (a.y == b.y) {
        if (a.y < y0_ || a.y >= y0_ + h_) continue;
        for (std::int32_t x = std::max(a.x, x0_); x < std::min(b.x, x0_ + w_); ++x) east_[at({x, a.y})] = e.weight.raw;
      } else {
        if (a.x < x0_ || a.x >= x0_ + w_) continue;
        for (std::int32_t y = std::max(a.y, y0_); y < std::min(b.y, y0_ + h_); ++y) south_[at({a.x, y})] = e.weight.raw;
      }
    }
    for (const tavrendol::router::Block& b : r.channels().blocks()) {
      for (std::int32_t y = std::max(b.y0, y0_); y <= std::min(b.y1, y0_ + h_ - 1); ++y) {
        for (std::int32_t x = std::max(b.x0, x0_); x <= std::min(b.x1, x0_ + w_ - 1); ++x) {
          if (x < b.x1) east_open_[at({x, y})] = 0;
          if (y < b.y1) south_open_[at({x, y})] = 0;
        }
      }
    }
    for (std::int32_t x = 0; x < w_; ++x) south_open_[at({x0_ + x, y0_ + h_ - 1})] = 0;
    for (std::int32_t y = 0; y < h_; ++y) east_open_[at({x0_ + w_ - 1, y0_ + y})] = 0;
    seen_.assign(points * 5, 0);
    best_.assign(points * 5, 0);
    parent_.assign(points * 5, 0);
  }

  RoutedLeg route(Point from, Point to) {
    if (!inside(from) || !inside(to)) return tavrendol::router::fallback_leg(from, to, std::nullopt);
    ++gen_;
    queue_.clear();
    std::uint64_t order = 0;
    const std::uint32_t first = static_cast<std::uint32_t>(at(from) * 5);
    seen_[first] = gen_;
    best_[first] = 0;
    parent_[first] = NONE;
    queue_.push_back({0, order++, first});
    auto later = [](const Queued& a, const Queued& b) { return a.cost != b.cost ? a.cost > b.cost : a.order > b.order; };
    const std::size_t goal = at(to);
    std::uint32_t reached = NONE;
    while (!queue_.empty()) {
      std::pop_heap(queue_.begin(), queue_.end(), later);
      const Queued top = queue_.back();
      queue_.pop_back();
      if (top.cost != best_[top.state]) continue;
      const std::size_t p = top.state / 5;
      if (p == goal) {
        reached = top.state;
        break;
      }
      const std::uint32_t code = top.state % 5;
      struct Step {
        Heading d;
        std::size_t q;
        std::int64_t w;
        bool open;
      };
      const Step steps[4] = {
          {Heading::West, p - 1, p % w_ ? east_[p - 1] : 0, p % w_ != 0 && east_open_[p - 1]},
          {Heading::East, p + 1, east_[p], east_open_[p] != 0},
          {Heading::North, p - w_, p >= static_cast<std::size_t>(w_) ? south_[p - w_] : 0,
           p >= static_cast<std::size_t>(w_) && south_open_[p - w_]},
          {Heading::South, p + w_, south_[p], south_open_[p] != 0},
      };
      auto weight_of = [&](int i) { return steps[i].open ? std::max<std::int64_t>(steps[i].w, 0) : -1; };
      for (int i = 0; i < 4; ++i) {
        if (!steps[i].open) continue;
        std::int64_t cost = tavrendol::router::costs::STEP.raw + std::max<std::int64_t>(steps[i].w, 0);
        if (code != 0) {
          const Heading h = static_cast<Heading>(code - 1);
          if (steps[i].d == tavrendol::router::opposite(h)) {
            const bool vertical = h == Heading::North || h == Heading::South;
            const std::int64_t a = weight_of(vertical ? 0 : 2);
            const std::int64_t b = weight_of(vertical ? 1 : 3);
            cost += tavrendol::router::costs::REVERSAL.raw + (a >= 0 && b >= 0 ? std::max(a, b) : 0);
          } else if (steps[i].d != h) {
            cost += tavrendol::router::costs::TURN.raw;
          }
        }
        const std::uint32_t next = static_cast<std::uint32_t>(steps[i].q * 5 + 1 + static_cast<std::uint32_t>(steps[i].d));
        const std::int64_t total = top.cost + cost;
        if (seen_[next] == gen_ && total >= best_[next]) continue;
        seen_[next] = gen_;
        best_[next] = total;
        parent_[next] = top.state;
        queue_.push_back({total, order++, next});
        std::push_heap(queue_.begin(), queue_.end(), later);
      }
    }
    if (reached == NONE) return tavrendol::router::fallback_leg(from, to, std::nullopt);
    RoutedLeg leg;
    for (std::uint32_t s = reached; s != NONE; s = parent_[s]) leg.points.push_back(point(s / 5));
    std::reverse(leg.points.begin(), leg.points.end());
    leg.heading = static_cast<Heading>(reached % 5 - 1);
    return leg;
  }

  void bump(const std::vector<Point>& points, Cost amount) {
    for (std::size_t i = 1; i < points.size(); ++i) {
      Point a = points[i - 1];
      Point b = points[i];
      if (a.y == b.y) {
        for (std::int32_t x = std::min(a.x, b.x); x < std::max(a.x, b.x); ++x) {
          if (inside({x, a.y})) east_[at({x, a.y})] += amount.raw;
        }
      } else if (a.x == b.x) {
        for (std::int32_t y = std::min(a.y, b.y); y < std::max(a.y, b.y); ++y) {
          if (inside({a.x, y})) south_[at({a.x, y})] += amount.raw;
        }
      }
    }
  }

  bool blocked(Point from, Point to, const ClosedRouter& r) const { return r.is_wire_blocked(from, to); }

 private:
  static constexpr std::uint32_t NONE = 0xFFFFFFFFu;
  struct Queued {
    std::int64_t cost;
    std::uint64_t order;
    std::uint32_t state;
  };
  bool inside(Point p) const { return p.x >= x0_ && p.y >= y0_ && p.x < x0_ + w_ && p.y < y0_ + h_; }
  std::size_t at(Point p) const {
    return static_cast<std::size_t>(p.y - y0_) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(p.x - x0_);
  }
  Point point(std::size_t i) const {
    return {x0_ + static_cast<std::int32_t>(i % static_cast<std::size_t>(w_)),
            y0_ + static_cast<std::int32_t>(i / static_cast<std::size_t>(w_))};
  }

  std::int32_t x0_, y0_, w_, h_;
  std::vector<std::int64_t> east_, south_;  // weight of the step to the right of / below each point
  std::vector<std::uint8_t> east_open_, south_open_;
  std::vector<std::uint32_t> seen_;
  std::vector<std::int64_t> best_;
  std::vector<std::uint32_t> parent_;
  std::vector<Queued> queue_;
  std::uint32_t gen_ = 0;
};

void BM_DenseGridBaseline(benchmark::State& state) {
  const Scene& s = scene(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    ClosedRouter r = build(s);
    DenseGrid grid(r, s.container);
    for (const auto& [from, to] : s.wires) {
      const bool straight = (from.x == to.x) != (from.y == to.y);
      RoutedLeg leg = straight && !r.is_wire_blocked(from, to) && !r.wire_hugs_block(from, to)
                          ? RoutedLeg{{from, to}, false, tavrendol::router::heading_of_move(from, to)}
                          : grid.route(from, to);
      grid.bump(leg.points, tavrendol::router::costs::WIRE);
      benchmark::DoNotOptimize(leg);
    }
  }
  per_wire(state, s);
}
BENCHMARK(BM_DenseGridBaseline)->Arg(10)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---------------------------------------------------------------------------
// The peer: Graphviz's orthogonal router on the same placement. One node per
// adder, pinned at its centre (points are canvas units, y upwards), as large
// as its box; one edge per wire between two adders, in route id order.

std::string dot_of(const Scene& s) {
  std::string dot = "digraph scale {\n  node [shape=box, fixedsize=true, label=\"\"];\n";
  char line[160];
  for (const auto& [id, r] : s.adders) {
    std::snprintf(line, sizeof line, "  b%u [pos=\"%g,%g!\", width=%g, height=%g];\n", id, (r.x0 + r.x1) * 0.5,
                  -(r.y0 + r.y1) * 0.5, (r.x1 - r.x0) / 72.0, (r.y1 - r.y0) / 72.0);
    dot += line;
  }
  for (const AdderWire& w : s.adder_blocks) {
    std::snprintf(line, sizeof line, "  b%u -> b%u;\n", w.from, w.to);
    dot += line;
  }
  dot += "}\n";
  return dot;
}

double children_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

void BM_GraphvizOrtho(benchmark::State& state) {
  if (std::system("command -v neato >/dev/null 2>&1") != 0) {
    state.SkipWithError("neato is not installed (Debian package graphviz): the peer is not measured");
    return;
  }
  const Scene& s = scene(static_cast<std::size_t>(state.range(0)));
  const std::string path = "/tmp/bench_router_" + std::to_string(getpid()) + "_" + std::to_string(state.range(0)) + ".dot";
  {
    std::ofstream out(path);
    out << dot_of(s);
  }
  const std::string command = "neato -n2 -Gsplines=ortho -Tdot " + path + " -o /dev/null 2>/dev/null";
  double wall = 0.0;
  int status = 0;
  for (auto _ : state) {
    const double before = children_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    status = std::system(command.c_str());
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(children_cpu_seconds() - before);
  }
  std::remove(path.c_str());
  if (status != 0) state.SkipWithError("neato failed on the grid");
  state.counters["wires"] = static_cast<double>(s.adder_blocks.size());
  state.counters["wall_s"] = wall;
}

// n = 100 and the peer only when asked: the smoke run stays short.
[[maybe_unused]] const bool registered_full = [] {
  if (!bench_support::full_run()) return false;
  benchmark::RegisterBenchmark("BM_DenseGridBaseline", BM_DenseGridBaseline)
      ->Arg(25)
      ->Arg(50)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_RouteJob", BM_RouteJob)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark("BM_RouteBuild", BM_RouteBuild)->Arg(100)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FirstLegWhole", BM_FirstLegWhole)
      ->ArgsProduct({{100}, {0, 1}})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5);
  benchmark::RegisterBenchmark("BM_FirstLegWindow", BM_FirstLegWindow)
      ->ArgsProduct({{100}, {0, 1}, {0}})
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FirstLegWindow", BM_FirstLegWindow)
      ->ArgsProduct({{100}, {1}, {1}})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_RouteMeasureLine", BM_RouteMeasureLine)->Arg(100)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_RouteJobShortWires", BM_RouteJobShortWires)
      ->Arg(100)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_RouteJobAdders", BM_RouteJobAdders)
      ->Arg(100)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_GraphvizOrtho", BM_GraphvizOrtho)
      ->Arg(10)
      ->Arg(25)
      ->Arg(50)
      ->Arg(100)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  return true;
}();

}  // namespace
