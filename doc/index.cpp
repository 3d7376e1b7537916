#include "doc/index.hpp"

namespace tavrendol::doc::document {

namespace {

template <class Map, class Set>
void add_to_owner(std::unordered_map<id::BlockId, BlockIndex>& blocks, const Map& records, Set BlockIndex::*set) {
  for (const auto& [rid, record] : records) {
    auto owner = blocks.find(record->owner);
    if (owner != blocks.end()) (owner->second.*set).insert(rid);
  }
}

}  // namespace

DocIndex DocIndex::of(const Document& doc) {
  DocIndex index;
  index.blocks.reserve(doc.blocks().size() + 1);
  for (const auto& [bid, block] : doc.blocks()) index.blocks.try_emplace(bid);
  index.blocks.try_emplace(id::BlockId{});
  index.route_labels.reserve(doc.routes().size());
  for (const auto& [rid, route] : doc.routes()) index.route_labels.try_emplace(rid);

  for (const auto& [bid, block] : doc.blocks()) {
    auto parent = index.blocks.find(block->parent);
    if (parent != index.blocks.end()) parent->second.blocks.insert(bid);
  }
  add_to_owner(index.blocks, doc.pins(), &BlockIndex::pins);
  index.pin_routes.reserve(doc.pins().size());
  for (const auto& [rid, route] : doc.routes()) {
    auto owner = index.blocks.find(route->owner);
    if (owner != index.blocks.end()) owner->second.routes.insert(rid);
    index.pin_routes[route->from].insert(rid);
    index.pin_routes[route->to].insert(rid);
  }
  for (const auto& [xid, label] : doc.route_labels()) {
    auto route = index.route_labels.find(label->owner);
    if (route != index.route_labels.end()) route->second.insert(xid);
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

const BlockIndex* DocIndex::scope(id::BlockId block) const {
  auto it = blocks.find(block);
  return it == blocks.end() ? nullptr : &it->second;
}

bool DocIndex::holds_block(id::BlockId block) const { return !block.is_none() && blocks.contains(block); }

}  // namespace tavrendol::doc::document
