/*
 * Pin slot edits read the document through a View and only push PinOp updates into a
 * CommitBuilder. slot_taken finds a colliding pin by scanning the block's scope index, skipping
 * the pins the caller excuses. relocation_fits builds on it to check a group move. nudge_pins
 * first narrows the delta to one shared step, then checks the whole move with relocation_fits
 * before pushing anything. Both flips walk owned_pins_ordered, so their updates come in ascending
 * pin id.
 */
#include "editor/edit/pin_slots.hpp"

#include <algorithm>
#include <limits>

#include "doc/ops.hpp"
#include "doc/updates.hpp"
#include "editor/model/units.hpp"
#include "geom/grid.hpp"

namespace tavrendol::editor::edit {

namespace {

using doc::PinSlot;
using doc::BlockId;
using doc::PinId;
using doc::PinSide;

// The last row a block's height holds; never negative.
std::uint32_t last_row(const doc::Block& block) noexcept {
  // max_pin_slot takes canvas lengths, so the grid height is converted before asking for the last
  // row.
  return static_cast<std::uint32_t>(geom::max_pin_slot(model::to_canvas(block.rect.size.h)));
}

// Every slot change is a single Slot update on the pin.
void push_slot(PinId pin, PinSlot slot, CommitBuilder& builder) {
  builder.push(doc::PinOp{pin, doc::Update<doc::PinUpdate>{doc::pin_update::Slot{slot}}});
}

// Any side but West becomes West.
PinSide other_side(PinSide side) noexcept { return side == PinSide::West ? PinSide::East : PinSide::West; }

// Whether a pin of the block that `excused` does not pass over holds `slot`.
template <class Excused>
bool slot_taken(View view, BlockId block, PinSlot slot, Excused&& excused) {
  // A block the index does not know has no pins, so nothing can collide.
  const doc::BlockIndex* scope = view.index.scope(block);
  if (scope == nullptr) return false;
  for (PinId id : scope->pins) {
    // The excuse lets move_pin ignore the pin itself, and lets relocation_fits ignore every pin of
    // the same relocation.
    if (excused(id)) continue;
    const doc::Pin* pin = view.document.pin(id);
    // An index entry whose pin record is missing does not count as holding the slot.
    if (pin != nullptr && pin->slot == slot) return true;
  }
  return false;
}

}  // namespace

std::vector<std::pair<PinId, const doc::Pin*>> owned_pins_ordered(const doc::Document& document,
                                                                 const doc::DocIndex& index,
                                                                 BlockId block) {
  std::vector<std::pair<PinId, const doc::Pin*>> out;
  const doc::BlockIndex* scope = index.scope(block);
  // An unknown block yields an empty list; pins the index lists but the document lacks are left
  // out.
  if (scope == nullptr) return out;
  out.reserve(scope->pins.size());
  for (PinId id : scope->pins) {
    if (const doc::Pin* pin = document.pin(id)) out.emplace_back(id, pin);
  }
  // The index keeps its sets ascending already; sorting states the contract.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

bool relocation_fits(View view, std::span<const std::pair<PinId, PinSlot>> moves) {
  std::vector<PinId> moving;
  moving.reserve(moves.size());
  for (const auto& [pin, slot] : moves) moving.push_back(pin);
  // Sorting once lets each collision check below use a binary search.
  std::sort(moving.begin(), moving.end());
  auto is_moving = [&](PinId id) { return std::binary_search(moving.begin(), moving.end(), id); };

  std::vector<std::pair<BlockId, PinSlot>> claimed;
  claimed.reserve(moves.size());
  for (const auto& [id, target] : moves) {
    const doc::Pin* pin = view.document.pin(id);
    if (pin == nullptr) return false;
    const doc::Block* block = view.document.block(pin->owner);
    if (block == nullptr) return false;
    const std::pair<BlockId, PinSlot> claim{pin->owner, target};
    // Two moves aiming at one slot of one block are refused even though neither pin holds it yet.
    if (std::find(claimed.begin(), claimed.end(), claim) != claimed.end()) return false;
    claimed.push_back(claim);
    // Only the row is checked against the height, not the side.
    if (target.offset > last_row(*block)) return false;
    // Moving pins are excused, so pin A may take B's row while B takes A's.
    if (slot_taken(view, pin->owner, target, is_moving)) return false;
  }
  return true;
}

void nudge_pins(View view, std::span<const PinId> pins, std::int32_t delta, CommitBuilder& builder) {
  struct Noted {
    PinId pin;
    std::uint32_t offset;
    PinSide side;
  };
  std::vector<Noted> noted;
  // Each pin narrows the shared step to the range from minus its row up to its block's last row
  // minus its row; 64 bits keep this arithmetic from overflowing. Example: rows 1 and 3 on blocks
  // whose last row is 4 give lower -1 and upper 1, so a delta of +5 becomes +1.
  std::int64_t lower = std::numeric_limits<std::int32_t>::min();
  std::int64_t upper = std::numeric_limits<std::int32_t>::max();
  for (PinId id : pins) {
    const doc::Pin* pin = view.document.pin(id);
    // A missing pin or block neither moves nor limits the step.
    if (pin == nullptr) continue;
    const doc::Block* block = view.document.block(pin->owner);
    if (block == nullptr) continue;
    const std::int64_t offset = pin->slot.offset;
    noted.push_back({id, pin->slot.offset, pin->slot.side});
    lower = std::max(lower, -offset);
    upper = std::min(upper, std::int64_t{last_row(*block)} - offset);
  }
  // The ranges fail to overlap when, for example, one pin sits at row 0 and another already lies
  // below its block's last row; then nothing moves.
  if (upper < lower) return;
  const std::int64_t step = std::clamp<std::int64_t>(delta, lower, upper);
  if (step == 0) return;

  std::vector<std::pair<PinId, PinSlot>> moves;
  moves.reserve(noted.size());
  for (const Noted& n : noted) {
    // The step already keeps each new row between 0 and its block's last row; the clamp only
    // bounds the cast.
    const std::int64_t offset = std::clamp<std::int64_t>(std::int64_t{n.offset} + step, 0,
                                                         std::numeric_limits<std::uint32_t>::max());
    moves.push_back({n.pin, PinSlot{n.side, static_cast<std::uint32_t>(offset)}});
  }
  // The moves are checked together and pushed all or none, so a nudge never moves some pins and
  // leaves others behind.
  if (!relocation_fits(view, moves)) return;
  for (const auto& [id, slot] : moves) {
    const doc::Pin* pin = view.document.pin(id);
    if (pin != nullptr && pin->slot != slot) push_slot(id, slot, builder);
  }
}

void move_pin(View view, PinId id, std::uint32_t offset, PinSide side, CommitBuilder& builder) {
  const doc::Pin* pin = view.document.pin(id);
  if (pin == nullptr) return;
  const PinSlot target{side, offset};
  if (pin->slot == target) return;
  // Only the pin itself is excused, so a slot held by another pin refuses the move rather than
  // swapping.
  if (slot_taken(view, pin->owner, target, [&](PinId other) { return other == id; })) return;
  push_slot(id, target, builder);
}

void flip_pins(View view, model::ShapeKind kind, std::uint32_t id, CommitBuilder& builder) {
  auto push_flip = [&](PinId pin_id, const doc::Pin& pin) {
    builder.push(doc::PinOp{pin_id, doc::Update<doc::PinUpdate>{doc::pin_update::FlipLr{!pin.flip_lr}}});
  };
  // Here the id names a pin: its facing toggles and its slot stays.
  if (kind == model::ShapeKind::Port) {
    const PinId pin_id{id};
    if (const doc::Pin* pin = view.document.pin(pin_id)) push_flip(pin_id, *pin);
    return;
  }
  if (kind != model::ShapeKind::Block) return;
  const BlockId block_id{id};
  if (view.document.block(block_id) == nullptr) return;
  // Each pin gets a slot update and then a flip update. No collision check is made, since every
  // pin of the block changes side together.
  for (const auto& [pin_id, pin] : owned_pins_ordered(view.document, view.index, block_id)) {
    push_slot(pin_id, PinSlot{other_side(pin->slot.side), pin->slot.offset}, builder);
    push_flip(pin_id, *pin);
  }
}

void flip_vertical(View view, BlockId block_id, CommitBuilder& builder) {
  const doc::Block* block = view.document.block(block_id);
  if (block == nullptr) return;
  const std::uint32_t last = last_row(*block);
  for (const auto& [pin_id, pin] : owned_pins_ordered(view.document, view.index, block_id)) {
    // Example: with last row 4, row 1 becomes 3, while row 2 maps to itself and pushes nothing.
    const std::uint32_t offset = pin->slot.offset > last ? 0 : last - pin->slot.offset;
    if (offset != pin->slot.offset) push_slot(pin_id, PinSlot{pin->slot.side, offset}, builder);
  }
}

}  // namespace tavrendol::editor::edit
