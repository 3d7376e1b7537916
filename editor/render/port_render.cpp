/*
 * Draws one port in the form its render mode asks for. A local Port helper binds the shape and
 * style and works out the pin, rectangle, facing side and stroke role once. render_ng visits the
 * mode. Selected draws the whole port, its placeholders unless withheld, and a frame with no
 * active corner. Moved and Resizing draw only the raw and snapped previews, and Resizing also
 * frames the snapped rectangle around the dragged corner. Every other mode draws the whole port.
 */
#include "editor/render/port_render.hpp"

#include <variant>

#include "base/overloaded.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/units.hpp"
#include "editor/render/ink.hpp"
#include "editor/render/pin.hpp"
#include "editor/render/pin_labels.hpp"
#include "editor/render/port.hpp"
#include "editor/render/selection.hpp"

namespace tavrendol::editor::render {
namespace {

namespace rm = model::render_mode;
namespace draw = render;
using paint::Anchor;
using paint::HAlign;
using paint::VAlign;
using paint::Role;

// Stroke widths of a port as stored and of its snapped preview.
constexpr float OUTLINE_WIDTH = 1.0f;
constexpr float DRAG_ACTIVE_WIDTH = 2.0f;

// Members are initialised in declaration order, so pin, r, right and stroke can read port, which
// is declared first; moving them above port would read an unbound reference.
struct Port {
  const model::PortShape& port;
  const model::Style& style;
  const doc::Pin& pin = *port.pin;
  geom::Rect r = port.rect();
  bool right = port.faces_right();
  Role stroke = stroke_role(port);

  // The stem role comes from the caller, so an accented pin's stem colour reaches the stored
  // drawing.
  void whole(Role stem) const {
    draw::draw_port(r, right, pin.name, pin.type_name, OUTLINE_WIDTH, pin.tag, pin.tag_hidden, pin.dir,
                    Role::ShapeFill, stroke, style, stem);
  }

  // The raw outline where the pointer has it, the snapped one where it would
  // land, and the labels on the snapped one.
  void preview(const geom::Rect& raw, const geom::Rect& c) const {
    draw::draw_port_outline(raw, right, Role::Transparent, Role::DragPreviewStroke, style, OUTLINE_WIDTH);
    draw::draw_port_outline(c, right, Role::DragActiveFill, Role::DragActiveStroke, style, DRAG_ACTIVE_WIDTH);
    geom::Pos2 labels = draw::label_point(c, right);
    render::draw_pin_labels(HAlign::Centre, pin.name, pin.type_name, style, labels.x, labels.y);
  }

  void placeholders() const {
    geom::Pos2 labels = draw::label_point(r, right);
    render::draw_label_placeholders(HAlign::Centre, pin.name, pin.type_name, style, labels.x, labels.y);
    // The add-tag hint appears only for a visible pin that has no tag yet.
    if (pin.tag_hidden || !pin.tag.empty()) return;
    float cy = (r.min.y + r.max.y) / 2.0f - render::TAG_RISE;
    // The hint sits TAG_OUTSET beyond the edge the port faces, at its middle raised by TAG_RISE,
    // and its start or end anchor makes the text run outward.
    geom::Pos2 at = right ? geom::Pos2{r.max.x + render::TAG_OUTSET, cy}
                          : geom::Pos2{r.min.x - render::TAG_OUTSET, cy};
    style.renderer.text(at, Anchor{right ? HAlign::Start : HAlign::End, VAlign::Middle}, render::ADD_TAG,
                        style.theme.tag, render::fill(style, Role::PinLabelPlaceholder));
  }
};

}  // namespace

Role stroke_role(const model::PortShape& port) noexcept {
  // The accent's byte goes to record_accent, which falls back to ShapeStroke.
  return render::record_accent(static_cast<std::uint8_t>(port.pin->port_accent), Role::ShapeStroke);
}

void render_ng(const model::PortShape& port, PinAccents accents, const model::RenderMode& mode,
               const model::Style& style) {
  Port p{port, style};
  // Without an accent for this port's id, the stem uses PinStem.
  Role stem = render::accent(accents.pin(port.id)).value_or(Role::PinStem);
  std::visit(base::Overloaded{
                 [&](const rm::Selected& m) {
                   p.whole(stem);
                   if (!m.withheld) p.placeholders();
                   render::draw_selection_frame(p.r, std::nullopt, style);
                 },
                 [&](const rm::Moved& m) {
                   // The stored rectangle is shifted by the drag delta, e.g. (10,20)–(40,30) moved
                   // by (5,−3) becomes (15,17)–(45,27); snap then gives where it would land.
                   geom::Rect raw{{p.r.min.x + m.delta.x, p.r.min.y + m.delta.y},
                                  {p.r.max.x + m.delta.x, p.r.max.y + m.delta.y}};
                   p.preview(raw, model::snap(raw));
                 },
                 [&](const rm::Resizing& m) {
                   geom::Rect raw = model::resized_rect(p.r, m.corner, m.delta);
                   geom::Rect c = model::snap(raw);
                   p.preview(raw, c);
                   // The frame follows the snapped rectangle, not the raw one, with the dragged
                   // corner marked.
                   render::draw_selection_frame(c, m.corner, style);
                 },
                 [&](const auto&) { p.whole(stem); },
             },
             mode);
}

}  // namespace tavrendol::editor::render
