#pragma once
// The session's active tool: one of 25 states, a closed set dispatched by
// matching on the variant. Each state lives with its tool's code (select/,
// move/, route/, create/); AddPort and AddText carry no state and their
// frames live with the tool frame. The variant's order is fixed (SelectTool
// is the 21st), and a tool's kind is not its index: see
// editor/model/tool_kind.hpp.

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "tools/action.hpp"
#include "tools/create/creation.hpp"
#include "tools/create/text_edit.hpp"
#include "tools/frame.hpp"
#include "tools/move/move_block.hpp"
#include "tools/move/move_label.hpp"
#include "tools/move/move_pin.hpp"
#include "tools/route/edit_route.hpp"
#include "tools/route/route_labels.hpp"
#include "tools/route/route_tool.hpp"
#include "tools/select/multi_select.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/select/select_tool.hpp"

namespace tavrendol::tools {

// Places a port where the user clicks.
struct AddPort {
  friend bool operator==(const AddPort&, const AddPort&) = default;
};
// Places a text box where the user clicks.
struct AddText {
  friend bool operator==(const AddText&, const AddText&) = default;
};

struct Tool {
  using Case = std::variant<create::NewBlock, create::NewArea, create::AddPin, AddPort, AddText, create::EditTextBox,
                            move::MovePin, create::RenamePin, create::RetypePin, move::MoveTitle, move::MoveBlockType,
                            create::RenameTitle, create::RenameBlockType, route::RouteTool, move::MoveBlock,
                            select::ResizeBlock, route::EditRoute, route::AddRouteLabel, create::RenameRoute,
                            move::MoveLabel, select::SelectTool, select::SelectPin, select::MultiSelect,
                            select::MultiPinSelect, move::MoveMultiPin>;
  Case value;

  // The select tool, with which every session starts.
  Tool() : value(std::in_place_type<select::SelectTool>) {}
  template <class S>
    requires std::is_constructible_v<Case, S&&> && (!std::is_same_v<std::remove_cvref_t<S>, Tool>)
  Tool(S&& state) : value(std::forward<S>(state)) {}  // NOLINT: every state is a tool

  template <class S>
  bool is() const noexcept {
    return std::holds_alternative<S>(value);
  }

  editor::model::ToolKind kind() const noexcept;
  std::string_view verb() const noexcept { return editor::model::verb(kind()); }
  // Whether the tool edits, so that a read-only session may not enter it;
  // the selection tools, ResizeBlock and EditRoute may be entered.
  bool is_editing() const noexcept;
  // The selection the tool holds, if any.
  std::optional<editor::model::Deletable> selection() const;
};

inline constexpr std::size_t TOOL_COUNT = 25;
static_assert(std::variant_size_v<Tool::Case> == TOOL_COUNT);

// The kind of the tool at this index of `Tool::Case`.
editor::model::ToolKind kind_of_index(std::size_t index) noexcept;

}  // namespace tavrendol::tools
