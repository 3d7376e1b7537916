/*
 * Finds the pin anchor near the pointer, draws it as a target, and acts as the gate through which
 * a click or drag start on an anchor becomes the route tool. nearest_anchor_target scans the
 * candidates near the point and keeps the strictly nearest one; target_at narrows that result to a
 * reach. widget first tests the interaction's position for a start, then, while the pointer is in
 * the world, either claims a press held over an anchor or draws the nearest anchor's animated
 * target. anim_key keys the animation by pin, so each pin's target opens and closes on its own.
 */
#include "tools/route/route_start.hpp"
#include "tools/route/marks.hpp"

#include <cmath>

#include "base/log.hpp"
#include "paint/canvas.hpp"
#include "paint/theme.hpp"

namespace tavrendol::tools::route {

using editor::drawing::Drawing;

using editor::drawing::DrawingView;
using editor::widget::AnchorTarget;
using paint::Fill;
using paint::Stroke;
using paint::Role;

namespace {

void disc(const Frame& frame, geom::Pos2 at) {
  frame.style.renderer.circle(at, TARGET_RADIUS, frame.style.color(Role::RouteStartTarget), NO_STROKE);
}

}  // namespace

std::optional<AnchorTarget> nearest_anchor_target(const DrawingView& drawing, std::optional<doc::PinId> excluded,
                                                  geom::Pos2 point) {
  std::optional<AnchorTarget> best;
  // Starting from the search radius rather than infinity means only anchors strictly inside it can
  // win, and the strict comparison below keeps the earlier of two equally near anchors.
  float best_distance = ANCHOR_SEARCH_RADIUS;
  for (const AnchorTarget& target : editor::widget::anchor_targets_near(drawing, point, ANCHOR_SEARCH_RADIUS)) {
    if (excluded && target.pin == *excluded) continue;
    const float d = distance(target.anchor, point);
    if (d < best_distance) {
      best = target;
      best_distance = d;
    }
  }
  return best;
}

std::optional<AnchorTarget> target_at(const DrawingView& drawing, geom::Pos2 point, float reach) {
  std::optional<AnchorTarget> target = nearest_anchor_target(drawing, std::nullopt, point);
  // The nearest anchor is the only one tested, so when it lies at or beyond `reach` no other
  // anchor can be within it, and dropping it gives none.
  if (target && !(distance(target->anchor, point) < reach)) target.reset();
  return target;
}

std::uint64_t anim_key(doc::PinId pin) { return paint::hash_of("route_start_target", pin.value); }

void draw_anchor_target(doc::PinId pin, bool animated, const Frame& frame, geom::Pos2 target,
                        std::optional<geom::Pos2> pointer) {
  if (!animated) {
    disc(frame, target);
    return;
  }
  const float d = pointer ? distance(target, *pointer) : INFINITY;
  const paint::Animated t =
      frame.recording.animate(anim_key(pin), ANCHOR_ANIMATION, d < OPEN_DISTANCE ? 1.0f : 0.0f);
  // While the value is still moving, an immediate repaint keeps the animation advancing in frames
  // that bring no input.
  if (t.moving) frame.recording.request_repaint(paint::Duration::zero());
  const Fill colour = frame.style.color(Role::RouteStartTarget);
  // For values strictly between 0 and 1, both the fading dot and the growing ring are drawn.
  if (t.value < 1.0f) {
    Fill faded = colour;
    faded.opacity *= 1.0f - t.value;
    frame.style.renderer.circle(target, ANCHOR_DOT_RADIUS, faded, NO_STROKE);
  }
  if (t.value > 0.0f) {
    // The ring grows from 0.49 of TARGET_RADIUS to all of it; at t = 0.5 it is (0.255 + 0.49) ×
    // 4.5 ≈ 3.35.
    const float radius = (0.51f * t.value + 0.49f) * TARGET_RADIUS;
    frame.style.renderer.circle(target, radius, Fill{std::nullopt, 0.0f},
                                Stroke{RING_WIDTH, colour.opacity, colour.base});
  }
}

Outcome widget(const Frame& frame) {
  base::Span span(base::Level::Info, TARGET, "route_start");
  // On a read-only drawing no target is drawn and nothing is claimed, so the calling tool handles
  // every interaction.
  if (frame.drawing.read_only()) return {};
  const paint::Interaction& in = frame.interaction;
  if (in.kind == paint::PointerKind::Click || in.kind == paint::PointerKind::DragStart) {
    if (std::optional<AnchorTarget> target = target_at(frame.drawing, in.pos(), REACH))
      return Outcome{true, Transition{start_route(*target)}};
  }
  const std::optional<geom::Pos2> pointer = frame.recording.pointer_world();
  if (pointer) {
    // A press held within REACH of an anchor is claimed with no transition, and only that anchor's
    // still disc is drawn. A press elsewhere falls through, and no target is drawn.
    if (in.press) {
      if (std::optional<AnchorTarget> target = target_at(frame.drawing, *in.press, REACH)) {
        disc(frame, target->anchor);
        return Outcome{true, std::nullopt};
      }
    } else if (std::optional<AnchorTarget> target = nearest_anchor_target(frame.drawing, std::nullopt, *pointer)) {
      draw_anchor_target(target->pin, true, frame, target->anchor, pointer);
    }
  }
  return {};
}

Tool start_route(const AnchorTarget& from) { return Tool{route::RouteTool::starting_at(from.pin, from.anchor)}; }

}  // namespace tavrendol::tools::route
