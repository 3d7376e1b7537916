/*
 * Builds, places and answers the inline text fields that name pins and pin tags, set pin types,
 * titles and block type labels, and edit route labels and text boxes. Each tool state comes from a
 * maker that reads the current text out of the drawing, or returns none when the thing is missing
 * or locked. Each frame renders the scope and, until the shell answers, places the field again
 * through edit_field, so the field follows its shape and the tool leaves for the select tool once
 * the thing is gone. On an answer the frame commits the kept text and picks the next tool, handing
 * advances to the block edit cycle through create::advance.
 */
#include "tools/create/text_edit.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "base/utf8.hpp"
#include "editor/model/layout.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/port_shape.hpp"
#include "editor/model/units.hpp"
#include "editor/render/pin.hpp"
#include "editor/widget/display.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/hit_resolution.hpp"
#include "editor/widget/scene.hpp"
#include "paint/canvas.hpp"
#include "paint/theme.hpp"
#include "tools/create/block_edit.hpp"
#include "tools/route/edit_route.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/select/select_tool.hpp"
#include "tools/tool_frame.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::create {

using doc::BlockId;
using doc::PinId;
using editor::drawing::Drawing;
using editor::drawing::DrawingView;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using editor::model::Style;
using paint::Interaction;
using paint::TextOutcome;
using editor::model::LabelView;
using editor::model::Placement;
using paint::EditText;
using paint::Anchor;
using paint::HAlign;
using paint::VAlign;
using paint::Role;
namespace text_outcome = paint::text_outcome;

