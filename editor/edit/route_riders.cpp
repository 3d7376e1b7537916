/*
 * Route waypoint edits read each route through the View and push one Waypoints update only when
 * the list changes. push_route_riders gathers the routes of the moved pins through the index's
 * pin_routes. It then shifts a route whole when both ends moved, or drops the unlocked approach at
 * the moved end through trimmed_approach. trimmed_ordinals reports those same waypoints as
 * indices, and backtracking_ordinals finds waypoints that double back along a straight line.
 * reroute and commit_route_edit store courses and edits built elsewhere.
 */
#include "editor/edit/route_riders.hpp"

#include <algorithm>

#include "doc/ops.hpp"
#include "doc/updates.hpp"
#include "editor/edit/move.hpp"

namespace tavrendol::editor::edit {

namespace {

using doc::BlockId;
using doc::PinId;
using doc::RouteId;
using geom::GridPoint;

template <class T>
std::vector<T> sorted_unique(std::span<const T> items) {
  std::vector<T> out(items.begin(), items.end());
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

template <class T>
bool holds(const std::vector<T>& sorted, T item) {
  return std::binary_search(sorted.begin(), sorted.end(), item);
}

void push_waypoints(RouteId route, std::vector<Waypoint> waypoints, CommitBuilder& builder) {
  builder.push(doc::RouteOp{route, doc::Update<doc::RouteUpdate>{doc::route_update::Waypoints{std::move(waypoints)}}});
}

// How many waypoints the approach at one end holds: the outermost one unless
// it is locked, and the one next to it too unless that is locked.
std::size_t approach_length(std::span<const Waypoint> w, bool at_end) noexcept {
  // Example: with waypoints A, B, C and none locked, the approach at the end is B and C (2). It is
  // 0 if C is locked and 1 if only B is. A locked outer point shields every inner one.
  const std::size_t n = w.size();
  if (n == 0) return 0;
  const Waypoint& outer = at_end ? w[n - 1] : w[0];
  if (outer.locked) return 0;
  if (n == 1) return 1;
  const Waypoint& inner = at_end ? w[n - 2] : w[1];
  return inner.locked ? 1 : 2;
}

// Whether `it`, on one line with `prev` and `next` along x (or along y),
// steps away from `prev` and then straight back.
bool turns_back(GridPoint prev, GridPoint it, GridPoint next, bool along_x) noexcept {
  // The travel coordinates widen to 64 bits so that c - p and q - c cannot overflow.
  const std::int64_t p = along_x ? prev.x : prev.y;
  const std::int64_t c = along_x ? it.x : it.y;
  const std::int64_t q = along_x ? next.x : next.y;
  const std::int32_t pa = along_x ? prev.y : prev.x;
  const std::int32_t ca = along_x ? it.y : it.x;
  const std::int32_t qa = along_x ? next.y : next.x;
  // All three points must share the cross coordinate, that is, lie on one horizontal line (along
  // x) or one vertical line.
  if (pa != ca || ca != qa) return false;
  // A point repeated next to its neighbour is not a turn back.
  if (c == p || q == c) return false;
  // The step in and the step out point opposite ways, as x going 0, 3, 1 along one row.
  return (c - p > 0) != (q - c > 0);
}

}  // namespace

void push_route_riders(View view, std::span<const PinId> pins, std::span<const BlockId> scopes, std::int32_t dx,
                       std::int32_t dy, CommitBuilder& builder) {
  const std::vector<PinId> moved = sorted_unique(pins);
  const std::vector<BlockId> scope_set = sorted_unique(scopes);

  std::vector<RouteId> routes;
  for (PinId pin : moved) {
    // A route listed for both of its moved ends shows up twice and is deduplicated below.
    if (const auto* at_pin = view.index.pin_routes.find(pin)) routes.insert(routes.end(), at_pin->begin(), at_pin->end());
  }
  std::sort(routes.begin(), routes.end());
  routes.erase(std::unique(routes.begin(), routes.end()), routes.end());
  if (scope_set.empty()) return;

  for (RouteId id : routes) {
    const doc::Route* route = view.document.route(id);
    // Only routes owned by one of the given scope blocks are touched.
    if (route == nullptr || !holds(scope_set, route->owner)) continue;
    const bool from_moved = holds(moved, route->from);
    const bool to_moved = holds(moved, route->to);
    std::vector<Waypoint> next;
    // With both ends moved, every waypoint shifts by the same amount, so the route keeps its
    // shape. With one end moved, only the unlocked approach at that end is dropped.
    if (from_moved && to_moved) {
      next = route->waypoints;
      for (Waypoint& w : next) w.pos = shifted(w.pos, dx, dy);
    } else {
      // to_moved picks the end: true trims the last waypoints, false the first.
      next = trimmed_approach(route->waypoints, to_moved);
    }
    if (next != route->waypoints) push_waypoints(id, std::move(next), builder);
  }
}

std::vector<Waypoint> trimmed_approach(std::span<const Waypoint> waypoints, bool at_end) {
  const std::size_t drop = approach_length(waypoints, at_end);
  // drop is at most 2, and at most 1 for a one-point list, so the iterator arithmetic stays within
  // the list.
  if (at_end) return {waypoints.begin(), waypoints.end() - static_cast<std::ptrdiff_t>(drop)};
  return {waypoints.begin() + static_cast<std::ptrdiff_t>(drop), waypoints.end()};
}

std::vector<std::size_t> trimmed_ordinals(std::span<const Waypoint> waypoints, bool at_end) {
  const std::size_t n = waypoints.size();
  const std::size_t drop = approach_length(waypoints, at_end);
  std::vector<std::size_t> out;
  out.reserve(drop);
  // These are the indices trimmed_approach would drop, ascending.
  const std::size_t first = at_end ? n - drop : 0;
  for (std::size_t i = first; i < first + drop; ++i) out.push_back(i);
  return out;
}

std::vector<std::size_t> backtracking_ordinals(std::span<const Waypoint> waypoints, GridPoint start, GridPoint end) {
  struct Entry {
    std::size_t index;
    GridPoint pos;
  };
  std::vector<Entry> course;
  course.reserve(waypoints.size());
  for (std::size_t i = 0; i < waypoints.size(); ++i) course.push_back({i, waypoints[i].pos});

  std::vector<std::size_t> out;
  // Each pass removes at most one waypoint and then rescans from the start, because a removal
  // changes its neighbours' prev and next. The indices refer to the original list and come in
  // removal order.
  for (;;) {
    bool removed = false;
    for (std::size_t k = 0; k < course.size(); ++k) {
      // The route's start and end points serve as neighbours of the first and last waypoints.
      const GridPoint prev = k == 0 ? start : course[k - 1].pos;
      const GridPoint next = k + 1 == course.size() ? end : course[k + 1].pos;
      const GridPoint it = course[k].pos;
      if (turns_back(prev, it, next, true) || turns_back(prev, it, next, false)) {
        out.push_back(course[k].index);
        course.erase(course.begin() + static_cast<std::ptrdiff_t>(k));
        removed = true;
        break;
      }
    }
    if (!removed) return out;
  }
}

void reroute(View view, RouteId id, std::span<const RouteCourse> courses, CommitBuilder& builder) {
  const doc::Route* route = view.document.route(id);
  if (route == nullptr) return;
  const auto course = std::find_if(courses.begin(), courses.end(), [&](const RouteCourse& c) { return c.first == id; });
  // The first course whose id matches wins; a route with no course gets an empty waypoint list.
  std::vector<Waypoint> next = course == courses.end() ? std::vector<Waypoint>{} : course->second;
  if (next != route->waypoints) push_waypoints(id, std::move(next), builder);
}

void commit_route_edit(View view, const RouteEdit& edit, CommitBuilder& builder) {
  const doc::Route* route = view.document.route(edit.route);
  if (route == nullptr) return;
  // Waypoints and label positions are compared separately, so an edit that only moves labels
  // pushes only label updates.
  if (edit.waypoints != route->waypoints) push_waypoints(edit.route, edit.waypoints, builder);
  for (const auto& [label_id, pos] : edit.label_moves) {
    const doc::RouteLabel* label = view.document.route_label(label_id);
    // Labels that no longer exist are skipped.
    if (label == nullptr || label->pos == pos) continue;
    builder.push(
        doc::RouteLabelOp{label_id, doc::Update<doc::RouteLabelUpdate>{doc::route_label_update::Pos{pos}}});
  }
}

}  // namespace tavrendol::editor::edit
