#include "editor/model/names.hpp"

namespace tavrendol::editor::names {

std::optional<std::string_view> instruction(std::uint8_t tool_kind) {
  switch (tool_kind) {
    case 0: return "Click one corner of the block, then the other";
    case 1: return "Drag on the canvas to draw an area";
    case 2: return "Click a point beside a block to add a pin there";
    case 3: return "Click on the canvas to add a port";
    case 6: return "Click where the text should start";
    case 15: return "Click a pin or port, then the one to route it to";
    default: return std::nullopt;
  }
}

}  // namespace tavrendol::editor::names
