/*
 * Implements the resolver's per-frame step. `resolve` first replays the batch's samples in order.
 * This updates the press, click and pointer state kept across frames and remembers at most one
 * completed gesture, the last one that a release, leave or cancel finished. It then answers from
 * that state: a completed gesture wins, otherwise a held press becomes a drag start or a drag, and
 * anything else is a hover. `phase` links frames, because a release, leave or cancel produces a
 * drag end only after an earlier frame set it to 1.
 */
#include "kernel/pointer.hpp"

#include "tools/history/undoer.hpp"

namespace tavrendol::kernel {

using paint::PointerKind;

namespace {

using geom::Pos2;
using tools::history::since;

float squared_distance(Pos2 a, Pos2 b) noexcept {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// What the samples completed: the gesture and its screen point.
struct Completed {
  PointerKind kind = PointerKind::None;
  Pos2 point;
};

// A drag end at the last known pointer position; nothing when there is none.
Completed drag_end_at(const std::optional<Pos2>& last_pointer) noexcept {
  if (!last_pointer) return {};
  return {PointerKind::DragEnd, *last_pointer};
}

}  // namespace

paint::Interaction Resolver::resolve(const Input& input, Duration now, const paint::Vantage& view, Pos2 origin) {
  // For example, screen (110, 60) with origin (10, 10), pan (20, 0) and zoom 2 gives world (40,
  // 25).
  const auto world = [&](Pos2 screen) {
    return Pos2{(screen.x - origin.x - view.pan.x) / view.zoom, (screen.y - origin.y - view.pan.y) / view.zoom};
  };
  // The pointer at the frame's start is the base of the drag motion, so dx and dy cover the whole
  // batch.
  const std::optional<Pos2> pointer_at_start = pointer;
  Completed k;
  bool withheld = false;

  for (const Sample& sample : input.samples) {
    const Pos2 p{sample.x, sample.y};
    switch (static_cast<SampleKind>(sample.kind)) {
      case SampleKind::Move:
        pointer = last_pointer = p;
        left = false;
        // The comparison is on squared distances, so no square root is taken. `moved` only latches
        // true while a press is held.
        if (press_time && squared_distance(p, press_point) > DRAG_DISTANCE * DRAG_DISTANCE) moved = true;
        break;
      case SampleKind::Press:
        pointer = last_pointer = p;
        // A passive press moves the pointer but leaves any held press, and its phase, as they
        // were.
        if (sample.passive) break;
        press_time = now;
        press_point = p;
        moved = false;
        // A new press clears phase, including a cancelled phase 2.
        phase = 0;
        break;
      case SampleKind::Release: {
        pointer = last_pointer = p;
        if (sample.passive || !press_time) {
          if (!sample.passive) press_time.reset();
          break;
        }
        const Duration held = since(now, *press_time);
        press_time.reset();
        // A moved or long press is never a click, whatever its phase.
        if (moved || held > LONG_PRESS) {
          // A drag or long press that ended before any frame reported its
          // start yields nothing.
          k = phase == 1 ? Completed{PointerKind::DragEnd, p} : Completed{};
          break;
        }
        // For example, a release 250 ms after the last click and 4 px from it (16 < 36) is a
        // double click.
        const bool double_click = last_click_time && since(now, *last_click_time) < DOUBLE_CLICK_TIME &&
                                  squared_distance(p, last_click_point) < DOUBLE_CLICK_DISTANCE_SQUARED;
        k = {double_click ? PointerKind::DoubleClick : PointerKind::Click, p};
        // Every click, double or not, becomes the reference for the next one, so three quick
        // clicks give click, double click, double click.
        last_click_point = p;
        last_click_time = now;
        moved = false;
        break;
      }
      case SampleKind::Leave: {
        pointer.reset();
        left = true;
        const bool held = press_time.has_value();
        press_time.reset();
        // The drag end goes to the last seen point because `pointer` was just cleared.
        if (held && phase == 1) k = drag_end_at(last_pointer);
        break;
      }
      case SampleKind::Cancel:
        if (press_time) {
          if (phase == 1) k = drag_end_at(last_pointer);
          // Phase 2 keeps the rest of this press from reporting a drag start or a drag.
          phase = 2;
        }
        break;
      case SampleKind::Withhold:
        // A withhold affects the whole batch, wherever it sits among the samples.
        withheld = true;
        break;
      default:
        break;  // not a kind the shell sends
    }
  }

  paint::Interaction out;
  out.cancel = input.cancel;
  out.delete_ = input.delete_;
  out.extend = input.extend;
  const auto report = [&](PointerKind kind, Pos2 screen) {
    out.kind = kind;
    const Pos2 w = world(screen);
    out.x = w.x;
    out.y = w.y;
  };
  const auto with_press = [&] {
    // The press is given in world coordinates only while it is held and the batch is not withheld.
    if (press_time && !withheld) out.press = world(press_point);
  };
  // Hover where the pointer is, or nothing once it has left.
  const auto resting = [&] {
    // `left` starts true, so nothing hovers until a first move sample.
    if (!left && pointer) report(PointerKind::Hover, *pointer);
    with_press();
    return out;
  };

  if (k.kind != PointerKind::None) {
    // A withheld batch swallows a drag end entirely, but clicks and double clicks still get
    // through.
    if (withheld && k.kind == PointerKind::DragEnd) return out;
    report(k.kind, k.point);
    with_press();
    return out;
  }
  if (!press_time) return resting();
  switch (phase) {
    case 1: {
      // A drag whose pointer was never seen falls back to the resting answer.
      if (!last_pointer) return resting();
      if (withheld) return out;
      report(PointerKind::Drag, *last_pointer);
      // Motion is reported only when the pointer was over the canvas at both ends of the batch.
      // For example, 30 px at zoom 2 is 15 world units.
      if (pointer_at_start && pointer) {
        out.dx = (pointer->x - pointer_at_start->x) / view.zoom;
        out.dy = (pointer->y - pointer_at_start->y) / view.zoom;
      }
      out.press = world(press_point);
      return out;
    }
    case 0:
      if (moved || since(now, *press_time) > LONG_PRESS) {
        // A withheld batch still starts the drag, so the next frame reports
        // a drag with no start before it.
        phase = 1;
        if (withheld) return out;
        // The drag start is reported at the press point, not at where the pointer is now.
        report(PointerKind::DragStart, press_point);
        out.press = world(press_point);
        return out;
      }
      return resting();
    default:
      return resting();
  }
}

}  // namespace tavrendol::kernel
