/*
 * Draws a block shape in whichever render mode it is in, then its pins at the place that mode
 * commits the block to. render_ng wraps the shape and style in a Body helper and uses std::visit
 * on the mode to pick the decorations. A move shows an outline at the pointer plus the body at the
 * committed place. A resize shows a filled preview with handles and a size read-out. A title or
 * type drag redraws that label at its dragged place over a guide line. render_pins_ng draws the
 * other pins first, then the guide, the faded landing ghost and the dragged pin, so the dragged
 * pin ends on top.
 */
#include "editor/render/block_render.hpp"

#include <string>
#include <variant>

#include "base/overloaded.hpp"
#include "editor/model/layout.hpp"
#include "editor/model/measure.hpp"
#include "editor/render/block.hpp"
#include "editor/render/ink.hpp"
#include "editor/render/pin.hpp"
#include "editor/render/selection.hpp"

namespace tavrendol::editor::render {
namespace {

namespace rm = model::render_mode;
namespace draw = render;
using doc::LabelSide;
using paint::Anchor;
using paint::HAlign;
using paint::VAlign;
using paint::Role;
using model::LabelView;

// Both corners shift by d, so the size is kept: {0,0}–{10,5} moved by (3,−2) gives {3,−2}–{13,3}.
geom::Rect moved(const geom::Rect& r, geom::Vec2 d) noexcept {
  return {{r.min.x + d.x, r.min.y + d.y}, {r.max.x + d.x, r.max.y + d.y}};
}

// The side a label dragged to height y takes: above the block in its top
// third, below it in its bottom third, in the middle otherwise (the
// boundaries included).
LabelSide side_at(const geom::Rect& r, float y) noexcept {
  float h = r.max.y - r.min.y;
  // With r.min.y = 0 and a height of 90, y below 30 is Top, y above 60 is Bottom, and 30 through
  // 60 is Center.
  if (y < r.min.y + h / 3.0f) return LabelSide::Top;
  if (y > r.min.y + 2.0f * h / 3.0f) return LabelSide::Bottom;
  return LabelSide::Center;
}

// Derives one block's rectangle, lock state and both label views once from the shape, so every
// mode branch draws from the same values; it holds references and must not outlive shape or style.
struct Body {
  const model::BlockShape& shape;
  const model::Style& style;
  // Members initialise in declaration order, so shape is already bound when r, unlocked and the
  // labels read it.
  geom::Rect r = shape.rect();
  bool unlocked = !shape.block->locked;
  LabelView title = LabelView::of(shape.block->title);
  LabelView type = LabelView::of(shape.block->type_label);

  // Takes the label views as parameters so the drag branches can pass a moved copy in place of the
  // stored one.
  void body(const geom::Rect& at, const LabelView& t, const LabelView& ty) const {
    draw::draw_block_frame(at, t, unlocked, shape.has_children, shape.accent_role(), style);
    draw::draw_block_type(at, ty, unlocked, style);
  }

  // An unfilled rounded rectangle in the drag-preview stroke, marking where the pointer has the
  // block before it commits.
  void outline(const geom::Rect& at) const {
    style.renderer.rect(at, draw::CORNER_RADIUS, render::no_fill(style),
                        render::stroke(style, Role::DragPreviewStroke, draw::FRAME_WIDTH));
  }

  // A line across the middle of the block while a label is dragged.
  void guide() const {
    float m = (r.min.y + r.max.y) / 2.0f;
    style.renderer.line_segment({r.min.x, m}, {r.max.x, m},
                                render::stroke(style, Role::PinDragIndicator, GUIDE_WIDTH));
  }

  // The label at its dragged place: its offset moved by dx, its side by
  // where the pointer is.
  LabelView dragged(const LabelView& label, model::Placement at, geom::Vec2 d) const {
    LabelView out = label;
    // Only the horizontal delta moves the offset; the vertical delta only chooses the side. A
    // title at y = 40 in a block from 0 to 90, dragged by 25, reaches 65 and so goes Bottom.
    out.offset = label.offset + d.x;
    out.side = side_at(r, at.pos.y + d.y);
    return out;
  }

