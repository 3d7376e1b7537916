#pragma once
// A document presented at one scope, for the tests of what reads a drawing
// (scene, spatial index, hit testing, alignment, display, routing): the head, its
// index, the presentation, the gesture and the scope path that a drawing
// borrows, with the shape identifiers and fixed route courses such tests
// name.

#include <cstdint>
#include <utility>
#include <vector>

#include "editor/drawing/drawing.hpp"
#include "editor/tests/records.hpp"
#include "editor/widget/spatial.hpp"

namespace tavrendol::editor::testing {

namespace shape_ids {
constexpr model::ShapeId block_id(std::uint32_t id) { return {model::ShapeKind::Block, id}; }
constexpr model::ShapeId port_id(std::uint32_t id) { return {model::ShapeKind::Port, id}; }
constexpr model::ShapeId text_id(std::uint32_t id) { return {model::ShapeKind::Text, id}; }
constexpr model::ShapeId area_id(std::uint32_t id) { return {model::ShapeKind::Area, id}; }
constexpr model::ShapeId image_id(std::uint32_t id) { return {model::ShapeKind::Image, id}; }
constexpr model::ShapeId icon_id(std::uint32_t id) { return {model::ShapeKind::Icon, id}; }
}  // namespace shape_ids

// A route's course through grid points, one edge per consecutive pair, set
// on the presentation so that a test knows where the route lies without
// routing. No points, no edges.
inline model::RouteGeometry course(std::vector<geom::GridPoint> points) {
  model::RouteGeometry g;
  if (points.empty()) return g;
  g.start = points.front();
  g.end = points.back();
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    g.edges.push(model::RouteEdge{points[i], points[i + 1]});
  return g;
}

// What a drawing borrows, kept alive for the test. `path` is the scope (the
// top level when empty); the gesture stays idle unless one is given.
struct Presented {
  doc::Document head;
  doc::DocIndex index;
  present::Presentation presentation;
  present::Gesture gesture;
  std::vector<doc::BlockId> path;

  explicit Presented(doc::Document document, std::vector<doc::BlockId> scope = {},
                     present::Gesture open = {})
      : head(std::move(document)), index(doc::DocIndex::of(head)), gesture(std::move(open)),
        path(std::move(scope)) {}

  drawing::Drawing drawing() {
    return drawing::Drawing::make(head, index, path, presentation, gesture);
  }
  // With the scope's spatial index, which must have been built for this
  // document and scope.
  drawing::Drawing indexed(const widget::SpatialIndex& spatial) {
    return drawing::Drawing::make_indexed(head, index, path, spatial, presentation, gesture);
  }
};

}  // namespace tavrendol::editor::testing
