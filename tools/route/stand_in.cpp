// Stand-in frames of the routing tools, until they are built: each paints the scope
// and asks for nothing. Delete this file with the commit that builds them.

#include "editor/widget/display.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::route {

namespace {

std::optional<Transition> paint_only(const Frame& frame) {
  editor::widget::display::render(frame.drawing, frame.style);
  return std::nullopt;
}

}  // namespace

std::optional<Transition> widget(RouteTool&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(EditRoute&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(AddRouteLabel&, const Frame& frame) { return paint_only(frame); }
void preview(EditRoute&, const Frame&) {}

std::optional<Deletable> selection(const EditRoute& tool) {
  if (!tool.route || tool.dragging) return std::nullopt;
  return Deletable{editor::shape::deletable::Route{*tool.route}};
}

}  // namespace tavrendol::tools::route
