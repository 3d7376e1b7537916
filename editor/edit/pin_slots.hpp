#pragma once
// Pins on the sides of their block: moving one pin to another row, nudging a
// selection of pins up or down together, relocating several at once, and
// mirroring a block's pins left to right or top to bottom.
//
// A pin sits on its block by slot: a side (west or east) and a row counted
// from the top. The rows a block holds follow from its height (60 px hold
// row 0, every further 45 px one more row). Two pins never share a row of
// one side; a relocation may swap two pins, since both are being moved.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/geometry.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "editor/model/deletable.hpp"

namespace tavrendol::editor::edit {

using View = doc::DocIndex::View;
using doc::CommitBuilder;

// A block's pins that exist, with their records, by ascending pin id. The
// records are borrowed from `document`.
std::vector<std::pair<doc::PinId, const doc::Pin*>> owned_pins_ordered(
    const doc::Document& document, const doc::DocIndex& index, doc::BlockId block);

// Whether every (pin, target slot) may be taken at once: each pin and its
// block exist, no two items claim the same slot of one block, the target row
// is one the block's height holds, and no pin that stays put holds it.
bool relocation_fits(View view, std::span<const std::pair<doc::PinId, doc::PinSlot>> moves);

// Moves the pins by `delta` rows together, the delta first cut down so that
// every pin stays between row 0 and its block's last row. Nothing is pushed
// when that leaves no movement, or when a pin would land on a row taken by a
// pin that does not move.
void nudge_pins(View view, std::span<const doc::PinId> pins, std::int32_t delta, CommitBuilder& builder);

// Puts one pin at (offset, side) unless another pin of its block holds that
// exact slot. Unlike a relocation, a row beyond the block's height is
// accepted: the pin drag offers only rows it has checked itself.
void move_pin(View view, doc::PinId pin, std::uint32_t offset, doc::PinSide side,
              CommitBuilder& builder);

// Mirrors left to right. A port turns round (its flip flag toggles); a
// block's pins each change side and turn round, so their ports keep facing
// the same way relative to the block. Other kinds push nothing.
void flip_pins(View view, model::ShapeKind kind, std::uint32_t id, CommitBuilder& builder);

// Mirrors a block's pins top to bottom about its last row; a pin below the
// last row goes to row 0.
void flip_vertical(View view, doc::BlockId block, CommitBuilder& builder);

}  // namespace tavrendol::editor::edit
