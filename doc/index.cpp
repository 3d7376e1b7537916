#include "doc/index.hpp"

#include <algorithm>

namespace tavrendol::doc::document {

namespace {

template <class Map, class Set>
void add_to_owner(IdMap<id::BlockId, BlockIndex>& blocks, const Map& records, Set BlockIndex::*set) {
  for (const auto& [rid, record] : records) {
    if (BlockIndex* owner = blocks.find(record->owner)) (owner->*set).insert(rid);
  }
}

}  // namespace

DocIndex DocIndex::of(const Document& doc) {
  DocIndex index;
  // Keys arrive in ascending order, the outermost level's 0 first.
  index.blocks.reserve(doc.blocks().size() + 1);
  index.blocks[id::BlockId{}];
  for (const auto& [bid, block] : doc.blocks()) index.blocks[bid];
  index.route_labels.reserve(doc.routes().size());
  for (const auto& [rid, route] : doc.routes()) index.route_labels[rid];

  for (const auto& [bid, block] : doc.blocks()) {
    if (BlockIndex* parent = index.blocks.find(block->parent)) parent->blocks.insert(bid);
  }
  add_to_owner(index.blocks, doc.pins(), &BlockIndex::pins);

  // Wire ends come in route order, not pin order: gather them, then group by
  // pin. The stable sort keeps each pin's routes ascending.
  std::vector<std::pair<id::PinId, id::RouteId>> ends;
  ends.reserve(2 * doc.routes().size());
  for (const auto& [rid, route] : doc.routes()) {
    if (BlockIndex* owner = index.blocks.find(route->owner)) owner->routes.insert(rid);
    ends.emplace_back(route->from, rid);
    if (route->to != route->from) ends.emplace_back(route->to, rid);
  }
  std::ranges::stable_sort(ends, {}, &std::pair<id::PinId, id::RouteId>::first);
  for (const auto& [pin, rid] : ends) index.pin_routes[pin].insert(rid);

  for (const auto& [xid, label] : doc.route_labels()) {
    if (auto* labels = index.route_labels.find(label->owner)) labels->insert(xid);
  }
  add_to_owner(index.blocks, doc.texts(), &BlockIndex::texts);
  add_to_owner(index.blocks, doc.areas(), &BlockIndex::areas);
  add_to_owner(index.blocks, doc.images(), &BlockIndex::images);
  index.stamp = doc.stamp();
  return index;
}

DocIndex::View DocIndex::view(const Document& doc) {
  if (stamp != doc.stamp()) *this = of(doc);
  return View{doc, *this};
}

const BlockIndex* DocIndex::scope(id::BlockId block) const { return blocks.find(block); }

bool DocIndex::holds_block(id::BlockId block) const { return !block.is_none() && blocks.contains(block); }

}  // namespace tavrendol::doc::document
