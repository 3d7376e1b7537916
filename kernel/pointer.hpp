#pragma once
// The pointer resolver: the state machine between the shell's raw pointer
// samples (moves, presses, releases, leaving the canvas, cancels) and the
// gestures the tools read. Once per frame it takes all pointer samples of
// the batch with the session's time and the camera, keeps the press, the
// last click and the pointer's whereabouts across frames, and answers the
// frame's interaction: at most one gesture (hover, drag start, drag, drag
// end, click, double click), its world position, the drag motion and the
// press position.
//
// Time comes only from the session's clock, so the same samples and ticks
// always give the same gestures; a clock that moved back counts as no time.
// Samples are not validated: unknown kinds do nothing, NaN and infinite
// points never crash (a NaN distance is never "more than 6 pixels").

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "geom/pos2.hpp"
#include "paint/interaction.hpp"
#include "paint/vantage.hpp"

namespace tavrendol::kernel {

using Duration = std::chrono::nanoseconds;

// The sample kinds as the shell sends them.
enum class SampleKind : std::uint8_t {
  Move = 0,
  Press = 1,
  Release = 2,
  Leave = 3,
  Cancel = 4,
  Withhold = 5,  // the batch's gestures are for the shell, not the tools
};

// One pointer sample, in screen pixels. A passive press or release moves the
// pointer but neither starts nor ends a press.
struct Sample {
  std::uint8_t kind = 0;
  bool passive = false;
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Sample&, const Sample&) = default;
};

// The batch's samples in order and its key flags.
struct Input {
  std::span<const Sample> samples;
  bool cancel = false;
  bool delete_ = false;
  bool extend = false;
};

// The thresholds of the gestures.
inline constexpr float DRAG_DISTANCE = 6.0f;                        // pixels, strictly more
inline constexpr Duration LONG_PRESS = std::chrono::milliseconds{800};     // strictly longer
inline constexpr Duration DOUBLE_CLICK_TIME = std::chrono::milliseconds{300};  // strictly less
inline constexpr float DOUBLE_CLICK_DISTANCE_SQUARED = 36.0f;      // strictly less

struct Resolver {
  // While a press is held: when it began, where (screen), and whether the
  // pointer has gone more than 6 pixels from there.
  std::optional<Duration> press_time;
  geom::Pos2 press_point;
  bool moved = false;
  // 0: no held gesture yet; 1: a drag or long press started and was
  // reported; 2: cancelled, nothing more until the release.
  std::uint8_t phase = 0;
  geom::Pos2 last_click_point;
  std::optional<Duration> last_click_time;
  // The pointer over the canvas (none after it left), and the last place it
  // was seen (kept after leaving).
  std::optional<geom::Pos2> pointer;
  std::optional<geom::Pos2> last_pointer;
  // Set by a leave sample, cleared only by a move: a new session's pointer
  // is nowhere until it first moves.
  bool left = true;

  // The frame's interaction; its text outcome is left empty. World points are
  // (screen − canvas origin − pan) / zoom.
  paint::Interaction resolve(const Input& input, Duration now, const paint::Vantage& view, geom::Pos2 origin);

  friend bool operator==(const Resolver&, const Resolver&) = default;
};

}  // namespace tavrendol::kernel
