#include "doc/document.hpp"

#include <algorithm>

namespace tavrendol::doc {

namespace {

// Nodes the two maps share are passed over unopened, so that a document
// and one restored over it compare in the cost of what differs; records at
// one key under different pointers are compared by value.
template <class K>
bool same_records(const kind::Map<K>& a, const kind::Map<K>& b) {
  if (a.size() != b.size()) return false;
  return a.diff(b, [](Id<K>, const auto* x, const auto* y) { return x != nullptr && y != nullptr && *x && *y && **x == **y; });
}

// The records of `fresh` written over the map `held`, so that the result
// shares `held`'s nodes and records wherever the two hold alike; the
// identifiers whose records differ (or are held by one side only) are
// appended to `touched`, ascending.
template <class K>
kind::Map<K> shared_over(const kind::Map<K>& fresh, const kind::Map<K>& held, std::vector<std::uint32_t>& touched) {
  if (fresh.shares_root_with(held) && fresh.size() == held.size()) return held;
  const std::size_t first = touched.size();
  // Nodes the two maps share are passed over unopened: a document restored
  // from one kept for its revision mostly shares the head's, and compares
  // in the cost of what the step changes. Records at one key under
  // different pointers are compared by value.
  held.diff(fresh, [&](Id<K> id, const auto* h, const auto* f) {
    if (!(h != nullptr && f != nullptr && *h && *f && **h == **f)) touched.push_back(id.value);
    return true;
  });
  // Past a quarter of the map, writing the differences costs more than the
  // sharing saves.
  const std::size_t differ = touched.size() - first;
  if (differ == 0) return held;
  if (differ > held.size() / 4) return fresh;
  kind::Map<K> out = held;
  for (std::size_t i = first; i < touched.size(); ++i) {
    const Id<K> id{touched[i]};
    if (const auto* record = fresh.get(id)) {
      out.insert_or_assign(id, *record);
    } else {
      out.erase(id);
    }
  }
  return out;
}

Allocator covering(const Content& c) {
  Allocator a;
  kind::for_each_kind([&]<class K>() {
    const auto& map = c.records<K>();
    a.counter<K>() = map.empty() ? 0 : map.rbegin()->first.value;
  });
  return a;
}

// The wire's two ends counted at their pins, or taken off them.
void add_ends(PinEnds& ends, const Route& route) {
  for (PinId pin : {route.from, route.to}) ++ends[pin];
}

void drop_ends(PinEnds& ends, const Route& route) {
  for (PinId pin : {route.from, route.to}) {
    std::uint32_t* n = ends.edit(pin);
    if (n != nullptr && --*n == 0) ends.erase(pin);
  }
}

}  // namespace

bool operator==(const Content& a, const Content& b) {
  if (&a == &b) return true;
  return a.title_block == b.title_block && a.version == b.version &&
         kind::all_kinds([&]<class K>() { return same_records<K>(a.records<K>(), b.records<K>()); }) &&
         a.assets == b.assets;
}

PinEnds count_pin_ends(const Content& content) {
  PinEnds ends;
  content.routes.for_each([&](RouteId, const std::shared_ptr<const Route>& route) { add_ends(ends, *route); });
  return ends;
}

void carry_pin_ends(PinEnds& ends, const Content& before, const Content& after, std::span<const std::uint32_t> routes) {
  std::vector<std::uint32_t> ids(routes.begin(), routes.end());
  std::ranges::sort(ids);
  ids.erase(std::ranges::unique(ids).begin(), ids.end());
  for (std::uint32_t id : ids) {
    const auto* was = before.routes.get(RouteId{id});
    const auto* now = after.routes.get(RouteId{id});
    const Route* a = was != nullptr ? was->get() : nullptr;
    const Route* b = now != nullptr ? now->get() : nullptr;
    // Most changes to a wire leave its ends where they were.
    if (a != nullptr && b != nullptr && a->from == b->from && a->to == b->to) continue;
    if (a != nullptr) drop_ends(ends, *a);
    if (b != nullptr) add_ends(ends, *b);
  }
}

Document::Document() : Document(Content{}) {}

bool Document::changed_nothing() const {
  if (!lineage_ || !lineage_->before) return false;
  const Content& before = *lineage_->before;
  const Content& now = *content_;
  // Payloads are only ever added under their digests.
  if (!(now.title_block == before.title_block) || now.version != before.version ||
      now.assets.size() != before.assets.size())
    return false;
  return kind::all_kinds([&]<class K>() {
    for (const std::uint32_t id : lineage_->touched[K::index]) {
      const auto* was = before.records<K>().get(Id<K>{id});
      const auto* is = now.records<K>().get(Id<K>{id});
      if ((was == nullptr) != (is == nullptr)) return false;
      if (was != nullptr && was->get() != is->get() && !(**was == **is)) return false;
    }
    return true;
  });
}

Document::Document(Content content)
    : content_(std::make_shared<const Content>(std::move(content))),
      rev_(0),
      stamp_(DocStamp::next()),
      allocator_(covering(*content_)) {}

Document::Document(Content content, Rev rev, DocStamp stamp, Allocator allocator)
    : content_(std::make_shared<const Content>(std::move(content))), rev_(rev), stamp_(stamp), allocator_(allocator) {}

Document::Document(std::shared_ptr<const Content> content, Rev rev, DocStamp stamp, Allocator allocator)
    : content_(std::move(content)), rev_(rev), stamp_(stamp), allocator_(allocator) {}

Document Document::restored(const Document& from, Rev rev, Allocator allocator) {
  Document out(from.content_, rev, DocStamp::next(), allocator);
  out.pin_ends_ = from.pin_ends_;
  return out;
}

Document Document::restored_over(const Document& from, const Document& held, Rev rev, Allocator allocator) {
  const Content& fresh = *from.content_;
  const Content& kept = *held.content_;
  auto lineage = std::make_shared<Lineage>(Lineage{held.stamp_, held.content_, {}});
  Content content;
  content.title_block = fresh.title_block;
  content.version = fresh.version;
  kind::for_each_kind([&]<class K>() {
    content.records<K>() = shared_over<K>(fresh.records<K>(), kept.records<K>(), lineage->touched[K::index]);
  });
  content.assets = fresh.assets == kept.assets ? kept.assets : fresh.assets;
  Document out(std::move(content), rev, DocStamp::next(), allocator);
  if (held.pin_ends_) {
    PinEnds ends = *held.pin_ends_;
    carry_pin_ends(ends, kept, *out.content_, lineage->touched[RouteKind::index]);
    out.pin_ends_ = std::make_shared<const PinEnds>(std::move(ends));
  }
  out.lineage_ = std::move(lineage);
  return out;
}


const Block* Document::block(BlockId id) const noexcept { return record(id); }
const Pin* Document::pin(PinId id) const noexcept { return record(id); }
const Route* Document::route(RouteId id) const noexcept { return record(id); }
const RouteLabel* Document::route_label(RouteLabelId id) const noexcept { return record(id); }
const Text* Document::text(TextId id) const noexcept { return record(id); }
const Area* Document::area(AreaId id) const noexcept { return record(id); }
const Image* Document::image(ImageId id) const noexcept { return record(id); }
const Asset* Document::asset(const AssetHash& digest) const noexcept { return content_->assets.get(digest); }

Document Document::without_assets() const {
  // Nothing to strip: the copy shares the content, as every copy does.
  if (content_->assets.empty()) return *this;
  Content stripped = *content_;
  stripped.assets.clear();
  Document out(std::move(stripped), rev_, stamp_, allocator_);
  out.lineage_ = lineage_;
  out.pin_ends_ = pin_ends_;
  return out;
}

std::vector<AssetHash> Document::referenced_assets() const {
  std::vector<AssetHash> out;
  content_->blocks.for_each([&](BlockId, const std::shared_ptr<const Block>& block) {
    if (!block->icon.is_none()) out.push_back(block->icon.asset);
  });
  content_->images.for_each([&](ImageId, const std::shared_ptr<const Image>& image) { out.push_back(image->asset); });
  std::ranges::sort(out);
  auto dup = std::ranges::unique(out);
  out.erase(dup.begin(), dup.end());
  return out;
}

}  // namespace tavrendol::doc
