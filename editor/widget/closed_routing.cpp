#include "editor/widget/closed_routing.hpp"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <variant>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "base/sat.hpp"
#include "editor/edit/route_riders.hpp"
#include "editor/model/units.hpp"
#include "editor/widget/healing.hpp"
#include "editor/widget/routing_scene.hpp"
#include "router/router.hpp"

namespace tavrendol::editor::widget {

using doc::RouteId;
using doc::Waypoint;
using drawing::Drawing;
using drawing::DrawingView;
using model::ShapeId;
using model::ShapeRef;

namespace {

using model::RouteReach;
using model::RouteGeometry;
using router::Point;
using model::ShapeKind;

Endpoints lattice_ends(const AnchorEntry& a) noexcept { return {lattice(a.from), lattice(a.to)}; }

bool same(geom::Pos2 a, geom::Pos2 b) noexcept { return a.x == b.x && a.y == b.y; }

// The course still starts and ends exactly at the anchors and runs through
// no block.
bool intact(const RouteGeometry* g, const AnchorEntry& a, const Obstacles& obstacles,
            std::span<const RouteId> ripup) {
  if (g == nullptr) return false;
  if (!same(model::to_canvas(g->start), a.from) || !same(model::to_canvas(g->end), a.to)) return false;
  for (const auto& [_, edge] : g->edges) {
    if (obstacles.blocked(widget::to_point(edge.from), widget::to_point(edge.to))) return false;
  }
  return std::find(ripup.begin(), ripup.end(), a.route) == ripup.end();
}

// The waypoints without the ascending ordinals.
std::vector<Waypoint> without(std::span<const Waypoint> waypoints, std::span<const std::size_t> ordinals) {
  std::vector<Waypoint> out;
  out.reserve(waypoints.size());
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    if (!std::binary_search(ordinals.begin(), ordinals.end(), i)) out.push_back(waypoints[i]);
  }
  return out;
}

// The routes that both end pins ride move whole; the others lose the
// approach at their riding end and the waypoints where the rest of the
// course doubles back.
void rider_maps(const DrawingView& drawing, const Riders& riders, const doc::IdSet<RouteId>& ids,
                std::span<const AnchorEntry> anchors, ClosedContext& context) {
  const auto& document = drawing.view().document;
  std::vector<RouteId> wired;
  if (riders.pins) {
    // A route whose two pins ride has a wire on a riding pin.
    const auto& pin_routes = drawing.view().index.pin_routes;
    for (doc::PinId pin : *riders.pins) {
      if (const auto* routes = pin_routes.find(pin)) wired.insert(wired.end(), routes->begin(), routes->end());
    }
    std::sort(wired.begin(), wired.end());
    wired.erase(std::unique(wired.begin(), wired.end()), wired.end());
    std::erase_if(wired, [&](RouteId id) { return !ids.contains(id); });
  } else {
    ids.append_to(wired);
  }
  for (RouteId id : wired) {
    const auto* route = document.route(id);
    if (route != nullptr && riders.rides(route->from) && riders.rides(route->to)) {
      context.translations.emplace(id, riders.delta);
    }
  }
  for (const AnchorEntry& a : anchors) {
    const auto* route = document.route(a.route);
    if (route == nullptr) continue;
    const bool from_rides = riders.rides(route->from);
    const bool to_rides = riders.rides(route->to);
    if (from_rides && to_rides) continue;
    std::vector<std::size_t> ordinals;
    if (from_rides != to_rides) ordinals = edit::trimmed_ordinals(route->waypoints, to_rides);
    std::vector<Waypoint> rest;
    std::vector<std::size_t> full;  // ordinal in the whole list of each kept waypoint
    for (std::size_t i = 0; i < route->waypoints.size(); ++i) {
      if (std::binary_search(ordinals.begin(), ordinals.end(), i)) continue;
      rest.push_back(route->waypoints[i]);
      full.push_back(i);
    }
    const Endpoints ends = lattice_ends(a);
    const std::vector<std::size_t> back =
        edit::backtracking_ordinals(rest, widget::to_grid(ends.from), widget::to_grid(ends.to));
    for (std::size_t k : back) ordinals.push_back(full[k]);
    if (ordinals.empty()) continue;
    std::sort(ordinals.begin(), ordinals.end());
    ordinals.erase(std::unique(ordinals.begin(), ordinals.end()), ordinals.end());
    context.drops.emplace(a.route, Drop{std::move(ordinals), !back.empty()});
  }
}

void preview(Drawing& drawing, const ClosedContext& context, const std::vector<bool>& intact_entries) {
  const auto& document = drawing.view().document;
  std::vector<PreviewItem> work;
  for (std::size_t i = 0; i < context.anchors.size(); ++i) {
    const AnchorEntry& a = context.anchors[i];
    const auto* route = document.route(a.route);
    if (route == nullptr) continue;
    const auto drop = context.drops.find(a.route);
    const bool backtracks = drop != context.drops.end() && drop->second.backtracks;
    if (!backtracks && intact_entries[i]) continue;
    std::optional<GridOffset> translate;
    if (auto t = context.translations.find(a.route); t != context.translations.end()) translate = t->second;
    work.emplace_back(a.route, Rerouting{route->waypoints, lattice_ends(a), translate});
  }
  std::vector<RouteId> ids;
  if (!work.empty()) {
    const geom::Rect region = healing_region(region_points(drawing, context, work));
    base::Span span(base::Level::Info, ROUTING_TARGET, "closed_route_loop", "routes={}", work.size());
    ids.reserve(work.size());
    for (const PreviewItem& item : work) ids.push_back(item.first);
    heal(std::move(work), region,
         [&](const HealScope& scope, std::span<const PreviewItem> items, HealSearched& searched) {
           return heal_preview(drawing, context, scope, items, searched);
         });
  }
  drawing.presentation().routes_previewed(ids, drawing.scope_path());
  drawing.preview_routes(std::move(ids));
}

std::vector<RouteWaypoints> settle(Drawing& drawing, const ClosedContext& context, const Obstacles& obstacles,
                                   const std::vector<bool>& intact_entries) {
  const auto& document = drawing.view().document;
  auto& geometries = drawing.presentation().route_geometry;
  std::vector<RouteWaypoints> result;
  std::vector<Deferred> deferred;
  {
    base::Span span(base::Level::Info, ROUTING_TARGET, "closed_route_loop");
    result.reserve(context.anchors.size());
    widget::Corners corners;
    for (std::size_t i = 0; i < context.anchors.size(); ++i) {
      const AnchorEntry& a = context.anchors[i];
      const auto* route = document.route(a.route);
      if (route == nullptr) continue;
      const Endpoints ends = lattice_ends(a);
      std::vector<std::size_t> ordinals = edit::backtracking_ordinals(
          route->waypoints, widget::to_grid(ends.from), widget::to_grid(ends.to));
      if (ordinals.empty() && intact_entries[i]) {
        // An intact course has a geometry; one whose edges run from corner
        // to corner already is written back as it stands, which is no write.
        if (auto kept = widget::corners_as_waypoints(route->waypoints, *geometries.find(a.route), corners)) {
          result.emplace_back(a.route, *std::move(kept));
          continue;
        }
        RouteGeometry geometry = course_copy(drawing, a.route);
        result.emplace_back(a.route, widget::promote_corners_to_waypoints(route->waypoints, geometry));
        geometries.set(a.route, std::move(geometry));
        continue;
      }
      RouteGeometry geometry = course_copy(drawing, a.route);
      std::sort(ordinals.begin(), ordinals.end());
      std::vector<Waypoint> kept = without(route->waypoints, ordinals);
      auto rebuilt = widget::reconstruct_legs(kept, geometry, ends, obstacles, false, nullptr);
      geometries.set(a.route, std::move(geometry));
      if (!rebuilt) {
        deferred.push_back(Deferred{a.route, ends, std::move(kept)});
        continue;
      }
      result.emplace_back(a.route, std::move(rebuilt->waypoints));
    }
  }
  if (!deferred.empty()) {
    base::Span span(base::Level::Info, ROUTING_TARGET, "closed_route_deferred", "deferred={}", deferred.size());
    const geom::Rect region = healing_region(region_points(deferred));
    std::map<RouteId, std::vector<Waypoint>> healed;
    heal(std::move(deferred), region,
         [&](const HealScope& scope, std::span<const Deferred> items, HealSearched& searched) {
           return heal_settle(drawing, context, obstacles, scope, items, searched, healed);
         });
    for (auto& [id, waypoints] : healed) result.emplace_back(id, std::move(waypoints));
  }
  return result;
}

// The shapes that wire ends attach to, each read from the drawing once per
// pass: a block's shape lists its pins, and a pass over every wire of a
// scope would otherwise list them again for every wire end on the block.
// Valid as long as the drawing's view.
class AnchorShapes {
 public:
  explicit AnchorShapes(const DrawingView& drawing) : drawing_(&drawing) {}

