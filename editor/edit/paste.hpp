#pragma once
// Pasting a clipboard back into a diagram: the shapes of a V2 clipboard into
// a scope block at an offset, or the pins of a PinsV2 clipboard onto one
// block.
//
// A cut pasted back into the document it was cut from, while none of its
// records is there any more, comes back under its own identifiers (an undo
// of the cut by other means); every other paste mints fresh ones. The roots
// of the paste (records whose parent or owner did not travel with them) go
// under the target block, shifted by the offset; everything else keeps its
// place inside its pasted parent.
//
// A clipboard read from text may hold anything, so paste never trusts it:
// records whose owner or ends did not land are dropped (dropped pins and
// wires are reported as one warning), and whatever inconsistency is left is
// for the fold of the gesture's commit to refuse. Paste itself never fails;
// records it shifts past the document's extent are the caller's to refuse
// (the drawing's paste refuses the whole paste, with a notice).

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/geometry.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"
#include "editor/edit/clipboard.hpp"
#include "editor/edit/create.hpp"
#include "editor/model/deletable.hpp"

namespace tavrendol::editor::edit {

// A shift in whole grid units.
struct GridOffset {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
  friend constexpr bool operator==(GridOffset, GridOffset) = default;
};

struct PasteRequest {
  // The scope block that receives the roots; none for the top level.
  std::optional<doc::BlockId> target;
  GridOffset offset;
  const Clipboard& clipboard;
  // The document key of the document pasted into.
  std::uint64_t key = 0;
};

// What a paste needs to know about the block it pastes into.
struct Boundary {
  std::optional<doc::BlockId> target;
  // The target's record when the document holds it and it is not locked.
  std::optional<doc::Block> target_record;
  // The slots held by the target's own pins (those this paste hands out are
  // all the slots up to `last_slot`); read from `document` and `scope` when
  // the first slot is taken, as most pastes take none and a target may hold
  // many pins.
  TakenSlots taken;
  bool taken_read = false;
  const doc::Document* document = nullptr;
  const doc::BlockIndex* scope = nullptr;
  // The slot handed out last; the target grows until it fits.
  std::optional<doc::PinSlot> last_slot;

  static Boundary of(const doc::Document& document, const doc::DocIndex& index,
                     std::optional<doc::BlockId> target);
};

// Pastes the request's snapshot, minting from `allocator` unless the cut
// comes back under its own identifiers. The pasted roots: blocks, ports,
// texts, areas, images, each group in snapshot order.
std::vector<model::ShapeId> paste(const View& view, const PasteRequest& request, doc::Allocator& allocator,
                           doc::CommitBuilder& builder);

// Pushes the creates of a snapshot's records: with an allocator each landed
// record takes a fresh identifier in processing order, without one it keeps
// its own.
std::vector<model::ShapeId> insert(const doc::Document& document, std::optional<doc::BlockId> target,
                            GridOffset offset, const Snapshot& snapshot, doc::Allocator* allocator,
                            Boundary& boundary, doc::CommitBuilder& builder);

// Pushes copies of the pins onto the target block, each in the next free
// slot under a fresh identifier, growing the block until the last one fits.
// Nothing without an unlocked target block. The new identifiers, in order.
std::vector<doc::PinId> paste_pins(const View& view, std::optional<doc::BlockId> target,
                                       std::span<const std::pair<doc::PinId, doc::Pin>> pins,
                                       doc::Allocator& allocator, doc::CommitBuilder& builder);

// The growth of the target that `paste_pins` would push last, when that
// growth lies outside the document's extent and none of the pins it would
// push before does; none otherwise. Such a paste is refused for its growth
// alone, which this finds without building an operation a pin.
std::optional<doc::OpCodes> pins_growth_out_of_extent(const View& view, std::optional<doc::BlockId> target,
                                                      std::span<const std::pair<doc::PinId, doc::Pin>> pins);

}  // namespace tavrendol::editor::edit
