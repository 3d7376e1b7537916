#include "doc/index.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace tavrendol::doc::document {

namespace {

bool empty(const BlockIndex& b) {
  return b.pins.empty() && b.routes.empty() && b.texts.empty() && b.areas.empty() && b.images.empty() &&
         b.blocks.empty();
}

// Where the records naming a block are listed: its scope when the block (or
// the outermost level) is indexed, else the orphans kept under its number.
BlockIndex& holder(DocIndex& index, id::BlockId owner) {
  if (BlockIndex* scope = index.blocks.find(owner)) return *scope;
  return index.orphans[owner];
}
IdSet<id::RouteLabelId>& label_holder(DocIndex& index, id::RouteId owner) {
  if (auto* labels = index.route_labels.find(owner)) return *labels;
  return index.orphan_labels[owner];
}

// Takes an identifier out of a holder's set; an orphan entry left empty goes.
template <class Id>
void unlist_from(DocIndex& index, id::BlockId owner, IdSet<Id> BlockIndex::*set, Id id) {
  if (BlockIndex* scope = index.blocks.find(owner)) {
    (scope->*set).erase(id);
    return;
  }
  if (BlockIndex* orphan = index.orphans.find(owner)) {
    (orphan->*set).erase(id);
    if (empty(*orphan)) index.orphans.erase(owner);
  }
}

// Per kind, how a record is listed: the references that place it in the
// index, and listing or unlisting it by them.
bool same_links(const Block& a, const Block& b) { return a.parent == b.parent; }
bool same_links(const Pin& a, const Pin& b) { return a.owner == b.owner; }
bool same_links(const Route& a, const Route& b) { return a.owner == b.owner && a.from == b.from && a.to == b.to; }
bool same_links(const RouteLabel& a, const RouteLabel& b) { return a.owner == b.owner; }
template <class R>
bool same_links(const R& a, const R& b) {
  return a.owner == b.owner;
}

template <class R>
constexpr auto member_set() {
  if constexpr (std::is_same_v<R, Pin>) return &BlockIndex::pins;
  if constexpr (std::is_same_v<R, Route>) return &BlockIndex::routes;
  if constexpr (std::is_same_v<R, Text>) return &BlockIndex::texts;
  if constexpr (std::is_same_v<R, Area>) return &BlockIndex::areas;
  if constexpr (std::is_same_v<R, Image>) return &BlockIndex::images;
}

void list(DocIndex& index, id::BlockId id, const Block& b) { holder(index, b.parent).blocks.insert(id); }
void unlist(DocIndex& index, id::BlockId id, const Block& b) { unlist_from(index, b.parent, &BlockIndex::blocks, id); }

void list(DocIndex& index, id::RouteLabelId id, const RouteLabel& l) { label_holder(index, l.owner).insert(id); }
void unlist(DocIndex& index, id::RouteLabelId id, const RouteLabel& l) {
  if (auto* labels = index.route_labels.find(l.owner)) {
    labels->erase(id);
    return;
  }
  if (auto* orphan = index.orphan_labels.find(l.owner)) {
    orphan->erase(id);
    if (orphan->empty()) index.orphan_labels.erase(l.owner);
  }
}

template <class K, class R>
void list(DocIndex& index, id::Id<K> id, const R& r) {
  (holder(index, r.owner).*member_set<R>()).insert(id);
  if constexpr (std::is_same_v<R, Route>) {
    index.pin_routes[r.from].insert(id);
    index.pin_routes[r.to].insert(id);
  }
}
template <class K, class R>
void unlist(DocIndex& index, id::Id<K> id, const R& r) {
  unlist_from(index, r.owner, member_set<R>(), id);
  if constexpr (std::is_same_v<R, Route>) {
    for (id::PinId end : {r.from, r.to}) {
      if (auto* routes = index.pin_routes.find(end)) {
        routes->erase(id);
        if (routes->empty()) index.pin_routes.erase(end);
      }
    }
  }
}

// The identifiers of kind K that the commit named, ascending, each once.
template <class K>
std::vector<id::Id<K>> touched(const Lineage& lineage) {
  std::vector<id::Id<K>> ids;
  ids.reserve(lineage.touched[K::index].size());
  for (std::uint32_t v : lineage.touched[K::index]) ids.emplace_back(v);
  std::ranges::sort(ids);
  auto dup = std::ranges::unique(ids);
  ids.erase(dup.begin(), dup.end());
  return ids;
}

// Moves a container's entry between the indexed and the orphan map as the
// container comes or goes.
template <class Id, class V>
void appear(IdMap<Id, V>& indexed, IdMap<Id, V>& orphans, Id id) {
  V entry;
  if (const V* orphan = std::as_const(orphans).find(id)) {
    entry = *orphan;
    orphans.erase(id);
  }
  indexed[id] = std::move(entry);
}
template <class Id, class V, class Empty>
void vanish(IdMap<Id, V>& indexed, IdMap<Id, V>& orphans, Id id, Empty is_empty) {
  const V* left = std::as_const(indexed).find(id);
  if (left == nullptr) return;
  if (!is_empty(*left)) orphans[id] = *left;
  indexed.erase(id);
}

}  // namespace

