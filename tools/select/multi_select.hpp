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

#include "geom/grid_rect.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "tools/action.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::select {

namespace multi_select {

struct Marquee {
  std::vector<editor::model::ShapeId> held;
  geom::Pos2 start;
  geom::Pos2 current;
  friend bool operator==(const Marquee&, const Marquee&) = default;
};
struct Selected {
  std::vector<editor::model::ShapeId> shapes;
  friend bool operator==(const Selected&, const Selected&) = default;
};
struct Moving {
  std::vector<editor::model::ShapeId> shapes;
  geom::Vec2 offset;
  friend bool operator==(const Moving&, const Moving&) = default;
};

}  // namespace multi_select

struct MultiSelect {
  using Phase = std::variant<multi_select::Selected, multi_select::Marquee, multi_select::Moving>;
  // An empty selection until a maker says otherwise.
  Phase phase;

  // The selected state holding these shapes, in this order.
  static MultiSelect selecting(std::vector<editor::model::ShapeId> shapes) {
    return MultiSelect{multi_select::Selected{std::move(shapes)}};
  }
  // A band started at `at` (both corners there) over the selection `held`.
  static MultiSelect marquee(std::vector<editor::model::ShapeId> held, geom::Pos2 at) {
    return MultiSelect{multi_select::Marquee{std::move(held), at, at}};
  }
  // The group drag of `shapes`, offset (0, 0).
  static MultiSelect moving(std::vector<editor::model::ShapeId> shapes) {
    return MultiSelect{multi_select::Moving{std::move(shapes), geom::Vec2{0.0f, 0.0f}}};
  }
  friend bool operator==(const MultiSelect&, const MultiSelect&) = default;
};
// Grows the drag offset by the frame's motion and previews the wires the
// group disturbs at the grid-snapped offset; only while moving.
void preview(MultiSelect& tool, const Frame& frame);
std::optional<Transition> widget(MultiSelect& tool, const Frame& frame);
// The selected shapes while selected; none while the band or the drag runs.
std::optional<editor::model::Deletable> selection(const MultiSelect& tool);


// --- drawing and geometry shared with the move tools ---------------------------

// The frame around selected shapes: this far outside their bounds.
inline constexpr float FRAME_MARGIN = 22.5f;
inline constexpr float FRAME_RADIUS = 1.875f;
inline constexpr float FRAME_WIDTH = 1.0f;
// A refused move: diagonals this far apart along x, this wide, then the
// outline.
inline constexpr float REFUSED_HATCH_STEP = 7.5f;
inline constexpr float REFUSED_HATCH_WIDTH = 2.0f;
inline constexpr float REFUSED_OUTLINE_WIDTH = 1.5f;

// The rectangle between two corners given in any order.
geom::Rect band_of(geom::Pos2 a, geom::Pos2 b) noexcept;

// The shapes a band holds whole, borders included: the candidates in draw
// order, then the areas (the candidates never hold areas).
std::vector<editor::model::ShapeId> enclosed(const editor::drawing::DrawingView& drawing, const geom::Rect& band);

// The frame around the bounds of selected shapes.
void draw_selection_frame(const editor::model::Style& style, const geom::Rect& bounds);

// A rectangle where a move would overlap what stands there (grid units):
// hatched with rising diagonals clipped to it, then outlined, in the refused
// move's colour; a rectangle without width or height is only outlined.
void draw_refused_move(const editor::model::Style& style, const geom::GridRect& rect);

}  // namespace tavrendol::tools::select
