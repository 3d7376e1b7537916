/*
 * Runs the wire-drawing tool. Each frame, widget takes the phase out and advances it by pointer
 * kind through next_phase (Ready, Hovering, Routing and Targeting), then reroutes the preview and
 * draws the marks. commit routes the whole course once, on a lattice seeded with both ends and the
 * waypoints, and adds the wire with its corners promoted to waypoints. update_preview keeps a
 * shared PreviewCache holding the lattice and the fixed legs through the waypoints. It rebuilds
 * the cache only when the start pin, the waypoint count or the served drawing changes, so each
 * frame routes just the leg to the head. When drawing stops, the cache moves to `idle`, so the
 * next wire can take over the lattice's lines.
 */
#include "tools/route/route_tool.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "base/sat.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/units.hpp"
#include "editor/render/path.hpp"
#include "editor/widget/auto_route.hpp"
#include "editor/widget/display.hpp"
#include "editor/widget/healing.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/reconstruct.hpp"
#include "paint/theme.hpp"
#include "tools/route/route_start.hpp"
#include "tools/transition.hpp"
#include "tools/route/marks.hpp"

namespace tavrendol::tools::route {

using doc::PinId;
using doc::Waypoint;
using editor::drawing::Drawing;
using editor::drawing::DrawingView;
using paint::PointerKind;

namespace {

using paint::Fill;
using paint::Stroke;
using paint::Role;

// The spans of the tool's preview and of its marks.
constexpr std::string_view ROUTE_TOOL_TARGET = "tavrendol_tools::route_tool";

// Canvas units.
constexpr float WAYPOINT_RADIUS = 4.5f;
constexpr float ENDPOINT_RADIUS = 4.5f;
constexpr float ENDPOINT_STROKE = 0.5f;
// The preview is drawn three times thicker once the pointer is over a place where the wire can
// end.
constexpr float TARGETING_WIDTH = 1.5f;
constexpr float ROUTING_WIDTH = 0.5f;

// A canvas coordinate snapped to the grid, then taken to the lattice; huge
// values saturate and NaN gives 0.
std::int32_t lattice(float v) noexcept { return editor::model::to_grid(editor::model::snap(v)); }

router::Point lattice_point(geom::Pos2 p) noexcept { return {lattice(p.x), lattice(p.y)}; }

// Waypoints already hold grid coordinates, so they are copied as they are, without the snapping
// that lattice_point applies to canvas positions.
router::Point grid_point(const Waypoint& w) noexcept { return {w.pos.x, w.pos.y}; }

// The waypoints keyed by their place in the list, with the keys in order.
struct Keyed {
  std::map<editor::widget::WaypointKey, router::Point> positions;
  std::vector<editor::widget::WaypointKey> keys;
};

// The keys are the list indices, so the map's order is the placing order; three waypoints give the
// keys 0, 1 and 2.
Keyed keyed(std::span<const Waypoint> waypoints) {
  Keyed out;
  out.keys.reserve(waypoints.size());
  for (std::size_t i = 0; i < waypoints.size(); ++i) {
    out.positions.emplace(i, grid_point(waypoints[i]));
    out.keys.push_back(i);
  }
  return out;
}

// The lattice points a new wire's lattice is seeded with: its ends, then
// every waypoint.
std::vector<router::Point> seeds(std::initializer_list<router::Point> ends, std::span<const Waypoint> waypoints) {
  // The ends come first: commit passes {from, to} and the preview passes {from}, followed by every
  // waypoint.
  std::vector<router::Point> points(ends);
  points.reserve(points.size() + waypoints.size());
  for (const Waypoint& w : waypoints) points.push_back(grid_point(w));
  return points;
}

Waypoint clicked_waypoint(geom::Pos2 pos) noexcept {
  return Waypoint{editor::model::to_grid(pos), true};
}

// Only these two phases count as drawing: cancel or delete ends them, and only a frame that began
// in one of them can hand control back to select.
bool is_drawing(const RoutePhase& phase) noexcept {
  return std::holds_alternative<route_phase::Routing>(phase) || std::holds_alternative<route_phase::Targeting>(phase);
}

}  // namespace

RouteTool RouteTool::starting_at(PinId start, geom::Pos2 anchor) {
  RouteTool tool;
  // There are no waypoints yet, and the head sits on the start anchor, so the first preview has no
  // length until the pointer moves.
  tool.phase = route_phase::Routing{{}, anchor, start};
  tool.return_to_select = true;
  return tool;
}

std::optional<FinishTarget> RouteTool::finish_at(const DrawingView& drawing, PinId start, geom::Pos2 pos) {
  // An anchor takes precedence over slot markers at the same spot; the start's own anchor gives no
  // target rather than falling through to the markers.
  if (const std::optional<PinId> pin = editor::widget::anchor_at_pos(drawing, pos)) {
    if (*pin == start) return std::nullopt;
    return FinishTarget{finish_target::Pin{*pin}};
  }
  const std::vector<SlotMarker> markers = route::markers_near(drawing, pos);
  if (const std::optional<SlotMarker> marker = route::marker_at(markers, pos))
    return FinishTarget{finish_target::Slot{*marker}};
  return std::nullopt;
}

const editor::widget::ToolLattice* RouteTool::lattice_to_reuse(const DrawingView& drawing) const {
  // The current cache is preferred, and the idle one is used only when no wire is being drawn;
  // either is used only if it still serves this document value and scope.
  const PreviewCache* prior = cache ? cache.get() : idle.get();
  if (prior == nullptr || !prior->lattice->serves(drawing)) return nullptr;
  return prior->lattice.get();
}

RoutePhase RouteTool::commit(Drawing& drawing, PinId start, const FinishTarget& target,
                             std::vector<Waypoint> waypoints) {
  // Every early return below happens before `waypoints` is moved, so the Targeting phase gets them
  // back intact, together with the same target.
  const auto unchanged = [&] { return RoutePhase{route_phase::Targeting{std::move(waypoints), target, start}}; };
  const std::optional<geom::Pos2> a = editor::widget::anchor(drawing, start);
  if (!a) return unchanged();

  RouteEnd end;
  geom::Pos2 b;
  if (const auto* pin = std::get_if<finish_target::Pin>(&target)) {
    const std::optional<geom::Pos2> anchor = editor::widget::anchor(drawing, pin->pin);
    // An end pin whose anchor coincides with the start anchor would give a wire of no length, so
    // nothing is added.
    if (!anchor || *anchor == *a) return unchanged();
    end = pin->pin;
    b = *anchor;
  } else {
    const SlotMarker& m = std::get<finish_target::Slot>(target).marker;
    if (m.position == *a) return unchanged();
    // The new pin is minted only after the slot's block scope is found unlocked, so a refused slot
    // uses no identifier.
    if (!drawing.unlocked_scope(m.block)) return unchanged();
    const PinId id = drawing.mint<doc::PinKind>();
    // Slot rows are 45 apart; a negative or NaN offset is the first row.
    const std::uint32_t slot = base::sat_u32(std::roundf(m.offset / editor::model::PIN_ROW_PITCH));
    end = editor::edit::NewFarPin{m.block, slot, m.side, id};
    b = m.position;
  }

  const router::Point from = lattice_point(*a);
  const router::Point to = lattice_point(b);
  // The preview's lines and courses where they serve, with the end laid
  // over the lines too; the legs placed as wires on this lattice alone.
  editor::widget::ToolLattice lattice(drawing, seeds({from, to}, waypoints), lattice_to_reuse(drawing));
  Keyed k = keyed(waypoints);
  const editor::widget::RouteRequest request{std::move(k.keys), std::move(k.positions), from, to, false};
  const editor::widget::RoutedCourse course = request.route(lattice.router(drawing));
  editor::model::RouteGeometry geometry =
      editor::widget::geometry_from_points(course.points);
  // The corners of the routed course are stored as waypoints alongside the clicked ones, so the
  // added wire keeps the course shown here.
  std::vector<Waypoint> stored = editor::widget::promote_corners_to_waypoints(waypoints, geometry);
  drawing.add_route(start, std::move(end), std::move(stored));
  // The preview is emptied here; the following update_preview sees Ready and moves the cache to
  // `idle`.
  preview.clear();
  return route_phase::Ready{};
}

void RouteTool::update_preview(const DrawingView& drawing) {
  base::Span span(base::Level::Info, ROUTE_TOOL_TARGET, "route_preview");
  // Dropping parks the cache as `idle` instead of discarding it, replacing any older idle one, so
  // the two are never both held.
  const auto drop = [&] {
    if (cache) idle = std::move(cache);
    cache.reset();
    preview.clear();
  };
  std::optional<geom::Pos2> head;
  std::span<const Waypoint> waypoints;
  PinId start;
  std::visit(base::Overloaded{
                 [](const route_phase::Ready&) {},
                 [](const route_phase::Hovering&) {},
                 [&](const route_phase::Routing& r) {
                   head = r.cursor;
                   waypoints = r.waypoints;
                   start = r.start;
                 },
                 [&](const route_phase::Targeting& t) {
                   waypoints = t.waypoints;
                   start = t.start;
                   if (const auto* pin = std::get_if<finish_target::Pin>(&t.target)) {
                     head = editor::widget::anchor(drawing, pin->pin);
                   } else {
                     head = std::get<finish_target::Slot>(t.target).marker.position;
                   }
                 },
             },
             phase);
  // Ready and Hovering leave `head` empty, as does a target pin whose anchor is gone, and every
  // such case drops the preview.
  if (!head) return drop();
  const std::optional<geom::Pos2> a = editor::widget::anchor(drawing, start);
  if (!a) return drop();

  // A rebuild happens when there is no cache, when the start pin or the waypoint count has
  // changed, or when the drawing's document value or scope has moved on; otherwise only the head
  // leg is routed.
  if (!cache || cache->start != start || cache->waypoint_count != waypoints.size() ||
      !cache->lattice->serves(drawing)) {
    const router::Point from = lattice_point(*a);
    PreviewCache next{
        {},
        std::make_shared<editor::widget::ToolLattice>(drawing, seeds({from}, waypoints), lattice_to_reuse(drawing)),
        waypoints.size(),
        start};
    // The new cache has already taken over the idle lattice, if it served, so the idle one is
    // released to keep the two from being held together.
    idle.reset();
    // Each frame's preview, its fixed legs with it, is a job of its own.
    router::WindowRouter& router = next.lattice->router(drawing);
    const Keyed k = keyed(waypoints);
    next.fixed = editor::widget::route_fixed_legs(router, k.positions, from, k.keys);
    preview = editor::widget::route_to_head(router, next.fixed, lattice_point(*head));
    // A fresh cache: copies of the tool may still hold the old one.
    cache = std::make_shared<PreviewCache>(std::move(next));
    return;
  }
  preview = editor::widget::route_to_head(cache->lattice->router(drawing), cache->fixed, lattice_point(*head));
}

namespace {

// The phase after `taken` for the frame's pointer kind. Sets `added` when a
// wire was added.
RoutePhase next_phase(RouteTool& tool, RoutePhase taken, const Frame& frame, bool& added) {
  Drawing& drawing = frame.drawing;
  const paint::Interaction& in = frame.interaction;
  const geom::Pos2 pos = in.pos();
  // A new wire starts in Routing at the pointer, with no waypoints.
  const auto starting = [&](PinId pin) { return RoutePhase{route_phase::Routing{{}, pos, pin}}; };
  const auto finish_test = [&](std::vector<Waypoint> waypoints, PinId start) {
    if (std::optional<FinishTarget> target = RouteTool::finish_at(drawing, start, pos))
      return RoutePhase{route_phase::Targeting{std::move(waypoints), std::move(*target), start}};
    return RoutePhase{route_phase::Routing{std::move(waypoints), pos, start}};
  };
  // Releasing a drag away from any finish target keeps the wire open in Routing and adds no
  // waypoint; over a target it commits at once.
  const auto finish_or_commit = [&](std::vector<Waypoint> waypoints, PinId start) {
    std::optional<FinishTarget> target = RouteTool::finish_at(drawing, start, pos);
    if (!target) return RoutePhase{route_phase::Routing{std::move(waypoints), pos, start}};
    RoutePhase next = tool.commit(drawing, start, *target, std::move(waypoints));
    // `added` is set only when commit answered Ready; a refused commit leaves the phase in
    // Targeting.
    added = std::holds_alternative<route_phase::Ready>(next);
    return next;
  };

  return std::visit(
      base::Overloaded{
          [&](route_phase::Ready& ready) -> RoutePhase {
            switch (in.kind) {
              case PointerKind::Hover:
                if (const std::optional<PinId> pin = editor::widget::anchor_at_pos(drawing, pos))
                  return route_phase::Hovering{*pin};
                return ready;
              case PointerKind::DragStart:
              case PointerKind::Click:
                if (const std::optional<PinId> pin = editor::widget::anchor_at_pos(drawing, pos)) return starting(*pin);
                return ready;
              default:
                return ready;
            }
          },
          [&](route_phase::Hovering& hovering) -> RoutePhase {
            switch (in.kind) {
              case PointerKind::Hover:
                if (const std::optional<PinId> pin = editor::widget::anchor_at_pos(drawing, pos))
                  return route_phase::Hovering{*pin};
                return route_phase::Ready{};
              case PointerKind::DragStart:
              case PointerKind::Click:
                // The pin stored while hovering is used without testing the pointer again.
                return starting(hovering.pin);
              default:
                return hovering;
            }
          },
          [&](route_phase::Routing& routing) -> RoutePhase {
            switch (in.kind) {
              case PointerKind::Hover:
              case PointerKind::Drag:
                return finish_test(std::move(routing.waypoints), routing.start);
              case PointerKind::DragEnd:
                return finish_or_commit(std::move(routing.waypoints), routing.start);
              case PointerKind::Click:
                // The click adds a locked waypoint at the pointer, and the cursor is left where it
                // was until the next hover or drag moves it.
                routing.waypoints.push_back(clicked_waypoint(pos));
                return std::move(routing);
              default:
                return std::move(routing);
            }
          },
          [&](route_phase::Targeting& targeting) -> RoutePhase {
            switch (in.kind) {
              case PointerKind::Hover:
              case PointerKind::Drag:
                return finish_test(std::move(targeting.waypoints), targeting.start);
              case PointerKind::DragEnd:
                return finish_or_commit(std::move(targeting.waypoints), targeting.start);
              case PointerKind::Click: {
                // The target stored while hovering; the pointer is not tested again.
                RoutePhase next = tool.commit(drawing, targeting.start, targeting.target,
                                              std::move(targeting.waypoints));
                added = std::holds_alternative<route_phase::Ready>(next);
                return next;
              }
              default:
                return std::move(targeting);
            }
          },
      },
      taken);
}

void draw_routing(const RouteTool& tool, const Frame& frame) {
  const DrawingView& drawing = frame.drawing;
  const editor::model::Style& style = frame.style;
  const std::optional<geom::Pos2> pointer = frame.recording.pointer_world();
  // draw_routing is called only while is_drawing holds, so when the phase is not Targeting it is
  // Routing.
  const bool targeting = std::holds_alternative<route_phase::Targeting>(tool.phase);
  PinId start;
  std::span<const Waypoint> waypoints;
  if (targeting) {
    const auto& t = std::get<route_phase::Targeting>(tool.phase);
    start = t.start;
    waypoints = t.waypoints;
  } else {
    const auto& r = std::get<route_phase::Routing>(tool.phase);
    start = r.start;
    waypoints = r.waypoints;
  }

  if (pointer) {
    const std::vector<route::SlotMarker> near =
        route::nearest_block_markers(route::markers_near(drawing, *pointer), *pointer);
    route::draw_route_markers(near, frame, *pointer);
  }

  std::vector<geom::Pos2> points;
  points.reserve(tool.preview.size());
  for (const editor::widget::LegPoint& p : tool.preview)
    points.push_back(geom::Pos2{editor::model::to_canvas(p.at.x), editor::model::to_canvas(p.at.y)});
  editor::render::render_path_with_chamfered_corners(points).render_with_hops(
      style, Role::RouteInProgress, {}, targeting ? TARGETING_WIDTH : ROUTING_WIDTH);

  if (targeting) {
    if (const std::optional<geom::Pos2> a = editor::widget::anchor(drawing, start)) {
      const Fill colour = style.color(Role::RouteProposedEndpoint);
      style.renderer.circle(*a, ENDPOINT_RADIUS, colour, Stroke{ENDPOINT_STROKE, colour.opacity, colour.base});
    }
  }
  const Fill in_progress = style.color(Role::RouteInProgress);
  for (const Waypoint& w : waypoints) {
    style.renderer.circle(editor::model::to_canvas(w.pos), WAYPOINT_RADIUS, in_progress, NO_STROKE);
  }

  if (pointer) {
    // The start pin is excluded, so its own anchor is never shown as a place to end.
    if (const auto target = route::nearest_anchor_target(drawing, start, *pointer))
      route::draw_anchor_target(target->pin, true, frame, target->anchor, pointer);
  }
}

}  // namespace

std::optional<Transition> widget(RouteTool& tool, const Frame& frame) {
  // The phase is taken out so that next_phase can move its waypoint vectors; tool.phase reads
  // Ready until it is replaced below.
  RoutePhase taken = std::exchange(tool.phase, route_phase::Ready{});
  editor::widget::render(frame.drawing, frame.style);
  frame.recording.set_pointer_hint(pointer_hint::CREATE);

  const bool was_drawing = is_drawing(taken);
  // Cancel and delete abandon only a wire being drawn; in Ready or Hovering they fall through to
  // next_phase, which leaves the phase unchanged.
  const bool ended = was_drawing && (frame.interaction.cancel || frame.interaction.delete_);
  bool added = false;
  RoutePhase next;
  if (ended) {
    tool.preview.clear();
    next = route_phase::Ready{};
  } else {
    next = next_phase(tool, std::move(taken), frame, added);
  }

  tool.phase = std::move(next);
  // The preview is updated after the new phase is stored, so a Ready phase drops the cache into
  // `idle` in the same frame.
  tool.update_preview(frame.drawing);

  if (is_drawing(tool.phase)) {
    base::Span span(base::Level::Info, ROUTE_TOOL_TARGET, "route_marks");
    draw_routing(tool, frame);
  } else if (const std::optional<geom::Pos2> pointer = frame.recording.pointer_world()) {
    if (const auto target = route::nearest_anchor_target(frame.drawing, std::nullopt, *pointer))
      route::draw_anchor_target(target->pin, true, frame, target->anchor, pointer);
  }

  if (added) frame.recording.request_repaint(paint::Duration::zero());
  // Control goes back to select only when a wire was added or abandoned in this frame; a refused
  // commit stays in Targeting, and the tool stays active.
  if (was_drawing && tool.return_to_select && std::holds_alternative<route_phase::Ready>(tool.phase))
    return Transition{select::SelectTool{}};
  return std::nullopt;
}

}  // namespace tavrendol::tools::route
