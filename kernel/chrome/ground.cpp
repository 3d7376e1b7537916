/*
 * Looks up the two ground roles in the theme and resolves each role's base colour and opacity
 * through the palette.
 */
#include "kernel/chrome/ground.hpp"

namespace tavrendol::kernel::chrome {

using paint::Role;

Ground ground(const paint::Theme& theme, const paint::Palette& palette) noexcept {
  auto resolved = [&](Role role) {
    const paint::Fill fill = theme.color(role);
    return palette.resolve(fill.base, fill.opacity);
  };
  return Ground{resolved(Role::CanvasBackground), resolved(Role::GridLine)};
}

}  // namespace tavrendol::kernel::chrome
