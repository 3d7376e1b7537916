/*
 * Builds, once per call of CommandSet::available, the ordered list of commands the shell may show,
 * and hands a command's act back when the shell sends its key. An Offer walks the context in a
 * fixed order: tool switches and undo/redo first, then commands for the current selection, then
 * view, diagnostics and export. Each offer goes through the CommandSet, which stamps the key, the
 * first flag and the disabled flag. Keys pack a variant number and an argument byte; matches
 * decides which argument bytes must agree, and take removes the first enabled command whose key
 * answers.
 */
#include "tools/command.hpp"

#include <algorithm>
#include <array>

#include "tools/create/block_edit.hpp"

namespace tavrendol::tools {

using editor::model::ShapeId;
using editor::model::ShapeKind;
using editor::model::ToolKind;

namespace {

namespace deletable = editor::model::deletable;
using doc::PinId;

// Command variants by number.
enum Variant : std::uint8_t {
  TOOL_SWITCH = 0,
  UNDO = 1,
  REDO = 2,
  COPY = 3,
  CUT = 4,
  EXPORT_SELECTION = 5,
  HIDE_TAGS = 6,
  SHOW_TAGS = 7,
  RENAME = 8,
  RENAME_TYPE = 9,
  RETYPE = 10,
  RENAME_TAG = 11,
  EDIT_TEXT = 12,
  FLIP_LR = 13,
  FLIP_UD = 14,
  PIN_DIRECTION_PICKER = 15,
  ACCENT_PICKER = 16,
  REROUTE = 17,
  ROUTER_DIAGNOSTICS = 18,
  FRAME_RATE_DIAGNOSTICS = 19,
  ACCENT_CHOICE = 20,
  PIN_DIRECTION = 21,
  ADD_LABEL = 22,
  EXPAND_BLOCK = 23,
  GO_UP = 24,
  ZOOM_IN = 25,
  ZOOM_OUT = 26,
  FIT = 27,
  LOCK_PINS = 28,
  UNLOCK_PINS = 29,
  ICON = 30,
  ADD_IMAGE = 31,
  REROUTE_BLOCK = 32,
  DELETE = 33,
  EXPORT = 34,
  IMPORT = 35,
  NEVER_OFFERED = 36,  // a variant no command carries, yet never disabled
  SEARCH = 37,
  NUDGE = 38,
};

// The low byte is the variant plus 2, so that low bytes 0 and 1 stay free for the accent choice.
// For example, key(NUDGE, 3) is 3 << 8 | 40 = 808, which variant() decodes back to 38 with
// argument 3.
constexpr CommandKey key(std::uint8_t variant, std::uint8_t argument = 0) noexcept {
  return CommandKey{static_cast<std::uint16_t>((argument << 8) | (variant + 2))};
}
constexpr CommandKey key(std::uint8_t variant, ToolKind kind) noexcept {
  return key(variant, static_cast<std::uint8_t>(kind));
}
// Low byte 1 with the accent in the high byte, or 0 for no accent; both decode to ACCENT_CHOICE.
// For example, accent 5 gives 5 << 8 | 1 = 1281.
constexpr CommandKey accent_key(std::optional<std::uint8_t> accent) noexcept {
  return accent ? CommandKey{static_cast<std::uint16_t>((*accent << 8) | 1)} : CommandKey{0};
}

// Feeds each command's first presentation flag: the listed variants get false, and every other
// variant, including bytes past the enum, gets true.
constexpr bool shown_first(std::uint8_t variant) noexcept {
  switch (variant) {
    case HIDE_TAGS:
    case SHOW_TAGS:
    case FLIP_LR:
    case FLIP_UD:
    case PIN_DIRECTION_PICKER:
    case ACCENT_PICKER:
    case REROUTE:
    case ADD_LABEL:
    case EXPAND_BLOCK:
    case LOCK_PINS:
    case UNLOCK_PINS:
    case ICON:
    case REROUTE_BLOCK:
      return false;
    default:
      return true;
  }
}

// Whether a tool switch to the kind (a byte from the key) may be made
// read-only: the selecting tools and those that resize a block or edit a
// route, which write nothing until used; bytes past the last kind too.
bool entered_read_only(std::uint8_t byte) noexcept {
  const std::optional<ToolKind> kind = editor::model::tool_kind_of(byte);
  if (!kind) return true;
  switch (*kind) {
    case ToolKind::ResizeBlock:
    case ToolKind::EditRoute:
    case ToolKind::Select:
    case ToolKind::SelectPin:
    case ToolKind::MultiSelect:
    case ToolKind::MultiPinSelect:
    case ToolKind::MoveMultiPin:
      return true;
    default:
      return false;
  }
}

// Whether an undo or redo of the situation steps the view only, or nothing.
constexpr bool views_only(std::uint8_t situation) noexcept {
  return situation == VIEW_CHANGE || situation == NOTHING_TO_STEP;
}

// Whether the command stays available on an old revision or in a read-only
// session: what only reads, views or exports, and a tool switch to a tool
// that may be entered read-only.
bool never_disabled(CommandKey k, std::uint8_t undo, std::uint8_t redo) noexcept {
  // Only consulted when the set is restricted (see disables). Undo and redo stay enabled just
  // while their step changes the view or there is nothing to step. For example, in a read-only
  // session an undo of kind DOCUMENT_EDIT is disabled, while one of kind VIEW_CHANGE is kept.
  switch (k.variant()) {
    case COPY:
    case EXPORT_SELECTION:
    case ROUTER_DIAGNOSTICS:
    case FRAME_RATE_DIAGNOSTICS:
    case EXPAND_BLOCK:
    case GO_UP:
    case ZOOM_IN:
    case ZOOM_OUT:
    case FIT:
    case EXPORT:
    case NEVER_OFFERED:
    case SEARCH:
      return true;
    case TOOL_SWITCH:
      return entered_read_only(k.argument());
    case UNDO:
      return views_only(undo);
    case REDO:
      return views_only(redo);
    default:
      return false;
  }
}

// Whether a command of the stored key answers the key the shell sent.
bool matches(CommandKey offered, CommandKey sent) noexcept {
  // The variant comes from the sent key, and no key offered here carries a variant past 38, so a
  // sent key that decodes higher matches nothing.
  const std::uint8_t variant = sent.variant();
  if (offered.variant() != variant) return false;
  switch (variant) {
    case TOOL_SWITCH:
    case EXPORT_SELECTION:
    case EXPORT:
    case PIN_DIRECTION:
    case NUDGE:
      // These variants are offered several times with different arguments, so the argument byte
      // picks among them; for every other variant any argument matches.
      return offered.argument() == sent.argument();
    // For example, a sent 0x0301 matches only the "Accent 3" command, while a sent key with low
    // byte 0 matches "No accent" whatever its high byte.
    case ACCENT_CHOICE:
      // Low byte 0 is no accent, 1 an accent named by the high byte.
      return offered.low() == sent.low() && (sent.low() == 0 || offered.argument() == sent.argument());
    default:
      return true;
  }
}

// Indexed by the accent byte: the label at n is offered with accent_key(n) and a SetAccent
// carrying n, so the array's size sets how many accents are offered.
constexpr std::array<std::string_view, 8> ACCENT_LABELS = {"Accent 0", "Accent 1", "Accent 2", "Accent 3",
                                                            "Accent 4", "Accent 5", "Accent 6", "Accent 7"};

// Builds the list; one per call of `available`.
class Offer {
 public:
  // Holds references to the set being filled and to the context's drawing, so it must not outlive
  // either; available builds and runs one as a temporary.
  Offer(CommandSet& set, const CommandContext& context) : set_(set), drawing_(context.drawing) {}

