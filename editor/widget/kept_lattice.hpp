#pragma once
// The whole-scope lattice on which new wires are drawn, kept in the
// presentation from one wire to the next. Building it means every block of
// the scope with its moat, every wire's anchors and waypoints as seeds and
// every course weighing on it; a user drawing wire after wire from the
// select tool would pay that at every start, since each start makes a new
// route tool on a document the last wire changed.
//
// A kept lattice is taken only where a fresh build would give the same
// nodes, edges and weights. Its basis names the document value, the scope
// and the presentation's mark of the courses that weigh on it (the courses
// by their mark, not the document's stamp: one document value can be
// presented with different courses over time). Before it is taken it is
// brought up to the drawing:
// - the courses written since the mark that now differ weigh anew, their
//   old weight taken off and their new one laid on, as a fresh build lays
//   them, edges common to both left alone (lighter runs make the router
//   measure its search bounds again);
// - on another document value, only one folded from its own by an edit that
//   added one route of the scope and wrote no other record (a new pin adds
//   a port, so that builds anew), whose seeds (anchors and waypoints) all
//   lie on the lattice already (router::holds_endpoint); that route's
//   course then weighs on it like any other;
// - or one whose content equals the basis's document's: an undo or redo,
//   whether it restores the document value held in memory or content that
//   a history read back from its container decodes anew and restores over
//   the head (their maps share nodes, so they compare in the cost of what
//   differs). Such content also comes with a lineage from the head it
//   replaces, naming the records that differ, so it is taken as the edit
//   above, or as the deletion below, when that is all it changes.
// The basis remembers the last route it was brought past and the content
// that route was added to. Restoring that content (as above), or an edit
// that deletes that route again and writes no other record, leaves the
// lattice built for that content: the route's weight is taken off and the
// endpoints are those it was built for then.
// Then it serves a new wire when every endpoint it was seeded with beyond
// the wires' seeds is asked for again and every other endpoint asked for
// lies on it already. Anything else (another undo, a block moved, a new
// pin, too much rewritten) builds it anew.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/rev.hpp"
#include "editor/drawing/drawing_view.hpp"
#include "router/router.hpp"

namespace tavrendol::editor::widget {

// What a scratch lattice was built for.
struct LatticeBasis {
  doc::DocStamp stamp;
  // That document value, held so that a value restoring its content (an
  // undo or redo back to it) is known by its content being equal.
  doc::Document document;
  std::optional<doc::BlockId> scope;
  // The presentation's course mark when the wires' costs were laid on it.
  std::uint64_t courses = 0;
  // The endpoints it was seeded with that are no seeds of the wires.
  std::vector<router::Point> built_for;
  // The last route it was brought past, which added weights alone, with the
  // content the route was added to and the endpoints before: undoing that
  // edit, or deleting the route by an edit that writes no other record,
  // leaves the lattice of that content, less the route's weight.
  struct Added {
    doc::Document before;
    doc::RouteId route;
    std::vector<router::Point> built_for;
  };
  std::optional<Added> added;
};

struct KeptLattice {
  std::shared_ptr<router::ClosedRouter> router;
  LatticeBasis basis;
};

// Whether the router built on `basis` is the lattice a fresh build for
// the endpoints `points` gives on the drawing as it is now (document,
// scope and courses unchanged).
bool lattice_serves(const drawing::DrawingView& drawing, const router::ClosedRouter& router,
                    const LatticeBasis& basis, std::span<const router::Point> points);

// The whole-scope lattice for a new wire seeded with `points` (its start,
// then its waypoints): the presentation's kept one where it serves, brought
// past a wire committed since when that is exact; else built anew and kept
// in its place.
KeptLattice scratch_lattice(const drawing::DrawingView& drawing, std::span<const router::Point> points);

}  // namespace tavrendol::editor::widget
