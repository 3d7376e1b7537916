#pragma once
// Dragging one pin, or several pins, along their blocks' sides.
// Until the tool is built, its frame paints the scope and asks for nothing.

#include <optional>
#include <vector>

#include "tools/frame.hpp"

namespace tavrendol::tools::move {

struct MovePin {
};
std::optional<Transition> widget(MovePin& tool, const Frame& frame);
void preview(MovePin& tool, const Frame& frame);

struct MoveMultiPin {
};
std::optional<Transition> widget(MoveMultiPin& tool, const Frame& frame);
void preview(MoveMultiPin& tool, const Frame& frame);

}  // namespace tavrendol::tools::move