namespace {

// Hints show in an empty field; TAG_HINT also stands in for an empty tag when the tag's rectangle
// is measured.
constexpr std::string_view NAME_HINT = "Add name";
constexpr std::string_view TAG_HINT = "+tag";
constexpr std::string_view TYPE_HINT = "Add type";
constexpr std::string_view TITLE_HINT = "Add title";
constexpr std::string_view ROUTE_HINT = "Add route label";
constexpr std::string_view TEXT_HINT = "Add text";

constexpr Anchor CENTRED{HAlign::Centre, VAlign::Middle};

using editor::model::Wire;

geom::Pos2 middle(const geom::Rect& r) noexcept {
  return geom::Pos2{(r.min.x + r.max.x) / 2.0f, (r.min.y + r.max.y) / 2.0f};
}

float width_of(const Style& style, std::string_view text, const paint::Font& font) {
  return style.renderer.text_size(text, font).x;
}

// The measured text plus padding, but never below the least width. With padding 10 and least 60, a
// text 40 wide gives 60 and one 80 wide gives 90.
float field_width(float text_width, float padding, float least) noexcept {
  return std::max(text_width + padding, least);
}

Transition select_tool() { return Transition{Tool{select::SelectTool{}}}; }

// Selects the one shape with the resize tool; cancels and commits of shape fields end here.
Transition one_shape(ShapeId shape) { return Transition{Tool{select::ResizeBlock::selecting(shape)}}; }

// The delete action of one shape. Built in place and out of line: g++
// warns falsely about the selection's unused vector cases when it is moved
// through temporaries inside a frame with several results.
[[gnu::noinline]] std::optional<Transition> removal(ShapeId shape) {
  action::Delete remove;
  remove.selection.value.emplace<editor::model::deletable::Shape>(shape);
  std::optional<Transition> out{std::in_place, Action{std::move(remove)}};
  return out;
}

// The pin's shape decides where a cancelled pin edit goes back to.
Transition back_to_pin_shape(const DrawingView& drawing, PinId pin) {
  // When the pin is shown on no shape in the scope, the plain select tool follows.
  if (const std::optional<ShapeId> shape = drawing.pin_shape(pin)) return one_shape(*shape);
  return select_tool();
}

// The pin's owner block when the pin is shown on it (not as a port): the
// block whose edit cycle an advance walks.
std::optional<BlockId> cycling_block(const DrawingView& drawing, PinId pin) {
  const std::optional<ShapeId> shape = drawing.pin_shape(pin);
  // A pin drawn as a port, or not shown at all, has no block cycle to advance through.
  if (!shape || shape->kind != ShapeKind::Block) return std::nullopt;
  return BlockId{shape->id};
}

// Shown in the scope, and its owner block not locked.
const doc::Pin* editable_pin(const DrawingView& drawing, PinId pin) {
  // A locked owner rules the pin out before the scope is asked; a pin not shown in the scope also
  // gives null.
  if (drawing.pin_owner_locked(pin)) return nullptr;
  const auto shown = drawing.pin_on_shape(pin);
  return shown ? shown->second : nullptr;
}

const doc::Label* title_of(const editor::model::ShapeRef& shape) {
  // Only blocks and areas carry a title; any other shape gives null, which makes the title maker
  // and field return none.
  if (const auto* block = std::get_if<editor::model::BlockShape>(&shape.value)) return &block->block->title;
  if (const auto* area = std::get_if<const doc::Area*>(&shape.value)) return &(*area)->title;
  return nullptr;
}

EditText field_text(std::uint64_t key, const std::string& text, std::string_view hint, std::size_t limit,
                    const paint::Font& font, const Style& style, Role text_role, Role fill_role,
                    geom::Rect rect, Anchor anchor) {
  // The colours come from the theme for the text and fill roles given; max_len caps the input
  // length at `limit`.
  EditText edit;
  edit.key = key;
  edit.text = text;
  edit.hint = hint;
  edit.font = font;
  edit.rect = rect;
  edit.anchor = anchor;
  edit.colors = style.theme.editor_colors(text_role, fill_role);
  edit.max_len = limit;
  return edit;
}

// A field W wide and `height` high around the anchor point, the anchor
// being the point's place in it.
geom::Rect field_around(geom::Pos2 at, Anchor anchor, float w, float height) {
  return paint::anchored_box(at, anchor, w, height);
}

// The field over a caption placed as the layout places the label.
geom::Rect caption_field(const Placement& placed, float text_width) {
  // Moves the left and top edges by the anchor. A caption placed at (100, 50), centred and middle,
  // with a width of 80 gets a field whose left edge is 60 and whose top is 50 minus half the
  // caption field height.
  const float w = field_width(text_width, field::CAPTION_FIELD_PADDING, field::CAPTION_FIELD_LEAST_WIDTH);
  float x = placed.pos.x;
  float y = placed.pos.y;
  if (placed.anchor.horizontal == HAlign::Centre) x -= w / 2.0f;
  if (placed.anchor.horizontal == HAlign::End) x -= w;
  if (placed.anchor.vertical == VAlign::Middle) y -= field::CAPTION_FIELD_HEIGHT / 2.0f;
  if (placed.anchor.vertical == VAlign::Bottom) y -= field::CAPTION_FIELD_HEIGHT;
  return geom::Rect{{x, y}, {x + w, y + field::CAPTION_FIELD_HEIGHT}};
}

bool label_on_route(const DrawingView& drawing, doc::RouteId route, doc::RouteLabelId label) {
  const std::optional<Wire> wire = drawing.find_wire(route);
  if (!wire) return false;
  // The label must still be one of the wire's placed labels; a label that was removed makes the
  // route field close.
  return std::ranges::any_of(wire->labels, [label](const auto& placed) { return placed.label == label; });
}

// Places the field, or leaves for the select tool when its thing is gone.
template <class State>
std::optional<Transition> place_or_leave(const State& tool, const Frame& frame) {
  // Runs on every frame that has no answer, so the recording gets a freshly placed field each
  // time.
  std::optional<EditText> field = edit_field(tool, frame.drawing, frame.style);
  if (!field) return select_tool();
  frame.recording.set_edit_text(std::move(*field));
  return std::nullopt;
}

// The text of an answer that keeps one.
const std::string* kept_text(const TextOutcome& outcome) {
  // Only a commit or an advance keeps text; any other outcome, such as a cancel, gives null.
  if (const auto* commit = std::get_if<text_outcome::Commit>(&outcome.value)) return &commit->text;
  if (const auto* advance = std::get_if<text_outcome::Advance>(&outcome.value)) return &advance->text;
  return nullptr;
}

bool is_advance(const TextOutcome& outcome) { return std::holds_alternative<text_outcome::Advance>(outcome.value); }

}  // namespace

// --- placing each field ------------------------------------------------------

