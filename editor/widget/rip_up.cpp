// Rip-up and reroute of one wire or of every wire on a block.

#include "editor/widget/rip_up.hpp"

#include <algorithm>
#include <vector>

#include "editor/edit/route_riders.hpp"

namespace tavrendol::editor::widget {

namespace {

using doc::CommitBuilder;
using doc::RouteId;
using drawing::View;
using present::EditName;

// Each call authors its own edit under the name it is given, so `reroute_block` authors one edit
// per route it found.
void empty_waypoints(drawing::Drawing& drawing, EditName name, RouteId route) {
  drawing.author(name, [route](const View& view, CommitBuilder& builder) {
    edit::reroute(view, route, {}, builder);
  });
}

}  // namespace

void rip_up(std::span<const doc::BlockId> scope, present::Presentation& presentation,
            std::span<const RouteId> routes) {
  // A route with no cached course is still marked previewed, so the next refresh of the same
  // document rebuilds every listed route, not just the erased ones.
  for (RouteId id : routes) presentation.route_geometry.erase(id);
  presentation.routes_previewed(routes, scope);
}

void reroute(drawing::Drawing& drawing, RouteId route) {
  empty_waypoints(drawing, EditName::Reroute, route);
  // The span views the local `route`; it only needs to live through the `rip_up` call.
  rip_up(drawing.scope_path(), drawing.presentation(), std::span<const RouteId>(&route, 1));
}

void reroute_block(drawing::Drawing& drawing, doc::BlockId block) {
  std::vector<doc::PinId> pins;
  // The pins are gathered once; `on_block` then searches them linearly for each end of each route.
  for (const auto& entry : drawing.block_pins(block)) pins.push_back(entry.id);
  auto on_block = [&](doc::PinId pin) { return std::find(pins.begin(), pins.end(), pin) != pins.end(); };

  std::vector<RouteId> routes;
  {
    const auto& document = drawing.view().document;
    for (RouteId id : drawing.scope_route_ids()) {
      const auto* route = document.route(id);
      // Each scope route is tested once, so a route joining two pins of the block is collected
      // once; ids the document no longer holds are skipped.
      if (route != nullptr && (on_block(route->from) || on_block(route->to))) routes.push_back(id);
    }
  }
  for (RouteId id : routes) empty_waypoints(drawing, EditName::RerouteBlock, id);
  rip_up(drawing.scope_path(), drawing.presentation(), routes);
}

}  // namespace tavrendol::editor::widget
