#pragma once
// The kinds of tool: one byte shared by tool switches, stamping, command keys,
// gesture names, log fields and the status line's hints. Two kinds, NewImage
// and Icon, have no tool of their own and only name what a picker is asked
// for. A kind is not the index of a tool in `Tool`: AddText is the fifth tool
// but kind 6. The kinds live with the editor's value types so that the editor
// names them too; the tools themselves live above it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrendol::editor::model {

enum class ToolKind : std::uint8_t {
  NewBlock = 0,
  NewArea = 1,
  AddPin = 2,
  AddPort = 3,
  NewImage = 4,
  Icon = 5,
  AddText = 6,
  EditTextBox = 7,
  MovePin = 8,
  RenamePin = 9,
  RetypePin = 10,
  MoveTitle = 11,
  MoveBlockType = 12,
  RenameTitle = 13,
  RenameBlockType = 14,
  Route = 15,
  MoveBlock = 16,
  ResizeBlock = 17,
  EditRoute = 18,
  AddRouteLabel = 19,
  RenameRoute = 20,
  MoveLabel = 21,
  Select = 22,
  SelectPin = 23,
  MultiSelect = 24,
  MultiPinSelect = 25,
  MoveMultiPin = 26,
};

inline constexpr std::uint8_t TOOL_KIND_COUNT = 27;

// The kind a byte from outside names; none for 27 and above.
constexpr std::optional<ToolKind> tool_kind_of(std::uint8_t byte) noexcept {
  if (byte >= TOOL_KIND_COUNT) return std::nullopt;
  return static_cast<ToolKind>(byte);
}

// The text form, as log fields show it: the kind's name.
std::string_view name(ToolKind kind) noexcept;

// The verb that names the gestures a tool of this kind, or a stamp of it,
// authors ("Add", "Move", "Resize", …).
std::string_view verb(ToolKind kind) noexcept;

}  // namespace tavrendol::editor::model
