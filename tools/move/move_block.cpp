#include "tools/move/move_block.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "editor/model/units.hpp"
#include "editor/widget/alignment.hpp"
#include "editor/widget/display.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/riding.hpp"
#include "editor/widget/scene.hpp"
#include "geom/grid_rect.hpp"
#include "tools/select/multi_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::move {

using editor::model::ShapeId;
using editor::model::ShapeKind;
using paint::PointerKind;

namespace {

namespace render_mode = editor::model::render_mode;
using editor::model::RenderMode;

// Pictures are pulled onto alignment features; everything else moves by
// the pointer and snaps to the grid only when drawn or committed.
bool snaps_to_features(ShapeKind kind) noexcept { return kind == ShapeKind::Image || kind == ShapeKind::Icon; }

bool carries_wires(ShapeKind kind) noexcept { return kind == ShapeKind::Block || kind == ShapeKind::Port; }

// The offset the shape itself is drawn and committed at: pulled onto
// features (pictures only), then held inside the block (icons only).
struct ShapeOffsets {
  geom::Vec2 snapped;      // before the icon is held inside its block
  geom::Vec2 constrained;  // what the shape is drawn at
};

ShapeOffsets shape_offsets(const editor::drawing::DrawingView& drawing, ShapeId shape, geom::Vec2 raw) {
  geom::Vec2 snapped = raw;
  if (snaps_to_features(shape.kind)) {
    const std::array<ShapeId, 1> dragged{shape};
    snapped = editor::widget::snap_drag_offset(drawing, dragged, raw.x, raw.y);
  }
  return {snapped, drawing.constrain_move(shape, snapped.x, snapped.y)};
}

std::optional<Transition> waiting(MoveBlock& tool, const Frame& frame) {
  editor::widget::render(frame.drawing, frame.style);
  const paint::Interaction& in = frame.interaction;
  if (in.kind != PointerKind::Hover && in.kind != PointerKind::DragStart) return std::nullopt;
  const std::optional<ShapeId> hit = editor::widget::shape_at_pos(frame.drawing, in.pos());
  if (!hit) return std::nullopt;
  if (in.kind == PointerKind::Hover) {
    frame.recording.set_pointer_hint(pointer_hint::MOVABLE);
  } else {
    tool = MoveBlock::dragging(*hit);
  }
  return std::nullopt;
}

}  // namespace

void preview(MoveBlock& tool, const Frame& frame) {
  if (!tool.shape) return;
  if (frame.interaction.kind == PointerKind::Drag) {
    tool.offset.x += frame.interaction.dx;
    tool.offset.y += frame.interaction.dy;
  }
  const geom::Vec2 snapped = editor::model::snap(tool.offset);
  const std::array<editor::widget::DragMove, 1> moves{
      editor::widget::DragMove{*tool.shape, geom::Pos2{snapped.x, snapped.y}}};
  editor::widget::preview_drag(frame.drawing, moves);
}

std::optional<Transition> widget(MoveBlock& tool, const Frame& frame) {
  if (!tool.shape) return waiting(tool, frame);
  const ShapeId shape = *tool.shape;
  editor::drawing::Drawing& drawing = frame.drawing;

  const ShapeOffsets offsets = shape_offsets(drawing, shape, tool.offset);
  const geom::Vec2 grid = editor::model::snap(tool.offset);
  const geom::Vec2 guide_offset = snaps_to_features(shape.kind) ? offsets.snapped : grid;

  std::vector<ShapeId> moved{shape};
  const std::optional<ShapeId> icon =
      shape.kind == ShapeKind::Block ? std::optional<ShapeId>(ShapeId{ShapeKind::Icon, shape.id}) : std::nullopt;
  if (icon && drawing.icon(doc::BlockId{shape.id}) != nullptr) moved.push_back(*icon);
  const std::vector<editor::widget::GuideSegment> guides =
      editor::widget::shape_drag_guides(drawing, moved, guide_offset.x, guide_offset.y);

  // A block is handed its offset as the drag holds it; its icon, drawn on
  // its own, in the grid steps the block will land in.
  const geom::Vec2 constrained = offsets.constrained;
  editor::widget::DrawingPasses(drawing)
      .shape_mode([shape, icon, constrained, grid](ShapeId s) -> RenderMode {
        if (s == shape) return render_mode::Moved{constrained};
        if (icon && s == *icon) return render_mode::Moved{grid};
        return render_mode::Normal{};
      })
      .draw(frame.style);

  const std::array<ShapeId, 1> single{shape};
  for (const geom::GridRect& conflict : drawing.conflicts(single, false, constrained.x, constrained.y)) {
    select::draw_refused_move(frame.style, conflict);
  }
  editor::widget::draw_guides(frame.style, guides);

  // The release frame shows the drag as it stood, like every frame before
  // it; the edit below is drawn by the next frame.
  if (frame.interaction.kind != PointerKind::DragEnd) return std::nullopt;
  // Wires are trimmed for a shape that moved: a drag released where it
  // started (or refused) leaves them, and authors nothing at all.
  const bool kept = drawing.move_shape(shape, constrained.x, constrained.y);
  if (kept && carries_wires(shape.kind)) drawing.trim_partial_route_approaches(single);
  // Selected whether or not the edit took the move.
  return Transition(select::ResizeBlock::selecting(shape));
}

}  // namespace tavrendol::tools::move
