/*
 * Draws free text boxes, areas and pictures, each through its own render_ng overload that uses
 * std::visit on the render mode. The helpers Box and Frame bind one shape and the style for a
 * single call, so every mode branch reuses one draw routine at a different rectangle. A move draws
 * at the rectangle shifted by the delta, a resize draws at resized_rect with handles on the
 * dragged corner, a selection adds handles at the current rectangle, and any other mode draws in
 * place. Text boxes and areas snap a resize to the grid; pictures do not.
 */
#include "editor/render/box_shapes.hpp"

#include <variant>

#include "base/overloaded.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/layout.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/units.hpp"
#include "editor/render/block.hpp"
#include "editor/render/ink.hpp"
#include "editor/render/selection.hpp"
#include "editor/render/text_box.hpp"
#include "paint/image.hpp"

namespace tavrendol::editor::render {
namespace {

namespace rm = model::render_mode;
using doc::LabelSide;
using paint::Role;

// Shifts both corners by d and keeps the size: {0,0}–{4,4} moved by (1,1) gives {1,1}–{5,5}.
geom::Rect moved_box(const geom::Rect& r, geom::Vec2 d) noexcept {
  return {{r.min.x + d.x, r.min.y + d.y}, {r.max.x + d.x, r.max.y + d.y}};
}

}  // namespace

namespace {

// Binds a text shape and the style for one render_ng call.
struct Box {
  const model::TextShape& shape;
  const model::Style& style;

  // Draws the box fill and the accent stroke first, then lays the text out from the box's top-left
  // at the given width.
  void draw(const geom::Rect& at, model::BoxWidth width) const {
    style.renderer.rect(at, BOX_RADIUS, render::fill(style, Role::TextBoxFill),
                        render::stroke(style, shape.accent_role(), BOX_STROKE));
    render::draw_text(shape.text->text, width, style, at.min);
  }

  void resizing(const rm::Resizing& m) const {
    geom::Rect spanned = model::resized_rect(shape.gui_rect(), m.corner, m.delta);
    // The left, top and right edges snap, but the bottom does not: the height comes from measuring
    // the text at the new column count, so the preview shows the box the text would fill.
    float left = model::snap(spanned.min.x);
    float top = model::snap(spanned.min.y);
    float right = model::snap(spanned.max.x);
    // The width setting the box would take, at least one column.
    std::uint32_t columns = model::to_grid_length(right - left);
    // A span that snaps to zero columns still yields a width of 1.
    model::BoxWidth width{columns < 1 ? 1 : columns};
    geom::GridSize size = render::measure_box_size(style, shape.text->text, width);
    // Builds the final rectangle from the measured size at the snapped top-left, so the handles
    // sit on the box as drawn.
    geom::Rect at = model::box_rect(size, shape.text->text, width, {left, top});
    draw(at, width);
    render::draw_selection_frame(at, m.corner, style);
  }
};

}  // namespace

void render_ng(const model::TextShape& shape, const model::RenderMode& mode, const model::Style& style) {
  Box box{shape, style};
  std::visit(base::Overloaded{
                 [&](const rm::Hidden&) {},
                 [&](const rm::Moved& m) {
                   geom::Rect at = moved_box(shape.gui_rect(), m.delta);
                   box.draw(at, shape.width());
                   geom::Pos2 origin = model::to_canvas(shape.text->pos);
                   // The origin dot is the text's stored position moved by the same delta as the
                   // box, filled in the selection colour with no stroke.
                   style.renderer.circle({origin.x + m.delta.x, origin.y + m.delta.y}, ORIGIN_DOT_RADIUS,
                                         render::fill(style, Role::SelectionFrame),
                                         render::no_stroke(style));
                 },
                 [&](const rm::Resizing& m) { box.resizing(m); },
                 [&](const rm::Selected&) {
                   geom::Rect at = shape.gui_rect();
                   box.draw(at, shape.width());
                   render::draw_selection_frame(at, std::nullopt, style);
                 },
                 [&](const auto&) { box.draw(shape.gui_rect(), shape.width()); },
             },
             mode);
}

namespace {

constexpr float FRAME_WIDTH = 1.0f;
constexpr float GUIDE_WIDTH = 2.0f;

// Converts the area's rectangle to canvas coordinates once, for every branch.
struct Frame {
  const doc::Area& area;
  const model::Style& style;
  geom::Rect r = model::to_canvas(area.rect);
  model::LabelView title = model::LabelView::of(area.title);