  const ShapeRef* operator()(ShapeId id) {
    if (id.kind != ShapeKind::Block) {
      other_ = drawing_->shape(id);
      return other_ ? &*other_ : nullptr;
    }
    auto [it, fresh] = blocks_.try_emplace(id.id);
    if (fresh) it->second = drawing_->shape(id);
    return it->second ? &*it->second : nullptr;
  }

 private:
  const DrawingView* drawing_;
  std::unordered_map<std::uint32_t, std::optional<ShapeRef>> blocks_;
  std::optional<ShapeRef> other_;
};

// Where a wire attaches to the pin, reading the pin's shape through
// `shape_of` (ShapeId → const ShapeRef*, null when missing).
template <class ShapeOf>
std::optional<geom::Pos2> anchor_on(const DrawingView& drawing, doc::PinId pin, const Overrides& overrides,
                                    ShapeOf&& shape_of) {
  const auto id = drawing.pin_shape(pin);
  if (!id) return std::nullopt;
  const ShapeRef* shape = shape_of(*id);
  if (shape == nullptr) return std::nullopt;
  const geom::Rect* given = overrides.rect_of(*id);
  const geom::Rect rect = given != nullptr ? *given : shape->gui_rect();
  if (const auto* block = std::get_if<model::BlockShape>(&shape->value)) {
    if (const SlotOverride* slot = overrides.slot_of(pin)) {
      return slot_anchor(rect, slot->side, slot->slot, block->resize_pin_shift(rect.max.y - rect.min.y));
    }
    return block->anchor_point_with_rect(rect, pin);
  }
  if (const auto* port = std::get_if<model::PortShape>(&shape->value)) {
    if (port->id != pin) return std::nullopt;
    return port_anchor(rect, *port->pin);
  }
  return std::nullopt;
}

// Where a wire attaches to the pin: the scene's anchor where the scene, if
// any, holds one for the view, else read through `shapes`.
std::optional<geom::Pos2> anchor_kept_or_on(const DrawingView& drawing, const SceneView* scene, doc::PinId pin,
                                            const Overrides& overrides, AnchorShapes& shapes) {
  if (scene != nullptr) {
    if (const auto kept = kept_anchor(*scene, pin, overrides)) return kept;
  }
  return anchor_on(drawing, pin, overrides, shapes);
}

// Where the route's wire leaves and reaches its pins on the lattice.
std::optional<Endpoints> ends_of(const DrawingView& drawing, const SceneView* scene, const doc::Route* route,
                                 AnchorShapes& shapes) {
  if (route == nullptr) return std::nullopt;
  const Overrides none;
  const auto from = anchor_kept_or_on(drawing, scene, route->from, none, shapes);
  if (!from) return std::nullopt;
  const auto to = anchor_kept_or_on(drawing, scene, route->to, none, shapes);
  if (!to) return std::nullopt;
  return Endpoints{lattice(*from), lattice(*to)};
}

// What the view's document changed against the document its routing scene
// was built for, as far as a straight rebuild of a course can tell: the
// routes whose records differ, and per differing shape the lattice box of
// its rectangle and pin seeds in either document, grown by two steps.
//
// A straight rebuild of a route reads the route's record, the anchors of
// its two pins (each from its pin's record and the shape holding the pin,
// which lies within its shape's box) and whether each leg hugs a block (a
// block within a step of the leg, which lies inside the box of the course
// and the waypoints). So when the record is the same in both documents and
// no changed shape's box meets that box, the rebuild reads the same in both
// and lays the same course: the straight rebuild under the scene's
// document, once noted on a course, is the rebuild under the view's.
class SceneChanges {
 public:
  SceneChanges(const DrawingView& drawing, const SceneView& view) : serial_(view.scene->serial) {
    routes_ = view.touched_routes;
    boxes_.reserve(2 * view.touched.size());
    for (ShapeId id : view.touched) {
      if (const auto i = view.scene->index_of(id)) add(view.scene->reach[*i]);
      if (const auto shape = routing_shape(drawing, id)) add(reach_box(*shape));
    }
  }

