// The field tools: their field identities, where each field is placed and
// what it shows, and what each answer of the shell does.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/siphash.hpp"
#include "editor/model/layout.hpp"
#include "tools/create/text_edit.hpp"
#include "tools/route/edit_route.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/select/select_tool.hpp"
#include "tools/tests/tool_fixture.hpp"
#include "tools/tool.hpp"
#include "tools/tool_frame.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools {

using doc::BlockId;
using doc::PinId;
using doc::RouteId;
using editor::model::Deletable;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using editor::model::ToolKind;
using paint::Interaction;
using paint::PointerKind;

namespace text_edit_cases {

using namespace tools::testing;
using create::EditTextBox;
using create::RenameBlockType;
using create::RenamePin;
using create::RenameRoute;
using create::RenameTitle;
using create::RetypePin;
using paint::EditText;
using paint::Anchor;
using paint::HAlign;
using paint::VAlign;
using paint::Role;
namespace outcome = paint::text_outcome;

// The sample diagram with an area a1 titled "zone", a label l1 on route r1
// (named "bus", 30 along its course), and b1 titled "adder".
Document labelled_document() {
  // Starts from the sample diagram and adds the area, the route name, the route label and the
  // block title in one commit named "labels", so every test here sees the same labelled diagram.
  Document document = sample_document();
  auto next = document.try_apply(doc::Commit{
      "labels",
      {
          created<AreaOp>(1, with<Area>([](Area& a) {
                            a.rect = GridRect{{0, 30}, {10, 6}};
                            a.title.name = "zone";
                          })),
          updated<RouteOp>(1, RouteUpdate{route_update::Name{"bus"}}),
          created<RouteLabelOp>(1, RouteLabel{RouteId{1}, doc::FracVal::from_canvas(30.0)}),
          updated<BlockOp>(1, BlockUpdate{block_update::Title{label_update::Name{"adder"}}}),
      }});
  // If the commit is refused, the test is marked failed but still gets the unlabelled sample, so
  // later assertions report mismatches instead of dereferencing an empty result.
  if (!next) ADD_FAILURE() << next.error().message();
  return next ? std::move(*next) : document;
}

// One drawing over that diagram, run frame after frame.
struct Canvas : Bench {
  // The drawing is initialised from the session after the Bench base. Base classes are constructed
  // before members, so `session` already exists when `drawing(session.drawing())` runs.
  editor::drawing::Drawing drawing;

  // `scope` is forwarded to Bench as the path of opened blocks. Empty means the top level;
  // `{BlockId{1}}` opens b1, so its pins become ports of the scope. The bench is never read-only
  // here.
  explicit Canvas(std::vector<BlockId> scope = {})
      : Bench(labelled_document(), false, std::move(scope)), drawing(session.drawing()) {}

