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

// Steps the direction round a cycle of three: Input to Output, Output to InOut, InOut back to
// Input. A value outside the three named ones restarts the cycle at Input.
PinDir next_dir(PinDir dir) noexcept {
  switch (dir) {
    case PinDir::Input: return PinDir::Output;
    case PinDir::Output: return PinDir::InOut;
    case PinDir::InOut: return PinDir::Input;
  }
  return PinDir::Input;
}

// Wraps one field change of one pin as a pin update operation in the commit under construction.
template <class U>
void push_pin_update(CommitBuilder& builder, doc::PinId pin, U update) {
  builder.push(PinOp{pin, Update<doc::PinUpdate>{std::move(update)}});
}

// Pushes only when the pin exists and its flag differs, so a request that changes nothing adds no
// operation. No lock check is made here.
void push_tag_hidden(const doc::Document& document, doc::PinId pin, bool hidden, CommitBuilder& builder) {
  const doc::Pin* p = document.pin(pin);
  if (p != nullptr && p->tag_hidden != hidden) push_pin_update(builder, pin, pin_update::TagHidden{hidden});
}

}  // namespace

// False for a missing pin. A pin whose owner is not found as a block counts as editable, just as
// one whose owner is unlocked.
bool pin_guard(const doc::Document& document, doc::PinId pin) {
  const doc::Pin* p = document.pin(pin);
  if (p == nullptr) return false;
  const doc::Block* owner = document.block(p->owner);
  return owner == nullptr || !owner->locked;
}

void Drawing::nudge_pins(std::span<const doc::PinId> pins, std::int32_t delta) {
  author(present::EditName::NudgePins, [&](const View& view, CommitBuilder& builder) {
    edit::nudge_pins(view, pins, delta, builder);
  });
}

// Returns the fit as tested before authoring. The edit itself may still push nothing if the test
// inside fails.
bool Drawing::relocate_pins(std::span<const std::pair<doc::PinId, PinSlot>> moves) {
  const bool fits = edit::relocation_fits(view(), moves);
  author(present::EditName::RelocatePins, [&](const View& view, CommitBuilder& builder) {
    // Asked again: an earlier step of the gesture may have changed the
    // answer since the caller's test.
    if (moves.empty() || !edit::relocation_fits(view, moves)) return;
    for (const auto& [pin, slot] : moves) {
      const doc::Pin* p = view.document.pin(pin);
      // Only pins whose slot actually differs get an operation, so an unchanged move adds nothing
      // to the commit.
      if (p != nullptr && p->slot != slot) push_pin_update(builder, pin, pin_update::Slot{slot});
    }
  });
  return fits;
}

void Drawing::move_pin_snapped(doc::PinId pin, std::uint32_t offset, doc::PinSide side) {
  author(present::EditName::MovePinSnapped, [&](const View& view, CommitBuilder& builder) {
    edit::move_pin(view, pin, offset, side, builder);
  });
}

void Drawing::set_pins_kind(std::span<const doc::PinId> pins, PinDir dir) {
  author(present::EditName::SetPinsKind, [&](const doc::Document& document, CommitBuilder& builder) {
    for (doc::PinId pin : pins) {
      // Passing the guard means the pin exists, which makes the dereference below sound.
      if (!pin_guard(document, pin)) continue;
      if (document.pin(pin)->dir != dir) push_pin_update(builder, pin, pin_update::Dir{dir});
    }
  });
}

void Drawing::cycle_pin_kind(doc::PinId pin) {
  author(present::EditName::CyclePinKind, [&](const doc::Document& document, CommitBuilder& builder) {
    if (!pin_guard(document, pin)) return;
    // Always pushes a change, because next_dir never returns its input for any of the three
    // directions.
    push_pin_update(builder, pin, pin_update::Dir{next_dir(document.pin(pin)->dir)});
  });
}

void Drawing::set_pins_tag_hidden(std::span<const doc::PinId> pins, bool hidden) {
  author(present::EditName::SetPinsTagHidden, [&](const doc::Document& document, CommitBuilder& builder) {
    for (doc::PinId pin : pins) push_tag_hidden(document, pin, hidden, builder);
  });
}

void Drawing::set_shape_tag_hidden(model::ShapeKind kind, std::uint32_t id, bool hidden) {
  // Only a port stands for a single pin, whose identifier is the shape's own. Other kinds return
  // without authoring anything.
  if (kind != model::ShapeKind::Port) return;
  author(present::EditName::SetShapeTagHidden, [&](const doc::Document& document, CommitBuilder& builder) {
    push_tag_hidden(document, doc::PinId{id}, hidden, builder);
  });
}

void Drawing::flip_shape_pins(model::ShapeKind kind, std::uint32_t id) {
  // Kinds other than blocks and ports have no pins to mirror and return before any edit is
  // authored.
  if (kind != model::ShapeKind::Block && kind != model::ShapeKind::Port) return;
  author(present::EditName::FlipShapePins, [&](const View& view, CommitBuilder& builder) {
    edit::flip_pins(view, kind, id, builder);
  });
}

void Drawing::flip_block_vertical(doc::BlockId block) {
  author(present::EditName::FlipBlockVertical, [&](const View& view, CommitBuilder& builder) {
    edit::flip_vertical(view, block, builder);
  });
}

}  // namespace tavrendol::editor::drawing
