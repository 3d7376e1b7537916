// SVG export: the renderer's text against the same drawing calls building a
// pugixml tree and saving it (a synthetic frame, and the driver's grid), the
// weighing of the grid and of its document before it is drawn, and the
// number formatter against std::to_chars on the same floats. Throughput is
// the SVG text written (or the number bytes), in bytes per second.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <pugixml.hpp>

#include "base/base64.hpp"
#include "doc/fixtures/scale.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/style.hpp"
#include "editor/present/gesture.hpp"
#include "editor/widget/display.hpp"
#include "export/svg/budget.hpp"
#include "export/svg/glyphs.hpp"
#include "editor/model/path.hpp"
#include "export/svg/level.hpp"
#include "export/svg/level_weight.hpp"
#include "export/svg/number.hpp"
#include "export/svg/renderer.hpp"
#include "paint/theme.hpp"
#include "text/outline.hpp"
#include "text/shaper.hpp"

#include "bench/allocation_count.hpp"

namespace {

using namespace tavrendol;
using tavrendol::geom::Pos2;
using tavrendol::geom::Rect;
using tavrendol::paint::Anchor;
using tavrendol::paint::Fill;
using tavrendol::paint::Stroke;
using tavrendol::paint::Role;

// Passed as the maximum width to the layout, so plain and rotated text is laid out on a single row
// with no wrapping.
constexpr float UNWRAPPED = std::numeric_limits<float>::infinity();

// ---------------------------------------------------------------------------
// The same SVG through pugixml: every call becomes a node with the same
// attributes, numbers in the same form, and the document is saved raw.

class PugiRenderer final : public tavrendol::paint::Renderer {
 public:
  // The palette is copied into `palette_`, while `layout` is held by reference and must outlive
  // the renderer. The glyph outlines come from the layout's own typeface. The root `svg` node
  // starts with only `xmlns`; `finish` prepends its size attributes later.
  PugiRenderer(const tavrendol::paint::Palette& palette, tavrendol::paint::TextLayout& layout)
      : palette_(palette), layout_(layout), outlines_(layout.typeface()) {
    root_ = document_.append_child("svg");
    root_.append_attribute("xmlns") = "http://www.w3.org/2000/svg";
  }

