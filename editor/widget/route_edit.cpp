// The route edit session of the edit route tool: making it, turning it into
// corners, previewing and committing the edited course.

#include "editor/widget/route_edit.hpp"

#include <algorithm>
#include <cmath>

#include "editor/edit/route_riders.hpp"
#include "editor/model/units.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/reconstruct.hpp"
#include "router/router.hpp"

namespace tavrendol::editor::widget {

using doc::RouteId;
using doc::Waypoint;
using drawing::Drawing;
using drawing::DrawingView;

namespace {

using doc::CommitBuilder;
using model::RouteGeometry;

// A position along the course in fixed point: where the nearest edge's foot
// lies, plus the edges before it.
std::int64_t linear(const RouteGeometry& course, geom::Pos2 p) noexcept { return course.distance_along(p).raw; }

// The route's cached course to rebuild in place, empty when it has none.
RouteGeometry course_or_empty(const DrawingView& drawing, RouteId route) {
  // The course is returned as a copy, so the caller can rebuild it and the cache changes only when
  // the caller sets it back.
  const RouteGeometry* found = drawing.presentation().route_geometry.find(route);
  return found != nullptr ? *found : RouteGeometry{};
}

std::vector<router::Point> points_of(std::span<const EditCorner> corners) {
  std::vector<router::Point> out;
  out.reserve(corners.size());
  for (const EditCorner& c : corners) out.push_back(widget::to_point(c.at));
  return out;
}

}  // namespace

// Moved point j applies to handle j. Example: waypoints A,B; handles {new,1},{stored,0}; moved
// p0,p1. Inserting p0 at 1 gives A,p0,B; then stored 0 becomes p1, giving p1,p0,B.
std::vector<EditCorner> RouteEditSession::corners(std::span<const Waypoint> waypoints,
                                                  std::span<const geom::Pos2> moved) const {
  // Each corner remembers the stored waypoint it came from: inserted corners
  // shift positions, never the identity of the stored ones.
  struct Tagged {
    EditCorner corner;
    std::optional<std::size_t> stored;
  };
  std::vector<Tagged> list;
  list.reserve(waypoints.size() + handles.size());
  for (std::size_t i = 0; i < waypoints.size(); ++i) list.push_back({{waypoints[i].pos, !waypoints[i].locked}, i});

  // Extra moved points or extra handles are ignored.
  const std::size_t n = std::min(moved.size(), handles.size());
  for (std::size_t j = 0; j < n; ++j) {
    const geom::GridPoint g = model::to_grid(moved[j]);
    const EditHandle& h = handles[j];
    if (h.is_new) {
      // An insertion index past the end is clamped, so the corner is appended.
      const std::size_t at = std::min<std::size_t>(h.index, list.size());
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), Tagged{{g, false}, std::nullopt});
      continue;
    }
    // The stored waypoint is found by its tag, not its position, because earlier insertions have
    // shifted positions; if the route no longer has that waypoint, the handle is dropped.
    const auto it = std::find_if(list.begin(), list.end(), [&](const Tagged& t) { return t.stored == h.index; });
    if (it != list.end()) it->corner = {g, false};
  }

  std::vector<EditCorner> out;
  out.reserve(list.size());
  for (const Tagged& t : list) out.push_back(t.corner);
  return out;
}

