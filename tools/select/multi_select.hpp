#pragma once
// Selecting several shapes: the marquee and the shapes it holds.
// Until the tool is built, its frame paints the scope and asks for nothing.

#include <optional>
#include <vector>

#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::select {

struct MultiSelect {
  std::vector<ShapeId> selected;
  // The selected state holding these shapes.
  static MultiSelect selecting(std::vector<ShapeId> shapes) { return MultiSelect{std::move(shapes)}; }
};
std::optional<Transition> widget(MultiSelect& tool, const Frame& frame);
void preview(MultiSelect& tool, const Frame& frame);
std::optional<Deletable> selection(const MultiSelect& tool);

}  // namespace tavrendol::tools::select
