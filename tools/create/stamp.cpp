/*
 * Turns a stamped tool-kind byte and a world point into a new block, area, port, pin or text box,
 * then picks the tool that comes next. The byte goes through tool_kind_of, and an unknown kind or
 * a kind with no case here leaves the current tool as it is. Blocks, areas and ports get fixed
 * sizes with their top-left corner at the snapped point, a pin needs a slot marker under the
 * point, and a text box goes where the click landed. A naming tool is tried first, and a selection
 * is the fallback when none can open.
 */
#include "tools/create/stamp.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "editor/model/units.hpp"
#include "tools/create/text_edit.hpp"
#include "tools/route/new_pin.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/select/select_tool.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::create {

using editor::model::ShapeKind;
using editor::model::ToolKind;

namespace {

// Stamped sizes, canvas units: a block of 8 × 16 grid steps, an area of
// 20 × 14, a port's rectangle of 8 × 2.
constexpr float BLOCK_WIDTH = 120.0f;
constexpr float BLOCK_HEIGHT = 240.0f;
constexpr float AREA_WIDTH = 300.0f;
constexpr float AREA_HEIGHT = 210.0f;
constexpr float PORT_WIDTH = 120.0f;
constexpr float PORT_HEIGHT = 30.0f;

// Wraps the tool as the scripted result that switches to it.
ScriptedApply switch_to(Tool tool) { return ScriptedApply{std::move(tool)}; }

// Only a transition that carries a tool switches; any other transition, such as an action, maps to
// stay.
ScriptedApply switch_to(const Transition& transition) {
  if (const Tool* tool = transition.tool()) return switch_to(*tool);
  return ScriptedApply::stay();
}

// Naming the new pin when its name can be edited here; else selecting it,
// as its port when the scope shows it as one.
ScriptedApply next_for_pin(const editor::drawing::DrawingView& drawing, doc::PinId pin) {
  // The flag is false, so this opens the pin's name field, not its tag field.
  if (std::optional<RenamePin> naming = RenamePin::new_with_anchor(drawing, pin, false)) {
    return switch_to(Tool{std::move(*naming)});
  }
  const std::optional<editor::model::ShapeId> shape = drawing.pin_shape(pin);
  // A pin drawn as a port is selected as its port shape through the resize tool, not as a bare
  // pin.
  if (shape && shape->kind == ShapeKind::Port) return switch_to(Tool{select::ResizeBlock::selecting(*shape)});
  return switch_to(Tool{select::SelectPin::selecting(pin)});
}

// The offered slot marker of the scope under the point.
std::optional<route::SlotMarker> marker_at(const editor::drawing::DrawingView& drawing, geom::Pos2 at) {
  // The markers are rebuilt from the scope on each call, so they reflect the drawing as it is now.
  const std::vector<route::SlotMarker> markers = route::markers_in_scope(drawing);
  return route::marker_at(markers, at);
}

}  // namespace

// Rounds into grid steps and back. For example, (22, 38) becomes (1.47, 2.53), then (1, 3), then
// (15, 45).
geom::Pos2 snapped(geom::Pos2 at) noexcept { return editor::model::to_canvas(editor::model::to_grid(at)); }

ScriptedApply stamp(editor::drawing::Drawing& drawing, std::uint8_t kind, geom::Pos2 at) {
  const std::optional<ToolKind> stamped = editor::model::tool_kind_of(kind);
  // An unknown byte creates nothing.
  if (!stamped) return ScriptedApply::stay();
  switch (*stamped) {
    case ToolKind::NewBlock: {
      const geom::Pos2 c = snapped(at);
      // A click at (22, 38) snaps to (15, 45), so the block spans (15, 45) to (135, 285).
      const doc::BlockId block = drawing.add_block(c, geom::Pos2{c.x + BLOCK_WIDTH, c.y + BLOCK_HEIGHT});
      return switch_to(RenameTitle::action(drawing, ShapeKind::Block, block.value));
    }
    case ToolKind::NewArea: {
      const geom::Pos2 c = snapped(at);
      const editor::model::ShapeId area = drawing.add_area(c, geom::Pos2{c.x + AREA_WIDTH, c.y + AREA_HEIGHT});
      return switch_to(RenameTitle::action(drawing, area.kind, area.id));
    }
    case ToolKind::AddPin: {
      const std::optional<route::SlotMarker> marker = marker_at(drawing, at);
      // With no free slot under the point, no pin is made.
      if (!marker) return ScriptedApply::stay();
      const std::optional<doc::PinId> pin = drawing.add_named_pin(marker->block, marker->offset, marker->side);
      // add_named_pin may refuse the slot, and then nothing changes.
      if (!pin) return ScriptedApply::stay();
      return next_for_pin(drawing, *pin);
    }
    case ToolKind::AddPort: {
      // In a locked scope no port is added; the user lands in the select tool.
      if (drawing.current_locked()) return switch_to(Tool{select::SelectTool{}});
      const geom::Pos2 c = snapped(at);
      const doc::PinId pin = drawing.add_port_auto_named(c, geom::Pos2{c.x + PORT_WIDTH, c.y + PORT_HEIGHT});
      return next_for_pin(drawing, pin);
    }
    case ToolKind::AddText: {
      // The text box takes the raw point, with no snapping.
      const doc::TextId text = drawing.add_text_box(at);
      if (std::optional<EditTextBox> editing = EditTextBox::new_for(drawing, text)) {
        return switch_to(Tool{std::move(*editing)});
      }
      // When the box's field cannot open, the plain select tool follows.
      return switch_to(Tool{select::SelectTool{}});
    }
    // Any other valid kind is not stamped here and stays.
    default:
      return ScriptedApply::stay();
  }
}

}  // namespace tavrendol::tools::create
