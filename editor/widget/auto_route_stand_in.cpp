// STAND-IN for the router's crossings and label placements: delete this
// file when the routing widgets define `route_hops` and `route_labels`.
// Until then no route crosses another, and a route's labels are listed by
// identifier at their stored positions.

#include "editor/drawing/services.hpp"

namespace tavrendol::editor::widget::auto_route {

std::vector<std::vector<presentation::route::Crossing>> route_hops(std::span<const RouteCourse> routes) {
  return std::vector<std::vector<presentation::route::Crossing>>(routes.size());
}

std::vector<LabelPlacement> route_labels(View view, doc::id::RouteId route) {
  std::vector<LabelPlacement> out;
  const auto* labels = view.index.route_labels.find(route);
  if (labels == nullptr) return out;
  for (doc::id::RouteLabelId id : *labels) {
    if (const auto* label = view.document.route_label(id)) out.push_back(LabelPlacement{id, label->pos});
  }
  return out;
}

}  // namespace tavrendol::editor::widget::auto_route
