/*
 * Runs the route tool frame by frame. `paint` draws the scene for the current state, then `react`
 * moves the state machine: NoRoute or Hovered, then Selected, then EdgeDrag or PointDrag, then
 * back to Selected. `preview_drag` moves a drag's handles and lays the course live through them.
 * It opens the route edit session on the first Drag frame, and `react` commits through that
 * session at DragEnd. `start_drag` picks the kind of drag: a stored waypoint first, then a corner,
 * then an edge. For an edge, `boundary_seeds` gives the two handles. `render_dragging` paints the
 * dragged route in editing mode with the handles drawn over it.
 */
#include "tools/route/edit_route.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "base/overloaded.hpp"
#include "editor/model/units.hpp"
#include "editor/widget/auto_route.hpp"
#include "editor/widget/display.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/scene.hpp"
#include "tools/select/select_tool.hpp"
#include "tools/transition.hpp"
#include "tools/route/marks.hpp"

namespace tavrendol::tools::route {

using doc::RouteId;
using editor::drawing::Drawing;
using editor::drawing::DrawingView;
using editor::model::Deletable;
using editor::model::EdgeId;
using editor::model::RouteGeometry;
using editor::model::Style;
using paint::PointerKind;

namespace {

namespace s = edit_route_state;
namespace mode = editor::render::route_mode;
using editor::widget::DrawingPasses;
using editor::render::RouteMode;

// The route as `emphasis`, every other route plainly.
void paint_with(const DrawingView& drawing, const Style& style, RouteId route, RouteMode emphasis) {
  DrawingPasses(drawing)
      .route_mode([route, emphasis](RouteId id) { return id == route ? emphasis : RouteMode{mode::Normal{}}; })
      .draw(style);
}

// The hovered route's hook.
void render(const DrawingView& drawing, const Style& style, RouteId route) {
  paint_with(drawing, style, route, mode::Highlighted{});
}

void render_selected(const DrawingView& drawing, const Style& style, RouteId route) {
  // The selected look receives the drawing's read-only flag, so a selected route can be shown
  // differently when it cannot be edited.
  paint_with(drawing, style, route, mode::Selected{drawing.read_only()});
}

void paint(const EditRoute& tool, const Frame& frame) {
  const DrawingView& drawing = frame.drawing;
  const Style& style = frame.style;
  std::visit(base::Overloaded{
                 [&](const s::NoRoute&) { editor::widget::render(drawing, style); },
                 [&](const s::Hovered& h) { render(drawing, style, h.route); },
                 [&](const s::Selected& sel) { render_selected(drawing, style, sel.route); },
                 [&](const s::EdgeDrag& d) {
                   // Until the first Drag frame opens a session there is nothing to preview, so
                   // the route is painted as plainly selected; `render_dragging` needs a session
                   // to refer to.
                   if (!d.session) return render_selected(drawing, style, d.route);
                   const geom::Pos2 points[] = {d.a, d.b};
                   // The span points at this local array; `render_dragging` copies the points
                   // before this lambda returns. A point drag also passes its dragged point, while
                   // an edge drag passes none.
                   route::render_dragging(drawing, style, {*d.session, points, d.route, std::nullopt});
                 },
                 [&](const s::PointDrag& d) {
                   if (!d.session) return render_selected(drawing, style, d.route);
                   const geom::Pos2 points[] = {d.q};
                   route::render_dragging(drawing, style, {*d.session, points, d.route, d.q});
                 },
             },
             tool.state);
}

// Used as the Selected mark after an edge drag, e.g. handles (10,20) and (30,20) give (20,20).
geom::Pos2 midpoint(geom::Pos2 a, geom::Pos2 b) noexcept { return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f}; }

// Leaves this tool for a fresh select tool.
std::optional<Transition> to_select() { return Transition{select::SelectTool{}}; }

// The reaction of the frame; `tool.state` may be replaced.
std::optional<Transition> react(EditRoute& tool, const Frame& frame) {
  Drawing& drawing = frame.drawing;
  const paint::Interaction& in = frame.interaction;
  const geom::Pos2 pos = in.pos();
  return std::visit(
      base::Overloaded{
          [&](s::NoRoute&) -> std::optional<Transition> {
            if (in.kind == PointerKind::Hover) {
              // Hovering empty space leaves NoRoute as it is; only a route under the pointer
              // changes the state.
              if (const auto route = editor::widget::route_at_pos(drawing, pos)) tool.state = s::Hovered{*route};
            } else if (in.kind == PointerKind::Click) {
              if (const auto route = editor::widget::route_at_pos(drawing, pos))
                tool.state = s::Selected{*route, pos};
            }
            return std::nullopt;
          },
          [&](s::Hovered& h) -> std::optional<Transition> {
            if (in.kind == PointerKind::Hover) {
              const auto route = editor::widget::route_at_pos(drawing, pos);
              // Once the pointer is off every route, control returns to the select tool rather
              // than to NoRoute.
              if (!route) return to_select();
              tool.state = s::Hovered{*route};
            } else if (in.kind == PointerKind::Click) {
              // The click selects the route hovered last, at the click point, without a second hit
              // test.
              tool.state = s::Selected{h.route, pos};
            }
            return std::nullopt;
          },
          [&](s::Selected& sel) -> std::optional<Transition> {
            // A delete request is handled before the pointer kind is looked at.
            if (in.delete_) return Transition{action::Delete{Deletable{editor::model::deletable::Route{sel.route}}}};
            if (in.kind == PointerKind::DragStart) {
              // A drag on the route replaces the whole tool state with the drag state and stays in
              // this tool. A drag elsewhere is passed to the select tool's move drag, with no
              // shape given.
              if (std::optional<EditRoute> drag = route::start_drag(drawing, sel.route, pos)) {
                tool = std::move(*drag);
                return std::nullopt;
              }
              return select::drag_to_move(drawing, frame.style, std::nullopt, pos);
            }
            if (in.kind == PointerKind::Click) {
              // A click while selected goes to the select tool, which decides what the click now
              // picks.
              return select::click_in_selection(drawing, frame.style, pos);
            }
            return std::nullopt;
          },
          [&](s::EdgeDrag& d) -> std::optional<Transition> {
            // Drag frames are handled by `preview_drag`; `react` only finishes the drag.
            if (in.kind != PointerKind::DragEnd) return std::nullopt;
            if (d.session) {
              const geom::Pos2 points[] = {d.a, d.b};
              // Only a drag that moved has a session. A press released without motion commits
              // nothing and simply returns to Selected.
              editor::widget::commit_route_edit(drawing, d.route, *d.session, points);
            }
            // The new mark sits between the handles' final positions.
            tool.state = s::Selected{d.route, midpoint(d.a, d.b)};
            return std::nullopt;
          },
          [&](s::PointDrag& d) -> std::optional<Transition> {
            if (in.kind != PointerKind::DragEnd) return std::nullopt;
            if (d.session) {
              const geom::Pos2 points[] = {d.q};
              editor::widget::commit_route_edit(drawing, d.route, *d.session, points);
            }
            tool.state = s::Selected{d.route, d.q};
            return std::nullopt;
          },
      },
      tool.state);
}

}  // namespace

