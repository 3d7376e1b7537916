#include "editor/edit/paste.hpp"

#include <cstdint>
#include <vector>

#include "base/flat_table.hpp"
#include "base/log.hpp"
#include "base/resident.hpp"
#include "doc/extent.hpp"
#include "doc/ops.hpp"
#include "geom/grid.hpp"
#include "editor/model/units.hpp"

namespace tavrendol::editor::edit {

using model::ShapeId;

namespace {

using doc::Area;
using doc::Block;
using doc::Icon;
using doc::Image;
using doc::Pin;
using doc::Route;
using doc::RouteLabel;
using doc::Text;
using doc::CommitBuilder;
using doc::Document;
using doc::FracVal;
using doc::PinSlot;
using doc::ScreenRect;
using doc::Allocator;
using doc::BlockId;
using doc::PinId;
using doc::Create;
using doc::OpCodes;
using model::ShapeKind;

// Grid positions wrap rather than saturate: a shift far out of the document
// gives a value outside its extent either way (a wrapped sum lies beyond
// ±2^31 − 2^20), and the drawing's paste refuses the whole paste for it, as
// the fold would.
std::int32_t wrapped(std::int32_t a, std::int32_t b) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

geom::GridPoint shifted(geom::GridPoint p, GridOffset offset) noexcept {
  return {wrapped(p.x, offset.dx), wrapped(p.y, offset.dy)};
}

geom::GridRect shifted(geom::GridRect r, GridOffset offset) noexcept {
  r.top_left = shifted(r.top_left, offset);
  return r;
}

FracVal stored(float canvas) noexcept { return FracVal::from_canvas(static_cast<double>(canvas)); }

// A fixed-point rectangle moved in canvas units, every step in single
// precision as drawing sees it; the size is carried through the new corner
// so that it rounds exactly as the far edge does. A zero shift still
// rounds the rectangle to single precision.
ScreenRect shifted(const ScreenRect& r, GridOffset offset) noexcept {
  const float left = r.top_left.x.to_canvas();
  const float top = r.top_left.y.to_canvas();
  const float right = left + r.size.w.to_canvas();
  const float bottom = top + r.size.h.to_canvas();
  const float new_left = left + model::to_canvas(offset.dx);
  const float new_top = top + model::to_canvas(offset.dy);
  const float new_width = ((right - left) + new_left) - new_left;
  const float new_height = ((bottom - top) + new_top) - new_top;
  return ScreenRect{{stored(new_left), stored(new_top)}, {stored(new_width), stored(new_height)}};
}

template <class Op>
void push_create(CommitBuilder& builder, doc::Id<typename Op::Kind> id, typename Op::Record record) {
  builder.push(OpCodes{Op{id, Create<typename Op::Record>{std::move(record)}}});
}

// The next free slot of the target, now the last one handed out. Each slot
// handed out was the lowest one free, so every slot up to the last is taken
// and the search goes on past it, among the target's own slots only: a paste
// of many pins keeps no set of the slots it hands out.
PinSlot take_slot(Boundary& boundary) {
  if (!boundary.taken_read) {
    boundary.taken_read = true;
    if (boundary.scope != nullptr) {
      for (const PinId id : boundary.scope->pins) {
        if (const Pin* pin = boundary.document->pin(id)) boundary.taken.emplace(pin->slot.offset, pin->slot.side);
      }
    }
  }
  // Slots in search order, West before East at each offset.
  constexpr std::uint64_t SLOTS = std::uint64_t{2} << 32;
  std::uint64_t from = 0;
  if (boundary.last_slot) {
    from = 2 * std::uint64_t{boundary.last_slot->offset} + (boundary.last_slot->side == doc::PinSide::East ? 1 : 0) + 1;
  }
  std::optional<PinSlot> free;
  if (from < SLOTS) {
    const PinSlot start{from % 2 == 0 ? doc::PinSide::West : doc::PinSide::East, static_cast<std::uint32_t>(from / 2)};
    free = edit::first_free_slot(boundary.taken, start);
  }
  const PinSlot slot = free.value_or(PinSlot{});
  boundary.last_slot = slot;
  return slot;
}

// Grows the target two grid units at a time until the last slot handed out
// fits, with one update of its rectangle.
void grow_target(const Boundary& boundary, CommitBuilder& builder) {
  if (!boundary.target_record || !boundary.last_slot || !boundary.target) return;
  const geom::GridRect& rect = boundary.target_record->rect;
  std::uint32_t height = rect.size.h;
  while (std::int64_t{geom::max_pin_slot(model::to_canvas(height))} < std::int64_t{boundary.last_slot->offset})
    height += 2;
  if (height == rect.size.h) return;
  geom::GridRect grown = rect;
  grown.size.h = height;
  builder.push(OpCodes{doc::BlockOp{
      *boundary.target,
      doc::Update<doc::BlockUpdate>{doc::block_update::Rect{grown}}}});
}

// Whether any identifier of the snapshot still names a record of its kind,
// or is the zero one, which no record can be kept under.
bool any_present(const Document& document, const Snapshot& snapshot) {
  const auto present = [&](const auto& list) {
    for (const auto& entry : list)
      if (entry.first.is_none() || document.record(entry.first) != nullptr) return true;
    return false;
  };
  return present(snapshot.blocks) || present(snapshot.pins) || present(snapshot.routes) ||
         present(snapshot.labels) || present(snapshot.texts) || present(snapshot.areas) ||
         present(snapshot.images);
}

// Snapshot identifier → landed identifier, for one kind: a paste of
// thousands of records looks up every parent, owner and wire end, and a node
// per entry would cost more than the lookups.
using IdMap = base::FlatTable<std::uint32_t, std::uint32_t>;

// One insertion, its passes in the order the fold needs them: assets,
// blocks, pins, the target's growth, routes, route labels, texts, areas,
// images.
class Insertion {
 public:
  Insertion(const Document& document, std::optional<BlockId> target, GridOffset offset, const Snapshot& snapshot,
            Allocator* allocator, Boundary& boundary, CommitBuilder& builder)
      : document_(document),
        target_(target.value_or(BlockId{})),
        offset_(offset),
        snapshot_(snapshot),
        allocator_(allocator),
        boundary_(boundary),
        builder_(builder) {}

