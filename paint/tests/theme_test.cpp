/*
 * Checks Theme. It maps each Role to a RoleColor (an opacity and an optional palette slot), holds
 * six font sizes that build the Canvas fonts, and resolves a role by packing its slot at its
 * opacity through the theme's own palette. from_texts reads a JSON object of role names to slot
 * names or null, plus a font-size object. A bad theme text keeps every default role, and a bad
 * size text keeps the default sizes; each logs one warning under "tavrendol_paint::theme".
 * Warnings are caught by installing a capturing log sink for the call.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"
#include "paint/theme.hpp"
#include "paint/theme_texts.hpp"

namespace tavrendol::paint {
namespace theme_cases {

using paint::Base;

// Gives one role's expected default and its state once the embedded text is applied.
struct RoleCase {
  Role role;
  Base base;            // the built-in default
  float opacity;        // never changed by the theme text
  std::optional<Base> after;  // the slot once the compiled-in theme text is applied
};

// The rows must follow the Role enum order, as the next test checks. A nullopt in the last column
// means the embedded text sets that role to null, so it resolves to 0.
const RoleCase ROLE_TABLE[] = {
      {Role::ShapeFill, Base::B01, 1.0f, Base::B02},
      {Role::ShapeStroke, Base::B0D, 1.0f, Base::B04},
      {Role::ShapeTitle, Base::B0B, 1.0f, Base::B05},
      {Role::LockedShapeFill, Base::B02, 1.0f, Base::B03},
      {Role::LockedShapeTitle, Base::B0A, 1.0f, Base::B04},
      {Role::ShapeType, Base::B0A, 1.0f, Base::B04},
      {Role::LockedShapeType, Base::B09, 1.0f, Base::B03},
      {Role::LockedHintIcon, Base::B0A, 1.0f, Base::B04},
      {Role::AccentDefault, Base::B04, 1.0f, Base::B04},
      {Role::Accent0, Base::B08, 1.0f, Base::B08},
      {Role::Accent1, Base::B09, 1.0f, Base::B09},
      {Role::Accent2, Base::B0A, 1.0f, Base::B0A},
      {Role::Accent3, Base::B0B, 1.0f, Base::B0B},
      {Role::Accent4, Base::B0C, 1.0f, Base::B0C},
      {Role::Accent5, Base::B0D, 1.0f, Base::B0D},
      {Role::Accent6, Base::B0E, 1.0f, Base::B0E},
      {Role::Accent7, Base::B0F, 1.0f, Base::B0F},
      {Role::TextBoxFill, Base::B01, 0.35f, std::nullopt},
      {Role::TextBoxStroke, Base::B03, 1.0f, std::nullopt},
      {Role::AreaStroke, Base::B06, 1.0f, Base::B06},
      {Role::RouteNormal, Base::B0B, 1.0f, Base::B04},
      {Role::RouteSelected, Base::B07, 1.0f, Base::B07},
      {Role::RouteHighlighted, Base::B0B, 0.3f, Base::B06},
      {Role::RouteInProgress, Base::B0A, 1.0f, Base::B05},
      {Role::RouteProposedEndpoint, Base::B0F, 1.0f, Base::B03},
      {Role::PinStem, Base::B0F, 1.0f, Base::B04},
      {Role::PinText, Base::B05, 1.0f, Base::B05},
      {Role::PinTag, Base::B0B, 1.0f, Base::B05},
      {Role::PinStemSelected, Base::B08, 1.0f, Base::B07},
      {Role::PinTagSelected, Base::B0C, 1.0f, Base::B07},
      {Role::PinLabelPlaceholder, Base::B04, 1.0f, Base::B04},
      {Role::DragPreviewStroke, Base::B04, 1.0f, Base::B04},
      {Role::DragActiveFill, Base::B02, 1.0f, Base::B02},
      {Role::DragActiveStroke, Base::B0F, 1.0f, Base::B0F},
      {Role::EdgeDragPreview, Base::B04, 0.2f, Base::B04},
      {Role::MoveRefusedStroke, Base::B08, 1.0f, Base::B08},
      {Role::StandingConflict, Base::B0A, 0.55f, Base::B0A},
      {Role::SelectionFrame, Base::B0F, 1.0f, Base::B09},
      {Role::SelectionFrameOutline, Base::B0D, 1.0f, Base::B0E},
      {Role::ControlHandleFill, Base::B07, 1.0f, Base::B07},
      {Role::ControlHandleStroke, Base::B00, 1.0f, Base::B00},
      {Role::WaypointFill, Base::B0B, 0.5f, Base::B0B},
      {Role::ResizeCornerFill, Base::B0B, 1.0f, Base::B04},
      {Role::ResizeCornerStroke, Base::B0B, 1.0f, Base::B07},
      {Role::ResizeCornerActiveFill, Base::B0C, 1.0f, Base::B0C},
      {Role::ResizeCornerActiveStroke, Base::B07, 1.0f, Base::B07},
      {Role::ImageDragBox, Base::B0D, 1.0f, Base::B0D},
      {Role::MarqueeFill, Base::B0F, 0.1f, Base::B0F},
      {Role::NewBlockPreviewStroke, Base::B0D, 1.0f, Base::B0D},
      {Role::NewPinPreviewFill, Base::B0D, 1.0f, Base::B0D},
      {Role::NewPinPreviewStroke, Base::B07, 1.0f, Base::B07},
      {Role::RouteStartTarget, Base::B0B, 1.0f, Base::B0B},
      {Role::CanvasBackground, Base::B00, 1.0f, Base::B00},
      {Role::GridLine, Base::B02, 0.6f, Base::B02},
      {Role::PinDragIndicator, Base::B04, 0.3f, Base::B04},
      {Role::DebugMark, Base::B08, 0.6f, Base::B08},
      {Role::AlignmentGuide, Base::B07, 1.0f, Base::B07},
      {Role::SizeReadout, Base::B07, 1.0f, Base::B07},
      {Role::LiveDot, Base::B0B, 1.0f, Base::B0B},
      {Role::DotWriting, Base::B0A, 1.0f, Base::B0A},
      {Role::DotReadOnly, Base::B08, 1.0f, Base::B08},
      {Role::DotScratch, Base::B04, 1.0f, Base::B04},
      {Role::ViewingTint, Base::B09, 0.28f, Base::B09},
      {Role::ViewingInk, Base::B09, 1.0f, Base::B09},
      {Role::ViewingReturnInk, Base::B00, 1.0f, Base::B00},
      {Role::Toast, Base::B07, 1.0f, Base::B07},
      {Role::ToastText, Base::B00, 1.0f, Base::B00},
      {Role::TagBadge, Base::B05, 1.0f, Base::B05},
      {Role::TagBadgeText, Base::B00, 1.0f, Base::B00},
      {Role::AuthorAvatar0, Base::B0D, 1.0f, Base::B0D},
      {Role::AuthorAvatar1, Base::B0B, 1.0f, Base::B0B},
      {Role::AuthorAvatar2, Base::B09, 1.0f, Base::B09},
      {Role::AuthorAvatar3, Base::B0E, 1.0f, Base::B0E},
      {Role::AuthorAvatar4, Base::B0C, 1.0f, Base::B0C},
      {Role::AuthorAvatarText, Base::B00, 1.0f, Base::B00},
      {Role::TitleBlockBorder, Base::B04, 1.0f, Base::B04},
      {Role::ChangeRing, Base::B07, 1.0f, Base::B07},
      {Role::EditorText, Base::B05, 1.0f, Base::B05},
      {Role::EditorFill, Base::B00, 1.0f, Base::B00},
      {Role::EditorCaret, Base::B07, 1.0f, Base::B07},
      {Role::EditorSelection, Base::B0D, 0.4f, Base::B0D},
      {Role::EditorHint, Base::B04, 1.0f, Base::B04},
      {Role::EditorBorder, Base::B07, 1.0f, Base::B07},
      {Role::Transparent, Base::B05, 1.0f, Base::B05},
};

// The length and the order are both checked, so every later loop over the table visits each role
// exactly once.
TEST(Theme, RoleTableCoversEveryRoleInOrder) {
  ASSERT_EQ(std::size(ROLE_TABLE), static_cast<std::size_t>(ROLE_COUNT));
  for (int i = 0; i < ROLE_COUNT; ++i) EXPECT_EQ(static_cast<int>(ROLE_TABLE[i].role), i);
}

// Names are the exact enum identifiers; a change in case or a trailing space is refused.
TEST(Theme, RoleNamesReadBackExactly) {
  for (int i = 0; i < ROLE_COUNT; ++i) {
    Role r = static_cast<Role>(i);
    EXPECT_EQ(parse_role(role_name(r)), r) << role_name(r);
  }
  EXPECT_EQ(role_name(Role::RouteProposedEndpoint), "RouteProposedEndpoint");
  EXPECT_EQ(parse_role("shapeFill"), std::nullopt);
  EXPECT_EQ(parse_role("ShapeFill "), std::nullopt);
  EXPECT_EQ(parse_role(""), std::nullopt);
}

TEST(Theme, DefaultsHoldTheBuiltInSlotsOpacitiesAndFonts) {
  Theme t;
  for (const RoleCase& c : ROLE_TABLE) {
    EXPECT_EQ(t.entry(c.role), (RoleColor{c.opacity, c.base})) << role_name(c.role);
  }
  // The order is title, block_type, pin, pin_subtitle, tag, route, matching the fonts listed
  // below.
  EXPECT_EQ(t.font_sizes, (FontSizes{15.0f, 12.75f, 13.5f, 9.0f, 11.25f, 12.0f}));
  // Holds references, so each font is checked in place on the theme.
  struct {
    const paint::Font& font;
    float size;
  } fonts[] = {{t.title, 15.0f}, {t.block_type, 12.75f}, {t.pin, 13.5f},
               {t.pin_subtitle, 9.0f}, {t.tag, 11.25f}, {t.route, 12.0f}};
  for (const auto& f : fonts) {
    EXPECT_EQ(*f.font.family, "Canvas");
    EXPECT_EQ(f.font.size, f.size);
  }
  EXPECT_TRUE(t.palette.dark);
  EXPECT_EQ(t.palette[Base::B00], (paint::Rgba8{0x22, 0x24, 0x36, 255}));
  EXPECT_EQ(t.palette[Base::B0F], (paint::Rgba8{0xc5, 0x3b, 0x53, 255}));
}

// The embedded text changes slots only: every opacity stays at its default, and its font sizes
// equal the defaults.
TEST(Theme, FromEmbeddedAppliesTheCompiledInSlotsAndKeepsOpacities) {
  Theme t = Theme::from_embedded();
  for (const RoleCase& c : ROLE_TABLE) {
    EXPECT_EQ(t.entry(c.role), (RoleColor{c.opacity, c.after})) << role_name(c.role);
  }
  EXPECT_EQ(t.resolve(Role::TextBoxFill), 0u);
  EXPECT_EQ(t.resolve(Role::TextBoxStroke), 0u);
  EXPECT_EQ(t.color(Role::ShapeFill), (paint::Fill{Base::B02, 1.0f}));
  // Read from the high byte down: alpha FF, blue 61, green 42, red 3b.
  EXPECT_EQ(t.resolve(Role::ShapeFill), 0xFF61423Bu);  // 3b4261, opaque
  EXPECT_EQ(t.font_sizes, FontSizes{});
}

// Any edit to the compiled-in texts changes these lengths or ends and fails here.
TEST(Theme, CompiledInTextsHaveTheirExactSizes) {
  EXPECT_EQ(THEME_JSON.size(), 1445u);
  EXPECT_EQ(FONT_SIZES_JSON.size(), 114u);
  EXPECT_TRUE(THEME_JSON.starts_with("{\n  \"ShapeFill\": \"B02\",\n"));
  EXPECT_TRUE(THEME_JSON.ends_with("\"AlignmentGuide\": \"B07\"\n}"));
}

// This holds for both the default and the embedded theme.
TEST(Theme, TransparentNeverPaintsAlthoughItsEntryHoldsASlot) {
  for (const Theme& t : {Theme{}, Theme::from_embedded()}) {
    EXPECT_EQ(t.entry(Role::Transparent).base, Base::B05);
    EXPECT_EQ(t.resolve(Role::Transparent), 0u);
    EXPECT_EQ(t.color(Role::Transparent).base, std::nullopt);
  }
}

TEST(Theme, ResolveUsesTheThemePaletteAtTheRoleOpacity) {
  Theme t;
  EXPECT_EQ(t.resolve(Role::ShapeFill), 0xFF4D332Fu);  // B01 2f334d
  // TextBoxFill: B01 at 0.35: 47 → 16, 51 → 18, 77 → 27, 255 → 89.
  EXPECT_EQ(t.resolve(Role::TextBoxFill), 0x591B1210u);
  // colors[1] is B01, the default slot of ShapeFill, so the result follows the palette at call
  // time.
  t.palette.colors[1] = {1, 2, 3, 255};
  EXPECT_EQ(t.resolve(Role::ShapeFill), 0xFF030201u);
}

TEST(Theme, EditorColoursComeInFieldOrder) {
  Theme t;
  // The first argument gives the text role and the second the fill role; the other four colours
  // come from the fixed Editor roles.
  EditorColors c = t.editor_colors(Role::PinText, Role::ShapeFill);
  EXPECT_EQ(c.text, t.resolve(Role::PinText));
  EXPECT_EQ(c.fill, t.resolve(Role::ShapeFill));
  EXPECT_EQ(c.caret, t.resolve(Role::EditorCaret));
  EXPECT_EQ(c.selection, t.resolve(Role::EditorSelection));
  EXPECT_EQ(c.hint, t.resolve(Role::EditorHint));
  EXPECT_EQ(c.border, t.resolve(Role::EditorBorder));
  // At 0.4 opacity the alpha byte falls below FF.
  EXPECT_NE(c.selection & 0xFF000000u, 0xFF000000u);  // 0.4 opacity reaches alpha
}

// The six sizes are stored and each font is rebuilt at its size; the family stays "Canvas".
TEST(Theme, ApplyFontSizesRemakesEveryFont) {
  Theme t;
  FontSizes sizes{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  t.apply_font_sizes(sizes);
  EXPECT_EQ(t.font_sizes, sizes);
  EXPECT_EQ(t.title.size, 1.0f);
  EXPECT_EQ(t.block_type.size, 2.0f);
  EXPECT_EQ(t.pin.size, 3.0f);
  EXPECT_EQ(t.pin_subtitle.size, 4.0f);
  EXPECT_EQ(t.tag.size, 5.0f);
  EXPECT_EQ(t.route.size, 6.0f);
  EXPECT_EQ(*t.route.family, "Canvas");
}

// A valid size text whose six values equal the defaults, so only the theme text under test can
// warn.
constexpr std::string_view GOOD_SIZES = R"({"title": 15.0, "block_type": 12.75, "pin": 13.5, "pin_subtitle": 9.0, "tag": 11.25, "route": 12.0})";
constexpr std::string_view THEME_WARNING = "theme.json parse error, using built-in defaults: ";
constexpr std::string_view SIZES_WARNING = "font_sizes.json parse error, using defaults: ";

// The sink is installed only for the lifetime of this call, and its events are copied out before
// the scope ends.
std::vector<base::CaptureSink::Line> warnings_of(std::string_view theme_json, std::string_view sizes_json,
                                                      Theme& out) {
  base::CaptureSink sink;
  base::ScopedSink scope(sink);
  out = Theme::from_texts(theme_json, sizes_json);
  return sink.events();
}

// The bad inputs cover text that is not JSON, JSON that is not an object, an unknown or wrongly
// cased role, a bad slot name, a non-string value, a trailing comma and trailing text. The whole
// text is rejected at once, so the roles equal DEFAULT_ROLES.
TEST(ThemeText, UnreadableThemeTextIsLoggedAndEveryDefaultSlotKept) {
  const char* cases[] = {
      "",
      "{",
      "[]",
      "null",
      R"({"ShapeStroke": "B00", "NoSuchRole": "B01"})",  // an earlier good entry is not applied either
      R"({"shapeFill": "B01"})",
      R"({"ShapeFill": "b01"})",
      R"({"ShapeFill": "B10"})",
      R"({"ShapeFill": 1})",
      R"({"ShapeFill": "B01",})",
      R"({"ShapeFill": "B01"} x)",
  };
  for (const char* text : cases) {
    Theme t;
    auto lines = warnings_of(text, GOOD_SIZES, t);
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_EQ(lines[0].level, base::Level::Warn);
    EXPECT_EQ(lines[0].target, "tavrendol_paint::theme");
    EXPECT_TRUE(lines[0].message.starts_with(THEME_WARNING)) << lines[0].message;
    EXPECT_GT(lines[0].message.size(), THEME_WARNING.size()) << "the reader's error follows";
    EXPECT_EQ(t.roles, DEFAULT_ROLES) << text;
  }
}

// The reader's message names the offending value and its position.
TEST(ThemeText, ReaderErrorTextFollowsTheWarning) {
  Theme t;
  auto lines = warnings_of(R"({"ShapeFill": "B0G"})", GOOD_SIZES, t);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].message.find("B0G") != std::string::npos) << lines[0].message;
  EXPECT_TRUE(lines[0].message.find("line 1 column") != std::string::npos) << lines[0].message;
}

// A null clears a role's slot but keeps its opacity. A repeated key takes its last value, roles
// not named keep their defaults, and Transparent ignores even a null.
TEST(ThemeText, EntriesApplyInOrderAndNeverTouchTransparent) {
  Theme t;
  auto lines = warnings_of(R"({"Transparent": null, "ShapeFill": null, "Accent0": "B01", "Accent0": "B02"})",
                           GOOD_SIZES, t);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(t.entry(Role::Transparent), (RoleColor{1.0f, Base::B05}));
  EXPECT_EQ(t.entry(Role::ShapeFill), (RoleColor{1.0f, std::nullopt}));
  EXPECT_EQ(t.entry(Role::Accent0).base, Base::B02);
  EXPECT_EQ(t.entry(Role::TextBoxFill), (RoleColor{0.35f, Base::B01}));  // not named: default kept
  // An empty object is valid and changes nothing.
  Theme empty;
  EXPECT_TRUE(warnings_of("{}", GOOD_SIZES, empty).empty());
  EXPECT_EQ(empty.roles, DEFAULT_ROLES);
}

// The bad size texts cover empty text, an array, a missing key, a duplicate key, a string and a
// null. Each one fails only the sizes: the embedded theme text still applies.
TEST(ThemeText, UnreadableFontSizesAreLoggedAndTheDefaultFontsKept) {
  const char* cases[] = {
      "",
      "[15, 12.75, 13.5, 9, 11.25, 12]",
      R"({"title": 20, "block_type": 12.75, "pin": 13.5, "pin_subtitle": 9, "tag": 11.25})",  // route missing
      R"({"title": 20, "title": 21, "block_type": 1, "pin": 1, "pin_subtitle": 1, "tag": 1, "route": 1})",
      R"({"title": "20", "block_type": 1, "pin": 1, "pin_subtitle": 1, "tag": 1, "route": 1})",
      R"({"title": null, "block_type": 1, "pin": 1, "pin_subtitle": 1, "tag": 1, "route": 1})",
  };
  for (const char* text : cases) {
    Theme t;
    auto lines = warnings_of(THEME_JSON, text, t);
    ASSERT_EQ(lines.size(), 1u) << text;
    EXPECT_EQ(lines[0].level, base::Level::Warn);
    EXPECT_EQ(lines[0].target, "tavrendol_paint::theme");
    EXPECT_TRUE(lines[0].message.starts_with(SIZES_WARNING)) << lines[0].message;
    EXPECT_EQ(t.font_sizes, FontSizes{}) << text;
    EXPECT_EQ(t.title.size, 15.0f);
    EXPECT_EQ(t.entry(Role::ShapeFill).base, Base::B02) << "the theme text still applies";
  }
}

// Integers and exponents are both read as sizes, negatives are accepted, keys may come in any
// order, and unknown members, even nested ones, are passed over.
TEST(ThemeText, FontSizesTakeIntegersAndPassOverOtherMembers) {
  Theme t;
  auto lines = warnings_of(
      "{}", R"({"route": 10, "extra": [1, {"a": null}], "title": 2e1, "block_type": 1, "pin": 2, "pin_subtitle": 3, "tag": -4})",
      t);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(t.font_sizes, (FontSizes{20.0f, 1.0f, 2.0f, 3.0f, -4.0f, 10.0f}));
  EXPECT_EQ(t.route.size, 10.0f);
}

// The theme warning always precedes the sizes warning.
TEST(ThemeText, BothTextsUnreadableGiveTheTwoWarningsInOrder) {
  Theme t;
  auto lines = warnings_of("nope", "nope", t);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].message.starts_with(THEME_WARNING));
  EXPECT_TRUE(lines[1].message.starts_with(SIZES_WARNING));
  EXPECT_EQ(t.roles, DEFAULT_ROLES);
  EXPECT_EQ(t.font_sizes, FontSizes{});
}

// Reading the compiled-in texts must log nothing at all.
TEST(ThemeText, CompiledInTextsReadWithoutWarnings) {
  base::CaptureSink sink;
  base::ScopedSink scope(sink);
  Theme::from_embedded();
  EXPECT_TRUE(sink.events().empty());
}

}  // namespace
}  // namespace tavrendol::paint
