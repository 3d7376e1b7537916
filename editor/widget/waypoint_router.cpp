/*
 * Routes a course leg by leg on either a ClosedRouter or a WindowRouter; each public function
 * forwards to one template, so both kinds of router share the same leg logic. LegWalker routes
 * each leg with the heading in which the previous one arrived, files its points under the leg's
 * tag, and can place the leg on the router before the next is searched. route_course lays out the
 * whole course, while fixed_legs stops at the last waypoint without placing anything and records
 * where and how it arrived. to_head takes that FixedLegs result and appends one more leg to the
 * head, so the fixed part is routed once and only the last leg is routed again.
 */
#include "editor/widget/waypoint_router.hpp"

#include "base/fatal.hpp"

namespace tavrendol::editor::widget {

namespace {

using router::ClosedRouter;
using router::Heading;
using router::RoutedLeg;

// Callers fill the map from the same list they pass the keys in, so a miss is
// a broken caller, not bad input.
router::Point position_of(const std::map<WaypointKey, router::Point>& positions, WaypointKey key) {
  const auto it = positions.find(key);
  if (it == positions.end()) base::fatal("no entry found for key");
  return it->second;
}

void append(std::vector<LegPoint>& out, const RoutedLeg& leg, const LegTag& tag) {
  for (const router::Point& p : leg.points) out.push_back(LegPoint{tag, p});
}

// Routes one leg of a course and files its points under its tag; the heading
// carries into the next leg. On a built lattice or on windows of one alike.
template <class Router>
struct LegWalker {
  Router& router;
  std::vector<LegPoint>& points;
  // When true, each leg is placed on the router right after it is routed, so the next leg's search
  // already sees it as a wire.
  bool bump;
  // Empty for the first leg; afterwards it is the previous leg's arrival heading, so a turn at the
  // shared waypoint costs extra.
  std::optional<Heading> heading;
  // Once set by any leg, it stays set.
  bool fallback = false;

  void leg(router::Point from, router::Point to, const LegTag& tag) {
    const RoutedLeg routed = router::route_leg_preferring_straight(router, from, to, heading);
    if (bump) router.bump_leg(routed.points, router::costs::WIRE);
    append(points, routed, tag);
    heading = routed.heading;
    fallback = fallback || routed.fallback;
  }
};

// The legs of a whole course, each placed as a wire before the next unless
// asked not to.
template <class Router>
RoutedCourse route_course(const RouteRequest& request, Router& router) {
  RoutedCourse course;
  LegWalker<Router> walk{router, course.points, !request.no_bump, std::nullopt};
  // n waypoints give n+1 legs: for waypoints {7, 9} the tags are FromStart{7}, Between{7,9} and
  // ToEnd{9}.
  if (request.waypoints.empty()) {
    walk.leg(request.start, request.end, leg_tag::Direct{});
  } else {
    router::Point at = position_of(request.positions, request.waypoints.front());
    walk.leg(request.start, at, leg_tag::FromStart{request.waypoints.front()});
    // Starts at 1 because the leg to the first waypoint is already routed; `at` always holds the
    // previous waypoint's position.
    for (std::size_t i = 1; i < request.waypoints.size(); ++i) {
      const router::Point next = position_of(request.positions, request.waypoints[i]);
      walk.leg(at, next, leg_tag::Between{request.waypoints[i - 1], request.waypoints[i]});
      at = next;
    }
    walk.leg(at, request.end, leg_tag::ToEnd{request.waypoints.back()});
  }
  course.fallback = walk.fallback;
  return course;
}

template <class Router>
FixedLegs fixed_legs(Router& router, const std::map<WaypointKey, router::Point>& positions, router::Point start,
                     std::span<const WaypointKey> waypoints) {
  FixedLegs fixed;
  fixed.end = start;
  // With no waypoints, `last` and `heading` stay empty and `end` is the start, so to_head routes
  // from the start with no heading and tags its leg Direct.
  if (waypoints.empty()) return fixed;
  // Placing nothing here means that rerouting the head later does not find these legs already on
  // the router.
  LegWalker<Router> walk{router, fixed.points, false, std::nullopt};
  router::Point at = position_of(positions, waypoints.front());
  walk.leg(start, at, leg_tag::FromStart{waypoints.front()});
  for (std::size_t i = 1; i < waypoints.size(); ++i) {
    const router::Point next = position_of(positions, waypoints[i]);
    walk.leg(at, next, leg_tag::Between{waypoints[i - 1], waypoints[i]});
    at = next;
  }
  fixed.last = waypoints.back();
  fixed.end = at;
  fixed.heading = walk.heading;
  return fixed;
}

template <class Router>
std::vector<LegPoint> to_head(Router& router, const FixedLegs& fixed, router::Point head) {
  // This is a copy because the same FixedLegs is reused for every head position and must stay
  // unchanged.
  std::vector<LegPoint> points = fixed.points;
  // Starting from the fixed legs' heading means that a turn at the last waypoint is still paid
  // for.
  const RoutedLeg leg = router::route_leg_preferring_straight(router, fixed.end, head, fixed.heading);
  points.reserve(points.size() + leg.points.size());
  const LegTag tag = fixed.last ? LegTag{leg_tag::ToEnd{*fixed.last}} : LegTag{leg_tag::Direct{}};
  append(points, leg, tag);
  return points;
}

}  // namespace

RoutedCourse RouteRequest::route(ClosedRouter& router) const { return route_course(*this, router); }

RoutedCourse RouteRequest::route(router::WindowRouter& router) const { return route_course(*this, router); }

FixedLegs route_fixed_legs(ClosedRouter& router, const std::map<WaypointKey, router::Point>& positions, router::Point start,
                           std::span<const WaypointKey> waypoints) {
  return fixed_legs(router, positions, start, waypoints);
}

FixedLegs route_fixed_legs(router::WindowRouter& router, const std::map<WaypointKey, router::Point>& positions,
                           router::Point start, std::span<const WaypointKey> waypoints) {
  return fixed_legs(router, positions, start, waypoints);
}

std::vector<LegPoint> route_to_head(ClosedRouter& router, const FixedLegs& fixed, router::Point head) {
  return to_head(router, fixed, head);
}

std::vector<LegPoint> route_to_head(router::WindowRouter& router, const FixedLegs& fixed, router::Point head) {
  return to_head(router, fixed, head);
}

}  // namespace tavrendol::editor::widget
