#pragma once
// The text tool that edits one target: a shape's title, a block's type
// label, a pin's name, type or tag, or a text box's content.
// Until the text tools are built, no target has a tool.

#include <cstdint>
#include <optional>

#include "tools/frame.hpp"
#include "tools/tool.hpp"

namespace tavrendol::tools::block_edit {

// The tool for the target (an edit target code and an id, both unchecked);
// none when the code names nothing or the record is missing.
std::optional<Tool> tool_for_target(const Drawing& drawing, std::uint32_t code, std::uint32_t id);

}  // namespace tavrendol::tools::block_edit