  void rect(const Rect& r, float radius, Fill fill, const Stroke& stroke) override {
    pugi::xml_node n = root_.append_child("rect");
    paint(n, fill);
    set(n, "height", r.max.y - r.min.y);
    set(n, "rx", radius);
    stroke_of(n, stroke);
    set(n, "width", r.max.x - r.min.x);
    set(n, "x", r.min.x);
    set(n, "y", r.min.y);
    // Every drawing call grows `bounds_`, which `finish` turns into the `viewBox`; for a rect the
    // stroke is also counted.
    bounds_.stroked(r, stroke);
  }
  void line_segment(Pos2 a, Pos2 b, const Stroke& stroke) override {
    pugi::xml_node n = root_.append_child("line");
    n.append_attribute("stroke-linecap") = "round";
    stroke_of(n, stroke);
    set(n, "x1", a.x);
    set(n, "x2", b.x);
    set(n, "y1", a.y);
    set(n, "y2", b.y);
    // Only the two endpoints are counted, so half a stroke width can extend past the bounds at a
    // segment's ends.
    bounds_.point(a.x, a.y);
    bounds_.point(b.x, b.y);
  }
  void line(std::span<const Pos2> points, const Stroke& stroke) override {
    pugi::xml_node n = root_.append_child("polyline");
    n.append_attribute("fill") = "none";
    // `pugixml` copies the string on assignment, so the temporary returned by `points_text` may
    // die after this line.
    n.append_attribute("points") = points_text(points).c_str();
    n.append_attribute("stroke-linecap") = "round";
    n.append_attribute("stroke-linejoin") = "round";
    stroke_of(n, stroke);
    bounds_.path(points);
  }
  void circle(Pos2 c, float radius, Fill fill, const Stroke& stroke) override {
    pugi::xml_node n = root_.append_child("circle");
    set(n, "cx", c.x);
    set(n, "cy", c.y);
    paint(n, fill);
    set(n, "r", radius);
    stroke_of(n, stroke);
    // The disc's extent is counted with its stroke.
    bounds_.disc(c, radius, stroke);
  }
  void add_convex_polygon(std::span<const Pos2> points, Fill fill, const Stroke& stroke) override {
    pugi::xml_node n = root_.append_child("polygon");
    paint(n, fill);
    n.append_attribute("points") = points_text(points).c_str();
    stroke_of(n, stroke);
    bounds_.path(points);
  }
  // Lays the text out with no width limit, then draws its glyphs upright. Returns the anchored box
  // the glyphs were placed in.
  Rect text(Pos2 pos, Anchor anchor, std::string_view text, const tavrendol::paint::Font& font, Fill color) override {
    return glyphs(*layout_.layout(text, font, UNWRAPPED), anchor, font, color, pos, 0.0f);
  }
  Rect text_wrapped(Pos2 pos, Anchor anchor, std::string_view text, const tavrendol::paint::Font& font, float max_width,
                    Fill color) override {
    return glyphs(*layout_.layout(text, font, max_width), anchor, font, color, pos, 0.0f);
  }
  void rotated_text(Pos2 pos, Anchor anchor, std::string_view text, const tavrendol::paint::Font& font, Fill color,
                    float angle) override {
    // Same as `text` but with an angle in radians; the box `glyphs` returns is dropped.
    glyphs(*layout_.layout(text, font, UNWRAPPED), anchor, font, color, pos, angle);
  }
  // Measures only: nothing is appended and `bounds_` is left unchanged.
  tavrendol::geom::Vec2 text_size(std::string_view text, const tavrendol::paint::Font& font) override {
    const tavrendol::paint::LayoutSize l = layout_.size(text, font, UNWRAPPED);
    return {l.width, l.height};
  }
  tavrendol::geom::Vec2 text_size_wrapped(std::string_view text, const tavrendol::paint::Font& font, float max_width) override {
    const tavrendol::paint::LayoutSize l = layout_.size(text, font, max_width);
    return {l.width, l.height};
  }
  std::optional<tavrendol::paint::Layout> text_rows(std::string_view text, const tavrendol::paint::Font& font,
                                               float max_width) override {
    return *layout_.layout(text, font, max_width);
  }
  void draw_image(const Rect& r, const tavrendol::doc::Asset& asset) override {
    pugi::xml_node n = root_.append_child("image");
    set(n, "height", r.max.y - r.min.y);
    // A PNG asset gets a PNG data URI; any other kind is labelled as SVG. The payload is then
    // base64-appended onto the prefix.
    std::string href = asset.kind() == tavrendol::doc::Asset::Kind::Png ? "data:image/png;base64,"
                                                                           : "data:image/svg+xml;base64,";
    tavrendol::base::encode_into(href, asset.payload());
    n.append_attribute("href") = href.c_str();
    n.append_attribute("preserveAspectRatio") = "xMidYMid meet";
    set(n, "width", r.max.x - r.min.x);
    set(n, "x", r.min.x);
    set(n, "y", r.min.y);
    // Both corners are counted, so the whole image rectangle lies within the `viewBox`.
    bounds_.point(r.min.x, r.min.y);
    bounds_.point(r.max.x, r.max.y);
  }

  // Pads the drawn bounds by 15 on every side. For example, bounds (0.5, −7.5)–(100, 50) give a
  // `viewBox` of −14.5 −22.5 129.5 87.5. With nothing drawn, the box falls back to 0 0 1 1. Must
  // come after all drawing calls, since it reads `bounds_` and serialises the document.
  std::string finish() {
    Rect f{{0.0f, 0.0f}, {1.0f, 1.0f}};
    if (auto d = bounds_.rect()) f = Rect{{d->min.x - 15.0f, d->min.y - 15.0f}, {d->max.x + 15.0f, d->max.y + 15.0f}};
    const float w = f.max.x - f.min.x, h = f.max.y - f.min.y;
    std::string view_box;
    for (float v : {f.min.x, f.min.y, w, h}) {
      if (!view_box.empty()) view_box += ' ';
      tavrendol::export_::svg::append_number(view_box, v);
    }
    // Each prepend goes in front of the previous one, so the root ends up ordered height,
    // `viewBox`, width, `xmlns`. Each `number` result is assigned before the next call overwrites
    // `scratch_`.
    root_.prepend_attribute("width") = number(w);
    root_.prepend_attribute("viewBox") = view_box.c_str();
    root_.prepend_attribute("height") = number(h);
    struct Writer final : pugi::xml_writer {
      std::string out;
      void write(const void* data, std::size_t size) override { out.append(static_cast<const char*>(data), size); }
    } writer;
    // `format_raw` writes no indentation or newlines and `format_no_declaration` omits the XML
    // declaration, so the text starts at `<svg`.
    document_.save(writer, "", pugi::format_raw | pugi::format_no_declaration);
    return std::move(writer.out);
  }