std::optional<EditText> edit_field(const RenamePin& tool, const DrawingView& drawing, const Style& style) {
  // A RenamePin with no text is the idle tool waiting for a double click, so it has no field.
  if (!tool.text) return std::nullopt;
  const auto shown = drawing.pin_on_shape(tool.pin);
  if (!shown) return std::nullopt;
  const auto& [shape, pin] = *shown;
  const auto* port = std::get_if<editor::model::PortShape>(&shape.value);
  const std::string& text = *tool.text;
  // A tag field is centred vertically on the tag's rectangle. Facing east, it grows rightward from
  // the rectangle's left edge and is anchored at its start; facing west, it ends at the
  // rectangle's right edge and is anchored at its end.
  if (tool.tag) {
    const std::string_view shown_tag = text.empty() ? TAG_HINT : std::string_view(text);
    const std::optional<geom::Rect> r = shape.tag_text_rect_for(tool.pin, shown_tag, style);
    if (!r) return std::nullopt;
    const float w =
        2.0f * field_width(width_of(style, text, style.theme.tag), field::PIN_FIELD_PADDING, field::PIN_FIELD_LEAST_WIDTH);
    // A port shows its tag on the side it faces, a block pin on its slot's.
    const bool east = port != nullptr ? editor::model::faces_right(*pin)
                                      : pin->slot.side == doc::PinSide::East;
    const float y0 = (r->min.y + r->max.y) / 2.0f - field::PIN_FIELD_HEIGHT / 2.0f;
    const float x0 = east ? r->min.x : r->max.x - w;
    return field_text(tool.field_key(), text, TAG_HINT, field::TAG_LIMIT, style.theme.tag, style, Role::EditorText,
                      Role::EditorFill, geom::Rect{{x0, y0}, {x0 + w, y0 + field::PIN_FIELD_HEIGHT}},
                      Anchor{east ? HAlign::Start : HAlign::End, VAlign::Middle});
  }
  const float w =
      2.0f * field_width(width_of(style, text, style.theme.pin), field::PIN_FIELD_PADDING, field::PIN_FIELD_LEAST_WIDTH);
  geom::Rect rect;
  Anchor anchor = CENTRED;
  // A port's name field is centred on the middle of its pin text rectangle, whose absence closes
  // the field.
  if (port != nullptr) {
    const std::optional<geom::Rect> r = port->pin_text_rect(tool.pin, style);
    if (!r) return std::nullopt;
    rect = field_around(middle(*r), CENTRED, w, field::PIN_FIELD_HEIGHT);
  } else {
    const geom::Rect g = shape.gui_rect();
    // A block pin's field is centred vertically on the line its slot offset gives along the
    // shape's top edge.
    const float y0 = editor::model::pin_line(g.min.y, pin->slot.offset) - field::PIN_FIELD_HEIGHT / 2.0f;
    const bool east = pin->slot.side == doc::PinSide::East;
    // The field starts where the pin's name label does.
    const float x0 = east ? g.max.x - editor::render::LABEL_INSET - w : g.min.x + editor::render::LABEL_INSET;
    rect = geom::Rect{{x0, y0}, {x0 + w, y0 + field::PIN_FIELD_HEIGHT}};
    anchor = Anchor{east ? HAlign::End : HAlign::Start, VAlign::Middle};
  }
  return field_text(tool.field_key(), text, NAME_HINT, field::NAME_LIMIT, style.theme.pin, style, Role::PinText,
                    Role::ShapeFill, rect, anchor);
}

std::optional<EditText> edit_field(const RetypePin& tool, const DrawingView& drawing, const Style& style) {
  const auto shown = drawing.pin_on_shape(tool.pin);
  if (!shown) return std::nullopt;
  // A pin with no type rectangle on its shape gets no field.
  const std::optional<geom::Rect> r = shown->first.pin_type_rect(tool.pin, style);
  if (!r) return std::nullopt;
  const float w = field_width(width_of(style, tool.text, style.theme.pin_subtitle), field::TYPE_FIELD_PADDING,
                              field::TYPE_FIELD_LEAST_WIDTH);
  return field_text(tool.field_key(), tool.text, TYPE_HINT, field::NAME_LIMIT, style.theme.pin_subtitle, style,
                    Role::PinText, Role::ShapeFill, field_around(middle(*r), CENTRED, w, field::TYPE_FIELD_HEIGHT),
                    CENTRED);
}

