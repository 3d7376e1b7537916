#pragma once
// Edits that place artwork: an image in a scope and the icon of a block. The
// payload travels in the commit as an asset creation, pushed before the
// record that names it and only when the document lacks that digest.

#include <optional>
#include <variant>

#include "doc/asset.hpp"
#include "doc/block_model.hpp"
#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::editor::edit {

namespace placement {
// Two canvas corners, used as given (top-left at the first).
struct Corners {
  geom::Pos2 corner0;
  geom::Pos2 corner1;
};
// Centred on a canvas point, the image's intrinsic size scaled so that its
// longer side is 120 canvas units.
struct AtPoint {
  geom::Pos2 point;
  geom::Vec2 size;
};
}  // namespace placement
using Placement = std::variant<placement::Corners, placement::AtPoint>;

// The canvas length of an image's longer side when it is placed at a point.
inline constexpr float PLACED_IMAGE_SIDE = 120.0f;

// The stored rectangle of a placement: top-left at the first corner, size
// the corner differences, each as fixed point.
doc::ScreenRect placement_rect(const Placement& placement);

void image(const doc::Document& document, std::optional<doc::BlockId> owner,
           const Placement& placement, doc::ImageId new_image, const doc::Asset& asset,
           doc::CommitBuilder& builder);

// A square of 0.6 × the block's shorter side, centred on the block. Pushes
// nothing for a missing block or when the block already shows exactly that
// icon.
void set_icon(const doc::Document& document, doc::BlockId block, const doc::Asset& asset,
              doc::CommitBuilder& builder);

}  // namespace tavrendol::editor::edit