 private:
  // The returned pointer aims into `scratch_` and stays valid only until the next call. `set`
  // assigns it at once, and `pugixml` copies it.
  const char* number(float v) {
    scratch_.clear();
    tavrendol::export_::svg::append_number(scratch_, v);
    return scratch_.c_str();
  }
  void set(pugi::xml_node n, const char* name, float v) { n.append_attribute(name) = number(v); }
  // Writes "x y x y …" with single spaces between all numbers; an empty span gives an empty
  // string.
  std::string points_text(std::span<const Pos2> points) {
    std::string s;
    for (Pos2 p : points) {
      if (!s.empty()) s += ' ';
      tavrendol::export_::svg::append_number(s, p.x);
      s += ' ';
      tavrendol::export_::svg::append_number(s, p.y);
    }
    return s;
  }
  struct Rgba {
    std::uint8_t r, g, b, a;
  };
  // The resolved colour is packed with red in the low byte and alpha in the top byte. When alpha
  // is neither 0 nor 255, each colour channel is scaled by 255/alpha, rounded and clamped. For
  // example, channel 64 at alpha 128 becomes 64 × 1.992 + 0.5 → 128.
  Rgba colour(std::optional<tavrendol::paint::Base> base, float opacity) const {
    const std::uint32_t c = palette_.resolve(base, opacity);
    Rgba k{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16),
           static_cast<std::uint8_t>(c >> 24)};
    if (k.a != 0 && k.a != 255) {
      const float f = 255.0f / static_cast<float>(k.a);
      auto un = [f](std::uint8_t v) { return static_cast<std::uint8_t>(std::min(255.0f, static_cast<float>(v) * f + 0.5f)); };
      k = Rgba{un(k.r), un(k.g), un(k.b), k.a};
    }
    return k;
  }
  static std::string hex(Rgba c) {
    char buf[8];
    // Seven characters plus the terminator fill `buf` exactly; alpha is written separately as an
    // opacity attribute.
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
  }
  void paint(pugi::xml_node n, Fill fill) {
    const Rgba c = colour(fill.base, fill.opacity);
    // A fully transparent fill becomes `fill="none"` with no opacity. A partial alpha such as 128
    // adds a `fill-opacity` of 128/255 ≈ 0.502.
    if (c.a == 0) {
      n.append_attribute("fill") = "none";
      return;
    }
    n.append_attribute("fill") = hex(c).c_str();
    if (c.a != 255) set(n, "fill-opacity", static_cast<float>(c.a) / 255.0f);
  }
  void stroke_of(pugi::xml_node n, const Stroke& s) {
    // A zero width or a transparent colour emits no stroke attributes at all, leaving the SVG
    // default of no stroke.
    if (s.width == 0.0f) return;
    const Rgba c = colour(s.base, s.opacity);
    if (c.a == 0) return;
    n.append_attribute("stroke") = hex(c).c_str();
    if (c.a != 255) set(n, "stroke-opacity", static_cast<float>(c.a) / 255.0f);
    set(n, "stroke-width", s.width);
  }
  Rect glyphs(const tavrendol::paint::Layout& layout, Anchor anchor, const tavrendol::paint::Font& font, Fill color, Pos2 pos,
              float angle) {
    // Glyph offsets are relative to the rows, rows are relative to the layout, and the layout is
    // placed at the top-left of this anchored box.
    const Rect box = tavrendol::paint::anchored_box(pos, anchor, layout.width, layout.height);
    pugi::xml_node parent = root_;
    bool any = false;
    std::string d;
    for (const tavrendol::paint::Row& row : layout.rows) {
      for (const tavrendol::paint::Glyph& g : row.glyphs) {
        // Glyphs without an id, and glyphs whose outline is empty (such as spaces), produce no
        // path.
        if (!g.glyph) continue;
        auto outline = outlines_.outline(*g.glyph);
        if (outline->empty()) continue;
        // The rotated group is created only at the first visible glyph, so text with no drawable
        // glyph leaves no empty `g`. The angle is converted from radians to degrees and turned
        // about `pos`.
        if (!any && angle != 0.0f) {
          parent = root_.append_child("g");
          std::string t = "rotate(";
          tavrendol::export_::svg::append_number(t, angle * 57.29578f);
          t += ' ';
          tavrendol::export_::svg::append_number(t, pos.x);
          t += ' ';
          tavrendol::export_::svg::append_number(t, pos.y);
          t += ')';
          parent.append_attribute("transform") = t.c_str();
        }
        any = true;
        d.clear();
        // Each glyph becomes its own path, scaled from font units by the typeface's `units_per_em`
        // and offset by the glyph, row and box origins.
        tavrendol::export_::svg::append_glyph_path(d, *outline, outlines_.metrics().units_per_em, font,
                                        {g.x + row.x + box.min.x, g.y + row.y + box.min.y});
        pugi::xml_node n = parent.append_child("path");
        n.append_attribute("d") = d.c_str();
        paint(n, color);
      }
    }
    // Bounds grow only if a path was drawn. For rotated text the pivot is added, but the box
    // counted is the unrotated one.
    if (any) {
      if (angle != 0.0f) bounds_.point(pos.x, pos.y);
      bounds_.point(box.min.x, box.min.y);
      bounds_.point(box.max.x, box.max.y);
    }
    return box;
  }

