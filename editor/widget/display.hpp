#pragma once
// Painting a whole scope, and the drawings that tools hand the scene painter
// as hooks. Three entry points paint the scope: the plain scene, the scene
// with one shape hidden (the text box under the edit field), and the scene
// with one shape selected. The other functions here are what the move
// tools install in place of a pass or as an overlay: the routes while a pin
// is dragged, the block bodies and pins while several pins move, the moved
// pins at their targets with their frame, the alignment guides, a route
// label being dragged along its route, and a wire whose waypoints, corners
// or edges are being dragged. Tools wrap them in hooks; the
// one-line answers of shape and route hooks stay with the tools.
//
// Nothing here is culled: the replacements draw every block and route of the
// scope, whatever the viewport.
//
// Sections: grid snapping; entry points; pass replacements; overlays.

#include <optional>
#include <span>
#include <string_view>

#include "doc/geometry.hpp"
#include "doc/id.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/style.hpp"
#include "editor/widget/alignment.hpp"
#include "editor/widget/route_edit.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::editor::widget {

inline constexpr std::string_view DISPLAY_TARGET = "tavrendol_editor::widget::display";

// The frame around pins being moved: this far outside their extents, with
// this corner radius and stroke width.
inline constexpr float PIN_FRAME_MARGIN = 2.0f;
inline constexpr float PIN_FRAME_RADIUS = 2.0f;
inline constexpr float PIN_FRAME_WIDTH = 1.5f;
// The stroke of an alignment guide.
inline constexpr float GUIDE_WIDTH = 1.0f;
// The handle at a dragged waypoint or corner: its radius and stroke width;
// the stroke of a dragged edge's course.
inline constexpr float EDIT_HANDLE_RADIUS = 4.5f;
inline constexpr float EDIT_HANDLE_WIDTH = 1.0f;
inline constexpr float EDGE_DRAG_WIDTH = 1.5f;

// --- grid snapping -----------------------------------------------------------------

// Each coordinate to the nearest multiple of 15 (halves away from zero).
geom::Pos2 snap_to_grid(geom::Pos2 p) noexcept;

// --- entry points ------------------------------------------------------------------

// The plain scene, inside the span "render".
void render(const drawing::DrawingView& drawing, const model::Style& style);

// The scene with `shape` drawn hidden: only a text box leaves itself out.
void render_hidden(const drawing::DrawingView& drawing, const model::Style& style, model::ShapeId shape);

// The scene with `shape` selected; `withheld` when edits to it are refused.
void render_selected(const drawing::DrawingView& drawing, const model::Style& style, model::ShapeId shape, bool withheld);

// --- pass replacements ---------------------------------------------------------------

// The routes while a pin is dragged: every route of the scope plainly with
// all its labels and its crossings among the routes drawn. Without a target
// slot the routes ending at the dragged pin are left out, since their
// previews no longer reach it.
void draw_pin_drag_routes(const drawing::DrawingView& drawing, const model::Style& style, doc::PinId pin, bool has_target);

// Every block body of the scope, plainly.
void draw_block_bodies(const drawing::DrawingView& drawing, const model::Style& style);

// Every block's pins; a block holding a moved pin draws its pins one by one,
// the moved ones at half opacity where they stand now.
void draw_pins_beside_moved(const drawing::DrawingView& drawing, const model::Style& style,
                            std::span<const doc::PinId> moved);

// --- overlays ----------------------------------------------------------------------

// Each moved pin shown on a block of the scope drawn at its target slot and
// side, in its accent; then, when any was drawn, one frame around all of
// their extents, in the selection colour, or the pin stem colour when the
// move is refused.
void draw_pin_moves(const drawing::DrawingView& drawing, const model::Style& style,
                    std::span<const PinDragRequest> moves, bool refused);

// Every guide segment, then the further one when given.
void draw_guides(const model::Style& style, std::span<const GuideSegment> guides,
                 std::optional<GuideSegment> further = std::nullopt);

// The route's label at `position` along its course, in the label colour of
// a highlighted route; nothing when the route is not in the scope or has no
// course.
void draw_dragged_label(const drawing::DrawingView& drawing, const model::Style& style, doc::RouteId route,
                        doc::FracVal position);

// A wire being edited, over its previewed course: a handle at every corner
// the session gives for the handle points (locked ones held), the anchors of
// its labels, and each label of the session where its recorded place falls
// on the course, in the label colour of a dragged route. Then, for a
// waypoint or corner drag, a handle at `point` snapped to the grid; for an
// edge drag (no point), the course with every point snapped to the grid,
// chamfered, without jumps. Nothing when the route is not in the scope or
// has no course.
void draw_route_edit(const drawing::DrawingView& drawing, const model::Style& style, const RouteEditSession& session,
                     doc::RouteId route, std::span<const geom::Pos2> points, std::optional<geom::Pos2> point);

}  // namespace tavrendol::editor::widget
