#pragma once
// The route edit session: what the edit route tool holds while the user
// drags a waypoint, a corner or a straight edge of a wire. Made once per
// drag, it records which stored waypoints the dragged handle points stand
// for, or where new corners go into the waypoint list, and where the wire's
// labels sat. Every frame the drawing turns it and the moved handle points
// into a corner list and lays the course straight through them for the
// preview; at the end the corners become the route's waypoints (moved and
// inserted ones locked) and each label snaps to the nearest point of the new
// course, as one edit.
//
// The session holds no reference to the document: the preview and the
// commit read the route afresh, so its waypoint indexes hold only while
// nothing else edits the route, which is so during one drag.
//
// Handle points are canvas units; corners are grid points. A handle point
// snaps to the grid by rounding c / 15 half away from zero, saturated (NaN
// gives 0). Missing routes, anchors and courses make all of this do nothing.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/geometry.hpp"
#include "doc/id.hpp"
#include "editor/drawing/drawing.hpp"
#include "geom/grid_rect.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::editor::widget {

// One corner of an edited course and whether the router may still move or
// drop it.
struct EditCorner {
  geom::GridPoint at;
  bool free = false;
  friend constexpr bool operator==(const EditCorner&, const EditCorner&) = default;
};

// What one dragged handle point stands for: the stored waypoint at `index`,
// or (`is_new`) a corner to insert into the waypoint list at `index`.
struct EditHandle {
  bool is_new = false;
  std::uint32_t index = 0;
  friend constexpr bool operator==(const EditHandle&, const EditHandle&) = default;
};

struct RouteEditSession {
  // One per handle point, in the order of the points.
  std::vector<EditHandle> handles;
  // Where each label of the route stood on the course, canvas units.
  std::vector<std::pair<doc::RouteLabelId, geom::Pos2>> labels;

  // The stored waypoints (free unless locked) with the handles' waypoints
  // moved to, and their new corners inserted at, the snapped moved points;
  // moved and inserted corners are not free. Moved points beyond the
  // handles are ignored.
  std::vector<EditCorner> corners(std::span<const doc::Waypoint> waypoints,
                                  std::span<const geom::Pos2> moved) const;

  friend bool operator==(const RouteEditSession&, const RouteEditSession&) = default;
};

// How near (canvas units, inclusive) a handle point must be to a stored
// waypoint to stand for it.
inline constexpr float WAYPOINT_REACH = 7.5f;

// The session for a drag of the route at the handle points; none for a
// route that is missing, outside the scope or without a course, and when a
// point falls on the new corner of an earlier point.
std::optional<RouteEditSession> route_edit_session(const drawing::DrawingView& drawing, doc::RouteId route,
                                                   std::span<const geom::Pos2> handle_points);

// Lays the route's cached course straight through the edited corners and
// marks it previewed; the document is not touched.
void preview_route_edit(drawing::Drawing& drawing, doc::RouteId route, const RouteEditSession& session,
                        std::span<const geom::Pos2> moved);

// Edit "commit_route_edit": the edited corners, reduced to the course's
// corners, become the route's waypoints, and the labels move to the points
// of the new course nearest to where they stood.
void commit_route_edit(drawing::Drawing& drawing, doc::RouteId route, const RouteEditSession& session,
                       std::span<const geom::Pos2> moved);

}  // namespace tavrendol::editor::widget