std::optional<EditText> edit_field(const RenameTitle& tool, const DrawingView& drawing, const Style& style) {
  if (!tool.text) return std::nullopt;
  const std::optional<editor::model::ShapeRef> shape = drawing.shape(ShapeId{tool.kind, tool.id});
  if (!shape) return std::nullopt;
  const doc::Label* title = title_of(*shape);
  if (title == nullptr) return std::nullopt;
  const LabelView label = LabelView::of(*title);
  // Placement is measured from the title as the label shows it, not from the text being edited,
  // and is clamped into the shape's rectangle.
  const float w = width_of(style, label.text, style.theme.title);
  const Placement placed = editor::model::clamped_block_title_position(shape->gui_rect(), label, w);
  return field_text(tool.field_key(), *tool.text, TITLE_HINT, field::NAME_LIMIT, style.theme.title, style,
                    Role::EditorText, Role::EditorFill, caption_field(placed, w), placed.anchor);
}

std::optional<EditText> edit_field(const RenameBlockType& tool, const DrawingView& drawing, const Style& style) {
  const std::optional<editor::model::BlockShape> shape = drawing.block_shape(tool.block);
  if (!shape) return std::nullopt;
  const LabelView label = LabelView::of(shape->block->type_label);
  const float w = width_of(style, label.text, style.theme.block_type);
  const Placement placed = editor::model::clamped_block_type_position(shape->rect(), label, w);
  return field_text(tool.field_key(), tool.text, TYPE_HINT, field::NAME_LIMIT, style.theme.block_type, style,
                    Role::EditorText, Role::EditorFill, caption_field(placed, w), placed.anchor);
}

std::optional<EditText> edit_field(const RenameRoute& tool, const DrawingView& drawing, const Style& style) {
  // A route field needs its text set and its label still on the route.
  if (!tool.text || !label_on_route(drawing, tool.route, tool.label)) return std::nullopt;
  // The route field keeps the rectangle computed when it opened; it is not placed again from the
  // geometry.
  return field_text(tool.field_key(), *tool.text, ROUTE_HINT, field::NAME_LIMIT, style.theme.route, style,
                    Role::EditorText, Role::EditorFill, tool.field, CENTRED);
}

std::optional<EditText> edit_field(const EditTextBox& tool, const DrawingView& drawing, const Style& style) {
  if (drawing.text_box(tool.id) == nullptr) return std::nullopt;
  // A zero-size rectangle at the box's inset corner with the default anchor; the field's size
  // comes from wrapping at max_width and from its multiline text.
  const geom::Pos2 at{tool.position.x + editor::model::TEXT_BOX_INSET, tool.position.y + editor::model::TEXT_BOX_INSET};
  EditText edit = field_text(tool.field_key(), tool.text, TEXT_HINT, field::TEXT_BOX_LIMIT, style.theme.title, style,
                             Role::EditorText, Role::EditorFill, geom::Rect{at, at}, Anchor{});
  // The width of a "0" in the title font serves as the column width.
  edit.max_width = text_box_wrap_width(tool.width, width_of(style, "0", style.theme.title));
  edit.multiline = true;
  return edit;
}

// --- commits -----------------------------------------------------------------

void rename_pin::commit_pin(Drawing& drawing, PinId pin, bool tag, std::string_view text) {
  // A tag commit only sets the tag; a name commit also refits the label, passing the new name and
  // no type.
  if (tag) {
    drawing.set_pin_tag(pin, text);
    return;
  }
  drawing.rename_pin(pin, text, drawing.label_fit(pin, text, std::nullopt));
}

void retype_pin::commit_type(Drawing& drawing, PinId pin, std::string_view text) {
  // The label is refitted with the new type and the name left as is.
  drawing.retype_pin(pin, text, drawing.label_fit(pin, std::nullopt, text));
}

void rename_title::commit_title(Drawing& drawing, ShapeKind kind, std::uint32_t id, std::string_view text) {
  drawing.set_title_text(kind, id, text);
}

void rename_block_type::commit_type(Drawing& drawing, BlockId block, std::string_view text) {
  drawing.set_type_label_text(block, text);
}

