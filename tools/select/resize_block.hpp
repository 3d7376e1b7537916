#pragma once
// Resizing a shape, and the one-shape selection it stands for while no
// handle is dragged.
// Until the tool is built, its frame paints the scope and asks for nothing.

#include <optional>
#include <vector>

#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::select {

struct ResizeBlock {
  std::optional<ShapeId> selected;
  // The one-shape selection of this shape.
  static ResizeBlock selecting(ShapeId shape) { return ResizeBlock{shape}; }
};
std::optional<Transition> widget(ResizeBlock& tool, const Frame& frame);
void preview(ResizeBlock& tool, const Frame& frame);
std::optional<Deletable> selection(const ResizeBlock& tool);

}  // namespace tavrendol::tools::select
