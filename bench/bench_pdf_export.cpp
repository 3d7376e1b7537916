// The PDF export of the driver's 50 × 50 grid (one page: 2 500 adders and
// 7 550 wires) beside the SVG export of that same page, the export's stages
// on their own: rendering the scope to SVG, reading the SVG back, drawing it
// onto the page and serialising the file; and a page that draws one picture
// many times.
//
// Every run starts from a fresh presentation, as each page of the export
// does. Both sides run warm: the grid is rendered once before anything is
// timed, so that neither pays for filling the shaper's caches. Page faults
// are counted because first touches of fresh memory are a large part of
// both sides' time on a virtual machine.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/allocation_count.hpp"
#include "bench/smoke.hpp"
#include "bench/thread_time.hpp"
#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/present/presentation.hpp"
#include "export/pdf/bridge.hpp"
#include "export/pdf/document.hpp"
#include "export/pdf/export.hpp"
#include "export/pdf/svg_parse.hpp"
#include "export/svg/budget.hpp"
#include "export/svg/level.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::export_::pdf;
using tavrendol::doc::BlockId;

struct Grid {
  tavrendol::doc::Document head = tavrendol::doc::fixtures::build_scale(50);
  tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(head);
  tavrendol::text::Shaper shaper{tavrendol::paint::FaceIndex::Roboto};
  tavrendol::paint::Theme theme = tavrendol::paint::Theme::from_embedded();
  const std::vector<BlockId> scope{BlockId{1}};

  tavrendol::editor::model::TitleBlock title_block() const {
    return {"scale_50x50", "driver", std::string("2026-12-12"), std::nullopt, 1};
  }
  PdfRequest request() { return PdfRequest{title_block(), std::nullopt, index.view(head), theme, shaper, 0}; }
};

long page_faults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

Grid& grid_unwarmed() {
  static Grid g;
  return g;
}

const tavrendol::export_::svg::RenderedLevel& grid_level();

Grid& grid() {
  grid_level();
  return grid_unwarmed();
}

void BM_ExportPdfGrid(benchmark::State& state) {
  Grid& g = grid();
  std::size_t size = 0, allocated = 0;
  long faults = 0;
  for (auto _ : state) {
    const std::size_t before = bench_support::allocations;
    const long faults_before = page_faults();
    auto bytes = export_pdf(g.request());
    if (!bytes) std::abort();
    faults = page_faults() - faults_before;
    allocated = bench_support::allocations - before;
    size = bytes->size();
    benchmark::DoNotOptimize(bytes->data());
  }
  state.counters["pdf_bytes"] = static_cast<double>(size);
  state.counters["allocations"] = static_cast<double>(allocated);
  state.counters["page_faults"] = static_cast<double>(faults);
}
BENCHMARK(BM_ExportPdfGrid)->Unit(benchmark::kMillisecond);

