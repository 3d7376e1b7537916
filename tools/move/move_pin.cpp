/*
 * Drives the pin-moving tools. For one pin, `preview` adds up the drag and clamps its vertical
 * part to the rows the block's side holds. It also takes the side from the pointer and previews
 * the pin at the slot `drop_candidate` finds. `widget` draws the shape in pin-drag mode with
 * guides and the pin's wires; on release it moves the pin if a slot was found and trims its wires'
 * approach. For several pins, `moves` turns the shared drag into one whole-slot step, checked
 * against `can_relocate_pins`. Neither `widget` changes the drag; each reads what `preview` left.
 */
#include "tools/move/move_pin.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "base/sat.hpp"
#include "doc/geometry.hpp"
#include "editor/model/measure.hpp"
#include "editor/widget/alignment.hpp"
#include "editor/widget/display.hpp"
#include "editor/widget/hit_resolution.hpp"
#include "editor/widget/riding.hpp"
#include "editor/widget/scene.hpp"
#include "geom/grid.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/tool_frame.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::move {

using doc::PinId;
using doc::PinSide;
using editor::drawing::Drawing;
using editor::drawing::DrawingView;
using editor::model::Style;
using editor::widget::PinDragRequest;
using paint::PointerKind;

namespace {

namespace render_mode = editor::model::render_mode;
using doc::PinSlot;
using editor::model::PIN_ROW_PITCH;
using editor::model::RenderMode;

// The side of a shape the pointer is on: East from the middle rightwards.
PinSide side_under(const geom::Rect& rect, float x) noexcept {
  // An x exactly at the middle gives East; an x that is not a number fails the test and gives
  // West.
  return x >= (rect.min.x + rect.max.x) / 2.0f ? PinSide::East : PinSide::West;
}

// Keeps the pins in the same order, in the pair form that `can_relocate_pins` and `relocate_pins`
// take.
std::vector<std::pair<PinId, PinSlot>> as_slots(std::span<const PinDragRequest> moves) {
  std::vector<std::pair<PinId, PinSlot>> out;
  out.reserve(moves.size());
  for (const PinDragRequest& m : moves) out.emplace_back(m.pin, PinSlot{m.side, m.slot});
  return out;
}

// The same moves, rearranged into relocation fields for the wire previews.
std::vector<editor::widget::PinRelocation> as_relocations(std::span<const PinDragRequest> moves) {
  std::vector<editor::widget::PinRelocation> out;
  out.reserve(moves.size());
  for (const PinDragRequest& m : moves) out.push_back(editor::widget::PinRelocation{m.pin, m.slot, m.side});
  return out;
}

// The position along the side is the press row plus the clamped vertical drag; the horizontal drag
// plays no part.
std::optional<std::uint32_t> candidate_of(const MovePin& tool, const DrawingView& drawing) {
  return drop_candidate(drawing, *tool.pin, tool.side, tool.start + tool.drag.y);
}

// Idle frames paint the plain scene. Over a pin's name part, Hover sets a hint and DragStart
// starts a drag from the row and side the hit reports.
std::optional<Transition> waiting(MovePin& tool, const Frame& frame) {
  editor::widget::render(frame.drawing, frame.style);
  const paint::Interaction& in = frame.interaction;
  if (in.kind != PointerKind::Hover && in.kind != PointerKind::DragStart) return std::nullopt;
  const auto hit = editor::widget::pin_part_at_pos(frame.drawing, frame.style, in.pos(),
                                                            editor::widget::PinLabel::Name);
  if (!hit) return std::nullopt;
  if (in.kind == PointerKind::Hover) {
    frame.recording.set_pointer_hint(pointer_hint::CLICKABLE);
  } else {
    tool = MovePin::dragging(hit->pin, hit->row, hit->side);
  }
  return std::nullopt;
}

}  // namespace

// Looks up the shape showing the pin, then lets that shape choose the slot; if either lookup
// fails, the result is none.
std::optional<std::uint32_t> drop_candidate(const DrawingView& drawing, PinId pin, PinSide side, float position) {
  const std::optional<editor::model::ShapeId> shown = drawing.pin_shape(pin);
  if (!shown) return std::nullopt;
  const std::optional<editor::model::ShapeRef> shape = drawing.shape(*shown);
  if (!shape) return std::nullopt;
  return shape->pin_drop_candidate(pin, side, position);
}

// --- one pin ---------------------------------------------------------------------

