#pragma once
// One level of a diagram as SVG: the contents of one block scope (or of the
// top level) painted by the canvas's own scene painter into a fresh SVG
// renderer, so the picture is the canvas's without selection, hover or tool
// decorations. Besides the text, the framed extent and the rectangles of the
// scope's child blocks, which the PDF pages place and link by.

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "editor/present/presentation.hpp"
#include "geom/rect.hpp"
#include "paint/text.hpp"
#include "paint/theme.hpp"

namespace tavrendol::export_::svg {

struct RenderedLevel {
  std::string svg;
  // The drawn box grown by 15 on every side, or (0, 0, 1, 1) for nothing.
  geom::Rect extent;
  // Each child block's rectangle (canvas units), in ascending identifier.
  std::vector<std::pair<geom::Rect, doc::id::BlockId>> blocks;
};

// Paints the scope at the end of `scope_path` (empty for the top level). The
// presentation is brought up to the document, and the text boxes whose
// measured size is stale are measured into it, as a canvas frame would;
// nothing else lasts. Same inputs, same text.
RenderedLevel render_level(const paint::Theme& theme, paint::TextLayout& layout,
                           const doc::document::Document& document, const doc::document::DocIndex& index,
                           std::span<const doc::id::BlockId> scope_path,
                           editor::present::Presentation& presentation);

// The SVG text alone.
std::string render_svg(const paint::Theme& theme, paint::TextLayout& layout,
                       const doc::document::Document& document, const doc::document::DocIndex& index,
                       std::span<const doc::id::BlockId> scope_path, editor::present::Presentation& presentation);

}  // namespace tavrendol::export_::svg
