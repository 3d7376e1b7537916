// Stand-in frames of the selection tools, until they are built: each paints the scope
// and asks for nothing. Delete this file with the commit that builds them.

#include "editor/widget/display.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::select {

namespace {

std::optional<Transition> paint_only(const Frame& frame) {
  editor::widget::display::render(frame.drawing, frame.style);
  return std::nullopt;
}

}  // namespace

std::optional<Transition> widget(SelectPin&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(MultiPinSelect&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(ResizeBlock&, const Frame& frame) { return paint_only(frame); }
void preview(ResizeBlock&, const Frame&) {}

std::optional<Deletable> selection(const SelectPin& tool) {
  std::optional<Deletable> held;
  if (tool.pin) held.emplace(Deletable{editor::shape::deletable::Pins{{*tool.pin}}});
  return held;
}
std::optional<Deletable> selection(const MultiPinSelect& tool) {
  return Deletable{editor::shape::deletable::Pins{tool.pins}};
}
std::optional<Deletable> selection(const ResizeBlock& tool) {
  std::optional<Deletable> held;
  if (const std::optional<ShapeId> shape = tool.selected())
    held.emplace(Deletable{editor::shape::deletable::Shape{*shape}});
  return held;
}

}  // namespace tavrendol::tools::select