// The peer: the SVG export of the same scope.
void BM_RenderSvgGrid(benchmark::State& state) {
  Grid& g = grid();
  std::size_t size = 0;
  long faults = 0;
  for (auto _ : state) {
    const long faults_before = page_faults();
    tavrendol::editor::present::Presentation presentation;
    const std::string svg = tavrendol::export_::svg::render_svg(g.theme, g.shaper, g.head, g.index, g.scope, presentation);
    faults = page_faults() - faults_before;
    size = svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.counters["svg_bytes"] = static_cast<double>(size);
  state.counters["page_faults"] = static_cast<double>(faults);
}
BENCHMARK(BM_RenderSvgGrid)->Unit(benchmark::kMillisecond);

// Both exports in turn, so that a shared machine's changing load hits both
// alike; the fastest run of each (thread CPU time) and their ratio.
void BM_PdfOverSvg(benchmark::State& state) {
  Grid& g = grid();
  double pdf = 1e30, svg = 1e30;
  for (auto _ : state) {
    double t = bench_support::thread_cpu_ms();
    {
      tavrendol::editor::present::Presentation presentation;
      const std::string text = tavrendol::export_::svg::render_svg(g.theme, g.shaper, g.head, g.index, g.scope, presentation);
      benchmark::DoNotOptimize(text.data());
    }
    svg = std::min(svg, bench_support::thread_cpu_ms() - t);
    t = bench_support::thread_cpu_ms();
    {
      auto bytes = export_pdf(g.request());
      if (!bytes) std::abort();
      benchmark::DoNotOptimize(bytes->data());
    }
    pdf = std::min(pdf, bench_support::thread_cpu_ms() - t);
  }
  state.counters["svg_ms"] = svg;
  state.counters["pdf_ms"] = pdf;
  state.counters["ratio"] = pdf / svg;
}
BENCHMARK(BM_PdfOverSvg)->Unit(benchmark::kMillisecond)->Iterations(bench_support::counted(5));

// The stages of the page. The export reads and draws in one pass
// (BM_StageReadAndDraw); reading into a whole tree and drawing that tree are
// also timed apart.
const tavrendol::export_::svg::RenderedLevel& grid_level() {
  static const tavrendol::export_::svg::RenderedLevel level = [] {
    Grid& g = grid_unwarmed();
    tavrendol::editor::present::Presentation presentation;
    return tavrendol::export_::svg::render_level(g.theme, g.shaper, g.head, g.index, g.scope, presentation);
  }();
  return level;
}

void BM_StageRender(benchmark::State& state) {
  Grid& g = grid();
  for (auto _ : state) {
    tavrendol::editor::present::Presentation presentation;
    auto level = tavrendol::export_::svg::render_level(g.theme, g.shaper, g.head, g.index, g.scope, presentation);
    benchmark::DoNotOptimize(level.svg.data());
  }
}
BENCHMARK(BM_StageRender)->Unit(benchmark::kMillisecond);

// In place, as the export reads the text it has just rendered.
void BM_StageParse(benchmark::State& state) {
  const std::string& svg = grid_level().svg;
  std::string text = svg;
  for (auto _ : state) {
    state.PauseTiming();
    text.assign(svg);
    state.ResumeTiming();
    auto tree = parse_svg_in_place(text);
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
    benchmark::DoNotOptimize(page.surface.compressed_size());
  }
}
BENCHMARK(BM_StageBridge)->Unit(benchmark::kMillisecond);

// What the export does: the text read in place and drawn item by item as
// it is read, onto a compressing page surface.
void BM_StageReadAndDraw(benchmark::State& state) {
  const std::string& svg = grid_level().svg;
  const PageLayout layout = PageLayout::of(grid_level().extent, 67.0f);
  std::string text = svg;
  for (auto _ : state) {
    state.PauseTiming();
    text.assign(svg);
    state.ResumeTiming();
    auto items = SvgItems::open_in_place(text);
    if (!items) std::abort();
    PdfDocument document{EXPORT_SETTINGS};
    PdfPage page = *document.start_page(layout.width, layout.height);
    page.surface.push_transform(Transform{layout.scale, 0, 0, layout.scale, layout.origin.x, layout.origin.y});
    const float width = items->width(), height = items->height();
    if (!draw_svg_items(page.surface, std::move(*items), width, height)) std::abort();
    page.surface.pop_transform();
    page.surface.finish();
    benchmark::DoNotOptimize(page.surface.compressed_size());
  }
}
BENCHMARK(BM_StageReadAndDraw)->Unit(benchmark::kMillisecond);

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

// One SVG picture of a megabyte drawn by many image records on one page:
// the page's SVG holds every copy, and the export reads the picture once,
// whatever the number of copies. The budget of so small a document lets
// some sixty copies through; the run asks for the cap's, which any
// document of 8 MB has, to show the cost of many.
void BM_ExportPdfRepeatedPicture(benchmark::State& state) {
  std::string picture = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)";
  for (int k = 0; picture.size() < 1'000'000; ++k)
    picture += "<path d=\"M" + std::to_string(k % 97) + ",1 L50,50 L" + std::to_string(k % 89) + ",99 z\"/>";
  picture += "</svg>";
  const tavrendol::doc::Asset asset = tavrendol::doc::Asset::svg(tavrendol::doc::Bytes(picture.begin(), picture.end()));
  tavrendol::doc::Content content;
  content.assets.emplace(asset.hash(), asset);
  const auto copies = static_cast<std::uint32_t>(state.range(0));
  for (std::uint32_t i = 0; i < copies; ++i) {
    tavrendol::doc::Image image;
    image.asset = asset.hash();
    using tavrendol::doc::FracVal;
    image.rect = {{FracVal::from_canvas((i % 20) * 50.0), FracVal::from_canvas((i / 20) * 50.0)},
                  {FracVal::from_canvas(40.0), FracVal::from_canvas(40.0)}};
    content.images.emplace(tavrendol::doc::ImageId{i + 1}, std::make_shared<const tavrendol::doc::Image>(image));
  }
  const tavrendol::doc::Document document(content);
  tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(document);
  Grid& g = grid_unwarmed();
  std::size_t size = 0;
  PdfRequest request{g.title_block(), std::nullopt, index.view(document), g.theme, g.shaper, 0};
  request.limits.bytes = tavrendol::export_::svg::ByteBudget::fixed(tavrendol::export_::svg::MAX_LEVEL_BYTES);
  for (auto _ : state) {
    auto bytes = export_pdf(request);
    if (!bytes) std::abort();
    size = bytes->size();
    benchmark::DoNotOptimize(bytes->data());
  }
  state.counters["pdf_bytes"] = static_cast<double>(size);
}
void repeated_picture_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10);
  if (bench_support::full_run()) b->Arg(100)->Arg(190);
}
BENCHMARK(BM_ExportPdfRepeatedPicture)->Apply(repeated_picture_sizes)->Unit(benchmark::kMillisecond);

}  // namespace
