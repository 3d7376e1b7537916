/*
 * Re-solves the wires of the current scope after shapes or pins move, either as a drag preview or
 * as a settle that yields waypoints to write back. Both modes begin in closed_start: each
 * disturbed route of the scope gets its two pin anchors (from overrides, then the routing scene,
 * then the shapes themselves), the scene's obstacles are built, and each route is flagged intact
 * when its stored geometry still meets both anchors, crosses no block and is not being ripped up.
 * With riders, rider_maps records which routes move whole and which waypoints to drop, and preview
 * heals only the routes that are not intact or double back. Otherwise settle turns the corners of
 * intact courses into waypoints, rebuilds the others without their doubling-back waypoints, and
 * heals the ones that fail to rebuild together in one region.
 */
#include "editor/widget/closed_routing.hpp"

#include <algorithm>
#include <map>
#include <utility>
#include <variant>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "editor/edit/route_riders.hpp"
#include "editor/model/measure.hpp"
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

// Both anchors snapped onto the router's lattice, the form the router and the backtracking checks
// take them in.
Endpoints lattice_ends(const AnchorEntry& a) noexcept { return {lattice(a.from), lattice(a.to)}; }

// Exact float comparison with no tolerance: a stored end converted back to canvas units must match
// the anchor exactly, or the course is not intact.
bool same(geom::Pos2 a, geom::Pos2 b) noexcept { return a.x == b.x && a.y == b.y; }

// The course still starts and ends exactly at the anchors and runs through
// no block.
bool intact(const RouteGeometry* g, const AnchorEntry& a, const Obstacles& obstacles,
            std::span<const RouteId> ripup) {
  // A route with no stored geometry has no course to keep, so it is never intact.
  if (g == nullptr) return false;
  if (!same(model::to_canvas(g->start), a.from) || !same(model::to_canvas(g->end), a.to)) return false;
  for (const auto& [_, edge] : g->edges) {
    // A single edge crossing any obstacle, such as a block now standing on the wire, makes the
    // whole course not intact.
    if (obstacles.blocked(widget::to_point(edge.from), widget::to_point(edge.to))) return false;
  }
  // A route in the rip-up list is re-solved even when its course still fits.
  return std::find(ripup.begin(), ripup.end(), a.route) == ripup.end();
}

