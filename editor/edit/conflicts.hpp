#pragma once
// Overlaps: whether a move would push a block or port onto another one of
// its scope, which blocks and ports of a scope already overlap (the scene
// hatches them every frame), and the two small reads the scene painter needs
// for that and for icons.
//
// Only blocks and ports take part: text boxes, areas, images and icons may
// lie over anything. Overlap is of half-open grid rectangles, so shapes that
// only share an edge do not overlap.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/document.hpp"
#include "doc/index.hpp"
#include "editor/model/deletable.hpp"
#include "geom/grid_rect.hpp"

namespace tavrendol::editor::edit {

// What every edit reads: a document and its index (part of the edit API).
using View = doc::DocIndex::View;

// The overlaps a move of `shapes` by (dx, dy) pixels (rounded to the grid)
// would make with the blocks and ports of the moved shapes' scopes, in no
// particular order; empty when the move may go ahead.
//
// With exactly one shape and `group` false, every overlap of the moved
// rectangle counts, including one that already stood before the move.
// Otherwise the moved shapes never conflict with one another, and an overlap
// with a standing shape that the moved one already had is exempt.
std::vector<geom::GridRect> move_conflicts(View view, std::span<const model::ShapeId> shapes, bool group, float dx,
                                           float dy);

// The same, trying only the standing shapes that `near` names: ascending,
// and at least every block and port of the scope whose rectangle meets
// a moved one's new rectangle, so that a caller holding an index of the
// scope pays for the shapes near the move instead of the whole scope.
std::vector<geom::GridRect> move_conflicts_near(View view, std::span<const model::ShapeId> shapes, bool group, float dx,
                                                float dy, std::span<const model::ShapeId> near);

// The rectangles the blocks and ports among `shapes` would take after the
// move, in their order; none when one of them stands in another scope than
// `owner` (0 at the outermost level).
std::optional<std::vector<geom::GridRect>> moved_rects(View view, std::span<const model::ShapeId> shapes, float dx,
                                                       float dy, doc::BlockId owner);

// The overlap of every overlapping pair (i, j), i < j, in that order: for i
// from first to last, for j after it. The same result as comparing every
// pair, in time that grows with the rectangles and their overlaps, never
// with the pairs that do not overlap, however many share one spot.
std::vector<geom::GridRect> standing_conflicts(std::span<const geom::GridRect> rects);

// The same list when it holds at most `most` overlaps; none when it would
// hold more, found without listing them all: shapes piled on one another
// overlap by the pair, so the whole list can be quadratic in the shapes.
std::optional<std::vector<geom::GridRect>> standing_conflicts_at_most(std::span<const geom::GridRect> rects,
                                                                      std::size_t most);

// Where a block or port stands: its scope (a block's parent, a pin's owner;
// 0 at the outermost level) and its grid rectangle.
struct Standing {
  std::uint32_t owner = 0;
  geom::GridRect rect;
  friend constexpr bool operator==(const Standing&, const Standing&) = default;
};

// None for other kinds and missing records.
std::optional<Standing> standing(const doc::Document& document, model::ShapeId shape);

// The icon, when it names a picture (an all-zero digest means none).
std::optional<doc::Icon> artwork(const doc::Icon& icon);

}  // namespace tavrendol::editor::edit
