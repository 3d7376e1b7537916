#include "export/svg/level.hpp"

#include <utility>

#include <fmt/format.h>

#include "editor/drawing/drawing.hpp"
#include "editor/model/path.hpp"
#include "editor/model/style.hpp"
#include "editor/widget/display.hpp"
#include "export/svg/renderer.hpp"

namespace tavrendol::export_::svg {

std::optional<std::string> oversized(const doc::Document& document, const doc::DocIndex& index,
                                     std::span<const doc::BlockId> scope_path, std::size_t limit) {
  std::optional<doc::BlockId> scope;
  if (!scope_path.empty()) scope = scope_path.back();
  const std::size_t blocks = editor::model::child_blocks({document, index}, scope).size();
  if (blocks <= limit) return std::nullopt;
  return fmt::format("the scope holds {} blocks, more than the {} an export may draw", blocks, limit);
}

RenderedLevel render_level(const paint::Theme& theme, paint::TextLayout& layout,
                           const doc::Document& document, const doc::DocIndex& index,
                           std::span<const doc::BlockId> scope_path,
                           editor::present::Presentation& presentation) {
  // Only read, never authored through: a view of the head.
  const editor::drawing::DrawingView drawing =
      editor::drawing::DrawingView::make(document, index, scope_path, presentation);
  SvgRenderer renderer(theme.palette, layout);
  const editor::model::Style style{theme, renderer, 1.0f};
  editor::drawing::refresh_text_extents(drawing, presentation, style);
  editor::widget::render(drawing, style);

  RenderedLevel level;
  drawing.blocks_layer([&](editor::model::ShapeId id, const editor::model::ShapeRef& shape) {
    level.blocks.emplace_back(shape.gui_rect(), doc::BlockId{id.id});
  });
  Finished finished = std::move(renderer).finish();
  level.svg = std::move(finished.svg);
  level.extent = finished.extent;
  return level;
}

std::string render_svg(const paint::Theme& theme, paint::TextLayout& layout,
                       const doc::Document& document, const doc::DocIndex& index,
                       std::span<const doc::BlockId> scope_path, editor::present::Presentation& presentation) {
  return render_level(theme, layout, document, index, scope_path, presentation).svg;
}

}  // namespace tavrendol::export_::svg
