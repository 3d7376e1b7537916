#pragma once
// The one-line hints that the status line shows for the active tool, by the
// tool's kind.

#include <optional>
#include <string_view>

#include "editor/model/tool_kind.hpp"

namespace tavrendol::editor::model {

// The hint of the tool; none for a tool that has no hint.
std::optional<std::string_view> instruction(model::ToolKind tool_kind);

}  // namespace tavrendol::editor::model
