/*
 * Builds the commit operations that place an image or set a block's icon, turning canvas floats
 * into the document's fixed-point screen rectangles. Both edits call push_asset_unless_held first.
 * The asset creation therefore precedes the record that names its digest, and it is skipped when
 * the document already holds that digest. An image's rectangle comes from the chosen Placement. An
 * icon's square is derived from the block's stored rectangle.
 */
#include "editor/edit/assets.hpp"

#include <cmath>

#include "base/overloaded.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::edit {

namespace {

using doc::FracVal;
using doc::ScreenRect;
using doc::OpCodes;

FracVal frac(float canvas) noexcept { return FracVal::from_canvas(static_cast<double>(canvas)); }

ScreenRect screen_rect(float x0, float y0, float x1, float y1) noexcept {
  // The second pair is a size, not a corner: corners (10,20) and (130,80) give top-left (10,20)
  // and size (120,60).
  return ScreenRect{{frac(x0), frac(y0)}, {frac(x1 - x0), frac(y1 - y0)}};
}

void push_asset_unless_held(const doc::Document& document, const doc::Asset& asset,
                            doc::CommitBuilder& builder) {
  if (document.asset(asset.hash()) != nullptr) return;
  // Copying the asset shares its bytes.
  builder.push(OpCodes{doc::AssetOp{asset.hash(), asset}});
}

}  // namespace

ScreenRect placement_rect(const Placement& placement) {
  return std::visit(base::Overloaded{
                        [](const placement::Corners& c) {
                          return screen_rect(c.corner0.x, c.corner0.y, c.corner1.x, c.corner1.y);
                        },
                        [](const placement::AtPoint& p) {
                          // A NaN side loses to the other; an image under one
                          // unit is scaled as if it were one unit.
                          float m = std::fmax(std::fmax(p.size.x, p.size.y), 1.0f);
                          // For a 300×150 image, m is 300 and s is 0.4, so hw is 60 and hh is 30:
                          // a 120×60 rectangle centred on the point.
                          float s = PLACED_IMAGE_SIDE / m;
                          float hw = p.size.x * s * 0.5f;
                          float hh = p.size.y * s * 0.5f;
                          return screen_rect(p.point.x - hw, p.point.y - hh, p.point.x + hw, p.point.y + hh);
                        },
                    },
                    placement);
}

void image(const doc::Document& document, std::optional<doc::BlockId> owner,
           const Placement& placement, doc::ImageId new_image, const doc::Asset& asset,
           doc::CommitBuilder& builder) {
  push_asset_unless_held(document, asset, builder);
  // Without an owner, the record takes a default-constructed block identifier as its owner.
  doc::Image record{owner.value_or(doc::BlockId{}), asset.hash(), placement_rect(placement)};
  builder.push(OpCodes{doc::ImageOp{new_image, doc::Create<doc::Image>{record}}});
}

void set_icon(const doc::Document& document, doc::BlockId id, const doc::Asset& asset,
              doc::CommitBuilder& builder) {
  const doc::Block* block = document.block(id);
  if (block == nullptr) return;

  const auto& r = block->rect;
  const float x0 = model::to_canvas(r.top_left.x);
  const float y0 = model::to_canvas(r.top_left.y);
  const float x1 = x0 + model::to_canvas(r.size.w);
  const float y1 = y0 + model::to_canvas(r.size.h);
  // For a 100×50 block, side is 30, giving a 30×30 square centred on the block's middle.
  const float side = std::fmin(x1 - x0, y1 - y0) * 0.6f;
  const float half = side * 0.5f;
  const float cx = (x1 + x0) * 0.5f;
  const float cy = (y1 + y0) * 0.5f;
  const doc::Icon icon{asset.hash(), screen_rect(cx - half, cy - half, cx + half, cy + half)};
  // The whole icon is compared, digest and rectangle alike, so an unchanged icon pushes neither
  // the asset nor an update.
  if (block->icon == icon) return;

  push_asset_unless_held(document, asset, builder);
  builder.push(OpCodes{doc::BlockOp{
      id, doc::Update<doc::BlockUpdate>{doc::block_update::Icon{icon}}}});
}

}  // namespace tavrendol::editor::edit
