/*
 * Runs the three label-dragging tools frame by frame. The title and route-label tools start idle:
 * each idle frame paints the plain scene. Hovering a label only sets a pointer hint, and a drag
 * start over one turns the tool into its dragging state. While dragging, motion builds up in the
 * tool, and the scene is drawn with the dragged label displaced or highlighted. On release the
 * tool authors one edit, repaints, and returns a transition to a selection tool. Titles and type
 * labels share `place`, which turns the unsnapped offset into a clamped grid offset and a side.
 */
#include "tools/move/move_label.hpp"

#include <optional>

#include "doc/values.hpp"
#include "editor/model/layout.hpp"
#include "editor/model/units.hpp"
#include "editor/render/route.hpp"
#include "editor/widget/display.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/scene.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/select/select_tool.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::move {

using editor::drawing::Drawing;

using editor::drawing::DrawingView;
using editor::model::ShapeId;
using paint::Interaction;
using paint::PointerKind;

namespace {

namespace render_mode = editor::model::render_mode;
using doc::LabelSide;
using editor::model::RenderMode;
using paint::HAlign;

// Only Drag frames add to the offset; the deltas of DragStart and DragEnd frames are ignored, so
// the offset is the sum of the Drag deltas alone.
void add_motion(geom::Vec2& offset, const Interaction& in) noexcept {
  if (in.kind != PointerKind::Drag) return;
  offset.x += in.dx;
  offset.y += in.dy;
}

// Where a title or type label lands: its stored offset moved by whole grid
// steps of the drag, kept within the shape, and the side of the third of the
// shape the label's anchor was dragged into (none keeps the side).
struct Placed {
  // The label's new horizontal offset in canvas units, already clamped to the shape.
  float x = 0.0f;
  // Set only when the shape gives an anchor and the dragged anchor height is a number.
  std::optional<LabelSide> side;
};

// The text width is measured with the title font for both titles and type labels, and the clamp
// uses it to keep the whole text inside the shape.
Placed place(const doc::Label& label, const geom::Rect& rect, HAlign align,
             std::optional<geom::Pos2> anchor, geom::Vec2 drag, const editor::model::Style& style) {
  const float width = style.renderer.text_size(label.name, style.theme.title).x;
  // Only whole grid steps of the horizontal drag move the label: `to_grid` turns the drag into a
  // step count and `GRID` scales it back, so a drag of 2 steps moves the label by 2·GRID. The
  // vertical drag only chooses the side.
  const float steps = static_cast<float>(editor::model::to_grid(drag.x)) * editor::model::GRID;
  const float x = editor::model::clamp_label_offset(rect, align, width, label.offset.to_canvas() + steps);
  std::optional<LabelSide> side;
  // Without an anchor the side stays none.
  if (anchor) {
    const float y = anchor->y + drag.y;
    const float top = rect.min.y;
    // Example: a rect from y 0 to 90 gives a third of 30. An anchor at 20 dragged by +50 reaches
    // 70, which is above 60, so Bottom. Dragged by +15 it reaches 35, which is Center. A y of
    // exactly 30 is not below 30, so it also lands on Center.
    const float third = (rect.max.y - rect.min.y) / 3.0f;
    if (y < top + third) {
      side = LabelSide::Top;
    } else if (y > top + 2.0f * third) {
      side = LabelSide::Bottom;
    } else if (y == y) {  // a drag that is not a number keeps the side
      side = LabelSide::Center;
    }
  }
  return {x, side};
}

}  // namespace

// --- titles ----------------------------------------------------------------------

std::optional<Transition> widget(MoveTitle& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const Interaction& in = frame.interaction;
  // Idle: the plain scene is painted every frame, and only Hover and DragStart over a title anchor
  // lead to anything.
  if (!tool.shape) {
    editor::widget::render(drawing, frame.style);
    if (in.kind != PointerKind::Hover && in.kind != PointerKind::DragStart) return std::nullopt;
    const std::optional<ShapeId> hit = editor::widget::title_anchor_at_pos(drawing, in.pos());
    if (!hit) return std::nullopt;
    // Hover only changes the pointer hint. DragStart replaces the tool with a drag from offset
    // zero, which is first drawn on the next frame.
    if (in.kind == PointerKind::Hover) {
      frame.recording.set_pointer_hint(pointer_hint::CLICKABLE);
    } else {
      tool = MoveTitle::dragging(*hit);
    }
    return std::nullopt;
  }

  const ShapeId shape = *tool.shape;
  // The offset is updated before either branch, so the displaced drawing below already includes
  // this frame's motion.
  add_motion(tool.offset, in);
  if (in.kind == PointerKind::DragEnd) {
    // Only blocks and areas have a title to place. For any other kind the release authors nothing
    // but still hands over to the selection.
    if (shape.kind == editor::model::ShapeKind::Block || shape.kind == editor::model::ShapeKind::Area) {
      if (const std::optional<editor::model::ShapeRef> ref = drawing.shape(shape)) {
        const doc::Label* title = nullptr;
        // A block's title comes from its block, an area's from the area itself; any other shape
        // value leaves title null and nothing is placed.
        if (const auto* block = std::get_if<editor::model::BlockShape>(&ref->value)) {
          title = &block->block->title;
        } else if (const auto* area = std::get_if<const doc::Area*>(&ref->value)) {
          title = &(*area)->title;
        }
        if (title != nullptr) {
          // Titles are placed with centre alignment against the shape's GUI rect, and the shape's
          // title anchor decides the side.
          const Placed placed =
              place(*title, ref->gui_rect(), HAlign::Centre, ref->title_anchor(), tool.offset, frame.style);
          drawing.place_title(shape.kind, shape.id, placed.side, placed.x);
        }
      }
    }
    // Repainting after the edit lets the release frame already show the placed title.
    editor::widget::render(drawing, frame.style);
    // Hands over to the resize tool with the same shape selected.
    return Transition(select::ResizeBlock::selecting(shape));
  }

  // Copied out so that the render-mode callback captures the offset by value rather than the tool.
  const geom::Vec2 offset = tool.offset;
  editor::widget::DrawingPasses(drawing)
      .shape_mode([shape, offset](ShapeId s) -> RenderMode {
        // Only the dragged shape gets the moved-title mode; every other shape draws normally.
        if (s == shape) return render_mode::TitleMoved{offset};
        return render_mode::Normal{};
      })
      .draw(frame.style);
  return std::nullopt;
}

