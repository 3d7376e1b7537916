#pragma once
// Adding a label to a wire: the wire under the pointer is highlighted and a
// click labels it at the point of its course nearest the click; the "Add
// label" command labels a selected wire at the middle of its course without
// a click. A wire's first label goes straight on to naming the wire; any
// other returns to the select tool. The edit is "add_route_label".

#include <cstdint>
#include <optional>
#include <span>

#include "doc/id.hpp"
#include "geom/pos2.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::route {

struct AddRouteLabel {
  // Nothing under the pointer.
  static constexpr std::uint32_t NOTHING = 0;
  // `route` is hovered.
  static constexpr std::uint32_t HOVERED = 1;
  // Label `route` at its midpoint in the next frame; lasts that one frame.
  static constexpr std::uint32_t MIDPOINT = 2;

  std::uint32_t mode = NOTHING;
  doc::RouteId route;

  // Labelling this route at its midpoint.
  static AddRouteLabel labelling(doc::RouteId route) { return AddRouteLabel{MIDPOINT, route}; }

  friend constexpr bool operator==(const AddRouteLabel&, const AddRouteLabel&) = default;
};
std::optional<Transition> widget(AddRouteLabel& tool, const Frame& frame);

}  // namespace tavrendol::tools::route

namespace tavrendol::tools::route {

// The first route, in the scope's route order, with an edge hovered at the
// point.
std::optional<doc::RouteId> route_hit(const editor::drawing::DrawingView& drawing, geom::Pos2 point);

// The point halfway along the polyline; none without points.
std::optional<geom::Pos2> route_midpoint(std::span<const geom::Pos2> points);

// Labels the route at the course point nearest `point`. A route's first
// label opens the field that names the route; otherwise back to select.
Transition add_label(editor::drawing::Drawing& drawing, doc::RouteId route, const editor::model::Style& style,
                     geom::Pos2 point);

}  // namespace tavrendol::tools::route
