#pragma once
// The few calls that run upward between the editor's tiers: the presentation
// asks the drawing to present a document or rebuild a scope, sealing a
// gesture asks the router to settle the riding wires, the drawing asks the
// router to rebuild a scope's courses and the scene's spatial index what
// lies in a rectangle.
// Headers of a tier include only their own tier or lower ones; the .cpp files
// of any tier may include this header and call these functions, which are
// defined by the tier that owns them (named beside each group).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "doc/commit.hpp"
#include "doc/id.hpp"
#include "doc/id_set.hpp"
#include "doc/index.hpp"
#include "doc/ops.hpp"
#include "editor/model/deletable.hpp"
#include "editor/model/route_reach.hpp"
#include "editor/model/spatial_entry.hpp"
#include "geom/grid_rect.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::present {
// The cached display state of a document (editor/present/).
struct Presentation;
}  // namespace tavrendol::editor::present

namespace tavrendol::editor::widget {

// What a gesture wrote: its operations, and the canvas rectangles that the
// blocks they touch occupied before the gesture.
struct WrittenGesture {
  std::span<const doc::OpCodes> ops;
  std::span<const geom::Rect> before;
};

// The index of one scope's shapes and routes by their canvas boxes.
struct SpatialIndex;

// The routing shapes and waypoints of one scope, indexed for one document.
struct RoutingScene;

}  // namespace tavrendol::editor::widget

namespace tavrendol::editor::drawing {

// The pair (document, index of that document) that every read and edit sees.
using View = doc::DocIndex::View;

// A scope path: the opened blocks, outermost first; empty at the top level.
using ScopePath = std::span<const doc::BlockId>;

// Owned by the drawing (editor/drawing/).

// The authoring handle (drawing.hpp), which the routing widgets rebuild
// courses through, and the reading view it extends (drawing_view.hpp).
class Drawing;
class DrawingView;

// Rebuilds the route geometry of every scope of the document (with All), after
// dropping the geometry of routes the document no longer holds.
void present_document(View view, present::Presentation& presentation);

// Rebuilds the route geometry of the routes of one scope that `reach`
// selects, after dropping the geometry of vanished routes.
void reconstruct_scope(View view, present::Presentation& presentation, ScopePath scope,
                       const model::RouteReach& reach);

// Whether every route of the document has a course but for some among
// `fresh` (ascending, each once): the routes a commit has just made have
// none until they are first laid. Every course must be of a route of the
// document, as it is once the courses of vanished routes were dropped.
bool courses_cover(const DrawingView& drawing, std::span<const doc::RouteId> fresh);

// The routes of the drawing's scope that `near` selects, found through the
// presentation's filing of courses by area instead of a walk of every route
// of the scope; `near` selects a route without a course wherever it is, so
// those among `fresh` come too. None when some other route has no course
// (courses_cover fails) or the area is not finite.
std::optional<doc::IdSet<doc::RouteId>> routes_near(const DrawingView& drawing, const model::route_reach::Near& near,
                                                    std::span<const doc::RouteId> fresh);

}  // namespace tavrendol::editor::drawing

namespace tavrendol::editor::widget {

// Owned by the routing widgets (editor/widget/).

// Settles the wires that ride on what the gesture wrote (or, with nothing
// written, every anchored route of the scope) on a scratch copy of the
// presentation, appending their route edits to `builder`. Answers the canvas
// area whose wires changed, none when nothing written was given. The written
// operations may be the builder's own: they are read before anything is
// appended.
std::optional<geom::Rect> ride(drawing::View view, drawing::ScopePath scope, const present::Presentation& presentation,
                               std::optional<WrittenGesture> written, doc::CommitBuilder& builder);

// Rebuilds the courses of the view's scope's routes that `reach` takes:
// straight where that is clear, healed on a lattice otherwise. The courses
// go into `presentation`, which must be the one the view reads: a rebuild
// writes only the presentation, never the document or a gesture.
void reconstruct_routes_reaching(const drawing::DrawingView& drawing, present::Presentation& presentation,
                                 const model::RouteReach& reach);
// The same for the listed routes, ascending, each one of the scope's.
void reconstruct_scope_routes(const drawing::DrawingView& drawing, present::Presentation& presentation,
                              std::vector<doc::RouteId> routes);
// The same for the routes near a change: where an earlier rebuild passed an
// area holding the change, only the routes whose course may change there are
// visited (the presentation's note cover); the courses come out as a rebuild
// of every route near the change lays them.
void reconstruct_near(const drawing::DrawingView& drawing, present::Presentation& presentation,
                      const model::route_reach::Near& near);

// The routing scene the presentation keeps, brought to the view's document
// itself, with no record touched since (rebased when it serves the document
// through touched records, built when it cannot), and kept so. None when the
// presentation keeps none.
std::shared_ptr<const RoutingScene> kept_scene_for(drawing::View view, present::Presentation& presentation);

// Brings the presentation's alignment features to the drawing's document and
// scope: derived from the kept ones through the records that changed, or
// built when none serve.
void keep_scope_features(const drawing::DrawingView& drawing);

// The child blocks and ports of the drawing's scope (ascending) that may
// meet the grid rectangle, bounds included, and perhaps a few more: those
// whose box in the routing scene kept in the presentation meets it, and
// those changed since the scene's document. None when no scene of the scope
// is kept.
std::optional<std::vector<model::ShapeId>> standing_near(const drawing::DrawingView& drawing,
                                                          const geom::GridRect& rect);

// Owned by the scene (editor/widget/).

// The entries whose boxes meet the rectangle, touching edges included, in
// the index's own order; nothing from an empty index.
std::vector<model::Entry> in_rect(const SpatialIndex& index, const geom::Rect& rect);
// Appends to `out` the entries whose boxes meet the rectangle, in the
// tree's order; `out` is not cleared.
void in_rect_into(const SpatialIndex& index, const geom::Rect& rect, std::vector<model::Entry>& out);

}  // namespace tavrendol::editor::widget
