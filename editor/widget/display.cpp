// The scope's display entry points and the pass replacements and overlays
// that the move tools paint through.

#include "editor/widget/display.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "editor/model/spatial_entry.hpp"
#include "editor/model/units.hpp"
#include "editor/render/ink.hpp"
#include "editor/render/path.hpp"
#include "editor/render/pin.hpp"
#include "editor/render/pin_extent.hpp"
#include "editor/render/route.hpp"
#include "editor/render/shape_render.hpp"
#include "editor/widget/scene.hpp"

namespace tavrendol::editor::widget {

namespace {

using drawing::Drawing;
using drawing::DrawingView;
using paint::Role;
using model::ShapeId;
using model::ShapeRef;

// fmin and fmax keep the number when one side is NaN.
geom::Rect unite(const geom::Rect& a, const geom::Rect& b) noexcept {
  // Used to grow the frame that encloses the boxes of the moved pins.
  return {{std::fmin(a.min.x, b.min.x), std::fmin(a.min.y, b.min.y)},
          {std::fmax(a.max.x, b.max.x), std::fmax(a.max.y, b.max.y)}};
}

}  // namespace

// --- grid snapping -------------------------------------------------------------------

geom::Pos2 snap_to_grid(geom::Pos2 p) noexcept { return {model::snap(p.x), model::snap(p.y)}; }

// --- entry points --------------------------------------------------------------------

void render(const DrawingView& drawing, const model::Style& style) {
  // An Info-level span named render under DISPLAY_TARGET, held while the passes draw.
  base::Span span(base::Level::Info, DISPLAY_TARGET, "render");
  DrawingPasses(drawing).draw(style);
}

void render_hidden(const DrawingView& drawing, const model::Style& style, ShapeId shape) {
  // The passes ask this for every shape: `shape` is drawn hidden and every other shape normally.
  DrawingPasses(drawing)
      .shape_mode([shape](ShapeId asked) -> model::RenderMode {
        if (asked == shape) return model::render_mode::Hidden{};
        return model::render_mode::Normal{};
      })
      .draw(style);
}

void render_selected(const DrawingView& drawing, const model::Style& style, ShapeId shape, bool withheld) {
  // As in render_hidden, except that the one shape is drawn in selected mode carrying `withheld`.
  DrawingPasses(drawing)
      .shape_mode([shape, withheld](ShapeId asked) -> model::RenderMode {
        if (asked == shape) return model::render_mode::Selected{withheld};
        return model::render_mode::Normal{};
      })
      .draw(style);
}

// --- pass replacements -----------------------------------------------------------------

void draw_pin_drag_routes(const DrawingView& drawing, const model::Style& style, doc::PinId pin, bool has_target) {
  // On a canvas with a viewport the routes in view, as the routes pass culls
  // them (previews at their preview places included), ascending; without a
  // viewport or an index every route of the scope.
  std::vector<std::pair<doc::RouteId, model::Wire>> routes;
  const std::optional<geom::Rect> viewport = style.renderer.viewport();
  const auto visible = viewport ? drawing.visible_ids(*viewport) : std::nullopt;
  if (visible) {
    std::vector<doc::RouteId> ids;
    // The visible ids pack targets of several kinds; only route targets are kept, unpacked to
    // route ids.
    for (std::uint64_t t : *visible) {
      if (model::target_kind(t) == model::ROUTE_KIND) ids.push_back(doc::RouteId{model::target_id(t)});
    }
    std::sort(ids.begin(), ids.end());
    for (doc::RouteId id : ids) {
      // A visible id whose wire is no longer found is skipped.
      if (auto wire = drawing.find_wire(id)) routes.emplace_back(id, std::move(*wire));
    }
  } else {
    routes = drawing.scope_wires();
  }
  // Without a drop target, every wire ending on the dragged pin is left out of the draw.
  if (!has_target) {
    std::erase_if(routes, [pin](const auto& entry) {
      return entry.second.route->from == pin || entry.second.route->to == pin;
    });
  }
  std::vector<doc::RouteId> kept;
  kept.reserve(routes.size());
  for (const auto& [id, _] : routes) kept.push_back(id);
  // Hops are computed among the kept routes only, so a left-out wire leaves no hop on the routes
  // it crossed.
  const drawing::Hops hops = drawing.hops(kept);
  for (const auto& [id, wire] : routes) {
    const auto crossings = hops.of(id);
    // Each course is built with that route's own crossings, and a route that yields no course is
    // not drawn.
    const auto course = drawing.course(id, {crossings.begin(), crossings.end()});
    if (!course) continue;
    render::render_route(style, wire, *course->geometry, course->crossings,
                                render::route_mode::Normal{}, render::label_filter::All{});
  }
}

void draw_block_bodies(const DrawingView& drawing, const model::Style& style) {
  // Accents are read once for the whole pass rather than once per block.
  const present::ShapeAccents accents = drawing.shape_accents();
  drawing.blocks_layer([&](ShapeId, const ShapeRef& shape) {
    render::render_ng(shape, accents, model::render_mode::Normal{}, style);
  });
}

void draw_pins_beside_moved(const DrawingView& drawing, const model::Style& style, std::span<const doc::PinId> moved) {
  const present::ShapeAccents accents = drawing.shape_accents();
  const model::Style half = model::faded(style);
  auto is_moved = [&](doc::PinId pin) { return std::find(moved.begin(), moved.end(), pin) != moved.end(); };
  drawing.blocks_layer([&](ShapeId, const ShapeRef& shape) {
    // Every shape that blocks_layer passes is taken to hold a BlockShape; std::get throws
    // bad_variant_access for any other.
    const auto& block = std::get<model::BlockShape>(shape.value);
    const bool holds_moved =
        std::any_of(block.pins.begin(), block.pins.end(), [&](const auto& entry) { return is_moved(entry.id); });
    // A block with no moved pin draws all its pins in one call, as the normal pass would.
    if (!holds_moved) {
      render::render_pins_ng(shape, accents, model::render_mode::Normal{}, style);
      return;
    }
    const geom::Rect rect = block.rect();
    // Otherwise each pin is drawn on its own at its stored place, with no shift, and the moved
    // ones use the faded style.
    for (const model::BlockPin& entry : block.pins) {
      render::draw_pin(rect, *entry.pin, 0.0f, std::nullopt, accents.pin(entry.id),
                            is_moved(entry.id) ? half : style);
    }
  });
}

// --- overlays --------------------------------------------------------------------------

void draw_pin_moves(const DrawingView& drawing, const model::Style& style, std::span<const PinDragRequest> moves,
                    bool refused) {
  const present::ShapeAccents accents = drawing.shape_accents();
  std::optional<geom::Rect> frame;
  for (const PinDragRequest& move : moves) {
    // A pin that is not found, or that is not on a block, is skipped and adds nothing to the
    // frame.
    const auto found = drawing.pin_on_shape(move.pin);
    if (!found) continue;
    const auto* block = std::get_if<model::BlockShape>(&found->first.value);
    if (block == nullptr) continue;
    const doc::Pin& pin = *found->second;
    const geom::Rect rect = block->rect();
    // The shift in pin rows from the stored slot to the requested one. A pin at offset 2 moved to
    // slot 5 draws 3 × PIN_ROW_PITCH further along y.
    const float dy =
        (static_cast<float>(move.slot) - static_cast<float>(pin.slot.offset)) * model::PIN_ROW_PITCH;
    // The pin is drawn on the requested side, which may differ from its stored one.
    render::draw_pin(rect, pin, dy, move.side, accents.pin(move.pin), style);
    // The tag is measured as it is drawn: a hidden one takes no room.
    const render::PinExtent extent{pin.name,
                                             pin.type_name,
                                             pin.tag_hidden ? std::string_view() : std::string_view(pin.tag),
                                             rect,
                                             move.slot,
                                             move.side == doc::PinSide::East};
    const geom::Rect box = extent.bbox(style);
    // The frame grows to enclose each drawn pin's box. It stays unset when no pin was drawn, and
    // then no frame is painted.
    frame = frame ? unite(*frame, box) : box;
  }
  if (!frame) return;
  const geom::Rect around{{frame->min.x - PIN_FRAME_MARGIN, frame->min.y - PIN_FRAME_MARGIN},
                          {frame->max.x + PIN_FRAME_MARGIN, frame->max.y + PIN_FRAME_MARGIN}};
  // A refused move is framed in the pin stem role, an accepted one in the selection frame role.
  style.renderer.rect(around, PIN_FRAME_RADIUS, render::no_fill(style),
                      render::stroke(style, refused ? Role::PinStem : Role::SelectionFrame, PIN_FRAME_WIDTH));
}

void draw_guides(const model::Style& style, std::span<const GuideSegment> guides,
                 std::optional<GuideSegment> further) {
  const paint::Stroke stroke = render::stroke(style, Role::AlignmentGuide, GUIDE_WIDTH);
  for (const GuideSegment& g : guides) style.renderer.line_segment(g.from, g.to, stroke);
  // The extra guide, when given, uses the same stroke as the others.
  if (further) style.renderer.line_segment(further->from, further->to, stroke);
}

void draw_dragged_label(const DrawingView& drawing, const model::Style& style, doc::RouteId route,
                        doc::FracVal position) {
  const auto wire = drawing.find_wire(route);
  if (!wire) return;
  // A missing wire or a missing geometry draws nothing.
  const auto geometry = drawing.route_geometry(route);
  if (!geometry) return;
  const render::RouteMode highlighted = render::route_mode::Highlighted{};
  // `position` is mapped along the route's geometry by linear distance, and the label is drawn
  // there in the highlighted text color.
  render::render_route_label_at(style, *wire->route, geometry->map_linear_distance_to_position(position),
                                       render::route_text_color(*wire->route, highlighted));
}

void draw_route_edit(const DrawingView& drawing, const model::Style& style, const RouteEditSession& session,
                     doc::RouteId route, std::span<const geom::Pos2> points, std::optional<geom::Pos2> point) {
  const auto wire = drawing.find_wire(route);
  if (!wire) return;
  const auto geometry = drawing.route_geometry(route);
  if (!geometry) return;

  std::vector<doc::Waypoint> handles;
  // Handles come from the session's corners over the stored waypoints and the edited points. A
  // corner that is not free sets the waypoint's flag.
  for (const EditCorner& c : session.corners(wire->route->waypoints, points)) {
    handles.push_back({c.at, !c.free});
  }
  render::render_waypoint_handles(style, handles);
  render::render_text_anchors(style, model::text_anchors(wire->labels, *geometry));
  const Role text = render::route_text_color(*wire->route, render::route_mode::Editing{});
  // Each session label is placed at the distance along the geometry of its point, in the editing
  // text color.
  for (const auto& [label, at] : session.labels) {
    const auto placement = geometry->map_linear_distance_to_position(geometry->distance_along(at));
    render::render_route_label_at(style, *wire->route, placement, text);
  }

  // While a point is being placed, only its snapped handle is drawn, and the course preview is
  // skipped.
  if (point) {
    style.renderer.circle(snap_to_grid(*point), EDIT_HANDLE_RADIUS, style.color(Role::WaypointFill),
                          render::stroke(style, Role::ControlHandleFill, EDIT_HANDLE_WIDTH));
    return;
  }
  // The geometry's points are snapped to the grid and drawn as a chamfered path with no hops, in
  // the edge-drag preview role.
  std::vector<geom::Pos2> course = geometry->points();
  for (geom::Pos2& p : course) p = snap_to_grid(p);
  render::render_path_with_chamfered_corners(course).render_with_hops(style, Role::EdgeDragPreview, {},
                                                                           EDGE_DRAG_WIDTH);
}

}  // namespace tavrendol::editor::widget
