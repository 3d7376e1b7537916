/*
 * Turns a drag into document updates. move_shape and move_shape_near test one shape for overlaps,
 * then hand translate either the rounded grid delta or, for images and icons, the raw pixel delta.
 * translate dispatches on the shape kind and pushes the one update that kind needs. move_group
 * rounds once and refuses the whole selection on any new overlap. It then translates each listed
 * shape and gathers the pins that moved, with their scopes, so push_route_riders can carry the
 * wire bends along. Fixed-point rectangles pass through moved_px and to_screen_rect and are
 * rewritten only when their stored value differs.
 */
#include "editor/edit/move.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/ops.hpp"
#include "doc/updates.hpp"
#include "editor/edit/conflicts.hpp"
#include "editor/edit/route_riders.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::edit {

using doc::CommitBuilder;
using model::ShapeKind;
using model::ShapeId;

namespace {

using doc::FracVal;
using doc::ScreenRect;

// Sums in 64 bits, where two 32-bit values cannot overflow, then clamps to the 32-bit range;
// INT32_MAX + 5 stays INT32_MAX instead of wrapping to a negative coordinate.
std::int32_t add_saturating(std::int32_t a, std::int32_t b) noexcept {
  const std::int64_t sum = std::int64_t{a} + std::int64_t{b};
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// The midpoint of a span, taken in double and narrowed once, so that the
// centring of an icon does not depend on float rounding of the sum.
float centre(float lo, float hi) noexcept {
  return static_cast<float>((static_cast<double>(lo) + static_cast<double>(hi)) * 0.5);
}

// How far the span [a0, a1] of an icon moves to sit inside [b0, b1].
float fit_shift(float a0, float a1, float b0, float b1) noexcept {
  // Icon [0, 40] in block [20, 40] is at least as long, so it is centred: 30 − 20 = 10. Icon [5,
  // 15] in block [10, 30] shifts by 5, and [25, 35] by 30 − 35 = −5. A shorter icon cannot stick
  // out on both sides, so at most one of the last two tests holds.
  if (a1 - a0 >= b1 - b0) return centre(b0, b1) - centre(a0, a1);
  if (b0 > a0) return b0 - a0;
  if (a1 > b1) return b1 - a1;
  return 0.0f;
}

// The stored icon moved by `delta` and, for an icon dragged alone, held
// inside its block; none when no stored number changes.
std::optional<doc::Icon> moved_icon(const doc::Block& block, geom::Vec2 delta, bool fit) {
  // Only `fit` clamps the icon. The test compares the stored forms, so a move too small to change
  // any stored number pushes nothing.
  geom::Rect r = moved_px(model::to_rect(block.icon.rect), delta);
  if (fit) r = fit_inside(r, model::to_canvas(block.rect));
  const ScreenRect stored = to_screen_rect(r);
  if (stored == block.icon.rect) return std::nullopt;
  return doc::Icon{block.icon.asset, stored};
}

void push_icon(doc::BlockId id, const doc::Block& block, geom::Vec2 delta, bool fit, CommitBuilder& builder) {
  // A block without an icon has nothing to move, so no update is pushed.
  if (block.icon.is_none()) return;
  if (auto icon = moved_icon(block, delta, fit)) {
    builder.push(doc::BlockOp{id, doc::Update<doc::BlockUpdate>{doc::block_update::Icon{*icon}}});
  }
}

}  // namespace

geom::GridPoint shifted(geom::GridPoint point, std::int32_t dx, std::int32_t dy) noexcept {
  return {add_saturating(point.x, dx), add_saturating(point.y, dy)};
}

geom::GridRect shifted(const geom::GridRect& rect, std::int32_t dx, std::int32_t dy) noexcept {
  return {shifted(rect.top_left, dx, dy), rect.size};
}

geom::Rect moved_px(const geom::Rect& rect, geom::Vec2 delta) noexcept {
  const geom::Pos2 min{rect.min.x + delta.x, rect.min.y + delta.y};
  return {min, {min.x + (rect.max.x - rect.min.x), min.y + (rect.max.y - rect.min.y)}};
}

ScreenRect to_screen_rect(const geom::Rect& rect) noexcept {
  const float w = rect.max.x - rect.min.x;
  const float h = rect.max.y - rect.min.y;
  return ScreenRect{{FracVal::from_canvas(static_cast<double>(rect.min.x)),
                     FracVal::from_canvas(static_cast<double>(rect.min.y))},
                    {FracVal::from_canvas(static_cast<double>(w)), FracVal::from_canvas(static_cast<double>(h))}};
}

geom::Rect fit_inside(const geom::Rect& icon, const geom::Rect& block) noexcept {
  const float sx = fit_shift(icon.min.x, icon.max.x, block.min.x, block.max.x);
  const float sy = fit_shift(icon.min.y, icon.max.y, block.min.y, block.max.y);
  return moved_px(icon, {sx, sy});
}

void translate(const doc::Document& document, ShapeKind kind, std::uint32_t id, MoveDelta delta,
               CommitBuilder& builder) {
  // A zero grid delta stops only the grid records. The block case still reaches push_icon, and
  // images ignore `on_grid`, so a pixel delta alone can still move these.
  const bool on_grid = delta.grid.x != 0 || delta.grid.y != 0;
  const auto [gx, gy] = delta.grid;
  switch (kind) {
    case ShapeKind::Block: {
      const doc::BlockId block_id{id};
      const doc::Block* block = document.block(block_id);
      if (block == nullptr) return;
      if (on_grid) {
        builder.push(doc::BlockOp{
            block_id, doc::Update<doc::BlockUpdate>{doc::block_update::Rect{shifted(block->rect, gx, gy)}}});
      }
      // The icon moves by the same pixels as its block and is not clamped (fit false), so it keeps
      // its place relative to the block.
      push_icon(block_id, *block, delta.pixels, false, builder);
      return;
    }
    case ShapeKind::Port: {
      const doc::PinId pin_id{id};
      const doc::Pin* pin = document.pin(pin_id);
      if (pin == nullptr || !on_grid) return;
      builder.push(doc::PinOp{pin_id, doc::Update<doc::PinUpdate>{doc::pin_update::Rect{shifted(pin->rect, gx, gy)}}});
      return;
    }
    case ShapeKind::Text: {
      const doc::TextId text_id{id};
      const doc::Text* text = document.text(text_id);
      if (text == nullptr || !on_grid) return;
      builder.push(
          doc::TextOp{text_id, doc::Update<doc::TextUpdate>{doc::text_update::Pos{shifted(text->pos, gx, gy)}}});
      return;
    }
    case ShapeKind::Area: {
      const doc::AreaId area_id{id};
      const doc::Area* area = document.area(area_id);
      if (area == nullptr || !on_grid) return;
      builder.push(
          doc::AreaOp{area_id, doc::Update<doc::AreaUpdate>{doc::area_update::Rect{shifted(area->rect, gx, gy)}}});
      return;
    }
    case ShapeKind::Image: {
      const doc::ImageId image_id{id};
      const doc::Image* image = document.image(image_id);
      if (image == nullptr) return;
      // Images take only the pixel delta and are rewritten only if a stored number changes.
      const ScreenRect stored = to_screen_rect(moved_px(model::to_rect(image->rect), delta.pixels));
      if (stored == image->rect) return;
      builder.push(doc::ImageOp{image_id, doc::Update<doc::ImageUpdate>{doc::image_update::Rect{stored}}});
      return;
    }
    case ShapeKind::Icon: {
      const doc::BlockId block_id{id};
      const doc::Block* block = document.block(block_id);
      if (block == nullptr) return;
      // Dragged on its own, the icon is clamped inside its block (fit true).
      push_icon(block_id, *block, delta.pixels, true, builder);
      return;
    }
  }
}

namespace {

void move_unless(bool conflicting, View view, ShapeId shape, CommitBuilder& builder, float dx, float dy) {
  const std::int32_t gx = model::to_grid(dx);
  const std::int32_t gy = model::to_grid(dy);
  if (conflicting) return;
  const bool free = shape.kind == ShapeKind::Image || shape.kind == ShapeKind::Icon;
  // A shape that would land where it stands is not moved at all: its icon is
  // not put through single precision again, and nothing is left to author.
  if (free ? dx == 0.0f && dy == 0.0f : gx == 0 && gy == 0) return;
  // Free shapes follow the raw pointer delta. Grid shapes get the rounded grid delta converted
  // back to pixels, so a block's icon travels exactly as far as its block.
  const geom::Vec2 pixels = free ? geom::Vec2{dx, dy} : geom::Vec2{model::to_canvas(gx), model::to_canvas(gy)};
  translate(view.document, shape.kind, shape.id, MoveDelta{{gx, gy}, pixels}, builder);
}

}  // namespace

void move_shape(View view, ShapeId shape, CommitBuilder& builder, float dx, float dy) {
  // The span views the parameter itself, which lets one shape go through the group conflict check;
  // it lives only for this call.
  const std::span<const ShapeId> one(&shape, 1);
  move_unless(!move_conflicts(view, one, false, dx, dy).empty(), view, shape, builder, dx, dy);
}

void move_shape_near(View view, ShapeId shape, CommitBuilder& builder, float dx, float dy,
                     std::span<const ShapeId> near) {
  const std::span<const ShapeId> one(&shape, 1);
  move_unless(!move_conflicts_near(view, one, false, dx, dy, near).empty(), view, shape, builder, dx, dy);
}

void move_group(View view, std::span<const ShapeId> shapes, CommitBuilder& builder, float dx, float dy) {
  const std::int32_t gx = model::to_grid(dx);
  const std::int32_t gy = model::to_grid(dy);
  // Nothing moves: no shape, and no wire at a moved pin either.
  if (gx == 0 && gy == 0) return;
  // One conflict check covers the whole selection, so a single refusing shape leaves every shape
  // where it stands.
  if (!move_conflicts(view, shapes, true, dx, dy).empty()) return;

  // A sorted copy makes each membership test a binary search. `shapes` is still walked in the
  // caller's order, which keeps the push order.
  std::vector<ShapeId> sorted(shapes.begin(), shapes.end());
  std::sort(sorted.begin(), sorted.end());
  auto listed = [&](ShapeId s) { return std::binary_search(sorted.begin(), sorted.end(), s); };

  // The pixel delta is the rounded grid delta in pixels, so the icons of moved blocks stay aligned
  // with their blocks.
  const MoveDelta delta{{gx, gy}, {model::to_canvas(gx), model::to_canvas(gy)}};
  for (const ShapeId& s : shapes) {
    // An icon whose block is also selected is skipped: the block's translate already pushes the
    // icon update, unclamped, and one icon update is kept.
    if (s.kind == ShapeKind::Icon && listed(ShapeId{ShapeKind::Block, s.id})) continue;
    translate(view.document, s.kind, s.id, delta, builder);
  }

  std::vector<doc::PinId> pins;
  std::vector<doc::BlockId> scopes;
  // Second pass: collects the pins that moved, either under a moved block or as a moved port, and
  // the scope of each, for the route riders.
  for (const ShapeId& s : shapes) {
    if (s.kind == ShapeKind::Block) {
      // Checked first: the index keeps the outermost level under 0, which
      // is no block.
      const doc::BlockId id{s.id};
      const doc::Block* block = view.document.block(id);
      if (block == nullptr) continue;
      // A moved block takes along every pin the index lists in its scope, and it records its
      // parent as the level it sits in.
      if (const doc::BlockIndex* scope = view.index.scope(id)) {
        pins.insert(pins.end(), scope->pins.begin(), scope->pins.end());
      }
      scopes.push_back(block->parent);
    } else if (s.kind == ShapeKind::Port) {
      const doc::PinId id{s.id};
      if (const doc::Pin* pin = view.document.pin(id)) {
        pins.push_back(id);
        // A port is its own pin; its owner block is the scope recorded.
        scopes.push_back(pin->owner);
      }
    }
  }
  // Route updates come after every shape update, so the bends are pushed last.
  push_route_riders(view, pins, scopes, gx, gy, builder);
}

}  // namespace tavrendol::editor::edit
