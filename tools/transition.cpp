/*
 * Gives each action a short gesture label, chosen from its op number and, for some ops, the low
 * bit of its argument. A Transition holds either a tool to switch to, which labels as "switch
 * tool", or an action, which labels through label(action).
 */
#include "tools/transition.hpp"

#include "base/overloaded.hpp"

namespace tavrendol::tools {

namespace {

constexpr std::string_view SWITCH_TOOL = "switch tool";

}  // namespace

std::string_view label(const Action& action) noexcept {
  const std::uint8_t op = action.op();
  // Only the low bit matters: SetPinsTagHidden with argument 1 labels "hide-tags" and with 0
  // "show-tags", and LockPins with argument 3 labels "unlock".
  const bool odd = (action.argument() & 1U) != 0;
  switch (op) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
      return SWITCH_TOOL;
    case 5: {
      // A stamped byte naming no kind still needs a name for its gesture;
      // it authors nothing, so the generic one does.
      const std::optional<editor::model::ToolKind> kind = editor::model::tool_kind_of(action.argument());
      // For example, byte 3 gives the kind whose verb is "Add", while byte 200 names no kind and
      // falls back to "edit".
      return kind ? verb(*kind) : std::string_view{"edit"};
    }
    case 6:
      return "delete";
    case 7:
    case 8:
      return "copy";
    case 9:
    case 10:
      return "cut";
    case 11:
    case 12:
      return odd ? "hide-tags" : "show-tags";
    case 13:
      return "flip-lr";
    case 14:
      return "flip-ud";
    case 15:
      return odd ? "unlock" : "lock";
    case 16:
      return "paste";
    case 20:
      return "accent";
    case 21:
      return "io";
    case 22:
      return "up";
    case 23:
      return "acknowledge";
    case 24:
      return "camera";
    case 28:
      return "nudge";
    case 31:
    case 32:
      return "Add";
    case 33:
      return "reroute";
    case 34:
      return "reroute-block";
    // Ops without a case of their own, such as 17 to 19, 25 to 27, 29, 30 and 35 upward, share
    // this label.
    default:
      return "edit";
  }
}

// Each constructor names its alternative by index, so a Tool always lands in alternative 0 and an
// Action in alternative 1, the two cases label() visits.
Transition::Transition(Tool tool) : value(std::in_place_index<0>, std::move(tool)) {}
Transition::Transition(Action action) : value(std::in_place_index<1>, std::move(action)) {}

std::string_view Transition::label() const noexcept {
  return std::visit(base::Overloaded{
                        [](const Tool&) { return SWITCH_TOOL; },
                        [](const Action& action) { return tools::label(action); },
                    },
                    value);
}

}  // namespace tavrendol::tools
