/*
 * Converts a requested pixel rectangle into each record's stored form and pushes only the fields
 * that differ; resize dispatches on the ResizeTarget variant to one helper per kind. Each helper
 * first reads the current record through the View and returns when it is missing. Resizing a block
 * is the only case that touches more than one field: its owned pins may shift, and its icon is
 * mapped from the block's old rectangle to the new one.
 */
#include "editor/edit/resize.hpp"

#include <algorithm>

#include "base/overloaded.hpp"
#include "doc/ops.hpp"
#include "doc/updates.hpp"
#include "editor/edit/move.hpp"
#include "editor/edit/pin_slots.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/units.hpp"
#include "geom/grid.hpp"

namespace tavrendol::editor::edit {

namespace {

using doc::PinSlot;
using doc::ScreenRect;
using geom::GridRect;

// Blocks and areas share this snap of pixel corners to a grid rectangle.
GridRect grid_rect_of(const geom::Rect& r) noexcept {
  return geom::bridge::grid_rect(r.min.x, r.min.y, r.max.x, r.max.y);
}

void resize_block(View view, doc::BlockId id, const geom::Rect& requested, CommitBuilder& builder) {
  const doc::Block* block = view.document.block(id);
  if (block == nullptr) return;
  const GridRect next = grid_rect_of(requested);

  const auto pins = owned_pins_ordered(view.document, view.index, id);
  if (!pins.empty()) {
    // One shift moves every pin, so their spacing is kept. The shift is how far the lowest pin
    // hangs past the new last row, capped by the topmost pin's row so no pin rises above row 0.
    // Example: rows 2 and 6 with a new last row of 4 give excess 2 and shift 2, so the pins go to
    // rows 0 and 4. Rows 1 and 6 give shift 1 and rows 0 and 5, so the lower pin still lies past
    // the last row.
    std::uint32_t lo = pins.front().second->slot.offset;
    std::uint32_t hi = lo;
    for (const auto& [pin_id, pin] : pins) {
      lo = std::min(lo, pin->slot.offset);
      hi = std::max(hi, pin->slot.offset);
    }
    // Rows are measured against the requested height, not the block's current one.
    const auto last = static_cast<std::uint32_t>(geom::max_pin_slot(model::to_canvas(next.size.h)));
    const std::uint32_t excess = hi > last ? hi - last : 0;
    const std::uint32_t shift = std::min(lo, excess);
    if (shift > 0) {
      for (const auto& [pin_id, pin] : pins) {
        // The shift never exceeds the lowest row, so this subtraction stays non-negative for every
        // pin on either side.
        const PinSlot slot{pin->slot.side, pin->slot.offset - shift};
        builder.push(doc::PinOp{pin_id, doc::Update<doc::PinUpdate>{doc::pin_update::Slot{slot}}});
      }
    }
  }

  if (next != block->rect) {
    builder.push(doc::BlockOp{id, doc::Update<doc::BlockUpdate>{doc::block_update::Rect{next}}});
  }

  if (block->icon.is_none()) return;
  // block->rect is the record read at the start, so the icon is mapped from the old rectangle to
  // `next`.
  const geom::Rect icon = model::icon_rect_after_resize(model::to_rect(block->icon.rect),
                                                               model::to_canvas(block->rect), model::to_canvas(next));
  const ScreenRect stored = to_screen_rect(icon);
  // The comparison happens after conversion to the stored fixed point, so a change finer than that
  // precision pushes nothing.
  if (stored == block->icon.rect) return;
  builder.push(doc::BlockOp{id, doc::Update<doc::BlockUpdate>{doc::block_update::Icon{{block->icon.asset, stored}}}});
}

void resize_port(View view, doc::PinId id, const geom::Rect& requested, CommitBuilder& builder) {
  const doc::Pin* pin = view.document.pin(id);
  if (pin == nullptr) return;
  // Both requested y values are ignored; the top edge comes from the pin's own record.
  const GridRect next{{model::to_grid(requested.min.x), pin->rect.top_left.y},
                      {model::to_grid_length(requested.max.x - requested.min.x), 2}};
  if (next == pin->rect) return;
  builder.push(doc::PinOp{id, doc::Update<doc::PinUpdate>{doc::pin_update::Rect{next}}});
}

void resize_area(View view, doc::AreaId id, const geom::Rect& requested, CommitBuilder& builder) {
  const doc::Area* area = view.document.area(id);
  if (area == nullptr) return;
  const GridRect next = grid_rect_of(requested);
  if (next == area->rect) return;
  builder.push(doc::AreaOp{id, doc::Update<doc::AreaUpdate>{doc::area_update::Rect{next}}});
}

void resize_image(View view, doc::ImageId id, const geom::Rect& requested, CommitBuilder& builder) {
  const doc::Image* image = view.document.image(id);
  if (image == nullptr) return;
  const ScreenRect next = to_screen_rect(requested);
  if (next == image->rect) return;
  builder.push(doc::ImageOp{id, doc::Update<doc::ImageUpdate>{doc::image_update::Rect{next}}});
}

void resize_icon(View view, doc::BlockId id, const geom::Rect& requested, CommitBuilder& builder) {
  const doc::Block* block = view.document.block(id);
  if (block == nullptr || block->icon.is_none()) return;
  // fit_inside moves the requested rectangle within the block's canvas rectangle; an icon resize
  // never changes the block itself.
  const ScreenRect next = to_screen_rect(fit_inside(requested, model::to_canvas(block->rect)));
  if (next == block->icon.rect) return;
  builder.push(doc::BlockOp{id, doc::Update<doc::BlockUpdate>{doc::block_update::Icon{{block->icon.asset, next}}}});
}

void resize_text(View view, doc::TextId id, const geom::Rect& requested, CommitBuilder& builder) {
  const doc::Text* text = view.document.text(id);
  if (text == nullptr) return;
  // Position and width are compared and pushed separately, so moving a text box without widening
  // it pushes one update.
  const geom::GridPoint pos = model::to_grid(requested.min);
  if (pos != text->pos) builder.push(doc::TextOp{id, doc::Update<doc::TextUpdate>{doc::text_update::Pos{pos}}});
  const std::uint32_t width = std::max<std::uint32_t>(model::to_grid_length(requested.max.x - requested.min.x), 1);
  if (text->width != width) {
    builder.push(doc::TextOp{id, doc::Update<doc::TextUpdate>{doc::text_update::Width{width}}});
  }
}

}  // namespace

void resize(View view, const ResizeTarget& target, const geom::Rect& requested, CommitBuilder& builder) {
  // Overloaded needs one lambda per alternative, so a new ResizeTarget case without a handler
  // fails to compile.
  std::visit(base::Overloaded{
                 [&](resize_target::Block t) { resize_block(view, t.block, requested, builder); },
                 [&](resize_target::Port t) { resize_port(view, t.pin, requested, builder); },
                 [&](resize_target::Area t) { resize_area(view, t.area, requested, builder); },
                 [&](resize_target::Image t) { resize_image(view, t.image, requested, builder); },
                 [&](resize_target::Icon t) { resize_icon(view, t.block, requested, builder); },
                 [&](resize_target::Text t) { resize_text(view, t.text, requested, builder); },
             },
             target);
}

}  // namespace tavrendol::editor::edit
