// What an authoring step costs on the driver's grid (build_scale(50): 2 501
// blocks, 10 100 pins, 7 550 wires): `Gesture::author` of a one-block move,
// which refolds the gesture onto the head and indexes the prediction, beside
// folding and indexing the same commit directly. The difference is the
// gesture's own bookkeeping (narration, the view, the prediction's upkeep).
// And the router's scratch copy of a presentation holding 7 550 route courses,
// beside a deep copy of the same courses.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <unordered_map>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::doc;
using tavrendol::doc::DocIndex;
using tavrendol::doc::Document;

const Document& grid() {
  static const Document d = tavrendol::doc::fixtures::build_scale(50);
  return d;
}

// The first adder moved one grid unit to the right.
OpCodes move_one_block(const Document& head) {
  const tavrendol::doc::BlockId id{2};
  tavrendol::doc::GridRect rect = head.block(id)->rect;
  rect.top_left.x += 1;
  return BlockOp{id, Update<tavrendol::doc::BlockUpdate>{tavrendol::doc::block_update::Rect{rect}}};
}

void BM_GestureAuthorMoveOneBlock(benchmark::State& state) {
  const Document& head = grid();
  const DocIndex index = DocIndex::of(head);
  const OpCodes op = move_one_block(head);
  for (auto _ : state) {
    auto g = tavrendol::editor::present::Gesture::open(tavrendol::editor::edit::Label::verb("move"), false);
    g.author(head, index, "move_shape", [&](const DocIndex::View&, tavrendol::doc::CommitBuilder& b) { b.push(op); });
    benchmark::DoNotOptimize(g.staged);
  }
}
BENCHMARK(BM_GestureAuthorMoveOneBlock)->Unit(benchmark::kMillisecond);

// The same commit folded and the result indexed, with nothing around it.
void BM_FoldAndIndexMoveOneBlock(benchmark::State& state) {
  const Document& head = grid();
  const tavrendol::doc::Commit commit{std::string(), {move_one_block(head)}};
  for (auto _ : state) {
    auto predicted = head.try_apply(commit);
    DocIndex index = DocIndex::of(*predicted);
    benchmark::DoNotOptimize(predicted);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_FoldAndIndexMoveOneBlock)->Unit(benchmark::kMillisecond);

constexpr std::uint32_t ROUTES = 7550;

// A course of three edges, as a wire between two adders has.
tavrendol::editor::model::RouteGeometry course(std::uint32_t i) {
  const auto x = static_cast<std::int32_t>(i % 800);
  tavrendol::editor::model::RouteGeometry g;
  g.start = {x, x + 1};
  g.end = {x + 6, x + 4};
  g.edges.push({{x, x + 1}, {x + 3, x + 1}});
  g.edges.push({{x + 3, x + 1}, {x + 3, x + 4}});
  g.edges.push({{x + 3, x + 4}, {x + 6, x + 4}});
  return g;
}

void BM_PresentationScratch(benchmark::State& state) {
  const Document& head = grid();
  const DocIndex index = DocIndex::of(head);
  tavrendol::editor::present::Presentation p;
  for (std::uint32_t i = 1; i <= ROUTES; ++i) p.route_geometry.set(tavrendol::doc::RouteId{i}, course(i));
  for (auto _ : state) {
    tavrendol::editor::present::Presentation scratch = p.scratch({head, index});
    benchmark::DoNotOptimize(scratch);
  }
  state.counters["routes"] = ROUTES;
}
BENCHMARK(BM_PresentationScratch)->Unit(benchmark::kMicrosecond);

// The scratch copy's first write: its own table of the shared courses.
void BM_PresentationScratchFirstWrite(benchmark::State& state) {
  const Document& head = grid();
  const DocIndex index = DocIndex::of(head);
  tavrendol::editor::present::Presentation p;
  for (std::uint32_t i = 1; i <= ROUTES; ++i) p.route_geometry.set(tavrendol::doc::RouteId{i}, course(i));
  const auto rewritten = std::make_shared<const tavrendol::editor::model::RouteGeometry>(course(0));
  for (auto _ : state) {
    tavrendol::editor::present::Presentation scratch = p.scratch({head, index});
    scratch.route_geometry.set(tavrendol::doc::RouteId{1}, rewritten);
    benchmark::DoNotOptimize(scratch);
  }
}
BENCHMARK(BM_PresentationScratchFirstWrite)->Unit(benchmark::kMicrosecond);

// Every course copied: what a scratch copy would cost without sharing.
void BM_DeepCopyCourses(benchmark::State& state) {
  std::unordered_map<tavrendol::doc::RouteId, tavrendol::editor::model::RouteGeometry> courses;
  for (std::uint32_t i = 1; i <= ROUTES; ++i) courses.emplace(tavrendol::doc::RouteId{i}, course(i));
  for (auto _ : state) {
    auto copy = courses;
    benchmark::DoNotOptimize(copy);
  }
}
BENCHMARK(BM_DeepCopyCourses)->Unit(benchmark::kMicrosecond);

}  // namespace