  // The order of these three steps is the order of the list, which matters to take: where two
  // commands share a key, the earlier one is handed back.
  void run(const CommandContext& context) {
    leading(context);
    const std::optional<editor::model::Deletable> selection = context.tool.selection();
    if (selection) selected(*selection);
    trailing();
  }

 private:
  template <class C>
  void offer(CommandKey k, std::string_view label, C&& act, bool second = false) {
    set_.offer_fixed(k, label, std::forward<C>(act), second);
  }

  void leading(const CommandContext& context) {
    tool_switch("Select", ToolKind::Select);
    tool_switch("New Block", ToolKind::NewBlock);
    tool_switch("Add Pin", ToolKind::AddPin);
    tool_switch("Route", ToolKind::Route);
    // Add Port is left out while the current scope block's pins are locked.
    if (context.pins_unlocked) tool_switch("Add Port", ToolKind::AddPort);
    tool_switch("Add Text", ToolKind::AddText);
    tool_switch("Area", ToolKind::NewArea);
    // Add Image is an effect for the shell rather than a tool switch, though its key still carries
    // the NewImage kind as its argument.
    offer(key(ADD_IMAGE, ToolKind::NewImage), "Add Image", effect::AddImage{});
    // Undo and Redo are offered only when there is a step to take; whether they are then disabled
    // depends on the step's kind.
    if (context.undo != NOTHING_TO_STEP) offer(key(UNDO), "Undo", action::Undo{});
    if (context.redo != NOTHING_TO_STEP) offer(key(REDO), "Redo", action::Redo{});
  }

