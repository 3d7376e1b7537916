#pragma once
// The working set of one frame or one gesture: the shapes raised above the
// rest (being dragged, resized or edited) and the routes they disturb.
// Only those routes need re-routing and redrawing; everything else stays as
// it was. A route is disturbed when one of its pins sits on a raised shape,
// or when its cached course crosses a raised shape's lattice rectangle or
// runs alongside one of its sides within six lattice steps (90 canvas units).
//
// The lattice rectangle of a shape is its canvas rectangle divided by 15,
// rounded and saturated corner value by corner value, in the order x0, y0,
// x1, y1, without reordering.
//
// Missing shapes, routes, pins and courses are skipped: nothing here fails.

#include <cstdint>
#include <optional>
#include <set>
#include <span>

#include "doc/id.hpp"
#include "doc/ops.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/deletable.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::widget {

inline constexpr std::string_view FOREGROUND_TARGET = "tavrendol_editor::widget::foreground";

// How near a course may run alongside a raised shape's side, in lattice
// steps, and still count as disturbed.
inline constexpr std::int32_t NEAR_STEPS = 6;
// The same in canvas units: the margin of an extent.
inline constexpr float NEAR_CANVAS = 90.0f;
// The extent of a foreground in which nothing counts.
inline constexpr geom::Rect EMPTY_EXTENT{{-NEAR_CANVAS, -NEAR_CANVAS}, {NEAR_CANVAS, NEAR_CANVAS}};

struct Foreground {
  // Ordered by kind, then identifier.
  std::set<model::ShapeId> raised;
  std::set<doc::RouteId> disturbed;

  // Raises the shapes (order and repeats do not matter) and derives the
  // routes they disturb.
  static Foreground raising(std::span<const model::ShapeId> shapes, const drawing::DrawingView& drawing);

  // Completes a foreground: the scope routes anchored to a raised shape,
  // then those that a raised shape's lattice rectangle disturbs, join the
  // given routes.
  static Foreground derive(std::set<model::ShapeId> raised, std::set<doc::RouteId> disturbed,
                           const drawing::DrawingView& drawing);

  // What a gesture's operations touched: blocks and the shapes of existing
  // pins are raised, routes disturbed directly; then derived.
  static Foreground written(std::span<const doc::OpCodes> ops, const drawing::DrawingView& drawing);

  // Whether the route's from- or to-pin sits on a raised shape.
  bool anchored_to_a_raised_shape(doc::RouteId route, const drawing::DrawingView& drawing) const;

  // Adds the scope routes that the canvas rectangle disturbs.
  void also_disturbed_by(float x0, float y0, float x1, float y1, const drawing::DrawingView& drawing);

  // The canvas box of the raised shapes and the disturbed routes' courses,
  // grown by 90 on every side; (−90, −90) to (90, 90) when nothing counts.
  geom::Rect extent(const drawing::DrawingView& drawing) const;
  // The same, but none when nothing counts: no raised shape exists and no
  // disturbed route has a course, as before a gesture that made them.
  std::optional<geom::Rect> extent_if_any(const drawing::DrawingView& drawing) const;
};

}  // namespace tavrendol::editor::widget
