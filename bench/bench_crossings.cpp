// The crossings that every frame of the headless driver's 50 × 50 grid asks
// for: route_hops over the courses of all 7 550 wires, beside an all-pairs
// test of every horizontal segment against every vertical one that finds the
// same crossings and hands them out by the same rule.
//
// Three sets of courses: the search-free rebuilds between the wires' anchors
// (one elbow per wire, as a drag draws them), which line up on the anchor
// columns and touch without crossing; the courses the router lays through
// the whole scope's lattice, wire after wire; and the settled courses the
// presentation keeps for scope [b1], what every frame draws.
//
// Then small documents whose wires bundle, opened and drawn through the
// kernel: `count` wires between the same two pins, and `count` blocks each
// wired to every other one, where many wires meet at the same points. The
// largest sizes (10 000 wires, 100 blocks) run only in a full run
// (TAVRENDOL_BENCH_FULL set).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/fatal.hpp"
#include "bench/opened_text.hpp"
#include "bench/smoke.hpp"
#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/render/crossings.hpp"
#include "editor/widget/auto_route.hpp"
#include "editor/widget/reconstruct.hpp"
#include "editor/widget/spatial.hpp"
#include "editor/widget/waypoint_router.hpp"
#include "router/router.hpp"

namespace {

using namespace tavrendol;
using tavrendol::doc::DocIndex;
using tavrendol::doc::Document;
using tavrendol::editor::model::Crossing;
using tavrendol::editor::model::RouteGeometry;
using tavrendol::editor::render::CrossingSite;
using tavrendol::editor::render::RouteCourse;
using tavrendol::editor::render::WireSegment;
using Hops = std::vector<std::vector<Crossing>>;

// A pin's anchor on the lattice: beside its block's side for an adder pin,
// the middle of its rectangle for a port of the scope.
tavrendol::router::Point anchor_of(const Document& document, const DocIndex& index, tavrendol::doc::PinId id) {
  const tavrendol::doc::Pin* pin = document.pin(id);
  if (pin->owner == document.top()) {
    const tavrendol::geom::GridRect& r = pin->rect;
    return {r.top_left.x + static_cast<std::int32_t>(r.size.w / 2), r.top_left.y + static_cast<std::int32_t>(r.size.h / 2)};
  }
  tavrendol::editor::model::BlockShape shape{document.block(pin->owner), {}, false};
  for (tavrendol::doc::PinId pid : index.scope(pin->owner)->pins) {
    if (const tavrendol::doc::Pin* p = document.pin(pid)) shape.pins.push_back({pid, p});
  }
  const std::optional<tavrendol::geom::Pos2> a = shape.anchor_point_with_rect(shape.rect(), id);
  return {tavrendol::router::to_lattice(a->x), tavrendol::router::to_lattice(a->y)};
}

struct Grid {
  std::vector<RouteCourse> direct;
  std::vector<RouteCourse> routed;
  std::vector<RouteCourse> settled;

  Grid() {
    const Document document = tavrendol::doc::fixtures::build_scale(50);
    DocIndex index = DocIndex::of(document);
    std::vector<tavrendol::editor::widget::Endpoints> ends;
    tavrendol::router::ChannelLatticeBuilder builder(tavrendol::router::WHOLE_SCOPE_REGION);
    for (tavrendol::doc::BlockId id : index.scope(document.top())->blocks) {
      const tavrendol::geom::GridRect& r = document.block(id)->rect;
      builder.add_block(static_cast<float>(r.top_left.x) * 15.0f, static_cast<float>(r.top_left.y) * 15.0f,
                        static_cast<float>(r.top_left.x + static_cast<std::int32_t>(r.size.w)) * 15.0f,
                        static_cast<float>(r.top_left.y + static_cast<std::int32_t>(r.size.h)) * 15.0f);
    }
    for (const auto& [id, route] : document.routes()) {
      ends.push_back({anchor_of(document, index, route->from), anchor_of(document, index, route->to)});
      builder.endpoints.push_back(ends.back().from);
      builder.endpoints.push_back(ends.back().to);
    }
    tavrendol::router::ClosedRouter lattice = std::move(builder).build_closed();
    std::size_t k = 0;
    for (const auto& [id, route] : document.routes()) {
      auto geometry = std::make_shared<RouteGeometry>();
      tavrendol::editor::widget::reconstruct_corners_direct({}, *geometry, ends[k]);
      direct.emplace_back(id, std::move(geometry));
      const tavrendol::editor::widget::RouteRequest request{{}, {}, ends[k].from, ends[k].to, false};
      routed.emplace_back(id, std::make_shared<RouteGeometry>(
                                  tavrendol::editor::widget::geometry_from_points(request.route(lattice).points)));
      ++k;
    }
    present(document, index);
  }

