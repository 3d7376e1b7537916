#pragma once
// The geometric questions asked of the scope on view at a canvas point or
// rectangle: which port, route label, route or shape lies there, which pins
// a rubber band covers, where a pin's wire meets it, which pin a wire end
// would snap to, and whose title handle is under the pointer. The pointer
// resolver ends with these, and the tools call them on their own.
//
// Every query reads the drawing as it stands (the prediction while a gesture
// is open) and looks at the current scope only. Point and rectangle queries
// take their shapes and routes from the drawing's candidates, and ports,
// icons and the anchors near a point ask the index for the few shapes there,
// so that with a spatial index they cost a tree query; areas, images and the
// whole list of anchor targets are scanned layer by layer. Boxes hold their
// edges; a point that is not a number (or lies far away) finds nothing.
// Nothing fails: a missing record, a shape outside the scope or a route
// without a course is simply no match.
//
// "Last wins" for icons, areas, images and ports (the one drawn on top);
// "first wins" for everything taken from the candidates, which come topmost
// first where a point is asked.
//
// Sections: pin places and anchors; point queries; rectangle and pin
// queries.

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/id.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/model/style.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::widget {

// --- pin places and anchors ----------------------------------------------------

// Where a pin meets the shape that shows it, in canvas units: its row (for a
// block pin 30 + 45·slot below the block's top, without any shift; for a
// port the middle of its rectangle) and its 15-long stub outside the side
// that faces the wire (a block's West or East edge; for a port the side its
// flip flag chooses).
struct PinPlace {
  float row = 0.0f;
  float stub_x0 = 0.0f;
  float stub_x1 = 0.0f;
  // The stub lies right of the shape.
  bool right = false;
};

// The place of `pin` (a pin the shape shows) on a block or port shape
// standing at `rect`; none for other kinds.
std::optional<PinPlace> pin_place(const model::ShapeRef& shape, const geom::Rect& rect,
                                  const doc::Pin& pin) noexcept;

// The point where a wire meets the pin, the shape standing at `rect`. A
// block pin sits at the outer end of its stub, every row moved up by the
// rows the block is too short for but never past the lowest pin; a port pin
// 15 outside the side its flip flag chooses, 15 below the port's top. None
// when the shape does not show the pin.
std::optional<geom::Pos2> pin_anchor(const model::ShapeRef& shape, const geom::Rect& rect, doc::PinId pin) noexcept;

// The wire end of a pin of the scope: on its port when the pin belongs to
// the opened block (or to the top level, at the top level), else on its
// owner block. None when that shape is not in the scope.
std::optional<geom::Pos2> anchor(const drawing::DrawingView& drawing, doc::PinId pin);

// A pin and its wire end.
struct AnchorTarget {
  doc::PinId pin;
  geom::Pos2 anchor;
  friend constexpr bool operator==(const AnchorTarget&, const AnchorTarget&) = default;
};

// Every pin of every shape of the scope (blocks, then ports), in the order
// the shapes and their pins come.
std::vector<AnchorTarget> anchor_targets(const drawing::DrawingView& drawing);
// The targets of the shapes near the point, in the same order: every target
// whose anchor lies within `reach` of the point is among them, so the nearest
// one within reach is found here as among all. With a spatial index only
// the shapes whose boxes come near are built.
std::vector<AnchorTarget> anchor_targets_near(const drawing::DrawingView& drawing, geom::Pos2 p, float reach);

// The first pin, over the candidates topmost first, whose anchor lies
// closer than 13.5 or whose stub box grown by 13.5 holds the point.
std::optional<doc::PinId> anchor_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p);

// --- point queries ---------------------------------------------------------------

// The port of the scope whose rectangle holds the point; the highest id wins.
std::optional<doc::PinId> port_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p);

// A route and one of its labels.
struct RouteLabelHit {
  doc::RouteId route;
  doc::RouteLabelId label;
  friend constexpr bool operator==(const RouteLabelHit&, const RouteLabelHit&) = default;
};

// The first label box, over the route candidates in order and each route's
// labels in order, that holds the point. A label box is the route's name (or
// the placeholder) in the route font, standing 2.625 off the course: above
// it on a horizontal stretch, turned a quarter and right of it on a vertical
// one.
std::optional<RouteLabelHit> route_label_at_pos(const drawing::DrawingView& drawing, const model::Style& style, geom::Pos2 p);

// The route whose course passes nearest the point, within the hover reach;
// of two at the same distance, the earlier candidate.
std::optional<doc::RouteId> route_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p);

// The block whose icon holds the point; the highest block id wins.
std::optional<doc::BlockId> icon_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p);

// The area whose frame band (3.75 either side of its outline) holds the
// point, or whose title anchor lies closer than 12; the highest id wins. An
// area's inside is not the area.
std::optional<doc::AreaId> area_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p);

// The shape under the point: an icon, else an area's frame or title, else an
// image (the highest id), else the topmost other shape whose rectangle holds
// the point.
std::optional<model::ShapeId> shape_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p);

// The first of the areas (by id) and then the candidates (topmost first)
// whose title anchor lies closer than 12 to the point.
std::optional<model::ShapeId> title_anchor_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p);

// --- rectangle queries -------------------------------------------------------------

// The pins of the blocks near the rectangle (ports never) whose stub box
// (15 outside the block's side, 5 either side of the unshifted row) meets it,
// touching edges included; in draw order, each block's pins ascending.
std::vector<doc::PinId> pins_in_rect(const drawing::DrawingView& drawing, const geom::Rect& rect);

// --- the same over candidates a caller already holds -------------------------------
// The pointer resolver asks several questions of one point; it fetches the
// candidates once and passes them here. `topmost` is the hit candidates of
// the point (topmost first), `routes` the route candidates of the point.
namespace hit_detail {

std::optional<model::ShapeId> shape_at(const drawing::DrawingView& drawing, std::span<const std::pair<model::ShapeId, model::ShapeRef>> topmost,
                                 geom::Pos2 p);
std::optional<RouteLabelHit> route_label_at(const drawing::DrawingView& drawing, std::span<const std::pair<doc::RouteId, model::Wire>> routes,
                                            const model::Style& style, geom::Pos2 p);
std::optional<doc::RouteId> route_at(const drawing::DrawingView& drawing, std::span<const std::pair<doc::RouteId, model::Wire>> routes,
                                geom::Pos2 p);

// A point query's rectangle: the point itself.
constexpr geom::Rect point_rect(geom::Pos2 p) noexcept { return geom::Rect{p, p}; }

// Both coordinates are numbers and finite.
bool usable(geom::Pos2 p) noexcept;

// Inclusive on every edge.
constexpr bool holds(const geom::Rect& r, geom::Pos2 p) noexcept {
  return r.min.x <= p.x && p.x <= r.max.x && r.min.y <= p.y && p.y <= r.max.y;
}
constexpr geom::Rect grown(const geom::Rect& r, float by) noexcept {
  return {{r.min.x - by, r.min.y - by}, {r.max.x + by, r.max.y + by}};
}

}  // namespace hit_detail

}  // namespace tavrendol::editor::widget
