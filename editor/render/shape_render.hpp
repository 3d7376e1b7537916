#pragma once
// The scene painter's one entry for drawing any shape of the scope, on any
// renderer: the body (or the whole shape) in one pass, a block's pins in
// another. Pin and port drawing read the presentation's accents.

#include "editor/model/render_mode.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/model/style.hpp"
#include "editor/render/pin_accents.hpp"

namespace tavrendol::editor::render {

// A block's body, a whole port, text box, area or picture.
void render_ng(const model::ShapeRef& shape, PinAccents accents, const model::RenderMode& mode,
               const model::Style& style);

// A block's pins; nothing for other kinds.
void render_pins_ng(const model::ShapeRef& shape, PinAccents accents, const model::RenderMode& mode,
                    const model::Style& style);

}  // namespace tavrendol::editor::render
