#pragma once
// The box-like shapes drawn in each render mode: a free text box (its box and
// its text), an area (a frame with a title) and a picture (an image or a
// block's icon). A text box in the Hidden mode is left out for the edit field
// over it; the others ignore that mode.

#include "doc/block_model.hpp"
#include "editor/model/artwork.hpp"
#include "editor/model/render_mode.hpp"
#include "editor/model/style.hpp"
#include "editor/model/text_shape.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::render {

inline constexpr float BOX_RADIUS = 3.0f;
inline constexpr float BOX_STROKE = 1.0f;
// The dot marking a dragged text box's origin.
inline constexpr float ORIGIN_DOT_RADIUS = 4.5f;

void render_ng(const model::TextShape& shape, const model::RenderMode& mode, const model::Style& style);

// The frame's stroke: AreaStroke without an accent, the theme's Accent0 …
// Accent7 for Accent1 … Accent8.
paint::Role accent(const doc::Area& area) noexcept;

void render_ng(const doc::Area& area, const model::RenderMode& mode, const model::Style& style);

// Drawn only when the asset is present and its size can be read: a missing
// or unreadable picture leaves no placeholder.
void render_ng(const model::Artwork& artwork, const model::RenderMode& mode, const model::Style& style);

}  // namespace tavrendol::editor::render
