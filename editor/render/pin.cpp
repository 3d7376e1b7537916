/*
 * Draws one pin of a block through the style's renderer. draw_pin picks the edge and outward sign
 * for the pin's side with sides_of, strokes the stub through draw_pin_stub (which adds the
 * arrowhead through draw_arrowhead), hands the labels to draw_pin_labels and records the tag text.
 * pin_room counts the same renderer calls without drawing, so it has to change whenever draw_pin
 * records more or fewer. draw_pin_placeholders reuses the same geometry for the "Add" texts and
 * "+tag".
 */
#include "editor/render/pin.hpp"

#include <cmath>

#include "editor/model/measure.hpp"
#include "editor/render/ink.hpp"
#include "editor/render/pin_labels.hpp"

namespace tavrendol::editor::render {
namespace {

using doc::PinDir;
using doc::PinSide;
using paint::Anchor;
using paint::HAlign;
using paint::VAlign;
using paint::Role;

float length(geom::Vec2 v) noexcept { return std::sqrt(v.x * v.x + v.y * v.y); }

// Where a pin's labels and tag go on its side of the shape.
struct Sides {
  float edge;        // x of the edge the pin stands on
  float outward;     // -1 to the left, +1 to the right
  HAlign labels;     // how the labels align inside the edge
  HAlign tag;        // how the tag aligns outside it
};

// Any side but East takes the left edge. Example West with shape.min.x 100: edge 100, outward -1,
// stub from 99.5 to 85, labels start-aligned at 107.5, tag end-aligned at 96.25.
Sides sides_of(const geom::Rect& shape, PinSide side) noexcept {
  if (side == PinSide::East) return {shape.max.x, 1.0f, HAlign::End, HAlign::Start};
  return {shape.min.x, -1.0f, HAlign::Start, HAlign::End};
}

}  // namespace

// A direction of zero length stays zero, so all three corners fall on the tip. Example: tip (0,0),
// direction (10,0) gives d (1,0), normal (0,1), base (-6,0) and corners (-6,3.3) and (-6,-3.3).
void draw_arrowhead(Role role, const model::Style& style, geom::Pos2 tip, geom::Vec2 direction) {
  geom::Vec2 d = direction;
  float len = length(direction);
  if (len != 0.0f) d = {direction.x / len, direction.y / len};
  geom::Vec2 normal{-d.y, d.x};
  geom::Pos2 base{tip.x - ARROW_LENGTH * d.x, tip.y - ARROW_LENGTH * d.y};
  const geom::Pos2 head[] = {tip,
                             {base.x + ARROW_HALF_WIDTH * normal.x, base.y + ARROW_HALF_WIDTH * normal.y},
                             {base.x - ARROW_HALF_WIDTH * normal.x, base.y - ARROW_HALF_WIDTH * normal.y}};
  style.renderer.add_convex_polygon(head, render::fill(style, role), render::no_stroke(style));
}

void draw_pin_stub(PinDir dir, Role role, const model::Style& style, geom::Pos2 from, geom::Pos2 to, float width) {
  style.renderer.line_segment(from, to, render::stroke(style, role, width));
  geom::Vec2 u{to.x - from.x, to.y - from.y};
  float len = length(u);
  // A stub of no length keeps a zero direction: its arrowhead collapses onto
  // the tip.
  u = len == 0.0f ? geom::Vec2{0.0f, 0.0f} : geom::Vec2{u.x / len, u.y / len};
  // An Input's tip sits at `from` and points back at the shape; an Output's tip is 6 out along the
  // stub, so its base lies at `from`. InOut records no arrowhead, which is why pin_room counts one
  // only for directed pins.
  switch (dir) {
    case PinDir::Input: draw_arrowhead(role, style, from, {-u.x, -u.y}); break;
    case PinDir::Output:
      draw_arrowhead(role, style, {from.x + ARROW_LENGTH * u.x, from.y + ARROW_LENGTH * u.y}, u);
      break;
    case PinDir::InOut: break;
  }
}

// One op per renderer call that draw_pin records, and points only for the arrowhead's three
// vertices; the label tests use first_line exactly as draw_pin_labels does.
paint::Room pin_room(const doc::Pin& pin) noexcept {
  paint::Room room{.ops = 1};  // the stub
  if (pin.dir != PinDir::InOut) room += paint::Room{.ops = 1, .points = 3};
  if (!model::first_line(pin.name).empty()) ++room.ops;
  if (!model::first_line(pin.type_name).empty()) ++room.ops;
  if (!pin.tag_hidden && !pin.tag.empty()) ++room.ops;
  return room;
}

void draw_pin(const geom::Rect& shape, const doc::Pin& pin, float dy, std::optional<PinSide> side,
              std::optional<std::uint8_t> accent, const model::Style& style) {
  // A given `side` overrides the slot's side, and `dy` shifts only this drawing, not the stored
  // slot. Without an accent role the stub and arrowhead take PinStem.
  Sides s = sides_of(shape, side.value_or(pin.slot.side));
  float y = model::pin_line(shape.min.y, pin.slot.offset) + dy;
  Role stem = render::accent(accent).value_or(Role::PinStem);

  // Example East with shape.max.x 200: stub 200.5 to 215, labels end-aligned at 192.5, tag
  // start-aligned at 203.75 and 9.45 above the pin line.
  draw_pin_stub(pin.dir, stem, style, {s.edge + s.outward * STUB_GAP, y}, {s.edge + s.outward * STUB_LENGTH, y},
                STUB_WIDTH);
  render::draw_pin_labels(s.labels, pin.name, pin.type_name, style, s.edge - s.outward * LABEL_INSET, y);
  // The same test as pin_room's tag count.
  if (!pin.tag_hidden && !pin.tag.empty()) {
    style.renderer.text({s.edge + s.outward * TAG_OUTSET, y - TAG_RISE}, Anchor{s.tag, VAlign::Middle}, pin.tag,
                        style.theme.tag, render::fill(style, Role::PinTag));
  }
}

// Uses the slot's own side and no `dy`. The tag test is the opposite of draw_pin's for a shown
// tag, so the tag and "+tag" never appear together.
void draw_pin_placeholders(const geom::Rect& shape, const doc::Pin& pin, const model::Style& style) {
  Sides s = sides_of(shape, pin.slot.side);
  float y = model::pin_line(shape.min.y, pin.slot.offset);
  render::draw_label_placeholders(s.labels, pin.name, pin.type_name, style, s.edge - s.outward * LABEL_INSET, y);
  if (!pin.tag_hidden && pin.tag.empty()) {
    style.renderer.text({s.edge + s.outward * TAG_OUTSET, y - TAG_RISE}, Anchor{s.tag, VAlign::Middle}, ADD_TAG,
                        style.theme.tag, render::fill(style, Role::PinLabelPlaceholder));
  }
}

}  // namespace tavrendol::editor::render