  void tool_switch(std::string_view label, ToolKind kind) {
    offer(key(TOOL_SWITCH, kind), label, action::SwitchTool{static_cast<std::uint8_t>(kind)});
  }

  void selected(const editor::model::Deletable& selection) {
    const std::optional<std::vector<ShapeId>> shapes = selection.shapes();
    const auto* pins = std::get_if<deletable::Pins>(&selection.value);
    const auto* one = std::get_if<deletable::Shape>(&selection.value);
    const auto* route = std::get_if<deletable::Route>(&selection.value);
    // A locked port, or pins with a locked owner, lose Delete below; Cut and the direction
    // commands make their own lock checks.
    const bool locked_port =
        one != nullptr && one->shape.kind == ShapeKind::Port && drawing_.shape_owner_locked(one->shape);
    const bool locked_pins = pins != nullptr && any_owner_locked(pins->pins);

    if (shapes && !shapes->empty()) shape_commands(*shapes);
    if (pins != nullptr) pin_selection_commands(pins->pins, locked_pins);
    if (one != nullptr) one_shape_commands(one->shape);
    // Naming commands for a single selected pin; a selected port gets the same through
    // one_shape_commands.
    if (pins != nullptr && pins->pins.size() == 1) pin_naming(pins->pins.front());
    direction_commands(one, pins);
    if (route != nullptr) accent_commands(AccentTargetCode::Route, route->route.value);
    if (one != nullptr) shape_accents(one->shape);
    if (route != nullptr) {
      offer(key(REROUTE), "Rip up and autoroute", action::Reroute{route->route});
      offer(key(ADD_LABEL), "Add label", action::LabelRoute{route->route});
    }
    if (one != nullptr && one->shape.kind == ShapeKind::Block) block_commands(one->shape);
    if (one != nullptr && one->shape.kind == ShapeKind::Port) {
      offer(key(FLIP_LR), "Flip L/R", action::FlipLeftRight{one->shape});
    }
    if (!locked_pins && !locked_port) offer(key(DELETE), "Delete", action::Delete{selection});
  }

  bool any_owner_locked(std::span<const PinId> pins) const {
    return std::ranges::any_of(pins, [&](PinId pin) { return drawing_.pin_owner_locked(pin); });
  }

  void shape_commands(const std::vector<ShapeId>& shapes) {
    offer(key(COPY), "Copy", action::CopyShapes{shapes});
    // Shapes can be nudged all four ways, pins only up and down; each direction has its own
    // argument so that take can tell them apart.
    offer(key(NUDGE, 0), "Nudge left", action::Nudge{-1, 0}, true);
    offer(key(NUDGE, 1), "Nudge right", action::Nudge{1, 0}, true);
    offer(key(NUDGE, 2), "Nudge up", action::Nudge{0, -1}, true);
    offer(key(NUDGE, 3), "Nudge down", action::Nudge{0, 1}, true);
    // Export of the selection is offered only when a block is among the shapes.
    if (std::ranges::any_of(shapes, [](const ShapeId& s) { return s.kind == ShapeKind::Block; })) {
      offer(key(EXPORT_SELECTION, 0), "SVG", action::Export{0, shapes});
      offer(key(EXPORT_SELECTION, 1), "PNG", action::Export{1, shapes});
    }
    // Cut is withheld only when the selection is a single port whose owner is locked.
    const bool one_locked_port =
        shapes.size() == 1 && shapes.front().kind == ShapeKind::Port && drawing_.shape_owner_locked(shapes.front());
    if (!one_locked_port) offer(key(CUT), "Cut", action::CutShapes{shapes});
  }

