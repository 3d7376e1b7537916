#pragma once
// Selecting several shapes: the rubber band (marquee) that makes a
// selection, the selection itself with its frame, and dragging the whole
// group. The tool is in one of three phases:
// - Marquee: the band is being dragged from `start` to `current`, over a
//   selection held from before (empty unless the band was started with the
//   extend flag);
// - Selected: the shapes are selected; clicks and drags decide what next;
// - Moving: the group is dragged; `offset` is the raw pointer motion since
//   the drag started, snapped to the grid only where it is drawn or authored.

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "geom/pos2.hpp"
#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::select {

namespace multi_select {

struct Marquee {
  std::vector<ShapeId> held;
  geom::Pos2 start;
  geom::Pos2 current;
};
struct Selected {
  std::vector<ShapeId> shapes;
};
struct Moving {
  std::vector<ShapeId> shapes;
  geom::Vec2 offset;
};

}  // namespace multi_select

struct MultiSelect {
  using Phase = std::variant<multi_select::Selected, multi_select::Marquee, multi_select::Moving>;
  // An empty selection until a maker says otherwise.
  Phase phase;

  // The selected state holding these shapes, in this order.
  static MultiSelect selecting(std::vector<ShapeId> shapes) {
    return MultiSelect{multi_select::Selected{std::move(shapes)}};
  }
  // A band started at `at` (both corners there) over the selection `held`.
  static MultiSelect marquee(std::vector<ShapeId> held, geom::Pos2 at) {
    return MultiSelect{multi_select::Marquee{std::move(held), at, at}};
  }
  // The group drag of `shapes`, offset (0, 0).
  static MultiSelect moving(std::vector<ShapeId> shapes) {
    return MultiSelect{multi_select::Moving{std::move(shapes), geom::Vec2{0.0f, 0.0f}}};
  }
};
std::optional<Transition> widget(MultiSelect& tool, const Frame& frame);
void preview(MultiSelect& tool, const Frame& frame);
// The selected shapes while selected; none while the band or the drag runs.
std::optional<Deletable> selection(const MultiSelect& tool);

}  // namespace tavrendol::tools::select
