#pragma once
// What the rebuilds of the routes near a change learnt of the courses of
// one scope under one routing scene (named by its serial): after a rebuild
// has passed every route near an area, each course there is either noted
// for the scene (its straight rebuild lays it, as long as nothing its note
// box meets changed), or listed here as unnoted, or written since (the
// course table's writes are followed from `mark`). A later rebuild near an
// area inside one passed visits only the unnoted routes, the routes written
// since, the routes whose records changed and those whose note box meets a
// changed shape: every other route near it would be rebuilt as it stands.
//
// The presentation keeps one (editor/present/presentation.hpp); the rebuilds
// near a change read and write it (editor/widget/near_rebuild.cpp), and it
// follows the course table's writes as RouteGeometries::Follower::Notes.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "doc/id.hpp"
#include "editor/model/cell_filing.hpp"
#include "editor/model/route_geometry.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::present {

struct NoteCover {
  // 0: nothing is known.
  std::uint64_t serial = 0;
  // The mark of Follower::Notes taken after the last rebuild.
  std::uint64_t mark = 0;
  // Canvas areas whose routes a rebuild passed whole, the latest last.
  std::vector<geom::Rect> areas;
  // Routes whose course carries no note for the scene, ascending.
  std::vector<doc::RouteId> unnoted;
  // The note box of every route found noted, filed by its cells, and the
  // box each one is filed under.
  model::CellFiling<doc::RouteId> filing;
  std::unordered_map<doc::RouteId, model::LaidNote::Box> filed;
};

}  // namespace tavrendol::editor::present
