// The PDF export of the driver's 50 × 50 grid (one page: 2 500 adders and
// 7 550 wires) beside the SVG export of that same page, and the export's
// stages on their own: rendering the scope to SVG, reading the SVG back,
// drawing it onto the page and serialising the file.
//
// Every run starts from a fresh presentation, as each page of the export
// does.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/allocation_count.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/present/presentation.hpp"
#include "export/pdf/bridge.hpp"
#include "export/pdf/document.hpp"
#include "export/pdf/export.hpp"
#include "export/pdf/svg_parse.hpp"
#include "export/svg/level.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::export_::pdf;
using doc::id::BlockId;

struct Grid {
  doc::document::Document head = doc::fixtures::scale::build_scale(50);
  doc::document::DocIndex index = doc::document::DocIndex::of(head);
  text::shaper::Shaper shaper{paint::font::FaceIndex::Roboto};
  paint::theme::Theme theme = paint::theme::Theme::from_embedded();
  const std::vector<BlockId> scope{BlockId{1}};

  editor::title_block::TitleBlock title_block() const {
    return {"scale_50x50", "driver", std::string("2026-12-12"), std::nullopt, 1};
  }
  PdfRequest request() { return PdfRequest{title_block(), std::nullopt, index.view(head), theme, shaper, 0}; }
};

Grid& grid() {
  static Grid g;
  return g;
}

void BM_ExportPdfGrid(benchmark::State& state) {
  Grid& g = grid();
  std::size_t size = 0, allocated = 0;
  for (auto _ : state) {
    const std::size_t before = bench_support::allocations;
    auto bytes = export_pdf(g.request());
    if (!bytes) std::abort();
    allocated = bench_support::allocations - before;
    size = bytes->size();
    benchmark::DoNotOptimize(bytes->data());
  }
  state.counters["pdf_bytes"] = static_cast<double>(size);
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_ExportPdfGrid)->Unit(benchmark::kMillisecond);

// The peer: the SVG export of the same scope.
void BM_RenderSvgGrid(benchmark::State& state) {
  Grid& g = grid();
  std::size_t size = 0;
  for (auto _ : state) {
    editor::presentation::Presentation presentation;
    const std::string svg = export_::svg::render_svg(g.theme, g.shaper, g.head, g.index, g.scope, presentation);
    size = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["svg_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_RenderSvgGrid)->Unit(benchmark::kMillisecond);

// The stages of the page.
const export_::svg::RenderedLevel& grid_level() {
  static const export_::svg::RenderedLevel level = [] {
    Grid& g = grid();
    editor::presentation::Presentation presentation;
    return export_::svg::render_level(g.theme, g.shaper, g.head, g.index, g.scope, presentation);
  }();
  return level;
}

void BM_StageRender(benchmark::State& state) {
  Grid& g = grid();
  for (auto _ : state) {
    editor::presentation::Presentation presentation;
    auto level = export_::svg::render_level(g.theme, g.shaper, g.head, g.index, g.scope, presentation);
    benchmark::DoNotOptimize(level.svg.data());
  }
}
BENCHMARK(BM_StageRender)->Unit(benchmark::kMillisecond);

void BM_StageParse(benchmark::State& state) {
  const std::string& svg = grid_level().svg;
  for (auto _ : state) {
    auto tree = parse_svg(svg);
    if (!tree) std::abort();
    benchmark::DoNotOptimize(tree->items.data());
  }
}
BENCHMARK(BM_StageParse)->Unit(benchmark::kMillisecond);

// Onto a page surface that compresses as it is drawn, as the export's do.
void BM_StageBridge(benchmark::State& state) {
  const RenderTree tree = *parse_svg(grid_level().svg);
  const PageLayout layout = PageLayout::of(grid_level().extent, 67.0f);
  for (auto _ : state) {
    PdfDocument document{EXPORT_SETTINGS};
    PdfPage page = *document.start_page(layout.width, layout.height);
    page.surface.push_transform(Transform{layout.scale, 0, 0, layout.scale, layout.origin.x, layout.origin.y});
    if (!draw_render_tree(page.surface, tree, tree.width, tree.height)) std::abort();
    page.surface.pop_transform();
    page.surface.finish();
    benchmark::DoNotOptimize(page.surface.compressed().data());
  }
}
BENCHMARK(BM_StageBridge)->Unit(benchmark::kMillisecond);

void BM_StageSerialise(benchmark::State& state) {
  const RenderTree tree = *parse_svg(grid_level().svg);
  const PageLayout layout = PageLayout::of(grid_level().extent, 67.0f);
  PdfDocument document{EXPORT_SETTINGS};
  PdfPage page = *document.start_page(layout.width, layout.height);
  if (!draw_render_tree(page.surface, tree, tree.width, tree.height)) std::abort();
  document.finish_page(std::move(page));
  for (auto _ : state) {
    auto bytes = document.serialise();
    benchmark::DoNotOptimize(bytes->data());
  }
}
BENCHMARK(BM_StageSerialise)->Unit(benchmark::kMillisecond);

}  // namespace