std::optional<EditRoute> EditRoute::drag_from(const DrawingView& drawing, RouteId route, geom::Pos2 point) {
  return route::start_drag(drawing, route, point);
}

std::optional<RouteId> EditRoute::route() const noexcept {
  return std::visit(
      [](const auto& state) -> std::optional<RouteId> {
        // Every state except NoRoute has a `route` member, so only NoRoute gives none.
        if constexpr (requires { state.route; }) {
          return state.route;
        } else {
          return std::nullopt;
        }
      },
      state);
}

bool EditRoute::dragging() const noexcept {
  return std::holds_alternative<s::EdgeDrag>(state) || std::holds_alternative<s::PointDrag>(state);
}

std::optional<geom::Pos2> EditRoute::mark() const noexcept {
  // Only Selected carries a mark; Hovered and both drag states give none even though they hold a
  // route.
  if (const auto* sel = std::get_if<s::Selected>(&state)) return sel->point;
  return std::nullopt;
}

void EditRoute::preview_drag(Drawing& drawing, const paint::Interaction& interaction) {
  // Only Drag frames move the handles. Other frames, such as DragStart or DragEnd, just lay the
  // course again through the handles where they are.
  const bool moving = interaction.kind == PointerKind::Drag;
  if (auto* d = std::get_if<s::EdgeDrag>(&state)) {
    if (moving) {
      if (!d->session) {
        const geom::Pos2 handles[] = {d->a, d->b};
        // The session is opened from the handles' positions before any motion. If it cannot be
        // opened, the handles stay put and the next Drag frame tries again.
        d->session = editor::widget::route_edit_session(drawing, d->route, handles);
        if (!d->session) return;
      }
      // Only the axis across the edge moves. For example, with dx 3 and dy 5, a vertical edge gets
      // 3 added to both handles' x, and y is unchanged.
      if (d->vertical) {
        d->a.x += interaction.dx;
        d->b.x += interaction.dx;
      } else {
        d->a.y += interaction.dy;
        d->b.y += interaction.dy;
      }
    }
    // A frame without motion still previews when a session exists, so the course keeps showing the
    // moved handles.
    if (d->session) {
      const geom::Pos2 points[] = {d->a, d->b};
      editor::widget::preview_route_edit(drawing, d->route, *d->session, points);
    }
  } else if (auto* p = std::get_if<s::PointDrag>(&state)) {
    if (moving) {
      if (!p->session) {
        const geom::Pos2 handles[] = {p->q};
        p->session = editor::widget::route_edit_session(drawing, p->route, handles);
        if (!p->session) return;
      }
      // A point handle follows both axes of the pointer's motion.
      p->q.x += interaction.dx;
      p->q.y += interaction.dy;
    }
    if (p->session) {
      const geom::Pos2 points[] = {p->q};
      editor::widget::preview_route_edit(drawing, p->route, *p->session, points);
    }
  }
}

