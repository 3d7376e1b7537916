#pragma once
// Throwing wires' courses away so that the router lays them anew: the
// commands "Rip up and autoroute" (one wire) and "Rip up and autoroute every
// wire on this block". Each empties the wires' waypoints through an edit of
// the open gesture, locked waypoints included, and drops their cached
// courses at once; the next presentation refresh rebuilds them from the now
// empty lists, and sealing the gesture settles them as riding wires.
//
// Dropping the courses happens even when the gesture withholds the edits of
// a read-only session: it changes only what is on view until that refresh.

#include <span>

#include "doc/id.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/present/presentation.hpp"

namespace tavrendol::editor::widget {

// Drops the routes' cached courses (a route without one is skipped) and
// marks them previewed in the scope, so that the next refresh of the same
// document rebuilds them.
void rip_up(std::span<const doc::BlockId> scope, present::Presentation& presentation,
            std::span<const doc::RouteId> routes);

// Edit "reroute": the route loses every waypoint; then its course is ripped
// up. A missing route authors nothing.
void reroute(drawing::Drawing& drawing, doc::RouteId route);

// Edit "reroute_block" once for each route of the scope that ends on a pin
// of the block, ascending (a route between two of its pins once); then one
// rip-up of them all.
void reroute_block(drawing::Drawing& drawing, doc::BlockId block);

}  // namespace tavrendol::editor::widget
