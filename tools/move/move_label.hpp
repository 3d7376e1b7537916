#pragma once
// Dragging a shape's title, a block's type label, or a route's label.
// Until the tool is built, its frame paints the scope and asks for nothing.

#include <optional>
#include <vector>

#include "tools/frame.hpp"

namespace tavrendol::tools::move {

struct MoveTitle {
};
std::optional<Transition> widget(MoveTitle& tool, const Frame& frame);

struct MoveBlockType {
};
std::optional<Transition> widget(MoveBlockType& tool, const Frame& frame);

struct MoveLabel {
};
std::optional<Transition> widget(MoveLabel& tool, const Frame& frame);

}  // namespace tavrendol::tools::move