  // Whether the course carries a note for this scene and route that still
  // holds here: then the route's straight rebuild lays the course itself.
  bool keeps(const RouteGeometry& course, RouteId id) const {
    if (serial_ == 0) return false;
    const model::LaidNote::Box* box = course.laid.box_for(serial_, id.value);
    return box != nullptr && clear_of(id, *box);
  }

  std::uint64_t serial() const noexcept { return serial_; }
  std::span<const RouteId> routes() const noexcept { return routes_; }
  // Calls f(region) with each changed shape's box, grown as the notes are
  // tried against it, clamped to the lattice's range.
  template <class F>
  void each_box(F&& f) const {
    for (const Wide& b : boxes_) {
      f(router::Region{base::clamp_i32(b.x0), base::clamp_i32(b.x1), base::clamp_i32(b.y0), base::clamp_i32(b.y1)});
    }
  }

  // Notes on the course, which the route's straight rebuild lays in the
  // view's document, that it does under the scene's as well, where the
  // changes leave it alone.
  void note(const RouteGeometry& course, RouteId id, std::span<const Waypoint> waypoints) const {
    if (serial_ == 0) return;
    model::LaidNote::Box box = course.box();
    for (const Waypoint& w : waypoints) box.grow(w.pos);
    if (clear_of(id, box)) course.laid.note(serial_, id.value, box);
  }

