#pragma once
// Painting one wire: its chamfered polyline with jumps over the wires it
// crosses, stroked by display mode and accent, the route's name written
// along it at every label, and the handles of a selected route. The same
// body paints the live canvas, measures bounds and writes export.

#include <span>
#include <variant>
#include <string_view>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/geometry.hpp"
#include "doc/id.hpp"
#include "editor/model/route_geometry.hpp"
#include "editor/model/style.hpp"
#include "editor/model/wire.hpp"
#include "geom/pos2.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::render {

// Stroke widths, px.
inline constexpr float STROKE_WIDTH = 1.7f;
inline constexpr float HIGHLIGHTED_WIDTH = 2.3f;
inline constexpr float SELECTED_UNDERLAY_WIDTH = 2.8f;
// Between the wire and its label text, px.
inline constexpr float LABEL_GAP = 2.625f;
// The dots of a selected route's waypoints, px.
inline constexpr float LOCKED_DOT_RADIUS = 4.5f;
inline constexpr float UNLOCKED_DOT_RADIUS = 2.7f;
// The route edit tool's handles, px: there the free corners are the large
// ones, to be grabbed.
inline constexpr float FREE_HANDLE_RADIUS = 4.5f;
inline constexpr float LOCKED_HANDLE_RADIUS = 2.7f;
inline constexpr float HANDLE_STROKE_WIDTH = 0.5f;
// Half the diagonal of a label anchor's diamond, px.
inline constexpr float ANCHOR_DIAMOND = 4.5f;
// What a label of an unnamed route says.
inline constexpr std::string_view LABEL_PLACEHOLDER = "Add route label";

// How one route is drawn in one frame.
namespace route_mode {
struct Normal {
  friend bool operator==(Normal, Normal) = default;
};
// Pointed out by the kernel or a tool: under the select tool's pointer, or
// the route a label tool works on.
struct Highlighted {
  friend bool operator==(Highlighted, Highlighted) = default;
};
// The selected route; a read-only drawing shows no handles on it.
struct Selected {
  bool read_only = false;
  friend bool operator==(Selected, Selected) = default;
};
// Dragged by the route edit tool.
struct Editing {
  friend bool operator==(Editing, Editing) = default;
};
}  // namespace route_mode
using RouteMode = std::variant<route_mode::Normal, route_mode::Highlighted, route_mode::Selected, route_mode::Editing>;

// Which labels render_route writes. The one label a tool moves or edits is
// drawn by that tool instead.
namespace label_filter {
struct All {
  friend bool operator==(All, All) = default;
};
struct NoLabels {
  friend bool operator==(NoLabels, NoLabels) = default;
};
struct AllBut {
  doc::RouteLabelId label;
  friend bool operator==(AllBut, AllBut) = default;
};
}  // namespace label_filter
using LabelFilter = std::variant<label_filter::All, label_filter::NoLabels, label_filter::AllBut>;

// The stroke roles of a route's accent: for no accent the route roles, for
// accent k the theme's accent k − 1 in every mode.
struct StrokeRoles {
  paint::Role normal;
  paint::Role highlighted;
};
StrokeRoles stroke_roles(doc::Role accent) noexcept;

// The colour of the route's label text in that mode.
paint::Role route_text_color(const doc::Route& route, const RouteMode& mode) noexcept;

// Draws one route from its wire (record and label placements), its geometry
// and the crossings where it jumps; `drawn`, when given, is the drawn
// polyline of the two (polyline_with_hops), made before.
void render_route(const model::Style& style, const model::Wire& wire,
                  const model::RouteGeometry& geometry,
                  std::span<const model::Crossing> crossings, const RouteMode& mode,
                  const LabelFilter& filter, const std::vector<geom::Pos2>* drawn = nullptr);

// One label of the route at a given place, in the given text colour (the
// placeholder colour when the route has no name). A label on a vertical
// segment is turned a quarter and runs beside the wire.
void render_route_label_at(const model::Style& style, const doc::Route& route,
                           const model::CoursePoint& placement, paint::Role text_role);

// A diamond on each label anchor point.
void render_text_anchors(const model::Style& style, std::span<const geom::Pos2> anchors);

// A circular handle on each waypoint, at its canvas position.
void render_waypoint_handles(const model::Style& style, std::span<const doc::Waypoint> handles);

}  // namespace tavrendol::editor::render
