#pragma once
// The one-line hints that the status line shows for the active tool, by the
// tool's kind number (the numbers the commands use to switch tools).

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrendol::editor::names {

// The hint of the tool; none for a tool that has no hint.
std::optional<std::string_view> instruction(std::uint8_t tool_kind);

}  // namespace tavrendol::editor::names
