#pragma once
// The batch of inputs the shell hands to one frame. Events are not
// validated: a text answer for a field not on show is dropped, a command key
// nothing matches is dropped, and odd numbers (NaN, infinities, negative
// sizes) pass through to rules that tolerate them.
//
// Within a frame events act in this order: ticks, rectangles and text
// answers in batch order; then every wheel; then the pointer samples,
// resolved together; actions and command keys only after the canvas frame.

#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "geom/rect.hpp"
#include "kernel/clock.hpp"
#include "kernel/pointer.hpp"
#include "paint/interaction.hpp"
#include "tools/action.hpp"
#include "tools/command.hpp"

namespace tavrendol::kernel {

namespace event {

// A pointer sample, as the resolver reads it: kind (0 move, 1 press,
// 2 release, 3 leave, 4 cancel, 5 withhold), passive flag, screen point.
using Pointer = kernel::Sample;

struct Modifiers {
  bool cancel = false;
  bool delete_ = false;
  bool extend = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};
// The shell's answer for the edit field with this identity.
struct Text {
  std::uint64_t field = 0;
  paint::TextOutcome outcome;
  friend bool operator==(const Text&, const Text&) = default;
};
struct Action {
  tools::Action action;
  friend bool operator==(const Action&, const Action&) = default;
};
struct Command {
  tools::CommandKey key;
  friend bool operator==(const Command&, const Command&) = default;
};
struct Tick {
  // The time since the previous tick as the shell measured it.
  std::optional<Duration> step;
  // The shell's clock, from any fixed origin.
  Duration now{0};
  friend bool operator==(const Tick&, const Tick&) = default;
};
// The canvas rectangle in screen pixels; its top-left corner is the origin of
// every screen–world conversion.
struct Canvas {
  geom::Rect rect;
  friend bool operator==(const Canvas&, const Canvas&) = default;
};
// The part of the canvas the shell's panels leave visible.
struct Inset {
  geom::Rect rect;
  friend bool operator==(const Inset&, const Inset&) = default;
};
// Kind 1 zooms by the factor a about the screen point (b, c); any other kind
// pans by (a, b) screen pixels.
struct Wheel {
  std::uint32_t kind = 0;
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  friend bool operator==(const Wheel&, const Wheel&) = default;
};

inline constexpr std::uint32_t WHEEL_ZOOM = 1;

}  // namespace event

struct Event {
  // The nine cases in their fixed order.
  using Case = std::variant<event::Pointer, event::Modifiers, event::Text, event::Action, event::Command, event::Tick,
                            event::Canvas, event::Inset, event::Wheel>;
  Case value;

  template <class C>
    requires std::is_constructible_v<Case, C&&> && (!std::is_same_v<std::remove_cvref_t<C>, Event>)
  Event(C&& c) : value(std::forward<C>(c)) {}  // NOLINT: every case is an event

  friend bool operator==(const Event&, const Event&) = default;
};

}  // namespace tavrendol::kernel