void preview(MovePin& tool, const Frame& frame) {
  // An idle tool has nothing to preview.
  if (!tool.pin) return;
  const paint::Interaction& in = frame.interaction;
  if (in.kind == PointerKind::Drag) {
    tool.drag.x += in.dx;
    tool.drag.y += in.dy;
  }
  // The clamp and side are refreshed on release too, so the release uses the final pointer side.
  if (in.kind == PointerKind::Drag || in.kind == PointerKind::DragEnd) {
    const auto found = frame.drawing.pin_on_shape(*tool.pin);
    if (!found) return;
    const geom::Rect rect = found->first.gui_rect();
    // The pin stays between the first row and the last row the side holds;
    // a drag that is not a number settles on the first row.
    const float last_row = PIN_ROW_PITCH * static_cast<float>(geom::max_pin_slot(rect.max.y - rect.min.y));
    // Example: with start 90 and a side holding rows up to 4·PIN_ROW_PITCH, drag.y is held within
    // [−90, 4·PIN_ROW_PITCH − 90]. That keeps start + drag.y between 0 and the last row.
    tool.drag.y = std::fmin(std::fmax(tool.drag.y, -tool.start), last_row - tool.start);
    // The side follows the pointer's current x, not the drag, so crossing the shape's middle flips
    // the side.
    tool.side = side_under(rect, in.x);
  }
  // With no slot found, no pin preview is made this frame.
  if (const std::optional<std::uint32_t> slot = candidate_of(tool, frame.drawing)) {
    editor::widget::preview_pin_drag(frame.drawing, *tool.pin, *slot, tool.side);
  }
}

std::optional<Transition> widget(MovePin& tool, const Frame& frame) {
  // Idle frames are handled entirely by `waiting`, which may turn the tool into a drag.
  if (!tool.pin) return waiting(tool, frame);
  const PinId pin = *tool.pin;
  Drawing& drawing = frame.drawing;
  // The slot is computed once from the state `preview` updated, and serves both the release and
  // the drawing.
  const std::optional<std::uint32_t> slot = candidate_of(tool, drawing);

  if (frame.interaction.kind == PointerKind::DragEnd) {
    // The pin moves only when a slot was found, and it takes the side `preview` last chose.
    if (slot) drawing.move_pin_snapped(pin, *slot, tool.side);
    // Dropped on no row the pin stays, but its wires still lose their
    // approach, as they did in the preview.
    drawing.trim_anchor_approach(pin);
    editor::widget::render(drawing, frame.style);
    return Transition(select_tool_for_anchor(drawing, pin));
  }

  // Guides exist only with a target slot; without one, `draw_guides` receives an empty list.
  std::vector<editor::widget::GuideSegment> guides;
  if (slot) {
    const std::array<PinDragRequest, 1> request{PinDragRequest{pin, *slot, tool.side}};
    const std::array<PinId, 1> left_out{pin};
    guides = editor::widget::pin_drag_guides(drawing, request, left_out);
  }
  const std::optional<editor::model::ShapeId> shown = drawing.pin_shape(pin);
  const RenderMode dragged = render_mode::PinDrag{slot, pin.value, tool.drag.y, tool.side};
  const bool has_target = slot.has_value();
  editor::widget::DrawingPasses(drawing)
      .shape_mode([shown, dragged](editor::model::ShapeId s) -> RenderMode {
        // If the pin has no shape showing it, no shape gets the drag mode and all draw normally.
        return shown && s == *shown ? dragged : RenderMode{render_mode::Normal{}};
      })
      .routes([&drawing, pin, has_target](const Style& style) {
        // Whether a target exists is passed on to how the pin's wires are drawn.
        editor::widget::draw_pin_drag_routes(drawing, style, pin, has_target);
      })
      .draw(frame.style);
  editor::widget::draw_guides(frame.style, guides);
  return std::nullopt;
}

// --- several pins ------------------------------------------------------------------

