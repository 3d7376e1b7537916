#pragma once
// Routing one course through its waypoints on a built lattice, leg by leg.
//
// A course runs from its start through the waypoints, in order, to its end.
// Every leg is straight where that is clear and searched otherwise; the
// heading in which one leg arrives is carried into the next, so that a turn
// at a waypoint is paid for. Every routed point is tagged with the leg it
// came from, so that a course can later be cut into edges that break at the
// waypoints. Unless asked not to, each leg is placed on the router as a wire
// before the next is routed, so that later legs and later routes avoid it.
//
// The route tool's live preview routes the fixed part of a course once
// (`route_fixed_legs`) and then, every frame, only the leg to the pointer
// (`route_to_head`); neither places anything on the router.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "router/router.hpp"

namespace tavrendol::editor::widget {

// Names one waypoint of a request; the caller chooses the keys (the editor
// uses a waypoint's position in its list).
using WaypointKey = std::uint64_t;

namespace leg_tag {
// No waypoints: the one leg from the start to the end.
struct Direct {
  friend constexpr bool operator==(Direct, Direct) = default;
};
// The leg from the start to this first waypoint.
struct FromStart {
  WaypointKey to = 0;
  friend constexpr bool operator==(FromStart, FromStart) = default;
};
// The leg from one waypoint to the next.
struct Between {
  WaypointKey from = 0;
  WaypointKey to = 0;
  friend constexpr bool operator==(Between, Between) = default;
};
// The leg from this last waypoint to the end.
struct ToEnd {
  WaypointKey from = 0;
  friend constexpr bool operator==(ToEnd, ToEnd) = default;
};
}  // namespace leg_tag

// Which leg a routed point belongs to. Two tags are equal when they are the
// same case with the same keys.
using LegTag = std::variant<leg_tag::Direct, leg_tag::FromStart, leg_tag::Between, leg_tag::ToEnd>;

struct LegPoint {
  LegTag leg;
  router::Point at;
  friend constexpr bool operator==(const LegPoint&, const LegPoint&) = default;
};

struct RoutedCourse {
  // Leg after leg, every point of each leg; the point where two legs meet is
  // listed twice, once under each tag.
  std::vector<LegPoint> points;
  // True when any leg fell back to the L-shaped substitute.
  bool fallback = false;
};

struct RouteRequest {
  // In course order.
  std::vector<WaypointKey> waypoints;
  // Must hold every key of `waypoints`: a missing key is fatal.
  std::map<WaypointKey, router::Point> positions;
  router::Point start;
  router::Point end;
  // When set, the legs are not placed on the router as wires.
  bool no_bump = false;

  RoutedCourse route(router::ClosedRouter& router) const;
  // As `route`, searched on windows of the lattice.
  RoutedCourse route(router::WindowRouter& router) const;
};

// The fixed part of a course being drawn: everything up to its last placed
// waypoint.
struct FixedLegs {
  // The key of the last placed waypoint; none without waypoints.
  std::optional<WaypointKey> last;
  std::vector<LegPoint> points;
  // Where the next leg starts: the last waypoint's position, or the start.
  router::Point end;
  // The heading in which the fixed legs arrive at `end`, or none.
  std::optional<router::Heading> heading;
};

// Routes the legs from `start` through the waypoints without placing them on
// the router. A key missing from `positions` is fatal.
FixedLegs route_fixed_legs(router::ClosedRouter& router, const std::map<WaypointKey, router::Point>& positions,
                           router::Point start, std::span<const WaypointKey> waypoints);
FixedLegs route_fixed_legs(router::WindowRouter& router, const std::map<WaypointKey, router::Point>& positions,
                           router::Point start, std::span<const WaypointKey> waypoints);

// The fixed points followed by one leg from their end to `head`, tagged
// ToEnd of the last waypoint (Direct without one). Places nothing on the
// router and reports no fallback.
std::vector<LegPoint> route_to_head(router::ClosedRouter& router, const FixedLegs& fixed, router::Point head);
std::vector<LegPoint> route_to_head(router::WindowRouter& router, const FixedLegs& fixed, router::Point head);

}  // namespace tavrendol::editor::widget
