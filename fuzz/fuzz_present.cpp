// Presents and settles any document that reads: every scope with routes is
// presented, settled and previewed with half of its pins riding, and the
// document's corners are settled; every scope is exported as SVG, which must
// parse as XML. Nothing may crash, whatever the coordinates, slots and
// references the document holds.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "doc/index.hpp"
#include "doc/json/document.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/foreground.hpp"
#include "export/svg/level.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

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

// Whatever numbers and texts the scope holds, its SVG stays well-formed.
void export_scope(const doc::document::Document& document, const DocIndex& index,
                  editor::presentation::Presentation& presentation, std::span<const BlockId> scope) {
  static text::shaper::Shaper shaper(paint::font::FaceIndex::Roboto);
  static const paint::theme::Theme theme = paint::theme::Theme::from_embedded();
  const std::string svg = export_::svg::render_svg(theme, shaper, document, index, scope, presentation);
  pugi::xml_document xml;
  if (!xml.load_buffer(svg.data(), svg.size())) __builtin_trap();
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
    settle_scope(*document, index, presentation,
                 id.is_none() ? std::span<const BlockId>() : std::span<const BlockId>(path));
  }
  for (const auto& [id, entry] : index.blocks) {
    const BlockId path[1]{id};
    export_scope(*document, index, presentation,
                 id.is_none() ? std::span<const BlockId>() : std::span<const BlockId>(path));
  }
  (void)editor::widget::drawing::settle_corners(*document);
  return 0;
}