std::vector<PinDragRequest> MoveMultiPin::moves(const MoveMultiPin& tool, const DrawingView& drawing) {
  struct Noted {
    PinId pin;
    geom::Rect rect;
    std::int64_t slot = 0;
    PinSide side = PinSide::West;
  };
  std::vector<Noted> noted;
  noted.reserve(tool.pins.size());
  // Each pin at slot s allows steps from −s up to its block's last slot minus s, and the loop
  // intersects these ranges. Example: pins at slots 1 and 3 on blocks whose last slot is 4 give
  // lower = max(−1, −3) = −1 and upper = min(3, 1) = 1.
  std::int64_t lower = INT64_MIN;
  std::int64_t upper = INT64_MAX;
  for (PinId pin : tool.pins) {
    const auto found = drawing.pin_on_shape(pin);
    // Pins not found on a shape in the scope are skipped and get no request.
    if (!found) continue;
    const geom::Rect rect = found->first.gui_rect();
    const std::int64_t s = found->second->slot.offset;
    noted.push_back(Noted{pin, rect, s, found->second->slot.side});
    lower = std::max(lower, -s);
    upper = std::min(upper, static_cast<std::int64_t>(geom::max_pin_slot(rect.max.y - rect.min.y)) - s);
  }
  if (noted.empty()) return {};

  // One step for the whole group, so that the pins keep their spacing; when
  // no step keeps every pin on its block, none is taken.
  std::int64_t step = base::sat_i32(std::round(tool.drag.y / PIN_ROW_PITCH));
  step = lower > upper ? 0 : std::clamp(step, lower, upper);

  // The list is known to be non-empty here, so `front()` is valid. If all pins share a side, each
  // follows the pointer's side, judged against its own block's middle; mixed sides are kept.
  const bool one_side = std::all_of(noted.begin(), noted.end(),
                                    [&](const Noted& n) { return n.side == noted.front().side; });
  std::vector<PinDragRequest> out;
  out.reserve(noted.size());
  for (const Noted& n : noted) {
    const PinSide side = one_side ? side_under(n.rect, tool.pointer.x) : n.side;
    // Each resulting slot is held to at least 0 and at most UINT32_MAX before the narrowing cast.
    const std::int64_t slot = std::max<std::int64_t>(0, n.slot + step);
    out.push_back(PinDragRequest{n.pin, static_cast<std::uint32_t>(std::min<std::int64_t>(slot, UINT32_MAX)), side});
  }
  return out;
}

// There is no clamp here, unlike `MovePin`: `moves` clamps the step itself.
void preview(MoveMultiPin& tool, const Frame& frame) {
  const paint::Interaction& in = frame.interaction;
  if (in.kind == PointerKind::Drag) {
    tool.drag.x += in.dx;
    tool.drag.y += in.dy;
  }
  // The pointer is updated on Drag and DragEnd only, so until the first motion it stays at the
  // press point.
  if (in.kind == PointerKind::Drag || in.kind == PointerKind::DragEnd) tool.pointer = in.pos();
  const std::vector<PinDragRequest> moves = MoveMultiPin::moves(tool, frame.drawing);
  // Moves that do not fit are previewed as no relocations at all.
  if (frame.drawing.can_relocate_pins(as_slots(moves))) {
    editor::widget::preview_pin_drags(frame.drawing, as_relocations(moves));
  } else {
    editor::widget::preview_pin_drags(frame.drawing, {});
  }
}

std::optional<Transition> widget(MoveMultiPin& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  // Recomputed each frame from the drag and pointer that `preview` updated.
  const std::vector<PinDragRequest> moves = MoveMultiPin::moves(tool, drawing);
  const std::vector<std::pair<PinId, PinSlot>> slots = as_slots(moves);
  const bool fits = drawing.can_relocate_pins(slots);

  if (frame.interaction.kind == PointerKind::DragEnd) {
    // The pins are relocated only when the whole group fits; otherwise nothing changes, but the
    // same pins are still handed to the multi-pin selection.
    if (fits) drawing.relocate_pins(slots);
    editor::widget::render(drawing, frame.style);
    return Transition(select::MultiPinSelect::selecting(tool.pins));
  }

  // Guides are built even when the moves do not fit; the overlay below marks the moves as refused
  // in that case.
  const std::vector<editor::widget::GuideSegment> guides = editor::widget::pin_drag_guides(drawing, moves, tool.pins);
  const std::span<const PinId> pins = tool.pins;
  editor::widget::DrawingPasses(drawing)
      .blocks([&drawing](const Style& style) { editor::widget::draw_block_bodies(drawing, style); })
      .pins([&drawing, pins](const Style& style) { editor::widget::draw_pins_beside_moved(drawing, style, pins); })
      .overlay([&drawing, &moves, fits](const Style& style) { editor::widget::draw_pin_moves(drawing, style, moves, !fits); })
      .draw(frame.style);
  editor::widget::draw_guides(frame.style, guides);
  return std::nullopt;
}

}  // namespace tavrendol::tools::move
