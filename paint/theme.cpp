/*
 * Builds a Theme from two JSON texts, a map of role names to palette slots and an object of six
 * font sizes, falling back to built-in defaults for either text that fails to read. from_texts
 * starts from a default-constructed Theme. read_theme yields its slots in text order, and each
 * slot except Transparent's overwrites that role's base. read_font_sizes yields a complete
 * FontSizes, which apply_font_sizes turns into fonts. ROLE_NAMES and DEFAULT_ROLES are both
 * indexed by Role value, so their entries must stay in the enum's order.
 */
#include "paint/theme.hpp"

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "doc/json/reader.hpp"
#include "paint/narrow.hpp"
#include "paint/theme_texts.hpp"

namespace tavrendol::paint {
namespace {

using paint::Base;

// Position i holds the name of the Role with value i; role_name indexes it and parse_role turns a
// position back into a Role, so a new role needs its name inserted at the same place as in the
// enum.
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

constexpr std::string_view LOG_TARGET = "tavrendol_paint::theme";

// Kept in FontSizes member order, because read_font_sizes builds the result from these positions.
constexpr std::array<std::string_view, 6> FONT_SIZE_FIELDS = {"title",        "block_type", "pin",
                                                              "pin_subtitle", "tag",        "route"};

using doc::json::MapAccess;
using doc::json::Reader;
using doc::json::Step;

// One member of the theme text; base is empty when the text gave null for the role.
struct Slot {
  Role role;
  std::optional<Base> base;
};

// The theme text: one object from role names to slot names or null, in the
// order of the text.
std::expected<std::vector<Slot>, std::string> read_theme(std::string_view text) {
  // Every failure is recorded in the reader, and the error text returned below is read back from
  // it.
  Reader r(text);
  std::vector<Slot> slots;
  bool ok = r.read_map("a map of role names to palette slots", [&](MapAccess& map) {
    return map.each_key([&](std::string_view key) {
      std::optional<Role> role = parse_role(key);
      // The known names are handed to unknown_variant, and its answer becomes this callback's
      // answer.
      if (!role) return r.unknown_variant(key, ROLE_NAMES);
      if (!map.colon()) return false;
      bool present = false;
      std::optional<Base> base;
      // A null value leaves base empty. A string that is not a name in BASE_NAMES is reported
      // through unknown_variant.
      bool read = r.read_option(present, [&] {
        std::string_view name;
        if (!r.read_str(name, "a palette slot")) return false;
        base = paint::parse_base(name);
        return base ? true : r.unknown_variant(name, paint::BASE_NAMES);
      });
      if (!read) return false;
      // Repeated role names are all kept in text order, so when from_texts applies them the last
      // one wins.
      slots.push_back({*role, base});
      return true;
    });
  });
  // A map that reads but is not followed by a successful r.end() still fails the whole text.
  if (!ok || !r.end()) return std::unexpected(r.error().text());
  return slots;
}

// A JSON number as a 32-bit float.
float to_f32(const doc::json::Number& n) noexcept {
  // Integer kinds are cast to float and round to an adjacent value when too large to be exact,
  // e.g. 16777217 does not survive as itself.
  switch (n.kind) {
    case doc::json::Number::Kind::Float: return narrow_f32(n.f);
    case doc::json::Number::Kind::Signed: return static_cast<float>(n.i);
    case doc::json::Number::Kind::Unsigned: return static_cast<float>(n.u);
  }
  // Only reached for a kind outside the three cases above.
  return 0.0f;
}

// The font size text: an object with each of the six sizes once; other
// members are passed over.
std::expected<FontSizes, std::string> read_font_sizes(std::string_view text) {
  Reader r(text);
  // found[i] holds the size for FONT_SIZE_FIELDS[i] and stays empty until that key is read.
  std::array<std::optional<float>, FONT_SIZE_FIELDS.size()> found;
  bool ok = r.read_map("struct FontSizes", [&](MapAccess& map) {
    return map.each_key([&](std::string_view key) {
      // A linear search; field ending equal to the array size marks an unknown key.
      std::size_t field = 0;
      while (field < FONT_SIZE_FIELDS.size() && FONT_SIZE_FIELDS[field] != key) ++field;
      // The duplicate check runs before the colon and only for known keys, so an unknown key may
      // repeat freely.
      if (field < FONT_SIZE_FIELDS.size() && found[field]) return r.duplicate_field(FONT_SIZE_FIELDS[field]);
      if (!map.colon()) return false;
      // An unknown key's value is skipped whatever its JSON type.
      if (field == FONT_SIZE_FIELDS.size()) return r.skip();
      doc::json::Number n;
      if (!r.read_number(n, "f32")) return false;
      found[field] = to_f32(n);
      return true;
    });
  });
  // Missing fields are checked only after a successful read, and the loop stops at the first
  // missing one, so only that field is reported.
  if (ok) {
    for (std::size_t i = 0; i < found.size() && ok; ++i)
      if (!found[i]) ok = r.missing_field(FONT_SIZE_FIELDS[i]);
  }
  if (!ok || !r.end()) return std::unexpected(r.error().text());
  // Every found[i] is set by now, since the loop above fails otherwise; aggregate order is title,
  // block_type, pin, pin_subtitle, tag, route.
  return FontSizes{*found[0], *found[1], *found[2], *found[3], *found[4], *found[5]};
}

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

// Indexes the table directly, so role must lie below ROLE_COUNT.
std::string_view role_name(Role role) noexcept { return ROLE_NAMES[static_cast<std::size_t>(role)]; }

// The match is an exact, case-sensitive comparison with each name, and the position of the first
// match becomes the Role.
std::optional<Role> parse_role(std::string_view name) noexcept {
  for (std::size_t i = 0; i < ROLE_NAMES.size(); ++i)
    if (ROLE_NAMES[i] == name) return static_cast<Role>(i);
  return std::nullopt;
}

// Sixteen packed colours are handed to Palette::base16 together with its flag.
Palette default_palette() noexcept {
  return Palette::base16(true, {0x222436, 0x2f334d, 0x3b4261, 0x545c7e, 0x828bb8, 0xc8d3f5, 0xd5dbf5, 0xe6eafe,
                                         0xff757f, 0xff966c, 0xffc777, 0xc3e88d, 0x86e1fc, 0x82aaff, 0xc099ff, 0xc53b53});
}

// Each canvas font is rebuilt from its size, and the sizes are stored so that font_sizes keeps
// describing the fonts.
void Theme::apply_font_sizes(const FontSizes& sizes) {
  title = Font::canvas(sizes.title);
  block_type = Font::canvas(sizes.block_type);
  pin = Font::canvas(sizes.pin);
  pin_subtitle = Font::canvas(sizes.pin_subtitle);
  tag = Font::canvas(sizes.tag);
  route = Font::canvas(sizes.route);
  font_sizes = sizes;
}

// Text and fill come from the caller's roles, while the other four use the fixed editor roles. All
// six are resolved through the theme's own palette, so a role with no slot yields 0.
EditorColors Theme::editor_colors(Role text, Role fill) const noexcept {
  return EditorColors{resolve(text),
                      resolve(fill),
                      resolve(Role::EditorCaret),
                      resolve(Role::EditorSelection),
                      resolve(Role::EditorHint),
                      resolve(Role::EditorBorder)};
}

Theme Theme::from_embedded() { return from_texts(THEME_JSON, FONT_SIZES_JSON); }

// The two texts are applied independently, so a theme text that fails still lets the font sizes
// apply, and the reverse.
Theme Theme::from_texts(std::string_view theme_json, std::string_view font_sizes_json) {
  Theme theme;
  if (auto slots = read_theme(theme_json)) {
    // Only the base is overwritten, so each role keeps its default opacity. Transparent's entry is
    // never touched, and a null slot clears the role's base.
    for (const Slot& slot : *slots)
      if (slot.role != Role::Transparent) theme.entry(slot.role).base = slot.base;
  } else {
    // read_theme returns slots only on full success, so one bad member in the text leaves every
    // role at its default.
    base::warn(LOG_TARGET, "theme.json parse error, using built-in defaults: {}", slots.error());
  }
  // On failure the theme keeps the fonts and font_sizes of the built-in FontSizes defaults.
  if (auto sizes = read_font_sizes(font_sizes_json)) {
    theme.apply_font_sizes(*sizes);
  } else {
    base::warn(LOG_TARGET, "font_sizes.json parse error, using defaults: {}", sizes.error());
  }
  return theme;
}

}  // namespace tavrendol::paint
