#include "doc/index.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace tavrendol::doc {

namespace {

bool empty(const BlockIndex& b) {
  return b.pins.empty() && b.routes.empty() && b.texts.empty() && b.areas.empty() && b.images.empty() &&
         b.blocks.empty();
}

// Where the records naming a block are listed: its scope when the block (or
// the outermost level) is indexed, else the orphans kept under its number.
BlockIndex& holder(DocIndex& index, BlockId owner) {
  if (BlockIndex* scope = index.blocks.find(owner)) return *scope;
  return index.orphans[owner];
}
IdSet<RouteLabelId>& label_holder(DocIndex& index, RouteId owner) {
  if (auto* labels = index.route_labels.find(owner)) return *labels;
  return index.orphan_labels[owner];
}

// Takes ascending identifiers out of a holder's set; an orphan entry left
// empty goes.
template <class Id>
void unlist_from(DocIndex& index, BlockId owner, IdSet<Id> BlockIndex::*set, std::span<const Id> ids) {
  if (BlockIndex* scope = index.blocks.find(owner)) {
    (scope->*set).erase_sorted(ids);
    return;
  }
  if (BlockIndex* orphan = index.orphans.find(owner)) {
    (orphan->*set).erase_sorted(ids);
    if (empty(*orphan)) index.orphans.erase(owner);
  }
}

// Per kind, the references that place a record in the index.
bool same_links(const Block& a, const Block& b) { return a.parent == b.parent; }
bool same_links(const Pin& a, const Pin& b) { return a.owner == b.owner; }
bool same_links(const Route& a, const Route& b) { return a.owner == b.owner && a.from == b.from && a.to == b.to; }
bool same_links(const RouteLabel& a, const RouteLabel& b) { return a.owner == b.owner; }
template <class R>
bool same_links(const R& a, const R& b) {
  return a.owner == b.owner;
}

// Pairs of a holder and an identifier to take out of it (or to put in), in
// ascending identifier order; each holder's identifiers leave (or join) its
// set together.
template <class Owner, class Id>
using Leaving = std::vector<std::pair<Owner, Id>>;

template <class Owner, class Id, class F>
void by_holder(Leaving<Owner, Id>& leaving, F&& take_out) {
  if (leaving.empty()) return;
  // Stable: each holder's identifiers stay ascending. Records of one holder
  // (a block's pins) come in order already, and sorting them would take a
  // buffer.
  if (!std::ranges::is_sorted(leaving, {}, &std::pair<Owner, Id>::first))
    std::ranges::stable_sort(leaving, {}, &std::pair<Owner, Id>::first);
  std::vector<Id> ids;
  ids.reserve(leaving.size());
  for (std::size_t i = 0; i < leaving.size();) {
    const Owner owner = leaving[i].first;
    ids.clear();
    for (; i < leaving.size() && leaving[i].first == owner; ++i) ids.push_back(leaving[i].second);
    take_out(owner, std::span<const Id>(ids));
  }
}

// The places of records, each under the holder whose set lists it: its
// scope, the route a label sits on, the pins a route ends at.
struct Places {
  Leaving<BlockId, BlockId> blocks;
  Leaving<BlockId, PinId> pins;
  Leaving<BlockId, RouteId> routes;
  Leaving<BlockId, TextId> texts;
  Leaving<BlockId, AreaId> areas;
  Leaving<BlockId, ImageId> images;
  Leaving<RouteId, RouteLabelId> labels;
  Leaving<PinId, RouteId> ends;

  void add(BlockId id, const Block& b) { blocks.emplace_back(b.parent, id); }
  void add(RouteLabelId id, const RouteLabel& l) { labels.emplace_back(l.owner, id); }
  void add(PinId id, const Pin& p) { pins.emplace_back(p.owner, id); }
  void add(RouteId id, const Route& r) {
    routes.emplace_back(r.owner, id);
    ends.emplace_back(r.from, id);
    if (r.to != r.from) ends.emplace_back(r.to, id);
  }
  void add(TextId id, const Text& t) { texts.emplace_back(t.owner, id); }
  void add(AreaId id, const Area& a) { areas.emplace_back(a.owner, id); }
  void add(ImageId id, const Image& i) { images.emplace_back(i.owner, id); }
};

// Every record that leaves the place its old value gave it, gathered so that
// a commit that takes many records out of one scope moves each set once.
struct Unlisting : Places {