  tavrendol::paint::Palette palette_;
  tavrendol::paint::TextLayout& layout_;
  tavrendol::text::Outlines outlines_;
  pugi::xml_document document_;
  pugi::xml_node root_;
  tavrendol::paint::Bounds bounds_;
  std::string scratch_;
};

// ---------------------------------------------------------------------------
// A synthetic frame in the mix of a diagram: mostly wire segments and block
// outlines, pins, polylines and a short label in every fifth call.

struct Setup {
  // The shaper is the text layout both renderers are given, set to the Roboto face.
  tavrendol::text::Shaper shaper{tavrendol::paint::FaceIndex::Roboto};
  tavrendol::paint::Theme theme = tavrendol::paint::Theme::from_embedded();
  std::vector<std::string> labels;
  Setup() {
    // 1 000 distinct labels; for example, i = 123 gives "sum_23_2".
    for (int i = 0; i < 1000; ++i) labels.push_back("sum_" + std::to_string(i % 50) + "_" + std::to_string(i / 50));
  }
};

Setup& setup() {
  // Built on the first call and shared by every benchmark after it, so theme loading and label
  // building are never timed.
  static Setup s;
  return s;
}

constexpr int CALLS = 20'000;

// Lays the 20 000 calls out on a 500-column lattice 15 apart. For example, i = 1234 sits at
// (3510.5, 22.5). Of every ten calls, four are segments, two rects, one a circle, one a
// three-point polyline and two labels. That totals 8 000, 4 000, 2 000, 2 000 and 4 000 calls.
void draw_frame(tavrendol::paint::Renderer& r, const Setup& s) {
  const tavrendol::paint::Theme& t = s.theme;
  const Fill fill = t.color(Role::ShapeFill);
  const Fill ink = t.color(Role::RouteNormal);
  // Strokes are one unit wide in the normal route colour and opacity.
  const Stroke stroke{1.0f, ink.opacity, ink.base};
  for (int i = 0; i < CALLS; ++i) {
    const float x = static_cast<float>(i % 500) * 15.0f + 0.5f;
    const float y = static_cast<float>(i / 500) * 15.0f - 7.5f;
    switch (i % 10) {
      case 0: case 1: case 2: case 3: r.line_segment({x, y}, {x + 15.0f, y}, stroke); break;
      case 4: case 5: r.rect(Rect{{x, y}, {x + 90.0f, y + 120.0f}}, 4.0f, fill, stroke); break;
      case 6: r.circle({x, y}, 3.0f, fill, stroke); break;
      case 7: {
        const Pos2 corner[] = {{x, y}, {x + 15.0f, y}, {x + 15.0f, y + 30.0f}};
        r.line(corner, stroke);
        break;
      }
      default:
        // The anchor is default-constructed, and the label index wraps every 1 000 calls.
        r.text({x, y}, {}, s.labels[static_cast<std::size_t>(i) % s.labels.size()], t.pin, t.color(Role::PinText));
        break;
    }
  }
}

