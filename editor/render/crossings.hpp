#pragma once
// Where wires cross, so that one of the two can be drawn with a hop over the
// other.
//
// Every axis-parallel edge of every course becomes a segment, those of one
// course that overlap on one line joined into one; one sweep over the
// segments' ends and the vertical segments' columns, with the horizontal
// segments active at each moment kept by row, finds every point where a
// vertical segment passes strictly through the inside of a horizontal one of
// another route. Touching ends, T-junctions and corners are no crossings, and
// a route never crosses itself. The rows are kept as the routes active on
// them, so a vertical segment visits only the rows where it meets another
// route and leaves one record per point it hops or is hopped at: where
// bundles of wires meet, the cost follows the wires and their hops, never
// the pairs of wires that meet.
//
// Who hops: between one horizontal and one vertical wire, the one listed
// later; where bundles meet (more than one wire on either side), every
// vertical wire. `route_hops` runs the whole search over a scope's courses.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "doc/id.hpp"
#include "editor/model/route_geometry.hpp"

namespace tavrendol::editor::render {

using RouteCourse = std::pair<doc::RouteId, std::shared_ptr<const model::RouteGeometry>>;

// One list of crossings per route given, in the same order; empty for a
// route that crosses nothing.
std::vector<std::vector<model::Crossing>> route_hops(std::span<const RouteCourse> routes);

// The same lists laid end to end in one vector, route after route: where
// every one of 10^5 wires crosses others, a vector per route costs more in
// allocating and faulting in its pages than the sweep costs in finding them.
struct HopLists {
  std::vector<model::Crossing> all;
  // Route k's crossings are all[first[k]] up to all[first[k + 1]]; one entry
  // more than there are routes.
  std::vector<std::uint32_t> first;

  std::size_t routes() const noexcept { return first.empty() ? 0 : first.size() - 1; }
  std::span<const model::Crossing> of(std::size_t route) const noexcept {
    return std::span(all).subspan(first[route], first[route + 1] - first[route]);
  }
};

// route_hops as one HopLists.
HopLists route_hop_lists(std::span<const RouteCourse> routes);

// One axis-parallel edge of a course: `line` is the row of a horizontal
// segment or the column of a vertical one, lo < hi along it. `route` is the
// course's position in the caller's list.
struct WireSegment {
  std::size_t route = 0;
  std::int32_t line = 0;
  std::int32_t lo = 0;
  std::int32_t hi = 0;
  friend constexpr bool operator==(const WireSegment&, const WireSegment&) = default;
};

// The routes that meet at one crossing point: the positions of those passing
// it horizontally and of those passing it vertically, each ascending without
// repeats.
struct CrossingSite {
  std::vector<std::size_t> horizontal;
  std::vector<std::size_t> vertical;
  friend bool operator==(const CrossingSite&, const CrossingSite&) = default;
};

// One list of hops per route (`route_count` lists), each in ascending (x, y)
// order of its crossing points.
std::vector<std::vector<model::Crossing>> compute_crossings(std::span<const WireSegment> horizontal,
                                                                          std::span<const WireSegment> vertical,
                                                                          std::size_t route_count);

// compute_crossings as one HopLists.
HopLists crossing_lists(std::span<const WireSegment> horizontal, std::span<const WireSegment> vertical,
                        std::size_t route_count);

// Who hops at a site: the single horizontal wire (flag clear) when exactly one
// wire passes each way and the horizontal one is listed later; otherwise
// every vertical wire (flag set). Appended to each hopping route's list.
void assign_hops(std::int32_t x, std::int32_t y, const CrossingSite& site,
                 std::vector<std::vector<model::Crossing>>& hops);

}  // namespace tavrendol::editor::render
