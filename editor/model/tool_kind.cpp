/*
 * Maps each tool kind to its log name and its gesture verb through two tables indexed by the
 * kind's byte value. Each table's order must therefore follow the enum's numbering exactly, and
 * each must hold TOOL_KIND_COUNT entries.
 */
#include "editor/model/tool_kind.hpp"

#include <array>

namespace tavrendol::editor::model {

namespace {

constexpr std::array<std::string_view, TOOL_KIND_COUNT> NAMES = {
    "NewBlock",    "NewArea",      "AddPin",        "AddPort",       "NewImage",   "Icon",
    "AddText",     "EditTextBox",  "MovePin",       "RenamePin",     "RetypePin",  "MoveTitle",
    "MoveBlockType", "RenameTitle", "RenameBlockType", "Route",      "MoveBlock",  "ResizeBlock",
    "EditRoute",   "AddRouteLabel", "RenameRoute",  "MoveLabel",     "Select",     "SelectPin",
    "MultiSelect", "MultiPinSelect", "MoveMultiPin",
};

// One verb per kind in enum order; for example Route, kind 15, gives "Create".
constexpr std::array<std::string_view, TOOL_KIND_COUNT> VERBS = {
    "Add",    "Add",    "Add",    "Add",    "Add",    "Add",  "Add",  "Edit", "Move",
    "Rename", "Retype", "Move",   "Move",   "Rename", "Retype", "Create", "Move", "Resize",
    "Modify", "Add",    "Rename", "Move",   "Edit",   "Edit", "Edit", "Edit", "Move",
};

}  // namespace

std::string_view name(ToolKind kind) noexcept {
  const auto index = static_cast<std::size_t>(kind);
  // A value of 27 or above, cast without tool_kind_of, reads "?" instead of indexing past the
  // table.
  return index < NAMES.size() ? NAMES[index] : std::string_view{"?"};
}

std::string_view verb(ToolKind kind) noexcept {
  const auto index = static_cast<std::size_t>(kind);
  // Out-of-range kinds fall back to "Edit".
  return index < VERBS.size() ? VERBS[index] : std::string_view{"Edit"};
}

}  // namespace tavrendol::editor::model
