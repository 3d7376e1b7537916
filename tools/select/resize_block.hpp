#pragma once
// The tool of one selected shape and of its resizing. Every way of selecting
// exactly one shape lands here. While selected, the shape shows its frame and
// resize handles, and a selected block its free pin rows, where a click adds
// a pin. Dragging a handle resizes the shape within its limits (keeping a
// picture's proportions when near them, snapping the dragged corner to other
// shapes) and previews the wires it disturbs; the release authors the new
// rectangle.
//
// Corners are numbered 0 top-left, 1 top-right, 2 bottom-left, 3
// bottom-right; the named corner moves, the diagonally opposite one stays.

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "editor/model/block_shape.hpp"
#include "editor/model/shape_ref.hpp"
#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::select {

namespace resize_block {

// Nothing selected: after a delete, after an extend-click on empty canvas,
// or when the resized shape disappeared.
struct NoShape {
  friend bool operator==(const NoShape&, const NoShape&) = default;
};
struct Selected {
  editor::model::ShapeId shape;
  friend bool operator==(const Selected&, const Selected&) = default;
};
// A handle is being dragged.
struct Resizing {
  editor::model::ShapeId shape;
  // The dragged corner's move so far (canvas units), already limited and
  // snapped.
  geom::Vec2 delta;
  float min_width = 0.0f;
  float min_height = 0.0f;
  float max_width = std::numeric_limits<float>::infinity();
  std::uint8_t corner = 0;
  friend bool operator==(const Resizing&, const Resizing&) = default;
};

// A corner pulled onto a picture's proportions or another shape's edge
// within this reach (canvas units).
inline constexpr float SNAP_REACH = 6.0f;
// The diagonal shows while the proportions are this close to the picture's.
inline constexpr float ASPECT_TOLERANCE = 0.01f;
// A text box grows no wider than this many digits (and a margin).
inline constexpr float TEXT_BOX_DIGITS = 132.0f;
inline constexpr float TEXT_BOX_MARGIN = 8.0f;

struct Size {
  float width = 0.0f;
  float height = 0.0f;
  friend bool operator==(const Size&, const Size&) = default;
};

// The handle under the point: the first corner of the shape's rectangle
// within the handles' pick distance.
std::optional<std::uint8_t> resize_mode_at(const editor::model::ShapeRef& shape, geom::Pos2 point);

// How small a resize may make the shape: a block keeps room for its icon, its
// pin rows and one row; a port one row; a text box 60 across.
Size min_resize_size(const editor::drawing::DrawingView& drawing, editor::model::ShapeKind kind, std::uint32_t id,
                     const editor::model::ShapeRef& shape);

// The widest a text box may be made: 132 digits of the title font (as the
// style's renderer measures them) and a margin, on the grid; +inf for every
// other kind.
float max_resize_width(const editor::model::Style& style, editor::model::ShapeKind kind);

// Where a block's icon is shown while the block is resized from `old_rect`
// to `new_rect`.
struct IconPreview {
  editor::model::ShapeId icon;
  geom::Vec2 offset;
  friend bool operator==(const IconPreview&, const IconPreview&) = default;
};
std::optional<IconPreview> icon_preview(const editor::drawing::DrawingView& drawing, editor::model::ShapeKind kind,
                                        std::uint32_t id, const geom::Rect& old_rect, const geom::Rect& new_rect);

// Every coordinate onto the nearest grid line (halves away from zero).
geom::Rect snap_to_grid(const geom::Rect& rect) noexcept;
// A block's height onto its rows, as the scene draws a resized block.

// One step of a resize: the shape at its rectangle, the proposed move of the
// dragged corner and the limits it must keep.
struct Resize {
  editor::model::ShapeId shape;
  geom::Rect rect;
  geom::Vec2 delta;
  float min_width = 0.0f;
  float min_height = 0.0f;
  float max_width = std::numeric_limits<float>::infinity();
  std::uint8_t corner = 0;

  // The proposed delta limited (a shape already outside its limits may stay
  // there), an icon kept inside its block, and a picture's corner snapped to
  // its proportions, then to other shapes' edges.
  geom::Vec2 final_delta(const editor::drawing::DrawingView& drawing) const;
};

}  // namespace resize_block

struct ResizeBlock {
  using State = std::variant<resize_block::NoShape, resize_block::Selected, resize_block::Resizing>;
  State state;

  // The one-shape selection of this shape.
  static ResizeBlock selecting(editor::model::ShapeId shape) { return ResizeBlock{resize_block::Selected{shape}}; }
  static ResizeBlock nothing() { return ResizeBlock{resize_block::NoShape{}}; }

  // The selected shape; none while resizing or with nothing selected.
  std::optional<editor::model::ShapeId> selected() const noexcept {
    if (const auto* s = std::get_if<resize_block::Selected>(&state)) return s->shape;
    return std::nullopt;
  }
  // The shape selected or being resized.
  std::optional<editor::model::ShapeId> shape() const noexcept {
    if (const auto* s = std::get_if<resize_block::Selected>(&state)) return s->shape;
    if (const auto* r = std::get_if<resize_block::Resizing>(&state)) return r->shape;
    return std::nullopt;
  }
  friend bool operator==(const ResizeBlock&, const ResizeBlock&) = default;
};

std::optional<Transition> widget(ResizeBlock& tool, const Frame& frame);
// Grows the resize by the frame's drag before the widget draws it.
void preview(ResizeBlock& tool, const Frame& frame);
std::optional<editor::model::Deletable> selection(const ResizeBlock& tool);

}  // namespace tavrendol::tools::select
