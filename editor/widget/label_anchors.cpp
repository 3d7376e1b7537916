// Where a route's labels stand on its course. Pure over the geometry, so
// route drawing calls it for the diamonds of a selected route and the route
// label tools grab labels by the same points.

#include "editor/drawing/services.hpp"

namespace tavrendol::editor::widget::auto_route {

std::vector<geom::Pos2> text_anchors(std::span<const LabelPlacement> placements,
                                     const presentation::route::RouteGeometry& geometry) {
  std::vector<geom::Pos2> anchors;
  anchors.reserve(placements.size());
  for (const LabelPlacement& placement : placements)
    anchors.push_back(geometry.map_linear_distance_to_position(placement.pos).point);
  return anchors;
}

}  // namespace tavrendol::editor::widget::auto_route
