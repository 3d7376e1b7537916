/*
 * Paints one route: its stroke chosen by mode and accent, its labels after a filter, and the
 * waypoints and label anchors of a selected, editable route. stroke_roles turns an accent into a
 * pair of roles, and route_text_color picks one of them by mode. render_route strokes the course,
 * then writes each label through render_route_label_at, then draws the handles.
 * render_waypoint_handles and render_text_anchors also stand alone for tools.
 */
#include "editor/render/route.hpp"

#include <numbers>
#include <string_view>

#include "editor/model/units.hpp"
#include "editor/render/path.hpp"
#include "paint/renderer.hpp"

namespace tavrendol::editor::render {

using paint::Role;

namespace {

using doc::Route;
using geom::Pos2;
using paint::Anchor;
using paint::HAlign;
using paint::Stroke;
using paint::VAlign;

// A stroke takes its opacity and base from the role's fill colour; only the width is given.
Stroke stroke_of(const model::Style& style, Role role, float width) noexcept {
  paint::Fill c = style.color(role);
  return Stroke{.width = width, .opacity = c.opacity, .base = c.base};
}

// Only AllBut skips a label, and only its own. NoLabels is handled by the caller before any label
// is visited.
bool skipped(const LabelFilter& filter, doc::RouteLabelId label) noexcept {
  if (const auto* but = std::get_if<label_filter::AllBut>(&filter)) return but->label == label;
  return false;
}

}  // namespace

StrokeRoles stroke_roles(doc::Role accent) noexcept {
  auto k = static_cast<int>(accent);
  // Accent 0 means none, and values past 8 fall back as well; accent 3, for example, gives Accent0
  // + 2, Accent2, for both modes.
  if (k == 0 || k > 8) return {Role::RouteNormal, Role::RouteHighlighted};
  auto role = static_cast<Role>(static_cast<int>(Role::Accent0) + k - 1);
  return {role, role};
}

Role route_text_color(const Route& route, const RouteMode& mode) noexcept {
  StrokeRoles roles = stroke_roles(route.role);
  return std::holds_alternative<route_mode::Highlighted>(mode) ? roles.highlighted : roles.normal;
}

void render_route_label_at(const model::Style& style, const Route& route, const model::CoursePoint& placement,
                           Role text_role) {
  Pos2 at = placement.point;
  bool unnamed = route.name.empty();
  // An unnamed route writes the placeholder in the placeholder colour, whatever text_role was
  // given.
  std::string_view text = unnamed ? LABEL_PLACEHOLDER : std::string_view(route.name);
  paint::Fill color = style.color(unnamed ? Role::PinLabelPlaceholder : text_role);
  const paint::Font& font = style.theme.route;
  if (placement.vertical) {
    // Turned a quarter clockwise, the text's top faces the wire: the anchor
    // sits a text height plus the gap to the right, half the text above.
    geom::Vec2 size = style.renderer.text_size(text, font);
    // For example, at (100,50) with a text size of (60,10), pos is (112.625,20): a text height
    // plus the gap to the right, half the width above.
    Pos2 pos{at.x + size.y + LABEL_GAP, at.y - size.x / 2.0f};
    style.renderer.rotated_text(pos, Anchor{HAlign::Start, VAlign::Top}, text, font, color,
                                std::numbers::pi_v<float> / 2.0f);
  } else {
    // A horizontal label is centred on the point, its bottom LABEL_GAP above the wire.
    style.renderer.text(Pos2{at.x, at.y - LABEL_GAP}, Anchor{HAlign::Centre, VAlign::Bottom}, text, font, color);
  }
}

void render_text_anchors(const model::Style& style, std::span<const Pos2> anchors) {
  paint::Fill fill = style.color(Role::WaypointFill);
  Stroke stroke = stroke_of(style, Role::ControlHandleStroke, HANDLE_STROKE_WIDTH);
  for (Pos2 p : anchors) {
    // The vertices run top, right, bottom, left, a convex order as add_convex_polygon needs.
    const Pos2 diamond[] = {{p.x, p.y - ANCHOR_DIAMOND},
                            {p.x + ANCHOR_DIAMOND, p.y},
                            {p.x, p.y + ANCHOR_DIAMOND},
                            {p.x - ANCHOR_DIAMOND, p.y}};
    style.renderer.add_convex_polygon(diamond, fill, stroke);
  }
}

void render_waypoint_handles(const model::Style& style, std::span<const doc::Waypoint> handles) {
  paint::Fill unlocked = style.color(Role::WaypointFill);
  paint::Fill locked = style.color(Role::ControlHandleFill);
  Stroke stroke = stroke_of(style, Role::ControlHandleStroke, HANDLE_STROKE_WIDTH);
  for (const doc::Waypoint& w : handles) {
    // In the edit tool, locked waypoints get the small 2.7 px circle and free ones the 4.5 px
    // circle.
    if (w.locked) {
      style.renderer.circle(model::to_canvas(w.pos), LOCKED_HANDLE_RADIUS, locked, stroke);
    } else {
      style.renderer.circle(model::to_canvas(w.pos), FREE_HANDLE_RADIUS, unlocked, stroke);
    }
  }
}

void render_route(const model::Style& style, const model::Wire& wire,
                  const model::RouteGeometry& geometry,
                  std::span<const model::Crossing> crossings, const RouteMode& mode,
                  const LabelFilter& filter, const std::vector<Pos2>* drawn) {
  const Route& route = *wire.route;
  StrokeRoles roles = stroke_roles(route.role);
  // When a drawn polyline is passed, it is stroked as is and the jumps are not worked out again
  // from the crossings.
  auto stroke_with = [&](std::span<const CourseStroke> strokes) {
    if (drawn != nullptr) {
      render::stroke_drawn(style, *drawn, strokes);
    } else {
      render::stroke_course(style, geometry, crossings, strokes);
    }
  };

  bool selected = std::holds_alternative<route_mode::Selected>(mode);
  if (selected || std::holds_alternative<route_mode::Editing>(mode)) {
    // The wide selection underlay comes first, so the normal stroke is painted on top of it.
    const CourseStroke strokes[] = {{Role::RouteSelected, SELECTED_UNDERLAY_WIDTH}, {roles.normal, STROKE_WIDTH}};
    stroke_with(strokes);
  } else if (std::holds_alternative<route_mode::Highlighted>(mode)) {
    const CourseStroke strokes[] = {{roles.highlighted, HIGHLIGHTED_WIDTH}};
    stroke_with(strokes);
  } else {
    const CourseStroke strokes[] = {{roles.normal, STROKE_WIDTH}};
    stroke_with(strokes);
  }

  // Labels are skipped when the wire has none or the filter is NoLabels.
  if (!wire.labels.empty() && !std::holds_alternative<label_filter::NoLabels>(filter)) {
    Role text_role = route_text_color(route, mode);
    for (const auto& [label, pos] : wire.labels) {
      if (skipped(filter, label)) continue;
      // Each label's stored distance along the course is mapped to a point and orientation.
      render_route_label_at(style, route, geometry.map_linear_distance_to_position(pos), text_role);
    }
  }

  // std::get cannot throw here, since selected was checked first; a read-only selection draws no
  // handles.
  if (selected && !std::get<route_mode::Selected>(mode).read_only) {
    // Here locked waypoints get WaypointFill and the larger dot, and unlocked ones
    // ControlHandleFill and the smaller dot; render_waypoint_handles pairs them the other way.
    paint::Fill locked = style.color(Role::WaypointFill);
    paint::Fill unlocked = style.color(Role::ControlHandleFill);
    Stroke stroke = stroke_of(style, Role::ControlHandleStroke, HANDLE_STROKE_WIDTH);
    for (const doc::Waypoint& w : route.waypoints) {
      if (w.locked) {
        style.renderer.circle(model::to_canvas(w.pos), LOCKED_DOT_RADIUS, locked, stroke);
      } else {
        style.renderer.circle(model::to_canvas(w.pos), UNLOCKED_DOT_RADIUS, unlocked, stroke);
      }
    }
    // Every placement keeps its diamond, the filtered one too.
    render_text_anchors(style, model::text_anchors(wire.labels, geometry));
  }
}

}  // namespace tavrendol::editor::render
