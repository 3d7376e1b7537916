// Stand-in frames of the move tools, until they are built: each paints the scope
// and asks for nothing. Delete this file with the commit that builds them.

#include "editor/widget/display.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools::move {

namespace {

// Paints the scope and returns no transition, so a tool whose frames use it never ends by itself.
std::optional<Transition> paint_only(const Frame& frame) {
  editor::widget::display::render(frame.drawing, frame.style);
  return std::nullopt;
}

}  // namespace

// Each tool's frame only paints; its state is left exactly as given.
std::optional<Transition> widget(MoveBlock&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(MovePin&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(MoveMultiPin&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(MoveTitle&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(MoveBlockType&, const Frame& frame) { return paint_only(frame); }
std::optional<Transition> widget(MoveLabel&, const Frame& frame) { return paint_only(frame); }
// These previews do nothing, so no drag motion ever builds up.
void preview(MoveBlock&, const Frame&) {}
void preview(MovePin&, const Frame&) {}
void preview(MoveMultiPin&, const Frame&) {}
// No drop slot is ever offered, and `moves` yields no requests.
std::optional<std::uint32_t> drop_candidate(const Drawing&, PinId, PinSide, float) { return std::nullopt; }
std::vector<PinDragRequest> MoveMultiPin::moves(const MoveMultiPin&, const Drawing&) { return {}; }

// Looks the wire up with `auto_route` and takes the first placement of the label. It gives none
// when the route has no wire or the label is not placed.
std::optional<LabelDrag> MoveLabel::drag_from(const Drawing& drawing, RouteId route, doc::id::RouteLabelId label) {
  const std::optional<editor::widget::auto_route::Wire> wire = drawing.auto_route(route);
  if (!wire) return std::nullopt;
  for (const auto& placement : wire->labels) {
    if (placement.label == label) return LabelDrag{route, label, placement.pos};
  }
  return std::nullopt;
}

}  // namespace tavrendol::tools::move
