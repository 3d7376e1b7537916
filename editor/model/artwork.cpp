#include "editor/model/artwork.hpp"

#include "editor/model/units.hpp"

namespace tavrendol::editor::model {

Artwork Artwork::of_image(const doc::Document& doc, const doc::Image& image) noexcept {
  return Artwork{model::to_rect(image.rect), doc.asset(image.asset)};
}

Artwork Artwork::of_icon(const doc::Document& doc, const doc::Block& block) noexcept {
  return Artwork{model::to_rect(block.icon.rect), doc.asset(block.icon.asset)};
}

}  // namespace tavrendol::editor::model
