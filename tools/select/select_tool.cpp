#include "tools/select/select_tool.hpp"

#include "editor/widget/display.hpp"
#include "tools/route/route_start.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::select {

std::optional<Transition> widget(SelectTool&, const Frame& frame) {
  editor::widget::display::render(frame.drawing, frame.style);
  // Presses on pin anchors start wires before anything here is hit-tested.
  route_start::Outcome started = route_start::widget(frame);
  if (started.handled) return std::move(started.transition);
  frame.recording.set_pointer_hint(pointer_hint::PLAIN);
  return std::nullopt;
}

}  // namespace tavrendol::tools::select
