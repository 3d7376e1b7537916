#pragma once
// Dragging a text label: the title of a block or an area (`MoveTitle`), the
// type label of a block (`MoveBlockType`), or a route's label along its
// route (`MoveLabel`). Titles and type labels move sideways in whole grid
// steps within their shape and take the side (top, centre, bottom) of the
// third of the shape the pointer ends in; a route label slides along its
// route. Each tool lives for one drag and authors one edit on release.

#include <optional>
#include <vector>

#include "doc/geometry.hpp"
#include "doc/id.hpp"
#include "geom/pos2.hpp"
#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::move {

struct MoveTitle {
  // None while waiting for a drag to start on a title.
  std::optional<editor::model::ShapeId> shape;
  // Canvas units since the drag began, unsnapped.
  geom::Vec2 offset{};

  // Dragging the shape's title from offset (0, 0).
  static MoveTitle dragging(editor::model::ShapeId shape) { return MoveTitle{shape, {}}; }
  friend bool operator==(const MoveTitle&, const MoveTitle&) = default;
};
std::optional<Transition> widget(MoveTitle& tool, const Frame& frame);

struct MoveBlockType {
  // Canvas units since the drag began, unsnapped.
  geom::Vec2 offset{};
  doc::BlockId block;

  // Dragging the block's type label from offset (0, 0).
  static MoveBlockType dragging(doc::BlockId block) { return MoveBlockType{{}, block}; }
  friend bool operator==(const MoveBlockType&, const MoveBlockType&) = default;
};
std::optional<Transition> widget(MoveBlockType& tool, const Frame& frame);

// A route label being dragged and where along its route it now sits.
struct LabelDrag {
  doc::RouteId route;
  doc::RouteLabelId label;
  doc::FracVal position;
  friend bool operator==(const LabelDrag&, const LabelDrag&) = default;
};

struct MoveLabel {
  // None while waiting for a drag to start on a route label.
  std::optional<LabelDrag> drag;

  static MoveLabel dragging(LabelDrag drag) { return MoveLabel{drag}; }
  // The label's drag from where the route's wire places it; none when the
  // route has no wire or the wire does not place that label.
  static std::optional<LabelDrag> drag_from(const editor::drawing::DrawingView& drawing, doc::RouteId route,
                                            doc::RouteLabelId label);
  friend bool operator==(const MoveLabel&, const MoveLabel&) = default;
};
std::optional<Transition> widget(MoveLabel& tool, const Frame& frame);

}  // namespace tavrendol::tools::move
