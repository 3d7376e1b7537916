#pragma once
// The canvas ground the shell paints under the display list: the background
// and the grid lines, in the session's palette, toned while an old revision
// is on view.

#include <cstdint>

#include "paint/palette.hpp"
#include "paint/theme.hpp"

namespace tavrendol::kernel::chrome {

// Packed RGBA8 (red lowest); 0 for a role without a palette slot.
struct Ground {
  std::uint32_t background = 0;
  std::uint32_t grid = 0;
  friend bool operator==(const Ground&, const Ground&) = default;
};

// The roles `CanvasBackground` and `GridLine` of the theme resolved in
// `palette` (the session's palette, already toned when it should be).
Ground ground(const paint::Theme& theme, const paint::Palette& palette) noexcept;

}  // namespace tavrendol::kernel::chrome