  void pin_selection_commands(const std::vector<PinId>& pins, bool locked) {
    offer(key(COPY), "Copy", action::CopyPins{pins});
    offer(key(NUDGE, 2), "Nudge up", action::Nudge{0, -1}, true);
    offer(key(NUDGE, 3), "Nudge down", action::Nudge{0, 1}, true);
    if (!locked) offer(key(CUT), "Cut", action::CutPins{pins});
    // A pin that pin_on_shape cannot place counts as not shown, so Show Tags is offered; an empty
    // pin list counts as all shown.
    const bool all_shown = std::ranges::all_of(pins, [&](PinId pin) {
      const auto shown = drawing_.pin_on_shape(pin);
      return shown && !shown->second->tag_hidden;
    });
    if (all_shown) {
      offer(key(HIDE_TAGS), "Hide Tags", action::SetPinsTagHidden{1, pins});
    } else {
      offer(key(SHOW_TAGS), "Show Tags", action::SetPinsTagHidden{0, pins});
    }
  }

  bool has_tool(EditTargetCode code, std::uint32_t id) const {
    // Builds the tool only to learn whether one exists, so a missing or uneditable record leaves
    // the command off the list.
    return create::tool_for_target(drawing_, static_cast<std::uint32_t>(code), id).has_value();
  }

  void edit_target(CommandKey k, std::string_view label, EditTargetCode code, std::uint32_t id) {
    if (has_tool(code, id)) offer(k, label, action::EditTarget{static_cast<std::uint32_t>(code), id});
  }

  void one_shape_commands(const ShapeId& shape) {
    if (const std::optional<bool> hidden = drawing_.shape_tag_hidden(shape)) {
      if (*hidden) {
        offer(key(SHOW_TAGS), "Show Tag", action::SetShapeTagHidden{0, shape});
      } else {
        offer(key(HIDE_TAGS), "Hide Tag", action::SetShapeTagHidden{1, shape});
      }
    }
    // The shape's kind doubles as the edit target code, which tool_for_target reads as a title
    // target for codes 0 to 5.
    edit_target(key(RENAME), "Rename", static_cast<EditTargetCode>(shape.kind), shape.id);
    switch (shape.kind) {
      case ShapeKind::Block:
        edit_target(key(RENAME_TYPE), "Rename type", EditTargetCode::BlockType, shape.id);
        break;
      case ShapeKind::Text:
        edit_target(key(EDIT_TEXT), "Edit text", EditTargetCode::TextContent, shape.id);
        break;
      case ShapeKind::Port:
        // A port is a pin with the same id, so it also gets pin naming; its pin Rename follows the
        // title Rename above, and take returns the title one.
        pin_naming(PinId{shape.id});
        break;
      default:
        break;
    }
  }

  void pin_naming(PinId pin) {
    edit_target(key(RENAME), "Rename", EditTargetCode::PinName, pin.value);
    edit_target(key(RETYPE), "Retype", EditTargetCode::PinType, pin.value);
    edit_target(key(RENAME_TAG), "Rename tag", EditTargetCode::PinTag, pin.value);
  }

  void direction_commands(const deletable::Shape* one, const deletable::Pins* pins) {
    // A selected port is treated as the single pin of the same id; any other single shape gets no
    // direction commands.
    std::vector<PinId> targets;
    if (one != nullptr && one->shape.kind == ShapeKind::Port) {
      targets.push_back(PinId{one->shape.id});
    } else if (pins != nullptr) {
      targets = pins->pins;
    } else {
      return;
    }
    // Nothing at all is offered if any target's owner is locked.
    if (any_owner_locked(targets)) return;
    offer(key(PIN_DIRECTION_PICKER), "I/O", effect::PinType{targets});
    offer(key(PIN_DIRECTION, 0), "Input", action::SetPinsKind{0, targets}, true);
    offer(key(PIN_DIRECTION, 1), "Input Output", action::SetPinsKind{1, targets}, true);
    // targets is moved into this last offer, so it must stay last.
    offer(key(PIN_DIRECTION, 2), "Output", action::SetPinsKind{2, std::move(targets)}, true);
  }

  void shape_accents(const ShapeId& shape) {
    switch (shape.kind) {
      case ShapeKind::Block: accent_commands(AccentTargetCode::Block, shape.id); break;
      case ShapeKind::Port: accent_commands(AccentTargetCode::Port, shape.id); break;
      case ShapeKind::Area: accent_commands(AccentTargetCode::Area, shape.id); break;
      case ShapeKind::Text: accent_commands(AccentTargetCode::Text, shape.id); break;
      default: break;
    }
  }

