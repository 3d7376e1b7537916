/*
 * Runs each frame of the multi-shape selection tool. `widget` dispatches on the phase to the
 * selected, marquee or moving handler, and each handler paints the scene before it reads the
 * frame's interaction. A move between phases of this tool is made by assigning `tool.phase` and
 * returning nothing; a move to another tool is returned as a transition. While the group is
 * moving, `preview` adds pointer motion to `Moving::offset`. The moving handler draws with that
 * offset and commits it on DragEnd. The drawing helpers `band_of`, `enclosed`,
 * `draw_selection_frame` and `draw_refused_move` are shared with the move tools.
 */
#include "tools/select/multi_select.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "editor/model/units.hpp"
#include "editor/render/ink.hpp"
#include "editor/widget/alignment.hpp"
#include "editor/widget/display.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/riding.hpp"
#include "editor/widget/scene.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/select/select_tool.hpp"
#include "tools/selection_bounds.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::select {

using editor::drawing::Drawing;

using editor::drawing::DrawingView;
using editor::model::Deletable;
using editor::model::ShapeId;
using paint::PointerKind;
using paint::Role;
using multi_select::Marquee;
using multi_select::Moving;
using multi_select::Selected;

namespace {

bool contains(std::span<const ShapeId> shapes, ShapeId shape) {
  // Linear scan. The marquee merge calls it once per hit, so merging costs the product of the two
  // list sizes.
  return std::find(shapes.begin(), shapes.end(), shape) != shapes.end();
}

// Both corners inside, borders included.
bool encloses(const geom::Rect& band, const geom::Rect& r) noexcept {
  return band.min.x <= r.min.x && r.max.x <= band.max.x && band.min.y <= r.min.y && r.max.y <= band.max.y;
}

geom::Rect translated(const geom::Rect& r, geom::Vec2 by) noexcept {
  // Both corners shift by the same vector, so the size is kept.
  return {{r.min.x + by.x, r.min.y + by.y}, {r.max.x + by.x, r.max.y + by.y}};
}

// The selection, then the icon of every block in it: what a group drag
// carries along, sorted for the shape hook's lookups.
std::vector<ShapeId> moved_set(std::span<const ShapeId> shapes) {
  // Icon ids reuse their block's id. The result is unsorted here; `moving_frame` sorts it after
  // computing the guides.
  std::vector<ShapeId> moved(shapes.begin(), shapes.end());
  for (const ShapeId& s : shapes)
    if (s.kind == editor::model::ShapeKind::Block) moved.push_back(ShapeId{editor::model::ShapeKind::Icon, s.id});
  return moved;
}

std::optional<Transition> selected_frame(MultiSelect& tool, Selected& state, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  editor::widget::render(drawing, frame.style);
  if (std::optional<geom::Rect> bounds = tools::shapes_bounds(drawing, state.shapes))
    draw_selection_frame(frame.style, *bounds);

  const paint::Interaction& in = frame.interaction;
  // The delete key wins over whatever pointer event came in the same frame, and it deletes the
  // whole selection.
  if (in.delete_) return Action{action::Delete{Deletable{editor::model::deletable::Shapes{state.shapes}}}};
  const geom::Pos2 p = in.pos();
  switch (in.kind) {
    case PointerKind::DragStart: {
      // An extend drag starts a band that keeps the current selection as held, so the band's hits
      // are added to it.
      if (in.extend) return Tool{MultiSelect::marquee(state.shapes, p)};
      if (drawing.read_only()) return select::drag_to_move(drawing, frame.style, std::nullopt, p);
      const std::optional<ShapeId> under = editor::widget::shape_at_pos(drawing, p);
      if (under && contains(state.shapes, *under)) {
        // The shapes are moved out before the assignment replaces the Selected alternative that
        // `state` refers to. `state` must not be used after this line.
        tool.phase = Moving{std::move(state.shapes), geom::Vec2{0.0f, 0.0f}};
        return std::nullopt;
      }
      // A drag that starts off the selection, or in a read-only drawing, goes to the shared drag
      // handling and leaves the group behind.
      return select::drag_to_move(drawing, frame.style, std::nullopt, p);
    }
    case PointerKind::Click: {
      if (in.extend) {
        const std::optional<ShapeId> under = editor::widget::shape_at_pos(drawing, p);
        // An extend click on empty space changes nothing.
        if (!under) return std::nullopt;
        return Transition{select::extend_with_shape(state.shapes, *under)};
      }
      return select::click_in_selection(drawing, frame.style, p);
    }
    default:
      return std::nullopt;
  }
}

std::optional<Transition> marquee_frame(MultiSelect& tool, Marquee& state, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  editor::widget::render(drawing, frame.style);
  if (!state.held.empty()) {
    if (std::optional<geom::Rect> bounds = tools::shapes_bounds(drawing, state.held))
      draw_selection_frame(frame.style, *bounds);
  }
  // The band is taken before this frame's Drag updates `current`. Both the painted band and the
  // DragEnd hit test therefore use corners stored by earlier frames.
  const geom::Rect band = band_of(state.start, state.current);
  frame.style.renderer.rect(band, 0.0f, editor::render::fill(frame.style, Role::MarqueeFill),
                            editor::render::stroke(frame.style, Role::SelectionFrame, 1.0f));

  const paint::Interaction& in = frame.interaction;
  switch (in.kind) {
    case PointerKind::Drag: {
      const geom::Pos2 p = in.pos();
      // A pointer that is not a number leaves the band where it was.
      if (std::isfinite(p.x) && std::isfinite(p.y)) state.current = p;
      return std::nullopt;
    }
    case PointerKind::DragEnd: {
      std::vector<ShapeId> hits = enclosed(drawing, band);
      // The band selects pins only when it found no whole shape and held nothing. For example, a
      // band over two pins but no whole shape gives a MultiPinSelect of those two pins. A band
      // with no shapes and no pins falls back to the plain select tool.
      if (hits.empty() && state.held.empty()) {
        std::vector<doc::PinId> pins = editor::widget::pins_in_rect(drawing, band);
        if (pins.empty()) return Tool{SelectTool{}};
        return Tool{MultiPinSelect::selecting(std::move(pins))};
      }
      // `chosen` cannot be empty here, because either `held` or `hits` is non-empty. Held shapes
      // come first, then new hits without duplicates. For example, held {A} and hits {A, B} give
      // {A, B}, which stays in this tool as Selected.
      std::vector<ShapeId> chosen = std::move(state.held);
      for (const ShapeId& hit : hits)
        if (!contains(chosen, hit)) chosen.push_back(hit);
      // A single shape goes to the resize tool instead of a one-shape group.
      if (chosen.size() == 1) return Tool{ResizeBlock::selecting(chosen.front())};
      tool.phase = Selected{std::move(chosen)};
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

std::optional<Transition> moving_frame(MultiSelect& tool, Moving& state, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const editor::model::Style& style = frame.style;
  const geom::Vec2 raw = state.offset;
  // Shapes are drawn moved by the raw offset, and conflicts and the final move also use it. The
  // frame and the alignment guides use the snapped offset.
  const geom::Vec2 snapped = editor::model::snap(raw);

  std::vector<ShapeId> moved = moved_set(state.shapes);
  std::vector<editor::widget::GuideSegment> guides =
      editor::widget::shape_drag_guides(drawing, moved, snapped.x, snapped.y);
  // Sorting is needed by the `binary_search` in the render hook. The guides are computed first,
  // from the list in its built order.
  std::sort(moved.begin(), moved.end());
  editor::widget::DrawingPasses(drawing)
      .shape_mode([moved = std::move(moved), raw](ShapeId shape) -> editor::model::RenderMode {
        if (std::binary_search(moved.begin(), moved.end(), shape)) return editor::model::render_mode::Moved{raw};
        return editor::model::render_mode::Normal{};
      })
      .draw(style);
  if (std::optional<geom::Rect> bounds = tools::shapes_bounds(drawing, state.shapes))
    draw_selection_frame(style, translated(*bounds, snapped));
  for (const geom::GridRect& conflict : drawing.conflicts(state.shapes, true, raw.x, raw.y))
    draw_refused_move(style, conflict);
  editor::widget::draw_guides(style, guides);

  // This handler never returns a transition. DragEnd commits the raw offset and returns to
  // Selected with the same shapes.
  if (frame.interaction.kind == PointerKind::DragEnd) {
    drawing.move_shapes(state.shapes, raw.x, raw.y);
    tool.phase = Selected{std::move(state.shapes)};
  }
  return std::nullopt;
}

}  // namespace

geom::Rect band_of(geom::Pos2 a, geom::Pos2 b) noexcept {
  // For example, corners (10, 5) and (2, 8) give min (2, 5) and max (10, 8).
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

std::vector<ShapeId> enclosed(const DrawingView& drawing, const geom::Rect& band) {
  std::vector<ShapeId> hits;
  // Candidates come from the band query. Areas are all visited and tested separately, and both
  // kinds must lie wholly inside the band.
  for (const auto& [id, shape] : drawing.shape_candidates(band))
    if (encloses(band, shape.gui_rect())) hits.push_back(id);
  drawing.areas([&](ShapeId id, const editor::model::ShapeRef& area) {
    if (encloses(band, area.gui_rect())) hits.push_back(id);
  });
  return hits;
}

void draw_selection_frame(const editor::model::Style& style, const geom::Rect& bounds) {
  // The frame is unfilled, grown by FRAME_MARGIN on each side and rounded by FRAME_RADIUS.
  const geom::Rect frame{{bounds.min.x - FRAME_MARGIN, bounds.min.y - FRAME_MARGIN},
                         {bounds.max.x + FRAME_MARGIN, bounds.max.y + FRAME_MARGIN}};
  style.renderer.rect(frame, FRAME_RADIUS, editor::render::no_fill(style),
                      editor::render::stroke(style, Role::SelectionFrameOutline, FRAME_WIDTH));
}

void draw_refused_move(const editor::model::Style& style, const geom::GridRect& rect) {
  // The rectangle arrives in grid units and is converted to canvas units before drawing.
  const float x = editor::model::to_canvas(rect.top_left.x);
  const float y = editor::model::to_canvas(rect.top_left.y);
  const float w = editor::model::to_canvas(rect.size.w);
  const float h = editor::model::to_canvas(rect.size.h);
  paint::Renderer& r = style.renderer;
  // A rectangle without width or height gets no hatching, only the outline below.
  if (w > 0.0f && h > 0.0f) {
    const paint::Stroke hatching = editor::render::stroke(style, Role::MoveRefusedStroke, REFUSED_HATCH_WIDTH);
    // Diagonals rising to the right, x − y = x0 − y0 + d, clipped to the
    // rectangle; on a canvas with a viewport only those that can reach it.
    std::int64_t first = 1;
    // Line k has offset d = −h + k·step, and k runs from 1 while d stays below w. For example,
    // with w = 15, h = 7.5 and step = 7.5, last = 3: k = 1 gives d = 0, a segment from (x, y) to
    // (x+7.5, y+7.5); k = 2 gives d = 7.5, from (x+7.5, y) to (x+15, y+7.5); k = 3 gives d = 15
    // and stops the loop.
    std::int64_t last = static_cast<std::int64_t>(std::ceil((w + h) / REFUSED_HATCH_STEP));
    if (std::optional<geom::Rect> view = r.viewport()) {
      const double bx0 = std::fmax(view->min.x, x), bx1 = std::fmin(view->max.x, static_cast<double>(x) + w);
      const double by0 = std::fmax(view->min.y, y), by1 = std::fmin(view->max.y, static_cast<double>(y) + h);
      // The viewport misses the rectangle, so no diagonal is drawn but the outline still is.
      if (!(bx0 <= bx1 && by0 <= by1)) {
        last = 0;
      } else {
        // One unit of slack keeps rounding from dropping a grazing diagonal.
        const double lo = bx0 - by1 - x + y - 1.0, hi = bx1 - by0 - x + y + 1.0;
        // For a visible point (px, py), d = (px − x) − (py − y), so visible lines have d in [lo,
        // hi]. Solving d = −h + k·step for k gives these bounds.
        first = std::max<std::int64_t>(first, static_cast<std::int64_t>(std::ceil((lo + h) / REFUSED_HATCH_STEP)));
        last = std::min<std::int64_t>(last, static_cast<std::int64_t>(std::floor((hi + h) / REFUSED_HATCH_STEP)));
      }
    }
    for (std::int64_t k = first; k <= last; ++k) {
      const float d = -h + REFUSED_HATCH_STEP * static_cast<float>(k);
      // Later k only gives larger d, so the first line past the right edge ends the loop.
      if (!(d < w)) break;
      // The parameter t runs along y: t ≥ −d keeps the line right of x, and t ≤ w − d keeps it
      // left of x + w.
      const float t0 = std::fmax(0.0f, -d);
      const float t1 = std::fmin(h, w - d);
      // A line that only touches a corner has t1 = t0 and is skipped.
      if (t1 > t0) r.line_segment({x + d + t0, y + t0}, {x + d + t1, y + t1}, hatching);
    }
  }
  r.rect(geom::Rect{{x, y}, {x + w, y + h}}, 0.0f, editor::render::no_fill(style),
         editor::render::stroke(style, Role::MoveRefusedStroke, REFUSED_OUTLINE_WIDTH));
}

void preview(MultiSelect& tool, const Frame& frame) {
  Moving* state = std::get_if<Moving>(&tool.phase);
  if (state == nullptr) return;
  const paint::Interaction& in = frame.interaction;
  // A motion that is not a number moves nothing.
  if (in.kind == PointerKind::Drag && std::isfinite(in.dx) && std::isfinite(in.dy)) {
    state->offset.x += in.dx;
    state->offset.y += in.dy;
  }
  const geom::Vec2 snapped = editor::model::snap(state->offset);
  std::vector<editor::widget::DragMove> moves;
  moves.reserve(state->shapes.size());
  // Each shape is given the same snapped offset, carried as a position.
  for (const ShapeId& shape : state->shapes) moves.push_back({shape, geom::Pos2{snapped.x, snapped.y}});
  editor::widget::preview_drag(frame.drawing, moves);
}

std::optional<Transition> widget(MultiSelect& tool, const Frame& frame) {
  if (Selected* state = std::get_if<Selected>(&tool.phase)) return selected_frame(tool, *state, frame);
  if (Marquee* state = std::get_if<Marquee>(&tool.phase)) return marquee_frame(tool, *state, frame);
  // Any phase that is not Selected or Marquee is Moving, which is the only alternative left.
  return moving_frame(tool, std::get<Moving>(tool.phase), frame);
}

std::optional<Deletable> selection(const MultiSelect& tool) {
  std::optional<Deletable> held;
  // The band and the group drag offer nothing to delete.
  if (const auto* selected = std::get_if<Selected>(&tool.phase))
    held.emplace(Deletable{editor::model::deletable::Shapes{selected->shapes}});
  return held;
}

}  // namespace tavrendol::tools::select
