/*
 * Runs one canvas frame of the active tool. For states that define one, the preview runs first;
 * then the widget runs, each inside its own log span, and the widget's Transition is returned.
 * AddPort and AddText have their widgets here: each renders the drawing, sets a pointer hint, and
 * on a click returns a Stamp action with the tool's kind byte and the click position. The file
 * also filters gestures for read-only sessions and picks the selection tool for a pin.
 */
#include "tools/tool_frame.hpp"

#include <cstdint>

#include "base/log.hpp"
#include "editor/model/units.hpp"
#include "editor/render/port.hpp"
#include "editor/widget/display.hpp"
#include "paint/theme.hpp"

namespace tavrendol::tools {

using paint::Interaction;
using editor::model::ShapeKind;
using paint::Role;

namespace {

template <class S>
void preview_of(S& state, const Frame& frame) {
  // States with no preview overload compile to nothing here.
  if constexpr (requires { preview(state, frame); }) {
    preview(state, frame);
  }
}

}  // namespace

std::optional<Transition> run_frame(Tool& tool, const Frame& frame) {
  const std::string_view kind = name(tool.kind());
  {
    base::Span span(base::Level::Info, TOOL_TARGET, "preview", "label={}", kind);
    std::visit([&](auto& state) { preview_of(state, frame); }, tool.value);
  }
  base::Span span(base::Level::Info, TOOL_TARGET, "widget", "label={}", kind);
  return std::visit([&](auto& state) { return widget(state, frame); }, tool.value);
}

std::optional<Transition> widget(AddPort&, const Frame& frame) {
  editor::widget::render(frame.drawing, frame.style);
  frame.recording.set_pointer_hint(pointer_hint::CREATE);
  const Interaction& in = frame.interaction;
  switch (in.kind) {
    case paint::PointerKind::Click:
      // The kind's numeric value goes into the Stamp byte. label() maps that byte back through
      // tool_kind_of, which gives this gesture the verb "Add".
      return Transition{action::Stamp{static_cast<std::uint8_t>(editor::model::ToolKind::AddPort), in.pos()}};
    case paint::PointerKind::Hover: {
      // A locked current scope shows no outline. A click still goes through the Click branch
      // above.
      if (frame.drawing.current_locked()) return std::nullopt;
      // The pointer is taken to grid coordinates and back to canvas coordinates, so the outline
      // sits on the grid rather than at the raw pointer position.
      const geom::Pos2 at = editor::model::to_canvas(editor::model::to_grid(in.pos()));
      // The outline's top-left corner is the snapped point, and it spans 120 by 30 canvas units.
      const geom::Rect outline{at, {at.x + PORT_OUTLINE_WIDTH, at.y + PORT_OUTLINE_HEIGHT}};
      editor::render::draw_port_outline(outline, true, Role::Transparent, Role::NewPinPreviewStroke,
                                              frame.style, 1.0f);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

std::optional<Transition> widget(AddText&, const Frame& frame) {
  editor::widget::render(frame.drawing, frame.style);
  frame.recording.set_pointer_hint(pointer_hint::CREATE_TEXT);
  const Interaction& in = frame.interaction;
  // AddText draws no hover preview and acts only on a click.
  if (in.kind != paint::PointerKind::Click) return std::nullopt;
  return Transition{action::Stamp{static_cast<std::uint8_t>(editor::model::ToolKind::AddText), in.pos()}};
}

// Read-only clears only the press position and the delete request. The pointer kind and position
// pass through unchanged, so hovering and clicking still reach the tool.
Interaction offered_gestures(const Interaction& interaction, bool read_only) {
  Interaction offered = interaction;
  if (read_only) {
    offered.press = std::nullopt;
    offered.delete_ = false;
  }
  return offered;
}

Tool select_tool_for_anchor(const editor::drawing::DrawingView& drawing, doc::PinId pin) {
  const std::optional<editor::model::ShapeId> shape = drawing.pin_shape(pin);
  // A pin with no shape, or whose shape is not a port, gets SelectPin instead.
  if (shape && shape->kind == ShapeKind::Port) return Tool{select::ResizeBlock::selecting(*shape)};
  return Tool{select::SelectPin::selecting(pin)};
}

}  // namespace tavrendol::tools
