#include "doc/document.hpp"

#include <algorithm>

namespace tavrendol::doc {

namespace {

template <class K>
bool same_records(const kind::Map<K>& a, const kind::Map<K>& b) {
  if (a.shares_root_with(b)) return a.size() == b.size();
  return std::ranges::equal(a, b, [](const auto& x, const auto& y) {
    return x.first == y.first && (x.second == y.second || (x.second && y.second && *x.second == *y.second));
  });
}

Allocator covering(const Content& c) {
  Allocator a;
  kind::for_each_kind([&]<class K>() {
    const auto& map = c.records<K>();
    a.counter<K>() = map.empty() ? 0 : map.rbegin()->first.value;
  });
  return a;
}

}  // namespace

bool operator==(const Content& a, const Content& b) {
  return a.title_block == b.title_block && a.version == b.version &&
         kind::all_kinds([&]<class K>() { return same_records<K>(a.records<K>(), b.records<K>()); }) &&
         a.assets == b.assets;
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
