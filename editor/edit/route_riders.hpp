#pragma once
// The stored bends (waypoints) of wires: keeping them right when pins move,
// replacing them, storing the result of a route edit, and telling the
// router which of them an approach trim or a doubling-back course removes.
//
// A wire's waypoints run from its `from` pin to its `to` pin. The one or two
// bends nearest an end are its approach: they lead the wire into that pin,
// and go stale when the pin moves. A locked bend is never dropped by a trim.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "doc/commit.hpp"
#include "doc/geometry.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"

namespace tavrendol::editor::edit {

using View = doc::DocIndex::View;
using doc::CommitBuilder;
using doc::Waypoint;

// A finished route edit: the route's new waypoints and where its labels
// moved along it.
struct RouteEdit {
  doc::RouteId route;
  std::vector<Waypoint> waypoints;
  std::vector<std::pair<doc::RouteLabelId, doc::FracVal>> label_moves;
  friend bool operator==(const RouteEdit&, const RouteEdit&) = default;
};

// A route to replace and the waypoints it gets.
using RouteCourse = std::pair<doc::RouteId, std::vector<Waypoint>>;

// Updates the waypoints of every wire of the given scopes that ends at a
// moved pin, by ascending route: a wire with both ends moved is shifted by
// (dx, dy) grid units, a wire with one end moved loses its approach at that
// end, so that the router lays a fresh one. Wires of other scopes stay as
// they are. Order and repeats in `pins` and `scopes` do not matter.
void push_route_riders(View view, std::span<const doc::PinId> pins, std::span<const doc::BlockId> scopes,
                       std::int32_t dx, std::int32_t dy, CommitBuilder& builder);

// The waypoints without the approach at the end (`at_end`) or at the start:
// the outermost waypoint and the one next to it, each only while unlocked.
std::vector<Waypoint> trimmed_approach(std::span<const Waypoint> waypoints, bool at_end);

// The ascending indexes of the waypoints that `trimmed_approach` drops.
std::vector<std::size_t> trimmed_ordinals(std::span<const Waypoint> waypoints, bool at_end);

// The indexes of the waypoints at which the course from `start` through the
// waypoints to `end` turns straight back on itself, in the order they are
// taken out: after each removal the shortened course is scanned again from
// its start.
std::vector<std::size_t> backtracking_ordinals(std::span<const Waypoint> waypoints, geom::GridPoint start,
                                               geom::GridPoint end);

// Gives the route the waypoints of the first matching course, or none at all
// when no course names it; nothing is pushed when they equal the stored ones.
void reroute(View view, doc::RouteId route, std::span<const RouteCourse> courses, CommitBuilder& builder);

// Stores a route edit: the waypoints when they differ, then each label move
// whose label exists and changes position, in order. Nothing at all for a
// route that no longer exists.
void commit_route_edit(View view, const RouteEdit& edit, CommitBuilder& builder);

}  // namespace tavrendol::editor::edit
