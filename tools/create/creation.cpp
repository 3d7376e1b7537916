/*
 * Runs three creation tools once per frame: each renders the drawing, sets the create pointer
 * hint, reads the frame's pointer interaction and moves its phase on. The new-block tool takes a
 * drag or one click per corner, while the new-area tool takes a drag only. Both draw a rubber
 * rectangle while a corner is pending, and once a large enough rectangle is added they hand over
 * to editing its title. The add-pin tool draws slot markers and answers a click with a stamp act
 * carrying the click's position.
 */
#include "tools/create/creation.hpp"

#include <algorithm>
#include <cstdint>

#include "editor/render/ink.hpp"
#include "editor/widget/display.hpp"
#include "paint/theme.hpp"
#include "tools/create/stamp.hpp"
#include "tools/create/text_edit.hpp"
#include "tools/route/new_pin.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::create {

using paint::PointerKind;
using paint::Role;

namespace {

// A dragged block must be wider than this and at least MIN_BLOCK_HEIGHT
// high (a block holds at least its title row and one pin row); an area must
// exceed MIN_AREA_SIDE both ways.
constexpr float MIN_BLOCK_WIDTH = 15.0f;
// For example, corners (0,0) and (100,59) make no block, being one unit short of the height, while
// (0,0) and (100,60) make one.
constexpr float MIN_BLOCK_HEIGHT = 60.0f;
constexpr float MIN_AREA_SIDE = 15.0f;
constexpr float RUBBER_WIDTH = 1.0f;

geom::Rect spanned(geom::Pos2 a, geom::Pos2 b) noexcept {
  return geom::Rect{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

void draw_rubber(const Frame& frame, geom::Pos2 a, geom::Pos2 b, Role stroke) {
  const editor::model::Style& style = frame.style;
  style.renderer.rect(spanned(a, b), 0.0f, editor::render::no_fill(style),
                      editor::render::stroke(style, stroke, RUBBER_WIDTH));
}

bool area_large_enough(geom::Pos2 a, geom::Pos2 b) noexcept {
  const geom::Rect r = spanned(a, b);
  return r.max.x - r.min.x > MIN_AREA_SIDE && r.max.y - r.min.y > MIN_AREA_SIDE;
}

}  // namespace

// --- the new-block tool ------------------------------------------------------

std::optional<Transition> new_block::create(editor::drawing::Drawing& drawing, geom::Pos2 a, geom::Pos2 b) {
  const geom::Rect r = spanned(a, b);
  // Written as negated comparisons so that a NaN corner creates nothing.
  if (!(r.max.x - r.min.x > MIN_BLOCK_WIDTH) || !(r.max.y - r.min.y >= MIN_BLOCK_HEIGHT)) return std::nullopt;
  const doc::BlockId block = drawing.add_rect_box(a, b);
  // The new block's title opens for editing at once.
  return RenameTitle::action(drawing, editor::model::ShapeKind::Block, block.value);
}

std::optional<Transition> widget(NewBlock& tool, const Frame& frame) {
  editor::widget::render(frame.drawing, frame.style);
  frame.recording.set_pointer_hint(pointer_hint::CREATE);
  const paint::Interaction& in = frame.interaction;
  // Cancel drops a pending corner from any phase.
  if (in.cancel) {
    tool.phase = new_block::Ready{};
    return std::nullopt;
  }
  const geom::Pos2 pos = in.pos();
  if (std::holds_alternative<new_block::Ready>(tool.phase)) {
    if (in.kind == PointerKind::DragStart) {
      tool.phase = new_block::Pressed{pos};
    } else if (in.kind == PointerKind::Click) {
      // A click starts the two-click mode, with both corners at the click until the pointer moves.
      tool.phase = new_block::FirstCorner{pos, pos};
    }
    return std::nullopt;
  }
  if (const auto* pressed = std::get_if<new_block::Pressed>(&tool.phase)) {
    const geom::Pos2 a = pressed->a;
    if (in.kind == PointerKind::Drag) {
      draw_rubber(frame, a, pos, Role::NewBlockPreviewStroke);
    } else if (in.kind == PointerKind::DragEnd) {
      // The tool is ready again whether or not the drag was large enough.
      tool.phase = new_block::Ready{};
      return new_block::create(frame.drawing, a, pos);
    }
    return std::nullopt;
  }
  auto& corner = std::get<new_block::FirstCorner>(tool.phase);
  switch (in.kind) {
    case PointerKind::DragEnd:
    case PointerKind::Click: {
      std::optional<Transition> made = new_block::create(frame.drawing, corner.a, pos);
      if (made) {
        tool.phase = new_block::Ready{};
        return made;
      }
      // A second click too close to the first keeps the tool waiting, with the rubber now ending
      // at that click.
      corner.b = pos;
      break;
    }
    case PointerKind::Hover:
    case PointerKind::Drag:
      corner.b = pos;
      break;
    default:
      break;
  }
  // In the two-click mode the rubber is drawn every frame, hover frames included.
  draw_rubber(frame, corner.a, corner.b, Role::NewBlockPreviewStroke);
  return std::nullopt;
}

// --- the new-area tool -------------------------------------------------------

std::optional<Transition> widget(NewArea& tool, const Frame& frame) {
  editor::widget::render(frame.drawing, frame.style);
  frame.recording.set_pointer_hint(pointer_hint::CREATE);
  const paint::Interaction& in = frame.interaction;
  const geom::Pos2 pos = in.pos();
  if (std::holds_alternative<new_area::Ready>(tool.phase)) {
    if (in.kind == PointerKind::DragStart) tool.phase = new_area::Pressed{pos};
    return std::nullopt;
  }
  // Past Ready the tool is pressed, holding the drag's start corner.
  const geom::Pos2 a = std::get<new_area::Pressed>(tool.phase).a;
  if (in.kind == PointerKind::Drag) {
    draw_rubber(frame, a, pos, Role::AreaStroke);
  } else if (in.kind == PointerKind::DragEnd) {
    // The phase is reset before the size check, so a drag that is too small is simply dropped.
    tool.phase = new_area::Ready{};
    if (!area_large_enough(a, pos)) return std::nullopt;
    const editor::model::ShapeId area = frame.drawing.add_area(a, pos);
    return RenameTitle::action(frame.drawing, area.kind, area.id);
  }
  return std::nullopt;
}

// --- the add-pin tool --------------------------------------------------------

std::optional<Transition> widget(AddPin&, const Frame& frame) {
  editor::widget::render(frame.drawing, frame.style);
  frame.recording.set_pointer_hint(pointer_hint::CREATE);
  const std::vector<route::SlotMarker> markers = route::markers_in_scope(frame.drawing);
  route::draw_markers(markers, frame);
  const paint::Interaction& in = frame.interaction;
  if (in.kind != PointerKind::Click) return std::nullopt;
  // Where the pin lands is left to the stamp act; the tool byte names AddPin.
  return Transition{action::Stamp{static_cast<std::uint8_t>(editor::model::ToolKind::AddPin), in.pos()}};
}

}  // namespace tavrendol::tools::create
