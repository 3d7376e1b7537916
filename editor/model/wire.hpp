#pragma once
// What the drawing hands out for one route of the scope on view: where the
// route's labels sit along its course, and the route record itself (its name,
// accent and waypoints). Route drawing, route bounds, the spatial index and
// the route tools read it; its course comes separately, from the
// presentation. Reading the placements from a document and standing them on
// a course are pure, so the drawing and route drawing both call them here.

#include <memory>
#include <span>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/geometry.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "editor/model/route_geometry.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::editor::model {

// One label of a route: its identifier and its stored distance along the
// route's course (canvas units in fixed point).
struct LabelPlacement {
  doc::RouteLabelId label;
  doc::FracVal pos;
  friend constexpr bool operator==(const LabelPlacement&, const LabelPlacement&) = default;
};

struct Wire {
  // Ascending label identifier.
  std::vector<LabelPlacement> labels;
  // Shared with the document it was read from; never null.
  std::shared_ptr<const doc::Route> route;
};

// The route's labels that exist in the document, ascending, each with its
// stored position.
std::vector<LabelPlacement> route_labels(doc::DocIndex::View view, doc::RouteId route);

// One canvas point per placement, in order: its position mapped onto the
// course.
std::vector<geom::Pos2> text_anchors(std::span<const LabelPlacement> placements,
                                     const RouteGeometry& geometry);

}  // namespace tavrendol::editor::model
