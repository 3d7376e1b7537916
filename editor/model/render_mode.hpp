#pragma once
// How the scene draws one shape in one frame. The scene painter asks the
// active tool's hook for every shape it draws and hands the answer to the
// shape's render functions; nothing keeps a mode beyond its frame.
//
// Corners of a rectangle being resized: 0 top-left, 1 top-right, 2
// bottom-left, 3 bottom-right; the named corner moves, the diagonally
// opposite one stays.

#include <cstdint>
#include <optional>
#include <variant>

#include "doc/values.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::editor::model {

namespace render_mode {
// Drawn as stored.
struct Normal {
  friend bool operator==(const Normal&, const Normal&) = default;
};
// The text box under the edit field; every other kind draws as Normal.
struct Hidden {
  friend bool operator==(const Hidden&, const Hidden&) = default;
};
// Being dragged by the delta (canvas units, unsnapped).
struct Moved {
  geom::Vec2 delta;
  friend bool operator==(const Moved&, const Moved&) = default;
};
// Being resized: the corner `corner` moved by the delta.
struct Resizing {
  geom::Vec2 delta;
  std::uint8_t corner = 0;
  friend bool operator==(const Resizing&, const Resizing&) = default;
};
// The one selected shape; `withheld` when edits to it are refused.
struct Selected {
  bool withheld = false;
  friend bool operator==(const Selected&, const Selected&) = default;
};
// The block whose pin `pin` is dragged: `dy` from its row, towards `side`,
// landing on `slot` when there is a candidate.
struct PinDrag {
  std::optional<std::uint32_t> slot;
  std::uint32_t pin = 0;
  float dy = 0.0f;
  doc::PinSide side = doc::PinSide::West;
  friend bool operator==(const PinDrag&, const PinDrag&) = default;
};
// The block or area whose title is dragged by the delta.
struct TitleMoved {
  geom::Vec2 delta;
  friend bool operator==(const TitleMoved&, const TitleMoved&) = default;
};
// The block whose type label is dragged by the delta.
struct TypeMoved {
  geom::Vec2 delta;
  friend bool operator==(const TypeMoved&, const TypeMoved&) = default;
};
}  // namespace render_mode

// The eight cases in their fixed order.
using RenderMode = std::variant<render_mode::Normal, render_mode::Hidden, render_mode::Moved, render_mode::Resizing,
                                render_mode::Selected, render_mode::PinDrag, render_mode::TitleMoved,
                                render_mode::TypeMoved>;

}  // namespace tavrendol::editor::model
