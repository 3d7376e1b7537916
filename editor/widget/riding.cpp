// The drag previews and the settling of riding wires when a gesture is
// sealed.

#include "editor/widget/riding.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "editor/drawing/movement.hpp"
#include "editor/edit/route_riders.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/foreground.hpp"
#include "editor/widget/routing_scene.hpp"

namespace tavrendol::editor::widget {

using doc::PinId;
using drawing::Drawing;
using drawing::DrawingView;
using model::ShapeId;

namespace {

using drawing::PreviewShape;
using model::ShapeKind;

bool moves_wires(ShapeId shape) noexcept { return shape.kind == ShapeKind::Block || shape.kind == ShapeKind::Port; }

// The shape that shows the pin here, for a pin the view holds.
std::optional<ShapeId> raised_by_pin(const DrawingView& drawing, PinId pin) {
  if (drawing.view().document.pin(pin) == nullptr) return std::nullopt;
  return drawing.pin_shape(pin);
}

// The smallest box holding both.
geom::Rect united(const geom::Rect& a, const geom::Rect& b) noexcept {
  return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
          {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

// The overrides and foreground are built; what is left is the same for
// every preview: re-solve into the presentation and forget the answer.
void reroute_previewed(Drawing& drawing, const Overrides& overrides, Riders riders, const Foreground& fg) {
  (void)route_update_closed(drawing, {}, overrides, riders, &fg);
}

}  // namespace

// What a drag preview's courses were laid from: the value and scope, the
// text sizes the shapes are measured with, and the moves. With the courses
// the preview found and each one it replaced, and the mark after which
// writes to the courses are followed.
struct LaidDragPreview {
  doc::DocStamp stamp;
  std::vector<doc::BlockId> scope;
  std::uint64_t text_version = 0;
  std::vector<DragMove> moves;
  // The routes the preview shows, as the drawing is told them.
  std::vector<doc::RouteId> shown;
  // Each route the preview wrote, ascending, with the course it replaced
  // and the one it laid (null where the route has none).
  struct Laid {
    doc::RouteId route;
    present::RouteGeometries::Shared before;
    present::RouteGeometries::Shared after;
  };
  std::vector<Laid> laid;
  std::uint64_t mark = 0;
};

namespace {

using Follower = present::RouteGeometries::Follower;

bool same_moves(std::span<const DragMove> a, std::span<const DragMove> b) noexcept {
  return std::ranges::equal(a, b, [](const DragMove& x, const DragMove& y) {
    return x.shape == y.shape && x.offset.x == y.offset.x && x.offset.y == y.offset.y;
  });
}

bool same_course(const model::RouteGeometry* a, const model::RouteGeometry* b) noexcept {
  return a == b || (a != nullptr && b != nullptr && *a == *b);
}

// Whether the last preview answers this one: asked from the same value,
// scope, text sizes and moves, over courses that stand as they stood before
// it was laid. Only its own routes may have been written since (the frame's
// start takes a preview back), and each must again hold the course the
// preview replaced; then every course stands as it did, and re-solving
// would lay the very same courses.
bool answers(const LaidDragPreview& last, const Drawing& drawing, std::span<const DragMove> moves) {
  const present::Presentation& presentation = drawing.presentation();
  if (last.stamp != drawing.view().document.stamp() || !std::ranges::equal(last.scope, drawing.scope_path()) ||
      last.text_version != presentation.text_extents.version() || !same_moves(last.moves, moves)) {
    return false;
  }
  const present::RouteGeometries& courses = presentation.route_geometry;
  const auto written = courses.written_since(last.mark, Follower::DragPreview);
  if (!written) return false;
  // Both lists ascend by route.
  auto laid = last.laid.begin();
  for (const present::RouteGeometries::Written& w : *written) {
    while (laid != last.laid.end() && laid->route < w.route) ++laid;
    if (laid == last.laid.end() || laid->route != w.route) return false;
  }
  return std::ranges::all_of(last.laid, [&](const LaidDragPreview::Laid& l) {
    return same_course(courses.find(l.route), l.before.get());
  });
}

// Writes the last preview's courses again, as re-solving would.
void lay_again(Drawing& drawing, const LaidDragPreview& last) {
  present::Presentation& presentation = drawing.presentation();
  for (const LaidDragPreview::Laid& l : last.laid) {
    if (l.after) {
      presentation.route_geometry.set(l.route, l.after);
    } else {
      presentation.route_geometry.erase(l.route);
    }
  }
  presentation.routes_previewed(last.shown, drawing.scope_path());
  drawing.preview_routes(last.shown);
}

}  // namespace

void preview_drag(Drawing& drawing, std::span<const DragMove> moves) {
  std::vector<PreviewShape> previews;
  previews.reserve(moves.size());
  for (const DragMove& m : moves) {
    const auto shape = drawing.shape(m.shape);
    if (!shape) continue;
    const geom::Rect r = shape->gui_rect();
    previews.push_back(
        {m.shape, {{r.min.x + m.offset.x, r.min.y + m.offset.y}, {r.max.x + m.offset.x, r.max.y + m.offset.y}}});
  }
  drawing.preview_shapes(previews);
  present::Presentation& presentation = drawing.presentation();
  if (std::none_of(moves.begin(), moves.end(), [](const DragMove& m) { return moves_wires(m.shape); })) {
    presentation.forget_drag_preview();
    drawing.preview_routes({});
    return;
  }
  present::RouteGeometries& courses = presentation.route_geometry;
  if (presentation.drag_preview && answers(*presentation.drag_preview, drawing, moves)) {
    base::Span span(base::Level::Info, ROUTING_TARGET, "drag_preview_again", "routes={}",
                    presentation.drag_preview->laid.size());
    auto again = std::make_shared<LaidDragPreview>(*presentation.drag_preview);
    lay_again(drawing, *again);
    again->mark = courses.mark(Follower::DragPreview);
    presentation.drag_preview = std::move(again);
    return;
  }

  std::vector<ShapeId> ids;
  ids.reserve(moves.size());
  for (const DragMove& m : moves) ids.push_back(m.shape);
  const drawing::MovedSet moved = drawing::moved_set_and_delta(ids, moves.front().offset.x, moves.front().offset.y);
  std::unordered_set<PinId> riding = drawing.riding_pins(moved.blocks, moved.pins);

  Foreground fg = Foreground::derive(std::set<ShapeId>(ids.begin(), ids.end()), {}, drawing);
  for (const PreviewShape& p : previews) fg.also_disturbed_by(p.rect.min.x, p.rect.min.y, p.rect.max.x, p.rect.max.y, drawing);

  Overrides overrides;
  overrides.rects.reserve(previews.size());
  for (const PreviewShape& p : previews) overrides.rects.emplace_back(p.shape, p.rect);
  const std::uint64_t before = courses.mark(Follower::DragPreview);
  reroute_previewed(drawing, overrides,
                    Riders{[riding](PinId pin) { return riding.contains(pin); }, GridOffset{moved.dx, moved.dy},
                           std::vector<PinId>(riding.begin(), riding.end())},
                    fg);
  const auto written = courses.written_since(before, Follower::DragPreview);
  if (!written) {
    presentation.forget_drag_preview();
    return;
  }
  auto laid = std::make_shared<LaidDragPreview>();
  laid->stamp = drawing.view().document.stamp();
  laid->scope.assign(drawing.scope_path().begin(), drawing.scope_path().end());
  laid->text_version = presentation.text_extents.version();
  laid->moves.assign(moves.begin(), moves.end());
  const std::span<const doc::RouteId> shown = drawing.preview_route_ids();
  laid->shown.assign(shown.begin(), shown.end());
  laid->laid.reserve(written->size());
  for (const present::RouteGeometries::Written& w : *written) {
    laid->laid.push_back(LaidDragPreview::Laid{w.route, w.before, courses.shared(w.route)});
  }
  laid->mark = courses.mark(Follower::DragPreview);
  presentation.drag_preview = std::move(laid);
}

void preview_resize(Drawing& drawing, std::span<const ResizeEntry> entries) {
  std::vector<PreviewShape> previews;
  previews.reserve(entries.size());
  for (const ResizeEntry& e : entries) previews.push_back({e.shape, e.rect});
  drawing.preview_shapes(previews);
  if (std::none_of(entries.begin(), entries.end(), [](const ResizeEntry& e) { return moves_wires(e.shape); })) {
    drawing.preview_routes({});
    return;
  }

  std::set<ShapeId> raised;
  for (const ResizeEntry& e : entries) raised.insert(e.shape);
  Foreground fg = Foreground::derive(std::move(raised), {}, drawing);
  for (const ResizeEntry& e : entries) fg.also_disturbed_by(e.rect.min.x, e.rect.min.y, e.rect.max.x, e.rect.max.y, drawing);

  Overrides overrides;
  overrides.rects.reserve(entries.size());
  for (const ResizeEntry& e : entries) overrides.rects.emplace_back(e.shape, e.rect);
  reroute_previewed(drawing, overrides, Riders{[](PinId) { return false; }, {}, std::vector<PinId>{}}, fg);
}

void preview_pin_drag(Drawing& drawing, PinId pin, std::uint32_t slot, doc::PinSide side) {
  std::set<ShapeId> raised;
  if (const auto shape = raised_by_pin(drawing, pin)) raised.insert(*shape);
  const Foreground fg = Foreground::derive(std::move(raised), {}, drawing);
  Overrides overrides;
  overrides.slots.push_back(SlotOverride{pin, slot, side});
  reroute_previewed(drawing, overrides, Riders{[pin](PinId p) { return p == pin; }, {}, std::vector<PinId>{pin}}, fg);
}

void preview_pin_drags(Drawing& drawing, std::span<const PinRelocation> relocations) {
  std::set<ShapeId> raised;
  Overrides overrides;
  overrides.slots.reserve(relocations.size());
  for (const PinRelocation& r : relocations) {
    overrides.slots.push_back(SlotOverride{r.pin, r.slot, r.side});
    if (const auto shape = raised_by_pin(drawing, r.pin)) raised.insert(*shape);
  }
  const Foreground fg = Foreground::derive(std::move(raised), {}, drawing);
  reroute_previewed(drawing, overrides, Riders{[](PinId) { return false; }, {}, std::vector<PinId>{}}, fg);
}

std::optional<geom::Rect> ride(drawing::View view, drawing::ScopePath scope, const present::Presentation& presentation,
                               std::optional<WrittenGesture> written, doc::CommitBuilder& builder) {
  base::Span span(base::Level::Info, ROUTING_TARGET, "ride");
  present::Presentation scratch;
  {
    base::Span copying(base::Level::Info, ROUTING_TARGET, "rider_scratch");
    scratch = presentation.scratch(view);
  }
  // The routing scene of this scope goes with the copy alone, so that the
  // copy may rebase it in place, and comes back as the copy leaves it: a
  // scene built or rebased there would otherwise be lost with the copy and
  // built again by the next rebuild on the presentation. A scene of another
  // scope stays where it is.
  const doc::BlockId here = scope.empty() ? doc::BlockId{} : scope.back();
  const bool lent =
      presentation.routing_scene == nullptr || presentation.routing_scene->scope.value_or(doc::BlockId{}) == here;
  if (lent) presentation.routing_scene.reset();
  // No gesture: every read sees exactly the document given.
  const DrawingView drawing = DrawingView::make(view.document, view.index, scope, scratch);

  std::optional<geom::Rect> answer;
  std::vector<RouteWaypoints> settled;
  if (written) {
    Foreground fg = Foreground::written(written->ops, drawing);
    // Wires that ran past a block's old place may now run straight.
    for (const geom::Rect& r : written->before) fg.also_disturbed_by(r.min.x, r.min.y, r.max.x, r.max.y, drawing);
    // The area to heal holds the foreground before and after settling. One
    // that held nothing before (a gesture that made its wires and blocks)
    // adds nothing: the box an empty extent stands for lies at the origin,
    // and would stretch the area from there to wherever the gesture worked.
    const std::optional<geom::Rect> before = fg.extent_if_any(drawing);
    settled = settle_closed(drawing, scratch, &fg);
    const std::optional<geom::Rect> after = fg.extent_if_any(drawing);
    answer = before && after ? united(*before, *after) : before.value_or(after.value_or(EMPTY_EXTENT));
  } else {
    settled = settle_closed(drawing, scratch, nullptr);
  }

  if (lent) presentation.routing_scene = std::move(scratch.routing_scene);

  // Only now, with the written operations read, may the builder grow: they
  // may lie in it.
  for (auto& [route, waypoints] : settled) {
    edit::commit_route_edit(view, edit::RouteEdit{route, std::move(waypoints), {}}, builder);
  }
  return answer;
}

}  // namespace tavrendol::editor::widget
