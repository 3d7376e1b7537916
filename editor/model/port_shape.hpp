#pragma once
// A pin shown on its own: a pin of the block on view (or a top-level pin at
// the top level) drawn as a free-standing port in its rectangle. A port faces
// right when its flip flag equals its side code (West 0, East 1); its stub,
// tag and wire anchor are then on its right edge, otherwise on its left.
// Its two labels stand in the middle of the port's rectangular part.

#include <optional>

#include "doc/block_model.hpp"
#include "doc/id.hpp"
#include "editor/model/style.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::model {

// A borrowed view: the record lives in the document the shape was made from.
struct PortShape {
  const doc::Pin* pin = nullptr;
  doc::PinId id;

  // The port's rectangle in canvas units.
  geom::Rect rect() const noexcept;

  bool faces_right() const noexcept;

  // The centre of the two label lines: 7.5 above the rectangle's centre and
  // 7.5 away from the point, towards the port's square end.
  geom::Pos2 label_point() const noexcept { return label_point_in(rect()); }
  // The same for the port shown at another rectangle.
  geom::Pos2 label_point_in(const geom::Rect& r) const noexcept;

  // The port's name label: the first line of the name (or "Add name") in the
  // pin font, centred on the label point. None for another pin's id.
  std::optional<geom::Rect> pin_text_rect(doc::PinId id, const Style& style) const;
  // The type label: the first line of the type name (or "Add type") in the
  // pin subtitle font, centred 15 below the label point.
  std::optional<geom::Rect> pin_type_rect(doc::PinId id, const Style& style) const;
};

// Whether a pin shown as a port faces right.
constexpr bool faces_right(const doc::Pin& pin) noexcept {
  return static_cast<int>(pin.flip_lr) == static_cast<int>(pin.slot.side);
}

}  // namespace tavrendol::editor::model