  // Calls `widget` directly on the stored drawing, unlike Bench::frame, which goes through
  // run_frame. Being a template with the same name, it hides Bench::frame for Canvas callers.
  template <class State>
  std::optional<Transition> frame(State& tool, const Interaction& in) {
    return widget(tool, Frame{drawing, in, recording, style});
  }
  template <class State>
  std::optional<Transition> answer(State& tool, paint::TextOutcome::Case answer) {
    // A default Interaction carries no pointer event, so in this frame the tool reacts only to the
    // shell's text outcome.
    Interaction in;
    in.text = paint::TextOutcome{std::move(answer)};
    return frame(tool, in);
  }
  // Reads the session's predicted document, which is where committed edits show up in the answer
  // tests.
  const Document& document() const { return session.predicted(); }
  // Half the font size per character, as the fake layout measures.
  static float width(std::string_view text, const paint::Font& font) {
    // For example, a five-letter text at font size 18 measures 5 × 18 / 2 = 45.
    return static_cast<float>(text.size()) * font.size / 2.0f;
  }
};

template <class State>
State made(std::optional<State> state) {
  // Records a non-fatal failure when the maker refused and returns a default State, so the test
  // goes on and reports further mismatches. State must be default-constructible.
  EXPECT_TRUE(state.has_value());
  return state ? std::move(*state) : State{};
}

// SipHash-1-3 of the name, 0xFF, then the given bytes: what the shell echoes.
struct Key {
  // Holds the running hasher. Each chained write feeds bytes in call order, so the order and width
  // of the calls must match the tool's own field_key.
  base::SipHasher13 h;
  explicit Key(std::string_view name) {
    h.write(name);
    h.write_u8(0xFF);
  }
  // The comma operator performs the write, then yields `*this`, which lets calls chain like
  // `Key("x").u32(3).u8(0)`.
  Key& u8(std::uint8_t v) { return h.write_u8(v), *this; }
  Key& u32(std::uint32_t v) { return h.write_u32(v), *this; }
  Key& u64(std::uint64_t v) { return h.write_u64(v), *this; }
  std::uint64_t done() const { return h.finish(); }
};

// Each id enters the hash at a fixed width (u32 for pin and block ids, u64 then u32 for titles, u8
// for the tag flag). Hashing the same number at another width would give another key.
TEST(FieldIdentity, IsTheHashOfTheFieldNameAndItsIdsAtTheirWidths) {
  // The flag choosing the tag over the name is written as one byte, 0 or 1, so a pin's name field
  // and tag field get distinct keys.
  EXPECT_EQ((RenamePin{"", PinId{3}, false}.field_key()), Key("pin_edit").u32(3).u8(0).done());
  EXPECT_EQ((RenamePin{"", PinId{3}, true}.field_key()), Key("pin_edit").u32(3).u8(1).done());
  EXPECT_EQ((RetypePin{"", PinId{3}}.field_key()), Key("pin_type_edit").u32(3).done());
  // Area and Block titles with the same id differ only in the 64-bit value written before the id,
  // so the two fields never share a key.
  EXPECT_EQ((RenameTitle{"", ShapeKind::Area, 42}.field_key()), Key("title_edit").u64(3).u32(42).done());
  EXPECT_EQ((RenameTitle{"", ShapeKind::Block, 42}.field_key()), Key("title_edit").u64(0).u32(42).done());
  EXPECT_EQ((RenameBlockType{"", BlockId{7}}.field_key()), Key("block_type_edit").u32(7).done());
  // These two keys hash the field name alone, so every route-name field shares one key, and every
  // text-box field shares another.
  EXPECT_EQ(RenameRoute{}.field_key(), Key("route_name_edit").done());
  EXPECT_EQ(EditTextBox{}.field_key(), Key("text_box_edit").done());
  // The text shown never enters it: typing keeps the field.
  EXPECT_EQ((RenamePin{"abc", PinId{3}, false}.field_key()), (RenamePin{"", PinId{3}, false}.field_key()));
}

TEST(FieldIdentity, TheFieldOnShowCarriesIt) {
  Canvas canvas;
  RenamePin tool = made(RenamePin::new_with_anchor(canvas.drawing, PinId{1}, false));
  // An idle frame leaves the tool open with no transition. The field it showed is recorded, and
  // its key must be the tool's field_key.
  EXPECT_FALSE(canvas.frame(tool, Interaction{}));
  ASSERT_TRUE(canvas.recording.edit());
  EXPECT_EQ(canvas.recording.edit()->key, tool.field_key());
}

TEST(Makers, RefuseLockedMissingAndUnshownThings) {
  Canvas top;
  // For an unlocked, shown pin the maker copies the pin's current name, "a", into the tool's text.
  EXPECT_EQ(RenamePin::new_with_anchor(top.drawing, PinId{1}, false), (RenamePin{"a", PinId{1}, false}));
  EXPECT_EQ(RenamePin::new_with_anchor(top.drawing, PinId{4}, true), std::nullopt);  // b3 is locked
  // p99 does not exist, so the maker refuses.
  EXPECT_EQ(RenamePin::new_with_anchor(top.drawing, PinId{99}, false), std::nullopt);
  // p4 belongs to the locked b3, so its type cannot be edited either.
  EXPECT_EQ(RetypePin::new_with_anchor(top.drawing, PinId{4}), std::nullopt);
  EXPECT_EQ(RenameTitle::new_with_shape(top.drawing, ShapeKind::Block, 1), (RenameTitle{"adder", ShapeKind::Block, 1}));
  EXPECT_EQ(RenameTitle::new_with_shape(top.drawing, ShapeKind::Area, 1), (RenameTitle{"zone", ShapeKind::Area, 1}));
  // Text shapes have no title field, so new_with_shape refuses that kind.
  EXPECT_EQ(RenameTitle::new_with_shape(top.drawing, ShapeKind::Text, 1), std::nullopt);
  EXPECT_EQ(RenameTitle::new_with_shape(top.drawing, ShapeKind::Block, 5), std::nullopt);  // inside b1
  // b3 is locked, so its type label field is refused.
  EXPECT_EQ(RenameBlockType::new_with_rect(top.drawing, BlockId{3}), std::nullopt);
  EXPECT_EQ(EditTextBox::new_for(top.drawing, doc::TextId{9}), std::nullopt);
  // Only route label 1 was created, so label 2 is missing and no route field opens.
  EXPECT_EQ(RenameRoute::new_with_route_and_label(top.drawing, RouteId{1}, RouteLabelId{2}, top.style), std::nullopt);
  // Inside b1 its pins are ports of the scope.
  Canvas inside({BlockId{1}});
  // The same maker works when the pin is shown as a port of the opened block b1.
  EXPECT_EQ(RenamePin::new_with_anchor(inside.drawing, PinId{2}, false), (RenamePin{"b", PinId{2}, false}));
  // A name's first line only.
  EXPECT_EQ(RenameTitle::action(top.drawing, ShapeKind::Text, 1).tool()->kind(), ToolKind::ResizeBlock);
}

TEST(FieldPlacement, PinNamesStandInsideTheirBlockEdge) {
  Canvas canvas;
  // The field is twice the larger of the text width plus 10 and 20. For example, a width of 5
  // gives max(15, 20) = 20, so w = 40.
  const float w = 2.0f * std::max(Canvas::width("a", canvas.theme.pin) + 10.0f, 20.0f);
  struct Case {
    PinId pin;
    std::string text;
    geom::Rect rect;
    HAlign h;
  };
  // b1 spans (0, 0)-(120, 105); row 0 is 30 below its top.
  for (const Case& c : {Case{PinId{1}, "a", {{7.5f, 19.875f}, {7.5f + w, 40.125f}}, HAlign::Start},
                        Case{PinId{2}, "b", {{112.5f - w, 19.875f}, {112.5f, 40.125f}}, HAlign::End}}) {
    // Each case checks rect, anchor, text, hint, limit, font and colours, so a change to any one
    // of them in edit_field shows here.
    const std::optional<EditText> field =
        create::edit_field(made(RenamePin::new_with_anchor(canvas.drawing, c.pin, false)), canvas.drawing,
                           canvas.style);
    ASSERT_TRUE(field);
    // The rect is 7.5 in from b1's edge: p1 at x = 7.5 and p2 ending at 120 − 7.5 = 112.5. Its
    // height is 20.25, centred on row 0 at y = 30 (30 ± 10.125).
    EXPECT_EQ(field->rect, c.rect);
    EXPECT_EQ(field->anchor, (Anchor{c.h, VAlign::Middle}));
    EXPECT_EQ(field->text, c.text);
    EXPECT_EQ(field->hint, std::optional<std::string_view>("Add name"));
    EXPECT_EQ(field->max_len, std::optional<std::size_t>(32));
    EXPECT_EQ(field->font.size, canvas.theme.pin.size);
    // The field sits inside the block, so it takes pin-text colours on the shape fill.
    EXPECT_EQ(field->colors, canvas.theme.editor_colors(Role::PinText, Role::ShapeFill));
  }
}

TEST(FieldPlacement, TagsPortsAndTypesCentreOnTheirLabels) {
  Canvas canvas;
  auto middle = [](const geom::Rect& r) { return geom::Pos2{(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2}; };
  {
    // p1 is a West pin: its tag field ends at the tag's right edge.
    const RenamePin tag = made(RenamePin::new_with_anchor(canvas.drawing, PinId{1}, true));
    // `first` of the result is the shown shape that draws the pin. Its rects are the ones the
    // field is compared with.
    const auto shown = canvas.drawing.pin_on_shape(PinId{1});
    // The tag rect is measured with the hint text "+tag", which is what an empty tag field
    // displays.
    const geom::Rect r = *shown->first.tag_text_rect_for(PinId{1}, "+tag", canvas.style);
    const std::optional<EditText> field = create::edit_field(tag, canvas.drawing, canvas.style);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->rect.max.x, r.max.x);
    // The tag field has a fixed width of 40, and its End anchor makes text grow leftward from the
    // tag's right edge.
    EXPECT_EQ(field->rect.max.x - field->rect.min.x, 40.0f);
    // Height and vertical centre use EXPECT_FLOAT_EQ, which tolerates a few units in the last
    // place rather than requiring exact equality.
    EXPECT_FLOAT_EQ(field->rect.max.y - field->rect.min.y, 20.25f);
    EXPECT_FLOAT_EQ((field->rect.min.y + field->rect.max.y) / 2, middle(r).y);
    EXPECT_EQ(field->anchor.horizontal, HAlign::End);
    EXPECT_EQ(field->hint, std::optional<std::string_view>("+tag"));
    EXPECT_EQ(field->max_len, std::optional<std::size_t>(8));
    EXPECT_EQ(field->font.size, canvas.theme.tag.size);
    // Unlike the pin name, the tag field uses the editor's own text and fill roles.
    EXPECT_EQ(field->colors, canvas.theme.editor_colors(Role::EditorText, Role::EditorFill));
  }
  {
    // Port p6's name: centred on its name label.
    const std::optional<EditText> field = create::edit_field(
        made(RenamePin::new_with_anchor(canvas.drawing, PinId{6}, false)), canvas.drawing, canvas.style);
    const auto shown = canvas.drawing.pin_on_shape(PinId{6});
    ASSERT_TRUE(field);
    // A port name uses the same width rule as a pin name, here applied to "in".
    const float w = 2.0f * std::max(Canvas::width("in", canvas.theme.pin) + 10.0f, 20.0f);
    const geom::Pos2 c = middle(*shown->first.pin_text_rect(PinId{6}, canvas.style));
    // The field is centred on the name label both ways, with the same half-height of 10.125 as pin
    // names.
    EXPECT_EQ(field->rect, (geom::Rect{{c.x - w / 2, c.y - 10.125f}, {c.x + w / 2, c.y + 10.125f}}));
    EXPECT_EQ(field->anchor, (Anchor{HAlign::Centre, VAlign::Middle}));
  }
  {
    const std::optional<EditText> field =
        create::edit_field(made(RetypePin::new_with_anchor(canvas.drawing, PinId{2})), canvas.drawing, canvas.style);
    const auto shown = canvas.drawing.pin_on_shape(PinId{2});
    ASSERT_TRUE(field);
    // The type field is 60 wide and 18.9 high, centred on the pin's type rect.
    const geom::Pos2 c = middle(*shown->first.pin_type_rect(PinId{2}, canvas.style));
    EXPECT_EQ(field->rect.min, (geom::Pos2{c.x - 30.0f, c.y - 9.45f}));
    // Only the maximum corner is compared with EXPECT_FLOAT_EQ, and the minimum corner exactly.
    EXPECT_FLOAT_EQ(field->rect.max.x, c.x + 30.0f);
    EXPECT_FLOAT_EQ(field->rect.max.y, c.y + 9.45f);
    EXPECT_EQ(field->hint, std::optional<std::string_view>("Add type"));
    EXPECT_EQ(field->font.size, canvas.theme.pin_subtitle.size);
  }
}

TEST(FieldPlacement, CaptionsFollowTheirLabelsLayout) {
  Canvas canvas;
  const geom::Rect b1{{0.0f, 0.0f}, {120.0f, 105.0f}};
  {
    const std::optional<EditText> field = create::edit_field(
        made(RenameTitle::new_with_shape(canvas.drawing, ShapeKind::Block, 1)), canvas.drawing, canvas.style);
    ASSERT_TRUE(field);
    // The expected position comes from the model's own clamped title placement with the same
    // width, so the test follows that layout instead of hard-coding coordinates.
    const float w = Canvas::width("adder", canvas.theme.title);
    const auto placed = editor::model::clamped_block_title_position(
        b1, editor::model::LabelView{"adder"}, w);
    // The title field is at least 60 wide: a width of 45 gives max(55, 60) = 60, while 80 gives
    // 90.
    const float fw = std::max(w + 10.0f, 60.0f);
    // A title above the top edge is centred and bottom-aligned.
    ASSERT_EQ(placed.anchor, (Anchor{HAlign::Centre, VAlign::Bottom}));
    // Bottom-aligned, so the field rises 22.5 above the anchor point and is centred on it
    // horizontally.
    EXPECT_EQ(field->rect, (geom::Rect{{placed.pos.x - fw / 2, placed.pos.y - 22.5f},
                                       {placed.pos.x + fw / 2, placed.pos.y}}));
    EXPECT_EQ(field->anchor, placed.anchor);
    EXPECT_EQ(field->hint, std::optional<std::string_view>("Add title"));
    EXPECT_EQ(field->font.size, canvas.theme.title.size);
  }
  {
    const std::optional<EditText> field = create::edit_field(
        made(RenameBlockType::new_with_rect(canvas.drawing, BlockId{1})), canvas.drawing, canvas.style);
    ASSERT_TRUE(field);
    // The block's type label is empty, so its place is computed for an empty label of width 0.
    const auto placed =
        editor::model::clamped_block_type_position(b1, editor::model::LabelView{""}, 0.0f);
    // These lines turn the anchor point into the top-left corner of a 60 × 22.5 field. Centre
    // subtracts half the width, End the whole width, Middle half the height and Bottom the whole
    // height. Start and Top leave the point unchanged.
    float x = placed.pos.x;
    if (placed.anchor.horizontal == HAlign::Centre) x -= 30.0f;
    if (placed.anchor.horizontal == HAlign::End) x -= 60.0f;
    float y = placed.pos.y;
    if (placed.anchor.vertical == VAlign::Middle) y -= 11.25f;
    if (placed.anchor.vertical == VAlign::Bottom) y -= 22.5f;
    EXPECT_EQ(field->rect, (geom::Rect{{x, y}, {x + 60.0f, y + 22.5f}}));
    EXPECT_EQ(field->font.size, canvas.theme.block_type.size);
  }
}

TEST(FieldPlacement, RouteFieldsStandOverTheirLabel) {
  Canvas canvas;
  const RenameRoute tool =
      made(RenameRoute::new_with_route_and_label(canvas.drawing, RouteId{1}, RouteLabelId{1}, canvas.style));
  // The point 30 along r1, the same distance the label was created at.
  const geom::Pos2 p = canvas.drawing.route_geometry(RouteId{1})
                           ->map_linear_distance_to_position(doc::FracVal::from_canvas(30.0))
                           .point;
  // Same rule as titles: the text width plus 10, but no less than 60.
  const float w = std::max(Canvas::width("bus", canvas.theme.route) + 10.0f, 60.0f);
  EXPECT_EQ(tool.text, std::optional<std::string>("bus"));
  // The field stands above the route point: its bottom is 2.625 above it, its top 20.625 above, 18
  // high in all. The maker stores this rect in the tool.
  EXPECT_EQ(tool.field, (geom::Rect{{p.x - w / 2, p.y - 20.625f}, {p.x + w / 2, p.y - 2.625f}}));
  const std::optional<EditText> field = create::edit_field(tool, canvas.drawing, canvas.style);
  ASSERT_TRUE(field);
  // edit_field reuses the rect stored in the tool rather than placing the field again.
  EXPECT_EQ(field->rect, tool.field);
  EXPECT_EQ(field->hint, std::optional<std::string_view>("Add route label"));
  EXPECT_EQ(field->font.size, canvas.theme.route.size);
}

TEST(FieldPlacement, TextBoxesWrapWithinTheirBoxOr132Zeros) {
  struct Case {
    std::uint32_t box;
    float zero;
    float wrap;
  };
  // With a zero width of 7, the first and fourth cases give 924 = 132 × 7. A zero width of 0 gives
  // 0.
  for (const Case& c : {Case{0, 7.0f, 924.0f}, Case{1, 7.0f, 7.0f}, Case{10, 7.0f, 142.0f},
                        Case{100, 7.0f, 924.0f}, Case{0, 0.0f, 0.0f}}) {
    EXPECT_EQ(create::text_box_wrap_width(c.box, c.zero), c.wrap) << c.box;
  }
  Canvas canvas;
  const EditTextBox tool = made(EditTextBox::new_for(canvas.drawing, doc::TextId{1}));
  // The maker copies t1's text "note" and its position into the tool.
  EXPECT_EQ(tool, (EditTextBox{"note", {0.0f, 300.0f}, doc::TextId{1}, 0}));
  const std::optional<EditText> field = create::edit_field(tool, canvas.drawing, canvas.style);
  ASSERT_TRUE(field);
  // The field starts 4 past the box's position on both axes.
  EXPECT_EQ(field->rect.min, (geom::Pos2{4.0f, 304.0f}));
  // For a box value of 0, the field's maximum width is 132 zero-widths at the title font.
  EXPECT_EQ(field->max_width, std::optional<float>(132.0f * Canvas::width("0", canvas.theme.title)));
  // Text boxes allow up to 2000 characters.
  EXPECT_EQ(field->max_len, std::optional<std::size_t>(2000));
  EXPECT_EQ(field->hint, std::optional<std::string_view>("Add text"));
  EXPECT_EQ(field->font.size, canvas.theme.title.size);
}

// What each answer leads to: the next tool (by kind) or an action, and
// whether the document was edited.
TEST(Answers, CommitCancelAndAdvanceOfEachTool) {
  using Answer = paint::TextOutcome::Case;
  struct Case {
    const char* name;
    Tool tool;
    Answer answer;
    std::optional<ToolKind> next;  // none: no transition, or an action
    bool edited;
  };
  // Pin, type and block-type advances move to the next field of the same block. Port and
  // area-title advances stay put and edit nothing.
  const std::vector<Case> cases = {
      {"pin name commit", RenamePin{"a", PinId{1}, false}, outcome::Commit{"x"}, ToolKind::SelectPin, true},
      {"pin name cancel", RenamePin{"a", PinId{1}, false}, outcome::Cancel{}, ToolKind::ResizeBlock, false},
      {"West pin name advance: its type", RenamePin{"a", PinId{1}, false}, outcome::Advance{"x"}, ToolKind::RetypePin,
       true},
      {"West pin tag advance: its name", RenamePin{"", PinId{1}, true}, outcome::Advance{"x"}, ToolKind::RenamePin, true},
      {"port name advance: placed again", RenamePin{"in", PinId{6}, false}, outcome::Advance{"x"}, std::nullopt,
       false},
      {"port name commit", RenamePin{"in", PinId{6}, false}, outcome::Commit{"x"}, ToolKind::ResizeBlock, true},
      {"type commit", RetypePin{"", PinId{1}}, outcome::Commit{"u8"}, ToolKind::SelectPin, true},
      {"last type advance wraps to the title", RetypePin{"", PinId{2}}, outcome::Advance{"u8"}, ToolKind::RenameTitle,
       true},
      {"port type advance: placed again", RetypePin{"", PinId{6}}, outcome::Advance{"u8"}, std::nullopt, false},
      {"title commit", RenameTitle{"adder", ShapeKind::Block, 1}, outcome::Commit{"sum"}, ToolKind::ResizeBlock, true},
      {"title cancel", RenameTitle{"adder", ShapeKind::Block, 1}, outcome::Cancel{}, ToolKind::ResizeBlock, false},
      {"title advance: the type", RenameTitle{"adder", ShapeKind::Block, 1}, outcome::Advance{"sum"},
       ToolKind::RenameBlockType, true},
      {"area title advance: placed again", RenameTitle{"zone", ShapeKind::Area, 1}, outcome::Advance{"z"},
       std::nullopt, false},
      {"block type commit", RenameBlockType{"", BlockId{1}}, outcome::Commit{"ALU"}, ToolKind::ResizeBlock, true},
      {"block type advance: first West tag", RenameBlockType{"", BlockId{1}}, outcome::Advance{"ALU"},
       ToolKind::RenamePin, true},
      {"route commit", RenameRoute{"bus", {}, RouteId{1}, RouteLabelId{1}}, outcome::Commit{"data"},
       ToolKind::EditRoute, true},
      {"route cancel, name unchanged", RenameRoute{"bus", {}, RouteId{1}, RouteLabelId{1}}, outcome::Cancel{},
       ToolKind::EditRoute, false},
      {"text commit", EditTextBox{"note", {}, doc::TextId{1}, 0}, outcome::Commit{"memo"}, ToolKind::ResizeBlock,
       true},
      {"text cancel", EditTextBox{"note", {}, doc::TextId{1}, 0}, outcome::Cancel{}, ToolKind::ResizeBlock,
       false},
      {"text commit with a line break", EditTextBox{"note", {}, doc::TextId{1}, 0}, outcome::Commit{"a\nb"},
       ToolKind::ResizeBlock, true},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh Canvas, so operations recorded by one case cannot count toward the
    // next case's `edited` check.
    Canvas canvas;
    // The case's tool is copied, because run_frame takes the tool by reference and may change it.
    Tool tool = c.tool;
    Interaction in;
    in.text = paint::TextOutcome{c.answer};
    // This goes through run_frame on the Tool variant, so each tool is reached by its kind rather
    // than its concrete type.
    const std::optional<Transition> next = run_frame(tool, Frame{canvas.drawing, in, canvas.recording, canvas.style});
    if (c.next) {
      ASSERT_TRUE(next && next->tool()) << c.name;
      EXPECT_EQ(next->tool()->kind(), *c.next) << c.name;
    } else {
      // No transition means the tool stays open and draws its field again.
      EXPECT_FALSE(next) << c.name;
      // Placed again, with the text it opened with.
      ASSERT_TRUE(canvas.recording.edit()) << c.name;
      EXPECT_NE(canvas.recording.edit()->text, "x") << c.name;
    }
    // The session's op list is empty exactly when the case expects no edit. This holds for cancels
    // and also for the in-place advances.
    EXPECT_EQ(canvas.session.ops().empty(), !c.edited) << c.name;
  }
}

TEST(Answers, CommittedTextsReachTheDocument) {
  // All answers act on one canvas, so their edits accumulate in the session, and the final reads
  // see all five of them.
  Canvas canvas;
  RenamePin name{"a", PinId{1}, false};
  // The returned transitions are not checked. Only the predicted document is checked afterwards.
  canvas.answer(name, outcome::Commit{"carry"});
  RenamePin tag{"", PinId{2}, true};
  canvas.answer(tag, outcome::Commit{"c"});
  RetypePin type{"", PinId{1}};
  canvas.answer(type, outcome::Commit{"bit"});
  RenameTitle title{"adder", ShapeKind::Block, 1};
  canvas.answer(title, outcome::Commit{"sum"});
  // Longer than the field's limit: the shell enforces it, not the tool.
  RenameBlockType kind{"", BlockId{1}};
  canvas.answer(kind, outcome::Commit{std::string(40, 'k')});
  EXPECT_EQ(canvas.document().pin(PinId{1})->name, "carry");
  EXPECT_EQ(canvas.document().pin(PinId{1})->type_name, "bit");
  EXPECT_EQ(canvas.document().pin(PinId{2})->tag, "c");
  EXPECT_EQ(canvas.document().block(BlockId{1})->title.name, "sum");
  EXPECT_EQ(canvas.document().block(BlockId{1})->type_label.name, std::string(40, 'k'));
}

TEST(Answers, BlankTextBoxesAreDeleted) {
  // The expected deletion of shape t1, as an editor action rather than a tool.
  const Action remove{action::Delete{Deletable{editor::model::deletable::Shape{ShapeId{ShapeKind::Text, 1}}}}};
  {
    Canvas canvas;
    EditTextBox tool{"note", {}, doc::TextId{1}, 0};
    // A space, an ideographic space and a line break together count as blank. The commit becomes
    // the delete action, and the tool itself records no operation.
    const std::optional<Transition> next = canvas.answer(tool, outcome::Commit{" \u3000\n"});
    ASSERT_TRUE(next && next->action());
    EXPECT_EQ(*next->action(), remove);
    EXPECT_TRUE(canvas.session.ops().empty());
  }
  {
    // A box that opened blank goes when its editing is cancelled.
    Canvas canvas;
    // The box's opening text is blank, so cancelling also yields the deletion, even though nothing
    // was typed.
    EditTextBox tool{"  ", {}, doc::TextId{1}, 0};
    const std::optional<Transition> next = canvas.answer(tool, outcome::Cancel{});
    ASSERT_TRUE(next && next->action());
    EXPECT_EQ(*next->action(), remove);
  }
}

TEST(Answers, CancellingABlankRouteNameRemovesTheLabel) {
  Canvas canvas;
  RenameRoute tool = made(RenameRoute::new_with_route_and_label(canvas.drawing, RouteId{1}, RouteLabelId{1},
                                                                canvas.style));
  // The text is cleared after the maker ran, so the label still exists while the tool acts as if
  // the route had no name.
  tool.text = "";  // as opened on a route without a name
  const std::optional<Transition> next = canvas.answer(tool, outcome::Cancel{});
  // The next tool is an EditRoute, taken from the Tool variant to inspect its mark.
  ASSERT_TRUE(next && next->tool() && next->tool()->is<route::EditRoute>());
  const auto& edit = std::get<route::EditRoute>(next->tool()->value);
  // The route tool's mark is set to the centre of the field that was being edited.
  EXPECT_EQ(edit.mark(), std::optional<geom::Pos2>(geom::Pos2{(tool.field.min.x + tool.field.max.x) / 2,
                                                             (tool.field.min.y + tool.field.max.y) / 2}));
  // Cancelling a blank name removes label 1 from the predicted document, and the route's name
  // stays empty.
  EXPECT_EQ(canvas.document().route_label(RouteLabelId{1}), nullptr);
  EXPECT_EQ(canvas.document().route(RouteId{1})->name, "");
}

TEST(Answers, AToolWhoseThingIsGoneLeavesForTheSelectTool) {
  Canvas canvas;
  // Each tool names a missing thing: pin, block or text 99, or route label 9 on the existing r1.
  std::vector<Tool> gone = {RenamePin{"", PinId{99}, false}, RetypePin{"", PinId{99}},
                            RenameTitle{"", ShapeKind::Block, 99}, RenameBlockType{"", BlockId{99}},
                            RenameRoute{"", {}, RouteId{1}, RouteLabelId{9}}, EditTextBox{"", {}, doc::TextId{9}, 0}};
  for (Tool& tool : gone) {
    // An idle frame is enough. The tool notices its target is gone without any pointer event or
    // answer.
    const Interaction idle;
    const std::optional<Transition> next = run_frame(tool, Frame{canvas.drawing, idle, canvas.recording, canvas.style});
    ASSERT_TRUE(next && next->tool()) << name(tool.kind());
    EXPECT_TRUE(next->tool()->is<select::SelectTool>()) << name(tool.kind());
  }
  // None of the six tools recorded an edit field before leaving.
  EXPECT_FALSE(canvas.recording.edit());
}

TEST(ClosedTools, OpenOnADoubleClickOnly) {
  Canvas canvas;
  // b1's title "adder" hangs centred above its top edge.
  const auto placed = editor::model::clamped_block_title_position(
      {{0.0f, 0.0f}, {120.0f, 105.0f}}, editor::model::LabelView{"adder"},
      Canvas::width("adder", canvas.theme.title));
  // The aim point is 5 above the title's anchor. The title is bottom-aligned there, so the point
  // falls on its text.
  const float x = placed.pos.x;
  const float y = placed.pos.y - 5.0f;
  // A default-constructed tool is closed: it has no text and no target yet.
  RenameTitle title;
  auto at = [](PointerKind kind, float px, float py) {
    Interaction in;
    in.kind = kind;
    in.x = px;
    in.y = py;
    return in;
  };
  // A single click neither opens the tool nor causes a transition.
  EXPECT_FALSE(canvas.frame(title, at(PointerKind::Click, x, y)));
  EXPECT_FALSE(title.text);
  // A double click also returns no transition, but the tool fills in the title's text, kind and id
  // in place.
  EXPECT_FALSE(canvas.frame(title, at(PointerKind::DoubleClick, x, y)));
  EXPECT_EQ(title, (RenameTitle{"adder", ShapeKind::Block, 1}));
  EXPECT_FALSE(canvas.recording.edit());  // the field shows from the next frame

  // p1's name "a" stands 7.5 inside b1's left edge on row 0 (y = 30).
  RenamePin pin;
  // (10, 30) lies on p1's name, 7.5 inside b1's left edge on row 0, so the tool opens on it.
  EXPECT_FALSE(canvas.frame(pin, at(PointerKind::DoubleClick, 10.0f, 30.0f)));
  EXPECT_EQ(pin, (RenamePin{"a", PinId{1}, false}));
  RenamePin nothing;
  // A double click far from any label leaves the tool closed.
  EXPECT_FALSE(canvas.frame(nothing, at(PointerKind::DoubleClick, 600.0f, 600.0f)));
  EXPECT_FALSE(nothing.text);
}

}  // namespace
}  // namespace tavrendol::tools
