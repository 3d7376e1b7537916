// Drawing every wire of the headless driver's 50 × 50 grid, as the scene's
// routes pass does in every frame, against replaying the very same drawing
// calls into a fresh recording; and the estimated bounds of every wire, as
// the spatial index builds them, against a plain box over their points.
//
// Two sets of courses (the benchmarks' argument): 0, the presented courses
// of scope [b1] with the crossings the drawing's hop query finds, exactly
// what the scene's routes pass draws; 1, L-shaped courses from each wire's
// start anchor along its row and then down its end's column, where every
// wire jumps once, in the middle of its horizontal leg when that leg is long
// enough (a harder frame: the presented grid has few crossings).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/route_geometry.hpp"
#include "editor/model/style.hpp"
#include "editor/model/wire.hpp"
#include "editor/render/bounds.hpp"
#include "editor/render/path.hpp"
#include "editor/render/route.hpp"
#include "editor/widget/spatial.hpp"
#include "paint/record.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

#include "bench/allocation_count.hpp"
#include "bench/call_capture.hpp"

using bench_support::allocations;

namespace {

namespace doc = tavrendol::doc;
namespace editor = tavrendol::editor;
namespace geom = tavrendol::geom;
namespace paint = tavrendol::paint;
using editor::model::Crossing;
using editor::model::RouteGeometry;
using editor::render::LabelFilter;
using editor::render::RouteMode;
using editor::model::Wire;
using geom::GridPoint;
using geom::Pos2;

constexpr doc::BlockId SCOPE{1};

// Where a wire attaches to a pin, in grid units: the outer end of a block
// pin's stub, or the outer end of a port's.
GridPoint anchor_of(const doc::Document& d, const doc::Pin& pin) {
  if (pin.owner == SCOPE) {
    const geom::GridRect& r = pin.rect;
    bool faces_right = static_cast<int>(pin.slot.side) == static_cast<int>(pin.flip_lr);
    std::int32_t x = faces_right ? r.top_left.x + static_cast<std::int32_t>(r.size.w) + 1 : r.top_left.x - 1;
    return {x, r.top_left.y + 1};
  }
  const geom::GridRect& r = d.block(pin.owner)->rect;
  std::int32_t y = r.top_left.y + 2 + 3 * static_cast<std::int32_t>(pin.slot.offset);
  if (pin.slot.side == doc::PinSide::West) return {r.top_left.x - 1, y};
  return {r.top_left.x + static_cast<std::int32_t>(r.size.w) + 1, y};
}

struct Scene {
  paint::Theme theme = paint::Theme::from_embedded();
  tavrendol::text::Shaper shaper{paint::FaceIndex::Roboto};
  paint::SharedEasing easing = std::make_shared<paint::Cell<paint::Easing>>();
  std::vector<Wire> wires;
  std::vector<RouteGeometry> geometries;
  std::vector<std::vector<Crossing>> crossings;
  std::vector<std::vector<Pos2>> points;  // each course's points, for the plain box

  explicit Scene(bool presented) {
    const doc::Document d = doc::fixtures::build_scale(50);
    if (presented) {
      present(d);
    } else {
      l_shapes(d);
    }
    for (const RouteGeometry& g : geometries) points.push_back(g.points());
  }

  // What the scene's routes pass draws: the presentation's courses and the
  // drawing's hops, route by route in the scope's order.
  void present(const doc::Document& d) {
    doc::DocIndex index = doc::DocIndex::of(d);
    editor::present::Presentation presentation;
    editor::present::Gesture gesture;
    editor::widget::CachedIndex cache;
    const std::vector<doc::BlockId> scope{SCOPE};
    cache.get(index, d, scope, presentation);
    const auto drawing =
        editor::drawing::Drawing::make_indexed(d, index, scope, *cache.index, presentation, gesture);
    const std::vector<doc::RouteId> routes = drawing.scope_route_ids();
    const editor::drawing::Hops hops = drawing.hops(routes);
    for (doc::RouteId route : routes) {
      const std::optional<Wire> wire = drawing.find_wire(route);
      if (!wire) continue;
      const auto hops_of = hops.of(route);
      const auto course = drawing.course(route, {hops_of.begin(), hops_of.end()});
      if (!course) continue;
      wires.push_back(*wire);
      geometries.push_back(*course->geometry);
      crossings.push_back(course->crossings);
    }
  }

