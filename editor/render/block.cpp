#include "editor/render/block.hpp"

#include <fmt/format.h>

#include "editor/render/ink.hpp"
#include "geom/grid.hpp"

namespace tavrendol::editor::render {

namespace {

using paint::Role;

// The width a label is kept within the block by. A label at offset 0 stays
// where it is whatever its width (0 lies in every clamp range), so only a
// moved label is measured: most blocks are drawn without laying their
// labels out twice.
float clamp_width(const model::LabelView& label, const paint::Font& font, const model::Style& style) {
  if (label.offset == 0.0f) return 0.0f;
  return style.renderer.text_size(label.text, font).x;
}

}  // namespace

paint::Room body_room(const doc::Block& block, bool has_children) noexcept {
  paint::Room room{.ops = has_children ? 2u : 1u};
  if (!block.title.hidden) ++room.ops;
  if (!block.type_label.hidden && !block.type_label.name.empty()) ++room.ops;
  return room;
}

void draw_block_frame(const geom::Rect& rect, const model::LabelView& title, bool unlocked, bool has_children,
                      Role stroke, const model::Style& style) {
  paint::Stroke line = render::stroke(style, stroke, FRAME_WIDTH);
  style.renderer.rect(rect, CORNER_RADIUS, render::fill(style, unlocked ? Role::ShapeFill : Role::LockedShapeFill),
                      line);
  // The double frame marks a block that can be opened.
  if (has_children) style.renderer.rect(inset(rect, INNER_FRAME_INSET), CORNER_RADIUS, render::no_fill(style), line);
  draw_block_title(rect, title, unlocked, style);
}

void draw_block_title(const geom::Rect& rect, const model::LabelView& title, bool unlocked, const model::Style& style) {
  if (title.hidden) return;
  model::Placement at =
      model::clamped_block_title_position(rect, title, clamp_width(title, style.theme.title, style));
  style.renderer.text(at.pos, at.anchor, title.text, style.theme.title,
                      render::fill(style, unlocked ? Role::ShapeTitle : Role::LockedShapeTitle));
}

void draw_block_type(const geom::Rect& rect, const model::LabelView& type_label, bool unlocked, const model::Style& style) {
  if (type_label.hidden || type_label.text.empty()) return;
  model::Placement at =
      model::clamped_block_type_position(rect, type_label, clamp_width(type_label, style.theme.block_type, style));
  style.renderer.text(at.pos, at.anchor, type_label.text, style.theme.block_type,
                      render::fill(style, unlocked ? Role::ShapeType : Role::LockedShapeType));
}

void draw_block_type_placeholder(const geom::Rect& rect, const model::LabelView& type_label, const model::Style& style) {
  if (type_label.hidden || !type_label.text.empty()) return;
  model::Placement at = model::block_type_position(rect, type_label);
  style.renderer.text(at.pos, at.anchor, ADD_TYPE, style.theme.block_type,
                      render::fill(style, Role::PinLabelPlaceholder));
}

std::string size_label(const geom::Rect& rect) {
  geom::GridRect grid = geom::bridge::grid_rect(rect.min.x, rect.min.y, rect.max.x, rect.max.y);
  return fmt::format("{} × {}", grid.size.w, grid.size.h);
}

}  // namespace tavrendol::editor::render
