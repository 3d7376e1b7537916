/*
 * Runs one shell frame over the session. kernel folds the event batch into an interaction, takes
 * the undo state and head revision as they stand, applies a pending fit, then has canvas_frame run
 * the active tool inside one gesture while the canvas is recorded. Once the recording is finished,
 * the acts' actions and then the tool's transition are dispatched, history is recorded against the
 * earlier state, and the View is filled from the session. frame_recording and to_screen use the
 * same camera mapping (screen = world × zoom + canvas origin + pan), in opposite directions.
 * content_bounds measures the scene through an Extent instead of drawing it, and the diagnostics
 * helpers draw router marks in the DebugMark role.
 */
#include "kernel/frame.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>
#include <variant>

#include "base/log.hpp"
#include "base/overloaded.hpp"
#include "editor/widget/foreground.hpp"
#include "editor/widget/healing.hpp"
#include "editor/widget/scene.hpp"
#include "editor/widget/spatial.hpp"
#include "kernel/dispatch.hpp"
#include "kernel/observe.hpp"
#include "paint/edit.hpp"
#include "paint/extent.hpp"
#include "paint/theme.hpp"
#include "tools/selection_bounds.hpp"
#include "tools/spotlight.hpp"
#include "tools/tool_frame.hpp"

namespace tavrendol::kernel {

using base::Level;
using editor::model::Style;
using editor::drawing::Drawing;
using editor::drawing::DrawingView;
using paint::Fill;
using paint::Stroke;
using paint::Role;

namespace {

// The room a frame's recording takes up front, given what the last frame
// drew: an eighth more and a little.
std::size_t with_headroom(std::size_t drawn) noexcept { return drawn + drawn / 8 + 256; }

// The side of the square that marks where a route was picked.
constexpr float ROUTE_MARK_SIDE = 15.0f;
// How far the diagnostics outline stands off a raised shape.
constexpr float RAISED_MARGIN = 9.0f;

// Maps a world rectangle to screen pixels by scaling by the zoom, then shifting by the canvas
// origin plus the pan. With zoom 2, origin (100, 50) and pan (10, 0), world (5, 5) lands at (120,
// 60); frame_recording applies the inverse of this to the pointer.
geom::Rect to_screen(const kernel::Session& session, const geom::Rect& world) {
  const paint::Vantage& v = session.camera.current;
  const geom::Pos2 o = session.camera.canvas_origin();
  const float dx = o.x + v.pan.x;
  const float dy = o.y + v.pan.y;
  return geom::Rect{{world.min.x * v.zoom + dx, world.min.y * v.zoom + dy},
                    {world.max.x * v.zoom + dx, world.max.y * v.zoom + dy}};
}

// A stroke of the given width in the style's colour for the role, keeping that colour's opacity.
Stroke stroke_in(const Style& style, Role role, float width) {
  const Fill c = style.color(role);
  return Stroke{width, c.opacity, c.base};
}

// The outline only: no fill, square corners.
void outline(const Style& style, const geom::Rect& r, float width) {
  style.renderer.rect(r, 0.0f, Fill{std::nullopt, 0.0f}, stroke_in(style, Role::DebugMark, width));
}

// What the router diagnostics show over the canvas: the raised shapes of
// the selection, the courses they disturb and the lattice healing them
// would build.
void diagnostics_overlay(const kernel::Session& session, const DrawingView& drawing, const Style& style) {
  // Shapes come only from a selection that holds shapes; with none, the list stays empty and
  // raising still runs over it.
  std::vector<editor::model::ShapeId> shapes;
  if (std::optional<editor::model::Deletable> selected = session.tool.selection()) {
    if (std::optional<std::vector<editor::model::ShapeId>> held = selected->shapes()) shapes = std::move(*held);
  }
  const auto foreground = editor::widget::Foreground::raising(shapes, drawing);
  // Each raised shape gets an outline RAISED_MARGIN wider on every side; a shape the drawing no
  // longer finds is skipped.
  for (const editor::model::ShapeId id : foreground.raised) {
    const std::optional<editor::model::ShapeRef> shape = drawing.shape(id);
    if (!shape) continue;
    const geom::Rect r = shape->gui_rect();
    outline(style,
            geom::Rect{{r.min.x - RAISED_MARGIN, r.min.y - RAISED_MARGIN},
                       {r.max.x + RAISED_MARGIN, r.max.y + RAISED_MARGIN}},
            1.5f);
  }
  const Stroke course = stroke_in(style, Role::DebugMark, 3.0f);
  // Each disturbed route is traced as consecutive segments between its points: a route without
  // geometry is skipped, and one with fewer than two points draws nothing.
  for (const doc::RouteId route : foreground.disturbed) {
    const auto geometry = drawing.route_geometry(route);
    if (!geometry) continue;
    const std::vector<geom::Pos2> points = geometry->points();
    for (std::size_t i = 1; i < points.size(); ++i) style.renderer.line_segment(points[i - 1], points[i], course);
  }
  // The healing bound's second member holds router marks and its first a rectangle; the marks are
  // drawn first, so the outline lies over them.
  if (auto bound = editor::widget::healing_bound(drawing, foreground)) {
    draw_debug_marks(style, bound->second);
    outline(style, bound->first, 1.5f);
  }
}

// A route edit with a mark yields a ROUTE_MARK_SIDE square centred on that mark and takes
// precedence over any selection. Otherwise the result is the selection's world bounds, or none
// when nothing is selected.
std::optional<geom::Rect> selection_world_rect(const kernel::Session& session, const DrawingView& drawing,
                                               const Style& style) {
  if (const auto* edit = std::get_if<tools::route::EditRoute>(&session.tool.value)) {
    if (const std::optional<geom::Pos2> mark = edit->mark()) {
      const float h = ROUTE_MARK_SIDE / 2.0f;
      return geom::Rect{{mark->x - h, mark->y - h}, {mark->x + h, mark->y + h}};
    }
  }
  const std::optional<editor::model::Deletable> selected = session.tool.selection();
  if (!selected) return std::nullopt;
  return tools::selection_world_bounds(*selected, drawing, style);
}

}  // namespace

// The pointer is taken from screen pixels back to world units by undoing to_screen: with origin
// (100, 50), pan (10, 0) and zoom 2, a pointer at (120, 60) becomes (5, 5).
paint::Recording frame_recording(const Session& session, paint::TextLayout& text) {
  const Camera& cam = session.camera;
  std::optional<geom::Pos2> pointer;
  if (session.pointer) {
    const geom::Pos2 o = cam.canvas_origin();
    const float zoom = cam.current.zoom;
    pointer = geom::Pos2{(session.pointer->x - o.x - cam.current.pan.x) / zoom,
                         (session.pointer->y - o.y - cam.current.pan.y) / zoom};
  }
  // The recording takes the camera's current vantage here, which is why kernel applies a pending
  // fit before calling this.
  return paint::Recording(text, cam.current, cam.canvas, session.palette(), session.clock,
                                  session.animations, pointer);
}

Framed canvas_frame(Session& session, const paint::Interaction& interaction,
                    paint::Recording& recording) {
  // Opens the frame's one gesture, labelled with the tool's verb; the drawing below is made over
  // session.gesture, and end_gesture closes it at the end.
  session.begin_gesture(session.tool.verb());

  using paint::PointerKind;
  // Hover and click positions are stored on the session before the tool runs.
  if (interaction.kind == PointerKind::Hover) session.last_hover = interaction.pos();
  if (interaction.kind == PointerKind::Click) session.last_click = interaction.pos();

  Framed framed;
  {
    const doc::Document& document = session.on_view();
    // The spatial index is obtained from session.spatial for this index, document, scope path and
    // presentation.
    const editor::widget::SpatialIndex& spatial =
        session.spatial.get(session.index, document, session.path.ids, session.presentation);
    Drawing drawing = Drawing::make_indexed(document, session.index, session.path.ids, spatial,
                                            session.presentation, session.gesture);
    // Routes and scene lists the drawing works out are kept in the session, where later frames and
    // exports read them.
    drawing.keep_routes_in(session.drawn_routes);
    drawing.keep_lists_in(session.drawn_lists);
    const Style style{session.theme, recording, 1.0f};
    // The ring of a walked change lies under what the tool draws.
    session.spotlight.ring(session.path.scope(), tools::FrameStyle{session.theme, recording, 1.0f});

    {
      base::Span span(Level::Info, FRAME_TARGET, "tool_widget");
      drawing.refresh_text_extents(style);
      // The tool is offered the interaction filtered through tools::offered_gestures according to
      // the gesture's read_only flag, not the raw interaction.
      const paint::Interaction offered =
          tools::offered_gestures(interaction, session.gesture.read_only);
      framed.transition =
          tools::run_frame(session.tool, tools::Frame{drawing, offered, recording, style});
    }

    // When the tool answers a cancel with no transition of its own, any tool other than the select
    // tool is replaced by the select tool; the select tool itself stays.
    if (!framed.transition && interaction.cancel && !std::holds_alternative<tools::select::SelectTool>(session.tool.value))
      framed.transition = tools::Transition{tools::select::SelectTool{}};

    if (session.router_diagnostics) diagnostics_overlay(session, drawing, style);

    // The selection rectangle is worked out in world units and handed back in screen pixels for
    // the overlay.
    if (std::optional<geom::Rect> world = selection_world_rect(session, drawing, style))
      framed.selection_rect = to_screen(session, *world);
  }
  // The inner block has already ended, so the drawing made over the gesture is gone before the
  // gesture closes.
  session.end_gesture();
  return framed;
}

// Builds the same drawing as canvas_frame, but opens no gesture and runs no tool, and draws its
// plain passes into an Extent that only gathers bounds.
std::optional<geom::Rect> content_bounds(Session& session, paint::Recording& recording) {
  const doc::Document& document = session.on_view();
  const editor::widget::SpatialIndex& spatial =
      session.spatial.get(session.index, document, session.path.ids, session.presentation);
  Drawing drawing = Drawing::make_indexed(document, session.index, session.path.ids, spatial,
                                          session.presentation, session.gesture);
  // Measured as the frame that follows will draw: the crossings and
  // polylines found here are the ones it asks for once the content fits,
  // where the view then shows the whole scope; where it cannot, an export,
  // which draws every course, asks for them instead.
  drawing.keep_routes_in(session.drawn_routes);
  drawing.keep_lists_in(session.drawn_lists);
  paint::Extent extent(recording);
  editor::widget::DrawingPasses(drawing).draw(Style{session.theme, extent, 1.0f});
  return extent.bounds().rect();
}

// Lines use a 0.5 stroke, dots a fill with a zero-width stroke, and numbers a 6-unit canvas font
// centred on their point.
void draw_debug_marks(const Style& style, std::span<const router::RouterDebugMark> marks) {
  const Fill fill = style.color(Role::DebugMark);
  const Stroke thin{0.5f, fill.opacity, fill.base};
  const Stroke none{0.0f, 0.0f, std::nullopt};
  const paint::Font font = paint::Font::canvas(6.0f);
  const paint::Anchor centred{paint::HAlign::Centre, paint::VAlign::Middle};
  for (const router::RouterDebugMark& mark : marks) {
    std::visit(base::Overloaded{
                   [&](const router::debug_mark::Line& m) { style.renderer.line_segment(m.from, m.to, thin); },
                   [&](const router::debug_mark::Dot& m) { style.renderer.circle(m.centre, m.radius, fill, none); },
                   [&](const router::debug_mark::Number& m) {
                     // Shortest text that reads back as the same float.
                     char buf[32];
                     // The 32-byte buffer holds any float written this way; end marks where the
                     // text stops, since no terminator is written.
                     const auto end = std::to_chars(buf, buf + sizeof buf, m.value).ptr;
                     style.renderer.text(m.at, centred, std::string_view(buf, end), font, fill);
                   },
               },
               mark);
  }
}

View kernel(Session& session, std::vector<Event> events, paint::TextLayout& text) {
  // Folds the batch into the session and yields the interaction the tool reacts to; the events
  // themselves are kept for the acts further down.
  const paint::Interaction interaction = observe(session, events);
  session.account_for_rename();

  // The state and head revision before anything changes: record_history compares against the
  // state, and the head revision decides the repaint and the landed note.
  std::optional<tools::history::State> before;
  std::uint64_t head_before = 0;
  {
    base::Span span(Level::Info, TARGET, "state");
    before = session.state();
    head_before = session.head().rev().value;
  }
  // Commands are worked out before the frame because the acts resolve command keys through them,
  // and again after dispatch because the state they depend on may have moved.
  std::optional<tools::CommandSet> commands;
  {
    base::Span span(Level::Info, TARGET, "commands");
    commands = session.available_commands(session.scope_unlocked());
  }

  // The exchange reads and clears the flag in one step, so a fit runs once per request; it
  // measures with a recording of its own and moves the camera before the frame's recording takes
  // it.
  if (std::exchange(session.fit_pending, false)) {
    paint::Recording measuring = frame_recording(session, text);
    if (std::optional<geom::Rect> bounds = content_bounds(session, measuring)) session.fit_content(*bounds);
  }

  paint::Recording recording = frame_recording(session, text);
  // With some room past what the last frame drew: a frame that draws a few
  // more (a target under the pointer, a preview, a new wire) would otherwise
  // move the whole list to a bigger array halfway through.
  recording.reserve(with_headroom(session.drawn_ops), with_headroom(session.drawn_points));
  Framed framed;
  {
    base::Span span(Level::Info, TARGET, "canvas_frame");
    framed = canvas_frame(session, interaction, recording);
  }

  paint::Frame frame = std::move(recording).finish();
  // These counts size the next frame's reservation: 800 ops now reserve 800 + 100 + 256 = 1156
  // next time.
  session.drawn_ops = frame.ops.size();
  session.drawn_points = frame.points.size();
  session.hand_out_assets(std::move(frame.images));
  session.asked_repaint(frame.repaint);

  View view;
  // A frame without an edit field clears the session's field, so a later text answer for it is
  // dropped.
  if (!frame.edit) {
    session.edit_field = std::nullopt;
  } else {
    session.edit_field = frame.edit->key;
    const paint::EditField field = paint::EditField::of(*frame.edit, to_screen(session, frame.edit->rect));
    // Ops the edit field covers are removed from the frame's ops, and the field goes to the view
    // in screen pixels.
    std::erase_if(frame.ops, [&](const paint::DrawOp& op) { return field.covers(op); });
    view.edit_field = field;
  }

  bool dispatched = false;
  std::vector<tools::Effect> effects;
  // Act effects are collected in order, while each act action is dispatched as soon as it comes,
  // all before the tool's own transition.
  for (tools::Act& act : acts(std::move(events), *commands)) {
    if (tools::Effect* effect = std::get_if<tools::Effect>(&act.value)) {
      effects.push_back(std::move(*effect));
      continue;
    }
    base::Span span(Level::Info, TARGET, "dispatch");
    dispatch(session, tools::Transition{std::move(std::get<tools::Action>(act.value))}, text);
    dispatched = true;
  }
  const bool transitioned = framed.transition.has_value();
  if (framed.transition) dispatch(session, std::move(*framed.transition), text);
  // An owed rename is appended after the act effects.
  if (std::optional<tools::Effect> rename = session.owed_rename()) effects.push_back(std::move(*rename));

  // Any transition, dispatched action or move of the head asks for an immediate repaint.
  if (transitioned || dispatched || session.head().rev().value != head_before)
    session.asked_repaint(Duration::zero());

  {
    base::Span span(Level::Info, TARGET, "record_history");
    // History is recorded once, after every dispatch in this frame, against the state taken before
    // any of them.
    session.record_history(*before, session.clock.instant);
  }
  {
    base::Span span(Level::Info, TARGET, "commands");
    commands = session.available_commands(session.scope_unlocked());
  }

  {
    base::Span span(Level::Info, TARGET, "view");
    view.history_rows = session.history_rows();
    {
      base::Span nav(Level::Info, TARGET, "nav_tree");
      view.nav_tree = session.nav_tree();
    }
    view.ground = session.ground();
    view.read_only = session.read_only();
    view.selection_count = session.selection_count();
    view.tool = session.displayed_tool();
    view.top_bar = session.top_bar(view.history_rows);
    view.reading = session.reading();
    view.overlay = session.overlay(framed.selection_rect, *commands);
    view.notices = session.notice_list();
    view.landed = session.landed_note(head_before);
    view.title = session.window_title();
  }

  view.commands = std::move(*commands);
  view.ops = std::move(frame.ops);
  view.points = std::move(frame.points);
  // The handoffs and the repaint request are taken out of the session, which leaves them empty for
  // the next frame.
  view.handoffs = std::exchange(session.handoffs, {});
  view.effects = std::move(effects);
  view.repaint = std::exchange(session.repaint, std::nullopt);
  view.canvas = session.camera.canvas;
  view.selection_rect = framed.selection_rect;
  view.camera = session.camera.current;
  view.frame_rate = session.frame_rate;
  view.pointer_hint = frame.pointer_hint;
  return view;
}

}  // namespace tavrendol::kernel
