// The pointer resolver and its label and pin tests.

#include "editor/widget/hit_resolution.hpp"

#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/overloaded.hpp"
#include "editor/model/layout.hpp"
#include "editor/model/measure.hpp"
#include "editor/render/pin.hpp"
#include "editor/render/pin_labels.hpp"
#include "editor/widget/hit_queries.hpp"

namespace tavrendol::editor::widget {

namespace {

using doc::PinSide;
using hit_detail::grown;
using hit_detail::holds;
using hit_detail::point_rect;
using hit_detail::usable;
using paint::HAlign;
using paint::VAlign;
using Candidates = std::span<const std::pair<model::ShapeId, model::ShapeRef>>;

// Label boxes are this much larger than their text on every side.
constexpr float LABEL_SLACK = 4.0f;
// A caption box: the text's width plus 10, at least 20, by 15.
constexpr float CAPTION_PAD = 10.0f;
// The floor keeps short texts clickable: a 6-wide text gives max(16, 20) = 20.
constexpr float CAPTION_MIN_WIDTH = 20.0f;
constexpr float CAPTION_HEIGHT = 15.0f;
// A stub takes the pointer this far above and below its row.
constexpr float STUB_REACH = 5.0f;


// A pin's row distance from the first row, with no shift for short blocks: offset 2 gives 2 ×
// PIN_ROW_PITCH.
float row_offset(const doc::Pin& pin) noexcept {
  return static_cast<float>(pin.slot.offset) * model::PIN_ROW_PITCH;
}

// Packs a found pin with its unshifted row and its own side, the form every pin-part test returns.
PinPartHit part_of(doc::PinId id, const doc::Pin& pin) noexcept {
  return PinPartHit{id, row_offset(pin), pin.slot.side};
}

// Whether a caption of a text `width` wide, placed at `at`, takes the point.
bool caption_holds(const model::Placement& at, float width, geom::Pos2 p) noexcept {
  // Worked example: width 6, Centre and Middle anchor at (100, 50) gives w = 20, x0 = 90, y0 =
  // 42.5, so x from 86 to 114 and y from 38.5 to 61.5 take the point, edges included.
  const float w = std::fmax(width + CAPTION_PAD, CAPTION_MIN_WIDTH);
  float x0 = at.pos.x;
  if (at.anchor.horizontal == HAlign::Centre) x0 -= w / 2.0f;
  if (at.anchor.horizontal == HAlign::End) x0 -= w;
  float y0 = at.pos.y;
  if (at.anchor.vertical == VAlign::Middle) y0 -= CAPTION_HEIGHT / 2.0f;
  if (at.anchor.vertical == VAlign::Bottom) y0 -= CAPTION_HEIGHT;
  return x0 - LABEL_SLACK <= p.x && p.x <= x0 + w + LABEL_SLACK && y0 - LABEL_SLACK <= p.y &&
         p.y <= y0 + CAPTION_HEIGHT + LABEL_SLACK;
}

// The title label of a block or an area; none for other kinds.
const doc::Label* title_of(const model::ShapeRef& shape) noexcept {
  // Blocks and areas carry their title in different places: inside the block record, or behind the
  // area pointer.
  if (const auto* block = std::get_if<model::BlockShape>(&shape.value)) return &block->block->title;
  if (const auto* area = std::get_if<const doc::Area*>(&shape.value)) return &(*area)->title;
  return nullptr;
}

bool title_holds(const model::ShapeRef& shape, const model::Style& style, geom::Pos2 p) {
  const doc::Label* title = title_of(shape);
  if (title == nullptr) return false;
  // The title is measured as the canvas lays it out, and its box is clamped as the block title
  // position is.
  const model::LabelView label = model::LabelView::of(*title);
  // An empty title measures nothing and keeps the narrowest box.
  const float width = label.text.empty() ? 0.0f : style.renderer.text_size(label.text, style.theme.title).x;
  return caption_holds(model::clamped_block_title_position(shape.gui_rect(), label, width), width, p);
}

std::optional<model::ShapeId> title_among(const drawing::DrawingView& drawing, Candidates topmost, const model::Style& style, geom::Pos2 p) {
  std::optional<model::ShapeId> hit;
  // The area callback cannot stop early, so the `!hit` guard keeps the first area that matches,
  // not the last.
  drawing.areas([&](model::ShapeId id, const model::ShapeRef& shape) {
    if (!hit && title_holds(shape, style, p)) hit = id;
  });
  if (hit) return hit;
  // Only when no area title matches are the candidates tried, topmost first, so an area title wins
  // over a block title at the same point.
  for (const auto& [id, shape] : topmost) {
    if (title_holds(shape, style, p)) return id;
  }
  return std::nullopt;
}

bool type_label_holds(const model::BlockShape& block, const model::Style& style, geom::Pos2 p) {
  const model::LabelView label = model::LabelView::of(block.block->type_label);
  const geom::Rect rect = block.rect();
  // An empty type label is boxed at the width of the ADD_TYPE placeholder at its plain position. A
  // filled one is boxed at its own width, at the clamped position. An empty title, by contrast,
  // keeps the 20-wide floor.
  if (label.text.empty()) {
    const float width = style.renderer.text_size(render::ADD_TYPE, style.theme.block_type).x;
    return caption_holds(model::block_type_position(rect, label), width, p);
  }
  const float width = style.renderer.text_size(label.text, style.theme.block_type).x;
  return caption_holds(model::clamped_block_type_position(rect, label, width), width, p);
}

std::optional<doc::BlockId> block_type_among(Candidates topmost, const model::Style& style, geom::Pos2 p) {
  for (const auto& [id, shape] : topmost) {
    const auto* block = std::get_if<model::BlockShape>(&shape.value);
    // A block shape's id number is reused as its block id.
    if (block != nullptr && type_label_holds(*block, style, p)) return doc::BlockId{id.id};
  }
  return std::nullopt;
}

// The first pin over the candidates and their pins whose box, as `box_of`
// gives it (none for no box), grown by the slack, holds the point.
template <class BoxOf>
std::optional<PinPartHit> first_pin_box(Candidates topmost, geom::Pos2 p, BoxOf&& box_of) {
  // Shapes come topmost first, and within a shape pins come in the order with_pins gives. The
  // first box that holds the point ends the search.
  for (const auto& [id, shape] : topmost) {
    std::optional<PinPartHit> hit;
    shape.with_pins([&](doc::PinId pin, const doc::Pin& record) {
      // with_pins cannot be stopped, so later pins are skipped here once one has matched.
      if (hit) return;
      const std::optional<geom::Rect> box = box_of(shape, pin, record);
      // A box is grown by LABEL_SLACK (4) on each side before the inclusive test.
      if (box && holds(grown(*box, LABEL_SLACK), p)) hit = part_of(pin, record);
    });
    if (hit) return hit;
  }
  return std::nullopt;
}

std::optional<PinPartHit> pin_name_among(Candidates topmost, const model::Style& style, geom::Pos2 p) {
  return first_pin_box(topmost, p, [&](const model::ShapeRef& shape, doc::PinId pin, const doc::Pin&) {
    // A null box from pin_text_rect means the pin shows no name there.
    return shape.pin_text_rect(pin, style);
  });
}

std::optional<PinPartHit> pin_type_among(Candidates topmost, const model::Style& style, geom::Pos2 p) {
  return first_pin_box(topmost, p, [&](const model::ShapeRef& shape, doc::PinId pin, const doc::Pin&) {
    // Same search as the name test, over the type label box one line below.
    return shape.pin_type_rect(pin, style);
  });
}

std::optional<PinPartHit> pin_tag_among(Candidates topmost, const model::Style& style, geom::Pos2 p) {
  return first_pin_box(topmost, p,
                       [&](const model::ShapeRef& shape, doc::PinId pin,
                           const doc::Pin& record) -> std::optional<geom::Rect> {
                         // A hidden tag has no box at all, so the pointer falls through to the
                         // stub or to what lies behind.
                         if (record.tag_hidden) return std::nullopt;
                         // An empty tag is measured as the ADD_TAG placeholder, so the spot where
                         // a tag can be added stays clickable.
                         const std::string_view tag =
                             record.tag.empty() ? render::ADD_TAG : std::string_view(record.tag);
                         return shape.tag_text_rect_for(pin, tag, style);
                       });
}

std::optional<PinPartHit> pin_stub_among(Candidates topmost, geom::Pos2 p) {
  for (const auto& [id, shape] : topmost) {
    const geom::Rect rect = shape.gui_rect();
    std::optional<PinPartHit> hit;
    shape.with_pins([&](doc::PinId pin, const doc::Pin& record) {
      if (hit) return;
      // Only block and port shapes give a place; pins of other kinds are passed over.
      const std::optional<PinPlace> place = pin_place(shape, rect, record);
      if (!place) return;
      // The stub spans x inclusively and takes y within STUB_REACH of the unshifted row: a row at
      // 75 takes y from 70 to 80.
      if (place->stub_x0 <= p.x && p.x <= place->stub_x1 && std::fabs(p.y - place->row) <= STUB_REACH) {
        hit = part_of(pin, record);
      }
    });
    if (hit) return hit;
  }
  return std::nullopt;
}

hit_target::PinPart pin_part(PinPartKind kind, const PinPartHit& hit) noexcept {
  return hit_target::PinPart{kind, hit.pin, hit.row, hit.side};
}

// Formats a shape id as its kind name and number, e.g. Block(3) when the first kind has id 3. A
// kind beyond the table prints as "Kind".
std::string shape_debug(model::ShapeId shape) {
  static constexpr std::string_view KINDS[] = {"Block", "Port", "Text", "Area", "Image", "Icon"};
  const auto kind = static_cast<std::size_t>(shape.kind);
  const std::string_view name = kind < std::size(KINDS) ? KINDS[kind] : std::string_view("Kind");
  return std::string(name) + "(" + std::to_string(shape.id) + ")";
}

std::string_view part_name(PinPartKind kind) noexcept {
  switch (kind) {
    case PinPartKind::Name: return "Name";
    case PinPartKind::Type: return "Type";
    case PinPartKind::Tag: return "Tag";
    case PinPartKind::Stub: return "Stub";
  }
  // Reached only by a value outside the four enumerators.
  return "Name";
}

}  // namespace

HitTarget resolve_at_pos(const drawing::DrawingView& drawing, const model::Style& style, geom::Pos2 p) {
  using namespace hit_target;
  // A point that is not a finite number returns Nothing before any candidates are fetched.
  if (!usable(p)) return HitTarget{Nothing{}};
  // The candidates are fetched once, topmost first, and shared by every label, pin and shape test
  // below.
  const std::vector<std::pair<model::ShapeId, model::ShapeRef>> topmost = drawing.hit_candidates(point_rect(p));
  // The tests run from the small labels down to the large shapes, so a label that overlaps its own
  // shape is found first. Moving a test changes what clicks select.
  if (const auto title = title_among(drawing, topmost, style, p)) return HitTarget{Title{*title}};
  if (const auto block = block_type_among(topmost, style, p)) return HitTarget{BlockType{*block}};
  if (const auto name = pin_name_among(topmost, style, p)) return HitTarget{pin_part(PinPartKind::Name, *name)};
  if (const auto type = pin_type_among(topmost, style, p)) return HitTarget{pin_part(PinPartKind::Type, *type)};
  if (const auto tag = pin_tag_among(topmost, style, p)) return HitTarget{pin_part(PinPartKind::Tag, *tag)};
  if (const auto stub = pin_stub_among(topmost, p)) return HitTarget{pin_part(PinPartKind::Stub, *stub)};
  // port_at_pos fetches from the index on its own, and ports are tested after every pin part.
  if (const auto port = port_at_pos(drawing, p)) return HitTarget{Port{*port}};
  // Route candidates are fetched only when no shape part or port has matched, and one fetch serves
  // both route tests.
  const std::vector<std::pair<doc::RouteId, model::Wire>> routes = drawing.route_candidates(point_rect(p));
  if (const auto label = hit_detail::route_label_at(drawing, routes, style, p)) {
    return HitTarget{RouteLabel{label->route, label->label}};
  }
  if (const auto route = hit_detail::route_at(drawing, routes, p)) return HitTarget{Route{*route}};
  // The shape test comes last, with the same candidates the label tests used.
  if (const auto shape = hit_detail::shape_at(drawing, topmost, p)) return HitTarget{Shape{*shape}};
  return HitTarget{Nothing{}};
}

std::optional<model::ShapeId> title_at_pos(const drawing::DrawingView& drawing, const model::Style& style, geom::Pos2 p) {
  if (!usable(p)) return std::nullopt;
  // The same title search as the resolver uses, fetching its own candidates.
  return title_among(drawing, drawing.hit_candidates(point_rect(p)), style, p);
}

std::optional<PinPartHit> pin_part_at_pos(const drawing::DrawingView& drawing, const model::Style& style, geom::Pos2 p, PinLabel label) {
  if (!usable(p)) return std::nullopt;
  const auto topmost = drawing.hit_candidates(point_rect(p));
  // Any label other than Name runs the tag test. The type label cannot be asked for here.
  return label == PinLabel::Name ? pin_name_among(topmost, style, p) : pin_tag_among(topmost, style, p);
}

std::optional<PinPartHit> pin_stub_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p) {
  if (!usable(p)) return std::nullopt;
  // The stub is tested alone, so a label over the stub does not hide it.
  return pin_stub_among(drawing.hit_candidates(point_rect(p)), p);
}

std::string debug_string(const HitTarget& target) {
  using namespace hit_target;
  return std::visit(
      base::Overloaded{
          [](const Title& t) { return "Title(" + shape_debug(t.shape) + ")"; },
          [](const BlockType& t) { return "BlockType(" + doc::to_string(t.block) + ")"; },
          [](const Port& t) { return "Port(" + doc::to_string(t.pin) + ")"; },
          [](const PinPart& t) {
            // std::to_string prints the row with six decimals (45 becomes 45.000000). Any side
            // other than East prints as West.
            return "PinPart { part: " + std::string(part_name(t.part)) + ", pin: " + doc::to_string(t.pin) +
                   ", row: " + std::to_string(t.row) + ", side: " +
                   (t.side == PinSide::East ? std::string("East") : std::string("West")) + " }";
          },
          [](const RouteLabel& t) {
            return "RouteLabel(" + doc::to_string(t.route) + ", " + doc::to_string(t.label) + ")";
          },
          [](const Route& t) { return "Route(" + doc::to_string(t.route) + ")"; },
          [](const Shape& t) { return "Shape(" + shape_debug(t.shape) + ")"; },
          [](const Nothing&) { return std::string("Nothing"); },
      },
      target.value);
}

}  // namespace tavrendol::editor::widget