DocIndex DocIndex::of(const Document& doc) {
  DocIndex index;
  // Keys arrive in ascending order, the outermost level's 0 first.
  index.blocks[id::BlockId{}];
  doc.blocks().for_each([&](id::BlockId bid, const auto&) { index.blocks[bid]; });
  doc.routes().for_each([&](id::RouteId rid, const auto&) { index.route_labels[rid]; });

  doc.blocks().for_each([&](id::BlockId bid, const auto& block) { list(index, bid, *block); });
  doc.pins().for_each([&](id::PinId pid, const auto& pin) { list(index, pid, *pin); });

  // Wire ends come in route order, not pin order: gather them, then group by
  // pin. The stable sort keeps each pin's routes ascending.
  std::vector<std::pair<id::PinId, id::RouteId>> ends;
  ends.reserve(2 * doc.routes().size());
  doc.routes().for_each([&](id::RouteId rid, const auto& route) {
    (holder(index, route->owner).routes).insert(rid);
    ends.emplace_back(route->from, rid);
    if (route->to != route->from) ends.emplace_back(route->to, rid);
  });
  std::ranges::stable_sort(ends, {}, &std::pair<id::PinId, id::RouteId>::first);
  IdSet<id::RouteId>* run = nullptr;
  id::PinId run_pin;
  for (const auto& [pin, rid] : ends) {
    if (run == nullptr || pin != run_pin) {
      run = &index.pin_routes[pin];
      run_pin = pin;
    }
    run->insert(rid);
  }

  doc.route_labels().for_each([&](id::RouteLabelId xid, const auto& label) { list(index, xid, *label); });
  doc.texts().for_each([&](id::TextId tid, const auto& text) { list(index, tid, *text); });
  doc.areas().for_each([&](id::AreaId aid, const auto& area) { list(index, aid, *area); });
  doc.images().for_each([&](id::ImageId iid, const auto& image) { list(index, iid, *image); });
  index.stamp = doc.stamp();
  return index;
}

void DocIndex::advance(const Lineage& lineage, const Document& doc) {
  const Content& before = *lineage.before;
  const Content& after = doc.content();
  std::vector<id::BlockId> blocks_named;
  std::vector<id::RouteId> routes_named;

  // First every touched record leaves the place its old value gave it, then
  // blocks and routes that came or went move their entries, and only then is
  // every touched record listed where its new value puts it: a record may
  // name a block that the same commit creates or deletes.
  auto each_changed = [&]<class K>(auto&& f) {
    for (id::Id<K> id : touched<K>(lineage)) {
      const auto* old = before.records<K>().get(id);
      const auto* now = after.records<K>().get(id);
      if (old != nullptr && now != nullptr && (*old == *now || same_links(**old, **now))) continue;
      f(id, old, now);
    }
  };
  kind::for_each_kind([&]<class K>() {
    each_changed.template operator()<K>([&](id::Id<K> id, const auto* old, const auto*) {
      if (old != nullptr) unlist(*this, id, **old);
    });
  });
  for (id::BlockId b : touched<id::BlockKind>(lineage)) {
    const bool was = before.blocks.contains(b);
    const bool is = after.blocks.contains(b);
    if (was && !is) vanish(blocks, orphans, b, [](const BlockIndex& e) { return empty(e); });
    if (!was && is) appear(blocks, orphans, b);
  }
  for (id::RouteId r : touched<id::RouteKind>(lineage)) {
    const bool was = before.routes.contains(r);
    const bool is = after.routes.contains(r);
    if (was && !is) vanish(route_labels, orphan_labels, r, [](const auto& e) { return e.empty(); });
    if (!was && is) appear(route_labels, orphan_labels, r);
  }
  kind::for_each_kind([&]<class K>() {
    each_changed.template operator()<K>([&](id::Id<K> id, const auto*, const auto* now) {
      if (now != nullptr) list(*this, id, **now);
    });
  });
  stamp = doc.stamp();
}

DocIndex DocIndex::following(const DocIndex& before, const Document& doc) {
  const Lineage* lineage = doc.lineage();
  if (lineage == nullptr || before.stamp != lineage->from) return of(doc);
  DocIndex index = before;
  index.advance(*lineage, doc);
  return index;
}

DocIndex::View DocIndex::view(const Document& doc) {
  if (stamp != doc.stamp()) {
    const Lineage* lineage = doc.lineage();
    if (lineage != nullptr && stamp == lineage->from) {
      advance(*lineage, doc);
    } else {
      *this = of(doc);
    }
  }
  return View{doc, *this};
}

const BlockIndex* DocIndex::scope(id::BlockId block) const { return std::as_const(blocks).find(block); }

bool DocIndex::holds_block(id::BlockId block) const {
  return !block.is_none() && blocks.contains(block);
}

}  // namespace tavrendol::doc::document