 private:
  void add(const router::Block& b) {
    constexpr std::int64_t MARGIN = 2;
    boxes_.push_back(Wide{b.x0 - MARGIN, b.y0 - MARGIN, std::int64_t{b.x1} + MARGIN, std::int64_t{b.y1} + MARGIN});
  }
  bool clear_of(RouteId id, const model::LaidNote::Box& box) const {
    if (std::binary_search(routes_.begin(), routes_.end(), id)) return false;
    return std::none_of(boxes_.begin(), boxes_.end(), [&](const Wide& b) {
      return b.x0 <= box.x1 && box.x0 <= b.x1 && b.y0 <= box.y1 && box.y0 <= b.y1;
    });
  }

  struct Wide {
    std::int64_t x0, y0, x1, y1;
  };
  std::uint64_t serial_;
  std::span<const RouteId> routes_;
  std::vector<Wide> boxes_;
};

// The scope's routes that reach, ascending: a walk over every route of the
// scope.
std::vector<RouteId> scope_routes_reaching(const DrawingView& drawing, const RouteReach& reach) {
  std::vector<RouteId> out;
  for (RouteId id : drawing.scope_route_ids()) {
    if (drawing.route_reaches(id, reach)) out.push_back(id);
  }
  return out;
}

}  // namespace

const geom::Rect* Overrides::rect_of(ShapeId shape) const noexcept {
  for (const auto& [id, rect] : rects) {
    if (id == shape) return &rect;
  }
  return nullptr;
}

const SlotOverride* Overrides::slot_of(doc::PinId pin) const noexcept {
  for (const SlotOverride& s : slots) {
    if (s.pin == pin) return &s;
  }
  return nullptr;
}

geom::Pos2 slot_anchor(const geom::Rect& rect, doc::PinSide side, std::uint32_t slot,
                       std::uint32_t first) noexcept {
  const std::uint32_t row = slot > first ? slot - first : 0;
  const float x = side == doc::PinSide::East ? rect.max.x + model::PIN_STUB_LENGTH
                                                     : rect.min.x - model::PIN_STUB_LENGTH;
  return {x, rect.min.y + 30.0f + 45.0f * static_cast<float>(row)};
}

geom::Pos2 port_anchor(const geom::Rect& rect, const doc::Pin& pin) noexcept {
  const float x = model::faces_right(pin) ? rect.max.x + model::PIN_STUB_LENGTH
                                                : rect.min.x - model::PIN_STUB_LENGTH;
  return {x, rect.min.y + 15.0f};
}

std::optional<geom::Pos2> anchor_pos_overridden(const DrawingView& drawing, doc::PinId pin, const Overrides& overrides) {
  std::optional<ShapeRef> shape;
  return anchor_on(drawing, pin, overrides, [&](ShapeId id) -> const ShapeRef* {
    shape = drawing.shape(id);
    return shape ? &*shape : nullptr;
  });
}

std::optional<Endpoints> route_ends(const DrawingView& drawing, RouteId id) {
  AnchorShapes shapes(drawing);
  return ends_of(drawing, nullptr, drawing.view().document.route(id), shapes);
}

std::vector<Point> route_seeds(const DrawingView& drawing, std::span<const RouteId> routes) {
  const auto& document = drawing.view().document;
  const Overrides none;
  AnchorShapes shapes(drawing);
  std::vector<Point> seeds;
  for (RouteId id : routes) {
    const auto* route = document.route(id);
    if (route == nullptr) continue;
    if (const auto from = anchor_on(drawing, route->from, none, shapes)) seeds.push_back(lattice(*from));
    if (const auto to = anchor_on(drawing, route->to, none, shapes)) seeds.push_back(lattice(*to));
    for (const Waypoint& w : route->waypoints) seeds.push_back(widget::to_point(w.pos));
  }
  return seeds;
}

