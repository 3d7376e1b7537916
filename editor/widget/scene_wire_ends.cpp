// Where the scope's wires end, listed with the routing scene and followed
// with it: each route's anchors as the scene's anchor table gives them, the
// shapes they stand on (so that a touched shape names the routes to read
// again) and every anchor ordered by row and by column.

#include "editor/widget/scene_wire_ends.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "editor/widget/closed_routing.hpp"
#include "editor/widget/counted_order.hpp"

namespace tavrendol::editor::widget {

using doc::PinId;
using doc::RouteId;
using drawing::DrawingView;
using model::ShapeId;
using model::ShapeKind;
using router::Point;
using WireEnds = RoutingScene::WireEnds;
using EndKey = std::pair<ShapeId, RouteId>;

namespace {

Point lattice_of(geom::Pos2 p) noexcept { return {router::to_lattice(p.x), router::to_lattice(p.y)}; }

bool row_order(Point a, Point b) noexcept { return a.y != b.y ? a.y < b.y : a.x < b.x; }
bool column_order(Point a, Point b) noexcept { return a.x != b.x ? a.x < b.x : a.y < b.y; }

// Ascending by row then column (or the other way): counted twice where the
// lines span few values, as a scope's wire ends mostly do, else sorted. A
// scope's sixty thousand wire ends sorted take milliseconds.
std::shared_ptr<const std::vector<Point>> ordered(std::vector<Point> points, bool by_row) {
  auto line = [by_row](Point p) { return by_row ? p.y : p.x; };
  auto across = [by_row](Point p) { return by_row ? p.x : p.y; };
  if (!counted_by(points, across) || !counted_by(points, line)) {
    std::sort(points.begin(), points.end(), by_row ? row_order : column_order);
  }
  return std::make_shared<const std::vector<Point>>(std::move(points));
}

// The points without those gone (each as often as it is listed) and with
// those come, in the same order.
std::shared_ptr<const std::vector<Point>> edited(const std::vector<Point>& points, std::vector<Point> gone,
                                                 std::vector<Point> come, bool by_row) {
  const auto order = by_row ? row_order : column_order;
  std::sort(gone.begin(), gone.end(), order);
  std::sort(come.begin(), come.end(), order);
  std::vector<Point> kept;
  kept.reserve(points.size());
  std::set_difference(points.begin(), points.end(), gone.begin(), gone.end(), std::back_inserter(kept), order);
  std::vector<Point> out;
  out.reserve(kept.size() + come.size());
  std::merge(kept.begin(), kept.end(), come.begin(), come.end(), std::back_inserter(out), order);
  return std::make_shared<const std::vector<Point>>(std::move(out));
}

// The route's ends as the view reads them, and what its kept ends stand on
// into `keys`; none when the scope holds no such route.
std::optional<WireEnds> wire_ends_of(const DrawingView& drawing, const SceneView& view, RouteId id,
                                     AnchorShapes& shapes, std::vector<EndKey>& keys) {
  const doc::BlockIndex* entry = drawing.scope_entry();
  const doc::Route* route = drawing.view().document.route(id);
  if (route == nullptr || entry == nullptr || !entry->routes.contains(id)) return std::nullopt;
  WireEnds out{id};
  out.waypoints = static_cast<std::uint32_t>(
      std::min<std::size_t>(route->waypoints.size(), std::numeric_limits<std::uint32_t>::max()));
  const Overrides none;
  const auto from = kept_anchor(view, route->from, none);
  const auto to = from ? kept_anchor(view, route->to, none) : std::nullopt;
  if (from && to) {
    out.at = {lattice_of(*from), lattice_of(*to)};
    out.count = 2;
    out.kept = true;
    for (const PinId pin : {route->from, route->to}) {
      const ShapeId shape = view.scene->anchor_of(pin)->shape;
      keys.emplace_back(shape, id);
      const ShapeId port{ShapeKind::Port, pin.value};
      if (port != shape) keys.emplace_back(port, id);
    }
    return out;
  }
  if (const auto ends = ends_of(drawing, &view, route, shapes)) {
    out.at = {ends->from, ends->to};
    out.count = 2;
    return out;
  }
  // A wire with one end unanchored still seeds the other: read as the
  // seeding reads it, anchors first, then the waypoints.
  const std::array<RouteId, 1> one{id};
  const std::vector<Point> seeds = route_seeds(drawing, one);
  const std::size_t anchors = seeds.size() - route->waypoints.size();
  for (std::size_t k = 0; k < anchors; ++k) out.at[k] = seeds[k];
  out.count = static_cast<std::uint8_t>(anchors);
  return out;
}

// The routes to read again over the touched records: the touched ones,
// those with a kept end on a touched shape, and those not kept.
std::vector<RouteId> followed(const RoutingScene& scene, std::span<const ShapeId> shapes,
                              std::span<const RouteId> routes) {
  std::vector<RouteId> out(routes.begin(), routes.end());
  out.insert(out.end(), scene.ends_unkept.begin(), scene.ends_unkept.end());
  for (const ShapeId shape : shapes) {
    auto it = std::lower_bound(scene.ends_on.begin(), scene.ends_on.end(), shape,
                               [](const EndKey& k, ShapeId s) { return k.first < s; });
    for (; it != scene.ends_on.end() && it->first == shape; ++it) out.push_back(it->second);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The routes read again: their entries as they are now, the anchors they
// no longer give and those they give now, and the scope's waypoint count.
struct EndsEdit {
  std::vector<RouteId> routes;
  std::vector<WireEnds> fresh;
  std::vector<EndKey> keys;
  std::vector<Point> gone;
  std::vector<Point> come;
  std::size_t waypoints = 0;
};

EndsEdit ends_edit(const RoutingScene& scene, const DrawingView& drawing, const SceneView& view,
                   std::vector<RouteId> routes) {
  EndsEdit e;
  e.waypoints = scene.waypoint_count;
  AnchorShapes shapes(drawing);
  for (const RouteId id : routes) {
    const auto was = std::lower_bound(scene.wire_ends.begin(), scene.wire_ends.end(), id,
                                      [](const WireEnds& w, RouteId r) { return w.route < r; });
    if (was != scene.wire_ends.end() && was->route == id) {
      e.gone.insert(e.gone.end(), was->at.begin(), was->at.begin() + was->count);
      e.waypoints -= was->waypoints;
    }
    if (const auto now = wire_ends_of(drawing, view, id, shapes, e.keys)) {
      e.come.insert(e.come.end(), now->at.begin(), now->at.begin() + now->count);
      e.waypoints += now->waypoints;
      e.fresh.push_back(*now);
    }
  }
  e.routes = std::move(routes);
  return e;
}

// The scene as a view of itself, nothing touched: its own anchor table
// answers every pin it holds.
SceneView self_view(const RoutingScene& scene) {
  return SceneView{std::shared_ptr<const RoutingScene>(std::shared_ptr<const RoutingScene>(), &scene), {}, {}, {}};
}

template <class T, class Less>
void merged_into(std::vector<T>& items, std::vector<T> more, Less less) {
  if (more.empty()) return;
  std::sort(more.begin(), more.end(), less);
  std::vector<T> out;
  out.reserve(items.size() + more.size());
  std::merge(items.begin(), items.end(), more.begin(), more.end(), std::back_inserter(out), less);
  items = std::move(out);
}

bool by_route(const WireEnds& a, const WireEnds& b) noexcept { return a.route < b.route; }

}  // namespace

void list_wire_ends(RoutingScene& scene, const DrawingView& drawing) {
  scene.wire_ends.clear();
  scene.ends_on.clear();
  scene.ends_unkept.clear();
  scene.waypoint_count = 0;
  std::vector<Point> points;
  if (const doc::BlockIndex* entry = drawing.scope_entry()) {
    const SceneView self = self_view(scene);
    AnchorShapes shapes(drawing);
    scene.wire_ends.reserve(entry->routes.size());
    points.reserve(2 * entry->routes.size());
    for (const RouteId id : entry->routes) {
      const auto ends = wire_ends_of(drawing, self, id, shapes, scene.ends_on);
      if (!ends) continue;
      points.insert(points.end(), ends->at.begin(), ends->at.begin() + ends->count);
      scene.waypoint_count += ends->waypoints;
      if (!ends->kept) scene.ends_unkept.push_back(id);
      scene.wire_ends.push_back(*ends);
    }
  }
  // The scope's route set ascends; the keys come by route.
  std::sort(scene.ends_on.begin(), scene.ends_on.end());
  scene.ends_by_column = ordered(points, false);
  scene.ends_by_row = ordered(std::move(points), true);
}

void follow_wire_ends(RoutingScene& scene, std::span<const ShapeId> shapes, std::span<const RouteId> routes,
                      const DrawingView& drawing) {
  std::vector<RouteId> changed = followed(scene, shapes, routes);
  if (changed.empty()) return;
  EndsEdit e = ends_edit(scene, drawing, self_view(scene), std::move(changed));
  const auto read_again = [&](RouteId id) { return std::binary_search(e.routes.begin(), e.routes.end(), id); };
  std::erase_if(scene.wire_ends, [&](const WireEnds& w) { return read_again(w.route); });
  std::erase_if(scene.ends_on, [&](const EndKey& k) { return read_again(k.second); });
  std::erase_if(scene.ends_unkept, read_again);
  std::vector<RouteId> unkept;
  for (const WireEnds& w : e.fresh) {
    if (!w.kept) unkept.push_back(w.route);
  }
  merged_into(scene.wire_ends, std::move(e.fresh), by_route);
  merged_into(scene.ends_on, std::move(e.keys), std::less<EndKey>());
  merged_into(scene.ends_unkept, std::move(unkept), std::less<RouteId>());
  scene.ends_by_row = edited(*scene.ends_by_row, e.gone, e.come, true);
  scene.ends_by_column = edited(*scene.ends_by_column, std::move(e.gone), std::move(e.come), false);
  scene.waypoint_count = e.waypoints;
}

ScopeWireEnds scope_wire_ends(const DrawingView& drawing) {
  const SceneView view = routing_scene(drawing);
  const RoutingScene& scene = *view.scene;
  ScopeWireEnds out{scene.ends_by_row, scene.ends_by_column, scene.waypoint_count,
                    router::Region{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}};
  router::Region& box = out.waypoint_box;
  const auto widen = [&](const router::Block& b) {
    box = {std::min(box.x0, b.x0), std::max(box.x1, b.x1), std::min(box.y0, b.y0), std::max(box.y1, b.y1)};
  };
  // A route changed since the scene gives its waypoints as it has them now.
  const auto& touched = view.touched_routes;
  for (std::size_t i = 0; i < scene.routed.size(); ++i) {
    if (!std::binary_search(touched.begin(), touched.end(), scene.routed[i])) widen(scene.waypoint_boxes[i]);
  }
  if (view.touched.empty() && touched.empty()) return out;
  const doc::BlockIndex* entry = drawing.scope_entry();
  for (const RouteId id : touched) {
    const doc::Route* route = drawing.view().document.route(id);
    if (route == nullptr || entry == nullptr || !entry->routes.contains(id)) continue;
    for (const doc::Waypoint& w : route->waypoints) {
      const Point p = to_point(w.pos);
      widen(router::Block{p.x, p.y, p.x, p.y});
    }
  }
  std::vector<RouteId> changed = followed(scene, view.touched, touched);
  if (changed.empty()) return out;
  EndsEdit e = ends_edit(scene, drawing, view, std::move(changed));
  out.by_row = edited(*scene.ends_by_row, e.gone, e.come, true);
  out.by_column = edited(*scene.ends_by_column, std::move(e.gone), std::move(e.come), false);
  out.waypoints = e.waypoints;
  return out;
}

}  // namespace tavrendol::editor::widget
