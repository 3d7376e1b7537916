#pragma once
// Selecting one pin or several pins of the blocks in the scope.
// Until the tool is built, its frame paints the scope and asks for nothing.

#include <optional>
#include <vector>

#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::select {

struct SelectPin {
  PinId pin;
  static SelectPin selecting(PinId pin) { return SelectPin{pin}; }
};
std::optional<Transition> widget(SelectPin& tool, const Frame& frame);
std::optional<Deletable> selection(const SelectPin& tool);

struct MultiPinSelect {
  std::vector<PinId> pins;
  static MultiPinSelect selecting(std::vector<PinId> pins) { return MultiPinSelect{std::move(pins)}; }
};
std::optional<Transition> widget(MultiPinSelect& tool, const Frame& frame);
std::optional<Deletable> selection(const MultiPinSelect& tool);

}  // namespace tavrendol::tools::select
