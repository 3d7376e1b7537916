#pragma once
// The commands on offer each frame (menus, toolbars and the command search
// are the shell's), and turning a command key the shell sends back into the
// act to run. A command set lives for one frame: the kernel computes one
// before the frame's acts, which its key events consume, and one after, for
// the view.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "doc/rev.hpp"
#include "tools/act.hpp"
#include "tools/frame.hpp"
#include "tools/tool.hpp"

namespace tavrendol::tools {

// A command's key: the variant code in the low byte, an argument in the high
// byte. The low byte is the variant plus 2, except for the accent choice
// (variant 20), whose low byte is 0 for no accent and 1 for an accent, the
// high byte then naming the accent.
struct CommandKey {
  std::uint16_t value = 0;

  constexpr std::uint8_t low() const noexcept { return static_cast<std::uint8_t>(value & 0xFF); }
  constexpr std::uint8_t argument() const noexcept { return static_cast<std::uint8_t>(value >> 8); }
  // 0 to 38 for every key a command carries; a shell's key may decode past 38.
  constexpr std::uint8_t variant() const noexcept {
    return low() < 2 ? ACCENT_CHOICE : static_cast<std::uint8_t>(low() - 2);
  }

  static constexpr std::uint8_t ACCENT_CHOICE = 20;
  friend constexpr bool operator==(CommandKey, CommandKey) = default;
};

// A label: the fixed texts of the list are never copied.
using CommandLabel = std::variant<std::string_view, std::string>;

struct Command {
  CommandLabel label;
  Act act;
  CommandKey key;
  bool first = true;   // presentation flags, for the shell
  bool second = false;
  bool disabled = false;

  std::string_view text() const noexcept {
    if (const auto* fixed = std::get_if<std::string_view>(&label)) return *fixed;
    return std::get<std::string>(label);
  }
};

// The kind of step an undo or redo would take, the byte the shell reads.
enum StepSituation : std::uint8_t {
  DOCUMENT_EDIT = 0,
  DOCUMENT_RENAME = 1,  // a rename of the document only
  VIEW_CHANGE = 2,      // a view change only
  NOTHING_TO_STEP = 3,
};

// What the commands on offer depend on.
struct CommandContext {
  std::optional<doc::Rev> viewed_rev;  // present while an old revision is on view
  const Tool& tool;
  const editor::drawing::DrawingView& drawing;
  // A `StepSituation` each.
  std::uint8_t undo = NOTHING_TO_STEP;
  std::uint8_t redo = NOTHING_TO_STEP;
  // The current scope block's pins may change (the block is not locked).
  bool pins_unlocked = true;
  bool read_only = false;  // the store can no longer write the container
};

struct CommandSet {
  std::optional<doc::Rev> viewed_rev;
  std::vector<Command> commands;
  std::uint8_t undo = NOTHING_TO_STEP;
  std::uint8_t redo = NOTHING_TO_STEP;
  bool read_only = false;

  // Every command on offer, in the fixed order.
  static CommandSet available(const CommandContext& context);

  // Appends one command; the first presentation flag and the disabled flag
  // follow from the key and this set's state.
  void offer(CommandKey key, CommandLabel label, Act act, bool second = false);
  // The same for a fixed label, the act built in place from an action's or
  // an effect's case.
  template <class C>
    requires std::is_constructible_v<Act, C&&>
  void offer_fixed(CommandKey key, std::string_view label, C&& act, bool second = false) {
    commands.emplace_back(CommandLabel{std::in_place_index<0>, label}, std::forward<C>(act), key, first_flag(key), second,
                          disables(key));
  }

  // The flags `offer` computes: whether the shell shows the command first,
  // and whether this set disables it.
  static bool first_flag(CommandKey key) noexcept;
  bool disables(CommandKey key) const noexcept;

  // The act of the first enabled command the key matches, removed from the
  // list (the others keep their order); none when nothing matches.
  std::optional<Act> take(CommandKey key);
};

}  // namespace tavrendol::tools
