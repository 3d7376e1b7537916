/*
 * Runs the single-shape selection tool with corner resizing. Its state is NoShape, Selected or
 * Resizing, and `widget` dispatches on it. A selected shape is painted with its slot markers. A
 * frame may then start a route, select a pin, add a pin at a marker, extend the selection, start a
 * band or begin resizing from a corner handle. The size limits are captured when resizing begins.
 * While resizing, `preview` adds pointer motion to `delta`, clamps it through
 * `Resize::final_delta` and previews wires at the placed rectangle. On DragEnd the widget clamps
 * again, places the rectangle, applies the resize and goes back to Selected.
 */
#include "tools/select/resize_block.hpp"

#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "base/sat.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/render_mode.hpp"
#include "editor/model/units.hpp"
#include "editor/render/selection.hpp"
#include "editor/widget/alignment.hpp"
#include "editor/widget/display.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/hit_resolution.hpp"
#include "editor/widget/riding.hpp"
#include "editor/widget/scene.hpp"
#include "paint/image.hpp"
#include "tools/route/new_pin.hpp"
#include "tools/route/route_start.hpp"
#include "tools/select/multi_select.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/select_tool.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::select {

using doc::BlockId;
using editor::drawing::Drawing;
using editor::drawing::DrawingView;
using editor::model::Deletable;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using editor::model::Style;
using paint::PointerKind;