// The waypoints without the ascending ordinals.
std::vector<Waypoint> without(std::span<const Waypoint> waypoints, std::span<const std::size_t> ordinals) {
  std::vector<Waypoint> out;
  out.reserve(waypoints.size());
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    // binary_search needs `ordinals` ascending; settle sorts them before calling. E.g. five
    // waypoints without {1, 3} keep those at 0, 2 and 4.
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
  // With a pin list, the candidates are only routes wired to a riding pin, found through the
  // index's pin_routes and then kept to the scope; without one, every scope route is a candidate.
  if (riders.pins) {
    // A route whose two pins ride has a wire on a riding pin.
    const auto& pin_routes = drawing.view().index.pin_routes;
    for (doc::PinId pin : *riders.pins) {
      if (const auto* routes = pin_routes.find(pin)) wired.insert(wired.end(), routes->begin(), routes->end());
    }
    // A route on two riding pins is listed once per pin, so the list is sorted and deduplicated
    // before the scope filter.
    std::sort(wired.begin(), wired.end());
    wired.erase(std::unique(wired.begin(), wired.end()), wired.end());
    std::erase_if(wired, [&](RouteId id) { return !ids.contains(id); });
  } else {
    ids.append_to(wired);
  }
  for (RouteId id : wired) {
    const auto* route = document.route(id);
    // When both ends ride, the whole wire moves by the riders' delta and is recorded as a
    // translation.
    if (route != nullptr && riders.rides(route->from) && riders.rides(route->to)) {
      context.translations.emplace(id, riders.delta);
    }
  }
  for (const AnchorEntry& a : anchors) {
    const auto* route = document.route(a.route);
    if (route == nullptr) continue;
    const bool from_rides = riders.rides(route->from);
    const bool to_rides = riders.rides(route->to);
    // Routes that translate whole lose no waypoints, so no drop is recorded for them.
    if (from_rides && to_rides) continue;
    std::vector<std::size_t> ordinals;
    // Exactly one end riding: the trimmed ordinals take off the approach at the riding end, and
    // `to_rides` picks which end. With neither end riding nothing is trimmed, but backtracking is
    // still checked below.
    if (from_rides != to_rides) ordinals = edit::trimmed_ordinals(route->waypoints, to_rides);
    std::vector<Waypoint> rest;
    // Maps each index of `rest` back to the route's own list, because backtracking is measured on
    // the trimmed list.
    std::vector<std::size_t> full;  // ordinal in the whole list of each kept waypoint
    for (std::size_t i = 0; i < route->waypoints.size(); ++i) {
      if (std::binary_search(ordinals.begin(), ordinals.end(), i)) continue;
      rest.push_back(route->waypoints[i]);
      full.push_back(i);
    }
    const Endpoints ends = lattice_ends(a);
    const std::vector<std::size_t> back =
        edit::backtracking_ordinals(rest, widget::to_grid(ends.from), widget::to_grid(ends.to));
    // E.g. with waypoint 0 trimmed, rest index 1 is waypoint 2, so full[1] == 2 is what gets
    // dropped.
    for (std::size_t k : back) ordinals.push_back(full[k]);
    if (ordinals.empty()) continue;
    // Trimmed and doubling-back ordinals can overlap, so they are sorted and deduplicated into the
    // ascending list a drop holds.
    std::sort(ordinals.begin(), ordinals.end());
    ordinals.erase(std::unique(ordinals.begin(), ordinals.end()), ordinals.end());
    // `backtracks` is true only when doubling back was found, not for trimming alone; preview
    // reworks such a route even when its course is intact.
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
    // An intact route with no doubling back keeps its course and is not reworked, even when some
    // of its waypoints were trimmed.
    if (!backtracks && intact_entries[i]) continue;
    std::optional<GridOffset> translate;
    // A route whose two ends ride carries the riders' delta into its rerouting.
    if (auto t = context.translations.find(a.route); t != context.translations.end()) translate = t->second;
    work.emplace_back(a.route, Rerouting{route->waypoints, lattice_ends(a), translate});
  }
  std::vector<RouteId> ids;
  if (!work.empty()) {
    // One healing region spans the points of every reworked route, so they are healed against a
    // shared area.
    const geom::Rect region = healing_region(region_points(drawing, context, work));
    base::Span span(base::Level::Info, ROUTING_TARGET, "closed_route_loop", "routes={}", work.size());
    ids.reserve(work.size());
    for (const PreviewItem& item : work) ids.push_back(item.first);
    // heal splits the work into scopes and calls heal_preview for each one, passing the shared
    // searched state along.
    heal(std::move(work), region,
         [&](const HealScope& scope, std::span<const PreviewItem> items, HealSearched& searched) {
           return heal_preview(drawing, context, scope, items, searched);
         });
  }
  // Both are called even when nothing was reworked, in which case they receive an empty list.
  drawing.presentation().routes_previewed(ids, drawing.scope_path());
  drawing.preview_routes(std::move(ids));
}

std::vector<RouteWaypoints> settle(const DrawingView& drawing, present::Presentation& presentation,
                                   const ClosedContext& context, const Obstacles& obstacles,
                                   const std::vector<bool>& intact_entries) {
  const auto& document = drawing.view().document;
  auto& geometries = presentation.route_geometry;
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
      // Measured on the route's full waypoint list, since settle applies no rider trimming.
      std::vector<std::size_t> ordinals = edit::backtracking_ordinals(
          route->waypoints, widget::to_grid(ends.from), widget::to_grid(ends.to));
      if (ordinals.empty() && intact_entries[i]) {
        // An intact course has a geometry; one whose edges run from corner
        // to corner already is written back as it stands, which is no write.
        if (auto kept = widget::corners_as_waypoints(route->waypoints, *geometries.find(a.route), corners)) {
          result.emplace_back(a.route, *std::move(kept));
          continue;
        }
        // Otherwise the corners of a copy of the course become waypoints, and the copy is stored
        // as the route's geometry.
        RouteGeometry geometry = course_copy(drawing, a.route);
        result.emplace_back(a.route, widget::promote_corners_to_waypoints(route->waypoints, geometry));
        geometries.set(a.route, std::move(geometry));
        continue;
      }
      RouteGeometry geometry = course_copy(drawing, a.route);
      std::sort(ordinals.begin(), ordinals.end());
      std::vector<Waypoint> kept = without(route->waypoints, ordinals);
      // The legs are rebuilt from the kept waypoints around the obstacles; the copied geometry is
      // stored back whether or not the rebuild succeeds.
      auto rebuilt = widget::reconstruct_legs(kept, geometry, ends, obstacles, false, nullptr);
      geometries.set(a.route, std::move(geometry));
      if (!rebuilt) {
        // Routes that cannot be rebuilt are healed together after the loop, within a single
        // region.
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
           return heal_settle(drawing, presentation, context, obstacles, scope, items, searched, healed);
         });
    // Healed routes are appended after every route settled in the loop, in ascending RouteId order
    // because they come from a std::map.
    for (auto& [id, waypoints] : healed) result.emplace_back(id, std::move(waypoints));
  }
  return result;
}


