#pragma once
// Editing one wire: hovering and selecting it, and dragging one of its
// waypoints, corners or straight edges. The course follows the drag live;
// on release the new waypoints (and where the wire's labels now sit) are
// stored as one edit through a route edit session, which is made on the
// drag's first motion, so a press released without motion commits nothing.

#include <optional>
#include <span>
#include <utility>
#include <variant>

#include "doc/id.hpp"
#include "editor/model/route_geometry.hpp"
#include "editor/widget/route_edit.hpp"
#include "geom/pos2.hpp"
#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::route {

namespace edit_route_state {
// No route in hand.
struct NoRoute {
  friend bool operator==(const NoRoute&, const NoRoute&) = default;
};
// The pointer rests on the route.
struct Hovered {
  doc::RouteId route;
  friend bool operator==(const Hovered&, const Hovered&) = default;
};
// The route is selected; `point` is where it was clicked or where the last
// drag ended (canvas units).
struct Selected {
  doc::RouteId route;
  geom::Pos2 point;
  friend bool operator==(const Selected&, const Selected&) = default;
};
// A straight edge is dragged by its two handle points. A vertical edge
// follows only the pointer's horizontal motion, a horizontal one only its
// vertical motion.
struct EdgeDrag {
  // None until the first drag frame.
  std::optional<editor::widget::RouteEditSession> session;
  geom::Pos2 a;
  geom::Pos2 b;
  doc::RouteId route;
  bool vertical = false;
  friend bool operator==(const EdgeDrag&, const EdgeDrag&) = default;
};
// A waypoint or a corner is dragged by its handle point.
struct PointDrag {
  std::optional<editor::widget::RouteEditSession> session;
  geom::Pos2 q;
  doc::RouteId route;
  friend bool operator==(const PointDrag&, const PointDrag&) = default;
};
}  // namespace edit_route_state

struct EditRoute {
  using State = std::variant<edit_route_state::NoRoute, edit_route_state::Hovered, edit_route_state::Selected,
                             edit_route_state::EdgeDrag, edit_route_state::PointDrag>;
  State state;

  // The route picked at `mark`, no drag under way.
  static EditRoute on(doc::RouteId route, geom::Pos2 mark) {
    return EditRoute{edit_route_state::Selected{route, mark}};
  }
  // The drag that a press at `point` on the route starts, as the select tool
  // asks for it; none where nothing of the route can be dragged.
  static std::optional<EditRoute> drag_from(const editor::drawing::DrawingView& drawing, doc::RouteId route,
                                            geom::Pos2 point);

  // The route in hand, in any state but NoRoute.
  std::optional<doc::RouteId> route() const noexcept;
  bool dragging() const noexcept;
  // Where the selected route was picked; none in every other state.
  std::optional<geom::Pos2> mark() const noexcept;

  // The tool's preview: grows the drag by the frame's motion and lays the
  // route's course through the moved handles.
  void preview_drag(editor::drawing::Drawing& drawing, const paint::Interaction& interaction);

  friend bool operator==(const EditRoute&, const EditRoute&) = default;
};

std::optional<Transition> widget(EditRoute& tool, const Frame& frame);
void preview(EditRoute& tool, const Frame& frame);
// The route, while no drag of it is under way.
std::optional<editor::model::Deletable> selection(const EditRoute& tool);

}  // namespace tavrendol::tools::route

namespace tavrendol::tools::route {

// Canvas units.
inline constexpr float WAYPOINT_GRAB = 9.0f;
inline constexpr float EDGE_GRAB = 9.0f;
// How far an edge's handle points keep from the route's ends and from each
// other.
inline constexpr float SEED_CLEARANCE = 14.5f;

// The drag a press at `point` starts: a stored waypoint within 9, else a
// corner within 10.5, else an edge within 9 that has room for two handle
// points. None in a read-only session or for a route without a course.
std::optional<route::EditRoute> start_drag(const editor::drawing::DrawingView& drawing, doc::RouteId route,
                                           geom::Pos2 point);

// The edge's two handle points (canvas units), each moved one grid step
// inward where it is the route's start or end; none when they come nearer
// than 14.5 to an end or to each other.
std::optional<std::pair<geom::Pos2, geom::Pos2>> boundary_seeds(const editor::model::RouteGeometry& geometry,
                                                                editor::model::EdgeId edge);

// What a drag with a session shows.
struct DragPicture {
  const editor::widget::RouteEditSession& session;
  std::span<const geom::Pos2> points;
  doc::RouteId route;
  // The dragged point of a point drag.
  std::optional<geom::Pos2> point;
};

// Paints the scope with the dragged route drawn as dragged and the drag's
// handles over it.
void render_dragging(const editor::drawing::DrawingView& drawing, const editor::model::Style& style,
                     const DragPicture& picture);

}  // namespace tavrendol::tools::route
