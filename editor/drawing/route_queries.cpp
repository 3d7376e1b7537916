// The drawing view's queries on routes: which routes the scope holds, a
// route with its label placements, the routes near a rectangle, cached
// courses, crossings, where wires run through shapes, and which routes a
// rebuild of the scope takes.

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>
#include <variant>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "base/resident.hpp"
#include "editor/drawing/drawing_view.hpp"
#include "editor/drawing/services.hpp"
#include "editor/model/units.hpp"
#include "editor/render/bounds.hpp"
#include "editor/render/crossings.hpp"
#include "editor/render/path.hpp"
#include "router/axis_index.hpp"
#include "router/block.hpp"

namespace tavrendol::editor::drawing {

std::vector<doc::RouteId> DrawingView::scope_route_ids() const {
  base::Span span(base::Level::Info, TARGET, "scope_route_ids");
  std::vector<doc::RouteId> out;
  const View v = view();
  const doc::BlockIndex* entry = scope_entry(v);
  if (entry == nullptr) return out;
  // The view's index is always its document's, and its scope sets list only
  // records that exist, ascending: the set is the answer, with no lookup per
  // route (this runs several times a frame over every wire of the scope).
  entry->routes.append_to(out);
  return out;
}

std::vector<doc::RouteId> DrawingView::scope_routes_anchored_to(model::ShapeId shape) const {
  std::vector<doc::RouteId> out;
  const View v = view();
  const doc::BlockIndex* entry = scope_entry(v);
  if (entry == nullptr) return out;
  auto from_pin = [&](doc::PinId pin) {
    if (pin_shape(pin) != shape) return;
    const auto* routes = v.index.pin_routes.find(pin);
    if (routes == nullptr) return;
    for (doc::RouteId id : *routes) {
      if (entry->routes.contains(id) && v.document.route(id) != nullptr) out.push_back(id);
    }
  };
  if (shape.kind == model::ShapeKind::Port) {
    from_pin(doc::PinId{shape.id});
  } else if (shape.kind == model::ShapeKind::Block) {
    // A block's pins are listed with it, or with the orphans while the block
    // itself is missing: its pins still show as its shape.
    const doc::BlockId block{shape.id};
    const doc::BlockIndex* held = v.index.scope(block);
    if (held == nullptr) held = v.index.orphans.find(block);
    if (held != nullptr) {
      for (doc::PinId pin : held->pins) from_pin(pin);
    }
  }
  std::ranges::sort(out);
  auto dup = std::ranges::unique(out);
  out.erase(dup.begin(), dup.end());
  return out;
}

std::optional<model::Wire> DrawingView::find_wire(doc::RouteId route) const {
  const View v = view();
  if (scope_entry(v) == nullptr) return std::nullopt;
  return wire_in(v, route);
}

std::optional<model::Wire> DrawingView::wire_in(const View& v, doc::RouteId route) const {
  const auto& routes = v.document.routes();
  auto it = routes.find(route);
  if (it == routes.end() || !owned_here(it->second->owner)) return std::nullopt;
  return model::Wire{model::route_labels(v, route), it->second};
}

std::vector<std::pair<doc::RouteId, model::Wire>> DrawingView::wires_of(std::span<const std::uint32_t> routes) const {
  std::vector<std::pair<doc::RouteId, model::Wire>> out;
  const View v = view();
  if (scope_entry(v) == nullptr) return out;
  out.reserve(routes.size());
  for (std::uint32_t id : routes) {
    if (auto wire = wire_in(v, doc::RouteId{id})) out.emplace_back(doc::RouteId{id}, std::move(*wire));
  }
  return out;
}

std::vector<std::pair<doc::RouteId, model::Wire>> DrawingView::scope_wires() const {
  std::vector<std::pair<doc::RouteId, model::Wire>> out;
  const std::vector<doc::RouteId> ids = scope_route_ids();
  out.reserve(ids.size());
  for (doc::RouteId id : ids) {
    if (auto wire = find_wire(id)) out.emplace_back(id, std::move(*wire));
  }
  return out;
}

std::vector<doc::RouteId> DrawingView::scope_wire_ids() const {
  std::vector<doc::RouteId> ids = scope_route_ids();
  const View v = view();
  const auto& routes = v.document.routes();
  std::erase_if(ids, [&](doc::RouteId id) {
    const auto it = routes.find(id);
    return it == routes.end() || !owned_here(it->second->owner);
  });
  return ids;
}

std::vector<std::pair<doc::RouteId, model::Wire>> DrawingView::route_candidates(const geom::Rect& rect) const {
  std::vector<std::pair<doc::RouteId, model::Wire>> out;
  if (spatial_ == nullptr) {
    const std::vector<doc::RouteId> ids = scope_route_ids();
    out.reserve(ids.size());
    for (doc::RouteId id : ids) {
      if (auto wire = find_wire(id)) out.emplace_back(id, std::move(*wire));
    }
    return out;
  }
  for (const model::Entry& e : widget::in_rect(*spatial_, rect)) {
    if (e.kind != model::ROUTE_KIND) continue;
    if (auto wire = find_wire(doc::RouteId{e.id})) out.emplace_back(doc::RouteId{e.id}, std::move(*wire));
  }
  // Only routes of the scope have a view, and the scope's list is
  // ascending: its order is the order of identifiers, found without
  // listing the whole scope for a point query.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

std::shared_ptr<const model::RouteGeometry> DrawingView::route_geometry(doc::RouteId route) const {
  return borrowed_presentation_->route_geometry.shared(route);
}

std::optional<Course> DrawingView::course(doc::RouteId route, std::vector<model::Crossing> crossings) const {
  auto geometry = borrowed_presentation_->route_geometry.shared(route);
  if (!geometry) return std::nullopt;
  return Course{std::move(geometry), std::move(crossings)};
}

std::vector<render::RouteCourse> DrawingView::courses_of(std::span<const doc::RouteId> routes) const {
  std::vector<render::RouteCourse> courses;
  courses.reserve(routes.size());
  for (doc::RouteId id : routes) {
    if (auto geometry = borrowed_presentation_->route_geometry.shared(id)) courses.emplace_back(id, std::move(geometry));
  }
  return courses;
}

Hops DrawingView::hops(std::span<const doc::RouteId> routes) const {
  base::Span span(base::Level::Info, TARGET, "hops", "routes={}", routes.size());
  std::vector<render::RouteCourse> courses = courses_of(routes);
  if (routes_memo_ != nullptr) return routes_memo_->hops(std::move(courses));
  if (known_routes_ != nullptr) {
    if (std::optional<Hops> known = known_routes_->known_hops(courses)) return *std::move(known);
  }
  return found_among(courses);
}

std::optional<Hops> DrawingView::known_hops(std::span<const doc::RouteId> routes) const {
  if (known_routes_ == nullptr) return std::nullopt;
  return known_routes_->known_hops(courses_of(routes));
}

std::vector<model::Crossing> DrawingView::hops_of(doc::RouteId route) const {
  const auto wire = find_wire(route);
  const model::RouteGeometry* geometry = borrowed_presentation_->route_geometry.find(route);
  if (!wire || geometry == nullptr) return {};
  const geom::Rect bounds = render::route_bounds(*wire, *geometry);
  std::vector<doc::RouteId> near;
  for (const auto& [id, _] : route_candidates(bounds)) near.push_back(id);
  // Not through the memo: it keeps the crossings of the scene drawn, which
  // the next frame asks for again.
  const Hops found = found_among(courses_of(near));
  const auto crossings = found.of(route);
  return {crossings.begin(), crossings.end()};
}

const geom::Rect* DrawingView::preview_rect(model::ShapeId id) const {
  auto preview = std::find_if(previews_.begin(), previews_.end(), [&](const PreviewShape& p) { return p.shape == id; });
  return preview != previews_.end() ? &preview->rect : nullptr;
}

std::vector<geom::Rect> DrawingView::wire_conflicts(std::span<const doc::RouteId> routes,
                                                    std::span<const model::ShapeId> shapes) const {
  std::vector<geom::Rect> rects;
  rects.reserve(shapes.size());
  const View v = view();
  const doc::BlockIndex* entry = scope_entry(v);
  for (model::ShapeId id : shapes) {
    if (const geom::Rect* preview = preview_rect(id)) {
      rects.push_back(*preview);
    } else if (id.kind == model::ShapeKind::Block) {
      // A block's rectangle is its record's: no need for its pins, which
      // cost a lookup each, for every block of the scope in every frame.
      const doc::BlockId block{id.id};
      const doc::Block* b = entry != nullptr && entry->blocks.contains(block) ? v.document.block(block) : nullptr;
      if (b != nullptr) rects.push_back(model::to_canvas(b->rect));
    } else if (auto found = shape_in(v, id)) {
      rects.push_back(found->gui_rect());
    }
  }
  return conflicts_through(courses_of(routes), rects);
}

std::vector<geom::Rect> DrawingView::wire_conflicts_at(std::span<const doc::RouteId> routes,
                                                       std::span<const model::ShapeId> shapes,
                                                       std::span<const geom::Rect> rects) const {
  std::vector<geom::Rect> previewed;
  if (!previews_.empty()) {
    previewed.assign(rects.begin(), rects.end());
    for (std::size_t i = 0; i < shapes.size() && i < previewed.size(); ++i) {
      if (const geom::Rect* preview = preview_rect(shapes[i])) previewed[i] = *preview;
    }
    rects = previewed;
  }
  std::vector<render::RouteCourse> courses = courses_of(routes);
  if (routes_memo_ == nullptr) return conflicts_through(courses, rects);
  if (const std::vector<geom::Rect>* known = routes_memo_->known_conflicts(courses, rects)) return *known;
  std::vector<geom::Rect> found = conflicts_through(courses, rects);
  routes_memo_->keep_conflicts(std::move(courses), rects, found);
  return found;
}

std::vector<geom::Rect> DrawingView::conflicts_through(std::span<const render::RouteCourse> courses,
                                                       std::span<const geom::Rect> rects) {
  std::vector<geom::Rect> out;
  // Without a wire nothing runs through a shape: the line index of every
  // shape (a scope of many ports holds very many) is not built to be asked
  // nothing.
  if (courses.empty()) return out;
  // The obstacles in grid units, numbered in the order given.
  std::vector<router::Block> obstacles;
  obstacles.reserve(rects.size());
  for (const geom::Rect& rect : rects) {
    obstacles.push_back(router::Block{model::to_grid(rect.min.x), model::to_grid(rect.min.y),
                                      model::to_grid(rect.max.x), model::to_grid(rect.max.y)});
  }
  if (obstacles.empty()) return out;
  // The router's line index lists each obstacle one line wider on each side
  // than it reaches; the exact test below drops those extra lines, and the
  // lists keep obstacle order.
  const router::BlockAxisIndex lines = router::BlockAxisIndex::build(obstacles);
  // The box around every obstacle: an edge that stays out of it meets none,
  // and the stretches of long wires far from what is drawn are passed over
  // without asking the index.
  router::Block around = obstacles.front();
  for (const router::Block& o : obstacles) {
    around.x0 = std::min(around.x0, o.x0);
    around.y0 = std::min(around.y0, o.y0);
    around.x1 = std::max(around.x1, o.x1);
    around.y1 = std::max(around.y1, o.y1);
  }

  // A conflict's box reaches half a grid step beyond the stretch of wire on
  // every side.
  constexpr float HALF_STEP = model::GRID / 2.0f;
  // Where every wire runs through the blocks it passes (all wired to all)
  // the conflicts run to hundreds of thousands: their pages come resident
  // a stretch at a time rather than a fault each.
  base::ResidentAhead ahead;
  auto conflict = [&](std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    base::append_ahead(out, 1, ahead);
    const geom::Pos2 lo = model::to_canvas(geom::GridPoint{std::min(x0, x1), std::min(y0, y1)});
    const geom::Pos2 hi = model::to_canvas(geom::GridPoint{std::max(x0, x1), std::max(y0, y1)});
    out.push_back(geom::Rect{{lo.x - HALF_STEP, lo.y - HALF_STEP}, {hi.x + HALF_STEP, hi.y + HALF_STEP}});
  };

  for (const render::RouteCourse& course : courses) {
    for (const auto& [_, edge] : course.second->edges) {
      if (edge.from.y == edge.to.y) {
        const std::int32_t y = edge.from.y;
        const std::int32_t lo = std::min(edge.from.x, edge.to.x), hi = std::max(edge.from.x, edge.to.x);
        if (y < around.y0 || around.y1 < y || hi <= around.x0 || around.x1 <= lo) continue;
        for (std::uint32_t k : lines.rows.at(y)) {
          const router::Block& o = obstacles[k];
          if (o.y0 <= y && y <= o.y1 && o.x0 < hi && lo < o.x1) conflict(std::max(lo, o.x0), y, std::min(hi, o.x1), y);
        }
      } else if (edge.from.x == edge.to.x) {
        const std::int32_t x = edge.from.x;
        const std::int32_t lo = std::min(edge.from.y, edge.to.y), hi = std::max(edge.from.y, edge.to.y);
        if (x < around.x0 || around.x1 < x || hi <= around.y0 || around.y1 <= lo) continue;
        for (std::uint32_t k : lines.cols.at(x)) {
          const router::Block& o = obstacles[k];
          if (o.x0 <= x && x <= o.x1 && o.y0 < hi && lo < o.y1) conflict(x, std::max(lo, o.y0), x, std::min(hi, o.y1));
        }
      }
      // A diagonal edge runs through nothing.
    }
  }
  return out;
}

bool DrawingView::route_reaches(doc::RouteId route, const model::RouteReach& reach) const {
  return std::visit(
      base::Overloaded{
          [](const model::route_reach::All&) { return true; },
          [&](const model::route_reach::Only& only) { return only.routes.contains(route); },
          [&](const model::route_reach::Near& near) {
            if (near.routes.contains(route)) return true;
            const model::RouteGeometry* g = borrowed_presentation_->route_geometry.find(route);
            if (g == nullptr) return true;
            auto inside = [&](geom::GridPoint p) {
              const geom::Pos2 c = model::to_canvas(p);
              return near.rect.min.x <= c.x && c.x <= near.rect.max.x && near.rect.min.y <= c.y &&
                     c.y <= near.rect.max.y;
            };
            if (inside(g->start) || inside(g->end)) return true;
            for (const auto& [_, edge] : g->edges) {
              if (inside(edge.from) || inside(edge.to)) return true;
            }
            return false;
          },
      },
      reach);
}

}  // namespace tavrendol::editor::drawing
