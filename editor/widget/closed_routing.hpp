#pragma once
// Closed routing: deciding, for the scope on view, which wires must be
// re-solved after shapes moved, were resized or had pins relocated, and
// re-solving them against the scope's blocks.
//
// `route_update_closed` runs in two modes. With a rider predicate (a drag
// preview) it re-solves the disturbed wires straight into the presentation,
// marks them previewed and answers nothing. Without one (settling a sealed
// gesture) it rebuilds each wire from its stored waypoints and answers the
// new waypoints of every wire it handled; the caller commits them.
// The rebuilds of the cached courses of the routes that reach an area, for
// the presentation refresh, are editor/widget/near_rebuild.cpp.
//
// A wire whose cached course still starts and ends exactly at its anchors
// and runs through no block is intact: settling keeps its course, previews
// leave it alone. Wires with a leg that cannot be laid straight are
// deferred and healed on a lattice (editor/widget/healing.hpp).
//
// Units: shapes and anchors in canvas units (15 per grid step), waypoints
// and router points on the lattice (one step per grid step). Missing
// routes, pins and shapes drop a wire silently; nothing here fails.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "doc/geometry.hpp"
#include "doc/id.hpp"
#include "doc/id_set.hpp"
#include "doc/values.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/widget/auto_route.hpp"
#include "editor/widget/foreground.hpp"
#include "editor/widget/reconstruct.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::widget {

// The routing scene's view of one document (editor/widget/routing_scene.hpp).
struct SceneView;

inline constexpr std::string_view ROUTING_TARGET = "tavrendol_editor::widget::routing";

// A pin taken to sit at another slot and side of its block than its record
// says.
struct SlotOverride {
  doc::PinId pin;
  std::uint32_t slot = 0;
  doc::PinSide side = doc::PinSide::West;
};

// What a gesture in progress has changed but not yet written. Both lists
// are searched in order, first match winning; both are empty outside
// previews.
struct Overrides {
  std::vector<std::pair<model::ShapeId, geom::Rect>> rects;
  std::vector<SlotOverride> slots;

  const geom::Rect* rect_of(model::ShapeId shape) const noexcept;
  const SlotOverride* slot_of(doc::PinId pin) const noexcept;
};

// How the pins of a gesture in progress move.
struct Riders {
  // True for a pin that moves with the gesture. Set only by previews: its
  // presence selects the preview mode of route_update_closed.
  std::function<bool(doc::PinId)> rides;
  // The shift of a route whose two end pins both ride.
  GridOffset delta;
  // Every pin for which `rides` holds, when the caller knows them: the
  // routes that move whole are then found from these pins' wires instead of
  // a walk of the scope. Unset, every scope route is tried.
  std::optional<std::vector<doc::PinId>> pins;
};

// Where one route's two pins anchor it, canvas units.
struct AnchorEntry {
  geom::Pos2 from;
  doc::RouteId route;
  geom::Pos2 to;
};

// One route to re-solve in a preview.
struct Rerouting {
  std::vector<doc::Waypoint> waypoints;
  Endpoints ends;
  // Present exactly when both end pins ride.
  std::optional<GridOffset> translate;
};
using PreviewItem = std::pair<doc::RouteId, Rerouting>;

// A route with a leg that only a lattice search can lay.
struct Deferred {
  doc::RouteId route;
  Endpoints ends;
  std::vector<doc::Waypoint> waypoints;
};

// The waypoint ordinals a preview leaves out of a route, ascending, and
// whether some of them were left out because the course doubled back there.
struct Drop {
  std::vector<std::size_t> ordinals;
  bool backtracks = false;
};

// What healing needs of one call, built once.
struct ClosedContext {
  Overrides overrides;
  // Ascending: the routes whose courses weigh on the lattice and whose
  // waypoints seed it.
  std::vector<doc::RouteId> route_ids;
  // When set, stands for `route_ids`: the scope index's own set, shared
  // rather than copied, so that a drag frame does not copy every wire of the
  // scope.
  std::optional<doc::IdSet<doc::RouteId>> scope_route_ids;
  // Whether the route is one of those `route_ids` stands for.
  bool takes_part(doc::RouteId id) const noexcept {
    return scope_route_ids ? scope_route_ids->contains(id) : std::binary_search(route_ids.begin(), route_ids.end(), id);
  }
  // The routes `route_ids` stands for, ascending: a copy, for the passes
  // that visit every one of them anyway.
  std::vector<doc::RouteId> routes() const {
    if (!scope_route_ids) return route_ids;
    std::vector<doc::RouteId> out;
    scope_route_ids->append_to(out);
    return out;
  }
  std::vector<AnchorEntry> anchors;
  std::unordered_map<doc::RouteId, Drop> drops;
  std::unordered_map<doc::RouteId, GridOffset> translations;
};

