#pragma once
// What lies under the pointer: the answer every selection tool asks of a
// canvas point, as one HitTarget. The tests run in a fixed order from the
// small text labels to the large shapes and the first match wins: titles,
// block type labels, pin name labels, pin type labels, tags, stubs, ports,
// route labels, routes, shapes, nothing. Labels are measured as the live
// canvas lays them out, with the style's renderer in the theme's fonts, and
// only for the shapes found near the point.
//
// The title, pin label and stub tests are also asked on their own by the
// renaming and pin tools. Hidden titles and type labels keep their boxes;
// only a hidden tag has none.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "doc/id.hpp"
#include "doc/values.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/style.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::editor::widget {

// The part of a pin under the point.
enum class PinPartKind : std::uint8_t {
  // The name label beside the pin's row, inside the shape.
  Name,
  // The type label one line below the name.
  Type,
  // The tag outside the shape, above the stub.
  Tag,
  // The short stroke outside the shape that wires attach to.
  Stub,
};

namespace hit_target {
// A block's or an area's title label.
struct Title {
  model::ShapeId shape;
  friend constexpr bool operator==(const Title&, const Title&) = default;
};
struct BlockType {
  doc::BlockId block;
  friend constexpr bool operator==(const BlockType&, const BlockType&) = default;
};
// A pin of the opened block, shown as its own shape.
struct Port {
  doc::PinId pin;
  friend constexpr bool operator==(const Port&, const Port&) = default;
};
// `row` is the pin's slot offset × 45 (canvas units), `side` its own side.
struct PinPart {
  PinPartKind part = PinPartKind::Name;
  doc::PinId pin;
  float row = 0.0f;
  doc::PinSide side = doc::PinSide::West;
  friend constexpr bool operator==(const PinPart&, const PinPart&) = default;
};
struct RouteLabel {
  doc::RouteId route;
  doc::RouteLabelId label;
  friend constexpr bool operator==(const RouteLabel&, const RouteLabel&) = default;
};
struct Route {
  doc::RouteId route;
  friend constexpr bool operator==(const Route&, const Route&) = default;
};
struct Shape {
  model::ShapeId shape;
  friend constexpr bool operator==(const Shape&, const Shape&) = default;
};
struct Nothing {
  friend constexpr bool operator==(const Nothing&, const Nothing&) = default;
};
}  // namespace hit_target

struct HitTarget {
  // The eight cases in their fixed order.
  using Case = std::variant<hit_target::Title, hit_target::BlockType, hit_target::Port, hit_target::PinPart,
                            hit_target::RouteLabel, hit_target::Route, hit_target::Shape, hit_target::Nothing>;
  Case value;

  friend constexpr bool operator==(const HitTarget&, const HitTarget&) = default;
};

// Title(Block(b3)), PinPart { part: Stub, pin: p9, row: 45.0, side: East },
// Nothing, …: for test failures and logs.
std::string debug_string(const HitTarget& target);

// The pin a pin-part test found: its id, its slot offset × 45 and its side.
struct PinPartHit {
  doc::PinId pin;
  float row = 0.0f;
  doc::PinSide side = doc::PinSide::West;
  friend constexpr bool operator==(const PinPartHit&, const PinPartHit&) = default;
};

// Which label of a pin `pin_part_at_pos` tests.
enum class PinLabel : std::uint8_t { Name, Tag };

// The first match of the fixed order above; Nothing for a point that is not
// a number.
HitTarget resolve_at_pos(const drawing::DrawingView& drawing, const model::Style& style, geom::Pos2 p);

// The block or area whose title box holds the point: every area first (by
// id), then the hit candidates topmost first. A title box is the title's
// text width plus 10 (at least 20) by 15, grown by 4 on every side.
std::optional<model::ShapeId> title_at_pos(const drawing::DrawingView& drawing, const model::Style& style, geom::Pos2 p);

// The first pin, over the hit candidates and each shape's pins, whose name
// label (or tag) box, grown by 4, holds the point. A pin with a hidden tag
// has no tag box.
std::optional<PinPartHit> pin_part_at_pos(const drawing::DrawingView& drawing, const model::Style& style, geom::Pos2 p, PinLabel label);

// The first pin, over the shapes topmost first, whose stub spans the point's
// x and whose row lies within 5 of its y.
std::optional<PinPartHit> pin_stub_at_pos(const drawing::DrawingView& drawing, geom::Pos2 p);

}  // namespace tavrendol::editor::widget
