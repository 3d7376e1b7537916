#pragma once
// Dragging shapes to a new place.
// Until the tool is built, its frame paints the scope and asks for nothing.

#include <optional>
#include <vector>

#include "tools/frame.hpp"

namespace tavrendol::tools::move {

struct MoveBlock {
};
std::optional<Transition> widget(MoveBlock& tool, const Frame& frame);
void preview(MoveBlock& tool, const Frame& frame);

}  // namespace tavrendol::tools::move