// A width of 0 means unbounded, so the column cap applies. Otherwise the box's canvas width less
// the margin is used, floored at 0 and capped at that column limit, so a box narrower than its
// margin wraps at 0.
float text_box_wrap_width(std::uint32_t box_width, float zero_width) noexcept {
  const float widest = editor::model::TEXT_BOX_MAX_COLUMNS * zero_width;
  if (box_width == 0) return widest;
  const float boxed = std::fmax(editor::model::to_canvas(box_width) - editor::model::TEXT_BOX_MARGIN, 0.0f);
  return std::fmin(boxed, widest);
}

// --- makers ------------------------------------------------------------------

std::optional<RenamePin> RenamePin::new_with_anchor(const DrawingView& drawing, PinId pin, bool tag) {
  const doc::Pin* record = editable_pin(drawing, pin);
  if (record == nullptr) return std::nullopt;
  // A tag is edited whole; a name is edited only up to its first line.
  std::string text = tag ? record->tag : std::string(editor::model::first_line(record->name));
  return RenamePin{std::move(text), pin, tag};
}

std::optional<RetypePin> RetypePin::new_with_anchor(const DrawingView& drawing, PinId pin) {
  const doc::Pin* record = editable_pin(drawing, pin);
  if (record == nullptr) return std::nullopt;
  return RetypePin{record->type_name, pin};
}

std::optional<RenameTitle> RenameTitle::new_with_shape(const DrawingView& drawing, ShapeKind kind, std::uint32_t id) {
  const std::optional<editor::model::ShapeRef> shape = drawing.shape(ShapeId{kind, id});
  if (!shape) return std::nullopt;
  const doc::Label* title = title_of(*shape);
  if (title == nullptr) return std::nullopt;
  // The field opens on the title's stored name, not on the text the label view shows.
  return RenameTitle{title->name, kind, id};
}

Transition RenameTitle::action(const DrawingView& drawing, ShapeKind kind, std::uint32_t id) {
  // Opens the title field when it can; otherwise it selects the shape.
  if (std::optional<RenameTitle> tool = new_with_shape(drawing, kind, id)) return Transition{Tool{std::move(*tool)}};
  return one_shape(ShapeId{kind, id});
}

std::optional<RenameBlockType> RenameBlockType::new_with_rect(const DrawingView& drawing, BlockId block) {
  const doc::Block* record = drawing.block(block);
  // A locked block's type label cannot be renamed.
  if (record == nullptr || record->locked) return std::nullopt;
  return RenameBlockType{record->type_label.name, block};
}

std::optional<RenameRoute> RenameRoute::new_with_route_and_label(const DrawingView& drawing, doc::RouteId route,
                                                                 doc::RouteLabelId label, const Style& style) {
  const std::optional<Wire> wire = drawing.find_wire(route);
  // Both the wire and its geometry are needed; the label position is a distance along the route.
  const std::shared_ptr<const editor::model::RouteGeometry> geometry = drawing.route_geometry(route);
  if (!wire || !geometry) return std::nullopt;
  const auto placed =
      std::ranges::find_if(wire->labels, [label](const auto& placement) { return placement.label == label; });
  if (placed == wire->labels.end()) return std::nullopt;
  // Converts the label's distance along the route into the point where the field is centred.
  const geom::Pos2 p = geometry->map_linear_distance_to_position(placed->pos).point;
  const std::string& name = wire->route->name;
  const float w =
      field_width(width_of(style, name, style.theme.route), field::CAPTION_FIELD_PADDING, field::CAPTION_FIELD_LEAST_WIDTH);
  // The field is as wide as the padded route name and centred on the point, spanning from
  // ROUTE_FIELD_TOP above it down to ROUTE_FIELD_BOTTOM above it.
  const geom::Rect field{{p.x - w / 2.0f, p.y - field::ROUTE_FIELD_TOP},
                         {p.x + w / 2.0f, p.y - field::ROUTE_FIELD_BOTTOM}};
  return RenameRoute{name, field, route, label};
}

std::optional<EditTextBox> EditTextBox::new_for(const DrawingView& drawing, doc::TextId id) {
  const doc::Text* text = drawing.text_box(id);
  if (text == nullptr) return std::nullopt;
  // The position is turned into canvas units, while the width stays in grid units for
  // text_box_wrap_width.
  return EditTextBox{text->text, editor::model::to_canvas(text->pos), id,
                     editor::model::BoxWidth::of(*text).grid};
}

