// One PDF page written from the SVG of the driver's 50 × 50 grid: reading the
// SVG, drawing it through the bridge, Flate and serialisation, beside the
// floor of the same work: pugixml's parse of that SVG plus zlib's deflate of
// the page's content stream at the same level.
//
// The SVG is generated here from the grid's geometry in the form the SVG
// export writes (block rectangles, pin stubs, right-angled wires as
// polylines, every text as one filled outline path per glyph), with the
// fixture's own names and positions.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <pugixml.hpp>

#include <charconv>
#include <string>
#include <unordered_map>
#include <variant>

#include "bench/allocation_count.hpp"
#include "export/pdf/bridge.hpp"
#include "export/pdf/document.hpp"
#include "export/pdf/svg_parse.hpp"
#include "paint/font.hpp"
#include "text/outline.hpp"
#include "text/shaper.hpp"

namespace {

using namespace tavrendol;
using namespace tavrendol::export_::pdf;

constexpr int N = 50;
constexpr float UNIT = 15.0f;  // canvas units per grid step

void num(std::string& out, float v) {
  char buf[48];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  (void)ec;
  out.append(buf, end);
}

class GridSvg {
 public:
  GridSvg() : shaper_(paint::font::FaceIndex::Roboto), outlines_(paint::font::FaceIndex::Roboto) {}

  std::string build() {
    const float side = (16.0f * N + 16.0f) * UNIT;
    out_ = "<svg height=\"";
    num(out_, side + 30.0f);
    out_ += "\" viewBox=\"";
    for (float v : {-12.0f * UNIT - 15.0f, -12.0f * UNIT - 15.0f, side + 30.0f}) {
      num(out_, v);
      out_ += ' ';
    }
    num(out_, side + 30.0f);
    out_ += "\" width=\"";
    num(out_, side + 30.0f);
    out_ += "\" xmlns=\"http://www.w3.org/2000/svg\">";
    out_ += "\n<rect fill=\"#fafafa\" height=\"";
    num(out_, side);
    out_ += "\" rx=\"4\" stroke=\"#5a5a5a\" stroke-width=\"1.5\" width=\"";
    num(out_, side);
    out_ += "\" x=\"-180\" y=\"-180\"/>";
    for (int r = 0; r < N; ++r)
      for (int c = 0; c < N; ++c) block(r, c);
    for (int k = 0; k < N; ++k) {
      container_pin(-9.0f, 16.0f * k, "in_" + std::to_string(k));
      container_pin(16.0f * N - 3.0f, 16.0f * k, "out_" + std::to_string(k));
    }
    wires();
    out_ += "\n</svg>";
    return std::move(out_);
  }

 private:
  void text(float x, float y, std::string_view s, float size, const char* fill) {
    const paint::text::SharedLayout layout = shaper_.layout(s, paint::font::Font::canvas(size), INFINITY);
    const float scale = size / outlines_.metrics().units_per_em;
    for (const paint::text::Row& row : layout->rows) {
      for (const paint::text::Glyph& g : row.glyphs) {
        if (!g.glyph) continue;
        const auto outline = outlines_.outline(*g.glyph);
        if (outline->empty()) continue;
        const float gx = x + g.x + row.x, gy = y + g.y + row.y;
        out_ += "\n<path d=\"";
        bool first = true;
        auto pt = [&](float px, float py) {
          num(out_, px * scale + gx);
          out_ += ',';
          num(out_, gy - py * scale);
        };
        for (const text::outline::PathCmd& cmd : *outline) {
          if (!first) out_ += ' ';
          first = false;
          std::visit(
              [&](const auto& c) {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, text::outline::Move>) {
                  out_ += 'M';
                  pt(c.x, c.y);
                } else if constexpr (std::is_same_v<T, text::outline::Line>) {
                  out_ += 'L';
                  pt(c.x, c.y);
                } else if constexpr (std::is_same_v<T, text::outline::Quad>) {
                  out_ += 'Q';
                  pt(c.x1, c.y1);
                  out_ += ' ';
                  pt(c.x, c.y);
                } else if constexpr (std::is_same_v<T, text::outline::Curve>) {
                  out_ += 'C';
                  pt(c.x1, c.y1);
                  out_ += ' ';
                  pt(c.x2, c.y2);
                  out_ += ' ';
                  pt(c.x, c.y);
                } else {
                  out_ += 'z';
                }
              },
              cmd);
        }
        out_ += "\" fill=\"";
        out_ += fill;
        out_ += "\"/>";
      }
    }
  }

  void rect(float x, float y, float w, float h, const char* fill, const char* stroke, float width) {
    out_ += "\n<rect fill=\"";
    out_ += fill;
    out_ += "\" height=\"";
    num(out_, h);
    out_ += "\" rx=\"3\" stroke=\"";
    out_ += stroke;
    out_ += "\" stroke-width=\"";
    num(out_, width);
    out_ += "\" width=\"";
    num(out_, w);
    out_ += "\" x=\"";
    num(out_, x);
    out_ += "\" y=\"";
    num(out_, y);
    out_ += "\"/>";
  }