using RouteWaypoints = std::pair<doc::RouteId, std::vector<doc::Waypoint>>;

// The shapes that wire ends attach to, each read from the drawing once per
// pass: a block's shape lists its pins, and a pass over every wire of a
// scope would otherwise list them again for every wire end on the block.
// Valid as long as the drawing's view. Shared with the rebuilds of the
// scope's courses (editor/widget/near_rebuild.cpp).
class AnchorShapes {
 public:
  explicit AnchorShapes(const drawing::DrawingView& drawing) : drawing_(&drawing) {}

  const model::ShapeRef* operator()(model::ShapeId id) {
    if (id.kind != model::ShapeKind::Block) {
      other_ = drawing_->shape(id);
      return other_ ? &*other_ : nullptr;
    }
    auto [it, fresh] = blocks_.try_emplace(id.id);
    if (fresh) it->second = drawing_->shape(id);
    return it->second ? &*it->second : nullptr;
  }

 private:
  const drawing::DrawingView* drawing_;
  std::unordered_map<std::uint32_t, std::optional<model::ShapeRef>> blocks_;
  std::optional<model::ShapeRef> other_;
};

// Where the route's wire leaves and reaches its pins on the lattice: the
// scene's anchors where the scene, if any, holds them for the view, else read
// through `shapes`. None when the route or either anchor is missing.
std::optional<Endpoints> ends_of(const drawing::DrawingView& drawing, const SceneView* scene, const doc::Route* route,
                                 AnchorShapes& shapes);

// Where a wire attaches to the pin, with the overrides applied: on the
// pin's port when it is a pin of the scope (a pin without owner only at the
// top level), else on its owner block. None for a missing pin or shape.
std::optional<geom::Pos2> anchor_pos_overridden(const drawing::DrawingView& drawing, doc::PinId pin,
                                                const Overrides& overrides);

// The route's two anchors on the lattice, without overrides; none when the
// route or either anchor is missing.
std::optional<Endpoints> route_ends(const drawing::DrawingView& drawing, doc::RouteId route);

// The lattice points the routes seed, route by route: each anchor that
// exists (no overrides), then the stored waypoints. Reads each block's
// shape once for all the wire ends on it.
std::vector<router::Point> route_seeds(const drawing::DrawingView& drawing, std::span<const doc::RouteId> routes);

// The obstacles and anchor carriers of the scope: its child blocks
// (ascending), then the scope's own pins as ports (ascending).
std::vector<std::pair<model::ShapeId, model::ShapeRef>> routing_shapes(const drawing::DrawingView& drawing);

// The routing shapes' rectangles (the override first) on the lattice.
Obstacles routing_obstacles(std::span<const std::pair<model::ShapeId, model::ShapeRef>> shapes,
                            const Overrides& overrides);

// The row of a pin at `slot` of a block at `rect` whose pins start at row
// `first`, and its anchor one stub length out on `side`.
geom::Pos2 slot_anchor(const geom::Rect& rect, doc::PinSide side, std::uint32_t slot,
                       std::uint32_t first) noexcept;

// The wire anchor of a pin shown as a port at `rect`.
geom::Pos2 port_anchor(const geom::Rect& rect, const doc::Pin& pin) noexcept;

// Re-solves the scope's wires (only the foreground's disturbed ones when a
// foreground is given). Routes in `ripup` count as not intact. Settle mode
// answers the rebuilt routes' waypoints in ascending route id, then the
// healed ones in ascending route id; preview mode answers nothing.
std::vector<RouteWaypoints> route_update_closed(drawing::Drawing& drawing, std::span<const doc::RouteId> ripup,
                                                const Overrides& overrides, const Riders& riders,
                                                const Foreground* foreground);
// Settle mode alone, which writes only courses: into `presentation`, which
// must be the one the view reads. The same as route_update_closed with no
// ripup, overrides or riders.
std::vector<RouteWaypoints> settle_closed(const drawing::DrawingView& drawing, present::Presentation& presentation,
                                          const Foreground* foreground);

}  // namespace tavrendol::editor::widget
