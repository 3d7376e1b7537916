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

#include <functional>
#include <optional>
#include <string_view>

#include "doc/id.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/model/render_mode.hpp"
#include "editor/model/shape_ref.hpp"
#include "editor/model/style.hpp"
#include "editor/render/route.hpp"
#include "editor/widget/hatching.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::widget {

inline constexpr std::string_view SCENE_TARGET = "tavrendol_editor::widget::scene";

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

}  // namespace tavrendol::editor::widget
