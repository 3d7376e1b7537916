#pragma once
// What one tool frame works with: the drawing of the frame, the pointer
// interaction (already filtered for read-only sessions), the live canvas and
// the style that draws into it. Every tool's `widget` and `preview` take a
// frame; the kernel builds it once per canvas frame.

#include <cstdint>
#include <string_view>

#include "editor/drawing/drawing.hpp"
#include "editor/model/style.hpp"
#include "editor/model/tool_kind.hpp"
#include "paint/interaction.hpp"
#include "paint/record.hpp"

namespace tavrendol::tools {

using editor::model::Style;
using editor::model::tool_kind_of;
using editor::model::ToolKind;
using editor::drawing::Drawing;
using editor::drawing::DrawingView;
using paint::Interaction;
using paint::PointerKind;
using paint::TextOutcome;
using paint::Recording;

// The log target of the tools' spans.
inline constexpr std::string_view TOOL_TARGET = "tavrendol_tools::tool";

// Pointer hints a tool may set on the recording (every frame starts at 7).
namespace pointer_hint {
inline constexpr std::uint8_t PLAIN = 0;
inline constexpr std::uint8_t CREATE = 1;       // placing a shape or a port
inline constexpr std::uint8_t CREATE_TEXT = 2;  // placing a text box
inline constexpr std::uint8_t CLICKABLE = 3;
inline constexpr std::uint8_t MOVABLE = 4;
inline constexpr std::uint8_t LABEL_DRAGGABLE = 5;
inline constexpr std::uint8_t LABEL_DRAGGED = 6;
}  // namespace pointer_hint

struct Frame {
  Drawing& drawing;
  const Interaction& interaction;
  Recording& recording;
  // Draws into `recording`.
  const Style& style;
};

// What a tool's frame asks for; defined in transition.hpp. Tool states
// declare their frames with it before it is complete.
struct Transition;

}  // namespace tavrendol::tools
