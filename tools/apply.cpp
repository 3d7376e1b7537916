/*
 * Carries out the tool-side actions and transitions against a drawing, and reports what follows as
 * a ScriptedApply: keep the current tool, switch to a new one, or hand the request back.
 * apply_scripted passes effects straight through and sends actions to apply_action.
 * apply_transition does the same for actions; for a ready-made tool it switches unless the session
 * is read-only and the tool edits. apply_action handles the editing and tool-switching cases
 * itself. It checks their unchecked argument bytes and codes against known ranges, stays put on a
 * value that names nothing, and returns every other case whole as a HandBack.
 */
#include "tools/apply.hpp"

#include <optional>
#include <utility>

#include "base/overloaded.hpp"
#include "editor/widget/rip_up.hpp"
#include "tools/create/block_edit.hpp"
#include "tools/create/stamp.hpp"

namespace tavrendol::tools {

using editor::drawing::Drawing;

using editor::drawing::DrawingView;
using editor::model::ToolKind;

namespace {

using editor::drawing::RoleTarget;

bool read_only(const DrawingView& drawing) noexcept { return drawing.read_only(); }

// stay keeps whatever tool is active; to replaces it with the given tool.
ScriptedApply stay() { return ScriptedApply::stay(); }
ScriptedApply to(Tool tool) { return ScriptedApply{std::move(tool)}; }

// The tool a SwitchTool byte builds, in its initial state, and whether a
// read-only session refuses it. None for a byte that names no kind.
struct Switch {
  Tool tool;
  // Defaults to refused; only the resize, route-edit and select tools clear it, so a read-only
  // session can still enter them.
  bool refused_read_only = true;
};

// A byte that tool_kind_of maps to no kind yields none, which the SwitchTool case turns into stay.
std::optional<Switch> switch_for(std::uint8_t byte) {
  const std::optional<ToolKind> kind = editor::model::tool_kind_of(byte);
  if (!kind) return std::nullopt;
  switch (*kind) {
    case ToolKind::NewBlock: return Switch{create::NewBlock{}};
    case ToolKind::NewArea: return Switch{create::NewArea{}};
    case ToolKind::AddPin: return Switch{create::AddPin{}};
    case ToolKind::AddPort: return Switch{AddPort{}};
    case ToolKind::AddText: return Switch{AddText{}};
    case ToolKind::MovePin: return Switch{move::MovePin{}};
    case ToolKind::RenamePin: return Switch{create::RenamePin{}};
    case ToolKind::MoveTitle: return Switch{move::MoveTitle{}};
    case ToolKind::RenameTitle: return Switch{create::RenameTitle{}};
    case ToolKind::Route: return Switch{route::RouteTool{}};
    case ToolKind::MoveBlock: return Switch{move::MoveBlock{}};
    case ToolKind::ResizeBlock: return Switch{select::ResizeBlock{}, false};
    case ToolKind::EditRoute: return Switch{route::EditRoute{}, false};
    case ToolKind::RenameRoute: return Switch{create::RenameRoute{}};
    case ToolKind::MoveLabel: return Switch{move::MoveLabel{}};
    // The text-box editor and the other kinds are entered only with what
    // they work on (an edit target, a selection); a bare switch selects.
    default: return Switch{select::SelectTool{}, false};
  }
}

// The pins' direction a byte names; none past 2.
std::optional<doc::PinDir> pin_dir_of(std::uint8_t byte) noexcept {
  // Bytes 0 to 2 are cast straight to PinDir, so its values must stay 0 input, 1 in-out, 2 output.
  if (byte > 2) return std::nullopt;
  return static_cast<doc::PinDir>(byte);
}

// The accent target a code names; none past 4.
std::optional<RoleTarget> role_target_of(std::uint32_t code) noexcept {
  // Codes 0 to 4 are cast straight to RoleTarget, so its order must match AccentTargetCode: block,
  // port, route, area, text box.
  if (code > 4) return std::nullopt;
  return static_cast<RoleTarget>(code);
}

// Only the low bit counts: 1 and 3 give true, 0 and 2 give false.
bool odd(std::uint8_t byte) noexcept { return (byte & 1U) != 0; }

// Takes the action by value and visits it by non-const reference, so that a case can be moved out
// of it.
ScriptedApply apply_action(Action action, Drawing& drawing) {
  namespace a = action;
  return std::visit(
      base::Overloaded{
          [&](a::SwitchTool& s) {
            std::optional<Switch> target = switch_for(s.kind);
            // Both an unknown byte and a tool refused in a read-only session keep the current
            // tool.
            if (!target || (target->refused_read_only && read_only(drawing))) return stay();
            return to(std::move(target->tool));
          },
          [&](a::LabelRoute& l) {
            if (read_only(drawing)) return stay();
            return to(route::AddRouteLabel::labelling(l.route));
          },
          [&](a::EditTarget& e) {
            // Codes past TextContent (10) name nothing, so they stay before any lookup by id.
            if (e.code > static_cast<std::uint32_t>(EditTargetCode::TextContent)) return stay();
            std::optional<Tool> tool = create::tool_for_target(drawing, e.code, e.id);
            // tool_for_target may find nothing for the id; a tool that does not edit is still
            // entered in a read-only session.
            if (!tool || (tool->is_editing() && read_only(drawing))) return stay();
            return to(std::move(*tool));
          },
          [&](a::Stamp& s) {
            if (read_only(drawing)) return stay();
            // The result comes from create::stamp itself rather than from stay or to.
            return create::stamp(drawing, s.kind, s.at);
          },
          [&](a::Delete& d) {
            drawing.delete_(d.selection);
            // After a delete, the select tool replaces whatever tool was active.
            return to(select::SelectTool{});
          },
          [&](a::SetPinsTagHidden& t) {
            drawing.set_pins_tag_hidden(t.pins, odd(t.hide));
            return stay();
          },
          [&](a::SetShapeTagHidden& t) {
            drawing.set_shape_tag_hidden(t.shape.kind, t.shape.id, odd(t.hide));
            return stay();
          },
          [&](a::FlipLeftRight& f) {
            // The trimming joins the flip's gesture, so one undo takes both back.
            drawing.flip_shape_pins(f.shape.kind, f.shape.id);
            drawing.trim_partial_route_approaches({&f.shape, 1});
            return stay();
          },
          [&](a::FlipUpDown& f) {
            drawing.flip_block_vertical(f.block);
            // FlipUpDown carries only a BlockId, so a Block ShapeId naming the same record is
            // built for the trimming.
            const editor::model::ShapeId moved{editor::model::ShapeKind::Block, f.block.value};
            drawing.trim_partial_route_approaches({&moved, 1});
            return stay();
          },
          [&](a::LockPins& l) {
            // The offered byte's low bit is passed on as is, e.g. offered 1 passes true and
            // offered 2 passes false.
            drawing.set_block_locked(l.block, odd(l.offered));
            return stay();
          },
          [&](a::SetAccent& s) {
            const std::optional<RoleTarget> target = role_target_of(s.target);
            if (!target) return stay();
            // A has_role of 0 clears the accent by passing none; any other byte sets role, which
            // is passed on unchecked.
            const std::optional<std::uint8_t> role =
                s.has_role != 0 ? std::optional<std::uint8_t>(s.role) : std::nullopt;
            drawing.set_role(*target, s.id, role);
            return stay();
          },
          [&](a::SetPinsKind& k) {
            // A direction byte past 2 leaves the pins as they are.
            if (const std::optional<doc::PinDir> dir = pin_dir_of(k.dir)) drawing.set_pins_kind(k.pins, *dir);
            return stay();
          },
          [&](a::Reroute& r) {
            editor::widget::reroute(drawing, r.route);
            return stay();
          },
          [&](a::RerouteBlock& r) {
            editor::widget::reroute_block(drawing, r.block);
            return stay();
          },
          // The dispatcher's own actions go back whole: the case in hand moves
          // into a new action, so nothing moves the variant being visited.
          [](auto& own) { return ScriptedApply{scripted::HandBack{Action{std::move(own)}}}; },
      },
      action.value);
}

}  // namespace

// A ready tool gets the same read-only rule as an EditTarget result: only an editing tool is
// refused, and the current tool stays.
ScriptedApply apply_transition(Transition transition, Drawing& drawing) {
  if (Action* action = std::get_if<Action>(&transition.value)) return apply_action(std::move(*action), drawing);
  Tool& tool = std::get<Tool>(transition.value);
  if (read_only(drawing) && tool.is_editing()) return stay();
  return to(std::move(tool));
}

// An effect goes back unchanged as the result; an action takes the same path as in
// apply_transition.
ScriptedApply apply_scripted(Act act, Drawing& drawing) {
  if (Effect* effect = std::get_if<Effect>(&act.value)) return ScriptedApply{std::move(*effect)};
  return apply_action(std::move(std::get<Action>(act.value)), drawing);
}

}  // namespace tavrendol::tools
