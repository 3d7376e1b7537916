#pragma once
// A block as the canvas shows it: a rectangle with pin rows down its west and
// east edges, a title and a type label. This is the arithmetic that drawing,
// hit testing, routing, the resize tool and the resize edit share: where each
// pin row lies and where its wire attaches, which rows are free for a new
// pin, where a dragged pin would land, where a moved or resized block is
// committed on the grid, how far pins move up when the block gets too short
// for them, and where an icon goes after a resize.
//
// A pin at slot s lies on the line top + 30 + 45·s; west pins on the left
// edge, east pins on the right; the stub reaches 15 outward and a wire's
// anchor is its outer end. Three height rules live here and stay apart:
// `max_pin_slot` floors (the rows a height holds), `block_heights` rounds
// (a resized block's height snapped to its rows, as `committed_rect` draws it
// and the resize tool commits it), and `pin_drop_candidate` stops at the
// block's height itself.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/id.hpp"
#include "doc/values.hpp"
#include "editor/model/render_mode.hpp"
#include "editor/model/style.hpp"
#include "geom/pos2.hpp"
#include "geom/rect.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::model {

// How far a pin's stub reaches out of its shape's edge; the outer end is
// where a wire is anchored.
inline constexpr float PIN_STUB_LENGTH = 15.0f;

// One pin of a block: its identifier and its record, borrowed from the
// document the shape was made from.
struct BlockPin {
  doc::PinId id;
  const doc::Pin* pin = nullptr;
};

// A row offered for a new pin: its distance below the first pin line
// (45·slot) and its side.
struct PinLocation {
  float offset = 0.0f;
  doc::PinSide side = doc::PinSide::West;
  friend bool operator==(const PinLocation&, const PinLocation&) = default;
};

// A borrowed view of one block of the document as predicted: it lives no
// longer than that document value.
struct BlockShape {
  const doc::Block* block = nullptr;
  // Ascending pin identifier.
  std::vector<BlockPin> pins;
  // The block holds at least one child block that exists: it is drawn with
  // a second, inner frame.
  bool has_children = false;

  // The block's rectangle in canvas units.
  geom::Rect rect() const noexcept;

  // The record of the pin, none when the block does not show it.
  const doc::Pin* pin(doc::PinId id) const noexcept;

  // The rectangles of the pin's name and type labels on its row.
  std::optional<geom::Rect> pin_text_rect(doc::PinId id, const Style& style) const;
  std::optional<geom::Rect> pin_type_rect(doc::PinId id, const Style& style) const;

  // Where the type label hangs: left edge + offset, on the row of its side.
  geom::Pos2 type_anchor() const noexcept;

  // The free rows for a new pin, slot by slot from 0 to the last row the
  // block's height holds, west before east.
  std::vector<PinLocation> new_pin_locations() const;

  // The slot where `pin`, dragged to `offset` below the first pin line on
  // `side`, would land: the nearest row, else the row beyond it in the
  // direction of the drag, provided it lies within the block's height and no
  // other pin of that side sits there. None when neither row is free.
  std::optional<std::uint32_t> pin_drop_candidate(doc::PinId pin, doc::PinSide side,
                                                  float offset) const noexcept;

  // How many rows every pin moves up when the block's height becomes
  // `height`: the overflow of the lowest pin row past the last row the height
  // holds, never more than the smallest slot.
  std::uint32_t resize_pin_shift(float height) const noexcept;

  // The pin's wire anchor as if the block stood at `rect` (a moved or
  // resized block), its pins shifted up as a resize to that height would.
  std::optional<geom::Pos2> anchor_point_with_rect(const geom::Rect& rect, doc::PinId id) const noexcept;

  // The theme role that strokes the frame: record accent N gives role index
  // 8 + N (Accent0 → AccentDefault, Accent1 … Accent8 → Accent0 … Accent7).
  paint::Role accent_role() const noexcept;

  // The rectangle the block is drawn at in a render mode: snapped to the grid
  // when moved, snapped and its height quantised to 60 + 45·n when resized,
  // as stored otherwise.
  geom::Rect committed_rect(const RenderMode& mode) const noexcept;
};

// A corner of a rectangle by its index (0 top-left, 1 top-right, 2
// bottom-left, 3 bottom-right); indexes above 3 count as 3.
geom::Pos2 corner_of(const geom::Rect& rect, std::uint8_t corner) noexcept;

// The rectangle of the dragged corner (moved by `delta`) and its fixed
// opposite, whichever way round they end up.
geom::Rect resized_rect(const geom::Rect& rect, std::uint8_t corner, geom::Vec2 delta) noexcept;

// A block's height rounded onto 60 + 45·k (k ≥ 0, halves up), keeping the
// edge opposite the dragged `corner`: corners 0 and 1 move the top, the
// others the bottom.
geom::Rect block_heights(const geom::Rect& rect, std::uint8_t corner) noexcept;

// Keeps the proportion `aspect` (width over height) when the dragged corner
// of `proposed` comes within `radius` of the diagonal through the fixed
// corner of `current`; none when it is farther or the drag is level with the
// fixed corner on either axis.
std::optional<geom::Rect> snap_resize_aspect(const geom::Rect& current, std::uint8_t corner,
                                             const geom::Rect& proposed, float aspect, float radius) noexcept;

// The delta (dx, dy) cut down so that the dragged corner of `current` stays
// inside `bounds` (which must be well formed).
geom::Vec2 clamp_resize_within(const geom::Rect& current, std::uint8_t corner, const geom::Rect& bounds, float dx,
                               float dy) noexcept;

// The icon keeps its offset from the block's centre, then is pushed back
// inside the new block axis by axis (centred on an axis it is too long for).
// Its size never changes.
geom::Rect icon_rect_after_resize(const geom::Rect& icon, const geom::Rect& old_block,
                                  const geom::Rect& new_block) noexcept;

}  // namespace tavrendol::editor::model
