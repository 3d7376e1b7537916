#pragma once
// What the drawing hands out for one route of the scope on view: where the
// route's labels sit along its course, and the route record itself (its name,
// accent and waypoints). Route drawing, route bounds, the spatial index and
// the route tools read it; its course comes separately, from the
// presentation.

#include <memory>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/geometry.hpp"
#include "doc/id.hpp"

namespace tavrendol::editor::widget::auto_route {

// One label of a route: its identifier and its stored distance along the
// route's course (canvas units in fixed point).
struct LabelPlacement {
  doc::id::RouteLabelId label;
  doc::geometry::FracVal pos;
  friend constexpr bool operator==(const LabelPlacement&, const LabelPlacement&) = default;
};

struct Wire {
  // Ascending label identifier.
  std::vector<LabelPlacement> labels;
  // Shared with the document it was read from; never null.
  std::shared_ptr<const doc::block_model::Route> route;
};

}  // namespace tavrendol::editor::widget::auto_route
