#pragma once
// The names under which edits are authored. Every change to a diagram is
// authored through the gesture under one of these fixed names: the span
// "author" carries it as its label and the authoring events as their `edit`
// field, so logs and tests tell the edits apart by it. The set is closed;
// every authoring call names its edit through `EditName`, so a misspelt or
// invented name does not compile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrendol::editor::present {

// In the order of their texts.
enum class EditName : std::uint8_t {
  AddArea,
  AddBlock,
  AddImage,
  AddNamedPin,
  AddPortAutoNamed,
  AddRoute,
  AddRouteLabel,
  AddTextBox,
  ApplyResize,
  CommitRouteEdit,
  CutPins,
  CutSelection,
  CyclePinKind,
  Delete,
  FlipBlockVertical,
  FlipShapePins,
  MovePinSnapped,
  MoveShape,
  MoveShapes,
  NudgePins,
  Paste,
  PastePins,
  PlaceRouteLabel,
  PlaceTitle,
  PlaceTypeLabel,
  RelocatePins,
  RenamePin,
  Reroute,
  RerouteBlock,
  RetypePin,
  SetBlockLocked,
  SetIcon,
  SetPinTag,
  SetPinsKind,
  SetPinsTagHidden,
  SetRole,
  SetRouteName,
  SetShapeTagHidden,
  SetTextBoxContent,
  SetTitleText,
  SetTypeLabelText,
  ShapeTargets,
  SolveRider,
  TrimApproaches,
};

inline constexpr std::size_t EDIT_NAME_COUNT = 44;

// The texts, indexed by `EditName`.
inline constexpr std::array<std::string_view, EDIT_NAME_COUNT> EDIT_NAMES = {
    "add_area",
    "add_block",
    "add_image",
    "add_named_pin",
    "add_port_auto_named",
    "add_route",
    "add_route_label",
    "add_text_box",
    "apply_resize",
    "commit_route_edit",
    "cut_pins",
    "cut_selection",
    "cycle_pin_kind",
    "delete",
    "flip_block_vertical",
    "flip_shape_pins",
    "move_pin_snapped",
    "move_shape",
    "move_shapes",
    "nudge_pins",
    "paste",
    "paste_pins",
    "place_route_label",
    "place_title",
    "place_type_label",
    "relocate_pins",
    "rename_pin",
    "reroute",
    "reroute_block",
    "retype_pin",
    "set_block_locked",
    "set_icon",
    "set_pin_tag",
    "set_pins_kind",
    "set_pins_tag_hidden",
    "set_role",
    "set_route_name",
    "set_shape_tag_hidden",
    "set_text_box_content",
    "set_title_text",
    "set_type_label_text",
    "shape_targets",
    "solve_rider",
    "trim_approaches",
};

static_assert(static_cast<std::size_t>(EditName::TrimApproaches) + 1 == EDIT_NAME_COUNT);

constexpr std::string_view edit_name(EditName edit) noexcept { return EDIT_NAMES[static_cast<std::size_t>(edit)]; }

}  // namespace tavrendol::editor::present
