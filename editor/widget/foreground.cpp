#include "editor/widget/foreground.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "editor/model/units.hpp"
#include "editor/widget/reconstruct.hpp"
#include "router/router.hpp"

namespace tavrendol::editor::widget {

using doc::RouteId;
using drawing::Drawing;
using drawing::DrawingView;
using model::ShapeId;

namespace {

using model::RouteGeometry;

// Taken corner value by corner value, never reordered: a rectangle given
// upside down stays so, and its tests answer accordingly.
router::Block lattice_rect(float x0, float y0, float x1, float y1) noexcept {
  return router::Block{router::to_lattice(x0), router::to_lattice(y0), router::to_lattice(x1), router::to_lattice(y1)};
}

bool disturbs(const router::Block& r, const RouteGeometry* geometry) noexcept {
  if (geometry == nullptr) return false;
  for (const auto& [_, edge] : geometry->edges) {
    const router::Point from = widget::to_point(edge.from);
    const router::Point to = widget::to_point(edge.to);
    if (r.edge_crossing(from, to) || r.hugs_wire(from, to, NEAR_STEPS)) return true;
  }
  return false;
}

// Every scope route not yet disturbed that the rectangle disturbs joins.
// Only a course whose box comes within NEAR_STEPS of the rectangle can
// cross or hug it, so the table's filing by cells names the candidates; a
// rectangle given upside down has no such box and tries every route.
void add_disturbed(std::set<RouteId>& disturbed, const router::Block& r, const DrawingView& drawing) {
  const auto& geometries = drawing.presentation().route_geometry;
  auto test = [&](RouteId id) {
    if (disturbed.contains(id)) return;
    if (disturbs(r, geometries.find(id))) disturbed.insert(id);
  };
  if (r.x0 > r.x1 || r.y0 > r.y1) {
    for (RouteId id : drawing.scope_route_ids()) test(id);
    return;
  }
  constexpr std::int64_t reach = NEAR_STEPS + 1;
  auto widened = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
  };
  const router::Region near{widened(r.x0 - reach), widened(std::int64_t{r.x1} + reach), widened(r.y0 - reach),
                            widened(std::int64_t{r.y1} + reach)};
  std::vector<RouteId> candidates;
  geometries.courses_near(near, candidates);
  // The scope's routes as its index entry lists them: the records that
  // exist, without copying the list.
  const auto view = drawing.view();
  const auto* entry = view.index.scope(drawing.current_scope().value_or(doc::BlockId{}));
  if (entry == nullptr) return;
  // Most candidates are far enough not to be disturbed: the course is
  // tried before the scope's set is asked.
  for (RouteId id : candidates) {
    if (disturbed.contains(id) || !disturbs(r, geometries.find(id))) continue;
    if (entry->routes.contains(id)) disturbed.insert(id);
  }
}

// A box that grows by points and ignores NaN coordinates.
struct Box {
  float x0 = std::numeric_limits<float>::infinity();
  float y0 = std::numeric_limits<float>::infinity();
  float x1 = -std::numeric_limits<float>::infinity();
  float y1 = -std::numeric_limits<float>::infinity();
  bool any = false;

  void add(float x, float y) noexcept {
    any = true;
    x0 = std::fminf(x0, x);
    y0 = std::fminf(y0, y);
    x1 = std::fmaxf(x1, x);
    y1 = std::fmaxf(y1, y);
  }
};

}  // namespace

Foreground Foreground::raising(std::span<const ShapeId> shapes, const DrawingView& drawing) {
  return derive(std::set<ShapeId>(shapes.begin(), shapes.end()), {}, drawing);
}

Foreground Foreground::derive(std::set<ShapeId> raised, std::set<RouteId> disturbed, const DrawingView& drawing) {
  base::Span span(base::Level::Info, FOREGROUND_TARGET, "foreground");
  Foreground fg{std::move(raised), std::move(disturbed)};
  // The wires anchored to a raised shape come from its pins, not from a walk
  // of the scope.
  for (const ShapeId& id : fg.raised) {
    for (RouteId route : drawing.scope_routes_anchored_to(id)) fg.disturbed.insert(route);
  }
  for (const ShapeId& id : fg.raised) {
    const auto shape = drawing.shape(id);
    if (!shape) continue;
    const geom::Rect r = shape->gui_rect();
    add_disturbed(fg.disturbed, lattice_rect(r.min.x, r.min.y, r.max.x, r.max.y), drawing);
  }
  return fg;
}

Foreground Foreground::written(std::span<const doc::OpCodes> ops, const DrawingView& drawing) {
  std::set<ShapeId> raised;
  std::set<RouteId> disturbed;
  for (const doc::OpCodes& op : ops) {
    std::visit(base::Overloaded{
                   [&](const doc::BlockOp& b) { raised.insert(ShapeId{model::ShapeKind::Block, b.id.value}); },
                   [&](const doc::PinOp& p) {
                     if (const auto shape = drawing.pin_shape(p.id)) raised.insert(*shape);
                   },
                   [&](const doc::RouteOp& r) { disturbed.insert(r.id); },
                   [](const auto&) {},
               },
               op);
  }
  return derive(std::move(raised), std::move(disturbed), drawing);
}

bool Foreground::anchored_to_a_raised_shape(RouteId route, const DrawingView& drawing) const {
  const auto* record = drawing.view().document.route(route);
  if (record == nullptr) return false;
  for (doc::PinId pin : {record->from, record->to}) {
    const auto shape = drawing.pin_shape(pin);
    if (shape && raised.contains(*shape)) return true;
  }
  return false;
}

void Foreground::also_disturbed_by(float x0, float y0, float x1, float y1, const DrawingView& drawing) {
  add_disturbed(disturbed, lattice_rect(x0, y0, x1, y1), drawing);
}

geom::Rect Foreground::extent(const DrawingView& drawing) const {
  return extent_if_any(drawing).value_or(EMPTY_EXTENT);
}

std::optional<geom::Rect> Foreground::extent_if_any(const DrawingView& drawing) const {
  Box box;
  for (const ShapeId& id : raised) {
    const auto shape = drawing.shape(id);
    if (!shape) continue;
    const geom::Rect r = shape->gui_rect();
    box.add(r.min.x, r.min.y);
    box.add(r.max.x, r.max.y);
  }
  for (RouteId id : disturbed) {
    const RouteGeometry* g = drawing.presentation().route_geometry.find(id);
    if (g == nullptr) continue;
    auto add = [&](geom::GridPoint p) { box.add(model::to_canvas(p.x), model::to_canvas(p.y)); };
    add(g->start);
    add(g->end);
    for (const auto& [_, edge] : g->edges) {
      add(edge.from);
      add(edge.to);
    }
  }
  if (!box.any) return std::nullopt;
  // An axis on which every value was NaN has no extent of its own.
  if (box.x0 > box.x1) box.x0 = box.x1 = 0.0f;
  if (box.y0 > box.y1) box.y0 = box.y1 = 0.0f;
  return geom::Rect{{box.x0 - NEAR_CANVAS, box.y0 - NEAR_CANVAS}, {box.x1 + NEAR_CANVAS, box.y1 + NEAR_CANVAS}};
}

}  // namespace tavrendol::editor::widget
