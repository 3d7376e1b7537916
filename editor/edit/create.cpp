/*
 * Builds the records and operations for new blocks, ports and wires. block_value and pin_init only
 * compute records from the document view. port and route wrap such records in Create operations
 * and push them onto the commit builder; port also pushes a block height update after the pin when
 * the new slot does not fit. Automatic names come from scanning what exists: next_free_title looks
 * at every block, and pin_init looks at the pins in the owner's scope through port_number.
 */
#include "editor/edit/create.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>

#include "base/sat.hpp"
#include "base/overloaded.hpp"
#include "base/utf8.hpp"
#include "editor/model/measure.hpp"
#include "editor/model/units.hpp"
#include "geom/grid.hpp"

namespace tavrendol::editor::edit {

namespace {

using doc::Block;
using doc::Pin;
using doc::Route;
using doc::GridRect;
using doc::PinSlot;
using doc::BlockId;
using doc::PinId;
using doc::Create;
using doc::OpCodes;
using doc::PinOp;
using doc::PinSide;

// Pin rows lie 45 canvas units apart with 30 above the first and below the
// last: a height of 3k + 4 grid units holds exactly k + 1 rows.
std::uint32_t snapped_height(std::uint32_t grid_height) noexcept {
  // Both end margins together. By the row spacing above, a grid height h gives k = round((h − 4) /
  // 3), so 12 grid units give k = round(2.67) = 3 and a snapped height of 13.
  constexpr float ENDS = 2.0f * model::FIRST_PIN_ROW;
  float h = model::to_canvas(grid_height);
  float k = std::round((h - ENDS) / model::PIN_ROW_PITCH);
  // A height below the two margins rounds to a negative k, and clamping to zero gives the smallest
  // height, with one row.
  k = std::fmax(k, 0.0f);
  return model::to_grid_length(model::PIN_ROW_PITCH * k + ENDS);
}

// Accepts one optional leading '+' followed by ASCII digits only. Leading zeros are allowed, so
// "007" gives 7, while "", "+", "-1" and "1 " give none.
std::optional<std::uint32_t> parse_u32(std::string_view digits) {
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Because the check runs after each digit, n is at most UINT32_MAX before the multiply, so the
    // 64-bit product cannot wrap; "4294967296" fails on its last digit.
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
    if (n > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(n);
}

}  // namespace

Block block_value(const doc::Document& document, std::optional<BlockId> parent, geom::Pos2 corner0,
                  geom::Pos2 corner1) {
  // Only the height is snapped; the width and top-left corner stay as the two corners give them.
  GridRect rect = geom::bridge::grid_rect(corner0.x, corner0.y, corner1.x, corner1.y);
  rect.size.h = snapped_height(rect.size.h);
  Block block;
  block.parent = parent.value_or(BlockId{});
  block.rect = rect;
  block.title = doc::Label{next_free_title(document, BLOCK_TITLE_PREFIX), doc::LabelSide::Bottom, {}, false};
  block.type_label = doc::Label{{}, doc::LabelSide::Top, {}, false};
  return block;
}

std::string next_free_title(const doc::Document& document, std::string_view prefix) {
  std::unordered_set<std::string_view> titles;
  // The set holds views into the document's title strings, so the document must not change while
  // this runs.
  for (const auto& [id, block] : document.blocks()) titles.insert(block->title.name);
  // D distinct titles can take at most D of the D + 1 candidates.
  const std::size_t d = titles.size();
  std::string candidate;
  // With titles "Block 1" and "Block 3", the loop tries n = 1, finds it taken, then tries n = 2
  // and stops there.
  for (std::size_t n = 1; n <= d + 2; ++n) {
    candidate.assign(prefix);
    candidate += std::to_string(n);
    if (!titles.contains(candidate)) break;
  }
  return candidate;
}

std::optional<PinSlot> first_free_slot(const TakenSlots& taken) {
  return first_free_slot(taken, PinSlot{PinSide::West, 0});
}

std::optional<PinSlot> first_free_slot(const TakenSlots& taken, PinSlot from) {
  // Slots in search order, West before East at each offset: of any
  // taken.size() + 1 of them one is free.
  const std::uint64_t start = 2 * std::uint64_t{from.offset} + (from.side == PinSide::East ? 1 : 0);
  // Capped at 2 × 2^32, one past the East slot of the largest 32-bit offset, so no index maps to
  // an offset that does not fit 32 bits.
  const std::uint64_t end = std::min(start + taken.size() + 1, std::uint64_t{2} << 32);
  for (std::uint64_t at = start; at < end; ++at) {
    const auto offset = static_cast<std::uint32_t>(at / 2);
    const PinSide side = at % 2 == 0 ? PinSide::West : PinSide::East;
    if (!taken.contains({offset, side})) return PinSlot{side, offset};
  }
  return std::nullopt;
}

std::optional<std::uint32_t> port_number(std::string_view name) {
  // Only names that begin with the exact prefix qualify, and the rest must parse as a whole
  // number: "Port 12a" gives none.
  if (!name.starts_with(PORT_NAME_PREFIX)) return std::nullopt;
  return parse_u32(name.substr(PORT_NAME_PREFIX.size()));
}

Pin pin_init(const View& view, std::optional<BlockId> owner, std::uint32_t offset, PinSide side) {
  const auto& document = view.document;
  const BlockId owner_id = owner.value_or(BlockId{});
  const doc::BlockIndex* scope = view.index.scope(owner_id);

  // Largest N of any "Port N" among the scope's pins. With no scope index, or no such pin, the new
  // port gets number 1.
  std::optional<std::uint32_t> largest;
  if (scope != nullptr) {
    for (PinId id : scope->pins) {
      const Pin* pin = document.pin(id);
      if (pin == nullptr) continue;
      if (auto n = port_number(pin->name); n && (!largest || *n > *largest)) largest = n;
    }
  }
  // Wraps like the 32-bit counter it is: after Port 4294967295 comes Port 0.
  const std::uint32_t number = largest ? *largest + 1u : 1u;

  Pin pin;
  pin.owner = owner_id;
  pin.tag = std::to_string(number);
  pin.name.assign(PORT_NAME_PREFIX);
  pin.name += pin.tag;
  pin.slot = PinSlot{side, offset};
  pin.dir = doc::PinDir::InOut;

  const Block* block = owner_id.is_none() ? nullptr : document.block(owner_id);
  if (block == nullptr) return pin;

  // Ports are laid out as if the block were scaled four times about its
  // top-left corner: west ports at its left edge, east ports ending at its
  // right edge, a row every 12 grid units, stepping outward past any port
  // already in the way.
  const std::int64_t bx = block->rect.top_left.x;
  const std::int64_t by = block->rect.top_left.y;
  const std::int64_t bw = block->rect.size.w;
  // At least 5 grid units wide, plus one unit per two name characters beyond that. "Port 12" has 7
  // characters, 7 / 2 = 3, so the width stays 5.
  const std::int64_t width = std::max<std::int64_t>(5, base::char_count(pin.name) / 2);
  const std::int32_t y = base::clamp_i32(by + 12 * std::int64_t{offset});
  // East ports start at the scaled right edge minus their width, but never left of the block's
  // left edge. With bx = 10, bw = 20 and width 5, the first East candidate is at x = 85; West
  // candidates are at 10, then 5.
  const std::int64_t x0 = side == PinSide::West ? bx : std::max(bx, bx + 4 * bw - width);
  const std::int64_t step = side == PinSide::West ? -width : width;

  std::vector<GridRect> others;
  if (scope != nullptr) {
    others.reserve(scope->pins.size());
    for (PinId id : scope->pins)
      if (const Pin* other = document.pin(id)) others.push_back(other->rect);
  }
  // Candidate k sits k widths outward from x0 in the pin's row. Arithmetic stays in 64 bits until
  // clamp_i32 narrows x.
  auto at = [&](std::int64_t k) {
    return GridRect{{base::clamp_i32(x0 + k * step), y}, {static_cast<std::uint32_t>(width), 2}};
  };
  const auto count = static_cast<std::int64_t>(others.size());
  // Preset to the outermost candidate, so the pin has a rectangle even when every candidate
  // overlaps another port. Otherwise the loop keeps the first candidate, nearest the block, that
  // overlaps none.
  pin.rect = at(count + 1);
  for (std::int64_t k = 0; k <= count + 1; ++k) {
    GridRect candidate = at(k);
    bool free = std::none_of(others.begin(), others.end(),
                             [&](const GridRect& r) { return candidate.intersection(r).has_value(); });
    if (free) {
      pin.rect = candidate;
      break;
    }
  }
  return pin;
}

void port(const View& view, std::optional<BlockId> scope, PinId new_pin, geom::Pos2 corner0, geom::Pos2 corner1,
          doc::CommitBuilder& builder) {
  const Block* block = nullptr;
  if (scope) {
    block = view.document.block(*scope);
    if (block == nullptr) return;
  }

  TakenSlots taken;
  if (scope) {
    // Only pins in the scope block's own index entry count as taken. At the outermost level
    // nothing is collected, so the slot is (0, West).
    if (const doc::BlockIndex* entry = view.index.scope(*scope)) {
      for (PinId id : entry->pins)
        if (const Pin* pin = view.document.pin(id)) taken.insert({pin->slot.offset, pin->slot.side});
    }
  }
  const PinSlot slot = first_free_slot(taken).value_or(PinSlot{});

  Pin pin = pin_init(view, scope, slot.offset, slot.side);
  const GridRect clicked = geom::bridge::grid_rect(corner0.x, corner0.y, corner1.x, corner1.y);
  // The rectangle pin_init laid out is replaced by the clicked one: its top-left and width are
  // kept, at a fixed height of 2.
  pin.rect = GridRect{clicked.top_left, {clicked.size.w, 2}};
  builder.push(OpCodes{PinOp{new_pin, Create<Pin>{std::move(pin)}}});

  if (block == nullptr) return;
  // The block grows only as far as the new slot needs, two grid units (a
  // little under one row) at a time.
  std::uint32_t height = block->rect.size.h;
  // The comparison runs in 64 bits. A block that already fits the slot keeps its height, and no
  // update follows the pin's creation.
  while (std::int64_t{geom::max_pin_slot(model::to_canvas(height))} <
         std::int64_t{slot.offset})
    height += 2;
  if (height != block->rect.size.h) {
    GridRect grown = block->rect;
    grown.size.h = height;
    builder.push(OpCodes{doc::BlockOp{*scope, doc::Update<doc::BlockUpdate>{
                                                          doc::block_update::Rect{grown}}}});
  }
}

void route(const View& view, const NewRoute& new_route, doc::CommitBuilder& builder) {
  // A new far-end pin is pushed first, so within the commit the wire's Create comes after the pin
  // it refers to.
  const PinId to = std::visit(base::Overloaded{
                                  [](PinId existing) { return existing; },
                                  [&](const NewFarPin& far) {
                                    Pin pin = pin_init(view, far.owner, far.offset, far.side);
                                    builder.push(OpCodes{PinOp{far.id, Create<Pin>{std::move(pin)}}});
                                    return far.id;
                                  },
                              },
                              new_route.to);
  Route wire;
  wire.owner = new_route.owner.value_or(BlockId{});
  wire.waypoints = new_route.waypoints;
  wire.from = new_route.from;
  wire.to = to;
  builder.push(OpCodes{doc::RouteOp{new_route.id, Create<Route>{std::move(wire)}}});
}

}  // namespace tavrendol::editor::edit
