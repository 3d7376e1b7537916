// Stands in for the drawing's rip-up commands (see rip_up.hpp).

#include <algorithm>
#include <vector>

#include "editor/edit/route_riders.hpp"
#include "tools/rip_up.hpp"

namespace tavrendol::tools::rip_up {

namespace {

using doc::id::RouteId;

// Drops the cached courses, then marks them previewed so that the next
// refresh of the same revision rebuilds them. Also when read-only: nothing
// of the document changes.
void rip_up(Drawing& drawing, std::span<const RouteId> routes) {
  if (routes.empty()) return;
  auto& presentation = drawing.presentation();
  for (const RouteId route : routes) presentation.route_geometry.erase(route);
  const std::vector<doc::id::BlockId> path(drawing.scope_path().begin(), drawing.scope_path().end());
  presentation.routes_previewed(routes, path);
}

void empty_waypoints(Drawing& drawing, editor::gesture::EditName name, RouteId route) {
  drawing.author(name, [&](const editor::widget::drawing::View& view, doc::commit::CommitBuilder& builder) {
    editor::edit::geometry::reroute(view, route, {}, builder);
  });
}

}  // namespace

void reroute(Drawing& drawing, RouteId route) {
  empty_waypoints(drawing, editor::gesture::EditName::Reroute, route);
  rip_up(drawing, {&route, 1});
}

void reroute_block(Drawing& drawing, doc::id::BlockId block) {
  std::vector<doc::id::PinId> pins;
  for (const auto& entry : drawing.block_pins(block)) pins.push_back(entry.id);
  const auto on_block = [&](doc::id::PinId pin) { return std::ranges::find(pins, pin) != pins.end(); };
  std::vector<RouteId> routes;
  {
    const editor::widget::drawing::View view = drawing.view();
    for (const RouteId id : drawing.scope_route_ids()) {
      const doc::block_model::Route* route = view.document.route(id);
      if (route != nullptr && (on_block(route->from) || on_block(route->to))) routes.push_back(id);
    }
  }
  for (const RouteId id : routes) empty_waypoints(drawing, editor::gesture::EditName::RerouteBlock, id);
  rip_up(drawing, routes);
}

}  // namespace tavrendol::tools::rip_up
