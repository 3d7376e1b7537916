#pragma once
// A port drawn in each render mode: whole as stored, with its placeholders
// and handles when selected, or as a drag or resize preview (the raw outline
// and the grid-snapped one, with the labels but no stub or tag).

#include "editor/model/port_shape.hpp"
#include "editor/model/render_mode.hpp"
#include "editor/model/style.hpp"
#include "editor/render/pin_accents.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::render {

// The stroke of the outline: ShapeStroke for a port without an accent, the
// theme's Accent0 … Accent7 for Accent1 … Accent8.
paint::Role stroke_role(const model::PortShape& port) noexcept;

void render_ng(const model::PortShape& port, PinAccents accents, const model::RenderMode& mode,
               const model::Style& style);

}  // namespace tavrendol::editor::render