// --- field identities --------------------------------------------------------
// The shell echoes the key back with its answer, so each must stay what it
// was when the field opened: a flag as one byte, ids at their own widths.

std::uint64_t RenamePin::field_key() const noexcept { return paint::hash_of("pin_edit", pin.value, tag); }
std::uint64_t RetypePin::field_key() const noexcept { return paint::hash_of("pin_type_edit", pin.value); }
std::uint64_t RenameTitle::field_key() const noexcept {
  return paint::hash_of("title_edit", ShapeId{kind, id});
}
std::uint64_t RenameBlockType::field_key() const noexcept {
  return paint::hash_of("block_type_edit", block.value);
}
// These two keys carry no id, so every route field shares one key, as does every text-box field.
std::uint64_t RenameRoute::field_key() const noexcept { return paint::hash_of("route_name_edit"); }
std::uint64_t EditTextBox::field_key() const noexcept { return paint::hash_of("text_box_edit"); }

// --- frames ------------------------------------------------------------------

// What a pin's field does with the shell's answer: a cancel goes back to the
// pin's shape; an advance commits and moves on to the block's next field (a
// pin outside any cycle keeps its field); a commit selects the pin.
template <class Field, class Commit>
std::optional<Transition> answer_pin_field(Field& tool, const Frame& frame, std::uint32_t target, Commit commit) {
  Drawing& drawing = frame.drawing;
  // The caller must have checked that the interaction carries text; this dereferences it
  // unchecked.
  const TextOutcome& outcome = *frame.interaction.text;
  const std::string* kept = kept_text(outcome);
  if (kept == nullptr) return back_to_pin_shape(drawing, tool.pin);
  if (is_advance(outcome)) {
    const std::optional<BlockId> block = cycling_block(drawing, tool.pin);
    // An advance on a pin outside any block cycle commits nothing, and the field is placed again.
    if (!block) return place_or_leave(tool, frame);
    commit(*kept);
    // The commit comes before the advance, so the cycle moves on from a drawing that already holds
    // the new text.
    return create::advance(drawing, *block, EditTarget{target, tool.pin.value});
  }
  commit(*kept);
  // A plain commit ends in the selection the pin's anchor calls for.
  return Transition{select_tool_for_anchor(drawing, tool.pin)};
}

std::optional<Transition> widget(RenamePin& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const Interaction& in = frame.interaction;
  editor::widget::render(drawing, frame.style);
  // With no text the tool is idle: only a double click on a pin's name, or failing that its tag,
  // opens a field.
  if (!tool.text) {
    if (in.kind != paint::PointerKind::DoubleClick) return std::nullopt;
    using editor::widget::PinLabel;
    std::optional<editor::widget::PinPartHit> hit =
        editor::widget::pin_part_at_pos(drawing, frame.style, in.pos(), PinLabel::Name);
    bool tag = false;
    if (!hit) {
      hit = editor::widget::pin_part_at_pos(drawing, frame.style, in.pos(), PinLabel::Tag);
      tag = true;
    }
    if (hit) {
      // Opening replaces the tool state in place, so the next frame's call places the field; a
      // locked or hidden pin leaves the tool idle.
      if (std::optional<RenamePin> opened = RenamePin::new_with_anchor(drawing, hit->pin, tag)) tool = *opened;
    }
    return std::nullopt;
  }
  if (!in.text) return place_or_leave(tool, frame);
  // The target tells the cycle which of the pin's fields was just left.
  return answer_pin_field(tool, frame, tool.tag ? target::PIN_TAG : target::PIN_NAME,
                          [&](const std::string& text) { rename_pin::commit_pin(drawing, tool.pin, tool.tag, text); });
}

std::optional<Transition> widget(RetypePin& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const Interaction& in = frame.interaction;
  editor::widget::render(drawing, frame.style);
  // A type field has no idle state: its maker always fills the text.
  if (!in.text) return place_or_leave(tool, frame);
  return answer_pin_field(tool, frame, target::PIN_TYPE,
                          [&](const std::string& text) { retype_pin::commit_type(drawing, tool.pin, text); });
}

