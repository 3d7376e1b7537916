#pragma once
// The theme: what each paint of the canvas is for (its role), the palette
// slot and opacity each role takes, the canvas fonts, and the theme's own
// palette. Drawing code names roles, never colours.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "paint/font.hpp"
#include "paint/palette.hpp"
#include "paint/renderer.hpp"

namespace tavrendol::paint {

enum class Role : std::uint8_t {
  ShapeFill,
  ShapeStroke,
  ShapeTitle,
  LockedShapeFill,
  LockedShapeTitle,
  ShapeType,
  LockedShapeType,
  LockedHintIcon,
  AccentDefault,
  Accent0,
  Accent1,
  Accent2,
  Accent3,
  Accent4,
  Accent5,
  Accent6,
  Accent7,
  TextBoxFill,
  TextBoxStroke,
  AreaStroke,
  RouteNormal,
  RouteSelected,
  RouteHighlighted,
  RouteInProgress,
  RouteProposedEndpoint,
  PinStem,
  PinText,
  PinTag,
  PinStemSelected,
  PinTagSelected,
  PinLabelPlaceholder,
  DragPreviewStroke,
  DragActiveFill,
  DragActiveStroke,
  EdgeDragPreview,
  MoveRefusedStroke,
  StandingConflict,
  SelectionFrame,
  SelectionFrameOutline,
  ControlHandleFill,
  ControlHandleStroke,
  WaypointFill,
  ResizeCornerFill,
  ResizeCornerStroke,
  ResizeCornerActiveFill,
  ResizeCornerActiveStroke,
  ImageDragBox,
  MarqueeFill,
  NewBlockPreviewStroke,
  NewPinPreviewFill,
  NewPinPreviewStroke,
  RouteStartTarget,
  CanvasBackground,
  GridLine,
  PinDragIndicator,
  DebugMark,
  AlignmentGuide,
  SizeReadout,
  LiveDot,
  DotWriting,
  DotReadOnly,
  DotScratch,
  ViewingTint,
  ViewingInk,
  ViewingReturnInk,
  Toast,
  ToastText,
  TagBadge,
  TagBadgeText,
  AuthorAvatar0,
  AuthorAvatar1,
  AuthorAvatar2,
  AuthorAvatar3,
  AuthorAvatar4,
  AuthorAvatarText,
  TitleBlockBorder,
  ChangeRing,
  EditorText,
  EditorFill,
  EditorCaret,
  EditorSelection,
  EditorHint,
  EditorBorder,
  Transparent,
};
inline constexpr int ROLE_COUNT = 84;

// The role's name, as the theme text spells it.
std::string_view role_name(Role role) noexcept;
std::optional<Role> parse_role(std::string_view name) noexcept;

// A role's entry in the theme.
struct RoleColor {
  float opacity = 1.0f;
  std::optional<Base> base;
  friend bool operator==(const RoleColor&, const RoleColor&) = default;
};

struct FontSizes {
  float title = 15.0f;
  float block_type = 12.75f;
  float pin = 13.5f;
  float pin_subtitle = 9.0f;
  float tag = 11.25f;
  float route = 12.0f;
  friend bool operator==(const FontSizes&, const FontSizes&) = default;
};

// The colours a text-edit field is drawn with, in this order.
struct EditorColors {
  std::uint32_t text = 0;
  std::uint32_t fill = 0;
  std::uint32_t caret = 0;
  std::uint32_t selection = 0;
  std::uint32_t hint = 0;
  std::uint32_t border = 0;
  friend bool operator==(const EditorColors&, const EditorColors&) = default;
};

// The role table of the built-in defaults, indexed by role.
extern const std::array<RoleColor, ROLE_COUNT> DEFAULT_ROLES;
// The built-in dark palette.
Palette default_palette() noexcept;

// Default-constructed, a theme holds the built-in defaults.
struct Theme {
  Font title = Font::canvas(FontSizes{}.title);
  Font block_type = Font::canvas(FontSizes{}.block_type);
  Font pin = Font::canvas(FontSizes{}.pin);
  Font pin_subtitle = Font::canvas(FontSizes{}.pin_subtitle);
  Font tag = Font::canvas(FontSizes{}.tag);
  Font route = Font::canvas(FontSizes{}.route);
  std::array<RoleColor, ROLE_COUNT> roles = DEFAULT_ROLES;
  FontSizes font_sizes;
  Palette palette = default_palette();
  // The session's theme: the defaults with the compiled-in theme and font
  // size texts applied. A text that does not read is logged and skipped.
  static Theme from_embedded();

  // The theme after the two texts given here are applied; from_embedded is
  // this over the compiled-in texts.
  static Theme from_texts(std::string_view theme_json, std::string_view font_sizes_json);

  void apply_font_sizes(const FontSizes& sizes);

  // The slot and opacity drawing code paints a role with. Transparent has no
  // slot, whatever its table entry holds.
  Fill color(Role role) const noexcept {
    if (role == Role::Transparent) return {std::nullopt, entry(role).opacity};
    return {entry(role).base, entry(role).opacity};
  }
  const RoleColor& entry(Role role) const noexcept { return roles[static_cast<std::size_t>(role)]; }
  RoleColor& entry(Role role) noexcept { return roles[static_cast<std::size_t>(role)]; }

  // The role in the theme's own palette, packed; 0 for no colour.
  std::uint32_t resolve(Role role) const noexcept {
    Fill c = color(role);
    return palette.resolve(c.base, c.opacity);
  }

  EditorColors editor_colors(Role text, Role fill) const noexcept;
};

}  // namespace tavrendol::paint
