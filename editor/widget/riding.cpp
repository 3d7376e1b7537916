// The drag previews and the settling of riding wires when a gesture is
// sealed.

#include "editor/widget/riding.hpp"

#include <algorithm>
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
  if (std::none_of(moves.begin(), moves.end(), [](const DragMove& m) { return moves_wires(m.shape); })) {
    drawing.preview_routes({});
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
  reroute_previewed(drawing, overrides,
                    Riders{[riding](PinId pin) { return riding.contains(pin); }, GridOffset{moved.dx, moved.dy},
                           std::vector<PinId>(riding.begin(), riding.end())},
                    fg);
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
