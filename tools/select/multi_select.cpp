#include "tools/select/multi_select.hpp"

#include "editor/widget/display.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::select {

std::optional<Transition> widget(MultiSelect&, const Frame& frame) {
  editor::widget::display::render(frame.drawing, frame.style);
  return std::nullopt;
}

void preview(MultiSelect&, const Frame&) {}

std::optional<Deletable> selection(const MultiSelect& tool) {
  std::optional<Deletable> held;
  if (const auto* selected = std::get_if<multi_select::Selected>(&tool.phase))
    held.emplace(Deletable{editor::shape::deletable::Shapes{selected->shapes}});
  return held;
}

}  // namespace tavrendol::tools::select
