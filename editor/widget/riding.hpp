#pragma once
// Wires that ride on what a gesture moves: the drag previews that re-solve
// the disturbed wires every frame while shapes are dragged, a block is
// resized or pins are moved, and `ride` (declared with the other upward calls
// in services.hpp), which settles them for real when the gesture is sealed.
//
// The previews write only the presentation: the re-solved courses are marked
// previewed, so that the next refresh of the same document takes them back.
// A drag preview asked again with the same moves, once the courses stand as
// they stood before it (a frame where the pointer held still, the release),
// writes the courses it laid again instead of re-solving its wires.
// `ride` works on a scratch copy of the presentation and leaves nothing but
// route edits in the builder it is given.
//
// Offsets are canvas units, unsnapped as the tools hold them; the router
// snaps them to whole grid steps. Missing shapes and pins are skipped;
// nothing here fails.

#include <cstdint>
#include <span>

#include "doc/id.hpp"
#include "doc/values.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/drawing/services.hpp"
#include "editor/model/shape_ref.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"

namespace tavrendol::editor::widget {

// One dragged shape and the pointer's offset since the drag began.
struct DragMove {
  model::ShapeId shape;
  geom::Pos2 offset;
};

// A shape and the rectangle a resize in progress gives it.
struct ResizeEntry {
  model::ShapeId shape;
  geom::Rect rect;
};

// A pin taken to another slot and side of its block.
struct PinRelocation {
  doc::PinId pin;
  std::uint32_t slot = 0;
  doc::PinSide side = doc::PinSide::West;
};

// Shows the shapes at their dragged places; when a block or a port is among
// them, re-solves the wires they disturb: wires between two moving pins
// shift by the first move's offset in whole grid steps, wires with one
// moving end lose their approach at that end.
void preview_drag(drawing::Drawing& drawing, std::span<const DragMove> moves);

// Shows the shapes at their new extents and re-solves the wires they
// disturb, anchored to the new rectangles; no approach is trimmed.
void preview_resize(drawing::Drawing& drawing, std::span<const ResizeEntry> entries);

// Re-solves the wires of a pin taken to another slot; the pin rides, so its
// wires lose their approach at it.
void preview_pin_drag(drawing::Drawing& drawing, doc::PinId pin, std::uint32_t slot, doc::PinSide side);

// The same for several pins at once; none of them rides, so no approach is
// trimmed.
void preview_pin_drags(drawing::Drawing& drawing, std::span<const PinRelocation> relocations);

}  // namespace tavrendol::editor::widget
