#pragma once
// Edits that bring new records into a diagram: a block with its automatic
// title, a port with its automatic name, slot and tag, the pin record that
// every pin-adding edit starts from, and a wire (with a new pin at its far
// end when the wire was dropped on empty space).
//
// Like every edit they read the view the gesture hands in and only append
// operations; identifiers are minted by the caller beforehand, so a declined
// edit still uses up the identifier it was given.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/index.hpp"
#include "geom/pos2.hpp"

namespace tavrendol::editor::edit {

using View = doc::DocIndex::View;

// (offset, side) pairs already occupied on a block's outline.
using TakenSlots = std::set<std::pair<std::uint32_t, doc::PinSide>>;

// The prefix of automatic block titles and of automatic port names.
inline constexpr std::string_view BLOCK_TITLE_PREFIX = "Block ";
inline constexpr std::string_view PORT_NAME_PREFIX = "Port ";

// A new block inside `parent` (the outermost level when none) spanning the
// two canvas corners, its height snapped to a whole number of pin rows
// (3k + 4 grid units) and titled with the first free "Block N".
doc::Block block_value(const doc::Document& document, std::optional<doc::BlockId> parent,
                                    geom::Pos2 corner0, geom::Pos2 corner1);

// The prefix followed by the lowest number n ≥ 1 for which no block of the
// document, in any scope, carries that exact title.
std::string next_free_title(const doc::Document& document, std::string_view prefix);

// The first of (0, West), (0, East), (1, West), … that the set lacks. Always
// found; the optional is there for callers that treat none as "full".
std::optional<doc::PinSlot> first_free_slot(const TakenSlots& taken);
// The same search started at `from`, for a caller that knows every slot
// before it to be taken (it handed them out itself, lowest first): each
// further slot is then found without passing the earlier ones again. None
// when no slot at or after `from` is free below offset 2^32.
std::optional<doc::PinSlot> first_free_slot(const TakenSlots& taken, doc::PinSlot from);

// Adds an automatically named port to `scope` (the outermost level when none)
// at the clicked rectangle, in the first free slot, and grows the block by
// two grid units at a time until that slot fits. Pushes nothing when the
// scope block is missing.
void port(const View& view, std::optional<doc::BlockId> scope, doc::PinId new_pin, geom::Pos2 corner0,
          geom::Pos2 corner1, doc::CommitBuilder& builder);

// The next "Port N" of `owner` at the given slot, direction InOut, its tag N,
// its port rectangle laid out clear of the owner's other ports (all zero when
// the owner block does not exist: the fold decides about such a pin).
doc::Pin pin_init(const View& view, std::optional<doc::BlockId> owner, std::uint32_t offset,
                               doc::PinSide side);

// N of a name "Port N" (an optional '+', then decimal digits that fit 32
// bits, nothing else), or none for any other name.
std::optional<std::uint32_t> port_number(std::string_view name);

// A pin to be created at the far end of a new wire.
struct NewFarPin {
  std::optional<doc::BlockId> owner;
  std::uint32_t offset = 0;
  doc::PinSide side = doc::PinSide::West;
  doc::PinId id;
};
using FarEnd = std::variant<doc::PinId, NewFarPin>;

struct NewRoute {
  doc::RouteId id;
  std::vector<doc::Waypoint> waypoints;
  std::optional<doc::BlockId> owner;
  doc::PinId from;
  FarEnd to;
};

// Pushes the far-end pin's creation when it is new, then the wire's.
void route(const View& view, const NewRoute& new_route, doc::CommitBuilder& builder);

}  // namespace tavrendol::editor::edit
