#pragma once
// Moving shapes: one shape dragged on its own, or a selection dragged
// together. Blocks, ports, text boxes and areas live on the grid and move by
// whole grid units; images and block icons are stored in fixed point and move
// by pixels. A move that would push a block or port onto a sibling is refused
// as a whole (see conflicts.hpp), and a group move takes the stored bends of
// the wires between moved pins along (see route_riders.hpp).
//
// Fixed-point rectangles are moved in 32-bit floats, always the same way: the
// new minimum is the old minimum plus the delta, and the new maximum is the
// new minimum plus the old extent (max − min), never max + delta. Storing
// them back truncates toward zero; a rectangle is rewritten only when one of
// its four stored numbers changes.

#include <cstdint>
#include <span>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/geometry.hpp"
#include "doc/index.hpp"
#include "editor/model/deletable.hpp"
#include "geom/grid_rect.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::edit {

// What every edit reads: a document and its index.
using View = doc::DocIndex::View;

// How far `translate` moves a shape: grid shapes (blocks, ports, text boxes,
// areas) by `grid`, fixed-point shapes (images, icons) by `pixels`.
struct MoveDelta {
  geom::GridPoint grid;
  geom::Vec2 pixels;
  friend constexpr bool operator==(MoveDelta, MoveDelta) = default;
};

// A grid rectangle with its top-left moved by (dx, dy), size kept; the
// coordinates saturate at the 32-bit bounds instead of wrapping around.
geom::GridRect shifted(const geom::GridRect& rect, std::int32_t dx, std::int32_t dy) noexcept;
geom::GridPoint shifted(geom::GridPoint point, std::int32_t dx, std::int32_t dy) noexcept;

// A pixel rectangle moved by `delta`: min + delta, then that plus the old
// extent.
geom::Rect moved_px(const geom::Rect& rect, geom::Vec2 delta) noexcept;

// A pixel rectangle in fixed point: the minimum, and the size as max − min in
// 32-bit floats, each widened to double and truncated.
doc::ScreenRect to_screen_rect(const geom::Rect& rect) noexcept;

// Holds an icon inside its block (both in pixels), axis by axis: an icon at
// least as long as the block on an axis is centred on it, one that sticks out
// is moved back in by what sticks out. Only the position changes.
geom::Rect fit_inside(const geom::Rect& icon, const geom::Rect& block) noexcept;

// Pushes the updates that move one shape by `delta`: a block's rectangle and
// its icon (which moves with the block, unclamped), a port's rectangle, a
// text box's position, an area's rectangle, an image's rectangle, or an icon
// alone (held inside its block). Grid shapes with a zero grid delta and
// rectangles that come out unchanged push nothing; missing records are
// skipped.
void translate(const doc::Document& document, model::ShapeKind kind, std::uint32_t id, MoveDelta delta,
               doc::CommitBuilder& builder);

// One shape dragged by (dx, dy) pixels: refused (nothing pushed) when it
// would overlap a block or port of its scope, even one it already overlaps.
// Images and icons follow the pointer off the grid; everything else moves by
// the rounded grid delta. A delta of zero (rounded, for grid shapes) pushes
// nothing. Stored wire bends are left to the caller.
void move_shape(View view, model::ShapeId shape, doc::CommitBuilder& builder, float dx, float dy);
// The same, with the overlaps asked only of `near`: the child blocks and
// ports of the shape's scope that may meet its new place (more do no harm).
void move_shape_near(View view, model::ShapeId shape, doc::CommitBuilder& builder, float dx, float dy,
                     std::span<const model::ShapeId> near);

// Several shapes dragged together by the rounded grid delta, in the given
// order: refused as a whole when a moved block or port would newly overlap a
// standing one, and nothing at all when the delta rounds to zero. An icon
// whose block moves too travels with it only. Then the stored bends of the
// wires at the moved pins follow (route updates last, by ascending route).
void move_group(View view, std::span<const model::ShapeId> shapes, doc::CommitBuilder& builder, float dx, float dy);

}  // namespace tavrendol::editor::edit