std::vector<std::pair<ShapeId, ShapeRef>> routing_shapes(const DrawingView& drawing) {
  base::Span span(base::Level::Info, ROUTING_TARGET, "routing_shapes");
  std::vector<std::pair<ShapeId, ShapeRef>> out;
  drawing.current_blocks([&](doc::BlockId id, const doc::Block& block) {
    out.emplace_back(ShapeId{ShapeKind::Block, id.value}, ShapeRef{drawing.shape_of_block(id, block)});
  });
  for (const model::BlockPin& pin : drawing.block_pins(drawing.current_scope())) {
    out.emplace_back(ShapeId{ShapeKind::Port, pin.id.value}, ShapeRef{model::PortShape{pin.pin, pin.id}});
  }
  return out;
}

Obstacles routing_obstacles(std::span<const std::pair<ShapeId, ShapeRef>> shapes, const Overrides& overrides) {
  std::vector<router::Block> blocks;
  blocks.reserve(shapes.size());
  for (const auto& [id, shape] : shapes) {
    const geom::Rect* given = overrides.rect_of(id);
    const geom::Rect r = given != nullptr ? *given : shape.gui_rect();
    blocks.push_back(router::Block{router::to_lattice(r.min.x), router::to_lattice(r.min.y),
                                   router::to_lattice(r.max.x), router::to_lattice(r.max.y)});
  }
  return Obstacles::of(std::move(blocks));
}

std::vector<RouteWaypoints> route_update_closed(Drawing& drawing, std::span<const RouteId> ripup,
                                                const Overrides& overrides, const Riders& riders,
                                                const Foreground* foreground) {
  // The scope's routes as its index lists them (existing records,
  // ascending), shared with the index: a frame that re-solves a few wires
  // does not copy every wire of the scope.
  doc::IdSet<RouteId> ids;
  {
    const auto v = drawing.view();
    if (const auto* entry = v.index.scope(drawing.current_scope().value_or(doc::BlockId{}))) ids = entry->routes;
  }
  base::Span span(base::Level::Info, ROUTING_TARGET, "route_update_closed", "routes={} ripup={}", ids.size(), ripup.size());

  ClosedContext context;
  context.overrides = overrides;
  {
    base::Span anchors_span(base::Level::Info, ROUTING_TARGET, "closed_anchors");
    const auto& document = drawing.view().document;
    AnchorShapes shapes(drawing);
    // The obstacles below come from the same scene.
    const SceneView scene = routing_scene(drawing);
    // With a foreground, its disturbed routes of the scope, else every route
    // of the scope; ascending.
    std::vector<RouteId> disturbed;
    if (foreground != nullptr) {
      for (RouteId id : foreground->disturbed) {
        if (ids.contains(id)) disturbed.push_back(id);
      }
    } else {
      ids.append_to(disturbed);
    }
    for (RouteId id : disturbed) {
      const auto* route = document.route(id);
      if (route == nullptr) continue;
      const auto from = anchor_kept_or_on(drawing, &scene, route->from, overrides, shapes);
      if (!from) continue;
      const auto to = anchor_kept_or_on(drawing, &scene, route->to, overrides, shapes);
      if (!to) continue;
      context.anchors.push_back(AnchorEntry{*from, id, *to});
    }
  }
  if (riders.rides) rider_maps(drawing, riders, ids, context.anchors, context);

  const Obstacles obstacles = scene_obstacles(drawing, overrides);

  std::vector<bool> intact_entries(context.anchors.size());
  for (std::size_t i = 0; i < context.anchors.size(); ++i) {
    const AnchorEntry& a = context.anchors[i];
    intact_entries[i] = intact(drawing.presentation().route_geometry.find(a.route), a, obstacles, ripup);
  }
  context.scope_route_ids = ids;

  if (riders.rides) {
    preview(drawing, context, intact_entries);
    return {};
  }
  return settle(drawing, context, obstacles, intact_entries);
}

