/*
 * Reads which labels a route has from the document's index, and stands their stored distances on a
 * route's course as canvas points.
 */
#include "editor/model/wire.hpp"

namespace tavrendol::editor::model {

std::vector<LabelPlacement> route_labels(doc::DocIndex::View view, doc::RouteId route) {
  std::vector<LabelPlacement> placements;
  const doc::IdSet<doc::RouteLabelId>* labels = view.index.route_labels.find(route);
  // A route the index lists no labels for gives an empty vector.
  if (labels == nullptr) return placements;
  placements.reserve(labels->size());
  // The index keeps its sets ascending.
  for (doc::RouteLabelId id : *labels) {
    // Identifiers the index lists but the document no longer holds are skipped, so the result may
    // be shorter than reserved.
    if (const doc::RouteLabel* label = view.document.route_label(id)) {
      placements.push_back(LabelPlacement{id, label->pos});
    }
  }
  return placements;
}

std::vector<geom::Pos2> text_anchors(std::span<const LabelPlacement> placements,
                                     const RouteGeometry& geometry) {
  std::vector<geom::Pos2> anchors;
  anchors.reserve(placements.size());
  for (const LabelPlacement& placement : placements)
    anchors.push_back(geometry.map_linear_distance_to_position(placement.pos).point);
  return anchors;
}

}  // namespace tavrendol::editor::model