std::optional<RouteEditSession> route_edit_session(const DrawingView& drawing, RouteId route,
                                                   std::span<const geom::Pos2> handle_points) {
  const auto wire = drawing.find_wire(route);
  if (!wire) return std::nullopt;
  const RouteGeometry* course = drawing.presentation().route_geometry.find(route);
  if (course == nullptr) return std::nullopt;

  struct Working {
    bool is_new = false;
    std::uint32_t index = 0;
    geom::Pos2 pos;
  };
  std::vector<Working> working;
  const auto& stored = wire->route->waypoints;
  working.reserve(stored.size() + handle_points.size());
  // The working list starts as the stored waypoints in canvas units; new corners are inserted into
  // it as points are read, so later points see them.
  for (std::size_t i = 0; i < stored.size(); ++i) {
    working.push_back({false, static_cast<std::uint32_t>(i), model::to_canvas(stored[i].pos)});
  }

  RouteEditSession session;
  session.handles.reserve(handle_points.size());
  for (const geom::Pos2 p : handle_points) {
    // The first working entry within reach wins, in list order, so a point near two waypoints
    // stands for the earlier one.
    const auto near = std::find_if(working.begin(), working.end(), [&](const Working& w) {
      return std::hypot(w.pos.x - p.x, w.pos.y - p.y) <= WAYPOINT_REACH;
    });
    if (near != working.end()) {
      // A point on an earlier point's new corner would drag one corner twice.
      if (near->is_new) return std::nullopt;
      session.handles.push_back({false, near->index});
      continue;
    }
    // For a point on no waypoint, its place is how many working entries lie before it along the
    // course. Example: if it falls between waypoints 0 and 1, one entry lies before it, so k is 1
    // and it is inserted between them.
    const std::int64_t at = linear(*course, p);
    const auto k = static_cast<std::uint32_t>(std::count_if(
        working.begin(), working.end(), [&](const Working& w) { return linear(*course, w.pos) < at; }));
    working.insert(working.begin() + k, Working{true, k, model::to_canvas(model::to_grid(p))});
    // The index is a position in the list that already holds the earlier new corners, which
    // matches `corners`, since it inserts in handle order too.
    session.handles.push_back({true, k});
  }

  session.labels.reserve(wire->labels.size());
  for (const auto& placement : wire->labels) {
    // Labels are kept as canvas points on the current course, so that the commit can find their
    // nearest points on the new course.
    session.labels.emplace_back(placement.label, course->map_linear_distance_to_position(placement.pos).point);
  }
  return session;
}

void preview_route_edit(Drawing& drawing, RouteId route, const RouteEditSession& session,
                        std::span<const geom::Pos2> moved) {
  const auto ends = route_ends(drawing, route);
  if (!ends) return;
  const auto* record = drawing.view().document.route(route);
  if (record == nullptr) return;
  const std::vector<EditCorner> corners = session.corners(record->waypoints, moved);

  // The preview starts from the cached course (or an empty one) and lays it straight through the
  // corners; marking it previewed lets the next refresh of the same document take it back.
  RouteGeometry course = course_or_empty(drawing, route);
  widget::reconstruct_corners_direct(points_of(corners), course, *ends);
  drawing.presentation().route_geometry.set(route, std::move(course));
  drawing.presentation().routes_previewed(route, drawing.scope_path());
}

void commit_route_edit(Drawing& drawing, RouteId route, const RouteEditSession& session,
                       std::span<const geom::Pos2> moved) {
  std::vector<EditCorner> corners;
  {
    // The route pointer is used only inside this block; nothing after it reads the record.
    const auto* record = drawing.view().document.route(route);
    if (record == nullptr) return;
    corners = session.corners(record->waypoints, moved);
  }
  // From here on the flag reads "locked": stored waypoints keep their lock,
  // the dragged and inserted corners are held where the user put them.
  std::vector<Waypoint> locked;
  locked.reserve(corners.size());
  // A stored waypoint stays locked only if it was locked; dragged and inserted corners, made not
  // free, become locked.
  for (const EditCorner& c : corners) locked.push_back(Waypoint{c.at, !c.free});

  const auto ends = route_ends(drawing, route);
  if (!ends) return;
  RouteGeometry course = course_or_empty(drawing, route);
  widget::reconstruct_corners_direct(points_of(corners), course, *ends);

  std::vector<std::pair<doc::RouteLabelId, doc::FracVal>> label_moves;
  label_moves.reserve(session.labels.size());
  // Each label's new position is the distance along the rebuilt course of the point nearest to
  // where it stood.
  for (const auto& [label, pos] : session.labels) label_moves.emplace_back(label, course.distance_along(pos));

  // Waypoints are derived after the course is rebuilt, since they are reduced to that course's
  // corners.
  std::vector<Waypoint> waypoints = widget::promote_corners_to_waypoints(locked, course);
  drawing.presentation().route_geometry.set(route, std::move(course));
  drawing.presentation().routes_previewed(route, drawing.scope_path());

  // The closure moves `waypoints` and `label_moves` out of the locals, so they are empty once it
  // has run.
  drawing.author(present::EditName::CommitRouteEdit, [&](const drawing::View& view, CommitBuilder& builder) {
    edit::commit_route_edit(
        view, edit::RouteEdit{route, std::move(waypoints), std::move(label_moves)}, builder);
  });
}

}  // namespace tavrendol::editor::widget
