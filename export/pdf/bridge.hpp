#pragma once
// Drawing a render tree onto a PDF surface: paths with their paint, PNG
// images with their soft masks, and SVG images as vectors.

#include <expected>

#include "export/pdf/error.hpp"
#include "export/pdf/render_tree.hpp"
#include "export/pdf/surface.hpp"
#include "export/pdf/svg_parse.hpp"

namespace tavrendol::export_::pdf {

// Draws the tree into the rectangle (0, 0)–(width, height) of the surface's
// current coordinates, stretched from the tree's own size. Refused when the
// size is empty or not finite; nothing is drawn then.
std::expected<void, Error> draw_render_tree(PdfSurface& surface, const RenderTree& tree, float width, float height);

// The same for an SVG's items as they are read: the operators are exactly
// those of drawing its whole tree, without ever holding that tree.
std::expected<void, Error> draw_svg_items(PdfSurface& surface, SvgItems svg, float width, float height);

}  // namespace tavrendol::export_::pdf