  // The presentation's courses of the scope, in the scope's route order.
  void present(const Document& document, DocIndex& index) {
    tavrendol::editor::present::Presentation presentation;
    tavrendol::editor::present::Gesture gesture;
    tavrendol::editor::widget::CachedIndex cache;
    const std::vector<tavrendol::doc::BlockId> scope{document.top()};
    cache.get(index, document, scope, presentation);
    const auto drawing =
        tavrendol::editor::drawing::Drawing::make_indexed(document, index, scope, *cache.index, presentation, gesture);
    for (tavrendol::doc::RouteId route : drawing.scope_route_ids()) {
      if (const auto course = drawing.course(route, {})) settled.emplace_back(route, course->geometry);
    }
  }
};
const Grid& grid() {
  static const Grid g;
  return g;
}

// Every horizontal segment against every vertical one, then the same rule at
// every site.
Hops all_pairs(const std::vector<RouteCourse>& routes) {
  std::vector<WireSegment> horizontal;
  std::vector<WireSegment> vertical;
  for (std::size_t k = 0; k < routes.size(); ++k) {
    for (const auto& [id, e] : routes[k].second->edges) {
      if (e.from.y == e.to.y && e.from.x != e.to.x) {
        horizontal.push_back({k, e.from.y, std::min(e.from.x, e.to.x), std::max(e.from.x, e.to.x)});
      } else if (e.from.x == e.to.x && e.from.y != e.to.y) {
        vertical.push_back({k, e.from.x, std::min(e.from.y, e.to.y), std::max(e.from.y, e.to.y)});
      }
    }
  }
  struct Hit {
    std::int32_t x, y;
    std::size_t h, v;
  };
  std::vector<Hit> hits;
  for (const WireSegment& v : vertical) {
    for (const WireSegment& h : horizontal) {
      if (h.route != v.route && h.lo < v.line && v.line < h.hi && v.lo < h.line && h.line < v.hi) {
        hits.push_back({v.line, h.line, h.route, v.route});
      }
    }
  }
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  Hops hops(routes.size());
  CrossingSite site;
  for (std::size_t i = 0; i < hits.size();) {
    site.horizontal.clear();
    site.vertical.clear();
    std::size_t j = i;
    for (; j < hits.size() && hits[j].x == hits[i].x && hits[j].y == hits[i].y; ++j) {
      site.horizontal.push_back(hits[j].h);
      site.vertical.push_back(hits[j].v);
    }
    for (auto* set : {&site.horizontal, &site.vertical}) {
      std::sort(set->begin(), set->end());
      set->erase(std::unique(set->begin(), set->end()), set->end());
    }
    tavrendol::editor::render::assign_hops(hits[i].x, hits[i].y, site, hops);
    i = j;
  }
  return hops;
}

std::size_t count(const Hops& hops) {
  std::size_t n = 0;
  for (const auto& list : hops) n += list.size();
  return n;
}

const std::vector<RouteCourse>& courses_of(const benchmark::State& state) {
  switch (state.range(0)) {
    case 0: return grid().direct;
    case 1: return grid().routed;
    default: return grid().settled;
  }
}

constexpr const char* LABELS[] = {"direct", "routed", "settled"};

void BM_RouteHopsSweep(benchmark::State& state) {
  const std::vector<RouteCourse>& courses = courses_of(state);
  const Hops expected = all_pairs(courses);
  if (tavrendol::editor::render::route_hops(courses) != expected) tavrendol::base::fatal("the sweep and all pairs disagree");
  for (auto _ : state) {
    Hops hops = tavrendol::editor::render::route_hops(courses);
    benchmark::DoNotOptimize(hops.data());
  }
  state.SetLabel(LABELS[state.range(0)]);
  state.counters["routes"] = static_cast<double>(courses.size());
  state.counters["hops"] = static_cast<double>(count(expected));
}
BENCHMARK(BM_RouteHopsSweep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_RouteHopsAllPairs(benchmark::State& state) {
  const std::vector<RouteCourse>& courses = courses_of(state);
  for (auto _ : state) {
    Hops hops = all_pairs(courses);
    benchmark::DoNotOptimize(hops.data());
  }
  state.SetLabel(LABELS[state.range(0)]);
  state.counters["routes"] = static_cast<double>(courses.size());
}
BENCHMARK(BM_RouteHopsAllPairs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// `count` wires through one point, half across and half down: every pair
// of a horizontal and a vertical wire meets there, and the vertical ones hop.
void BM_RouteHopsBundled(benchmark::State& state) {
  std::vector<RouteCourse> courses;
  for (std::int64_t k = 0; k < state.range(0); ++k) {
    auto g = std::make_shared<RouteGeometry>();
    if (k % 2 == 0) {
      g->edges.push(tavrendol::editor::model::RouteEdge{{-10, 0}, {10, 0}});
    } else {
      g->edges.push(tavrendol::editor::model::RouteEdge{{0, -10}, {0, 10}});
    }
    courses.emplace_back(tavrendol::doc::RouteId{static_cast<std::uint32_t>(k + 1)}, std::move(g));
  }
  std::size_t hops = 0;
  for (auto _ : state) {
    Hops found = tavrendol::editor::render::route_hops(courses);
    hops = count(found);
    benchmark::DoNotOptimize(found.data());
  }
  state.counters["hops"] = static_cast<double>(hops);
}
BENCHMARK(BM_RouteHopsBundled)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// --- bundled wires, through the kernel ----------------------------------------

// A pin record: "p<id>":{...} on the west or east side of its block.
std::string pin_record(std::uint32_t id, std::uint32_t owner, bool east) {
  std::string s = "\"p" + std::to_string(id) + "\":{\"owner\":\"b" + std::to_string(owner) + "\",\"name\":\"" +
                  (east ? "y" : "a") + "\"";
  if (east) s += ",\"slot\":{\"side\":\"East\"},\"dir\":\"Output\"";
  return s + "}";
}

std::string route_record(std::uint32_t id, std::uint32_t from, std::uint32_t to) {
  return "\"r" + std::to_string(id) + "\":{\"from\":\"p" + std::to_string(from) + "\",\"to\":\"p" +
         std::to_string(to) + "\"}";
}

// `count` wires from the east pin of one block to the west pin of another.
std::string same_two_pins(std::uint32_t count) {
  std::string s = "{\"version\":3,\"blocks\":{";
  s += bench_support::block_record(1, 0, 0, 8, 4);
  s += ',';
  s += bench_support::block_record(2, 30, 10, 8, 4);
  s += "},\"pins\":{";
  s += pin_record(1, 1, true);
  s += ',';
  s += pin_record(2, 2, false);
  s += "},\"routes\":{";
  for (std::uint32_t i = 1; i <= count; ++i) {
    if (i > 1) s += ',';
    s += route_record(i, 1, 2);
  }
  return s + "}}";
}

// `count` blocks in rows of ten, block i with the west pin 2i and the east
// pin 2i + 1, and a wire from every block's east pin to every other block's
// west pin.
std::string every_block_wired(std::uint32_t count) {
  std::string blocks, pins, routes;
  std::uint32_t route = 0;
  for (std::uint32_t i = 1; i <= count; ++i) {
    if (i > 1) {
      blocks += ',';
      pins += ',';
    }
    blocks += bench_support::block_record(i, (i - 1) % 10 * 20, (i - 1) / 10 * 12, 8, 4);
    pins += pin_record(2 * i, i, false);
    pins += ',';
    pins += pin_record(2 * i + 1, i, true);
    for (std::uint32_t j = 1; j <= count; ++j) {
      if (j == i) continue;
      if (route > 0) routes += ',';
      ++route;
      routes += route_record(route, 2 * i + 1, 2 * j);
    }
  }
  return "{\"version\":3,\"blocks\":{" + blocks + "},\"pins\":{" + pins + "},\"routes\":{" + routes + "}}";
}

void BM_FrameWiresBetweenTwoPins(benchmark::State& state) {
  bench_support::drive_opened(state, same_two_pins(static_cast<std::uint32_t>(state.range(0))), false);
}
BENCHMARK(BM_FrameWiresBetweenTwoPins)->Apply([](auto* b) { bench_support::opened_sizes(b, {100, 1'000}, 10'000); });

void BM_FrameEveryBlockWired(benchmark::State& state) {
  bench_support::drive_opened(state, every_block_wired(static_cast<std::uint32_t>(state.range(0))), false);
}
BENCHMARK(BM_FrameEveryBlockWired)->Apply([](auto* b) { bench_support::opened_sizes(b, {10, 30}, 100); });

}  // namespace
