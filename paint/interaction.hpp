#pragma once
// The pointer interaction of one canvas frame, as the tools read it, and the
// shell's answer for the edit field a text tool showed. Only the kernel's
// pointer resolver builds an interaction; tools never make one up.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "geom/pos2.hpp"

namespace tavrendol::paint {

// What the pointer did this frame. A drag starts once the pointer has moved
// more than 6 pixels from the press or the press was held longer than 800 ms.
enum class PointerKind : std::uint8_t {
  Hover = 0,      // moved with no button held
  DragStart = 1,  // a drag began; the position is the press point
  Drag = 2,       // a drag goes on; the position is the pointer
  DragEnd = 3,    // the release of a drag; the position is the release point
  Click = 4,
  DoubleClick = 5,
  None = 6,  // no pointer activity
};

namespace text_outcome {
// The field's text as edited, to keep.
struct Commit {
  std::string text;
  friend bool operator==(const Commit&, const Commit&) = default;
};
// The edit was abandoned.
struct Cancel {
  friend bool operator==(const Cancel&, const Cancel&) = default;
};
// The edited text, and the user asked for the next field.
struct Advance {
  std::string text;
  friend bool operator==(const Advance&, const Advance&) = default;
};
}  // namespace text_outcome

// The shell's answer for the open edit field; it reaches a frame at most once.
struct TextOutcome {
  using Case = std::variant<text_outcome::Commit, text_outcome::Cancel, text_outcome::Advance>;
  Case value;
  friend bool operator==(const TextOutcome&, const TextOutcome&) = default;
};

struct Interaction {
  std::optional<TextOutcome> text;
  // The world point of the current press, while a button is held.
  std::optional<geom::Pos2> press;
  PointerKind kind = PointerKind::None;
  // World units: the pointer's position and, during a drag, its motion
  // since the previous frame.
  float x = 0.0f;
  float y = 0.0f;
  float dx = 0.0f;
  float dy = 0.0f;
  bool cancel = false;
  bool delete_ = false;
  bool extend = false;

  geom::Pos2 pos() const noexcept { return {x, y}; }
  friend bool operator==(const Interaction&, const Interaction&) = default;
};

}  // namespace tavrendol::paint
