#pragma once
// One canvas frame of the active tool, and the helpers around it: the
// interaction a read-only session hands the tools, and the selection tool
// that shows a pin after a tool worked on it.
//
// A frame runs the tool's preview (the six tools that drag: MovePin,
// MoveBlock, ResizeBlock, EditRoute, MultiSelect, MoveMultiPin) inside an
// INFO span "preview", then its widget inside an INFO span "widget", both
// of target "tavrendol_tools::tool" with the tool's kind as field `label`.
// AddPort and AddText have their frames here.

#include <optional>

#include "doc/id.hpp"
#include "paint/interaction.hpp"
#include "tools/frame.hpp"
#include "tools/tool.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools {

// The size of the port outline AddPort shows under the pointer.
inline constexpr float PORT_OUTLINE_WIDTH = 120.0f;
inline constexpr float PORT_OUTLINE_HEIGHT = 30.0f;

std::optional<Transition> run_frame(Tool& tool, const Frame& frame);

// Each of the two tools' frames on its own.
std::optional<Transition> widget(AddPort& tool, const Frame& frame);
std::optional<Transition> widget(AddText& tool, const Frame& frame);

// The interaction the tools see: exact, except that a read-only session
// drops the press position and the delete request.
paint::Interaction offered_gestures(const paint::Interaction& interaction, bool read_only);

// The selection of a pin a tool just worked on: the one-shape selection of
// its port when the scope shows it as one, else the pin selection.
Tool select_tool_for_anchor(const editor::drawing::DrawingView& drawing, doc::PinId pin);

}  // namespace tavrendol::tools
