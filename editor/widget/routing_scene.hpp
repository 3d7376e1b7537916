#pragma once
// The routing scene of a scope: the routing shapes' obstacle rectangles,
// indexed once per document value and scope and kept in the presentation,
// so that a drag frame or a rider settling a few wires asks an index of the
// scope instead of building every block with its pins again.
//
// Each routing shape (the child blocks, then the scope's own pins as ports,
// as `routing_shapes` lists them) has its lattice rectangle in the shared
// obstacle index and a reach box: the lattice box that covers its rectangle
// and the channel seeds of its pins. A lattice limited to a region needs
// only the shapes whose reach box meets the region: the builder drops every
// other block and seed anyway. The scene never holds a gesture's overrides;
// the callers lay them over it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/rev.hpp"
#include "editor/model/cell_filing.hpp"
#include "editor/widget/closed_routing.hpp"
#include "router/router.hpp"

namespace tavrendol::editor::widget {

// What changed since a scene's document: the shapes and routes whose records
// a fold wrote, or that differ between the two documents, each list
// ascending.
struct FoldTouched {
  // The folded document.
  doc::DocStamp stamp;
  std::vector<model::ShapeId> shapes;
  std::vector<doc::RouteId> routes;
};

// A shape's part of a lattice over the whole scope: its block with the moats
// and the channel seeds beside its pins, as a build given the shape alone
// lays them.
struct ShapePart {
  std::vector<router::Block> blocks;
  std::vector<router::ChannelSeed> seeds;
};

// The parts worked out so far for shapes as a scene's document has them. A
// lattice over the whole scope reads every shape's part, and working them
// all out again took longer than the rest of a commit's whole-scope pass.
struct ShapeParts {
  std::map<model::ShapeId, ShapePart> by_shape;
};

struct RoutingScene {
  // Names this scene among every scene the process builds or rebases: a
  // note made against a scene's document names the scene by it, so a scene
  // brought to another document takes a new number. A scene numbered 0
  // (none that `of` or `rebase` gives) has notes neither made nor trusted
  // against it.
  std::uint64_t serial = 0;
  doc::DocStamp stamp;
  // The document the scene was built for: another value of the same diagram
  // is compared with it record map by record map.
  std::optional<doc::Document> basis;
  std::optional<doc::BlockId> scope;
  // The routing shapes in routing-shape order, which is ascending.
  std::vector<model::ShapeId> ids;
  // The shapes' lattice rectangles, one block per shape. A scene rebased
  // lays the rectangles of the shapes it re-indexed over those of the scene
  // it came from; the positions of the blocks are the scene's own affair.
  std::shared_ptr<const Obstacles> obstacles;
  // The lattice box of each shape's rectangle and pin seeds, item i for
  // ids[i].
  std::vector<router::Block> reach;

  // The position of the shape in `ids`; none when it is no routing shape.
  std::optional<std::uint32_t> index_of(model::ShapeId id) const noexcept;
  // The positions, ascending, of the shapes whose reach box meets the
  // region (bounds included).
  std::vector<std::uint32_t> meeting(const router::Region& region) const;

  // Where a wire attaches to each pin of the shapes, read off the shape the
  // scene holds for it without overrides, ascending by pin and then shape:
  // every wire end on the scope asks for one, and would build its block
  // again. A pin listed on two shapes is listed twice and answered by
  // neither.
  struct PinAnchor {
    doc::PinId pin;
    model::ShapeId shape;
    geom::Pos2 at;
    friend bool operator==(const PinAnchor&, const PinAnchor&) = default;
  };
  std::vector<PinAnchor> anchors;
  // The pin's entry; none when no shape, or more than one, lists it.
  const PinAnchor* anchor_of(doc::PinId pin) const noexcept;

  // The scope's routes that store waypoints, ascending, and the lattice box
  // of each one's waypoints.
  std::vector<doc::RouteId> routed;
  std::vector<router::Block> waypoint_boxes;

  // The routes, ascending, with a stored waypoint inside the region (and
  // perhaps a few more).
  std::vector<doc::RouteId> waypoints_meeting(const router::Region& region) const;