// --- type labels -------------------------------------------------------------------

std::optional<Transition> widget(MoveBlockType& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const Interaction& in = frame.interaction;
  // This tool has no idle state: it is built already dragging, so motion counts from its first
  // frame.
  add_motion(tool.offset, in);
  if (in.kind == PointerKind::DragEnd) {
    // If the block is no longer found, nothing is authored, but the tool still ends on release.
    if (const std::optional<editor::model::BlockShape> block = drawing.block_shape(tool.block)) {
      // Type labels are start-aligned and measured against the block's `rect()`, where titles use
      // the shape's `gui_rect()`.
      const Placed placed = place(block->block->type_label, block->rect(), HAlign::Start, block->type_anchor(),
                                  tool.offset, frame.style);
      // Here x comes before side, the reverse of the order `place_title` takes.
      drawing.place_type_label(tool.block, placed.x, placed.side);
    }
    editor::widget::render(drawing, frame.style);
    // Returns to the plain select tool, without selecting the block.
    return Transition(select::SelectTool{});
  }

  // The block is wrapped as a block shape id so the render-mode callback can match it against each
  // shape drawn.
  const ShapeId shape{editor::model::ShapeKind::Block, tool.block.value};
  const geom::Vec2 offset = tool.offset;
  editor::widget::DrawingPasses(drawing)
      .shape_mode([shape, offset](ShapeId s) -> RenderMode {
        if (s == shape) return render_mode::TypeMoved{offset};
        return render_mode::Normal{};
      })
      .draw(frame.style);
  return std::nullopt;
}

// --- route labels ------------------------------------------------------------------

std::optional<LabelDrag> MoveLabel::drag_from(const DrawingView& drawing, doc::RouteId route, doc::RouteLabelId label) {
  const std::optional<editor::model::Wire> wire = drawing.find_wire(route);
  if (!wire) return std::nullopt;
  // The first placement carrying this label id gives the slide's starting fraction.
  for (const editor::model::LabelPlacement& placement : wire->labels) {
    if (placement.label == label) return LabelDrag{route, label, placement.pos};
  }
  return std::nullopt;
}

std::optional<Transition> widget(MoveLabel& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const Interaction& in = frame.interaction;
  // Idle frames work like the title tool's. The difference is that a DragStart only starts a drag
  // if `drag_from` finds the label on the route's wire; otherwise the tool stays idle.
  if (!tool.drag) {
    editor::widget::render(drawing, frame.style);
    if (in.kind != PointerKind::Hover && in.kind != PointerKind::DragStart) return std::nullopt;
    const auto hit = editor::widget::route_label_at_pos(drawing, frame.style, in.pos());
    if (!hit) return std::nullopt;
    if (in.kind == PointerKind::Hover) {
      frame.recording.set_pointer_hint(pointer_hint::LABEL_DRAGGABLE);
    } else if (std::optional<LabelDrag> drag = MoveLabel::drag_from(drawing, hit->route, hit->label)) {
      tool = MoveLabel::dragging(*drag);
    }
    return std::nullopt;
  }

  // A reference, so the Drag branch below updates the tool's position in place.
  LabelDrag& drag = *tool.drag;
  const doc::RouteId route = drag.route;
  // The scene is drawn from the position before this frame's motion is applied, so the drawn label
  // trails the pointer by one frame.
  const doc::FracVal position = drag.position;
  editor::widget::DrawingPasses passes = editor::widget::DrawingPasses(drawing)
                                    .route_mode([route](doc::RouteId r) -> editor::render::RouteMode {
                                      if (r == route) return editor::render::route_mode::Highlighted{};
                                      return editor::render::route_mode::Normal{};
                                    })
                                    .overlay([&drawing, route, position](const editor::model::Style& style) {
                                      editor::widget::draw_dragged_label(drawing, style, route, position);
                                    });
  // The route's own labels are drawn without the dragged one, which the overlay paints at the drag
  // position instead, so it is not drawn twice.
  passes.emphasised_route = editor::widget::EmphasisedRoute{route, editor::render::label_filter::AllBut{drag.label}};
  std::move(passes).draw(frame.style);
  frame.recording.set_pointer_hint(pointer_hint::LABEL_DRAGGED);

  if (in.kind == PointerKind::Drag) {
    // A route without a course holds its label where it is.
    if (const auto geometry = drawing.route_geometry(route)) {
      // `slide_along` turns the pointer delta into a new fraction along the route's course, so
      // motion builds up in the position itself rather than in an offset.
      drag.position = geometry->slide_along(drag.position, geom::Vec2{in.dx, in.dy});
    }
  } else if (in.kind == PointerKind::DragEnd) {
    // The release authors the last position reached; the DragEnd frame's own delta is not applied.
    drawing.place_route_label(drag.label, drag.position);
    return Transition(select::SelectTool{});
  }
  return std::nullopt;
}

}  // namespace tavrendol::tools::move
