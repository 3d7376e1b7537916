#pragma once
// The selection overlay: where the selection lies on screen, how many things
// it holds, the pin direction the I/O picker would start from, and the
// accent colour the accent picker would start from.

#include <cstdint>
#include <optional>

#include "editor/drawing/drawing.hpp"
#include "geom/rect.hpp"
#include "paint/theme.hpp"
#include "tools/command.hpp"

namespace tavrendol::kernel::chrome {

// The direction byte when there is no I/O command, or the pins disagree.
inline constexpr std::uint8_t NO_COMMON_DIRECTION = 3;

struct Overlay {
  geom::Rect rect;  // screen pixels
  std::uint64_t count = 0;
  // `PinDir` 0-2 shared by every listed pin, or NO_COMMON_DIRECTION.
  std::uint8_t direction = NO_COMMON_DIRECTION;
  // An "Accent" command was on offer and its target's colour resolved.
  bool accent_resolved = false;
  std::uint32_t accent = 0;  // packed RGBA8
  // The target has an accent of its own (not the default role).
  bool own_accent = false;
  paint::Role role = paint::Role::AccentDefault;

  // Reads the pickers' starting points off the offered commands: the first
  // "Accent" and the first "I/O" command that are not listed among the
  // second-rank ones.
  static Overlay of(const editor::drawing::DrawingView& drawing, const paint::Theme& theme,
                    const geom::Rect& rect, std::uint64_t count, const tools::CommandSet& commands);

  friend bool operator==(const Overlay&, const Overlay&) = default;
};

}  // namespace tavrendol::kernel::chrome