  void draw(const geom::Rect& at, const model::LabelView& label) const {
    style.renderer.rect(at, render::CORNER_RADIUS, render::no_fill(style),
                        render::stroke(style, accent(area), FRAME_WIDTH));
    // Passes true for the third argument, so the title is drawn as unlocked in every mode.
    render::draw_block_title(at, label, true, style);
  }

  // The title at its dragged place: its offset kept within the area, its
  // side by the third of the area the pointer is in.
  void title_moved(geom::Vec2 d) const {
    model::LabelView label = title;
    float width = style.renderer.text_size(title.text, style.theme.title).x;
    // Clamps the moved offset with the title's measured width, keeping it centred within the
    // area's bounds.
    label.offset = model::clamp_label_offset(r, paint::HAlign::Centre, width, title.offset + d.x);
    float y = model::block_title_position(r, title).pos.y + d.y;
    float third = (r.max.y - r.min.y) / 3.0f;
    // Uses the same thirds as blocks: for an area from 0 to 90, a dragged y of 20 is Top, 70 is
    // Bottom, and 45 is Center.
    label.side = y < r.min.y + third            ? LabelSide::Top
                 : y > r.min.y + 2.0f * third ? LabelSide::Bottom
                                               : LabelSide::Center;
    draw(r, label);
    float m = (r.min.y + r.max.y) * 0.5f;
    style.renderer.line_segment({r.min.x, m}, {r.max.x, m},
                                render::stroke(style, Role::PinDragIndicator, GUIDE_WIDTH));
  }
};

}  // namespace

Role accent(const doc::Area& area) noexcept {
  // Passes the area's role to record_accent as a byte, with AreaStroke as the fallback role.
  return render::record_accent(static_cast<std::uint8_t>(area.role), Role::AreaStroke);
}

void render_ng(const doc::Area& area, const model::RenderMode& mode, const model::Style& style) {
  Frame f{area, style};
  std::visit(base::Overloaded{
                 [&](const rm::Moved& m) { f.draw(moved_box(f.r, m.delta), f.title); },
                 [&](const rm::Resizing& m) {
                   // The whole resized rectangle snaps to the grid before the frame and handles
                   // are drawn.
                   geom::Rect at = model::snap(model::resized_rect(f.r, m.corner, m.delta));
                   f.draw(at, f.title);
                   render::draw_selection_frame(at, m.corner, style);
                 },
                 [&](const rm::Selected&) {
                   f.draw(f.r, f.title);
                   render::draw_selection_frame(f.r, std::nullopt, style);
                 },
                 [&](const rm::TitleMoved& m) { f.title_moved(m.delta); },
                 [&](const auto&) { f.draw(f.r, f.title); },
             },
             mode);
}

namespace {

void picture(const model::Artwork& artwork, const geom::Rect& at, const model::Style& style) {
  // Draws nothing when the asset is absent or its intrinsic size cannot be read.
  if (artwork.asset == nullptr || !paint::image_intrinsic_size(*artwork.asset)) return;
  style.renderer.draw_image(at, *artwork.asset);
}

}  // namespace

void render_ng(const model::Artwork& artwork, const model::RenderMode& mode, const model::Style& style) {
  std::visit(base::Overloaded{
                 [&](const rm::Moved& m) { picture(artwork, moved_box(artwork.rect, m.delta), style); },
                 [&](const rm::Resizing& m) {
                   // Pictures keep any size: no grid snapping.
                   geom::Rect at = model::resized_rect(artwork.rect, m.corner, m.delta);
                   picture(artwork, at, style);
                   render::draw_selection_frame(at, m.corner, style);
                 },
                 [&](const rm::Selected&) {
                   picture(artwork, artwork.rect, style);
                   render::draw_selection_frame(artwork.rect, std::nullopt, style);
                 },
                 [&](const auto&) { picture(artwork, artwork.rect, style); },
             },
             mode);
}

}  // namespace tavrendol::editor::render
