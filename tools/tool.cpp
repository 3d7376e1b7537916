/*
 * Maps each index of the Tool variant to its ToolKind through a table kept in variant order. It
 * also answers whether the held state edits and which selection it holds. selection() visits the
 * state and picks, at compile time, whichever of select::selection or route::selection accepts
 * that state's type. A state that neither accepts holds no selection.
 */
#include "tools/tool.hpp"

#include <array>

namespace tavrendol::tools {

using editor::model::ToolKind;

namespace {

// By index in Tool::Case.
constexpr std::array<ToolKind, TOOL_COUNT> KINDS = {
    ToolKind::NewBlock,      ToolKind::NewArea,       ToolKind::AddPin,        ToolKind::AddPort,
    ToolKind::AddText,       ToolKind::EditTextBox,   ToolKind::MovePin,       ToolKind::RenamePin,
    ToolKind::RetypePin,     ToolKind::MoveTitle,     ToolKind::MoveBlockType, ToolKind::RenameTitle,
    ToolKind::RenameBlockType, ToolKind::Route,       ToolKind::MoveBlock,     ToolKind::ResizeBlock,
    ToolKind::EditRoute,     ToolKind::AddRouteLabel, ToolKind::RenameRoute,   ToolKind::MoveLabel,
    ToolKind::Select,        ToolKind::SelectPin,     ToolKind::MultiSelect,   ToolKind::MultiPinSelect,
    ToolKind::MoveMultiPin,
};

// A tool that declares its own selection answers it; the others hold none.
template <class S>
std::optional<editor::model::Deletable> selection_of(const S& state) {
  // The requires-expression is checked separately for each state type. A state gets a selection
  // just by having a select:: or route:: overload, with no change here.
  if constexpr (requires { select::selection(state); }) {
    return select::selection(state);
  } else if constexpr (requires { route::selection(state); }) {
    return route::selection(state);
  } else {
    return std::nullopt;
  }
}

}  // namespace

// An index past the table gives Select rather than reading out of bounds. The static_assert in the
// header keeps TOOL_COUNT equal to the variant's size.
ToolKind kind_of_index(std::size_t index) noexcept { return index < KINDS.size() ? KINDS[index] : ToolKind::Select; }

ToolKind Tool::kind() const noexcept { return kind_of_index(value.index()); }

// The six states listed are those a read-only session may enter. Each state added to the variant
// counts as editing unless it is added to this list.
bool Tool::is_editing() const noexcept {
  return !(is<select::ResizeBlock>() || is<route::EditRoute>() || is<select::SelectTool>() ||
           is<select::SelectPin>() || is<select::MultiSelect>() || is<select::MultiPinSelect>());
}

std::optional<editor::model::Deletable> Tool::selection() const {
  return std::visit([](const auto& state) { return selection_of(state); }, value);
}

}  // namespace tavrendol::tools
