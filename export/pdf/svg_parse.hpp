#pragma once
// Reading an SVG text into a render tree: everything the engine's own SVG
// export writes, and the common part of SVG files that users bring as images
// (shapes, paths with relative commands and arcs, groups and nested svg
// elements with transform lists, presentation attributes and style
// declarations, colours by hex, rgb() and name, embedded PNG and SVG images).
// Elements outside that part are skipped with their children.
//
// SVG texts can be user files: nothing outside the text is ever fetched
// (images come only from data URLs), nested SVG images are read to a bounded
// depth, and PNG images are decoded under the pixel bound of png.hpp.

#include <expected>
#include <string_view>

#include "export/pdf/error.hpp"
#include "export/pdf/render_tree.hpp"

namespace tavrendol::export_::pdf {

// How deep SVG images may nest inside SVG images; deeper ones are skipped.
inline constexpr int MAX_IMAGE_NESTING = 8;

// Refused: text that is not well-formed XML (with the parser's description
// and byte offset), a document element other than svg, and an svg without a
// positive finite size. Images that cannot be read are skipped with a warning.
std::expected<RenderTree, Error> parse_svg(std::string_view text);

}  // namespace tavrendol::export_::pdf
