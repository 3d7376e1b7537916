#pragma once
// What a tool frame asks for: another tool to make active (its state already
// built), or an action to apply. No transition keeps the tool as it is.

#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "tools/action.hpp"
#include "tools/tool.hpp"

namespace tavrendol::tools {

struct Transition {
  using Case = std::variant<Tool, Action>;
  Case value;

  Transition(Tool tool);      // NOLINT: a tool is a transition
  Transition(Action action);  // NOLINT: an action is a transition
  // Each case of either converts.
  template <class C>
    requires(std::is_constructible_v<Tool::Case, C &&> || std::is_constructible_v<Action::Case, C &&>)
  Transition(C&& c) : Transition(wrap(std::forward<C>(c))) {}  // NOLINT

  const Tool* tool() const noexcept { return std::get_if<Tool>(&value); }
  const Action* action() const noexcept { return std::get_if<Action>(&value); }

  // The name of the gesture the transition is applied in: "switch tool" for
  // a switch, else by the action's operation ("delete", "lock", "Add", …).
  std::string_view label() const noexcept;

 private:
  template <class C>
  static auto wrap(C&& c) {
    if constexpr (std::is_constructible_v<Tool::Case, C&&>) {
      return Tool(std::forward<C>(c));
    } else {
      return Action(std::forward<C>(c));
    }
  }
};

// The gesture name of an action applied on its own.
std::string_view label(const Action& action) noexcept;

}  // namespace tavrendol::tools
