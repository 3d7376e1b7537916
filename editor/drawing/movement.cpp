// Moving shapes: which blocks and pins a drag moves, moving shapes, the
// overlaps a drag would be refused for, holding an icon inside its block,
// and trimming the approaches of wires whose pins moved.

#include "editor/drawing/movement.hpp"

#include <algorithm>
#include <vector>

#include "base/log.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/drawing/services.hpp"
#include "editor/edit/geometry.hpp"
#include "editor/edit/route_riders.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::drawing {

namespace {

// The rectangle reaching `by` further on every side.
constexpr geom::Rect grown(const geom::Rect& r, float by) noexcept {
  return {{r.min.x - by, r.min.y - by}, {r.max.x + by, r.max.y + by}};
}

// Where the block or port would land, when it stands in the drawing's scope
// and its landing place is near enough to the origin for canvas boxes to
// hold it exactly (far out, float rounding could part boxes whose grid
// rectangles meet).
std::optional<geom::GridRect> landing_rect(const View& view, model::ShapeId shape, float dx, float dy,
                                           doc::BlockId scope) {
  const auto landing = edit::moved_rects(view, std::span<const model::ShapeId>(&shape, 1), dx, dy, scope);
  if (!landing || landing->size() != 1) return std::nullopt;
  constexpr std::int64_t EXACT = std::int64_t{1} << 20;
  const geom::GridRect& r = landing->front();
  const std::int64_t x = r.top_left.x, y = r.top_left.y;
  if (x < -EXACT || y < -EXACT || x + r.size.w > EXACT || y + r.size.h > EXACT) return std::nullopt;
  return r;
}

}  // namespace

MovedSet moved_set_and_delta(std::span<const model::ShapeId> shapes, float dx, float dy) {
  MovedSet out;
  for (const model::ShapeId& s : shapes) {
    switch (s.kind) {
      case model::ShapeKind::Block: out.blocks.insert(doc::BlockId{s.id}); break;
      case model::ShapeKind::Port: out.pins.insert(doc::PinId{s.id}); break;
      default: break;
    }
  }
  // Snapped to whole grid steps first, as a drag shows it.
  out.dx = model::to_grid(model::snap(dx));
  out.dy = model::to_grid(model::snap(dy));
  return out;
}

bool Drawing::move_shape(model::ShapeId shape, float dx, float dy) {
  base::Span span(base::Level::Info, MOVEMENT_TARGET, "emit_move");
  return author(present::EditName::MoveShape, [&](const View& view, doc::CommitBuilder& builder) {
    // Only the shapes near the landing place can overlap it; the routing
    // scene kept for the scope names them. It reads the drawing's own view,
    // so only an edit on that same document asks it.
    if (shape.kind == model::ShapeKind::Block || shape.kind == model::ShapeKind::Port) {
      const std::optional<geom::GridRect> landing =
          landing_rect(view, shape, dx, dy, current_scope().value_or(doc::BlockId{}));
      if (landing && view.document.stamp() == this->view().document.stamp()) {
        if (const auto near = widget::standing_near(*this, *landing)) {
          edit::move_shape_near(view, shape, builder, dx, dy, *near);
          return;
        }
      }
    }
    edit::move_shape(view, shape, builder, dx, dy);
  });
}

void Drawing::move_shapes(std::span<const model::ShapeId> shapes, float dx, float dy) {
  const std::vector<model::ShapeId> group(shapes.begin(), shapes.end());
  author(present::EditName::MoveShapes, [&](const View& view, doc::CommitBuilder& builder) {
    edit::move_group(view, group, builder, dx, dy);
  });
}