// Where a wire attaches to the pin, reading the pin's shape through
// `shape_of` (ShapeId → const ShapeRef*, null when missing).
template <class ShapeOf>
std::optional<geom::Pos2> anchor_on(const DrawingView& drawing, doc::PinId pin, const Overrides& overrides,
                                    ShapeOf&& shape_of) {
  const auto id = drawing.pin_shape(pin);
  if (!id) return std::nullopt;
  const ShapeRef* shape = shape_of(*id);
  if (shape == nullptr) return std::nullopt;
  // An override rect takes the place of the shape's own rect, for blocks and ports alike.
  const geom::Rect* given = overrides.rect_of(*id);
  const geom::Rect rect = given != nullptr ? *given : shape->gui_rect();
  if (const auto* block = std::get_if<model::BlockShape>(&shape->value)) {
    if (const SlotOverride* slot = overrides.slot_of(pin)) {
      // A slot override places the pin on its given side and slot of the rect. The first slot row
      // comes from the block's resize_pin_shift for the rect's height.
      return slot_anchor(rect, slot->side, slot->slot, block->resize_pin_shift(rect.max.y - rect.min.y));
    }
    return block->anchor_point_with_rect(rect, pin);
  }
  if (const auto* port = std::get_if<model::PortShape>(&shape->value)) {
    // A port shape answers only for its own pin; any other pin asked of it has no anchor.
    if (port->id != pin) return std::nullopt;
    return port_anchor(rect, *port->pin);
  }
  // Shapes that are neither blocks nor ports give no anchor.
  return std::nullopt;
}

// Where a wire attaches to the pin: the scene's anchor where the scene, if
// any, holds one for the view, else read through `shapes`.
std::optional<geom::Pos2> anchor_kept_or_on(const DrawingView& drawing, const SceneView* scene, doc::PinId pin,
                                            const Overrides& overrides, AnchorShapes& shapes) {
  if (scene != nullptr) {
    // The scene's kept anchor wins over reading the shape again, which also spares a lookup
    // through `shapes`.
    if (const auto kept = kept_anchor(*scene, pin, overrides)) return kept;
  }
  return anchor_on(drawing, pin, overrides, shapes);
}

// Where the route's wire leaves and reaches its pins, as anchor_kept_or_on
// finds each; none when either pin has no anchor.
std::optional<std::pair<geom::Pos2, geom::Pos2>> pin_anchors(const DrawingView& drawing, const SceneView* scene,
                                                             const doc::Route& route, const Overrides& overrides,
                                                             AnchorShapes& shapes) {
  const auto from = anchor_kept_or_on(drawing, scene, route.from, overrides, shapes);
  if (!from) return std::nullopt;
  const auto to = anchor_kept_or_on(drawing, scene, route.to, overrides, shapes);
  // Either end without an anchor leaves the whole route without ends; callers then skip it.
  if (!to) return std::nullopt;
  return std::pair{*from, *to};
}

}  // namespace

// Where the route's wire leaves and reaches its pins on the lattice.
std::optional<Endpoints> ends_of(const DrawingView& drawing, const SceneView* scene, const doc::Route* route,
                                 AnchorShapes& shapes) {
  if (route == nullptr) return std::nullopt;
  const auto at = pin_anchors(drawing, scene, *route, Overrides{}, shapes);
  if (!at) return std::nullopt;
  // The anchors are read with no overrides, so the document's own positions decide them.
  return Endpoints{lattice(at->first), lattice(at->second)};
}


