/*
 * Maps each tool kind that has a hint to a fixed string literal. The returned views point at
 * literals, so they stay valid for the whole program.
 */
#include "editor/model/names.hpp"

namespace tavrendol::editor::model {

std::optional<std::string_view> instruction(model::ToolKind tool_kind) {
  switch (tool_kind) {
    case ToolKind::NewBlock: return "Click one corner of the block, then the other";
    case ToolKind::NewArea: return "Drag on the canvas to draw an area";
    case ToolKind::AddPin: return "Click a point beside a block to add a pin there";
    case ToolKind::AddPort: return "Click on the canvas to add a port";
    case ToolKind::AddText: return "Click where the text should start";
    case ToolKind::Route: return "Click a pin or port, then the one to route it to";
    // Any kind not listed above gets no hint, rather than an empty text.
    default: return std::nullopt;
  }
}

}  // namespace tavrendol::editor::model
