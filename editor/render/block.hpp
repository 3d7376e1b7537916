#pragma once
// A block's frame and its two labels as drawn: the body (a double frame when
// the block can be opened), the title centred on it and the type label at its
// left, both kept within the block's width; the "Add type" placeholder; and
// the size read-out of a block being resized.

#include <string>
#include <string_view>

#include "doc/block_model.hpp"
#include "editor/model/layout.hpp"
#include "editor/model/style.hpp"
#include "editor/render/pin_labels.hpp"
#include "geom/rect.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::render {

inline constexpr float CORNER_RADIUS = 1.875f;
inline constexpr float FRAME_WIDTH = 1.0f;
// The inner frame of a block with children stands this far inside.
inline constexpr float INNER_FRAME_INSET = 3.75f;

// What a block's body records when drawn plain, counted without drawing it:
// the frame, the inner frame when `has_children`, the title unless hidden
// and the type label unless hidden or empty.
paint::Room body_room(const doc::Block& block, bool has_children) noexcept;

// The body filled by the lock state and stroked in `stroke`, the inner frame
// when `has_children`, then the title.
void draw_block_frame(const geom::Rect& rect, const model::LabelView& title, bool unlocked, bool has_children,
                      paint::Role stroke, const model::Style& style);

// Nothing when hidden; an empty title still reaches the renderer.
void draw_block_title(const geom::Rect& rect, const model::LabelView& title, bool unlocked, const model::Style& style);

// Nothing when hidden or empty.
void draw_block_type(const geom::Rect& rect, const model::LabelView& type_label, bool unlocked, const model::Style& style);

// "Add type" at the type label's unclamped place, only for a visible empty
// type label.
void draw_block_type_placeholder(const geom::Rect& rect, const model::LabelView& type_label, const model::Style& style);

// "{w} × {h}": the rectangle's size in whole grid units, each edge taken to
// its nearest grid line.
std::string size_label(const geom::Rect& rect);

// The rectangle moved inward by `by` on every side.
constexpr geom::Rect inset(const geom::Rect& r, float by) noexcept {
  return {{r.min.x + by, r.min.y + by}, {r.max.x - by, r.max.y - by}};
}

}  // namespace tavrendol::editor::render