const geom::Rect* Overrides::rect_of(ShapeId shape) const noexcept {
  // Linear scan in which the first match wins, so a later duplicate entry for the same shape is
  // never seen.
  for (const auto& [id, rect] : rects) {
    if (id == shape) return &rect;
  }
  return nullptr;
}

const SlotOverride* Overrides::slot_of(doc::PinId pin) const noexcept {
  // As rect_of, the first override for the pin wins.
  for (const SlotOverride& s : slots) {
    if (s.pin == pin) return &s;
  }
  return nullptr;
}

geom::Pos2 slot_anchor(const geom::Rect& rect, doc::PinSide side, std::uint32_t slot,
                       std::uint32_t first) noexcept {
  // Slots up to `first` share row 0, and the subtraction happens only when slot > first, so it
  // never wraps. E.g. first 2 and slot 5 give row 3, while slot 1 gives row 0.
  const std::uint32_t row = slot > first ? slot - first : 0;
  // East places the anchor one stub length right of the rect; every other side places it one stub
  // length left.
  const float x = side == doc::PinSide::East ? rect.max.x + model::PIN_STUB_LENGTH
                                                     : rect.min.x - model::PIN_STUB_LENGTH;
  return {x, model::pin_line(rect.min.y, row)};
}

geom::Pos2 port_anchor(const geom::Rect& rect, const doc::Pin& pin) noexcept {
  const float x = model::faces_right(pin) ? rect.max.x + model::PIN_STUB_LENGTH
                                                : rect.min.x - model::PIN_STUB_LENGTH;
  // A port anchors a fixed 15 canvas units below its rect's top, on whichever side its pin faces.
  return {x, rect.min.y + 15.0f};
}

std::optional<geom::Pos2> anchor_pos_overridden(const DrawingView& drawing, doc::PinId pin, const Overrides& overrides) {
  // The shape is held in this optional so that the pointer returned to anchor_on stays valid until
  // anchor_on returns.
  std::optional<ShapeRef> shape;
  return anchor_on(drawing, pin, overrides, [&](ShapeId id) -> const ShapeRef* {
    shape = drawing.shape(id);
    return shape ? &*shape : nullptr;
  });
}

std::optional<Endpoints> route_ends(const DrawingView& drawing, RouteId id) {
  AnchorShapes shapes(drawing);
  // No scene and no overrides: both ends are read from the shapes as they currently stand.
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
    // Each end seeds only when its pin has an anchor. Missing routes seed nothing, and every
    // waypoint seeds at its grid position.
    if (const auto from = anchor_on(drawing, route->from, none, shapes)) seeds.push_back(lattice(*from));
    if (const auto to = anchor_on(drawing, route->to, none, shapes)) seeds.push_back(lattice(*to));
    for (const Waypoint& w : route->waypoints) seeds.push_back(widget::to_point(w.pos));
  }
  return seeds;
}

std::vector<std::pair<ShapeId, ShapeRef>> routing_shapes(const DrawingView& drawing) {
  base::Span span(base::Level::Info, ROUTING_TARGET, "routing_shapes");
  std::vector<std::pair<ShapeId, ShapeRef>> out;
  // Every block of the current scope, followed by each of the scope's block pins as a port shape;
  // these are the shapes routing_obstacles turns into blocks.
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
    // Each shape's override rect, or its own rect, becomes a router block whose corners are
    // converted into lattice coordinates.
    const geom::Rect r = given != nullptr ? *given : shape.gui_rect();
    blocks.push_back(router::Block{router::to_lattice(r.min.x), router::to_lattice(r.min.y),
                                   router::to_lattice(r.max.x), router::to_lattice(r.max.y)});
  }
  return Obstacles::of(std::move(blocks));
}