  void apply(DocIndex& index) {
    auto from_scopes = [&]<class Id>(Leaving<BlockId, Id>& leaving, IdSet<Id> BlockIndex::*set) {
      by_holder(leaving, [&](BlockId owner, std::span<const Id> ids) { unlist_from(index, owner, set, ids); });
    };
    from_scopes(blocks, &BlockIndex::blocks);
    from_scopes(pins, &BlockIndex::pins);
    from_scopes(routes, &BlockIndex::routes);
    from_scopes(texts, &BlockIndex::texts);
    from_scopes(areas, &BlockIndex::areas);
    from_scopes(images, &BlockIndex::images);
    by_holder(ends, [&](PinId end, std::span<const RouteId> ids) {
      if (auto* routes_at = index.pin_routes.find(end)) {
        routes_at->erase_sorted(ids);
        if (routes_at->empty()) index.pin_routes.erase(end);
      }
    });
    by_holder(labels, [&](RouteId owner, std::span<const RouteLabelId> ids) {
      if (auto* on_route = index.route_labels.find(owner)) {
        on_route->erase_sorted(ids);
        return;
      }
      if (auto* orphan = index.orphan_labels.find(owner)) {
        orphan->erase_sorted(ids);
        if (orphan->empty()) index.orphan_labels.erase(owner);
      }
    });
  }
};

// Every record that takes the place its new value gives it, gathered as
// the leaving ones are: the records that one holder gains (a new block's
// pins, the blocks pasted into one scope) go into its entry together, so
// that its path through the map is looked up and copied once.
struct Listing : Places {

