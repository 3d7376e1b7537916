/*
 * Builds the two kinds of Artwork the same way: the stored fixed-point rectangle becomes canvas
 * units and the asset is looked up in the document.
 */
#include "editor/model/artwork.hpp"

#include "editor/model/units.hpp"

namespace tavrendol::editor::model {

Artwork Artwork::of_image(const doc::Document& document, const doc::Image& image) noexcept {
  return Artwork{model::to_rect(image.rect), document.asset(image.asset)};
}

Artwork Artwork::of_icon(const doc::Document& document, const doc::Block& block) noexcept {
  return Artwork{model::to_rect(block.icon.rect), document.asset(block.icon.asset)};
}

}  // namespace tavrendol::editor::model
