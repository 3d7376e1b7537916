// The drawing's movement: moving shapes, the overlaps a drag would be
// refused for, holding an icon inside its block, and trimming the approaches
// of wires whose pins moved.

#include "editor/widget/movement.hpp"

#include <vector>

#include "base/log.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/edit/geometry.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::widget {

MovedSet moved_set_and_delta(std::span<const model::ShapeId> shapes, float dx, float dy) {
  MovedSet out;
  for (const model::ShapeId& s : shapes) {
    switch (s.kind) {
      case model::ShapeKind::Block: out.blocks.insert(doc::id::BlockId{s.id}); break;
      case model::ShapeKind::Port: out.pins.insert(doc::id::PinId{s.id}); break;
      default: break;
    }
  }
  // Snapped to whole grid steps first, as a drag shows it.
  out.dx = model::to_grid(model::snap(dx));
  out.dy = model::to_grid(model::snap(dy));
  return out;
}

}  // namespace tavrendol::editor::widget

// The drawing's movement methods live with the movement widgets they share
// their arithmetic with.
namespace tavrendol::editor::drawing {

using doc::commit::CommitBuilder;

void drawing::Drawing::move_shape(model::ShapeId shape, float dx, float dy) {
  base::Span span(base::Level::Info, widget::MOVEMENT_TARGET, "emit_move");
  author(EditName::MoveShape, [&](const View& view, doc::commit::CommitBuilder& builder) {
    edit::move_shape(view, shape, builder, dx, dy);
  });
}

void drawing::Drawing::move_shapes(std::span<const ShapeId> shapes, float dx, float dy) {
  const std::vector<ShapeId> group(shapes.begin(), shapes.end());
  author(EditName::MoveShapes, [&](const View& view, doc::commit::CommitBuilder& builder) {
    edit::move_group(view, group, builder, dx, dy);
  });
}

std::vector<geom::GridRect> drawing::Drawing::conflicts(std::span<const ShapeId> shapes, bool group, float dx, float dy) const {
  return edit::move_conflicts(view(), shapes, group, dx, dy);
}

geom::Vec2 drawing::Drawing::constrain_move(model::ShapeId shape, float dx, float dy) const {
  const geom::Vec2 unchanged{dx, dy};
  if (shape.kind != ShapeKind::Icon) return unchanged;
  const BlockId block_id{shape.id};
  const Icon* found = icon(block_id);
  if (found == nullptr) return unchanged;
  const View v = view();
  const BlockIndex* entry = v.index.scope(current_scope().value_or(BlockId{}));
  if (entry == nullptr || !entry->blocks.contains(block_id)) return unchanged;
  const Block* block = v.document.block(block_id);
  if (block == nullptr) return unchanged;

  const geom::Rect before = model::to_rect(found->rect);
  const geom::Rect moved = edit::moved_px(before, unchanged);
  const geom::Rect fitted = edit::fit_inside(moved, model::to_canvas(block->rect));
  // The fitted minimum is old minimum + delta + shift; measured from the
  // old minimum in single precision, so that moving by the answer lands
  // exactly where the fit would put the icon.
  return {fitted.min.x - before.min.x, fitted.min.y - before.min.y};
}

std::unordered_set<doc::id::PinId> drawing::Drawing::riding_pins(const std::unordered_set<doc::id::BlockId>& blocks,
                                               const std::unordered_set<doc::id::PinId>& pins) const {
  std::unordered_set<PinId> out = pins;
  for (BlockId block : blocks) {
    for (const BlockPin& pin : block_pins(block)) out.insert(pin.id);
  }
  return out;
}

void drawing::Drawing::trim_approaches(const std::unordered_set<doc::id::PinId>& pins) {
  const std::vector<doc::id::PinId> moved(pins.begin(), pins.end());
  const doc::id::BlockId scopes[] = {current_scope().value_or(doc::id::BlockId{})};
  author(present::EditName::TrimApproaches, [&](const drawing::View& view, doc::commit::CommitBuilder& builder) {
    edit::push_route_riders(view, moved, scopes, 0, 0, builder);
  });
}

void drawing::Drawing::trim_anchor_approach(doc::id::PinId pin) { trim_approaches(std::unordered_set<doc::id::PinId>{pin}); }

void drawing::Drawing::trim_partial_route_approaches(std::span<const ShapeId> shapes) {
  base::Span span(base::Level::Info, widget::MOVEMENT_TARGET, "trim_partial_route_approaches");
  const widget::MovedSet moved = widget::moved_set_and_delta(shapes, 0.0f, 0.0f);
  trim_approaches(riding_pins(moved.blocks, moved.pins));
}

}  // namespace tavrendol::editor::drawing