  void resizing(const rm::Resizing& mode) const {
    // The outline follows the raw resize, while the filled preview and everything after it sit on
    // the committed rectangle.
    outline(model::resized_rect(r, mode.corner, mode.delta));
    geom::Rect c = shape.committed_rect(mode);
    render::Stroke active = render::stroke(style, Role::DragActiveStroke, DRAG_ACTIVE_WIDTH);
    style.renderer.rect(c, draw::CORNER_RADIUS, render::fill(style, Role::DragActiveFill), active);
    // The inner frame appears only for blocks with children, as it does in the plain body drawing.
    if (shape.has_children) {
      style.renderer.rect(draw::inset(c, draw::INNER_FRAME_INSET), draw::CORNER_RADIUS, render::no_fill(style),
                          active);
    }
    draw::draw_block_title(c, title, unlocked, style);
    draw::draw_block_type(c, type, unlocked, style);
    render::draw_selection_frame(c, mode.corner, style);
    std::string size = draw::size_label(c);
    // The size text is left-aligned and vertically centred on a point READOUT_X right of and
    // READOUT_Y below the committed top-left.
    style.renderer.text({c.min.x + READOUT_X, c.min.y + READOUT_Y}, Anchor{HAlign::Start, VAlign::Middle}, size,
                        style.theme.tag, render::fill(style, Role::SizeReadout));
  }
};

}  // namespace

void render_ng(const model::BlockShape& shape, const model::RenderMode& mode, const model::Style& style) {
  Body b{shape, style};
  std::visit(base::Overloaded{
                 [&](const rm::Moved& m) {
                   b.outline(moved(b.r, m.delta));
                   // The body sits where the mode commits the block, which need not be where the
                   // outline is.
                   b.body(shape.committed_rect(mode), b.title, b.type);
                 },
                 [&](const rm::Resizing& m) { b.resizing(m); },
                 [&](const rm::Selected& m) {
                   b.body(b.r, b.title, b.type);
                   // The type placeholder is drawn unless the mode withholds it.
                   if (!m.withheld) draw::draw_block_type_placeholder(b.r, b.type, style);
                   render::draw_selection_frame(b.r, std::nullopt, style);
                   if (shape.block->locked) render::draw_lock_hint(b.r, style);
                 },
                 [&](const rm::TitleMoved& m) {
                   // The drag starts from the title's current computed position, and the type
                   // label is left as stored.
                   b.body(b.r, b.dragged(b.title, model::block_title_position(b.r, b.title), m.delta),
                          b.type);
                   b.guide();
                 },
                 [&](const rm::TypeMoved& m) {
                   b.body(b.r, b.title,
                          b.dragged(b.type, model::block_type_position(b.r, b.type), m.delta));
                   b.guide();
                 },
                 [&](const auto&) { b.body(b.r, b.title, b.type); },
             },
             mode);
}

void render_pins_ng(const model::BlockShape& shape, PinAccents accents, const model::RenderMode& mode,
                    const model::Style& style) {
  geom::Rect c = shape.committed_rect(mode);
  float dy = 0.0f;
  // During a resize, every pin row moves by whole rows: a resize_pin_shift of 2 for the committed
  // height gives dy = −2 × PIN_ROW_PITCH.
  if (std::holds_alternative<rm::Resizing>(mode)) {
    dy = -model::PIN_ROW_PITCH * static_cast<float>(shape.resize_pin_shift(c.max.y - c.min.y));
  }
  const auto* drag = std::get_if<rm::PinDrag>(&mode);

  const model::BlockPin* dragged = nullptr;
  for (const model::BlockPin& entry : shape.pins) {
    // The dragged pin is left out here so that it can be drawn last, over the guide and its ghost.
    if (drag && entry.id.value == drag->pin) {
      dragged = &entry;
      continue;
    }
    render::draw_pin(c, *entry.pin, dy, std::nullopt, accents.pin(entry.id), style);
  }

  if (const auto* selected = std::get_if<rm::Selected>(&mode); selected && !selected->withheld) {
    for (const model::BlockPin& entry : shape.pins) render::draw_pin_placeholders(c, *entry.pin, style);
  }

  if (drag) {
    float cx = (c.min.x + c.max.x) / 2.0f;
    style.renderer.line_segment({cx, c.min.y}, {cx, c.max.y},
                                render::stroke(style, Role::PinDragIndicator, GUIDE_WIDTH));
    // If no pin matches the dragged id, only the guide is drawn.
    if (dragged == nullptr) return;
    std::optional<std::uint8_t> accent = accents.pin(dragged->id);
    if (drag->slot) {
      // Where the pin would land, half faded.
      float ghost_dy = (static_cast<float>(*drag->slot) - static_cast<float>(dragged->pin->slot.offset)) *
                       model::PIN_ROW_PITCH;
      render::draw_pin(c, *dragged->pin, ghost_dy, drag->side, accent, model::faded(style));
    }
    // The dragged pin at the pointer's own dy and side, in the full style.
    render::draw_pin(c, *dragged->pin, drag->dy, drag->side, accent, style);
  }
}

}  // namespace tavrendol::editor::render
