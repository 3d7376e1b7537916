#pragma once
// The routing functions between the router and the drawn route: turning a
// routed course into a route geometry whose edges break at every waypoint,
// re-solving one route on a lattice for a drag preview, and finding the
// waypoint handle under the pointer.
//
// Crossings and hops live in editor/render/crossings.hpp; the label
// placements and anchors that route drawing reads in editor/model/wire.hpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "doc/geometry.hpp"
#include "editor/model/route_geometry.hpp"
#include "editor/widget/reconstruct.hpp"
#include "editor/widget/waypoint_router.hpp"
#include "router/router.hpp"

namespace tavrendol::editor::widget {

using model::RouteGeometry;

// A routed course as edges: consecutive points of one leg make segments;
// segments of the same leg and orientation (|dx| ≤ |dy| is vertical, so a
// zero-length one is too) merge into one edge. Edges never span a waypoint.
// Start and end are the first and last point ((0, 0) for no points).
RouteGeometry geometry_from_points(std::span<const LegPoint> points);

// A grid offset by which every waypoint of a route moves.
struct GridOffset {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};

// Re-solves a route whose waypoints all moved by `offset` (saturating at the
// 32-bit bounds) and writes its geometry; every leg, and then every new edge,
// is placed on the router as a wire. Answers whether any leg fell back.
bool reroute_preview_closed(std::span<const doc::Waypoint> waypoints, RouteGeometry& geometry,
                            Endpoints ends, GridOffset offset, router::ClosedRouter& router);

// Re-solves a route without some of its waypoints: those whose positions in
// the list are in `dropped`, those inside one of the router's blocks, and
// those standing where an earlier kept one stands. Otherwise as
// reroute_preview_closed.
bool reroute_preview_excluding(std::span<const doc::Waypoint> waypoints, RouteGeometry& geometry,
                               Endpoints ends, std::span<const std::size_t> dropped, router::ClosedRouter& router);

// The index of the first waypoint, in list order, whose canvas position lies
// within `radius` of (x, y) — the first, not the nearest. A NaN pointer hits
// nothing.
std::optional<std::size_t> hit_waypoint(std::span<const doc::Waypoint> waypoints, float x, float y,
                                        float radius);

}  // namespace tavrendol::editor::widget
