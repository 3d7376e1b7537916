#pragma once
// The frame clock and the session's keyed animations. An animation moves
// linearly toward its latest target and is sampled half a frame ahead, so
// that what is shown matches the middle of the frame's display time.

#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace tavrendol::paint {

using Duration = std::chrono::nanoseconds;

// A duration in seconds as 32-bit float: whole seconds plus nanoseconds ÷ 10^9.
float secs_f32(Duration d) noexcept;

struct Tick {
  Duration instant{0};             // since an arbitrary fixed epoch
  std::optional<Duration> elapsed;  // since the previous frame

  // This tick with elapsed filled from the previous one, unless it already
  // has it; left absent when this instant is the earlier.
  Tick after(const Tick& previous) const noexcept;

  friend bool operator==(const Tick&, const Tick&) = default;
};

struct Animated {
  bool moving = false;
  float value = 0.0f;
  friend bool operator==(const Animated&, const Animated&) = default;
};

class Easing {
 public:
  // The value of the animation under `key` at this tick, after retargeting
  // it at `target`. A key seen for the first time starts at its target.
  Animated animate(const Tick& tick, std::uint64_t key, Duration duration, float target);

  std::size_t size() const noexcept { return animations_.size(); }

 private:
  struct Animation {
    float from = 0.0f;
    float to = 0.0f;
    Duration start{0};
  };
  // Looked up by key only; its order never shows.
  std::unordered_map<std::uint64_t, Animation> animations_;
};

}  // namespace tavrendol::paint