  void apply(DocIndex& index) {
    auto into_scopes = [&]<class Id>(Leaving<BlockId, Id>& coming, IdSet<Id> BlockIndex::*set) {
      by_holder(coming, [&](BlockId owner, std::span<const Id> ids) {
        IdSet<Id>& to = holder(index, owner).*set;
        for (Id id : ids) to.insert(id);
      });
    };
    into_scopes(blocks, &BlockIndex::blocks);
    into_scopes(pins, &BlockIndex::pins);
    into_scopes(routes, &BlockIndex::routes);
    into_scopes(texts, &BlockIndex::texts);
    into_scopes(areas, &BlockIndex::areas);
    into_scopes(images, &BlockIndex::images);
    by_holder(ends, [&](PinId end, std::span<const RouteId> ids) {
      IdSet<RouteId>& at = index.pin_routes[end];
      for (RouteId id : ids) at.insert(id);
    });
    by_holder(labels, [&](RouteId owner, std::span<const RouteLabelId> ids) {
      IdSet<RouteLabelId>& on = label_holder(index, owner);
      for (RouteLabelId id : ids) on.insert(id);
    });
  }
};

// A record of kind K that the commit changed in a way the index sees: its
// value before and after the commit, null where it is missing.
template <class K>
struct Change {
  Id<K> id;
  const kind::Record<K>* old;
  const kind::Record<K>* now;
};

template <class Kinds>
struct ChangesOf;
template <class... K>
struct ChangesOf<std::tuple<K...>> {
  using type = std::tuple<std::vector<Change<K>>...>;
};
using Changes = ChangesOf<kind::All>::type;

// The records of kind K that the commit named, ascending, each once, with
// those left out whose references stayed as they were: each is looked up
// once in either document, and not at all before the commit when the
// commit only created records of the kind.
template <class K>
void changed(const Lineage& lineage, const Content& before, const Content& after, std::vector<std::uint32_t>& ids,
             std::vector<Change<K>>& out) {
  const std::vector<std::uint32_t>& named = lineage.touched[K::index];
  if (named.empty()) return;
  ids.assign(named.begin(), named.end());
  std::ranges::sort(ids);
  auto dup = std::ranges::unique(ids);
  ids.erase(dup.begin(), dup.end());
  out.reserve(ids.size());
  const bool created = lineage.created_only[K::index];
  for (std::uint32_t v : ids) {
    const Id<K> id{v};
    const auto* old = created ? nullptr : before.records<K>().get(id);
    const auto* now = after.records<K>().get(id);
    if (old != nullptr && now != nullptr && (*old == *now || same_links(**old, **now))) continue;
    out.push_back({id, old == nullptr ? nullptr : old->get(), now == nullptr ? nullptr : now->get()});
  }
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

namespace {

// A sorted vector standing in for a map while an index is built in one pass:
// records come in identifier order, so almost every insertion appends.
template <class Id, class V>
class Building {
 public:
  using Entry = std::pair<Id, V>;
  void reserve(std::size_t n) { entries_.reserve(n); }
  V& operator[](Id id) {
    if (entries_.empty() || entries_.back().first < id) return entries_.emplace_back(id, V{}).second;
    auto it = std::ranges::lower_bound(entries_, id, {}, &Entry::first);
    if (it == entries_.end() || it->first != id) it = entries_.emplace(it, id, V{});
    return it->second;
  }
  V* find(Id id) {
    auto it = std::ranges::lower_bound(entries_, id, {}, &Entry::first);
    return it != entries_.end() && it->first == id ? &it->second : nullptr;
  }
  std::vector<Entry>&& take() { return std::move(entries_); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace

DocIndex DocIndex::of(const Document& document) {
  Building<BlockId, BlockIndex> blocks;
  Building<BlockId, BlockIndex> orphans;
  Building<RouteId, IdSet<RouteLabelId>> route_labels;
  Building<RouteId, IdSet<RouteLabelId>> orphan_labels;
  Building<PinId, IdSet<RouteId>> pin_routes;
  auto holder = [&](BlockId owner) -> BlockIndex& {
    if (BlockIndex* scope = blocks.find(owner)) return *scope;
    return orphans[owner];
  };

  // Keys arrive in ascending order, the outermost level's 0 first.
  blocks.reserve(document.blocks().size() + 1);
  blocks[BlockId{}];
  document.blocks().for_each([&](BlockId bid, const auto&) { blocks[bid]; });
  route_labels.reserve(document.routes().size());
  document.routes().for_each([&](RouteId rid, const auto&) { route_labels[rid]; });

  document.blocks().for_each([&](BlockId bid, const auto& block) { holder(block->parent).blocks.insert(bid); });
  document.pins().for_each([&](PinId pid, const auto& pin) { holder(pin->owner).pins.insert(pid); });

  // Wire ends come in route order, not pin order: gather them, then group by
  // pin. The stable sort keeps each pin's routes ascending.
  std::vector<std::pair<PinId, RouteId>> ends;
  ends.reserve(2 * document.routes().size());
  document.routes().for_each([&](RouteId rid, const auto& route) {
    holder(route->owner).routes.insert(rid);
    ends.emplace_back(route->from, rid);
    if (route->to != route->from) ends.emplace_back(route->to, rid);
  });
  std::ranges::stable_sort(ends, {}, &std::pair<PinId, RouteId>::first);
  for (const auto& [pin, rid] : ends) pin_routes[pin].insert(rid);

  document.route_labels().for_each([&](RouteLabelId xid, const auto& label) {
    if (auto* labels = route_labels.find(label->owner)) {
      labels->insert(xid);
    } else {
      orphan_labels[label->owner].insert(xid);
    }
  });
  document.texts().for_each([&](TextId tid, const auto& text) { holder(text->owner).texts.insert(tid); });
  document.areas().for_each([&](AreaId aid, const auto& area) { holder(area->owner).areas.insert(aid); });
  document.images().for_each([&](ImageId iid, const auto& image) { holder(image->owner).images.insert(iid); });

  DocIndex index;
  index.blocks.assign_sorted(blocks.take());
  index.orphans.assign_sorted(orphans.take());
  index.route_labels.assign_sorted(route_labels.take());
  index.orphan_labels.assign_sorted(orphan_labels.take());
  index.pin_routes.assign_sorted(pin_routes.take());
  index.stamp = document.stamp();
  return index;
}

void DocIndex::advance(const Lineage& lineage, const Document& document) {
  Changes changes;
  {
    std::vector<std::uint32_t> ids;
    kind::for_each_kind([&]<class K>() {
      changed<K>(lineage, *lineage.before, document.content(), ids, std::get<K::index>(changes));
    });
  }

  // First every changed record leaves the place its old value gave it, then
  // blocks and routes that came or went move their entries, and only then is
  // every changed record listed where its new value puts it: a record may
  // name a block that the same commit creates or deletes.
  Unlisting unlisting;
  kind::for_each_kind([&]<class K>() {
    for (const Change<K>& c : std::get<K::index>(changes))
      if (c.old != nullptr) unlisting.add(c.id, *c.old);
  });
  unlisting.apply(*this);
  for (const Change<BlockKind>& c : std::get<BlockKind::index>(changes)) {
    if (c.old != nullptr && c.now == nullptr) vanish(blocks, orphans, c.id, [](const BlockIndex& e) { return empty(e); });
    if (c.old == nullptr && c.now != nullptr) appear(blocks, orphans, c.id);
  }
  for (const Change<RouteKind>& c : std::get<RouteKind::index>(changes)) {
    if (c.old != nullptr && c.now == nullptr) vanish(route_labels, orphan_labels, c.id, [](const auto& e) { return e.empty(); });
    if (c.old == nullptr && c.now != nullptr) appear(route_labels, orphan_labels, c.id);
  }
  Listing listing;
  kind::for_each_kind([&]<class K>() {
    for (const Change<K>& c : std::get<K::index>(changes))
      if (c.now != nullptr) listing.add(c.id, *c.now);
  });
  listing.apply(*this);
  stamp = document.stamp();
}

DocIndex DocIndex::following(const DocIndex& before, const Document& document) {
  const Lineage* lineage = document.lineage();
  if (lineage == nullptr || before.stamp != lineage->from) return of(document);
  DocIndex index = before;
  index.advance(*lineage, document);
  return index;
}

DocIndex::View DocIndex::view(const Document& document) {
  if (stamp != document.stamp()) {
    const Lineage* lineage = document.lineage();
    if (lineage != nullptr && stamp == lineage->from) {
      advance(*lineage, document);
    } else {
      *this = of(document);
    }
  }
  return View{document, *this};
}

const BlockIndex* DocIndex::scope(BlockId block) const { return std::as_const(blocks).find(block); }

bool DocIndex::holds_block(BlockId block) const {
  return !block.is_none() && blocks.contains(block);
}

}  // namespace tavrendol::doc
