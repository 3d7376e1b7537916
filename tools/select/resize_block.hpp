#pragma once
// The tool of one selected shape and of its resizing. Every way of selecting
// exactly one shape lands here. While selected, the shape shows its frame and
// resize handles, and a selected block its free pin rows, where a click adds
// a pin. Dragging a handle resizes the shape within its limits (keeping a
// picture's proportions when near them, snapping the dragged corner to other
// shapes) and previews the wires it disturbs; the release authors the new
// rectangle.
//
// Corners are numbered 0 top-left, 1 top-right, 2 bottom-left, 3
// bottom-right; the named corner moves, the diagonally opposite one stays.

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::select {

namespace resize_block {

// Nothing selected: after a delete, after an extend-click on empty canvas,
// or when the resized shape disappeared.
struct NoShape {
  friend bool operator==(const NoShape&, const NoShape&) = default;
};
struct Selected {
  ShapeId shape;
  friend bool operator==(const Selected&, const Selected&) = default;
};
// A handle is being dragged.
struct Resizing {
  ShapeId shape;
  // The dragged corner's move so far (canvas units), already limited and
  // snapped.
  geom::Vec2 delta;
  float min_width = 0.0f;
  float min_height = 0.0f;
  float max_width = std::numeric_limits<float>::infinity();
  std::uint8_t corner = 0;
  friend bool operator==(const Resizing&, const Resizing&) = default;
};

}  // namespace resize_block

struct ResizeBlock {
  using State = std::variant<resize_block::NoShape, resize_block::Selected, resize_block::Resizing>;
  State state;

  // The one-shape selection of this shape.
  static ResizeBlock selecting(ShapeId shape) { return ResizeBlock{resize_block::Selected{shape}}; }
  static ResizeBlock nothing() { return ResizeBlock{resize_block::NoShape{}}; }

  // The selected shape; none while resizing or with nothing selected.
  std::optional<ShapeId> selected() const noexcept {
    if (const auto* s = std::get_if<resize_block::Selected>(&state)) return s->shape;
    return std::nullopt;
  }
  // The shape selected or being resized.
  std::optional<ShapeId> shape() const noexcept {
    if (const auto* s = std::get_if<resize_block::Selected>(&state)) return s->shape;
    if (const auto* r = std::get_if<resize_block::Resizing>(&state)) return r->shape;
    return std::nullopt;
  }
  friend bool operator==(const ResizeBlock&, const ResizeBlock&) = default;
};

std::optional<Transition> widget(ResizeBlock& tool, const Frame& frame);
// Grows the resize by the frame's drag before the widget draws it.
void preview(ResizeBlock& tool, const Frame& frame);
std::optional<Deletable> selection(const ResizeBlock& tool);

}  // namespace tavrendol::tools::select
