#pragma once
// What applying a transition or an act comes to: a tool to make active, the
// current tool kept, an action the kernel applies itself, or a request for
// the shell.

#include <variant>

#include "tools/act.hpp"
#include "tools/tool.hpp"

namespace tavrendol::tools {

namespace scripted {
struct Stay {
  friend bool operator==(const Stay&, const Stay&) = default;
};
// An action the tools do not apply; the kernel's dispatcher does.
struct HandBack {
  Action action;
};
}  // namespace scripted

struct ScriptedApply {
  using Case = std::variant<Tool, scripted::Stay, scripted::HandBack, Effect>;
  Case value;

  static ScriptedApply stay() { return ScriptedApply{scripted::Stay{}}; }
  bool is_stay() const noexcept { return std::holds_alternative<scripted::Stay>(value); }
  const Tool* tool() const noexcept { return std::get_if<Tool>(&value); }
  const Action* handed_back() const noexcept {
    const auto* back = std::get_if<scripted::HandBack>(&value);
    return back != nullptr ? &back->action : nullptr;
  }
  const Effect* effect() const noexcept { return std::get_if<Effect>(&value); }
};

}  // namespace tavrendol::tools
