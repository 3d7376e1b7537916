#pragma once
// Editing words in the canvas's edit field: a text box's content, a pin's
// name and type, a title, a block's type label, a route's name.
// Until the tool is built, its frame paints the scope and asks for nothing.

#include <optional>
#include <vector>

#include "tools/frame.hpp"

namespace tavrendol::tools::create {

struct EditTextBox {
};
std::optional<Transition> widget(EditTextBox& tool, const Frame& frame);

struct RenamePin {
};
std::optional<Transition> widget(RenamePin& tool, const Frame& frame);

struct RetypePin {
};
std::optional<Transition> widget(RetypePin& tool, const Frame& frame);

struct RenameTitle {
};
std::optional<Transition> widget(RenameTitle& tool, const Frame& frame);

struct RenameBlockType {
};
std::optional<Transition> widget(RenameBlockType& tool, const Frame& frame);

struct RenameRoute {
};
std::optional<Transition> widget(RenameRoute& tool, const Frame& frame);

}  // namespace tavrendol::tools::create
