#pragma once
// Copy, cut and paste through the drawing: what the kernel calls for the
// clipboard commands. Copies read the view and author nothing, so they work
// in a read-only session too; cuts and pastes are named edits of the open
// gesture ("cut_selection", "cut_pins", "paste", "paste_pins"), predicted,
// sealed and undone like every other edit, and withheld in a read-only
// session.
//
// The kernel turns a returned clipboard into text with `Clipboard::to_json`
// and reads pasted text with `Clipboard::from_json`, then pastes a V2
// clipboard with `paste_snapshot` and a PinsV2 one with `paste_pins`. The
// document key is the nonce of the document being edited: a cut records it,
// and a paste compares it to decide whether the cut comes back under its own
// identifiers.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "doc/id.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/edit/clipboard.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::editor::widget {

// The selection's closure as a V2 copy; none when it holds no block, pin,
// route, text box, area or image (block icons alone copy nothing).
std::optional<edit::Clipboard> copy_selection(const drawing::DrawingView& drawing, std::span<const model::ShapeId> shapes);

// The pins as a PinsV2 copy, pins of locked blocks included; none when the
// view holds none of them.
std::optional<edit::Clipboard> copy_pins(const drawing::DrawingView& drawing, std::span<const doc::PinId> pins);

// Cuts the selection's closure under the edit "cut_selection": the V2
// clipboard of what went, none when nothing did or the edit was withheld.
std::optional<edit::Clipboard> cut_selection(drawing::Drawing& drawing, std::span<const model::ShapeId> shapes,
                                             std::uint64_t key);

// Cuts the pins under the edit "cut_pins", leaving pins of locked blocks:
// the PinsV2 clipboard of what went, none when no pin did or the edit was
// withheld.
std::optional<edit::Clipboard> cut_pins(drawing::Drawing& drawing, std::span<const doc::PinId> pins, std::uint64_t key);

// Pastes into the current scope under the edit "paste". The roots' top-left
// corner lands on the grid cell under the paste point (canvas units), or two
// cells right of and below where it was copied without a point or without
// roots. New identifiers come from a raised copy of the gesture's counters.
// The pasted root shapes; empty when withheld, refused (the diagram has no
// identifiers left for all of them) or nothing landed.
std::vector<model::ShapeId> paste_snapshot(drawing::Drawing& drawing, const edit::Clipboard& clipboard,
                                           std::uint64_t key, std::optional<geom::Pos2> point);

// Pastes the snapshot's pins onto the target block under the edit
// "paste_pins". The new pin identifiers; empty when withheld, refused, or
// when the target is none, missing or locked.
std::vector<doc::PinId> paste_pins(drawing::Drawing& drawing, const edit::Snapshot& snapshot,
                                       std::optional<doc::BlockId> target);

}  // namespace tavrendol::editor::widget