  // Offers a picker effect plus nine direct choices, No accent and the eight accents, each marked
  // second.
  void accent_commands(AccentTargetCode code, std::uint32_t id) {
    const auto target = static_cast<std::uint32_t>(code);
    offer(key(ACCENT_PICKER), "Accent", effect::Accent{target, id});
    offer(accent_key(std::nullopt), "No accent", action::SetAccent{0, 0, target, id}, true);
    for (std::uint8_t n = 0; n < ACCENT_LABELS.size(); ++n) {
      offer(accent_key(n), ACCENT_LABELS[n], action::SetAccent{1, n, target, id}, true);
    }
  }

  void block_commands(const ShapeId& shape) {
    // The shape id is reused as the block id.
    const doc::BlockId block{shape.id};
    offer(key(EXPAND_BLOCK), "Expand block", action::ExpandBlock{block});
    const doc::Block* record = drawing_.block(block);
    // A block with no record counts as unlocked and is offered Lock pins.
    if (record != nullptr && record->locked) {
      offer(key(UNLOCK_PINS), "Unlock pins", action::LockPins{1, block});
    } else {
      offer(key(LOCK_PINS), "Lock pins", action::LockPins{0, block});
    }
    // Only the label depends on whether the block already has an icon; the effect is the same.
    offer(key(ICON), drawing_.icon(block) != nullptr ? "Replace icon" : "Add icon", effect::AddIcon{block});
    offer(key(REROUTE_BLOCK), "Rip up and autoroute every wire on this block", action::RerouteBlock{block});
    offer(key(FLIP_LR), "Flip L/R", action::FlipLeftRight{shape});
    offer(key(FLIP_UD), "Flip U/D", action::FlipUpDown{block});
  }

  void trailing() {
    // Go up a level is offered only inside a scope.
    if (drawing_.current_scope()) offer(key(GO_UP), "Go up a level", action::GoUp{});
    offer(key(ZOOM_IN), "Zoom in", action::Zoom{0});
    offer(key(ZOOM_OUT), "Zoom out", action::Zoom{1});
    offer(key(FIT), "Fit diagram in view", action::FitContent{});
    offer(key(ROUTER_DIAGNOSTICS), "Diagnostics: regional router", action::RouterDiagnostics{});
    offer(key(FRAME_RATE_DIAGNOSTICS), "Diagnostics: frame rate", action::FrameRateDiagnostics{});
    // Whole-diagram export carries no shapes, unlike the selection export, and adds PDF under
    // argument 2.
    offer(key(EXPORT, 0), "SVG", action::Export{0, std::nullopt});
    offer(key(EXPORT, 1), "PNG", action::Export{1, std::nullopt});
    offer(key(EXPORT, 2), "PDF", action::Export{2, std::nullopt});
    offer(key(IMPORT), "Import", effect::Import{});
    offer(key(SEARCH), "Search", effect::Search{}, true);
  }

  CommandSet& set_;
  const editor::drawing::DrawingView& drawing_;
};

}  // namespace

CommandSet CommandSet::available(const CommandContext& context) {
  CommandSet set;
  // The set's state is filled in before Offer runs, because each offer computes its disabled flag
  // from these fields.
  set.viewed_rev = context.viewed_rev;
  set.undo = context.undo;
  set.redo = context.redo;
  set.read_only = context.read_only;
  // Room for the longest list (one block selected) without growing.
  set.commands.reserve(48);
  Offer(set, context).run(context);
  return set;
}

bool CommandSet::first_flag(CommandKey key) noexcept { return shown_first(key.variant()); }

bool CommandSet::disables(CommandKey key) const noexcept {
  // The set is restricted while an old revision is on view or the session is read-only; when it is
  // not restricted, no command is disabled.
  const bool restricted = viewed_rev.has_value() || read_only;
  return restricted && !never_disabled(key, undo, redo);
}

void CommandSet::offer(CommandKey key, CommandLabel label, Act act, bool second) {
  // Builds the same record as offer_fixed, but the label may be an owned string.
  commands.push_back(Command{std::move(label), std::move(act), key, first_flag(key), second, disables(key)});
}

std::optional<Act> CommandSet::take(CommandKey key) {
  // Disabled commands never match, so a key the shell sends for one of them yields none.
  const auto found = std::ranges::find_if(
      commands, [&](const Command& command) { return !command.disabled && matches(command.key, key); });
  if (found == commands.end()) return std::nullopt;
  Act act = std::move(found->act);
  // Erasing keeps the rest in order, so a second take of the same key reaches the next matching
  // command, if there is one.
  commands.erase(found);
  return act;
}

}  // namespace tavrendol::tools