std::optional<Transition> widget(EditRoute& tool, const Frame& frame) {
  // The frame is painted before the input is handled, so a state change made by `react` shows from
  // the next frame on.
  paint(tool, frame);
  return react(tool, frame);
}

void preview(EditRoute& tool, const Frame& frame) { tool.preview_drag(frame.drawing, frame.interaction); }

std::optional<Deletable> selection(const EditRoute& tool) {
  const std::optional<RouteId> route = tool.route();
  // A merely hovered route also counts as selected here; NoRoute and both drag states give none.
  if (!route || tool.dragging()) return std::nullopt;
  return Deletable{editor::model::deletable::Route{*route}};
}

}  // namespace tavrendol::tools::route

namespace tavrendol::tools::route {

namespace {

using editor::model::RouteEdge;
using editor::model::to_canvas;

}  // namespace

std::optional<route::EditRoute> start_drag(const DrawingView& drawing, RouteId route, geom::Pos2 point) {
  namespace s = route::edit_route_state;
  // No drag can start on a read-only drawing.
  if (drawing.read_only()) return std::nullopt;
  const std::optional<editor::model::Wire> wire = drawing.find_wire(route);
  const std::shared_ptr<const RouteGeometry> geometry = drawing.route_geometry(route);
  // Both the wire and its computed course are needed; a route lacking either cannot be dragged.
  if (!wire || !geometry) return std::nullopt;

  const std::vector<doc::Waypoint>& waypoints = wire->route->waypoints;
  // The index is checked against the list, and the handle starts at the waypoint's own position,
  // not at the press point.
  if (const std::optional<std::size_t> i =
          editor::widget::hit_waypoint(waypoints, point.x, point.y, WAYPOINT_GRAB);
      i && *i < waypoints.size())
    return route::EditRoute{s::PointDrag{std::nullopt, to_canvas(waypoints[*i].pos), route}};

  // A corner is dragged by the `to` end of the edge that `corner->first` names.
  if (const auto corner = geometry->hovered_corner(point)) {
    const RouteEdge* edge = geometry->edge(corner->first);
    if (edge == nullptr) return std::nullopt;
    return route::EditRoute{s::PointDrag{std::nullopt, to_canvas(edge->to), route}};
  }

  // The hovered edge must also lie within EDGE_GRAB of the press. The negated `<=` also turns down
  // a NaN distance.
  const std::optional<EdgeId> id = geometry->hovered_edge(point);
  if (!id) return std::nullopt;
  const RouteEdge* edge = geometry->edge(*id);
  if (edge == nullptr || !(editor::model::distance(*edge, point).distance <= EDGE_GRAB)) return std::nullopt;
  const std::optional<std::pair<geom::Pos2, geom::Pos2>> seeds = boundary_seeds(*geometry, *id);
  // An edge too short to hold two clear handles cannot be dragged.
  if (!seeds) return std::nullopt;
  // In grid units, wide enough that no edge of a course overflows.
  const std::int64_t dx = static_cast<std::int64_t>(edge->to.x) - edge->from.x;
  const std::int64_t dy = static_cast<std::int64_t>(edge->to.y) - edge->from.y;
  // The edge counts as vertical when |dy| >= |dx|, so ties count as vertical, e.g. from (0,0) to
  // (2,5) gives dx 2 and dy 5, which is vertical.
  const bool vertical = (dy < 0 ? -dy : dy) >= (dx < 0 ? -dx : dx);
  return route::EditRoute{s::EdgeDrag{std::nullopt, seeds->first, seeds->second, route, vertical}};
}

// Both handles start at the edge's ends in canvas units; the checks below decide whether they may
// be used.
std::optional<std::pair<geom::Pos2, geom::Pos2>> boundary_seeds(const RouteGeometry& geometry, EdgeId id) {
  const RouteEdge* edge = geometry.edge(id);
  if (edge == nullptr) return std::nullopt;
  geom::Pos2 f = to_canvas(edge->from);
  geom::Pos2 e = to_canvas(edge->to);
  const float length = distance(f, e);
  // A zero-length edge has no direction to step along, and dividing by its length would be by
  // zero.
  if (length == 0.0f) return std::nullopt;
  // One grid step along the edge.
  const geom::Pos2 u{(e.x - f.x) / length * editor::model::GRID, (e.y - f.y) / length * editor::model::GRID};
  const auto is_end = [&](geom::GridPoint p) { return p == geometry.start || p == geometry.end; };
  // An end shared with the route's start or end moves one step inward. For example, an edge from
  // start (0,0) to (0,100) moves f to (0,GRID), so the route's terminal stays fixed while the edge
  // moves.
  if (is_end(edge->from)) f = {f.x + u.x, f.y + u.y};
  if (is_end(edge->to)) e = {e.x - u.x, e.y - u.y};
  const geom::Pos2 start = to_canvas(geometry.start);
  const geom::Pos2 end = to_canvas(geometry.end);
  const auto clear = [](geom::Pos2 p, geom::Pos2 q) { return distance(p, q) >= SEED_CLEARANCE; };
  // The five distances must all reach SEED_CLEARANCE: each handle from both route ends, and the
  // two handles from each other. The negated form also turns down a NaN distance.
  if (!(clear(f, start) && clear(f, end) && clear(e, start) && clear(e, end) && clear(f, e))) return std::nullopt;
  return std::pair{f, e};
}

void render_dragging(const DrawingView& drawing, const Style& style, const DragPicture& picture) {
  const RouteId dragged = picture.route;
  // The overlay runs after the scene's passes; it keeps its own copy.
  std::vector<geom::Pos2> points(picture.points.begin(), picture.points.end());
  const editor::widget::RouteEditSession& session = picture.session;
  const std::optional<geom::Pos2> point = picture.point;
  editor::widget::DrawingPasses passes =
      editor::widget::DrawingPasses(drawing)
          .route_mode([dragged](RouteId id) {
            // Only the dragged route is drawn in editing mode; every other route is drawn
            // normally.
            return id == dragged ? editor::render::RouteMode{editor::render::route_mode::Editing{}}
                                 : editor::render::RouteMode{editor::render::route_mode::Normal{}};
          })
          .overlay([&drawing, &session, dragged, points = std::move(points), point](const Style& s) {
            editor::widget::draw_route_edit(drawing, s, session, dragged, points, point);
          });
  // The overlay writes the dragged wire's labels where the drag carries
  // them; their stored places would show each one twice.
  passes.emphasised_route =
      editor::widget::EmphasisedRoute{dragged, editor::render::label_filter::NoLabels{}};
  // Drawing consumes the passes, overlay included.
  std::move(passes).draw(style);
}

}  // namespace tavrendol::tools::route
