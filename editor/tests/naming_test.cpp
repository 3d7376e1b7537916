/*
 * Tests for the naming edits. Each case builds the words() document, runs one edit into a fresh
 * CommitBuilder and compares the pushed ops, in order, with the expected list. The cases cover
 * renaming and retyping pins with a minimum width, tags, type labels, titles, route names, free
 * text, accents and label placement. They also check that ids the document lacks push nothing.
 * Builders are never folded back into the shared document, so every case sees the records exactly
 * as words() made them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "edit_fixture.hpp"
#include "editor/edit/naming.hpp"

namespace tavrendol::editor::edit_testing {
namespace naming_cases {

namespace naming = edit;
using doc::FracVal;

// b1 with pin p1 (named "In", typed "bit", tagged "1", 5 wide), route r1 named
// "sig", text t1 "hello", area a1 titled "Zone".
Viewed words() {
  // The block's title and type label below are the baselines for the rename_type, rename_title and
  // place_label cases.
  Block b = block_at(0, 0, 0, 8, 7);
  // The title sits on the bottom side at offset 30. The "nothing new" placement case repeats
  // exactly these two values.
  b.title = Label{"Adder", LabelSide::Bottom, FracVal{30}, false};
  // The offset is left default, which the PlaceLabel test reads as 0. A request for offset 0
  // therefore pushes no Offset op.
  b.type_label = Label{"add", LabelSide::Top, {}, false};
  // Pin 1 is 5 wide, the width every min_width case is measured against: 9 widens it, while 3 and
  // 5 leave it alone.
  Pin p = pin_named(1, "In", {}, GridRect{{-5, 1}, {5, 2}});
  p.type_name = "bit";
  p.tag = "1";
  // Route r1 starts unnamed here. The name "sig" set below is what the "same route name" case
  // repeats.
  Route r = wire(0, 1, 1);
  r.name = "sig";
  Text t = with<Text>([](Text& t) { t.text = "hello"; });
  Area a = with<Area>([](Area& a) { a.title.name = "Zone"; });
  // Every record gets id 1, so each edit in these tests aims at id 1, and id 2 is always missing.
  return viewed({created<BlockOp>(1, b), created<PinOp>(1, p), created<RouteOp>(1, r), created<TextOp>(1, t),
                 created<AreaOp>(1, a)});
}

// Name or type text is compared exactly with the pin's current value, so case and surrounding
// spaces count. A Rect op is pushed only when min_width exceeds the current width of 5, and the
// pin never narrows. Example: "Clock" with 9 pushes Name first, then Rect.
TEST(RenamePin, RenamesAndWidensFromThePinBeforeTheEdit) {
  Viewed v = words();
  // Widening keeps the top-left (-5, 1) and the height 2 and changes only the width, from 5 to 9.
  const GridRect wide{{-5, 1}, {9, 2}};
  struct Case {
    const char* what;
    bool type;  // retype_pin instead of rename_pin
    std::string text;
    // 0 can never exceed the width, so those cases test the text comparison alone.
    std::uint32_t min_width;
    std::vector<OpCodes> ops;
  };
  const std::vector<Case> cases = {
      {"same name, wider", false, "In", 9, {updated<PinOp>(1, pin_update::Rect{wide})}},
      {"same name, narrower", false, "In", 3, {}},
      {"same name, same width", false, "In", 5, {}},
      {"new name, spaces kept", false, " Clock ", 0, {updated<PinOp>(1, pin_update::Name{" Clock "})}},
      {"new name, wider", false, "Clock", 9,
       {updated<PinOp>(1, pin_update::Name{"Clock"}), updated<PinOp>(1, pin_update::Rect{wide})}},
      {"case matters", false, "in", 0, {updated<PinOp>(1, pin_update::Name{"in"})}},
      {"same type, wider", true, "bit", 9, {updated<PinOp>(1, pin_update::Rect{wide})}},
      {"new type", true, "u8", 5, {updated<PinOp>(1, pin_update::TypeName{"u8"})}},
      {"empty type", true, "", 0, {updated<PinOp>(1, pin_update::TypeName{""})}},
  };
  // The same unmodified document serves every case, so each compares against the pin before any
  // edit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh builder per case keeps one case's ops out of the next case's comparison.
    CommitBuilder builder("");
    if (c.type)
      naming::retype_pin(v.document, PinId{1}, c.text, c.min_width, builder);
    else
      naming::rename_pin(v.document, PinId{1}, c.text, c.min_width, builder);
    // Vector equality also checks order, e.g. Name before Rect.
    EXPECT_EQ(builder.ops, c.ops);
  }
}

// Titles, type labels and tags accept empty text as an ordinary new value. Route names that are
// blank, including U+00A0 and U+3000, push nothing, while " bus " is kept with its spaces. Text
// that is empty or only whitespace deletes the text record instead of updating it.
TEST(NamingEdits, PushOnlyWhereTheTextDiffers) {
  Viewed v = words();
  using Edit = void (*)(const Document&, CommitBuilder&);
  struct Case {
    const char* what;
    Edit edit;
    std::vector<OpCodes> ops;
  };
  const std::vector<Case> cases = {
      {"tag", [](const Document& d, CommitBuilder& b) { naming::set_tag(d, PinId{1}, "7", b); },
       {updated<PinOp>(1, pin_update::Tag{"7"})}},
      {"same tag", [](const Document& d, CommitBuilder& b) { naming::set_tag(d, PinId{1}, "1", b); }, {}},
      {"type label", [](const Document& d, CommitBuilder& b) { naming::rename_type(d, BlockId{1}, "sum", b); },
       {updated<BlockOp>(1, block_update::TypeLabel{label_update::Name{"sum"}})}},
      {"same type label", [](const Document& d, CommitBuilder& b) { naming::rename_type(d, BlockId{1}, "add", b); },
       {}},
      {"block title",
       [](const Document& d, CommitBuilder& b) { naming::rename_title(d, naming::TitleTarget::Block, 1, "Sum", b); },
       {updated<BlockOp>(1, block_update::Title{label_update::Name{"Sum"}})}},
      {"empty block title",
       [](const Document& d, CommitBuilder& b) { naming::rename_title(d, naming::TitleTarget::Block, 1, "", b); },
       {updated<BlockOp>(1, block_update::Title{label_update::Name{""}})}},
      {"empty area title",
       [](const Document& d, CommitBuilder& b) { naming::rename_title(d, naming::TitleTarget::Area, 1, "", b); },
       {updated<AreaOp>(1, area_update::Title{label_update::Name{""}})}},
      {"same area title",
       [](const Document& d, CommitBuilder& b) { naming::rename_title(d, naming::TitleTarget::Area, 1, "Zone", b); },
       {}},
      {"route name", [](const Document& d, CommitBuilder& b) { naming::rename_route(d, RouteId{1}, " bus ", b); },
       {updated<RouteOp>(1, route_update::Name{" bus "})}},
      {"blank route name", [](const Document& d, CommitBuilder& b) { naming::rename_route(d, RouteId{1}, "   ", b); },
       {}},
      {"route name of no-break spaces",
       [](const Document& d, CommitBuilder& b) { naming::rename_route(d, RouteId{1}, "\u00a0\u3000", b); }, {}},
      {"same route name", [](const Document& d, CommitBuilder& b) { naming::rename_route(d, RouteId{1}, "sig", b); },
       {}},
      {"text", [](const Document& d, CommitBuilder& b) { naming::edit_text(d, TextId{1}, " a ", b); },
       {updated<TextOp>(1, text_update::Text{" a "})}},
      {"same text", [](const Document& d, CommitBuilder& b) { naming::edit_text(d, TextId{1}, "hello", b); }, {}},
      {"blank text", [](const Document& d, CommitBuilder& b) { naming::edit_text(d, TextId{1}, "\n\t", b); },
       {deleted<TextOp>(1)}},
      {"empty text", [](const Document& d, CommitBuilder& b) { naming::edit_text(d, TextId{1}, "", b); },
       {deleted<TextOp>(1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommitBuilder builder("");
    c.edit(v.document, builder);
    EXPECT_EQ(builder.ops, c.ops);
    // The result is dropped; this only runs the expected ops against the document.
    refolded(v.document, builder);
  }
}

// Each call names an id that words() never created. Even calls that would widen a pin to 99 or
// delete a text must push nothing.
TEST(NamingEdits, PushNothingForMissingRecords) {
  Viewed v = words();
  CommitBuilder builder("");
  naming::rename_pin(v.document, PinId{2}, "x", 99, builder);
  naming::retype_pin(v.document, PinId{2}, "x", 99, builder);
  naming::set_tag(v.document, PinId{2}, "x", builder);
  naming::rename_type(v.document, BlockId{2}, "x", builder);
  naming::rename_title(v.document, naming::TitleTarget::Block, 2, "x", builder);
  naming::rename_title(v.document, naming::TitleTarget::Area, 2, "x", builder);
  naming::rename_route(v.document, RouteId{2}, "x", builder);
  naming::edit_text(v.document, TextId{2}, "", builder);
  naming::set_accent(v.document, naming::AccentTarget::Text, 2, 3, builder);
  naming::place_label(v.document, naming::CaptionTarget::AreaTitle, 2, FracVal{1}, LabelSide::Center, builder);
  EXPECT_TRUE(builder.ops.empty());
}

// accent_role maps no request to Accent0 and a request n from 0 to 6 to Accent(n+1), e.g. 3 to
// Accent4. Requests of 7 and above, up to the largest uint32, all clamp to Accent8 without
// wrapping.
TEST(SetAccent, MapsTheRequestOntoTheRolesAndSkipsTheCurrentOne) {
  struct Case {
    std::optional<std::uint32_t> requested;
    Role role;
  };
  for (Case c : {Case{std::nullopt, Role::Accent0}, Case{0, Role::Accent1}, Case{3, Role::Accent4},
                 Case{6, Role::Accent7}, Case{7, Role::Accent8}, Case{200, Role::Accent8},
                 Case{4294967295u, Role::Accent8}}) {
    EXPECT_EQ(naming::accent_role(c.requested), c.role);
  }

  Viewed v = words();
  struct Target {
    naming::AccentTarget target;
    OpCodes op;
  };
  // Each target kind has its own update op; a pin's accent goes through PortAccent.
  const std::vector<Target> targets = {
      {naming::AccentTarget::Block, updated<BlockOp>(1, block_update::Role{Role::Accent1})},
      {naming::AccentTarget::Route, updated<RouteOp>(1, route_update::Role{Role::Accent1})},
      {naming::AccentTarget::Area, updated<AreaOp>(1, area_update::Role{Role::Accent1})},
      {naming::AccentTarget::Text, updated<TextOp>(1, text_update::Role{Role::Accent1})},
      {naming::AccentTarget::Pin, updated<PinOp>(1, pin_update::PortAccent{Role::Accent1})},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(narrate(t.op));
    CommitBuilder builder("");
    // Request 0 maps to Accent1, matching every expected op above.
    naming::set_accent(v.document, t.target, 1, 0, builder);
    EXPECT_EQ(builder.ops, std::vector<OpCodes>{t.op});
    // Every record starts without an accent: asking for none changes nothing,
    // and asking again for the accent just set changes nothing either.
    CommitBuilder none("");
    naming::set_accent(v.document, t.target, 1, std::nullopt, none);
    EXPECT_TRUE(none.ops.empty());
    // The accent just set must be folded in, or asking again for it would still look like a
    // change.
    Document after = refolded(v.document, builder);
    CommitBuilder again("");
    naming::set_accent(after, t.target, 1, 0, again);
    EXPECT_TRUE(again.ops.empty());
  }
}

// The offset is compared and pushed first, then the side. A side of nullopt leaves the side as it
// is.
TEST(PlaceLabel, UpdatesTheOffsetThenTheSide) {
  Viewed v = words();  // block title: Bottom at 30; type label: Top at 0; area title: Top at 0
  struct Case {
    const char* what;
    naming::CaptionTarget target;
    FracVal offset;
    std::optional<LabelSide> side;
    std::vector<OpCodes> ops;
  };
  using naming::CaptionTarget;
  const std::vector<Case> cases = {
      {"new offset, same side", CaptionTarget::BlockTitle, FracVal{45}, LabelSide::Bottom,
       {updated<BlockOp>(1, block_update::Title{label_update::Offset{FracVal{45}}})}},
      {"new offset and side", CaptionTarget::BlockTitle, FracVal{45}, LabelSide::Top,
       {updated<BlockOp>(1, block_update::Title{label_update::Offset{FracVal{45}}}),
        updated<BlockOp>(1, block_update::Title{label_update::Side{LabelSide::Top}})}},
      {"new offset, no side", CaptionTarget::BlockTitle, FracVal{45}, std::nullopt,
       {updated<BlockOp>(1, block_update::Title{label_update::Offset{FracVal{45}}})}},
      {"same offset, new side", CaptionTarget::BlockTitle, FracVal{30}, LabelSide::Center,
       {updated<BlockOp>(1, block_update::Title{label_update::Side{LabelSide::Center}})}},
      {"nothing new", CaptionTarget::BlockTitle, FracVal{30}, LabelSide::Bottom, {}},
      {"type label", CaptionTarget::BlockTypeLabel, FracVal{-1}, LabelSide::Bottom,
       {updated<BlockOp>(1, block_update::TypeLabel{label_update::Offset{FracVal{-1}}}),
        updated<BlockOp>(1, block_update::TypeLabel{label_update::Side{LabelSide::Bottom}})}},
      {"area title", CaptionTarget::AreaTitle, FracVal{0}, LabelSide::Center,
       {updated<AreaOp>(1, area_update::Title{label_update::Side{LabelSide::Center}})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommitBuilder builder("");
    // Each call aims at record 1, and the target picks which of that record's labels changes.
    naming::place_label(v.document, c.target, 1, c.offset, c.side, builder);
    EXPECT_EQ(builder.ops, c.ops);
  }
}

}  // namespace
}  // namespace tavrendol::editor::edit_testing
