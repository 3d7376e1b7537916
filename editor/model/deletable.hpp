#pragma once
// What a selection hands to delete, copy, cut, the undo states and the
// selection bounds: one shape, the route being edited, several shapes, or
// one or several pins. Route and pin selections name no shapes, which
// callers must tell apart from a selection of no shapes.

#include <optional>
#include <variant>
#include <vector>

#include "doc/id.hpp"
#include "paint/shape_id.hpp"

namespace tavrendol::editor::model {

using ShapeId = paint::ShapeId;
using ShapeKind = paint::ShapeKind;

namespace deletable {
struct Shape {
  ShapeId shape;
  friend bool operator==(const Shape&, const Shape&) = default;
};
struct Route {
  doc::RouteId route;
  friend bool operator==(const Route&, const Route&) = default;
};
struct Shapes {
  std::vector<ShapeId> shapes;
  friend bool operator==(const Shapes&, const Shapes&) = default;
};
struct Pins {
  std::vector<doc::PinId> pins;
  friend bool operator==(const Pins&, const Pins&) = default;
};
}  // namespace deletable

struct Deletable {
  // The four cases in their fixed order.
  using Case = std::variant<deletable::Shape, deletable::Route, deletable::Shapes, deletable::Pins>;
  Case value;

  // The shapes of the selection: one for Shape, a copy of the list for
  // Shapes; none at all (not an empty list) for Route and Pins.
  std::optional<std::vector<ShapeId>> shapes() const;

  friend bool operator==(const Deletable&, const Deletable&) = default;
};

}  // namespace tavrendol::editor::model