  std::vector<ShapeId> run() && {
    const Snapshot& s = snapshot_;
    // Every operation is written once, in order: their pages are asked for
    // in one go rather than faulted in one by one.
    base::reserve_resident(builder_.ops, builder_.ops.size() + s.assets.size() + s.blocks.size() + s.pins.size() +
                                             1 + s.routes.size() + s.labels.size() + s.texts.size() + s.areas.size() +
                                             s.images.size());
    assets();
    blocks();
    pins();
    grow_target(boundary_, builder_);
    routes();
    report();
    labels();
    texts();
    areas();
    images();
    return std::move(roots_);
  }

 private:
  template <class K>
  doc::Id<K> land(doc::Id<K> id) {
    return allocator_ != nullptr ? allocator_->next<K>() : id;
  }

  // The pasted parent of a record, when its owner block landed.
  std::optional<BlockId> landed_block(BlockId owner) const {
    const std::uint32_t* found = block_map_.find(owner.value);
    if (!found) return std::nullopt;
    return BlockId{*found};
  }

  void assets() {
    for (const doc::Asset& asset : snapshot_.assets) {
      const doc::AssetHash& digest = asset.hash();
      if (document_.asset(digest) == nullptr) builder_.push(OpCodes{doc::AssetOp{digest, asset}});
    }
  }

  void blocks() {
    block_map_.reserve(snapshot_.blocks.size());
    for (const auto& [id, source] : snapshot_.blocks) {
      Block block = source;
      const std::optional<BlockId> parent = landed_block(source.parent);
      if (parent) {
        block.parent = *parent;
        block.icon.rect = shifted(source.icon.rect, GridOffset{});
      } else {
        block.parent = target_;
        block.rect = shifted(source.rect, offset_);
        block.icon.rect = shifted(source.icon.rect, offset_);
      }
      if (source.icon.is_none()) block.icon = Icon{};
      const BlockId landed = land(id);
      block_map_.insert_or_assign(id.value, landed.value);
      if (!parent) roots_.push_back(ShapeId{ShapeKind::Block, landed.value});
      push_create<doc::BlockOp>(builder_, landed, std::move(block));
    }
  }