  // Where the scope's wires end on the lattice, kept for a lattice over the
  // whole scope, whose first line would otherwise look up both pins of every
  // wire: each route's anchors (those it has, none to two) with its
  // waypoint count, ascending by route.
  struct WireEnds {
    doc::RouteId route;
    std::array<router::Point, 2> at{};
    std::uint8_t count = 0;
    // Both anchors were read off the anchor table, and stand as long as the
    // shapes they name do; else read off the shapes, which any change may
    // move.
    bool kept = false;
    std::uint32_t waypoints = 0;
    friend bool operator==(const WireEnds&, const WireEnds&) = default;
  };
  std::vector<WireEnds> wire_ends;
  // What a kept end stands on, ascending: the shape the anchor table names
  // for its pin and, on a block, the pin's own port identifier (a pin
  // record changed touches that), each with the route.
  std::vector<std::pair<model::ShapeId, doc::RouteId>> ends_on;
  // The routes, ascending, whose ends are not kept.
  std::vector<doc::RouteId> ends_unkept;
  // Every anchor of `wire_ends`, as often as given, ascending by row then
  // column, and by column then row: shared with the lines that read them.
  std::shared_ptr<const std::vector<router::Point>> ends_by_row;
  std::shared_ptr<const std::vector<router::Point>> ends_by_column;
  std::size_t waypoint_count = 0;

  // Indexes the drawing's routing shapes and the scope's waypoints.
  static RoutingScene of(const drawing::DrawingView& drawing);

  // Brings the scene to the drawing's document, which differs from the
  // scene's own by the touched records (ascending): those shapes and routes
  // are indexed again from the drawing, every other entry stays. Answers as
  // `of` would for the drawing, in the cost of the records touched (now and
  // then, of every shape: the rectangles laid over the first ones are
  // folded into one index once they are many). Takes a new serial.
  void rebase(std::span<const model::ShapeId> shapes, std::span<const doc::RouteId> routes,
              const drawing::DrawingView& drawing);

  // The obstacles of the scene with the shapes at the positions `hidden`
  // taken out and the blocks `laid` put in, for a job that moves those
  // shapes: one layer over the scene's first index.
  Obstacles with_changes(std::span<const std::uint32_t> hidden, std::vector<router::Block> laid) const;

  // The lists of the last other document asked about: a closed-routing
  // frame asks for the scene several times, and a view only reads them.
  mutable std::shared_ptr<const FoldTouched> last_fold;

  // The parts of the scene's shapes worked out by the lines read over the
  // whole scope, made on first asking. Only a shape whose record the
  // scene's document holds may be put in; a rebase takes out the touched
  // shapes (or, when others hold the table, starts a new one), so an entry
  // always stands for the shape as the scene has it.
  std::shared_ptr<ShapeParts> shape_parts() const;

 private:
  // The obstacles as layers: the first index, built for the shapes of some
  // earlier document, and the rectangles laid over it since, with the
  // blocks of the first index that they replace. The block of shape i is
  // the `slots_[i]`-th counted over both: the first index's blocks, then
  // `laid_` (where a block replaced again is one that meets nothing).
  std::shared_ptr<const Obstacles> first_;
  std::vector<router::Block> laid_;
  std::vector<std::uint32_t> replaced_;
  std::vector<std::uint32_t> slots_;
  // Shapes filed by their reach box, routes by their waypoint box.
  model::CellFiling<model::ShapeId> shape_cells_;
  model::CellFiling<doc::RouteId> waypoint_cells_;

  void lay_obstacles();

