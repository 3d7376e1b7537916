#pragma once
// What deferred drawing code receives: the theme, the renderer to draw into,
// and an opacity factor to multiply into every role opacity it takes.

#include <functional>

#include "paint/renderer.hpp"
#include "paint/theme.hpp"

namespace tavrendol::paint::theme {

template <class R = paint::Renderer>
struct Style {
  const Theme& theme;
  R& renderer;
  float opacity = 1.0f;

  // The role's slot at its opacity times the factor.
  paint::Fill color(Role role) const noexcept {
    paint::Fill c = theme.color(role);
    c.opacity *= opacity;
    return c;
  }
};

// Drawing held back to run once, later in the frame.
template <class R = paint::Renderer>
using Deferred = std::move_only_function<void(Style<R>&)>;

}  // namespace tavrendol::paint::theme
