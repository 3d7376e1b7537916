/*
 * Handles each frame of the single-pin and multi-pin selection tools, and draws the frame around
 * the pins they hold. Each widget renders the scene, frames its pins and then answers the
 * interaction. The delete key becomes a Delete action for the held pins. Drags and clicks go to
 * the shared select helpers except where the held pin, or a held pin, is itself hit. SelectPin
 * clears its pin on delete, so later frames only paint the scene.
 */
#include "tools/select/pin_select.hpp"

#include <algorithm>
#include <utility>

#include "editor/render/ink.hpp"
#include "editor/render/pin.hpp"
#include "editor/widget/display.hpp"
#include "editor/widget/hit_resolution.hpp"
#include "paint/theme.hpp"
#include "tools/move/move_pin.hpp"
#include "tools/select/select_tool.hpp"
#include "tools/selection_bounds.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::select {

using doc::PinId;
using editor::drawing::Drawing;
using editor::drawing::DrawingView;
using editor::model::Deletable;
using paint::PointerKind;

namespace {

namespace hit_target = editor::widget::hit_target;
using editor::widget::PinPartKind;

using editor::widget::PIN_FRAME_MARGIN;
using editor::widget::PIN_FRAME_RADIUS;
using editor::widget::PIN_FRAME_WIDTH;

Transition delete_pins(std::vector<PinId> pins) {
  return Transition{Action{action::Delete{Deletable{editor::model::deletable::Pins{std::move(pins)}}}}};
}

// The pin's empty labels, shown so that they can be clicked, on a shape
// whose edits are not withheld.
void draw_placeholders(const DrawingView& drawing, PinId pin, const editor::model::Style& style) {
  // No placeholders are drawn for a pin without a shape, or on a shape whose edits are withheld.
  const std::optional<editor::model::ShapeId> shape = drawing.pin_shape(pin);
  if (!shape || drawing.edit_withheld(*shape)) return;
  const auto shown = drawing.pin_on_shape(pin);
  if (!shown) return;
  // `pin_on_shape` gives the shape and the pin's entry on it; the placeholders are laid out
  // against the shape's rectangle.
  editor::render::draw_pin_placeholders(shown->first.gui_rect(), *shown->second, style);
}

}  // namespace

void draw_pin_selection_frame(const DrawingView& drawing, std::span<const PinId> pins, const editor::model::Style& style) {
  // `pins_bounds` covers only the pins shown, so none shown means no frame. The found bounds are
  // grown by PIN_FRAME_MARGIN on every side.
  const std::optional<geom::Rect> bounds = tools::pins_bounds(drawing, style, pins);
  if (!bounds) return;
  const geom::Rect framed{{bounds->min.x - PIN_FRAME_MARGIN, bounds->min.y - PIN_FRAME_MARGIN},
                          {bounds->max.x + PIN_FRAME_MARGIN, bounds->max.y + PIN_FRAME_MARGIN}};
  style.renderer.rect(framed, PIN_FRAME_RADIUS, editor::render::no_fill(style),
                      editor::render::stroke(style, paint::Role::SelectionFrame, PIN_FRAME_WIDTH));
}

std::optional<Transition> widget(SelectPin& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  editor::widget::render(drawing, frame.style);
  if (!tool.pin) return std::nullopt;
  const PinId pin = *tool.pin;
  // A one-element span over the local copy lets the multi-pin frame code serve a single pin.
  draw_pin_selection_frame(drawing, std::span<const PinId>(&pin, 1), frame.style);
  draw_placeholders(drawing, pin, frame.style);

  const paint::Interaction& in = frame.interaction;
  if (in.delete_) {
    // The pin is cleared before the delete is returned, so no later frame frames or edits a
    // deleted pin.
    tool.pin.reset();
    return delete_pins({pin});
  }
  const geom::Pos2 point = in.pos();
  switch (in.kind) {
    case PointerKind::Hover: {
      const auto hit = editor::widget::resolve_at_pos(drawing, frame.style, point);
      // The hint shows over a part of any pin, not only the selected one.
      if (std::holds_alternative<hit_target::PinPart>(hit.value))
        frame.recording.set_pointer_hint(pointer_hint::CLICKABLE);
      return std::nullopt;
    }
    case PointerKind::DragStart:
      // Even a drag from the selected pin goes to the shared drag handling.
      return select::drag_to_move(drawing, frame.style, std::nullopt, point);
    case PointerKind::Click: {
      // A read-only drawing never cycles the pin's kind; the click is treated as an ordinary
      // selection click.
      if (drawing.read_only()) return select::click_in_selection(drawing, frame.style, point);
      const auto stub = editor::widget::pin_stub_at_pos(drawing, point);
      // Only a click on this pin's own stub cycles its kind and keeps the tool. A stub of another
      // pin is handled as a selection click.
      if (stub && stub->pin == pin) {
        drawing.cycle_pin_kind(pin);
        return std::nullopt;
      }
      return select::click_in_selection(drawing, frame.style, point);
    }
    case PointerKind::DoubleClick:
      // A double click opens the editor of whatever is under the pointer, when there is one.
      if (std::optional<Tool> editor = select::editor_at_pos(drawing, frame.style, point))
        return Transition{std::move(*editor)};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<Deletable> selection(const SelectPin& tool) {
  std::optional<Deletable> held;
  if (tool.pin) held.emplace(Deletable{editor::model::deletable::Pins{{*tool.pin}}});
  return held;
}

std::optional<Transition> widget(MultiPinSelect& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  editor::widget::render(drawing, frame.style);
  draw_pin_selection_frame(drawing, tool.pins, frame.style);

  const paint::Interaction& in = frame.interaction;
  // All held pins are deleted together. The tool keeps its list; only the returned transition
  // carries the deletion.
  if (in.delete_) return delete_pins(tool.pins);
  const geom::Pos2 point = in.pos();
  switch (in.kind) {
    case PointerKind::DragStart: {
      if (!drawing.read_only()) {
        const auto hit = editor::widget::resolve_at_pos(drawing, frame.style, point);
        // A drag from a part of one of the held pins moves all of them, starting at the pointer.
        // Any other drag, or any drag in a read-only drawing, goes to the shared drag handling.
        if (const auto* part = std::get_if<hit_target::PinPart>(&hit.value);
            part && std::find(tool.pins.begin(), tool.pins.end(), part->pin) != tool.pins.end())
          return Transition{Tool{move::MoveMultiPin::dragging(tool.pins, point)}};
      }
      return select::drag_to_move(drawing, frame.style, std::nullopt, point);
    }
    case PointerKind::Click:
      return select::click_in_selection(drawing, frame.style, point);
    default:
      return std::nullopt;
  }
}

std::optional<Deletable> selection(const MultiPinSelect& tool) {
  // A deletion is offered even when the pin list is empty.
  return Deletable{editor::model::deletable::Pins{tool.pins}};
}

}  // namespace tavrendol::tools::select
