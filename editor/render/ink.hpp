#pragma once
// How the render functions turn a theme role into what the renderer takes: a
// fill, or a stroke of a width. Every colour passes through the style, so a
// ghost drawn with a halved factor fades everything it draws alike.

#include <cmath>

#include "paint/renderer.hpp"
#include "paint/theme.hpp"
#include "paint/theme/style.hpp"

namespace tavrendol::editor::render::ink {

using Style = paint::theme::style::Style<>;
using paint::renderer::Fill;
using paint::renderer::Stroke;
using paint::theme::Role;

// A width as the renderer takes it: a negative or NaN width is drawn as 0.
inline float width(float w) noexcept { return w > 0.0f ? w : 0.0f; }

inline Fill fill(const Style& style, Role role) noexcept { return style.color(role); }

inline Stroke stroke(const Style& style, Role role, float w) noexcept {
  Fill c = style.color(role);
  return Stroke{width(w), c.opacity, c.base};
}

// No colour at all: an outline of width 0 that nothing shows.
inline Stroke no_stroke(const Style& style) noexcept { return stroke(style, Role::Transparent, 0.0f); }

// The same style at a faded opacity, for ghosts: the caller's style is left
// as it is.
inline Style faded(const Style& style, float factor) noexcept {
  return Style{style.theme, style.renderer, style.opacity * factor};
}

}  // namespace tavrendol::editor::render::ink