namespace {

// What both modes start from: the scope's wires anchored, the obstacles of
// the same scene, and which courses stand intact.
struct ClosedStart {
  ClosedContext context;
  Obstacles obstacles;
  std::vector<bool> intact_entries;
};

// The scope's routes as its index lists them (existing records, ascending),
// shared with the index: a frame that re-solves a few wires does not copy
// every wire of the scope.
doc::IdSet<RouteId> closed_scope_routes(const DrawingView& drawing) {
  doc::IdSet<RouteId> ids;
  if (const auto* entry = drawing.scope_entry()) ids = entry->routes;
  return ids;
}

ClosedStart closed_start(const DrawingView& drawing, const doc::IdSet<RouteId>& ids, std::span<const RouteId> ripup,
                         const Overrides& overrides, const Riders& riders, const Foreground* foreground) {
  ClosedStart start;
  ClosedContext& context = start.context;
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
    // With a foreground, only its disturbed routes that lie in the scope are anchored, in the
    // order it lists them; without one, every scope route is anchored.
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
      // A route with an unanchored end gets no entry, so neither preview nor settle touches it.
      if (const auto at = pin_anchors(drawing, &scene, *route, overrides, shapes)) {
        context.anchors.push_back(AnchorEntry{at->first, id, at->second});
      }
    }
  }
  // rider_maps reads the anchors gathered above, so it has to run after them.
  if (riders.rides) rider_maps(drawing, riders, ids, context.anchors, context);

  // Built with the same overrides as the anchors, so moved shapes block the wires at their new
  // rects.
  start.obstacles = scene_obstacles(drawing, overrides);

  start.intact_entries.resize(context.anchors.size());
  for (std::size_t i = 0; i < context.anchors.size(); ++i) {
    const AnchorEntry& a = context.anchors[i];
    // Entries line up with context.anchors index for index, and are judged against the obstacles
    // just built.
    start.intact_entries[i] =
        intact(drawing.presentation().route_geometry.find(a.route), a, start.obstacles, ripup);
  }
  context.scope_route_ids = ids;
  return start;
}

}  // namespace

std::vector<RouteWaypoints> route_update_closed(Drawing& drawing, std::span<const RouteId> ripup,
                                                const Overrides& overrides, const Riders& riders,
                                                const Foreground* foreground) {
  const doc::IdSet<RouteId> ids = closed_scope_routes(drawing);
  // Without a wire to settle the scope's routing scene, a pass over every
  // shape and pin of the scope (a paste of very many ports builds one only
  // to ask it nothing), is left unbuilt: settling nothing writes nothing.
  const bool none = foreground != nullptr
                        ? std::none_of(foreground->disturbed.begin(), foreground->disturbed.end(),
                                       [&](RouteId id) { return ids.contains(id); })
                        : ids.empty();
  // Nothing to settle: returns before closed_start builds any scene or obstacles.
  if (none) return {};
  base::Span span(base::Level::Info, ROUTING_TARGET, "route_update_closed", "routes={} ripup={}", ids.size(), ripup.size());
  ClosedStart start = closed_start(drawing, ids, ripup, overrides, riders, foreground);
  // While riders move, the pass only previews and hands back no waypoints to write.
  if (riders.rides) {
    preview(drawing, start.context, start.intact_entries);
    return {};
  }
  return settle(drawing, drawing.presentation(), start.context, start.obstacles, start.intact_entries);
}

std::vector<RouteWaypoints> settle_closed(const DrawingView& drawing, present::Presentation& presentation,
                                          const Foreground* foreground) {
  const doc::IdSet<RouteId> ids = closed_scope_routes(drawing);
  // Without a wire to settle the scope's routing scene, a pass over every
  // shape and pin of the scope (a paste of very many ports builds one only
  // to ask it nothing), is left unbuilt: settling nothing writes nothing.
  const bool none = foreground != nullptr
                        ? std::none_of(foreground->disturbed.begin(), foreground->disturbed.end(),
                                       [&](RouteId id) { return ids.contains(id); })
                        : ids.empty();
  if (none) return {};
  base::Span span(base::Level::Info, ROUTING_TARGET, "route_update_closed", "routes={} ripup={}", ids.size(), std::size_t{0});
  // No rip-ups, overrides or riders: anchors come from the document as it stands, and the pass
  // always settles rather than previews.
  const ClosedStart start = closed_start(drawing, ids, {}, Overrides{}, Riders{}, foreground);
  return settle(drawing, presentation, start.context, start.obstacles, start.intact_entries);
}

}  // namespace tavrendol::editor::widget