  void pins() {
    pin_map_.reserve(snapshot_.pins.size());
    for (const auto& [id, source] : snapshot_.pins) {
      Pin pin = source;
      const std::optional<BlockId> owner = landed_block(source.owner);
      if (owner) {
        pin.owner = *owner;
      } else {
        if (allocator_ != nullptr) {
          // A fresh pin needs a free slot on a block that can take it.
          if (!boundary_.target_record) continue;
          pin.slot = take_slot(boundary_);
        }
        pin.owner = target_;
        pin.rect = shifted(source.rect, offset_);
      }
      const PinId landed = land(id);
      pin_map_.insert_or_assign(id.value, landed.value);
      if (!owner) roots_.push_back(ShapeId{ShapeKind::Port, landed.value});
      push_create<doc::PinOp>(builder_, landed, std::move(pin));
    }
  }

  // A wire's end: the pasted pin, or with kept identifiers the pin that
  // stayed behind in the document.
  std::optional<PinId> landed_end(PinId end) const {
    if (const std::uint32_t* found = pin_map_.find(end.value)) return PinId{*found};
    if (allocator_ == nullptr && document_.pin(end) != nullptr) return end;
    return std::nullopt;
  }

  void routes() {
    route_map_.reserve(snapshot_.routes.size());
    for (const auto& [id, source] : snapshot_.routes) {
      const std::optional<PinId> from = landed_end(source.from);
      if (!from) continue;
      const std::optional<PinId> to = landed_end(source.to);
      if (!to) continue;
      Route route = source;
      route.from = *from;
      route.to = *to;
      if (const std::optional<BlockId> owner = landed_block(source.owner)) {
        route.owner = *owner;
      } else {
        route.owner = target_;
        for (doc::Waypoint& waypoint : route.waypoints) waypoint.pos = shifted(waypoint.pos, offset_);
      }
      const doc::RouteId landed = land(id);
      route_map_.insert_or_assign(id.value, landed.value);
      push_create<doc::RouteOp>(builder_, landed, std::move(route));
    }
  }

  void report() const {
    if (pin_map_.size() >= snapshot_.pins.size() && route_map_.size() >= snapshot_.routes.size()) return;
    base::warn(CLIPBOARD_TARGET,
                    "paste landed {} of {} pins and {} of {} wires: the rest name a boundary or an endpoint that "
                    "did not travel with them",
                    pin_map_.size(), snapshot_.pins.size(), route_map_.size(), snapshot_.routes.size());
  }

  void labels() {
    if (route_map_.empty()) return;
    for (const auto& [id, source] : snapshot_.labels) {
      const std::uint32_t* owner = route_map_.find(source.owner.value);
      if (!owner) continue;
      RouteLabel label = source;
      label.owner = doc::RouteId{*owner};
      push_create<doc::RouteLabelOp>(builder_, land(id), std::move(label));
    }
  }

  void texts() {
    for (const auto& [id, source] : snapshot_.texts) {
      Text text = source;
      const std::optional<BlockId> owner = landed_block(source.owner);
      if (owner) {
        text.owner = *owner;
      } else {
        text.owner = target_;
        text.pos = shifted(source.pos, offset_);
      }
      const doc::TextId landed = land(id);
      if (!owner) roots_.push_back(ShapeId{ShapeKind::Text, landed.value});
      push_create<doc::TextOp>(builder_, landed, std::move(text));
    }
  }

  void areas() {
    for (const auto& [id, source] : snapshot_.areas) {
      Area area = source;
      const std::optional<BlockId> owner = landed_block(source.owner);
      if (owner) {
        area.owner = *owner;
      } else {
        area.owner = target_;
        area.rect = shifted(source.rect, offset_);
      }
      const doc::AreaId landed = land(id);
      if (!owner) roots_.push_back(ShapeId{ShapeKind::Area, landed.value});
      push_create<doc::AreaOp>(builder_, landed, std::move(area));
    }
  }

