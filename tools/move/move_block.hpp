#pragma once
// Dragging one shape of any kind (block, port, text box, area, image or a
// block's icon) to a new place. While the drag lasts the shape is drawn
// displaced with its alignment guides, the overlaps the move would be
// refused for, and previews of the wires it disturbs; the release authors
// the move, trims the approaches of the wires on a moved block or port, and
// selects the moved shape.
//
// The offset is kept unsnapped, as the pointer moved it; the drawing, the
// previews and the edit snap it to the grid (images and icons are pulled
// onto alignment features instead).

#include <optional>
#include <vector>

#include "geom/pos2.hpp"
#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::move {

struct MoveBlock {
  // None while waiting for a drag to start on a shape.
  std::optional<editor::model::ShapeId> shape;
  // Canvas units since the drag began, unsnapped.
  geom::Vec2 offset{};

  // Dragging this shape, from offset (0, 0).
  static MoveBlock dragging(editor::model::ShapeId shape) { return MoveBlock{shape, {}}; }
  friend bool operator==(const MoveBlock&, const MoveBlock&) = default;
};
// Grows the offset by the frame's drag motion and previews the disturbed
// wires at the grid-snapped offset.
void preview(MoveBlock& tool, const Frame& frame);
std::optional<Transition> widget(MoveBlock& tool, const Frame& frame);

}  // namespace tavrendol::tools::move
