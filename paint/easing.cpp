/*
 * Converts durations to float seconds, fills in a tick's gap since the previous frame, and runs
 * keyed linear animations. Easing::animate samples each animation at the tick's instant plus half
 * its elapsed time, then moves the animation's target if the caller asks for a new one.
 */
#include "paint/easing.hpp"

#include "geom/remap.hpp"

namespace tavrendol::paint {

float secs_f32(Duration d) noexcept {
  // Negatives are turned around so that / and % below act on a magnitude, giving a whole part and
  // a fraction of the same sign: -1.5 s becomes -(1 + 0.5).
  if (d.count() < 0) return -secs_f32(-d);
  std::int64_t ns = d.count();
  // Splitting keeps the fraction from being lost when a large count rounds to float: 2'500'000'000
  // ns gives 2 + 0.5.
  return static_cast<float>(ns / 1'000'000'000) + static_cast<float>(ns % 1'000'000'000) / 1e9f;
}

Tick Tick::after(const Tick& previous) const noexcept {
  Tick tick = *this;
  if (!tick.elapsed && instant >= previous.instant) tick.elapsed = instant - previous.instant;
  return tick;
}

Animated Easing::animate(const Tick& tick, std::uint64_t key, Duration duration, float target) {
  // A new key is stored at rest, with from and to both equal to the target.
  auto [it, inserted] = animations_.try_emplace(key, Animation{target, target, Duration{0}});
  if (inserted) return {false, target};
  Animation& a = it->second;

  Duration since = tick.instant >= a.start ? tick.instant - a.start : Duration{0};
  // For example, 0.2 s since the start and a 16 ms frame give t = 0.208.
  float t = secs_f32(since) + 0.5f * secs_f32(tick.elapsed.value_or(Duration{0}));
  float value = geom::remap_clamp(t, 0.0f, secs_f32(duration), a.from, a.to);

  // A NaN target compares unequal and restarts too.
  if (target != a.to) {
    a.from = value;
    a.to = target;
    a.start = tick.instant;
  }
  // With a zero duration the stored animation snaps to the target and stays there.
  if (duration == Duration{0}) {
    a.from = target;
    a.to = target;
  }
  return {value != target, value};
}

}  // namespace tavrendol::paint