  void images() {
    for (const auto& [id, source] : snapshot_.images) {
      Image image = source;
      const std::optional<BlockId> owner = landed_block(source.owner);
      if (owner) {
        image.owner = *owner;
        image.rect = shifted(source.rect, GridOffset{});
      } else {
        image.owner = target_;
        image.rect = shifted(source.rect, offset_);
      }
      const doc::ImageId landed = land(id);
      if (!owner) roots_.push_back(ShapeId{ShapeKind::Image, landed.value});
      push_create<doc::ImageOp>(builder_, landed, std::move(image));
    }
  }

  const Document& document_;
  BlockId target_;
  GridOffset offset_;
  const Snapshot& snapshot_;
  Allocator* allocator_;
  Boundary& boundary_;
  CommitBuilder& builder_;
  IdMap block_map_;
  IdMap pin_map_;
  IdMap route_map_;
  std::vector<ShapeId> roots_;
};

}  // namespace

Boundary Boundary::of(const Document& document, const doc::DocIndex& index,
                      std::optional<BlockId> target) {
  Boundary out;
  out.target = target;
  const BlockId block = target.value_or(BlockId{});
  if (!block.is_none()) {
    if (const Block* record = document.block(block); record != nullptr && !record->locked) out.target_record = *record;
  }
  out.document = &document;
  out.scope = index.scope(block);
  return out;
}

std::vector<ShapeId> insert(const Document& document, std::optional<BlockId> target, GridOffset offset,
                            const Snapshot& snapshot, Allocator* allocator, Boundary& boundary,
                            CommitBuilder& builder) {
  return Insertion(document, target, offset, snapshot, allocator, boundary, builder).run();
}

std::vector<ShapeId> paste(const View& view, const PasteRequest& request, Allocator& allocator,
                           CommitBuilder& builder) {
  const Snapshot& snapshot = request.clipboard.snapshot;
  const auto* cut = std::get_if<origin::Cut>(&request.clipboard.origin);
  const bool keep_ids = cut != nullptr && cut->from == request.key && !any_present(view.document, snapshot);
  Boundary boundary = Boundary::of(view.document, view.index, request.target);
  return insert(view.document, request.target, request.offset, snapshot, keep_ids ? nullptr : &allocator, boundary,
                builder);
}

std::vector<PinId> paste_pins(const View& view, std::optional<BlockId> target,
                              std::span<const std::pair<PinId, Pin>> pins, Allocator& allocator,
                              CommitBuilder& builder) {
  Boundary boundary = Boundary::of(view.document, view.index, target);
  if (!boundary.target_record) return {};
  std::vector<PinId> landed;
  landed.reserve(pins.size());
  // One create a pin and the target's growth: a clipboard of many pins
  // would otherwise copy every operation again at each doubling.
  base::reserve_resident(builder.ops, builder.ops.size() + pins.size() + 1);
  for (const auto& [id, source] : pins) {
    Pin pin = source;
    pin.owner = *target;
    pin.slot = take_slot(boundary);
    const PinId fresh = allocator.next<doc::PinKind>();
    landed.push_back(fresh);
    push_create<doc::PinOp>(builder, fresh, std::move(pin));
  }
  grow_target(boundary, builder);
  return landed;
}

std::optional<OpCodes> pins_growth_out_of_extent(const View& view, std::optional<BlockId> target,
                                                 std::span<const std::pair<PinId, Pin>> pins) {
  Boundary boundary = Boundary::of(view.document, view.index, target);
  if (!boundary.target_record) return std::nullopt;
  for (std::size_t i = 0; i < pins.size(); ++i) take_slot(boundary);
  CommitBuilder growth("");
  grow_target(boundary, growth);
  if (growth.ops.empty() || !doc::first_out_of_extent(growth.ops)) return std::nullopt;
  // Each pin as `paste_pins` would push it (its identifier is not looked at
  // for the extent), one at a time.
  Boundary again = Boundary::of(view.document, view.index, target);
  for (const auto& [id, source] : pins) {
    Pin pin = source;
    pin.owner = *target;
    pin.slot = take_slot(again);
    const OpCodes create{doc::PinOp{id, Create<Pin>{std::move(pin)}}};
    if (doc::first_out_of_extent(std::span<const OpCodes>(&create, 1))) return std::nullopt;
  }
  return std::move(growth.ops.front());
}

}  // namespace tavrendol::editor::edit
