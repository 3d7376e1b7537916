#include "kernel/chrome/ground.hpp"

namespace tavrendol::kernel::chrome {

using paint::theme::Role;

Ground ground(const paint::theme::Theme& theme, const paint::palette::Palette& palette) noexcept {
  auto resolved = [&](Role role) {
    const paint::renderer::Fill fill = theme.color(role);
    return palette.resolve(fill.base, fill.opacity);
  };
  return Ground{resolved(Role::CanvasBackground), resolved(Role::GridLine)};
}

}  // namespace tavrendol::kernel::chrome
