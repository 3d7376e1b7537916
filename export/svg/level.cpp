/*
 * Decides whether a scope is small enough to export, and paints it into SVG. oversized checks
 * three things, cheapest first: the child block count, the picture bytes that picture_bytes sums
 * from the index and records, and level_weight's estimate of the SVG text. Only after these does
 * it read the document's input size for the budget. render_level makes a read-only drawing view
 * and weighs the text again with the layout's typeface plus known hops, so the renderer can expect
 * the size. It then refreshes text extents, renders, collects block rectangles and finishes the
 * renderer.
 */
#include "export/svg/level.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/sat.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/path.hpp"
#include "editor/model/style.hpp"
#include "editor/widget/display.hpp"
#include "export/svg/element_weight.hpp"
#include "export/svg/level_weight.hpp"
#include "export/svg/renderer.hpp"

namespace tavrendol::export_::svg {

std::size_t picture_bytes(const doc::Document& document, const doc::DocIndex& index,
                          std::optional<doc::BlockId> scope, std::span<const doc::BlockId> children) {
  std::size_t bytes = 0;
  // A null asset, a missing image record or a missing index entry adds nothing.
  auto add = [&](const doc::Asset* asset) {
    if (asset != nullptr) bytes = base::sat_add(bytes, asset->payload().size());
  };
  if (const doc::BlockIndex* entry = index.scope(scope.value_or(doc::BlockId{0}))) {
    for (const doc::ImageId id : entry->images) {
      if (const doc::Image* image = document.image(id)) add(document.asset(image->asset));
    }
  }
  for (const doc::BlockId id : children) {
    const doc::Block* block = document.block(id);
    // Only blocks whose icon is set draw an asset.
    if (block != nullptr && !block->icon.is_none()) add(document.asset(block->icon.asset));
  }
  return bytes;
}

std::optional<std::string> oversized(const doc::Document& document, const doc::DocIndex& index,
                                     std::span<const doc::BlockId> scope_path, std::optional<paint::FaceIndex> face,
                                     const LevelLimits& limits) {
  std::optional<doc::BlockId> scope;
  if (!scope_path.empty()) scope = scope_path.back();
  const std::vector<doc::BlockId> children = editor::model::child_blocks({document, index}, scope);
  // A count exactly equal to a limit passes each of these checks.
  if (children.size() > limits.blocks) {
    return fmt::format("the scope holds {} blocks, more than the {} an export may draw", children.size(),
                       limits.blocks);
  }
  const std::size_t pictures = picture_bytes(document, index, scope, children);
  if (pictures > limits.pictures) {
    return fmt::format("the scope draws {} bytes of pictures, more than the {} an export may write", pictures,
                       limits.pictures);
  }
  const std::size_t bytes = level_weight(document, index, scope, children, TextWeigher(face));
  // When the budget's base alone admits the weight, the document's input size is never computed.
  if (limits.bytes.always_allows(bytes)) return std::nullopt;
  const std::size_t input = input_bytes(document);
  const std::size_t budget = limits.bytes.of(input);
  if (bytes <= budget) return std::nullopt;
  return fmt::format("the scope's drawing may take {} bytes, more than the {} an export of a document of {} bytes "
                     "may write",
                     bytes, budget, input);
}

RenderedLevel render_level(const paint::Theme& theme, paint::TextLayout& layout,
                           const doc::Document& document, const doc::DocIndex& index,
                           std::span<const doc::BlockId> scope_path,
                           editor::present::Presentation& presentation, const editor::drawing::RoutesMemo* drawn) {
  // Only read, never authored through: a view of the head.
  editor::drawing::DrawingView drawing =
      editor::drawing::DrawingView::make(document, index, scope_path, presentation);
  // With a memo, the crossings and polylines it already holds are read instead of found again.
  if (drawn != nullptr) drawing.read_routes_from(*drawn);
  SvgRenderer renderer(theme.palette, layout);
  {
    // Weighed again here, cheaply, so that a large drawing is written into
    // one text of about its size rather than pieces copied together.
    std::optional<doc::BlockId> scope;
    if (!scope_path.empty()) scope = scope_path.back();
    const std::vector<doc::BlockId> children = editor::model::child_blocks({document, index}, scope);
    std::size_t bytes = level_weight(document, index, scope, children, TextWeigher(layout.typeface()));
    // The weight leaves out the hops, which follow from the courses; where
    // wires bundle they outweigh the rest. The crossings the session's
    // frames found for the routes this drawing draws (every one of the
    // scope, as the routes pass lists them) are counted, and only those:
    // finding them here would sweep the courses twice.
    if (drawn != nullptr) {
      // Without a memo, or when its hops were not found, the expected size leaves the hops out.
      if (const auto hops = drawing.known_hops(drawing.scope_wire_ids()); hops && hops->found) {
        std::size_t crossings = 0;
        for (const auto& [route, at] : hops->found->routes)
          crossings = base::sat_add(crossings, hops->found->lists.of(at).size());
        bytes = base::sat_add(bytes, base::sat_mul(crossings, weight::HOP));
      }
    }
    // The estimate reaches the renderer before anything is painted.
    renderer.expect(bytes);
  }
  const editor::model::Style style{theme, renderer, 1.0f};
  // This must come before render: stale text sizes are measured into the presentation through this
  // style, whose renderer is the SVG one.
  editor::drawing::refresh_text_extents(drawing, presentation, style);
  editor::widget::render(drawing, style);

  RenderedLevel level;
  drawing.blocks_layer([&](editor::model::ShapeId id, const editor::model::ShapeRef& shape) {
    level.blocks.emplace_back(shape.gui_rect(), doc::BlockId{id.id});
  });
  // finish consumes the renderer, so nothing may be drawn into it afterwards.
  Finished finished = std::move(renderer).finish();
  level.svg = std::move(finished.svg);
  level.extent = finished.extent;
  return level;
}

std::string render_svg(const paint::Theme& theme, paint::TextLayout& layout,
                       const doc::Document& document, const doc::DocIndex& index,
                       std::span<const doc::BlockId> scope_path, editor::present::Presentation& presentation,
                       const editor::drawing::RoutesMemo* drawn) {
  // The extent and block rectangles are dropped.
  return render_level(theme, layout, document, index, scope_path, presentation, drawn).svg;
}

}  // namespace tavrendol::export_::svg