std::vector<geom::GridRect> DrawingView::conflicts(std::span<const model::ShapeId> shapes, bool group, float dx,
                                                   float dy) const {
  const View v = view();
  // Where the index does not describe the shapes on view, the scope itself
  // is asked; the index answers only for shapes of the scope it indexes.
  const widget::SpatialIndex* spatial = spatial_of_view();
  if (spatial == nullptr) {
    return edit::move_conflicts(v, shapes, group, dx, dy);
  }
  const auto landing = edit::moved_rects(v, shapes, dx, dy, current_scope().value_or(doc::BlockId{}));
  // Canvas boxes are floats: far out, rounding could part boxes whose grid
  // rectangles meet, so such landings ask the scope itself.
  constexpr std::int64_t EXACT = std::int64_t{1} << 20;
  const auto far_out = [&](const geom::GridRect& r) {
    const std::int64_t x = r.top_left.x, y = r.top_left.y;
    return x < -EXACT || y < -EXACT || x + r.size.w > EXACT || y + r.size.h > EXACT;
  };
  if (!landing || std::any_of(landing->begin(), landing->end(), far_out)) {
    return edit::move_conflicts(v, shapes, group, dx, dy);
  }
  std::vector<model::ShapeId> near;
  std::vector<model::Entry> found;
  for (const geom::GridRect& r : *landing) {
    // A grid step wider on each side: an index box is never tighter than
    // the shape's rectangle, and rounding must not lose a neighbour.
    found.clear();
    widget::in_rect_into(*spatial, grown(model::to_canvas(r), model::GRID), found);
    for (const model::Entry& e : found) {
      if (e.kind == static_cast<std::uint32_t>(model::ShapeKind::Block) ||
          e.kind == static_cast<std::uint32_t>(model::ShapeKind::Port)) {
        near.push_back(model::ShapeId{static_cast<model::ShapeKind>(e.kind), e.id});
      }
    }
  }
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  return edit::move_conflicts_near(v, shapes, group, dx, dy, near);
}

geom::Vec2 DrawingView::constrain_move(model::ShapeId shape, float dx, float dy) const {
  const geom::Vec2 unchanged{dx, dy};
  if (shape.kind != model::ShapeKind::Icon) return unchanged;
  const doc::BlockId block_id{shape.id};
  const doc::Icon* found = icon(block_id);
  if (found == nullptr) return unchanged;
  const View v = view();
  const doc::BlockIndex* entry = v.index.scope(current_scope().value_or(doc::BlockId{}));
  if (entry == nullptr || !entry->blocks.contains(block_id)) return unchanged;
  const doc::Block* block = v.document.block(block_id);
  if (block == nullptr) return unchanged;

  const geom::Rect before = model::to_rect(found->rect);
  const geom::Rect moved = edit::moved_px(before, unchanged);
  const geom::Rect fitted = edit::fit_inside(moved, model::to_canvas(block->rect));
  // The fitted minimum is old minimum + delta + shift; measured from the
  // old minimum in single precision, so that moving by the answer lands
  // exactly where the fit would put the icon.
  return {fitted.min.x - before.min.x, fitted.min.y - before.min.y};
}

std::unordered_set<doc::PinId> DrawingView::riding_pins(const std::unordered_set<doc::BlockId>& blocks,
                                                        const std::unordered_set<doc::PinId>& pins) const {
  std::unordered_set<doc::PinId> out = pins;
  for (doc::BlockId block : blocks) {
    for (const model::BlockPin& pin : block_pins(block)) out.insert(pin.id);
  }
  return out;
}

void Drawing::trim_approaches(const std::unordered_set<doc::PinId>& pins) {
  const std::vector<doc::PinId> moved(pins.begin(), pins.end());
  const doc::BlockId scopes[] = {current_scope().value_or(doc::BlockId{})};
  author(present::EditName::TrimApproaches, [&](const View& view, doc::CommitBuilder& builder) {
    edit::push_route_riders(view, moved, scopes, 0, 0, builder);
  });
}

void Drawing::trim_anchor_approach(doc::PinId pin) { trim_approaches(std::unordered_set<doc::PinId>{pin}); }

void Drawing::trim_partial_route_approaches(std::span<const model::ShapeId> shapes) {
  base::Span span(base::Level::Info, MOVEMENT_TARGET, "trim_partial_route_approaches");
  const MovedSet moved = moved_set_and_delta(shapes, 0.0f, 0.0f);
  trim_approaches(riding_pins(moved.blocks, moved.pins));
}

}  // namespace tavrendol::editor::drawing