std::optional<Transition> widget(RenameTitle& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const Interaction& in = frame.interaction;
  editor::widget::render(drawing, frame.style);
  // Idle like RenamePin: a double click on a title opens its field.
  if (!tool.text) {
    if (in.kind != paint::PointerKind::DoubleClick) return std::nullopt;
    if (const std::optional<ShapeId> hit = editor::widget::title_at_pos(drawing, frame.style, in.pos())) {
      if (std::optional<RenameTitle> opened = RenameTitle::new_with_shape(drawing, hit->kind, hit->id)) tool = *opened;
    }
    return std::nullopt;
  }
  if (!in.text) return place_or_leave(tool, frame);
  const TextOutcome& outcome = *in.text;
  const ShapeId shape{tool.kind, tool.id};
  const std::string* kept = kept_text(outcome);
  if (kept == nullptr) return one_shape(shape);
  if (is_advance(outcome)) {
    // Only block titles take part in a cycle, so an advance on an area title commits nothing and
    // keeps the field.
    if (tool.kind != ShapeKind::Block) return place_or_leave(tool, frame);
    rename_title::commit_title(drawing, tool.kind, tool.id, *kept);
    return create::advance(drawing, BlockId{tool.id}, EditTarget{target::BLOCK_TITLE, tool.id});
  }
  rename_title::commit_title(drawing, tool.kind, tool.id, *kept);
  return one_shape(shape);
}

std::optional<Transition> widget(RenameBlockType& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const Interaction& in = frame.interaction;
  editor::widget::render(drawing, frame.style);
  if (!in.text) return place_or_leave(tool, frame);
  const TextOutcome& outcome = *in.text;
  const ShapeId shape{ShapeKind::Block, tool.block.value};
  const std::string* kept = kept_text(outcome);
  if (kept == nullptr) return one_shape(shape);
  // The type label is committed for both a commit and an advance, before the advance is checked.
  rename_block_type::commit_type(drawing, tool.block, *kept);
  if (is_advance(outcome)) {
    return create::advance(drawing, tool.block, EditTarget{target::TYPE_LABEL, tool.block.value});
  }
  return one_shape(shape);
}

std::optional<Transition> widget(RenameRoute& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const Interaction& in = frame.interaction;
  // Idle until a double click lands on a route label.
  if (!tool.text) {
    editor::widget::render(drawing, frame.style);
    if (in.kind != paint::PointerKind::DoubleClick) return std::nullopt;
    if (const auto hit = editor::widget::route_label_at_pos(drawing, frame.style, in.pos())) {
      if (auto opened = RenameRoute::new_with_route_and_label(drawing, hit->route, hit->label, frame.style)) {
        tool = std::move(*opened);
      }
    }
    return std::nullopt;
  }
  // The label under the field is left out: the field shows its text.
  editor::widget::DrawingPasses passes(drawing);
  passes.emphasised_route =
      editor::widget::EmphasisedRoute{tool.route, editor::render::label_filter::AllBut{tool.label}};
  std::move(passes).draw(frame.style);
  if (!in.text) return place_or_leave(tool, frame);
  const std::string* kept = kept_text(*in.text);
  // A cancel sets the name the field opened with: unchanged, that edit is
  // declined; blank, it takes the label away.
  drawing.set_route_name(tool.route, tool.label, kept != nullptr ? std::string_view(*kept) : std::string_view(*tool.text));
  // Whatever the answer, editing goes on with the route tool at the middle of the field.
  return Transition{Tool{route::EditRoute::on(tool.route, middle(tool.field))}};
}

std::optional<Transition> widget(EditTextBox& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const Interaction& in = frame.interaction;
  const ShapeId shape{ShapeKind::Text, tool.id.value};
  // The box being edited is hidden from the render, so only the field shows its text.
  editor::widget::render_hidden(drawing, frame.style, shape);
  if (!in.text) return place_or_leave(tool, frame);
  const std::string* kept = kept_text(*in.text);
  // A text box left blank is taken away rather than kept empty.
  if (kept == nullptr) {
    // Cancelling a box that opened blank, such as a freshly stamped one, deletes it.
    if (base::is_blank(tool.text)) return removal(shape);
    return one_shape(shape);
  }
  // Committing blank text deletes the box rather than storing it.
  if (base::is_blank(*kept)) return removal(shape);
  drawing.set_text_box_content(tool.id, *kept);
  return one_shape(shape);
}

}  // namespace tavrendol::tools::create
