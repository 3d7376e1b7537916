#pragma once
// The scene painter: paints the current scope of a drawing through any
// renderer in a fixed order of passes (images, areas, block bodies, icons,
// block pins, ports, routes, text boxes, conflict hatching), one pass per
// kind of thing on the canvas. The live canvas, the bounds measurer and the
// SVG writer all paint through it; only a renderer with a viewport (the live
// canvas) culls, through the drawing's spatial index.
//
// Callers customise a paint with hooks: how each shape and each route is
// drawn, replacements for the block-bodies, block-pins and routes passes, an
// overlay drawn after everything, and one emphasised route whose labels may
// be left out. A value of DrawingPasses lives for one paint: built, given its
// hooks, consumed by draw().
//
//   auto passes = DrawingPasses(drawing).shape_mode(hook).overlay(draw_guides);
//   passes.emphasised_route = EmphasisedRoute{route, label_filter::NoLabels{}};
//   std::move(passes).draw(style);

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "doc/id.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/render_mode.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/model/style.hpp"
#include "editor/render/route.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::widget {

inline constexpr std::string_view SCENE_TARGET = "tavrendol_editor::widget::scene";

// Between the diagonals of a conflict's hatching, along x; their stroke.
inline constexpr float HATCH_STEP = 7.5f;
inline constexpr float HATCH_WIDTH = 1.5f;
// The most diagonals one conflict is hatched with. A conflict wider and
// taller than that many steps (7 680 units across and down together) gets
// its diagonals spread further apart instead: a document of a few bytes may
// lay blocks a million units wide over one another, and where no viewport
// clips (measuring, export) every diagonal is drawn.
inline constexpr std::size_t HATCH_MOST = 1024;

// Asked once for every shape the default passes draw.
using ShapeHook = std::move_only_function<model::RenderMode(model::ShapeId)>;
// Asked once for every route the default routes pass draws.
using RouteHook = std::move_only_function<render::RouteMode(doc::RouteId)>;
// Run at most once, in place of a pass or after the last one.
using PassHook = std::move_only_function<void(const model::Style&)>;

// The route whose labels the routes pass filters; every other route shows
// all of its labels.
struct EmphasisedRoute {
  doc::RouteId route;
  render::LabelFilter labels;
};

class DrawingPasses {
 public:
  // The plain scene: every shape Normal, every route Normal, no pass
  // replaced, no overlay, no emphasised route. The drawing must outlive the
  // value.
  explicit DrawingPasses(const drawing::DrawingView& drawing);

  DrawingPasses(DrawingPasses&&) noexcept = default;
  DrawingPasses& operator=(DrawingPasses&&) noexcept = default;
  DrawingPasses(const DrawingPasses&) = delete;
  DrawingPasses& operator=(const DrawingPasses&) = delete;
  ~DrawingPasses() = default;

  // Each installs its hook, dropping an earlier one of the same slot first.
  DrawingPasses shape_mode(ShapeHook hook) &&;
  DrawingPasses route_mode(RouteHook hook) &&;
  DrawingPasses blocks(PassHook hook) &&;
  DrawingPasses pins(PassHook hook) &&;
  // With a routes replacement the route hook and the emphasised route have
  // no effect.
  DrawingPasses routes(PassHook hook) &&;
  DrawingPasses overlay(PassHook hook) &&;

  // Paints the scope into the style and drops every hook.
  void draw(const model::Style& style) &&;

  std::optional<EmphasisedRoute> emphasised_route;

 private:
  const drawing::DrawingView* drawing_;
  ShapeHook shape_mode_;
  RouteHook route_mode_;
  PassHook blocks_;
  PassHook pins_;
  PassHook routes_;
  PassHook overlay_;
};

// Hatches one conflict rectangle (origin, width w, height h): parallel
// diagonals, rising x with rising y, 7.5 apart along x and clipped to the
// rectangle, stroked 1.5 wide in StandingConflict; at most `most` of them,
// further apart when the rectangle is too large for that. Nothing unless
// w > 0 and h > 0. With a clip rectangle, diagonals that cannot reach it are
// passed over; the others are drawn whole. A renderer that only measures
// gets the first and the last diagonal, which bound all the others.
void hatch(const model::Style& style, geom::Pos2 origin, float w, float h, const std::optional<geom::Rect>& clip = {},
           std::size_t most = HATCH_MOST);

// The distance along x between the diagonals of a w × h conflict hatched
// with at most `most` of them: 7.5, or more for a large one.
float hatch_step(float w, float h, std::size_t most = HATCH_MOST);

}  // namespace tavrendol::editor::widget
