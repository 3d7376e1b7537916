/*
 * Folds one frame's event batch into the session and picks out the acts it asks for. `observe`
 * walks the batch once: it collects pointer samples and wheels, ORs the modifier flags, and
 * applies text, tick, canvas and inset events at once. It then moves the camera by each wheel in
 * turn and hands the samples to the session's resolver. `acts` is a separate pass over the same
 * kind of batch and consumes only action events and command keys, which `observe` skips.
 */
#include "kernel/observe.hpp"

#include <utility>

#include "base/overloaded.hpp"

namespace tavrendol::kernel {

paint::Interaction observe(Session& session, const std::vector<Event>& events) {
  std::vector<Sample> samples;
  std::vector<event::Wheel> wheels;
  event::Modifiers flags;
  Camera& cam = session.camera;
  for (const Event& e : events) {
    std::visit(base::Overloaded{
                   [&](const event::Pointer& p) { samples.push_back(p); },
                   [&](const event::Modifiers& m) {
                     flags.cancel = flags.cancel || m.cancel;
                     flags.delete_ = flags.delete_ || m.delete_;
                     flags.extend = flags.extend || m.extend;
                   },
                   [&](const event::Text& t) { session.text(t); },
                   [](const event::Action&) {},
                   [](const event::Command&) {},
                   [&](const event::Tick& t) { session.ticks(t); },
                   [&](const event::Canvas& c) { cam.canvas = c.rect; },
                   [&](const event::Inset& i) { cam.inset = i.rect; },
                   [&](const event::Wheel& w) { wheels.push_back(w); },
               },
               e.value);
  }
  // Wheels are applied after the loop. A zoom wheel passes (b, c) as the point and a as the
  // amount; any other wheel pans by (a, b).
  for (const event::Wheel& w : wheels) {
    if (w.kind == event::WHEEL_ZOOM) {
      cam.current = cam.current.zoomed_about(cam.canvas_origin(), geom::Pos2{w.b, w.c}, w.a);
    } else {
      cam.current.pan.x += w.a;
      cam.current.pan.y += w.b;
    }
    // The user moved the camera: no animation takes it back, and the undo
    // history names the change "the camera move".
    cam.animating = false;
    cam.move_noted = false;
  }
  // The resolver gets the camera after this batch's wheels, so world positions of these samples
  // already reflect a zoom from the same batch.
  paint::Interaction interaction = session.resolver.resolve(
      Input{samples, flags.cancel, flags.delete_, flags.extend}, session.clock.instant, cam.current,
      cam.canvas_origin());
  session.pointer = session.resolver.pointer;
  // std::exchange leaves pending_text empty, which is how an answer reaches only this frame's
  // interaction.
  interaction.text = std::exchange(session.pending_text, std::nullopt);
  return interaction;
}

// Events are taken by value so that action payloads can be moved out rather than copied.
std::vector<tools::Act> acts(std::vector<Event> events, tools::CommandSet& commands) {
  std::vector<tools::Act> out;
  for (Event& e : events) {
    if (auto* action = std::get_if<event::Action>(&e.value)) {
      out.emplace_back(std::move(action->action));
    } else if (const auto* command = std::get_if<event::Command>(&e.value)) {
      // A key that has no act on offer yields nothing.
      if (std::optional<tools::Act> act = commands.take(command->key)) out.push_back(std::move(*act));
    }
  }
  return out;
}

}  // namespace tavrendol::kernel
