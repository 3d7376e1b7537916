// Presents and settles any document that reads: every scope with routes is
// presented, settled and previewed with half of its pins riding, points on
// and around its shapes are resolved with and without the scope's spatial
// index, and the document's corners are settled. Nothing may crash, whatever
// the coordinates, slots and references the document holds.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#include "doc/index.hpp"
#include "doc/json/document.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/foreground.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/hit_resolution.hpp"
#include "editor/widget/spatial.hpp"
#include "paint/renderer.hpp"
#include "paint/theme.hpp"

namespace {

using namespace tavrendol;
using doc::document::DocIndex;
using doc::id::BlockId;
using editor::widget::drawing::Drawing;
namespace routing = editor::widget::routing;

// Keeps each run short: the lattice grows with the shapes and wires.
constexpr std::size_t MAX_RECORDS = 400;

void settle_scope(const doc::document::Document& document, const DocIndex& index,
                  editor::presentation::Presentation& presentation, std::span<const BlockId> scope) {
  editor::gesture::Gesture gesture;
  Drawing drawing = Drawing::make(document, index, scope, presentation, gesture);
  routing::route_update_closed(drawing, {}, {}, {}, nullptr);
  const routing::Riders riders{[](doc::id::PinId pin) { return pin.value % 2 == 1; }, {3, -2}};
  const auto shapes = routing::routing_shapes(drawing);
  routing::Overrides overrides;
  if (!shapes.empty()) {
    geom::Rect r = shapes.front().second.gui_rect();
    r.min.x += 45.0f;
    r.max.x += 45.0f;
    overrides.rects.emplace_back(shapes.front().first, r);
  }
  const std::vector<editor::shape::ShapeId> raised{editor::shape::ShapeId{editor::shape::ShapeKind::Block, 2}};
  const auto fg = editor::widget::foreground::Foreground::raising(raised, drawing);
  (void)fg.extent(drawing);
  routing::route_update_closed(drawing, {}, overrides, riders, &fg);
  routing::route_update_closed(drawing, {}, overrides, riders, nullptr);
}

// Measures a text as 0.5 × the font size per byte by 1.25 × the size and
// draws nothing: the resolver only measures.
class Measure final : public paint::renderer::Renderer {
 public:
  void rect(const geom::Rect&, float, paint::renderer::Fill, const paint::renderer::Stroke&) override {}
  void line_segment(geom::Pos2, geom::Pos2, const paint::renderer::Stroke&) override {}
  void line(std::vector<geom::Pos2>, const paint::renderer::Stroke&) override {}
  void circle(geom::Pos2, float, paint::renderer::Fill, const paint::renderer::Stroke&) override {}
  void add_convex_polygon(std::vector<geom::Pos2>, paint::renderer::Fill, const paint::renderer::Stroke&) override {}
  geom::Rect text(geom::Pos2 pos, paint::renderer::Anchor anchor, std::string_view text,
                  const paint::font::Font& font, paint::renderer::Fill) override {
    const geom::Vec2 size = text_size(text, font);
    return paint::renderer::anchored_box(pos, anchor, size.x, size.y);
  }
  geom::Rect text_wrapped(geom::Pos2 pos, paint::renderer::Anchor anchor, std::string_view text,
                          const paint::font::Font& font, float, paint::renderer::Fill color) override {
    return this->text(pos, anchor, text, font, color);
  }
  void rotated_text(geom::Pos2, paint::renderer::Anchor, std::string_view, const paint::font::Font&,
                    paint::renderer::Fill, float) override {}
  geom::Vec2 text_size(std::string_view text, const paint::font::Font& font) override {
    return {static_cast<float>(text.size()) * font.size * 0.5f, font.size * 1.25f};
  }
  geom::Vec2 text_size_wrapped(std::string_view text, const paint::font::Font& font, float) override {
    return text_size(text, font);
  }
  void draw_image(const geom::Rect&, const doc::block_model::Asset&) override {}
};

// A few points on and around every shape of the scope, and some that are
// no point at all, resolved and asked of every point query, first over the
// whole scope, then through the scope's spatial index.
void resolve_scope(const doc::document::Document& document, const DocIndex& index,
                   editor::presentation::Presentation& presentation, std::span<const BlockId> scope) {
  namespace hit = editor::widget::drawing;
  paint::theme::Theme theme;
  Measure measure;
  const editor::Style style{theme, measure, 1.0f};
  editor::gesture::Gesture gesture;
  std::vector<geom::Pos2> points{{std::numeric_limits<float>::quiet_NaN(), 0.0f},
                                 {std::numeric_limits<float>::infinity(), -1e30f},
                                 {0.0f, 0.0f}};
  editor::widget::spatial::SpatialIndex spatial;
  {
    Drawing drawing = Drawing::make(document, index, scope, presentation, gesture);
    spatial = editor::widget::spatial::SpatialIndex::from_drawing(drawing);
    drawing.shapes([&](editor::shape::ShapeId, const editor::shape::ShapeRef& shape) {
      if (points.size() > 64) return;
      const geom::Rect r = shape.gui_rect();
      points.push_back(r.min);
      points.push_back(r.max);
      points.push_back({(r.min.x + r.max.x) / 2.0f, r.min.y - 10.0f});
      points.push_back({r.min.x - 12.0f, r.min.y + 30.0f});
    });
  }
  auto ask = [&](const Drawing& drawing) {
    for (const geom::Pos2 p : points) {
      (void)hit::resolve_at_pos(drawing, style, p);
      (void)hit::title_anchor_at_pos(drawing, p);
      (void)hit::anchor_at_pos(drawing, p);
      (void)hit::pins_in_rect(drawing, geom::Rect{p, {p.x + 40.0f, p.y - 40.0f}});
    }
    (void)hit::anchor_targets(drawing);
  };
  {
    Drawing drawing = Drawing::make(document, index, scope, presentation, gesture);
    ask(drawing);
  }
  Drawing drawing = Drawing::make_indexed(document, index, scope, spatial, presentation, gesture);
  ask(drawing);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  auto document = doc::json::read_document(input);
  if (!document) return 0;
  if (document->blocks().size() + document->pins().size() + document->routes().size() > MAX_RECORDS) return 0;
  const DocIndex index = DocIndex::of(*document);
  editor::presentation::Presentation presentation;
  for (const auto& [id, entry] : index.blocks) {
    if (entry.routes.empty()) continue;
    const BlockId path[1]{id};
    const std::span<const BlockId> scope = id.is_none() ? std::span<const BlockId>() : std::span<const BlockId>(path);
    settle_scope(*document, index, presentation, scope);
    resolve_scope(*document, index, presentation, scope);
  }
  (void)editor::widget::drawing::settle_corners(*document);
  return 0;
}
