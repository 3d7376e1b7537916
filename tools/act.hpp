#pragma once
// What a command runs: an action for the engine, or an effect for the shell.
// Acts are numbered by the action's operation (0-38), 39 for every effect;
// an absent act counts as 40.

#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "tools/action.hpp"
#include "tools/effect.hpp"

namespace tavrendol::tools {

inline constexpr std::uint8_t ACT_EFFECT = 39;
inline constexpr std::uint8_t ACT_NONE = 40;

struct Act {
  using Case = std::variant<Action, Effect>;
  Case value;

  // Built in place from an action, an effect or any of their cases: a
  // command list makes dozens of these per frame.
  template <class C>
    requires std::is_constructible_v<Action, C &&> && (!std::is_same_v<std::remove_cvref_t<C>, Act>)
  Act(C&& c) : value(std::in_place_index<0>, std::forward<C>(c)) {}  // NOLINT: an action is an act
  template <class C>
    requires std::is_constructible_v<Effect, C &&> && (!std::is_constructible_v<Action, C &&>) &&
             (!std::is_same_v<std::remove_cvref_t<C>, Act>)
  Act(C&& c) : value(std::in_place_index<1>, std::forward<C>(c)) {}  // NOLINT: an effect is an act

  // The action's operation, or 39 for an effect.
  std::uint8_t op() const noexcept {
    const Action* action = std::get_if<Action>(&value);
    return action != nullptr ? action->op() : ACT_EFFECT;
  }
  const Action* action() const noexcept { return std::get_if<Action>(&value); }
  const Effect* effect() const noexcept { return std::get_if<Effect>(&value); }

  friend bool operator==(const Act&, const Act&) = default;
};

// 0-39 for an act, 40 for none.
inline std::uint8_t act_code(const std::optional<Act>& act) noexcept { return act ? act->op() : ACT_NONE; }

}  // namespace tavrendol::tools
