// The named edits of pins: their rows and sides, their direction, whether
// their tags show, and mirroring a block's or port's pins. A pin of a locked
// block keeps its place and direction; hiding a tag is allowed on any pin.

#include <span>
#include <utility>

#include "doc/ops.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/edit/pin_slots.hpp"

namespace tavrendol::editor::drawing {

namespace {

using doc::CommitBuilder;
using doc::PinSlot;
using doc::PinOp;
using doc::Update;
using doc::PinDir;
namespace pin_update = doc::pin_update;

PinDir next_dir(PinDir dir) noexcept {
  switch (dir) {
    case PinDir::Input: return PinDir::Output;
    case PinDir::Output: return PinDir::InOut;
    case PinDir::InOut: return PinDir::Input;
  }
  return PinDir::Input;
}

template <class U>
void push_pin_update(CommitBuilder& builder, PinId pin, U update) {
  builder.push(PinOp{pin, Update<doc::PinUpdate>{std::move(update)}});
}

void push_tag_hidden(const Document& document, PinId pin, bool hidden, CommitBuilder& builder) {
  const Pin* p = document.pin(pin);
  if (p != nullptr && p->tag_hidden != hidden) push_pin_update(builder, pin, pin_update::TagHidden{hidden});
}

}  // namespace

bool pin_guard(const Document& document, PinId pin) {
  const Pin* p = document.pin(pin);
  if (p == nullptr) return false;
  const Block* owner = document.block(p->owner);
  return owner == nullptr || !owner->locked;
}

void Drawing::nudge_pins(std::span<const PinId> pins, std::int32_t delta) {
  author(EditName::NudgePins, [&](const View& view, CommitBuilder& builder) {
    edit::nudge_pins(view, pins, delta, builder);
  });
}

bool Drawing::relocate_pins(std::span<const std::pair<PinId, PinSlot>> moves) {
  const bool fits = edit::relocation_fits(view(), moves);
  author(EditName::RelocatePins, [&](const View& view, CommitBuilder& builder) {
    // Asked again: an earlier step of the gesture may have changed the
    // answer since the caller's test.
    if (moves.empty() || !edit::relocation_fits(view, moves)) return;
    for (const auto& [pin, slot] : moves) {
      const Pin* p = view.document.pin(pin);
      if (p != nullptr && p->slot != slot) push_pin_update(builder, pin, pin_update::Slot{slot});
    }
  });
  return fits;
}

void Drawing::move_pin_snapped(PinId pin, std::uint32_t offset, doc::PinSide side) {
  author(EditName::MovePinSnapped, [&](const View& view, CommitBuilder& builder) {
    edit::move_pin(view, pin, offset, side, builder);
  });
}

void Drawing::set_pins_kind(std::span<const PinId> pins, PinDir dir) {
  author(EditName::SetPinsKind, [&](const Document& document, CommitBuilder& builder) {
    for (PinId pin : pins) {
      if (!pin_guard(document, pin)) continue;
      if (document.pin(pin)->dir != dir) push_pin_update(builder, pin, pin_update::Dir{dir});
    }
  });
}

void Drawing::cycle_pin_kind(PinId pin) {
  author(EditName::CyclePinKind, [&](const Document& document, CommitBuilder& builder) {
    if (!pin_guard(document, pin)) return;
    push_pin_update(builder, pin, pin_update::Dir{next_dir(document.pin(pin)->dir)});
  });
}

void Drawing::set_pins_tag_hidden(std::span<const PinId> pins, bool hidden) {
  author(EditName::SetPinsTagHidden, [&](const Document& document, CommitBuilder& builder) {
    for (PinId pin : pins) push_tag_hidden(document, pin, hidden, builder);
  });
}

void Drawing::set_shape_tag_hidden(ShapeKind kind, std::uint32_t id, bool hidden) {
  if (kind != ShapeKind::Port) return;
  author(EditName::SetShapeTagHidden, [&](const Document& document, CommitBuilder& builder) {
    push_tag_hidden(document, PinId{id}, hidden, builder);
  });
}

void Drawing::flip_shape_pins(ShapeKind kind, std::uint32_t id) {
  if (kind != ShapeKind::Block && kind != ShapeKind::Port) return;
  author(EditName::FlipShapePins, [&](const View& view, CommitBuilder& builder) {
    edit::flip_pins(view, kind, id, builder);
  });
}

void Drawing::flip_block_vertical(BlockId block) {
  author(EditName::FlipBlockVertical, [&](const View& view, CommitBuilder& builder) {
    edit::flip_vertical(view, block, builder);
  });
}

}  // namespace tavrendol::editor::drawing
