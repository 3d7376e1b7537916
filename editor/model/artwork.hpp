#pragma once
// A picture on the canvas: a free image or the icon of a block. Both are
// stored as fixed-point rectangles in canvas units and converted once, when
// the shape is made; only their ShapeId tells them apart.

#include "doc/block_model.hpp"
#include "doc/document.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::model {

// A borrowed view: the asset lives in the document the shape was made from.
struct Artwork {
  geom::Rect rect;
  // None when the document does not hold the payload: nothing is drawn.
  const doc::Asset* asset = nullptr;

  static Artwork of_image(const doc::Document& document, const doc::Image& image) noexcept;
  static Artwork of_icon(const doc::Document& document, const doc::Block& block) noexcept;
};

}  // namespace tavrendol::editor::model
