#pragma once
// Conflict hatching: the parallel diagonals with which the scene marks where
// blocks and ports overlap one another and where wires run through them.
//
// One conflict is hatched with at most HATCH_MOST diagonals, and all the
// conflicts of one paint of a scope with at most HATCH_SCOPE_MOST segments
// together. A scope with a few conflicts has each one hatched on its own, in
// the order they come. Shapes piled on one another overlap by the pair, so
// a file of a few kilobytes can hold millions of conflicts over one spot:
// when the conflicts one by one would take more than the bound, the region
// they cover is hatched once instead, on the same lattice of diagonals,
// which are spread further apart where even that would take more.
//
//   hatch_conflicts(style, placed, wires, viewport);

#include <cstddef>
#include <optional>
#include <span>

#include "editor/model/style.hpp"
#include "geom/grid_rect.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::widget {

// Between the diagonals of a conflict's hatching, along x; their stroke.
inline constexpr float HATCH_STEP = 7.5f;
inline constexpr float HATCH_WIDTH = 1.5f;
// The most diagonals one conflict is hatched with. A conflict wider and
// taller than that many steps (7 680 units across and down together) gets
// its diagonals spread further apart instead: a document of a few bytes may
// lay blocks a million units wide over one another, and where no viewport
// clips (measuring, export) every diagonal is drawn.
inline constexpr std::size_t HATCH_MOST = 1024;
// The most line segments the conflict hatching of one paint of a scope
// draws, standing and wire conflicts together, whatever the scope holds:
// an export writes at most this many hatching segments for each scope it
// paints.
inline constexpr std::size_t HATCH_SCOPE_MOST = 4096;

// Hatches one conflict rectangle (origin, width w, height h): parallel
// diagonals, rising x with rising y, 7.5 apart along x and clipped to the
// rectangle, stroked 1.5 wide in StandingConflict; at most `most` of them,
// further apart when the rectangle is too large for that. Nothing unless
// w > 0 and h > 0. With a clip rectangle, diagonals that cannot reach it are
// passed over; the others are drawn whole. A renderer that only measures
// gets the first and the last diagonal, which bound all the others.
void hatch(const model::Style& style, geom::Pos2 origin, float w, float h, const std::optional<geom::Rect>& clip = {},
           std::size_t most = HATCH_MOST);

// The distance along x between the diagonals of a w × h conflict hatched
// with at most `most` of them: 7.5, or more for a large one.
float hatch_step(float w, float h, std::size_t most = HATCH_MOST);

// Hatches the conflicts of a scope within HATCH_SCOPE_MOST segments: the
// overlaps among `placed` (the grid rectangles of its blocks, then its
// ports, in layer order) and the wire conflicts `wires` (canvas units, as
// Drawing::wire_conflicts gives them). While hatching them one by one takes
// no more than the bound, each overlap is hatched in pair order, then each
// wire conflict, exactly as hatch() draws one; past it, the region they
// cover together is hatched once.
void hatch_conflicts(const model::Style& style, std::span<const geom::GridRect> placed,
                     std::span<const geom::Rect> wires, const std::optional<geom::Rect>& clip);

}  // namespace tavrendol::editor::widget
