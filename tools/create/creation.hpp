#pragma once
// Creating blocks, areas and pins on the canvas of the current scope: a
// block from a dragged or two-click rectangle, an area from a dragged one, a
// pin on a free slot of a block. A creation puts the user straight into
// naming the new thing (text_edit.hpp), or selects it when no name field can
// be opened.

#include <optional>
#include <variant>

#include "geom/pos2.hpp"
#include "tools/frame.hpp"

namespace tavrendol::tools::create {

// --- the new-block tool ------------------------------------------------------
namespace new_block {

struct Ready {
  friend bool operator==(const Ready&, const Ready&) = default;
};
// A drag began at `a` (canvas units).
struct Pressed {
  geom::Pos2 a;
  friend bool operator==(const Pressed&, const Pressed&) = default;
};
// Two-click mode: the first corner `a` is placed, `b` follows the pointer.
struct FirstCorner {
  geom::Pos2 a;
  geom::Pos2 b;
  friend bool operator==(const FirstCorner&, const FirstCorner&) = default;
};

// A block from the corners a and b when it is large enough (more than 15
// wide, at least 60 high), then the switch to naming it; none otherwise.
std::optional<Transition> create(editor::drawing::Drawing& drawing, geom::Pos2 a, geom::Pos2 b);

}  // namespace new_block

struct NewBlock {
  using Phase = std::variant<new_block::Ready, new_block::Pressed, new_block::FirstCorner>;
  Phase phase;

  static NewBlock ready() { return NewBlock{}; }
  friend bool operator==(const NewBlock&, const NewBlock&) = default;
};
std::optional<Transition> widget(NewBlock& tool, const Frame& frame);

// --- the new-area tool -------------------------------------------------------
namespace new_area {

struct Ready {
  friend bool operator==(const Ready&, const Ready&) = default;
};
struct Pressed {
  geom::Pos2 a;
  friend bool operator==(const Pressed&, const Pressed&) = default;
};

}  // namespace new_area

struct NewArea {
  using Phase = std::variant<new_area::Ready, new_area::Pressed>;
  Phase phase;

  static NewArea ready() { return NewArea{}; }
  friend bool operator==(const NewArea&, const NewArea&) = default;
};
std::optional<Transition> widget(NewArea& tool, const Frame& frame);

// --- the add-pin tool --------------------------------------------------------
// No state: the slot markers' animations live in the recording.
struct AddPin {
  friend bool operator==(const AddPin&, const AddPin&) = default;
};
std::optional<Transition> widget(AddPin& tool, const Frame& frame);

}  // namespace tavrendol::tools::create