void BM_SvgRendererFrame(benchmark::State& state) {
  Setup& s = setup();
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A fresh renderer per iteration, so setting it up is timed along with the drawing and
    // `finish`.
    tavrendol::export_::svg::SvgRenderer r(s.theme.palette, s.shaper);
    draw_frame(r, s);
    std::string svg = std::move(r).finish().svg;
    bytes += svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  // Averages the SVG size per iteration, for comparison with the `pugixml` output of the same
  // frame.
  state.counters["svg_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SvgRendererFrame)->Unit(benchmark::kMillisecond);

void BM_PugixmlFrame(benchmark::State& state) {
  Setup& s = setup();
  std::size_t bytes = 0;
  for (auto _ : state) {
    PugiRenderer r(s.theme.palette, s.shaper);
    draw_frame(r, s);
    std::string svg = r.finish();
    bytes += svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PugixmlFrame)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The driver's grid (build_scale(50), scope [b1]: 2 500 adders, 7 550
// wires): render_svg against the same scene painted into the pugixml tree.

struct Grid {
  tavrendol::doc::Document head = tavrendol::doc::fixtures::build_scale(50);
  tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(head);
  tavrendol::editor::present::Presentation presentation;
  std::vector<tavrendol::doc::BlockId> scope{tavrendol::doc::BlockId{1}};
  Grid() {
    // The presentation is filled once, as a session's would be.
    (void)tavrendol::export_::svg::render_svg(setup().theme, setup().shaper, head, index, scope, presentation);
  }
};

Grid& grid() {
  static Grid g;
  return g;
}

void BM_RenderSvgGrid(benchmark::State& state) {
  Setup& s = setup();
  Grid& g = grid();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string svg = tavrendol::export_::svg::render_svg(s.theme, s.shaper, g.head, g.index, g.scope, g.presentation);
    bytes += svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["svg_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RenderSvgGrid)->Unit(benchmark::kMillisecond);

void BM_PugixmlGrid(benchmark::State& state) {
  Setup& s = setup();
  Grid& g = grid();
  std::size_t bytes = 0;
  for (auto _ : state) {
    tavrendol::editor::present::Gesture gesture;
    // The drawing is rebuilt every iteration with a fresh gesture. Text extents are refreshed
    // against the `pugixml` renderer before `render` paints into it.
    auto drawing = tavrendol::editor::drawing::Drawing::make(g.head, g.index, g.scope, g.presentation, gesture);
    PugiRenderer r(s.theme.palette, s.shaper);
    const tavrendol::editor::model::Style style{s.theme, r, 1.0f};
    drawing.refresh_text_extents(style);
    tavrendol::editor::widget::render(drawing, style);
    std::string svg = r.finish();
    bytes += svg.size();
    benchmark::DoNotOptimize(svg.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_PugixmlGrid)->Unit(benchmark::kMillisecond);

// What the export weighs before it draws the grid: its records and one
// look-up per character of their texts. A few milliseconds beside the
// render's second; the weight against the text it bounds.
void BM_WeighGrid(benchmark::State& state) {
  Grid& g = grid();
  // The child blocks are found once outside the loop, so only `level_weight` is timed.
  const std::vector<tavrendol::doc::BlockId> children =
      tavrendol::editor::model::child_blocks({g.head, g.index}, g.scope.back());
  const tavrendol::export_::svg::TextWeigher texts(tavrendol::paint::FaceIndex::Roboto);
  std::size_t weight = 0;
  for (auto _ : state) {
    weight = tavrendol::export_::svg::level_weight(g.head, g.index, g.scope.back(), children, texts);
    benchmark::DoNotOptimize(weight);
  }
  state.counters["weight_bytes"] = static_cast<double>(weight);
}
BENCHMARK(BM_WeighGrid)->Unit(benchmark::kMillisecond);

// What the grid weighs as input, which its budget is derived from: the
// records written a slice at a time and thrown away. Asked only of a
// drawing past the budget's base, as the grid's is; throughput is the
// grid's text.
void BM_WeighGridInput(benchmark::State& state) {
  Grid& g = grid();
  std::size_t input = 0;
  for (auto _ : state) {
    // The counter below converts this input size into a byte budget with a default `ByteBudget`.
    input = tavrendol::export_::svg::input_bytes(g.head);
    benchmark::DoNotOptimize(input);
  }
  // Throughput is the input size times the number of iterations, since every iteration weighs the
  // same document.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input));
  state.counters["input_bytes"] = static_cast<double>(input);
  state.counters["budget_bytes"] = static_cast<double>(tavrendol::export_::svg::ByteBudget{}.of(input));
}
BENCHMARK(BM_WeighGridInput)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// The formatter against std::to_chars: canvas coordinates (grid multiples,
// halves, a few arbitrary fractions) and floats of every magnitude.

std::vector<float> coordinates() {
  // The fixed seed gives the same 100 000 values on every run and to both formatters. The four
  // kinds cycle in turn. They are multiples of 15 from −15 000 to 44 985, halves from 0 to 3
  // 999.5, uniform values in ±2 000, and fractions k/255 in [0, 1].
  std::mt19937 rng(7);
  std::vector<float> v;
  for (int i = 0; i < 100'000; ++i) {
    switch (i % 4) {
      case 0: v.push_back(static_cast<float>(static_cast<int>(rng() % 4000) - 1000) * 15.0f); break;
      case 1: v.push_back(static_cast<float>(static_cast<int>(rng() % 8000)) * 0.5f); break;
      case 2: v.push_back(std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(rng)); break;
      default: v.push_back(static_cast<float>(rng() % 256) / 255.0f); break;
    }
  }
  return v;
}

std::vector<float> any_floats() {
  std::mt19937 rng(11);
  std::vector<float> v;
  while (v.size() < 100'000) {
    // Reinterpreting random 32-bit patterns spreads values over every exponent, including
    // subnormals and both zeros. NaNs and infinities are discarded.
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
    if (std::isfinite(f)) v.push_back(f);
  }
  return v;
}

template <bool Ours>
void format_all(benchmark::State& state, const std::vector<float>& values) {
  std::string out;
  // Reserving 64 bytes per value outruns any number plus its separator, so appends never
  // reallocate inside the timed loop.
  out.reserve(values.size() * 64);
  std::size_t bytes = 0;
  for (auto _ : state) {
    out.clear();
    for (float v : values) {
      if constexpr (Ours) {
        tavrendol::export_::svg::append_number(out, v);
      } else {
        char buf[64];
        // The shortest round-trip form that `std::to_chars` writes for a float fits well within 64
        // characters.
        const char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        out.append(buf, static_cast<std::size_t>(end - buf));
      }
      out += ' ';
    }
    bytes += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  // The value count is multiplied by the iterations as a rate and then inverted, so the counter
  // reports time per formatted number.
  state.counters["ns/number"] = benchmark::Counter(static_cast<double>(values.size()),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

// Each benchmark generates its values before calling `format_all`, so generation is never timed.
void BM_FormatCoordinates(benchmark::State& state) { format_all<true>(state, coordinates()); }
void BM_ToCharsCoordinates(benchmark::State& state) { format_all<false>(state, coordinates()); }
void BM_FormatAnyFloat(benchmark::State& state) { format_all<true>(state, any_floats()); }
void BM_ToCharsAnyFloat(benchmark::State& state) { format_all<false>(state, any_floats()); }
BENCHMARK(BM_FormatCoordinates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToCharsCoordinates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FormatAnyFloat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ToCharsAnyFloat)->Unit(benchmark::kMicrosecond);

}  // namespace