  void line(float x1, float y1, float x2, float y2) {
    out_ += "\n<line stroke=\"#404040\" stroke-linecap=\"round\" stroke-width=\"1.5\" x1=\"";
    num(out_, x1);
    out_ += "\" x2=\"";
    num(out_, x2);
    out_ += "\" y1=\"";
    num(out_, y1);
    out_ += "\" y2=\"";
    num(out_, y2);
    out_ += "\"/>";
  }

  void block(int r, int c) {
    const float x = 16.0f * c * UNIT, y = 16.0f * r * UNIT, s = 8.0f * UNIT;
    rect(x, y, s, s, "#ffffff", "#303030", 1.5f);
    text(x + 40.0f, y - 16.0f, "Add", 11.0f, "#606060");
    text(x + 20.0f, y + s + 4.0f, "block_" + std::to_string(r) + "_" + std::to_string(c), 15.0f, "#202020");
    const char* names[] = {"b0", "b1", "s", "c"};
    for (int j = 0; j < 4; ++j) {
      const bool west = j < 2;
      const float py = y + 2.0f * UNIT + 3.0f * UNIT * static_cast<float>(j % 2);
      const float px = west ? x : x + s;
      line(px, py, west ? px - UNIT : px + UNIT, py);
      text(west ? px + 4.0f : px - 14.0f, py - 7.0f, names[j], 11.0f, "#404040");
    }
  }

  void container_pin(float gx, float gy, const std::string& name) {
    rect(gx * UNIT, gy * UNIT, 4.0f * UNIT, 2.0f * UNIT, "#eeeeee", "#303030", 1.0f);
    text(gx * UNIT + 6.0f, gy * UNIT + 6.0f, name, 11.0f, "#404040");
  }

  // Right-angled wires between the pins, 7 550 as in the fixture.
  void wires() {
    auto wire = [&](float x1, float y1, float x2, float y2) {
      const float mid = (x1 + x2) / 2.0f;
      out_ += "\n<polyline fill=\"none\" points=\"";
      for (float v : {x1, y1, mid, y1, mid, y2, x2}) {
        num(out_, v);
        out_ += ' ';
      }
      num(out_, y2);
      out_ += "\" stroke=\"#1060c0\" stroke-linecap=\"round\" stroke-linejoin=\"round\" stroke-width=\"2\"/>";
    };
    auto pin = [&](int r, int c, int j) {
      const float x = 16.0f * c * UNIT + (j < 2 ? -UNIT : 9.0f * UNIT);
      const float y = 16.0f * r * UNIT + 2.0f * UNIT + 3.0f * UNIT * static_cast<float>(j % 2);
      return std::pair{x, y};
    };
    for (int k = 0; k < N; ++k) {
      const float ix = -5.0f * UNIT, iy = 16.0f * k * UNIT + UNIT;
      auto [ax, ay] = pin(k, 0, 0);
      wire(ix, iy, ax, ay);
      auto [bx, by] = pin((k + 1) % N, 0, 1);
      wire(ix, iy, bx, by);
    }
    for (int r = 0; r < N; ++r)
      for (int c = 0; c + 1 < N; ++c) {
        auto [sx, sy] = pin(r, c, 2);
        auto [ax, ay] = pin(r, c + 1, 0);
        auto [bx, by] = pin(r, c + 1, 1);
        wire(sx, sy, ax, ay);
        wire(sx, sy, bx, by);
      }
    for (int r = 0; r < N; ++r) {
      auto [sx, sy] = pin(r, N - 1, 2);
      wire(sx, sy, (16.0f * N - 3.0f) * UNIT, 16.0f * r * UNIT + UNIT);
    }
    for (int r = 0; r < N; ++r)
      for (int c = 0; c < N; ++c) {
        auto [cx, cy] = pin(r, c, 3);
        auto [bx, by] = pin((r + 1) % N, c, 1);
        wire(cx, cy, bx, by);
      }
  }

  text::shaper::Shaper shaper_;
  text::outline::Outlines outlines_;
  std::string out_;
};

const std::string& grid_svg() {
  static const std::string svg = GridSvg().build();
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
  PdfDocument doc;
  PdfPage page = *doc.start_page(width_of(*tree), height_of(*tree));
  draw_page(page.surface, *tree, scale_of(*tree));
  doc.finish_page(std::move(page));
  doc.set_metadata(Metadata{"scale_50x50", "tavrendol-export", "scale_50x50", {}, std::nullopt});
  auto bytes = doc.serialise();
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
  PdfDocument doc;
  PdfPage page = *doc.start_page(1000, 1000);
  if (!draw_render_tree(page.surface, tree, tree.width, tree.height)) std::abort();
  doc.finish_page(std::move(page));
  for (auto _ : state) {
    auto bytes = doc.serialise();
    benchmark::DoNotOptimize(bytes->data());
  }
}
BENCHMARK(BM_StageSerialise)->Unit(benchmark::kMillisecond);

void BM_FloorParseAndDeflate(benchmark::State& state) {
  const std::string& svg = grid_svg();
  const std::string content = content_of(svg);
  std::string packed(compressBound(static_cast<uLong>(content.size())), '\0');
  for (auto _ : state) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(svg.data(), svg.size(), pugi::parse_default, pugi::encoding_utf8);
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
