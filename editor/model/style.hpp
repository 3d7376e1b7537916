#pragma once
// The drawing context that every shape, render function and measurement of
// the editor takes: the theme, the renderer of the moment (live canvas,
// bounds measurer or SVG writer) and an opacity factor. Styles are passed by
// const reference; the renderer they carry is still drawn into, since the
// style only borrows it.

#include "paint/theme/style.hpp"

namespace tavrendol::editor::model {

// The editor's style: the theme's, drawing to any renderer (part of the
// model's API).
using Style = paint::theme::Style<>;

// The same context at half the opacity, for ghosts and faded pins; the
// caller's style is left as it was.
inline Style faded(const Style& style) noexcept { return Style{style.theme, style.renderer, style.opacity * 0.5f}; }

}  // namespace tavrendol::editor::model
