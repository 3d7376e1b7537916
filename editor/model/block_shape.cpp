/*
 * Computes where a block's parts sit on the canvas from its document record: pin rows, free and
 * drop slots, how far pins shift up after a resize, wire anchors, and where moved or resized
 * blocks and their icons land. BlockShape methods read the borrowed block and pin records and
 * convert the stored rectangle to canvas units through rect() on each call. The free resize
 * helpers work on canvas rectangles and corner indexes. committed_rect chains resized_rect,
 * snapping and block_heights, and anchor_point_with_rect applies resize_pin_shift for the target
 * height.
 */
#include "editor/model/block_shape.hpp"

#include <algorithm>
#include <cmath>

#include "base/sat.hpp"
#include "editor/model/layout.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/units.hpp"
#include "geom/grid.hpp"

namespace tavrendol::editor::model {

namespace {

using doc::PinSide;

// Two pins share a row when their rows are closer than half a row pitch.
constexpr float ROW_TOLERANCE = PIN_ROW_PITCH / 2.0f;
// A resized block's height is 60 + 45·n: n + 1 full rows.
constexpr float MIN_ROWS_HEIGHT = 2.0f * FIRST_PIN_ROW;

// The distance of a slot's row below the first pin line: slot 3 gives 135.
float row_offset(std::uint32_t slot) noexcept { return PIN_ROW_PITCH * static_cast<float>(slot); }

// Normalises two opposite corners into a rectangle with min ≤ max on both axes, so a drag past the
// fixed corner still gives a well-formed rectangle.
geom::Rect spanned(geom::Pos2 a, geom::Pos2 b) noexcept {
  return {{std::fmin(a.x, b.x), std::fmin(a.y, b.y)}, {std::fmax(a.x, b.x), std::fmax(a.y, b.y)}};
}

}  // namespace

geom::Rect BlockShape::rect() const noexcept { return model::to_canvas(block->rect); }

// A linear scan where the first entry with the identifier wins; the ascending order is not used.
const doc::Pin* BlockShape::pin(doc::PinId id) const noexcept {
  for (const BlockPin& entry : pins) {
    if (entry.id == id) return entry.pin;
  }
  return nullptr;
}

std::optional<geom::Rect> BlockShape::pin_text_rect(doc::PinId id, const Style& style) const {
  const doc::Pin* p = pin(id);
  if (p == nullptr) return std::nullopt;
  // Passes only whether the pin sits east, so every other side is laid out as west.
  return model::estimate_bbox_for_pin_name(rect(), p->slot.side == PinSide::East, p->slot.offset, p->name,
                                                      style);
}

std::optional<geom::Rect> BlockShape::pin_type_rect(doc::PinId id, const Style& style) const {
  const doc::Pin* p = pin(id);
  if (p == nullptr) return std::nullopt;
  return model::estimate_bbox_for_pin_type(rect(), p->slot.side == PinSide::East, p->slot.offset,
                                                      p->type_name, style);
}

geom::Pos2 BlockShape::type_anchor() const noexcept {
  const geom::Rect r = rect();
  // The offset is measured from the left edge in canvas units; only the row depends on the side.
  const float x = r.min.x + block->type_label.offset.to_canvas();
  switch (block->type_label.side) {
    case doc::LabelSide::Center:
      return {x, (r.min.y + r.max.y) / 2.0f};
    case doc::LabelSide::Bottom:
      return {x, r.max.y};
    case doc::LabelSide::Top:
      // Top, and any value outside the three listed, falls through to the top edge.
      break;
  }
  return {x, r.min.y};
}

std::vector<PinLocation> BlockShape::new_pin_locations() const {
  // Each slot is checked on both sides against every pin, so the cost is rows times pins.
  const std::int32_t last = geom::max_pin_slot(model::to_canvas(block->rect.size.h));
  auto taken = [this](PinSide side, std::uint32_t slot) {
    return std::any_of(pins.begin(), pins.end(), [&](const BlockPin& entry) {
      return entry.pin->slot.side == side && entry.pin->slot.offset == slot;
    });
  };
  std::vector<PinLocation> out;
  for (std::int32_t j = 0; j <= last; ++j) {
    const auto slot = static_cast<std::uint32_t>(j);
    if (!taken(PinSide::West, slot)) out.push_back({row_offset(slot), PinSide::West});
    if (!taken(PinSide::East, slot)) out.push_back({row_offset(slot), PinSide::East});
  }
  return out;
}

std::optional<std::uint32_t> BlockShape::pin_drop_candidate(doc::PinId dragged, PinSide side,
                                                            float offset) const noexcept {
  const float height = model::to_canvas(block->rect.size.h);
  auto acceptable = [&](float row) {
    // Written as a negation so that a NaN row is refused too; a row exactly at the block's height
    // is still accepted.
    if (!(row <= height)) return false;
    return std::none_of(pins.begin(), pins.end(), [&](const BlockPin& entry) {
      // The dragged pin is skipped so that it never blocks its own current row; any other pin of
      // that side within half a pitch (22.5) blocks it.
      return entry.id != dragged && entry.pin->slot.side == side &&
             std::fabs(row_offset(entry.pin->slot.offset) - row) < ROW_TOLERANCE;
    });
  };
  // Example: offset 50 gives nearest 45 (slot 1), which lies above the offset, so beyond is 90;
  // offset 80 gives nearest 90 and beyond 45. Negative offsets clamp both candidates to row 0.
  const float nearest = std::fmax(std::round(offset / PIN_ROW_PITCH) * PIN_ROW_PITCH, 0.0f);
  const float beyond = nearest > offset ? std::fmax(nearest - PIN_ROW_PITCH, 0.0f) : nearest + PIN_ROW_PITCH;
  for (float row : {nearest, beyond}) {
    if (acceptable(row)) return base::sat_u32(std::round(row / PIN_ROW_PITCH));
  }
  return std::nullopt;
}

std::uint32_t BlockShape::resize_pin_shift(float height) const noexcept {
  // With no pins, nothing moves.
  if (pins.empty()) return 0;
  std::uint32_t lo = pins.front().pin->slot.offset;
  std::uint32_t hi = lo;
  for (const BlockPin& entry : pins) {
    lo = std::min(lo, entry.pin->slot.offset);
    hi = std::max(hi, entry.pin->slot.offset);
  }
  // max_pin_slot is never negative.
  const auto capacity = static_cast<std::uint32_t>(geom::max_pin_slot(height));
  // Example: slots 2 and 5 with capacity 3 overflow by 2 and shift 2; with capacity 1 the overflow
  // of 4 is capped at the smallest slot 2, so the top pin lands on slot 0.
  const std::uint32_t overflow = hi > capacity ? hi - capacity : 0;
  return std::min(lo, overflow);
}

std::optional<geom::Pos2> BlockShape::anchor_point_with_rect(const geom::Rect& at, doc::PinId id) const noexcept {
  const doc::Pin* p = pin(id);
  if (p == nullptr) return std::nullopt;
  const std::uint32_t shift = resize_pin_shift(at.max.y - at.min.y);
  // The shift never exceeds the smallest slot, so this guard only keeps the subtraction from
  // wrapping.
  const std::uint32_t slot = p->slot.offset > shift ? p->slot.offset - shift : 0;
  const float y = pin_line(at.min.y, slot);
  // East anchors lie 15 right of the right edge, west anchors 15 left of the left edge.
  const float x = p->slot.side == PinSide::East ? at.max.x + PIN_STUB_LENGTH : at.min.x - PIN_STUB_LENGTH;
  return geom::Pos2{x, y};
}

paint::Role BlockShape::accent_role() const noexcept {
  const auto index = static_cast<std::uint8_t>(paint::Role::AccentDefault);
  // Relies on the accent roles following AccentDefault consecutively in the theme's enumeration,
  // in record order.
  return static_cast<paint::Role>(index + static_cast<std::uint8_t>(block->role));
}

geom::Rect BlockShape::committed_rect(const RenderMode& mode) const noexcept {
  const geom::Rect r = rect();
  if (const auto* moved = std::get_if<render_mode::Moved>(&mode)) {
    const float w = r.max.x - r.min.x;
    const float h = r.max.y - r.min.y;
    const float x0 = r.min.x + moved->delta.x;
    const float y0 = r.min.y + moved->delta.y;
    // Each corner is snapped on its own after moving by the delta, rather than the stored size
    // being carried over.
    return {{model::snap(x0), model::snap(y0)}, {model::snap(x0 + w), model::snap(y0 + h)}};
  }
  if (const auto* resizing = std::get_if<render_mode::Resizing>(&mode)) {
    // The raw drag is snapped, then its height is quantised keeping the edge opposite the corner;
    // the width comes only from the snap.
    const geom::Rect raw = resized_rect(r, resizing->corner, resizing->delta);
    return block_heights(model::snap(raw), resizing->corner);
  }
  return r;
}

geom::Rect block_heights(const geom::Rect& rect, std::uint8_t corner) noexcept {
  // Example: height 140 gives (140 − 60)/45 ≈ 1.78, rounded to 2 rows, so 150; height 40 rounds to
  // −0, clamped to 0, so the minimum 60.
  const float rows = std::fmax(std::round((rect.max.y - rect.min.y - MIN_ROWS_HEIGHT) / PIN_ROW_PITCH), 0.0f);
  const float height = MIN_ROWS_HEIGHT + PIN_ROW_PITCH * rows;
  geom::Rect out = rect;
  // Top corners 0 and 1 keep the bottom edge fixed and move the top.
  if (corner <= 1) {
    out.min.y = out.max.y - height;
  } else {
    out.max.y = out.min.y + height;
  }
  return out;
}

geom::Pos2 corner_of(const geom::Rect& rect, std::uint8_t corner) noexcept {
  switch (corner) {
    case 0:
      return rect.min;
    case 1:
      return {rect.max.x, rect.min.y};
    case 2:
      return {rect.min.x, rect.max.y};
    // Indexes above 3 count as the bottom-right corner.
    default:
      return rect.max;
  }
}

namespace {

// The diagonal opposite: 0↔3, 1↔2; indexes above 3 are clamped to 3 first, so their opposite is 0.
std::uint8_t opposite(std::uint8_t corner) noexcept { return static_cast<std::uint8_t>(3 - std::min<int>(corner, 3)); }

}  // namespace

geom::Rect resized_rect(const geom::Rect& rect, std::uint8_t corner, geom::Vec2 delta) noexcept {
  const geom::Pos2 moving = corner_of(rect, corner);
  const geom::Pos2 fixed = corner_of(rect, opposite(corner));
  // Example: rect (0,0)–(100,60), dragging corner 3 by (−150, 0), moves it to (−50, 60); spanned
  // with the fixed (0,0) gives (−50,0)–(0,60).
  return spanned({moving.x + delta.x, moving.y + delta.y}, fixed);
}

std::optional<geom::Rect> snap_resize_aspect(const geom::Rect& current, std::uint8_t corner,
                                             const geom::Rect& proposed, float aspect, float radius) noexcept {
  const geom::Pos2 f = corner_of(current, opposite(corner));
  const geom::Pos2 m = corner_of(proposed, corner);
  const geom::Vec2 d{m.x - f.x, m.y - f.y};
  // A drag level with the fixed corner on an axis leaves no quadrant to pick the diagonal's
  // direction.
  if (d.x == 0.0f || d.y == 0.0f) return std::nullopt;
  // The diagonal has slope aspect in the drag's quadrant and is then normalised; p is the drag's
  // projection onto it.
  geom::Vec2 u{aspect * std::copysign(1.0f, d.x), std::copysign(1.0f, d.y)};
  const float len = std::hypot(u.x, u.y);
  if (len > 0.0f) u = {u.x / len, u.y / len};
  const float p = d.x * u.x + d.y * u.y;
  // Written so that NaN refuses as well.
  if (!(p > 0.0f)) return std::nullopt;
  // Example: aspect 2, fixed (0,0), dragged (100,40): u = (2,1)/√5, p = 240/√5, s = (96,48), 8.9
  // from the drag, so with radius 10 the result is (0,0)–(96,48).
  const geom::Pos2 s{f.x + u.x * p, f.y + u.y * p};
  if (!(std::hypot(m.x - s.x, m.y - s.y) <= radius)) return std::nullopt;
  return spanned(f, s);
}

geom::Vec2 clamp_resize_within(const geom::Rect& current, std::uint8_t corner, const geom::Rect& bounds, float dx,
                               float dy) noexcept {
  const geom::Pos2 c = corner_of(current, corner);
  const float x = std::fmin(std::fmax(c.x + dx, bounds.min.x), bounds.max.x);
  const float y = std::fmin(std::fmax(c.y + dy, bounds.min.y), bounds.max.y);
  // The clamp acts on the corner's target, so the returned delta is relative: corner x 90, dx 30
  // and bounds max x 100 give dx 10; a corner already outside gets a delta pulling it in.
  return {x - c.x, y - c.y};
}

namespace {

// One axis of the icon pushed back inside [lo, hi]: centred when it is at
// least as long, else moved in by what sticks out. Returns the new start.
float fit_axis(float start, float length, float lo, float hi) noexcept {
  if (length >= hi - lo) {
    const double centre = (static_cast<double>(lo) + static_cast<double>(hi)) / 2.0;
    return static_cast<float>(centre - static_cast<double>(length) / 2.0);
  }
  // Example on [0,100] with length 30: start −10 becomes 0, and start 80 becomes 70.
  if (start < lo) return start + (lo - start);
  if (start + length > hi) return start - (start + length - hi);
  return start;
}

}  // namespace

geom::Rect icon_rect_after_resize(const geom::Rect& icon, const geom::Rect& old_block,
                                  const geom::Rect& new_block) noexcept {
  const float w = icon.max.x - icon.min.x;
  const float h = icon.max.y - icon.min.y;
  // dx and dy are the movement of the block's centre, so widening a block from 0–100 to 0–200
  // first moves the icon 50 right before it is fitted.
  const float dx = (new_block.min.x + new_block.max.x) / 2.0f - (old_block.min.x + old_block.max.x) / 2.0f;
  const float dy = (new_block.min.y + new_block.max.y) / 2.0f - (old_block.min.y + old_block.max.y) / 2.0f;
  const float x = fit_axis(icon.min.x + dx, w, new_block.min.x, new_block.max.x);
  const float y = fit_axis(icon.min.y + dy, h, new_block.min.y, new_block.max.y);
  return {{x, y}, {x + w, y + h}};
}

}  // namespace tavrendol::editor::model
