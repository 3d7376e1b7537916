#include "doc/document.hpp"

#include <algorithm>

namespace tavrendol::doc::document {

namespace {

template <class K, class T>
bool same_records(const RecordMap<K, T>& a, const RecordMap<K, T>& b) {
  return std::ranges::equal(a, b, [](const auto& x, const auto& y) {
    return x.first == y.first && (x.second == y.second || (x.second && y.second && *x.second == *y.second));
  });
}

template <class K, class T>
std::uint32_t highest(const RecordMap<K, T>& map) {
  return map.empty() ? 0 : map.rbegin()->first.value;
}

template <class K, class T>
const T* find(const RecordMap<K, T>& map, id::Id<K> id) {
  auto it = map.find(id);
  return it == map.end() ? nullptr : it->second.get();
}

Allocator covering(const Content& c) {
  Allocator a;
  a.counter<id::BlockKind>() = highest(c.blocks);
  a.counter<id::PinKind>() = highest(c.pins);
  a.counter<id::RouteKind>() = highest(c.routes);
  a.counter<id::RouteLabelKind>() = highest(c.route_labels);
  a.counter<id::TextKind>() = highest(c.texts);
  a.counter<id::AreaKind>() = highest(c.areas);
  a.counter<id::ImageKind>() = highest(c.images);
  return a;
}

}  // namespace

bool operator==(const Content& a, const Content& b) {
  return a.title_block == b.title_block && a.version == b.version && same_records(a.blocks, b.blocks) &&
         same_records(a.pins, b.pins) && same_records(a.routes, b.routes) &&
         same_records(a.route_labels, b.route_labels) && same_records(a.texts, b.texts) &&
         same_records(a.areas, b.areas) && same_records(a.images, b.images) && a.assets == b.assets;
}

Document::Document() : Document(Content{}) {}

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
  return Document(from.content_, rev, DocStamp::next(), allocator);
}


const Block* Document::block(id::BlockId id) const noexcept { return find(content_->blocks, id); }
const Pin* Document::pin(id::PinId id) const noexcept { return find(content_->pins, id); }
const Route* Document::route(id::RouteId id) const noexcept { return find(content_->routes, id); }
const RouteLabel* Document::route_label(id::RouteLabelId id) const noexcept {
  return find(content_->route_labels, id);
}
const Text* Document::text(id::TextId id) const noexcept { return find(content_->texts, id); }
const Area* Document::area(id::AreaId id) const noexcept { return find(content_->areas, id); }
const Image* Document::image(id::ImageId id) const noexcept { return find(content_->images, id); }

const Asset* Document::asset(const AssetHash& digest) const noexcept {
  auto it = content_->assets.find(digest);
  return it == content_->assets.end() ? nullptr : &it->second;
}

Document Document::without_assets() const {
  // Nothing to strip: the copy shares the content, as every copy does.
  if (content_->assets.empty()) return *this;
  Content stripped{content_->title_block, content_->blocks, content_->pins,  content_->routes, content_->route_labels,
                   content_->texts,       content_->areas,  content_->images, {},              content_->version};
  return Document(std::move(stripped), rev_, stamp_, allocator_);
}

std::vector<AssetHash> Document::referenced_assets() const {
  std::vector<AssetHash> out;
  for (const auto& [id, block] : content_->blocks) {
    if (!block->icon.is_none()) out.push_back(block->icon.asset);
  }
  for (const auto& [id, image] : content_->images) out.push_back(image->asset);
  std::ranges::sort(out);
  auto dup = std::ranges::unique(out);
  out.erase(dup.begin(), dup.end());
  return out;
}

}  // namespace tavrendol::doc::document
