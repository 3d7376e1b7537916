// One PDF page written from the SVG of the driver's 50 × 50 grid: reading the
// SVG, drawing it through the bridge, Flate and serialisation, beside the
// floor of the same work: pugixml's parse of that SVG plus zlib's deflate of
// the page's content stream at the same level.
//
// The SVG is the export's own, of the grid's top level.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <pugixml.hpp>

#include <string>

#include "bench/allocation_count.hpp"
#include "export/pdf/bridge.hpp"
#include "export/pdf/document.hpp"
#include "export/pdf/svg_parse.hpp"
#include "export/svg/level.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/present/presentation.hpp"
#include "paint/theme.hpp"
#include "paint/font.hpp"
#include "text/shaper.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::export_::pdf;

// The SVG export of the driver's grid (build_scale(50), scope [b1]: 2 500
// adders, 7 550 wires), made once.
const std::string& grid_svg() {
  static const std::string svg = [] {
    tavrendol::text::Shaper shaper(tavrendol::paint::FaceIndex::Roboto);
    const tavrendol::paint::Theme theme = tavrendol::paint::Theme::from_embedded();
    const tavrendol::doc::Document head = tavrendol::doc::fixtures::build_scale(50);
    const tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(head);
    tavrendol::editor::present::Presentation presentation;
    const tavrendol::doc::BlockId scope[1]{tavrendol::doc::BlockId{1}};
    return tavrendol::export_::svg::render_svg(theme, shaper, head, index, scope, presentation);
  }();
  return svg;
}

// The page as the PDF export makes it: background, the drawing scaled into
// the margins, Flate, serialisation.
void draw_page(PdfSurface& surface, const RenderTree& tree, float scale) {
  surface.set_fill(Rgb{1, 1, 1});
  surface.rect(0, 0, surface.width(), surface.height());
  surface.fill();
  surface.push_transform(Transform{scale, 0, 0, scale, 36, 36});
  if (!draw_render_tree(surface, tree, tree.width, tree.height)) std::abort();
  surface.pop_transform();
}

float scale_of(const RenderTree& tree) { return std::min(0.75f, 14328.0f / tree.width); }
float width_of(const RenderTree& tree) { return 72.0f + scale_of(tree) * tree.width; }
float height_of(const RenderTree& tree) { return 108.0f + 67.0f + scale_of(tree) * tree.height; }

std::vector<std::uint8_t> page_of(const std::string& svg) {
  auto tree = parse_svg(svg);
  if (!tree) std::abort();
  PdfDocument xml;
  PdfPage page = *xml.start_page(width_of(*tree), height_of(*tree));
  draw_page(page.surface, *tree, scale_of(*tree));
  xml.finish_page(std::move(page));
  xml.set_metadata(Metadata{"scale_50x50", "tavrendol-export", "scale_50x50", {}, std::nullopt});
  auto bytes = xml.serialise();
  if (!bytes) std::abort();
  return std::move(*bytes);
}

// The page's whole content stream as text, for the floor to compress.
std::string content_of(const std::string& svg) {
  const RenderTree tree = *parse_svg(svg);
  PdfSurface surface(width_of(tree), height_of(tree));
  draw_page(surface, tree, scale_of(tree));
  surface.finish();
  return surface.content();
}

void BM_PdfPageFromSvg(benchmark::State& state) {
  const std::string& svg = grid_svg();
  std::size_t size = 0, allocated = 0;
  for (auto _ : state) {
    const std::size_t before = bench_support::allocations;
    auto bytes = page_of(svg);
    allocated = bench_support::allocations - before;
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["svg_bytes"] = static_cast<double>(svg.size());
  state.counters["pdf_bytes"] = static_cast<double>(size);
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_PdfPageFromSvg)->Unit(benchmark::kMillisecond);

// The three stages of the page on their own: reading the SVG, drawing the
// tree onto a surface, and serialising the finished page.
void BM_StageParse(benchmark::State& state) {
  const std::string& svg = grid_svg();
  for (auto _ : state) {
    auto tree = parse_svg(svg);
    benchmark::DoNotOptimize(tree->items.data());
  }
}
BENCHMARK(BM_StageParse)->Unit(benchmark::kMillisecond);

void BM_StageDraw(benchmark::State& state) {
  const RenderTree tree = *parse_svg(grid_svg());
  for (auto _ : state) {
    PdfSurface surface(1000, 1000);
    if (!draw_render_tree(surface, tree, tree.width, tree.height)) std::abort();
    benchmark::DoNotOptimize(surface.content().data());
  }
}
BENCHMARK(BM_StageDraw)->Unit(benchmark::kMillisecond);

void BM_StageSerialise(benchmark::State& state) {
  const RenderTree tree = *parse_svg(grid_svg());
  PdfDocument xml;
  PdfPage page = *xml.start_page(1000, 1000);
  if (!draw_render_tree(page.surface, tree, tree.width, tree.height)) std::abort();
  xml.finish_page(std::move(page));
  for (auto _ : state) {
    auto bytes = xml.serialise();
    benchmark::DoNotOptimize(bytes->data());
  }
}
BENCHMARK(BM_StageSerialise)->Unit(benchmark::kMillisecond);

void BM_FloorParseAndDeflate(benchmark::State& state) {
  const std::string& svg = grid_svg();
  const std::string content = content_of(svg);
  std::string packed(compressBound(static_cast<uLong>(content.size())), '\0');
  for (auto _ : state) {
    pugi::xml_document xml;
    const pugi::xml_parse_result parsed =
        xml.load_buffer(svg.data(), svg.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) std::abort();
    uLongf length = static_cast<uLongf>(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(content.data()),
              static_cast<uLong>(content.size()), 6);
    benchmark::DoNotOptimize(length);
  }
  state.counters["content_bytes"] = static_cast<double>(content.size());
}
BENCHMARK(BM_FloorParseAndDeflate)->Unit(benchmark::kMillisecond);

}  // namespace