  void l_shapes(const doc::Document& d) {
    // The grid numbers its routes 1, 2, … in wiring order.
    for (std::uint32_t k = 1;; ++k) {
      const std::shared_ptr<const doc::Route>* found = d.routes().get(doc::RouteId{k});
      if (found == nullptr) break;
      const std::shared_ptr<const doc::Route>& route = *found;
      if (route->owner != SCOPE) continue;
      GridPoint a = anchor_of(d, *d.pin(route->from));
      GridPoint b = anchor_of(d, *d.pin(route->to));
      GridPoint corner{b.x, a.y};
      RouteGeometry g;
      g.start = a;
      g.end = b;
      if (corner != a) g.edges.push({a, corner});
      if (corner != b) g.edges.push({corner, b});
      geometries.push_back(std::move(g));
      wires.push_back(Wire{.labels = {}, .route = route});
      std::vector<Crossing> hops;
      std::int32_t run = corner.x - a.x;
      if (std::abs(run) >= 4) hops.push_back(Crossing{.at = {a.x + run / 2, a.y}, .vertical = false});
      crossings.push_back(std::move(hops));
    }
  }

  paint::Recording frame() {
    return paint::Recording(shaper, paint::Vantage{{12.0f, -30.0f}, 1.5f}, Pos2{0.0f, 40.0f},
                                    theme.palette, paint::Tick{}, easing, std::nullopt);
  }
};

Scene& scene(const benchmark::State& state) {
  if (state.range(0) == 0) {
    static Scene presented(true);
    return presented;
  }
  static Scene l_shaped(false);
  return l_shaped;
}

void draw_all(Scene& s, paint::Renderer& r) {
  editor::model::Style style{s.theme, r, 1.0f};
  for (std::size_t i = 0; i < s.wires.size(); ++i) {
    editor::render::render_route(style, s.wires[i], s.geometries[i], s.crossings[i],
                                        RouteMode{editor::render::route_mode::Normal{}},
                                        LabelFilter{editor::render::label_filter::All{}});
  }
}

// The points render_route draws for every wire of the scope, the room a
// frame's recording takes from the frame before.
std::size_t drawn_points(Scene& s) {
  bench_support::CallCapture captured;
  draw_all(s, captured);
  std::size_t n = 0;
  for (const bench_support::call::Call& call : captured.calls) {
    if (const auto* line = std::get_if<bench_support::call::Line>(&call)) n += line->points.size();
  }
  return n;
}

// render_route of every wire of the scope into a fresh recording with the
// room of the previous frame, as the kernel's frame gives it.
void BM_RenderRoutes(benchmark::State& state) {
  Scene& s = scene(state);
  const std::size_t points = drawn_points(s);
  for (auto _ : state) {
    paint::Recording r = s.frame();
    r.reserve(s.wires.size(), points);
    draw_all(s, r);
    benchmark::DoNotOptimize(r.ops().data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.wires.size()));
  std::size_t hops = 0;
  std::size_t course_points = 0;
  for (std::size_t i = 0; i < s.wires.size(); ++i) {
    hops += s.crossings[i].size();
    course_points += s.points[i].size();
  }
  state.counters["routes"] = static_cast<double>(s.wires.size());
  state.counters["hops"] = static_cast<double>(hops);
  state.counters["course_points"] = static_cast<double>(course_points);
  state.counters["drawn_points"] = static_cast<double>(points);
}
BENCHMARK(BM_RenderRoutes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same without room for the points: the first frame, whose point list
// grows as it goes.
void BM_RenderRoutesGrowingPoints(benchmark::State& state) {
  Scene& s = scene(state);
  for (auto _ : state) {
    paint::Recording r = s.frame();
    r.reserve(s.wires.size());
    draw_all(s, r);
    benchmark::DoNotOptimize(r.ops().data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.wires.size()));
}
BENCHMARK(BM_RenderRoutesGrowingPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same calls, captured once, replayed into a fresh recording: each
// polyline's points are copied into the list the recording takes over.
void BM_ReplayRouteCalls(benchmark::State& state) {
  Scene& s = scene(state);
  bench_support::CallCapture captured;
  draw_all(s, captured);
  std::vector<bench_support::call::Line> lines;
  for (bench_support::call::Call& call : captured.calls) {
    if (auto* line = std::get_if<bench_support::call::Line>(&call)) lines.push_back(std::move(*line));
  }
  if (lines.size() != captured.calls.size()) return state.SkipWithError("the routes pass drew more than polylines");
  const std::size_t points = drawn_points(s);
  for (auto _ : state) {
    paint::Recording r = s.frame();
    r.reserve(lines.size(), points);
    for (const bench_support::call::Line& call : lines) r.line(call.points, call.stroke);
    benchmark::DoNotOptimize(r.ops().data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.wires.size()));
}
BENCHMARK(BM_ReplayRouteCalls)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Allocations of the routes pass per route, once the display list has its
// room and the scratch buffers have grown.
void BM_RenderRouteAllocations(benchmark::State& state) {
  Scene& s = scene(state);
  const std::size_t points = drawn_points(s);
  double per_route = 0.0;
  for (auto _ : state) {
    paint::Recording warm = s.frame();
    warm.reserve(s.wires.size(), points);
    draw_all(s, warm);
    paint::Recording r = s.frame();
    r.reserve(s.wires.size(), points);
    std::size_t before = allocations;
    draw_all(s, r);
    per_route = static_cast<double>(allocations - before) / static_cast<double>(s.wires.size());
  }
  state.counters["allocations_per_route"] = per_route;
}
BENCHMARK(BM_RenderRouteAllocations)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// route_bounds of every wire of the scope.
void BM_RouteBounds(benchmark::State& state) {
  Scene& s = scene(state);
  for (auto _ : state) {
    for (std::size_t i = 0; i < s.wires.size(); ++i) {
      geom::Rect r = editor::render::route_bounds(s.wires[i], s.geometries[i]);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.wires.size()));
}
BENCHMARK(BM_RouteBounds)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A plain box over each wire's points, grown by the margin.
void BM_PlainPointBox(benchmark::State& state) {
  Scene& s = scene(state);
  constexpr float INF = std::numeric_limits<float>::infinity();
  for (auto _ : state) {
    for (const std::vector<Pos2>& pts : s.points) {
      geom::Rect r{{INF, INF}, {-INF, -INF}};
      for (Pos2 p : pts) {
        r.min.x = std::fmin(r.min.x, p.x);
        r.min.y = std::fmin(r.min.y, p.y);
        r.max.x = std::fmax(r.max.x, p.x);
        r.max.y = std::fmax(r.max.y, p.y);
      }
      r = {{r.min.x - 30.0f, r.min.y - 30.0f}, {r.max.x + 30.0f, r.max.y + 30.0f}};
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.points.size()));
}
BENCHMARK(BM_PlainPointBox)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The breakdown of the routes pass: building each wire's drawn polyline
// alone, against copying its course's points into a fresh list.
void BM_PolylineWithHops(benchmark::State& state) {
  Scene& s = scene(state);
  for (auto _ : state) {
    for (std::size_t i = 0; i < s.points.size(); ++i) {
      std::vector<Pos2> drawn = editor::render::polyline_with_hops(s.points[i], s.crossings[i]);
      benchmark::DoNotOptimize(drawn.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.points.size()));
}
BENCHMARK(BM_PolylineWithHops)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CopyCoursePoints(benchmark::State& state) {
  Scene& s = scene(state);
  for (auto _ : state) {
    for (const std::vector<Pos2>& pts : s.points) {
      std::vector<Pos2> copy(pts);
      benchmark::DoNotOptimize(copy.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.points.size()));
}
BENCHMARK(BM_CopyCoursePoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