namespace resize_block {

namespace {

namespace hit_target = editor::widget::hit_target;
using editor::model::ShapeRef;
using editor::model::clamp_resize_within;
using editor::model::corner_of;
using editor::model::icon_rect_after_resize;
using editor::model::resized_rect;
using editor::model::snap_resize_aspect;
using editor::model::GRID;

constexpr float BLOCK_MIN_WIDTH = 60.0f;
using editor::model::PIN_ROW_PITCH;
// A block of one row: the first row's space above it and as much below.
constexpr float FIRST_ROW_HEIGHT = 2.0f * editor::model::FIRST_PIN_ROW;
constexpr float PORT_MIN_HEIGHT = 45.0f;
constexpr float TEXT_BOX_MIN_WIDTH = 60.0f;

float width_of(const geom::Rect& r) noexcept { return r.max.x - r.min.x; }
float height_of(const geom::Rect& r) noexcept { return r.max.y - r.min.y; }

// The corner that stays while `corner` is dragged.
std::uint8_t fixed_corner(std::uint8_t corner) noexcept { return static_cast<std::uint8_t>(3 - std::min<int>(corner, 3)); }

// Corners 0 and 1 are the top ones and 0 and 2 the left ones, so `3 − corner` is the opposite
// corner (0↔3, 1↔2).
bool dragging_top(std::uint8_t corner) noexcept { return corner == 0 || corner == 1; }
bool dragging_left(std::uint8_t corner) noexcept { return corner == 0 || corner == 2; }

// A picture's width over height, when its asset's own size is known and has
// a height.
std::optional<float> intrinsic_aspect(const ShapeRef& shape) {
  const auto* art = std::get_if<editor::model::Artwork>(&shape.value);
  // Only artwork with an asset has a proportion. A height that is zero or not a number yields
  // none.
  if (art == nullptr || art->asset == nullptr) return std::nullopt;
  const paint::SizeResult size = paint::image_intrinsic_size(*art->asset);
  if (!size || !(size->y > 0.0f)) return std::nullopt;
  return size->x / size->y;
}

// The rectangle a block's icon must stay in: its block's.
std::optional<geom::Rect> icon_bounds(const DrawingView& drawing, ShapeId shape) {
  // An icon shares its block's id, so the block is looked up with the same number.
  if (shape.kind != ShapeKind::Icon) return std::nullopt;
  const std::optional<editor::model::BlockShape> block = drawing.block_shape(BlockId{shape.id});
  if (!block) return std::nullopt;
  return block->rect();
}

// The new rectangle as the scene and the edit see it: on the grid, and for a
// block on its rows.
geom::Rect placed(ShapeKind kind, const geom::Rect& rect, std::uint8_t corner) {
  // The block rows are fitted after grid snapping, taking the dragged corner into account.
  geom::Rect out = snap_to_grid(rect);
  if (kind == ShapeKind::Block) out = editor::model::block_heights(out, corner);
  return out;
}

}  // namespace

std::optional<std::uint8_t> resize_mode_at(const editor::model::ShapeRef& shape, geom::Pos2 point) {
  // Only a corner handle on the shape's rectangle gives a corner; anywhere else gives nothing.
  return editor::render::resize_handle_at(shape.gui_rect(), point);
}

Size min_resize_size(const DrawingView& drawing, ShapeKind kind, std::uint32_t id, const editor::model::ShapeRef& shape) {
  switch (kind) {
    case ShapeKind::Block: {
      // A block is at least BLOCK_MIN_WIDTH wide and one row pitch tall. Its pins then demand rows
      // from the lowest to the highest slot offset. For example, offsets 2 to 5 need 4 rows, so
      // 4·PIN_ROW_PITCH.
      Size size{BLOCK_MIN_WIDTH, PIN_ROW_PITCH};
      if (const auto* block = std::get_if<editor::model::BlockShape>(&shape.value); block && !block->pins.empty()) {
        std::uint32_t lo = block->pins.front().pin->slot.offset;
        std::uint32_t hi = lo;
        for (const editor::model::BlockPin& entry : block->pins) {
          lo = std::min(lo, entry.pin->slot.offset);
          hi = std::max(hi, entry.pin->slot.offset);
        }
        size.height = std::fmax(size.height, PIN_ROW_PITCH * (static_cast<float>(hi - lo) + 1.0f));
      }
      if (const std::optional<ShapeRef> icon = drawing.shape(ShapeId{ShapeKind::Icon, id})) {
        const geom::Rect r = icon->gui_rect();
        // The block must hold its icon: the icon's width is rounded up to the grid, and its height
        // is covered by the first row plus whole rows.
        size.width = std::fmax(size.width, std::ceil(width_of(r) / GRID) * GRID);
        // An icon no taller than the first row needs no further rows, hence the floor at 0.
        const float rows = std::fmax(0.0f, std::ceil((height_of(r) - FIRST_ROW_HEIGHT) / PIN_ROW_PITCH));
        size.height = std::fmax(size.height, FIRST_ROW_HEIGHT + PIN_ROW_PITCH * rows);
      }
      return size;
    }
    case ShapeKind::Port:
      // Ports are limited only in height and text boxes only in width. Other kinds have no
      // minimum.
      return {0.0f, PORT_MIN_HEIGHT};
    case ShapeKind::Text:
      return {TEXT_BOX_MIN_WIDTH, 0.0f};
    default:
      return {0.0f, 0.0f};
  }
}

float max_resize_width(const Style& style, ShapeKind kind) {
  // Only text boxes have a widest size. It is TEXT_BOX_DIGITS zero digits in the title font plus
  // TEXT_BOX_MARGIN, rounded up to the grid and never under one grid step.
  if (kind != ShapeKind::Text) return std::numeric_limits<float>::infinity();
  const float digit = style.renderer.text_size("0", style.theme.title).x;
  return GRID * std::fmax(1.0f, std::ceil((TEXT_BOX_DIGITS * digit + TEXT_BOX_MARGIN) / GRID));
}

std::optional<IconPreview> icon_preview(const DrawingView& drawing, ShapeKind kind, std::uint32_t id,
                                        const geom::Rect& old_rect, const geom::Rect& new_rect) {
  if (kind != ShapeKind::Block) return std::nullopt;
  const ShapeId icon{ShapeKind::Icon, id};
  const std::optional<ShapeRef> shape = drawing.shape(icon);
  if (!shape) return std::nullopt;
  const geom::Rect at = shape->gui_rect();
  // The preview offset is how far the icon's top-left moves when its block goes from `old_rect` to
  // `new_rect`.
  const geom::Rect moved = icon_rect_after_resize(at, old_rect, new_rect);
  return IconPreview{icon, {moved.min.x - at.min.x, moved.min.y - at.min.y}};
}

geom::Rect snap_to_grid(const geom::Rect& rect) noexcept { return editor::model::snap(rect); }

geom::Vec2 Resize::final_delta(const DrawingView& drawing) const {
  // A pointer that is not a number moves nothing.
  float dx = std::isfinite(delta.x) ? delta.x : 0.0f;
  float dy = std::isfinite(delta.y) ? delta.y : 0.0f;
  const std::optional<geom::Rect> bounds = icon_bounds(drawing, shape);
  const auto keep_inside = [&] {
    if (!bounds) return;
    const geom::Vec2 kept = clamp_resize_within(rect, corner, *bounds, dx, dy);
    dx = kept.x;
    dy = kept.y;
  };

  // Ports and text boxes resize only horizontally.
  if (shape.kind == ShapeKind::Port || shape.kind == ShapeKind::Text) dy = 0.0f;

  const float w = width_of(rect);
  const float h = height_of(rect);
  // Taking the smaller of the minimum and the current size keeps a shape already under its minimum
  // from being forced to grow. `big` likewise spares a shape already wider than its maximum. For
  // example, w = 100, min_width = 60 and a right-corner dx of −70 become max(−70, −40) = −40, so
  // the width ends at 60.
  const float mw = std::fmin(min_width, w);
  const float mh = std::fmin(min_height, h);
  const float big = std::fmax(max_width, w);
  if (dragging_top(corner)) {
    // Dragging a top corner down shrinks the height, so dy may reach at most h − mh.
    dy = std::fmin(dy, h - mh);
  } else {
    dy = std::fmax(dy, mh - h);
  }
  if (dragging_left(corner)) {
    dx = std::fmax(std::fmin(dx, w - mw), w - big);
  } else {
    dx = std::fmin(std::fmax(dx, mw - w), big - w);
  }
  keep_inside();

  // Only pictures and icons go on to proportion and corner snapping. Every other kind returns the
  // size-clamped delta.
  if (shape.kind != ShapeKind::Image && shape.kind != ShapeKind::Icon) return {dx, dy};

  const geom::Pos2 moving = corner_of(rect, corner);
  const geom::Pos2 fixed = corner_of(rect, fixed_corner(corner));
  if (const std::optional<ShapeRef> ref = drawing.shape(shape)) {
    if (const std::optional<float> aspect = intrinsic_aspect(*ref)) {
      const geom::Rect proposed = resized_rect(rect, corner, {dx, dy});
      // The proportional snap applies only when the dragged corner is within SNAP_REACH of a
      // rectangle with the image's own proportion.
      if (const std::optional<geom::Rect> kept = snap_resize_aspect(rect, corner, proposed, *aspect, SNAP_REACH)) {
        // The snapped rectangle spans the fixed corner and the new place of
        // the dragged one.
        const float x = kept->min.x == fixed.x ? kept->max.x : kept->min.x;
        const float y = kept->min.y == fixed.y ? kept->max.y : kept->min.y;
        dx = x - moving.x;
        dy = y - moving.y;
        keep_inside();
      }
    }
  }

  // The dragged corner, never past the fixed one.
  float x = moving.x + dx;
  float y = moving.y + dy;
  // The corner is held at the fixed corner on each axis so the rectangle cannot turn inside out.
  // For example, dragging corner 3 left past fixed.x stops at fixed.x, giving zero width.
  x = dragging_left(corner) ? std::fmin(x, fixed.x) : std::fmax(x, fixed.x);
  y = dragging_top(corner) ? std::fmin(y, fixed.y) : std::fmax(y, fixed.y);
  const geom::Pos2 snapped = editor::widget::snap_resize_corner(drawing, shape.kind, shape.id, x, y);
  // The delta is recomputed and kept inside the block only when alignment snapping moved the
  // corner.
  if (snapped.x != x || snapped.y != y) {
    dx = snapped.x - moving.x;
    dy = snapped.y - moving.y;
    keep_inside();
  }
  return {dx, dy};
}

namespace {

std::vector<route::SlotMarker> markers_of(const DrawingView& drawing, ShapeId shape) {
  // Only a block offers slot markers.
  if (shape.kind != ShapeKind::Block) return {};
  const BlockId block{shape.id};
  return route::offered_markers(drawing, std::span<const BlockId>(&block, 1));
}

// The click on the selected shape itself, which keeps the selection.
bool on_selected(const editor::widget::HitTarget& hit, ShapeId shape) {
  if (const auto* s = std::get_if<hit_target::Shape>(&hit.value)) return s->shape == shape;
  // A port hit counts as the selected shape only when the selection is that port, matched by pin
  // id.
  if (const auto* p = std::get_if<hit_target::Port>(&hit.value))
    return shape.kind == ShapeKind::Port && p->pin.value == shape.id;
  return false;
}

std::optional<Transition> selected_frame(ResizeBlock& tool, ShapeId shape, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const paint::Interaction& in = frame.interaction;
  // Slot markers are painted only for a selected block.
  editor::widget::render_selected(drawing, frame.style, shape, drawing.edit_withheld(shape));
  const std::vector<route::SlotMarker> markers = markers_of(drawing, shape);
  if (!markers.empty()) route::draw_markers(markers, frame);

  // The order below matters. The delete key comes first, then routing gets the frame before any
  // selection handling, then double clicks, pin parts and markers.
  if (in.delete_) {
    tool.state = NoShape{};
    return Transition{Action{action::Delete{Deletable{editor::model::deletable::Shape{shape}}}}};
  }
  route::Outcome started = route::widget(frame);
  // When routing claims the frame, its transition is returned even if it is empty.
  if (started.handled) return std::move(started.transition);

  const geom::Pos2 point = in.pos();
  if (in.kind == PointerKind::DoubleClick) {
    if (std::optional<Tool> editor = select::editor_at_pos(drawing, frame.style, point))
      return Transition{std::move(*editor)};
    return std::nullopt;
  }

  std::optional<editor::widget::HitTarget> hit;
  if (in.kind == PointerKind::Click) {
    hit = editor::widget::resolve_at_pos(drawing, frame.style, point);
    if (const auto* part = std::get_if<hit_target::PinPart>(&hit->value)) {
      const std::optional<ShapeId> shown = drawing.pin_shape(part->pin);
      // A pin shown as a port is left to shape handling; any other pin part selects that pin.
      if (!shown || shown->kind != ShapeKind::Port) return Transition{Tool{SelectPin::selecting(part->pin)}};
    }
    if (const std::optional<route::SlotMarker> marker = route::marker_at(markers, point))
      return route::add_pin(drawing, *marker);
  }
  // A press that began on a marker swallows the rest of that gesture, so dragging from a marker
  // neither moves nor resizes.
  if (in.press && route::marker_at(markers, *in.press)) return std::nullopt;

  switch (in.kind) {
    case PointerKind::Click: {
      if (in.extend) {
        if (const std::optional<ShapeId> under = editor::widget::shape_at_pos(drawing, point))
          return Transition{select::extend_with_shape(std::span<const ShapeId>(&shape, 1), *under)};
        // An extend click on empty space drops the selection.
        tool.state = NoShape{};
        return std::nullopt;
      }
      // `hit` is always set here, because the Click branch above resolved it. A click on the
      // selected shape itself keeps the selection.
      if (on_selected(*hit, shape)) return std::nullopt;
      return select::click_in_selection(drawing, frame.style, point);
    }
    case PointerKind::DragStart: {
      // An extend drag starts a band that already holds this shape.
      if (in.extend) return Transition{Tool{MultiSelect::marquee({shape}, point)}};
      if (!drawing.read_only()) {
        if (const std::optional<ShapeRef> ref = drawing.shape(shape)) {
          if (const std::optional<std::uint8_t> corner = resize_mode_at(*ref, point)) {
            const Size least = min_resize_size(drawing, shape.kind, shape.id, *ref);
            // The size limits are fixed when resizing begins and are carried in the Resizing
            // state. The delta starts at (0, 0).
            tool.state = Resizing{shape, {0.0f, 0.0f}, least.width, least.height,
                                  max_resize_width(frame.style, shape.kind), *corner};
            return std::nullopt;
          }
        }
      }
      // For an icon, the block with the same id is passed to the shared drag handling; other kinds
      // pass none.
      const std::optional<BlockId> icon =
          shape.kind == ShapeKind::Icon ? std::optional(BlockId{shape.id}) : std::nullopt;
      return select::drag_to_move(drawing, frame.style, icon, point);
    }
    default:
      return std::nullopt;
  }
}

Resize step_of(const Resizing& r, const geom::Rect& rect, geom::Vec2 delta) {
  return Resize{r.shape, rect, delta, r.min_width, r.min_height, r.max_width, r.corner};
}

// The diagonal through the dragged corner while a picture keeps its
// proportions.
std::optional<editor::widget::GuideSegment> aspect_diagonal(const ShapeRef& shape, const geom::Rect& rect,
                                                                         const Resizing& r) {
  const std::optional<float> aspect = intrinsic_aspect(shape);
  // The diagonal shows only when the resized rectangle's width-to-height ratio is within
  // ASPECT_TOLERANCE of the image's. A zero height makes the test fail through the negated
  // comparison.
  if (!aspect) return std::nullopt;
  const geom::Rect resized = resized_rect(rect, r.corner, r.delta);
  if (!(std::fabs(width_of(resized) / height_of(resized) - *aspect) < ASPECT_TOLERANCE)) return std::nullopt;
  return editor::widget::GuideSegment{corner_of(rect, fixed_corner(r.corner)),
                                                 {corner_of(rect, r.corner).x + r.delta.x,
                                                  corner_of(rect, r.corner).y + r.delta.y}};
}

std::optional<Transition> resizing_frame(ResizeBlock& tool, const Resizing& r, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const std::optional<ShapeRef> ref = drawing.shape(r.shape);

  std::vector<editor::widget::GuideSegment> guides;
  std::optional<IconPreview> icon;
  std::optional<editor::widget::GuideSegment> diagonal;
  if (ref) {
    const geom::Rect rect = ref->gui_rect();
    geom::Rect next = resized_rect(rect, r.corner, r.delta);
    // Only a block's preview is fitted to grid and rows. The guides and the icon offset follow
    // that fitted rectangle, while the shape itself is drawn in resizing mode with the raw delta.
    if (r.shape.kind == ShapeKind::Block) next = placed(ShapeKind::Block, next, r.corner);
    guides = editor::widget::resize_guides(drawing, r.shape.kind, r.shape.id, next);
    icon = icon_preview(drawing, r.shape.kind, r.shape.id, rect, next);
    diagonal = aspect_diagonal(*ref, rect, r);
  }
  editor::widget::DrawingPasses(drawing)
      .shape_mode([&r, icon](ShapeId asked) -> editor::model::RenderMode {
        if (asked == r.shape) return editor::model::render_mode::Resizing{r.delta, r.corner};
        if (icon && asked == icon->icon) return editor::model::render_mode::Moved{icon->offset};
        return editor::model::render_mode::Normal{};
      })
      .overlay([&guides, diagonal](const Style& style) { editor::widget::draw_guides(style, guides, diagonal); })
      .draw(frame.style);

  switch (frame.interaction.kind) {
    case PointerKind::Drag:
      // A shape that vanished mid-drag ends the resize with nothing selected.
      if (!ref) tool.state = NoShape{};
      return std::nullopt;
    case PointerKind::DragEnd: {
      const ShapeId shape = r.shape;
      if (ref) {
        const geom::Rect rect = ref->gui_rect();
        // `delta` was already clamped by `preview`. Clamping again here keeps the commit within
        // the limits whatever delta the state holds.
        const geom::Vec2 delta = step_of(r, rect, r.delta).final_delta(drawing);
        geom::Rect next = resized_rect(rect, r.corner, delta);
        // Pictures and icons are committed unsnapped, unlike in the preview; other kinds are put
        // on the grid and, for a block, on its rows.
        if (shape.kind != ShapeKind::Image && shape.kind != ShapeKind::Icon) next = placed(shape.kind, next, r.corner);
        drawing.apply_resize(shape.kind, shape.id, next);
      }
      // DragEnd returns to Selected even when the shape no longer exists.
      tool.state = Selected{shape};
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

}  // namespace resize_block

std::optional<Transition> widget(ResizeBlock& tool, const Frame& frame) {
  if (const auto* s = std::get_if<resize_block::Selected>(&tool.state)) return resize_block::selected_frame(tool, s->shape, frame);
  if (const auto* r = std::get_if<resize_block::Resizing>(&tool.state)) {
    // `resizing_frame` may assign `tool.state`, which would destroy the alternative `r` points
    // into, so a copy is passed.
    const resize_block::Resizing resizing = *r;  // the frame may replace the state
    return resize_block::resizing_frame(tool, resizing, frame);
  }
  editor::widget::render(frame.drawing, frame.style);
  // With nothing selected, a click on a shape selects it; any other event only paints.
  if (frame.interaction.kind == PointerKind::Click) {
    if (const std::optional<ShapeId> shape = editor::widget::shape_at_pos(frame.drawing, frame.interaction.pos()))
      tool.state = resize_block::Selected{*shape};
  }
  return std::nullopt;
}

void preview(ResizeBlock& tool, const Frame& frame) {
  auto* r = std::get_if<resize_block::Resizing>(&tool.state);
  if (r == nullptr) return;
  Drawing& drawing = frame.drawing;
  const std::optional<editor::model::ShapeRef> ref = drawing.shape(r->shape);
  if (!ref) return;
  const geom::Rect rect = ref->gui_rect();
  const paint::Interaction& in = frame.interaction;
  if (in.kind == PointerKind::Drag) {
    // The motion is added and clamped at once, so `delta` always holds an allowed value between
    // frames.
    r->delta = resize_block::step_of(*r, rect, {r->delta.x + in.dx, r->delta.y + in.dy}).final_delta(drawing);
  }
  // The preview shows every kind on the grid, pictures too.
  const editor::widget::ResizeEntry entry{r->shape, resize_block::placed(r->shape.kind, editor::model::resized_rect(rect, r->corner, r->delta), r->corner)};
  editor::widget::preview_resize(drawing, std::span(&entry, 1));
}

std::optional<Deletable> selection(const ResizeBlock& tool) {
  std::optional<Deletable> held;
  // Whatever shape `selected()` reports is offered for deletion; with none, nothing is.
  if (const std::optional<ShapeId> shape = tool.selected())
    held.emplace(Deletable{editor::model::deletable::Shape{*shape}});
  return held;
}

}  // namespace tavrendol::tools::select
