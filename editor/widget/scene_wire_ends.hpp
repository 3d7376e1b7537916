#pragma once
// The routing scene's table of where the scope's wires end (RoutingScene's
// `wire_ends` and the anchors ordered by row and by column): listed when the
// scene is built, and followed over the records a fold touched, both by a
// rebased scene and by a view that reads the scene with the touched records
// beside it. A lattice over the whole scope reads every wire end, and would
// otherwise look up both pins of each of some tens of thousands of wires on
// the first move of the route tool.

#include <span>

#include "doc/id.hpp"
#include "editor/drawing/drawing_view.hpp"
#include "editor/widget/routing_scene.hpp"

namespace tavrendol::editor::widget {

// Lists the wire ends of the scene's scope, once its anchor table is
// complete for the drawing's document.
void list_wire_ends(RoutingScene& scene, const drawing::DrawingView& drawing);

// Brings the table to the drawing's document, which differs from the one
// it was listed for by the touched records (ascending), once the scene's
// anchor table was brought there: the touched routes, the routes with an end
// on a touched shape, and those whose ends were not kept are read again.
void follow_wire_ends(RoutingScene& scene, std::span<const model::ShapeId> shapes,
                      std::span<const doc::RouteId> routes, const drawing::DrawingView& drawing);

}  // namespace tavrendol::editor::widget
