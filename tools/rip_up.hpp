#pragma once
// Rip-up and reroute as the tools apply them: the route's (or every route on
// the block's pins') waypoints are emptied through the gesture, and the
// cached courses dropped so that the next presentation refresh lays them
// anew. Stands in for the drawing's own rip-up commands until those exist;
// then apply.cpp calls those and this file and its source go.

#include "doc/id.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::rip_up {

void reroute(Drawing& drawing, doc::id::RouteId route);
void reroute_block(Drawing& drawing, doc::id::BlockId block);

}  // namespace tavrendol::tools::rip_up
