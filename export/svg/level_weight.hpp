#pragma once
// What one scope's SVG will weigh, counted on its records before anything is
// drawn: every element the plain scene writes for its images, areas, child
// blocks with their titles, icons and pins, ports, routes with a label of
// the route's name at each of its label records, text boxes and conflict
// hatching, each at the most bytes its kind can take (element_weight.hpp),
// and every drawn text at the most bytes its glyphs can take
// (glyph_weight.hpp). The count costs one pass over the scope's records and
// one look-up per character of their texts, whatever their glyphs would
// write: a route's name is weighed once however many labels repeat it, a
// picture once however many records draw it.
//
// An upper bound for what the records say. What they leave to the router
// is counted by rule instead: a route's course at two corners for each of
// its waypoints (the stored corner and a bend that joins it to the next)
// and ROUTED_CORNERS more. The hops where routes cross, and the hatching of
// wires run through shapes, follow from the courses and are not counted;
// the scene draws at most editor::widget::HATCH_SCOPE_MOST hatching
// segments in a scope, the standing conflicts' counted among them.

#include <cstddef>
#include <optional>
#include <span>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "export/svg/glyph_weight.hpp"
#include "geom/grid_rect.hpp"

namespace tavrendol::export_::svg {

// The corners a route's course is counted with besides its waypoints': a
// course the router lays between two pins turns a few times.
inline constexpr std::size_t ROUTED_CORNERS = 8;

// The most bytes of SVG text that render_level writes for the scope (none =
// the outermost level) whose child blocks are `children`, as
// editor::model::child_blocks lists them. Saturates.
std::size_t level_weight(const doc::Document& document, const doc::DocIndex& index,
                         std::optional<doc::BlockId> scope, std::span<const doc::BlockId> children,
                         const TextWeigher& texts);

// The most bytes of the standing conflicts' hatching among shapes placed at
// `placed` (the child blocks, then the ports, in the grid): each overlap of
// two is hatched with at most editor::widget::HATCH_MOST diagonals, and
// with fewer when it is small, and all of them with at most
// editor::widget::HATCH_SCOPE_MOST segments together. The overlaps are
// found as the scene finds them, and no more than that many: shapes piled
// at one spot cost the scope's bound, not a look at every pair.
std::size_t hatching_weight(std::span<const geom::GridRect> placed);

}  // namespace tavrendol::export_::svg
