#pragma once
// Creating blocks, areas and pins by dragging or clicking on the canvas.
// Until the tool is built, its frame paints the scope and asks for nothing.

#include <optional>
#include <vector>

#include "tools/frame.hpp"

namespace tavrendol::tools::create {

struct NewBlock {
};
std::optional<Transition> widget(NewBlock& tool, const Frame& frame);

struct NewArea {
};
std::optional<Transition> widget(NewArea& tool, const Frame& frame);

struct AddPin {
};
std::optional<Transition> widget(AddPin& tool, const Frame& frame);

}  // namespace tavrendol::tools::create