void reconstruct_routes_reaching(Drawing& drawing, const RouteReach& reach) {
  std::vector<RouteId> reaching;
  if (const auto* only = std::get_if<model::route_reach::Only>(&reach)) {
    // Taking a few previews back (or rebuilding the routes near a change)
    // asks after those routes, not every wire: the scope's set answers
    // membership, and the listed ids come ascending.
    const auto v = drawing.view();
    if (const doc::BlockIndex* entry = v.index.scope(drawing.current_scope().value_or(doc::BlockId{}))) {
      for (RouteId id : only->routes) {
        if (entry->routes.contains(id)) reaching.push_back(id);
      }
    }
  } else {
    reaching = scope_routes_reaching(drawing, reach);
  }
  reconstruct_scope_routes(drawing, std::move(reaching));
}

namespace {

// The routes of a rebuild near a change that were left out of its list
// (each would be rebuilt as it stands), for healing, which reads the ends of
// every route of the pass in its order: `again()` answers the routes near
// the change as the courses stand now, and `asked` the routes that were
// tried for the list (ascending), whose courses the pass may have written.
struct LeftOut {
  std::function<std::vector<RouteId>()> again;
  std::span<const RouteId> asked;
};

// The routes near the change as they stood before the pass: those that
// stand near it now and were not tried, whose courses the pass did not
// write, and the listed ones.
std::vector<RouteId> whole_pass(const LeftOut& left, std::span<const RouteId> listed) {
  std::vector<RouteId> now = left.again();
  std::vector<RouteId> out;
  out.reserve(now.size() + listed.size());
  std::ranges::set_difference(now, left.asked, std::back_inserter(out));
  const auto middle = static_cast<std::ptrdiff_t>(out.size());
  out.insert(out.end(), listed.begin(), listed.end());
  std::inplace_merge(out.begin(), out.begin() + middle, out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void rebuild_listed(Drawing& drawing, const SceneView& view, const SceneChanges& changes,
                    std::vector<RouteId> reaching, const LeftOut* left);

}  // namespace

void reconstruct_scope_routes(Drawing& drawing, std::vector<RouteId> reaching) {
  if (reaching.empty()) return;
  // The scene is read before anything is laid: its changes are those of
  // this view whatever is written below.
  const SceneView view = routing_scene(drawing);
  const SceneChanges changes(drawing, view);
  rebuild_listed(drawing, view, changes, std::move(reaching), nullptr);
}

namespace {

// Rebuilds the listed routes (ascending, each one of the scope's); with
// `left`, routes were left out of the list that healing must read as well.
void rebuild_listed(Drawing& drawing, const SceneView& view, const SceneChanges& changes,
                    std::vector<RouteId> reaching, const LeftOut* left) {
  if (reaching.empty()) return;
  const auto& document = drawing.view().document;
  auto& geometries = drawing.presentation().route_geometry;
  struct Anchored {
    RouteId id;
    Endpoints ends;
    const doc::Route* route;
  };
  std::vector<Anchored> anchored;
  // Where each route whose note still holds stands in `reaching`: it is
  // passed over without finding its ends, which only healing asks for.
  std::vector<std::size_t> kept;
  {
    base::Span span(base::Level::Info, ROUTING_TARGET, "anchors", "routes={}", reaching.size());
    anchored.reserve(reaching.size());
    widget::AnchorShapes shapes(drawing);
    for (std::size_t i = 0; i < reaching.size(); ++i) {
      const RouteId id = reaching[i];
      if (const RouteGeometry* found = geometries.find(id); found != nullptr && changes.keeps(*found, id)) {
        kept.push_back(i);
        continue;
      }
      const doc::Route* route = document.route(id);
      if (const auto ends = widget::ends_of(drawing, &view, route, shapes)) anchored.push_back({id, *ends, route});
    }
  }
  Obstacles obstacles;
  {
    base::Span span(base::Level::Info, ROUTING_TARGET, "obstacles");
    obstacles = scene_obstacles(drawing, Overrides{});
  }
  std::vector<Deferred> deferred;
  {
    base::Span span(base::Level::Info, ROUTING_TARGET, "straighten", "routes={}", anchored.size());
    std::vector<Point> points;
    widget::Corners corners;
    for (const auto& [id, ends, route] : anchored) {
      const RouteGeometry* found = geometries.find(id);
      // Most routes near a change still lay as they did: their rebuild would
      // write the course they have, which changes nothing.
      if (found != nullptr && rebuilds_as(route->waypoints, *found, ends, obstacles, points, corners)) {
        changes.note(*found, id, route->waypoints);
        continue;
      }
      // The rebuild writes start, end and every edge, or nothing at all.
      RouteGeometry geometry;
      const auto rebuilt = reconstruct_legs(route->waypoints, geometry, ends, obstacles, true, nullptr);
      // A deferred route gets its course from the healing below, which lays
      // every one of them: an empty course filed for it meanwhile would only
      // be unfiled again, and the empty courses all share the cell at the
      // origin, whose list each unfiling searches.
      if (rebuilt) {
        geometries.set(id, std::move(geometry));
        changes.note(*geometries.find(id), id, route->waypoints);
      } else {
        deferred.push_back(Deferred{id, ends, route->waypoints});
      }
    }
  }
  if (!deferred.empty() && left != nullptr) {
    reaching = whole_pass(*left, reaching);
    // Every route of the pass is kept but those anchored.
    kept.clear();
    std::size_t next = 0;
    for (std::size_t i = 0; i < reaching.size(); ++i) {
      if (next < anchored.size() && anchored[next].id == reaching[i]) {
        ++next;
      } else {
        kept.push_back(i);
      }
    }
  }
  if (!deferred.empty() && !kept.empty()) {
    // Healing reads the ends of every route of the pass, in its order.
    widget::AnchorShapes shapes(drawing);
    std::vector<Anchored> all;
    all.reserve(anchored.size() + kept.size());
    std::size_t next = 0;
    auto kept_at = kept.begin();
    for (std::size_t i = 0; i < reaching.size(); ++i) {
      if (kept_at != kept.end() && *kept_at == i) {
        ++kept_at;
        const doc::Route* route = document.route(reaching[i]);
        if (const auto ends = widget::ends_of(drawing, &view, route, shapes)) all.push_back({reaching[i], *ends, route});
      } else if (next < anchored.size() && anchored[next].id == reaching[i]) {
        all.push_back(anchored[next++]);
      }
    }
    anchored = std::move(all);
  }
  if (deferred.empty()) return;
  base::Span span(base::Level::Info, ROUTING_TARGET, "route_deferred", "deferred={}", deferred.size());
  ClosedContext context;
  context.route_ids = std::move(reaching);
  context.anchors.reserve(anchored.size());
  for (const auto& [id, ends, route] : anchored) {
    context.anchors.push_back(AnchorEntry{model::to_canvas(to_grid(ends.from)), id,
                                          model::to_canvas(to_grid(ends.to))});
  }
  // Healing builds its lattice next, the largest thing a presentation holds:
  // the list it no longer needs goes first.
  std::vector<Anchored>().swap(anchored);
  const geom::Rect region = healing_region(region_points(deferred));
  heal(std::move(deferred), region,
       [&](const HealScope& scope, std::span<const Deferred> items, HealSearched& searched) {
         return heal_reconstruct(drawing, context, obstacles, scope, items, searched);
       });
}

using present::NoteCover;
using present::RouteGeometries;

// The cover keeps only so many areas, and is let go past so many unnoted
// routes: asking it would then cost more than it saves.
constexpr std::size_t COVER_AREAS = 4;
constexpr std::size_t MOST_UNNOTED = 4096;

// Whether one of the areas holds the rectangle, bounds included.
bool passed(std::span<const geom::Rect> areas, const geom::Rect& r) {
  return std::ranges::any_of(areas, [&](const geom::Rect& a) {
    return a.min.x <= r.min.x && a.min.y <= r.min.y && r.max.x <= a.max.x && r.max.y <= a.max.y;
  });
}

router::Region region_of(const model::LaidNote::Box& b) noexcept { return {b.x0, b.x1, b.y0, b.y1}; }

bool meets(const model::LaidNote::Box& b, const router::Region& r) noexcept {
  return b.x0 <= r.x1 && r.x0 <= b.x1 && b.y0 <= r.y1 && r.y0 <= b.y1;
}

// Files the route under its note box, or, with none, takes it out.
void file_note(NoteCover& cover, RouteId id, const model::LaidNote::Box* box) {
  auto it = cover.filed.find(id);
  if (it != cover.filed.end()) {
    const model::LaidNote::Box& was = it->second;
    if (box != nullptr && was == *box) return;
    cover.filing.unfile(id, region_of(was));
    if (box == nullptr) {
      cover.filed.erase(it);
      return;
    }
    it->second = *box;
  } else {
    if (box == nullptr) return;
    cover.filed.emplace(id, *box);
  }
  cover.filing.file(id, region_of(*box));
}

// After a pass, what the courses of the asked routes (ascending, each once,
// every route listed unnoted among them) carry: the noted ones are filed
// under their note box, the others listed unnoted.
void learn(NoteCover& cover, const RouteGeometries& geometries, std::span<const RouteId> asked) {
  std::vector<RouteId> unnoted;
  for (RouteId id : asked) {
    const RouteGeometry* course = geometries.find(id);
    const model::LaidNote::Box* box = course != nullptr ? course->laid.box_for(cover.serial, id.value) : nullptr;
    file_note(cover, id, box);
    if (course != nullptr && box == nullptr) unnoted.push_back(id);
  }
  cover.unnoted = std::move(unnoted);
}

void ascending_once(std::vector<RouteId>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

void reconstruct_near(Drawing& drawing, const model::route_reach::Near& near) {
  present::Presentation& presentation = drawing.presentation();
  NoteCover& cover = presentation.note_cover;
  RouteGeometries& geometries = presentation.route_geometry;
  const auto v = drawing.view();
  // The scene is read before anything is laid: its changes are those of
  // this view whatever is written below.
  const SceneView view = routing_scene(drawing);
  const SceneChanges changes(drawing, view);
  const std::uint64_t serial = changes.serial();
  auto forget = [&] {
    cover = NoteCover{};
    geometries.unmark(RouteGeometries::Follower::Notes);
  };
  // The courses written since the last pass, while the cover holds.
  std::optional<std::vector<RouteGeometries::Written>> written;
  if (serial != 0 && cover.serial == serial) {
    written = geometries.written_since(cover.mark, RouteGeometries::Follower::Notes);
  }
  if (!written) {
    cover = NoteCover{};
    cover.serial = serial;
  }
  // Every route whose course the cover may no longer know.
  std::vector<RouteId> asked = cover.unnoted;
  if (written) {
    for (const RouteGeometries::Written& w : *written) asked.push_back(w.route);
  }
  const doc::BlockIndex* entry = v.index.scope(drawing.current_scope().value_or(doc::BlockId{}));
  // Every route has a course, but for those the changes made.
  const bool every = drawing::courses_cover(drawing, changes.routes());
  const model::RouteReach reach = near;
  std::vector<RouteId> reaching;
  std::optional<LeftOut> left;
  const bool within = written && every && entry != nullptr && passed(cover.areas, near.rect);
  if (within) {
    // Only the routes that may change: the unnoted and written ones, those
    // whose records changed, those whose note box meets a changed shape, and
    // the previews taken back.
    std::span<const RouteId> touched = changes.routes();
    asked.insert(asked.end(), touched.begin(), touched.end());
    changes.each_box([&](const router::Region& r) {
      if (cover.filing.meeting(r, asked)) return;
      for (const auto& [id, box] : cover.filed) {
        if (meets(box, r)) asked.push_back(id);
      }
    });
    for (RouteId id : near.routes) asked.push_back(id);
    ascending_once(asked);
    for (RouteId id : asked) {
      if (entry->routes.contains(id) && drawing.route_reaches(id, reach)) reaching.push_back(id);
    }
    left = LeftOut{[&] {
                     std::optional<doc::IdSet<RouteId>> only = drawing::routes_near(drawing, near, changes.routes());
                     if (!only) return scope_routes_reaching(drawing, reach);
                     std::vector<RouteId> now;
                     only->append_to(now);
                     return now;
                   },
                   asked};
  } else {
    // Without a course for every route the filing cannot answer.
    std::optional<doc::IdSet<RouteId>> only =
        every ? drawing::routes_near(drawing, near, changes.routes()) : std::nullopt;
    if (!only) {
      forget();
      rebuild_listed(drawing, view, changes, scope_routes_reaching(drawing, reach), nullptr);
      return;
    }
    only->append_to(reaching);
    asked.insert(asked.end(), reaching.begin(), reaching.end());
  }
  cover.mark = geometries.mark(RouteGeometries::Follower::Notes);
  rebuild_listed(drawing, view, changes, reaching, left ? &*left : nullptr);
  const auto during = geometries.written_since(cover.mark, RouteGeometries::Follower::Notes);
  if (!during || serial == 0) {
    forget();
    return;
  }
  for (const RouteGeometries::Written& w : *during) asked.push_back(w.route);
  ascending_once(asked);
  learn(cover, geometries, asked);
  if (cover.unnoted.size() > MOST_UNNOTED) {
    forget();
    return;
  }
  if (!within) {
    cover.areas.push_back(near.rect);
    if (cover.areas.size() > COVER_AREAS) cover.areas.erase(cover.areas.begin());
  }
  cover.mark = geometries.mark(RouteGeometries::Follower::Notes);
}

}  // namespace tavrendol::editor::widget
