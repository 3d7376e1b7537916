#include "tools/select/select_tool.hpp"

#include "editor/widget/display.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::select {

std::optional<Transition> widget(SelectTool&, const Frame& frame) {
  editor::widget::display::render(frame.drawing, frame.style);
  frame.recording.set_pointer_hint(pointer_hint::PLAIN);
  return std::nullopt;
}

}  // namespace tavrendol::tools::select
