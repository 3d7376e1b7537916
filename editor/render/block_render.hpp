#pragma once
// A block drawn in each render mode: its body with its labels and the mode's
// decorations (drag and resize previews, the selection handles and padlock,
// the title or type label being moved), and its pins following the body to
// where the mode puts it. The same calls serve the live canvas, the bounds
// measurer and SVG export.

#include "editor/model/block_shape.hpp"
#include "editor/model/render_mode.hpp"
#include "editor/model/style.hpp"
#include "editor/render/pin_accents.hpp"

namespace tavrendol::editor::render {

// Stroke widths of the resize preview and of the centre guide line.
inline constexpr float DRAG_ACTIVE_WIDTH = 2.0f;
inline constexpr float GUIDE_WIDTH = 2.0f;
// The size read-out stands this far right of and below the top-left corner.
inline constexpr float READOUT_X = 7.5f;
inline constexpr float READOUT_Y = 15.0f;

// The body, its labels and the decorations of `mode`.
void render_ng(const model::BlockShape& shape, const model::RenderMode& mode, const model::Style& style);

// The pins at the body's committed place, each in its presentation accent.
void render_pins_ng(const model::BlockShape& shape, PinAccents accents, const model::RenderMode& mode,
                    const model::Style& style);

}  // namespace tavrendol::editor::render