  mutable std::shared_ptr<ShapeParts> parts_;
};

// What a routing job reads of the scope: a scene, and the shapes and routes
// whose records changed since it was built, which the job takes from the
// view instead.
struct SceneView {
  std::shared_ptr<const RoutingScene> scene;
  // Ascending; they point into `fold`.
  std::span<const model::ShapeId> touched;
  std::span<const doc::RouteId> touched_routes;
  std::shared_ptr<const FoldTouched> fold;
};

// The scene of the drawing's view and scope: the presentation's cached one
// when it was built for the same document value and scope; when the view's
// document was folded from that one, the cached scene with the records the
// fold touched (so a sealed gesture's riders cost what it wrote); when it is
// another value of the same diagram (a later head, the prediction of a
// gesture on it, a revision restored over it), the cached scene with the
// records that differ between the two, found by comparing their record maps,
// which share what the commits left. Past a few such records every job on
// the view would ask about each of them again: the cached scene is rebased
// onto the view's document instead (in place when the presentation alone
// holds it, which is why a presentation's scene is always made as a
// non-const object), as long as rebasing costs less than building. Else a
// scene built anew and cached in its place.
SceneView routing_scene(const drawing::DrawingView& drawing);

// The wire ends of the drawing's scope, as the scene's `wire_ends` lists
// them for a scene built for the drawing's document: the kept scene's own
// when nothing was touched since, else those with the touched routes and the
// ends on touched shapes read again.
struct ScopeWireEnds {
  // Ascending by row then column, and by column then row.
  std::shared_ptr<const std::vector<router::Point>> by_row;
  std::shared_ptr<const std::vector<router::Point>> by_column;
  std::size_t waypoints = 0;
  // The box of every waypoint of the scope's routes; empty (x0 > x1) when
  // there is none.
  router::Region waypoint_box;
};
ScopeWireEnds scope_wire_ends(const drawing::DrawingView& drawing);

// The scene as the scene of another value with the same records as its own
// (a document folded anew from the commit that created that one), under a
// new serial: the same object when nothing else holds it, else a copy.
std::shared_ptr<const RoutingScene> retargeted(std::shared_ptr<const RoutingScene> scene,
                                               const doc::Document& document);

// Where a wire attaches to the pin, from the scene's table: none when the
// view's document changed the pin or its shape since the scene was built,
// when the overrides move either, or when no shape of the scene holds it
// (the caller then reads the shape itself).
std::optional<geom::Pos2> kept_anchor(const SceneView& view, doc::PinId pin, const Overrides& overrides) noexcept;

// The routing shape of the view's scope under the identifier; none when the
// scope no longer holds it.
std::optional<model::ShapeRef> routing_shape(const drawing::DrawingView& drawing, model::ShapeId id);

// The routing shapes, ascending, of the scene whose reach box meets the
// region and the touched ones (whether the view still holds them is for
// the caller to ask).
std::vector<model::ShapeId> shapes_meeting(const SceneView& view, const router::Region& region);

// Calls seed(anchor) with the canvas anchor of each pin of the shape shown
// at `rect`, the overrides' slots first: every pin of a block, a port's own
// pin.
template <class F>
void pin_anchors(const model::ShapeRef& shape, const geom::Rect& rect, const Overrides& overrides, F&& seed) {
  if (const auto* block = std::get_if<model::BlockShape>(&shape.value)) {
    const std::uint32_t first = block->resize_pin_shift(rect.max.y - rect.min.y);
    for (const model::BlockPin& pin : block->pins) {
      doc::PinSide side = pin.pin->slot.side;
      std::uint32_t slot = pin.pin->slot.offset;
      if (const SlotOverride* o = overrides.slot_of(pin.id)) {
        side = o->side;
        slot = o->slot;
      }
      seed(slot_anchor(rect, side, slot, first));
    }
  } else if (const auto* port = std::get_if<model::PortShape>(&shape.value)) {
    seed(port_anchor(rect, *port->pin));
  }
}

// The channel seed of a pin anchored at `anchor` on a shape at `rect`: one
// more step out than the anchor, past the stub.
router::Point pin_seed(const geom::Rect& rect, geom::Pos2 anchor) noexcept;

// The lattice box of the shape's rectangle and its pins' channel seeds, as
// the scene keeps it for each routing shape.
router::Block reach_box(const model::ShapeRef& shape);

// The obstacles of the scope with the overrides' rectangles in place of the
// shapes they move: the scene's index, with the touched and overridden
// shapes laid over it.
Obstacles scene_obstacles(const drawing::DrawingView& drawing, const Overrides& overrides);

}  // namespace tavrendol::editor::widget
