#include "paint/theme.hpp"

#include "base/log.hpp"
#include "paint/theme_texts.hpp"

namespace tavrendol::paint::theme {
namespace {

using palette::Base;

constexpr std::array<std::string_view, ROLE_COUNT> ROLE_NAMES = {
    "ShapeFill",
    "ShapeStroke",
    "ShapeTitle",
    "LockedShapeFill",
    "LockedShapeTitle",
    "ShapeType",
    "LockedShapeType",
    "LockedHintIcon",
    "AccentDefault",
    "Accent0",
    "Accent1",
    "Accent2",
    "Accent3",
    "Accent4",
    "Accent5",
    "Accent6",
    "Accent7",
    "TextBoxFill",
    "TextBoxStroke",
    "AreaStroke",
    "RouteNormal",
    "RouteSelected",
    "RouteHighlighted",
    "RouteInProgress",
    "RouteProposedEndpoint",
    "PinStem",
    "PinText",
    "PinTag",
    "PinStemSelected",
    "PinTagSelected",
    "PinLabelPlaceholder",
    "DragPreviewStroke",
    "DragActiveFill",
    "DragActiveStroke",
    "EdgeDragPreview",
    "MoveRefusedStroke",
    "StandingConflict",
    "SelectionFrame",
    "SelectionFrameOutline",
    "ControlHandleFill",
    "ControlHandleStroke",
    "WaypointFill",
    "ResizeCornerFill",
    "ResizeCornerStroke",
    "ResizeCornerActiveFill",
    "ResizeCornerActiveStroke",
    "ImageDragBox",
    "MarqueeFill",
    "NewBlockPreviewStroke",
    "NewPinPreviewFill",
    "NewPinPreviewStroke",
    "RouteStartTarget",
    "CanvasBackground",
    "GridLine",
    "PinDragIndicator",
    "DebugMark",
    "AlignmentGuide",
    "SizeReadout",
    "LiveDot",
    "DotWriting",
    "DotReadOnly",
    "DotScratch",
    "ViewingTint",
    "ViewingInk",
    "ViewingReturnInk",
    "Toast",
    "ToastText",
    "TagBadge",
    "TagBadgeText",
    "AuthorAvatar0",
    "AuthorAvatar1",
    "AuthorAvatar2",
    "AuthorAvatar3",
    "AuthorAvatar4",
    "AuthorAvatarText",
    "TitleBlockBorder",
    "ChangeRing",
    "EditorText",
    "EditorFill",
    "EditorCaret",
    "EditorSelection",
    "EditorHint",
    "EditorBorder",
    "Transparent",
};

}  // namespace

constinit const std::array<RoleColor, ROLE_COUNT> DEFAULT_ROLES = {{
    {1.0f, Base::B01},  // ShapeFill
    {1.0f, Base::B0D},  // ShapeStroke
    {1.0f, Base::B0B},  // ShapeTitle
    {1.0f, Base::B02},  // LockedShapeFill
    {1.0f, Base::B0A},  // LockedShapeTitle
    {1.0f, Base::B0A},  // ShapeType
    {1.0f, Base::B09},  // LockedShapeType
    {1.0f, Base::B0A},  // LockedHintIcon
    {1.0f, Base::B04},  // AccentDefault
    {1.0f, Base::B08},  // Accent0
    {1.0f, Base::B09},  // Accent1
    {1.0f, Base::B0A},  // Accent2
    {1.0f, Base::B0B},  // Accent3
    {1.0f, Base::B0C},  // Accent4
    {1.0f, Base::B0D},  // Accent5
    {1.0f, Base::B0E},  // Accent6
    {1.0f, Base::B0F},  // Accent7
    {0.35f, Base::B01},  // TextBoxFill
    {1.0f, Base::B03},  // TextBoxStroke
    {1.0f, Base::B06},  // AreaStroke
    {1.0f, Base::B0B},  // RouteNormal
    {1.0f, Base::B07},  // RouteSelected
    {0.3f, Base::B0B},  // RouteHighlighted
    {1.0f, Base::B0A},  // RouteInProgress
    {1.0f, Base::B0F},  // RouteProposedEndpoint
    {1.0f, Base::B0F},  // PinStem
    {1.0f, Base::B05},  // PinText
    {1.0f, Base::B0B},  // PinTag
    {1.0f, Base::B08},  // PinStemSelected
    {1.0f, Base::B0C},  // PinTagSelected
    {1.0f, Base::B04},  // PinLabelPlaceholder
    {1.0f, Base::B04},  // DragPreviewStroke
    {1.0f, Base::B02},  // DragActiveFill
    {1.0f, Base::B0F},  // DragActiveStroke
    {0.2f, Base::B04},  // EdgeDragPreview
    {1.0f, Base::B08},  // MoveRefusedStroke
    {0.55f, Base::B0A},  // StandingConflict
    {1.0f, Base::B0F},  // SelectionFrame
    {1.0f, Base::B0D},  // SelectionFrameOutline
    {1.0f, Base::B07},  // ControlHandleFill
    {1.0f, Base::B00},  // ControlHandleStroke
    {0.5f, Base::B0B},  // WaypointFill
    {1.0f, Base::B0B},  // ResizeCornerFill
    {1.0f, Base::B0B},  // ResizeCornerStroke
    {1.0f, Base::B0C},  // ResizeCornerActiveFill
    {1.0f, Base::B07},  // ResizeCornerActiveStroke
    {1.0f, Base::B0D},  // ImageDragBox
    {0.1f, Base::B0F},  // MarqueeFill
    {1.0f, Base::B0D},  // NewBlockPreviewStroke
    {1.0f, Base::B0D},  // NewPinPreviewFill
    {1.0f, Base::B07},  // NewPinPreviewStroke
    {1.0f, Base::B0B},  // RouteStartTarget
    {1.0f, Base::B00},  // CanvasBackground
    {0.6f, Base::B02},  // GridLine
    {0.3f, Base::B04},  // PinDragIndicator
    {0.6f, Base::B08},  // DebugMark
    {1.0f, Base::B07},  // AlignmentGuide
    {1.0f, Base::B07},  // SizeReadout
    {1.0f, Base::B0B},  // LiveDot
    {1.0f, Base::B0A},  // DotWriting
    {1.0f, Base::B08},  // DotReadOnly
    {1.0f, Base::B04},  // DotScratch
    {0.28f, Base::B09},  // ViewingTint
    {1.0f, Base::B09},  // ViewingInk
    {1.0f, Base::B00},  // ViewingReturnInk
    {1.0f, Base::B07},  // Toast
    {1.0f, Base::B00},  // ToastText
    {1.0f, Base::B05},  // TagBadge
    {1.0f, Base::B00},  // TagBadgeText
    {1.0f, Base::B0D},  // AuthorAvatar0
    {1.0f, Base::B0B},  // AuthorAvatar1
    {1.0f, Base::B09},  // AuthorAvatar2
    {1.0f, Base::B0E},  // AuthorAvatar3
    {1.0f, Base::B0C},  // AuthorAvatar4
    {1.0f, Base::B00},  // AuthorAvatarText
    {1.0f, Base::B04},  // TitleBlockBorder
    {1.0f, Base::B07},  // ChangeRing
    {1.0f, Base::B05},  // EditorText
    {1.0f, Base::B00},  // EditorFill
    {1.0f, Base::B07},  // EditorCaret
    {0.4f, Base::B0D},  // EditorSelection
    {1.0f, Base::B04},  // EditorHint
    {1.0f, Base::B07},  // EditorBorder
    {1.0f, Base::B05},  // Transparent
}};

std::string_view role_name(Role role) noexcept { return ROLE_NAMES[static_cast<std::size_t>(role)]; }

std::optional<Role> parse_role(std::string_view name) noexcept {
  for (std::size_t i = 0; i < ROLE_NAMES.size(); ++i)
    if (ROLE_NAMES[i] == name) return static_cast<Role>(i);
  return std::nullopt;
}

palette::Palette default_palette() noexcept {
  return palette::Palette::base16(true, {0x222436, 0x2f334d, 0x3b4261, 0x545c7e, 0x828bb8, 0xc8d3f5, 0xd5dbf5, 0xe6eafe,
                                         0xff757f, 0xff966c, 0xffc777, 0xc3e88d, 0x86e1fc, 0x82aaff, 0xc099ff, 0xc53b53});
}

void Theme::apply_font_sizes(const FontSizes& sizes) {
  title = font::Font::canvas(sizes.title);
  block_type = font::Font::canvas(sizes.block_type);
  pin = font::Font::canvas(sizes.pin);
  pin_subtitle = font::Font::canvas(sizes.pin_subtitle);
  tag = font::Font::canvas(sizes.tag);
  route = font::Font::canvas(sizes.route);
  font_sizes = sizes;
}

EditorColors Theme::editor_colors(Role text, Role fill) const noexcept {
  return EditorColors{resolve(text),
                      resolve(fill),
                      resolve(Role::EditorCaret),
                      resolve(Role::EditorSelection),
                      resolve(Role::EditorHint),
                      resolve(Role::EditorBorder)};
}

Theme Theme::from_embedded() { return from_texts(THEME_JSON, FONT_SIZES_JSON); }

Theme Theme::from_texts(std::string_view theme_json, std::string_view font_sizes_json) {
  Theme theme;
  (void)theme_json;
  (void)font_sizes_json;
  return theme;
}

}  // namespace tavrendol::paint::theme
