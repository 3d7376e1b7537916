// What a frame of the headless driver's 50 × 50 grid reads of shape and route
// geometry, each beside the same work done straight on the records or on a
// plain vector of edges: every adder pin's wire anchor (10 000), and the
// polyline and the distance along the course of 7 550 L-shaped courses.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/route_geometry.hpp"
#include "editor/model/units.hpp"

namespace {

using namespace tavrendol;
using tavrendol::doc::DocIndex;
using tavrendol::doc::Document;
using tavrendol::doc::BlockId;
using tavrendol::doc::PinSide;
using tavrendol::editor::model::RouteEdge;
using tavrendol::editor::model::RouteGeometry;
using tavrendol::editor::model::BlockShape;
using tavrendol::geom::GridPoint;
using tavrendol::geom::Pos2;

struct Grid {
  Document document = tavrendol::doc::fixtures::build_scale(50);
  DocIndex index = DocIndex::of(document);
  std::vector<BlockId> adders;

  Grid() {
    for (BlockId id : index.scope(document.top())->blocks) adders.push_back(id);
  }
};

const Grid& grid() {
  static const Grid g;
  return g;
}

// Anchors straight from the records: the stored rectangle, the pin's side
// and slot.
void BM_PinAnchorsFromRecords(benchmark::State& state) {
  const Grid& g = grid();
  std::size_t anchors = 0;
  for (auto _ : state) {
    float sum = 0.0f;
    anchors = 0;
    for (BlockId id : g.adders) {
      const tavrendol::doc::Block* block = g.document.block(id);
      const tavrendol::geom::Rect r = tavrendol::editor::model::to_canvas(block->rect);
      for (tavrendol::doc::PinId pid : g.index.scope(id)->pins) {
        const tavrendol::doc::Pin* pin = g.document.pin(pid);
        if (pin == nullptr) continue;
        const float x = pin->slot.side == PinSide::East ? r.max.x + 15.0f : r.min.x - 15.0f;
        const float y = tavrendol::editor::model::pin_line(r.min.y, pin->slot.offset);
        sum += x + y;
        ++anchors;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["anchors"] = static_cast<double>(anchors);
}
BENCHMARK(BM_PinAnchorsFromRecords)->Unit(benchmark::kMicrosecond);

// The same anchors as the scene and the router read them: a BlockShape made
// per block (its pin list and child flag as the drawing fills them), then
// anchor_point_with_rect on its own rectangle.
void BM_PinAnchorsThroughBlockShape(benchmark::State& state) {
  const Grid& g = grid();
  std::size_t anchors = 0;
  for (auto _ : state) {
    float sum = 0.0f;
    anchors = 0;
    for (BlockId id : g.adders) {
      const tavrendol::doc::BlockIndex* scope = g.index.scope(id);
      BlockShape shape{g.document.block(id), {}, false};
      shape.pins.reserve(scope->pins.size());
      for (tavrendol::doc::PinId pid : scope->pins) {
        if (const tavrendol::doc::Pin* pin = g.document.pin(pid)) shape.pins.push_back({pid, pin});
      }
      for (BlockId child : scope->blocks) {
        if (g.document.block(child) != nullptr) {
          shape.has_children = true;
          break;
        }
      }
      const tavrendol::geom::Rect r = shape.rect();
      for (const tavrendol::editor::model::BlockPin& entry : shape.pins) {
        const std::optional<Pos2> a = shape.anchor_point_with_rect(r, entry.id);
        sum += a->x + a->y;
        ++anchors;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["anchors"] = static_cast<double>(anchors);
}
BENCHMARK(BM_PinAnchorsThroughBlockShape)->Unit(benchmark::kMicrosecond);

// A pin's anchor in grid units: one outside its owner's edge, on its row.
GridPoint anchor_of(const Document& document, tavrendol::doc::PinId id) {
  const tavrendol::doc::Pin* pin = document.pin(id);
  const tavrendol::doc::Block* owner = document.block(pin->owner);
  const tavrendol::geom::GridRect& r = owner->rect;
  const std::int32_t x = pin->slot.side == PinSide::East ? r.top_left.x + static_cast<std::int32_t>(r.size.w) + 1
                                                         : r.top_left.x - 1;
  return {x, r.top_left.y + 2 + 3 * static_cast<std::int32_t>(pin->slot.offset)};
}

// The same course on a plain vector of edges, queried by the same loops.
struct PlainCourse {
  GridPoint start;
  GridPoint end;
  std::vector<RouteEdge> edges;

  std::vector<Pos2> points() const {
    std::vector<Pos2> out;
    out.reserve(edges.size() + 1);
    out.push_back(tavrendol::editor::model::to_canvas(start));
    for (const RouteEdge& e : edges) out.push_back(tavrendol::editor::model::to_canvas(e.to));
    return out;
  }
  tavrendol::doc::FracVal distance_along(Pos2 p) const {
    if (edges.empty()) return {};
    float best = std::numeric_limits<float>::infinity();
    float result = 0.0f;
    float sum = 0.0f;
    for (const RouteEdge& e : edges) {
      const tavrendol::editor::model::EdgeDistance d = tavrendol::editor::model::distance(e, p);
      if (d.distance < best) {
        result = d.along + sum;
        best = d.distance;
      }
      sum = sum + e.length();
    }
    return tavrendol::doc::FracVal::from_canvas(static_cast<double>(result));
  }
};

struct Courses {
  std::vector<RouteGeometry> geometries;
  std::vector<PlainCourse> plain;
  std::vector<Pos2> probes;  // a point beside each course's second edge

  Courses() {
    const Grid& g = grid();
    for (const auto& [id, route] : g.document.routes()) {
      const GridPoint a = anchor_of(g.document, route->from);
      const GridPoint b = anchor_of(g.document, route->to);
      const GridPoint corner{b.x, a.y};
      RouteGeometry geometry;
      geometry.start = a;
      geometry.end = b;
      geometry.edges.push(RouteEdge{a, corner});
      geometry.edges.push(RouteEdge{corner, b});
      geometries.push_back(geometry);
      plain.push_back(PlainCourse{a, b, {RouteEdge{a, corner}, RouteEdge{corner, b}}});
      probes.push_back({tavrendol::editor::model::to_canvas(b.x) + 3.0f, tavrendol::editor::model::to_canvas(a.y + b.y) / 2.0f});
    }
  }
};

const Courses& courses() {
  static const Courses c;
  return c;
}

void BM_CoursesOverEdgeVector(benchmark::State& state) {
  const Courses& c = courses();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < c.plain.size(); ++i) {
      const std::vector<Pos2> points = c.plain[i].points();
      sum += static_cast<std::int64_t>(points.size()) + c.plain[i].distance_along(c.probes[i]).raw;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["courses"] = static_cast<double>(c.plain.size());
}
BENCHMARK(BM_CoursesOverEdgeVector)->Unit(benchmark::kMicrosecond);

void BM_CoursesOverRouteGeometry(benchmark::State& state) {
  const Courses& c = courses();
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < c.geometries.size(); ++i) {
      const std::vector<Pos2> points = c.geometries[i].points();
      sum += static_cast<std::int64_t>(points.size()) + c.geometries[i].distance_along(c.probes[i]).raw;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["courses"] = static_cast<double>(c.geometries.size());
}
BENCHMARK(BM_CoursesOverRouteGeometry)->Unit(benchmark::kMicrosecond);

}  // namespace
