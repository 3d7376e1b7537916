/*
 * Turns a selection into items, then into the closure of every record that must go with them, and
 * pushes one delete per record. items_of maps selection shapes to items, and deletable_items drops
 * pins that may not go alone. Closure::of walks the index from the surviving items down through
 * block scopes and out to wires and their labels. push_deletes then emits the deletes in an order
 * where each record follows those that refer to it; selection chains these steps.
 */
#include "editor/edit/delete.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/overloaded.hpp"

namespace tavrendol::editor::edit {

namespace {

using namespace doc;
using doc::Delete;
using doc::OpCodes;

// Sorts, then drops adjacent repeats; the id type must support ordering and equality.
template <class Id>
void sort_unique(std::vector<Id>& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

template <class Set, class Id>
void append_all(const Set& set, std::vector<Id>& out) {
  set.append_to(out);
}

// Steps to the parent while the current block exists and has one. Folding
// keeps documents free of parent cycles; the bound only keeps a document
// built by hand from hanging the editor.
std::uint32_t depth(const doc::Document& document, BlockId block) {
  std::uint32_t steps = 0;
  const std::size_t bound = document.blocks().size();
  // Counts the block's ancestors: a top-level or missing block has depth 0. The loop stops once
  // the steps exceed the number of blocks.
  for (const doc::Block* b = document.block(block); b != nullptr && !b->parent.is_none();
       b = document.block(b->parent)) {
    if (++steps > bound) break;
  }
  return steps;
}

template <class Op, class Id>
void push_each(const std::vector<Id>& ids, doc::CommitBuilder& builder) {
  for (Id id : ids) builder.push(OpCodes{Op{id, Delete{}}});
}

}  // namespace

std::optional<Item> item_of(model::ShapeId shape) noexcept {
  using model::ShapeKind;
  switch (shape.kind) {
    case ShapeKind::Block: return Item{ItemKind::Block, shape.id};
    case ShapeKind::Port: return Item{ItemKind::Pin, shape.id};
    case ShapeKind::Text: return Item{ItemKind::Text, shape.id};
    case ShapeKind::Area: return Item{ItemKind::Area, shape.id};
    case ShapeKind::Image: return Item{ItemKind::Image, shape.id};
    case ShapeKind::Icon: return std::nullopt;
  }
  // Reached only for a kind value outside the listed enumerators.
  return std::nullopt;
}

std::vector<Item> items_of(const model::Deletable& selection) {
  std::vector<Item> items;
  std::visit(base::Overloaded{
                 [&](const model::deletable::Shape& one) {
                   if (auto item = item_of(one.shape)) items.push_back(*item);
                 },
                 [&](const model::deletable::Route& route) { items.push_back({ItemKind::Route, route.route.value}); },
                 [&](const model::deletable::Shapes& many) {
                   items.reserve(many.shapes.size());
                   for (const auto& s : many.shapes)
                     if (auto item = item_of(s)) items.push_back(*item);
                 },
                 [&](const model::deletable::Pins& pins) {
                   items.reserve(pins.pins.size());
                   for (PinId pin : pins.pins) items.push_back({ItemKind::Pin, pin.value});
                 },
             },
             selection.value);
  return items;
}

Closure Closure::of(const View& view, std::span<const Item> items) {
  const doc::Document& document = view.document;
  const doc::DocIndex& index = view.index;
  Closure c;
  std::vector<BlockId> stack;

  for (const Item& item : items) {
    switch (item.kind) {
      case ItemKind::Block:
        // Blocks are queued for the subtree walk, and only when the index holds them; the other
        // kinds are checked against the document. A route counts as present when the index has a
        // route_labels entry for it.
        if (index.holds_block(BlockId{item.id})) stack.push_back(BlockId{item.id});
        break;
      case ItemKind::Pin:
        if (document.pin(PinId{item.id}) != nullptr) c.pins.push_back(PinId{item.id});
        break;
      case ItemKind::Text:
        if (document.text(TextId{item.id}) != nullptr) c.texts.push_back(TextId{item.id});
        break;
      case ItemKind::Area:
        if (document.area(AreaId{item.id}) != nullptr) c.areas.push_back(AreaId{item.id});
        break;
      case ItemKind::Image:
        if (document.image(ImageId{item.id}) != nullptr) c.images.push_back(ImageId{item.id});
        break;
      case ItemKind::Route:
        if (index.route_labels.contains(RouteId{item.id})) c.routes.push_back(RouteId{item.id});
        break;
    }
  }

  // The selected blocks and everything beneath them, each block once.
  std::unordered_set<std::uint32_t> visited;
  while (!stack.empty()) {
    const BlockId block = stack.back();
    stack.pop_back();
    const doc::BlockIndex* entry = index.scope(block);
    // The visited set means a block reached twice, for example one selected together with its
    // parent, adds its contents only once.
    if (entry == nullptr || !visited.insert(block.value).second) continue;
    c.blocks.push_back(block);
    // Child blocks go on the stack. Other contents are appended directly and may repeat, since the
    // lists are deduplicated below.
    append_all(entry->blocks, stack);
    append_all(entry->pins, c.pins);
    append_all(entry->routes, c.routes);
    append_all(entry->texts, c.texts);
    append_all(entry->areas, c.areas);
    append_all(entry->images, c.images);
  }

  // Wires ending at a pin that goes, wherever they are owned: those joining a
  // deleted block to its siblings belong to the enclosing scope.
  sort_unique(c.pins);
  for (PinId pin : c.pins)
    if (const auto* routes = index.pin_routes.find(pin)) append_all(*routes, c.routes);

  sort_unique(c.routes);
  // Labels are gathered only once the route list is final, so the labels of wires found through
  // pins are included.
  for (RouteId route : c.routes)
    if (const auto* labels = index.route_labels.find(route)) append_all(*labels, c.labels);

  sort_unique(c.labels);
  sort_unique(c.texts);
  sort_unique(c.areas);
  sort_unique(c.images);

  std::vector<std::pair<std::uint32_t, BlockId>> ranked;
  ranked.reserve(c.blocks.size());
  // Pairs sort by depth, then by id. For example, blocks 7 (top level) and 3 (inside 7) rank as
  // (0, 7) then (1, 3).
  for (BlockId block : c.blocks) ranked.emplace_back(depth(document, block), block);
  std::sort(ranked.begin(), ranked.end());
  // ranked has one entry per block, so the sorted ids overwrite c.blocks in place.
  for (std::size_t i = 0; i < ranked.size(); ++i) c.blocks[i] = ranked[i].second;
  return c;
}

void Closure::push_deletes(doc::CommitBuilder& builder) const {
  // Labels go before wires and wires before pins, so no delete leaves a label on a deleted wire or
  // a wire on a deleted pin.
  push_each<doc::RouteLabelOp>(labels, builder);
  push_each<doc::RouteOp>(routes, builder);
  push_each<doc::PinOp>(pins, builder);
  push_each<doc::TextOp>(texts, builder);
  push_each<doc::AreaOp>(areas, builder);
  push_each<doc::ImageOp>(images, builder);
  for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
    builder.push(OpCodes{doc::BlockOp{*it, Delete{}}});
}

bool Closure::empty() const noexcept {
  return blocks.empty() && pins.empty() && routes.empty() && labels.empty() && texts.empty() && areas.empty() &&
         images.empty();
}

std::vector<Item> deletable_items(const doc::Document& document, std::span<const Item> items) {
  std::vector<Item> kept;
  kept.reserve(items.size());
  for (const Item& item : items) {
    // Only Pin items are checked. Every other kind passes through, even records the document
    // lacks, and Closure::of ignores those later.
    if (item.kind == ItemKind::Pin) {
      const doc::Pin* pin = document.pin(PinId{item.id});
      if (pin == nullptr) continue;
      const doc::Block* owner = document.block(pin->owner);
      if (owner != nullptr && owner->locked) continue;
    }
    kept.push_back(item);
  }
  return kept;
}

void selection(const View& view, std::span<const Item> items, doc::CommitBuilder& builder) {
  const std::vector<Item> kept = deletable_items(view.document, items);
  // Filtering runs before the closure, so a locked block's pins still go when the block itself is
  // selected: the subtree walk reaches them.
  Closure::of(view, kept).push_deletes(builder);
}

std::vector<std::pair<RouteId, doc::Route>> copy_routes(const doc::Document& document,
                                                                     std::span<const RouteId> routes) {
  std::vector<std::pair<RouteId, doc::Route>> out;
  out.reserve(routes.size());
  for (RouteId id : routes)
    if (const doc::Route* route = document.route(id)) out.emplace_back(id, *route);
  return out;
}

}  // namespace tavrendol::editor::edit
