/*
 * Counts how many block icons and images name each artwork digest, updates the counts from each
 * document's differences with the one asked about before, and answers the digests still counted,
 * in digest order.
 */
#include "store/revs/references.hpp"

namespace tavrendol::store::revs {

using doc::AssetHash;
using doc::Block;
using doc::Image;

std::vector<AssetHash> References::of(const doc::Document& document) {
  auto add = [this](const AssetHash& digest, int by) {
    auto [it, fresh] = counts_.try_emplace(digest, 0);
    it->second = static_cast<std::size_t>(static_cast<long long>(it->second) + by);
    // Erasing a count at zero leaves only digests still named, so the answer needs no filtering.
    if (it->second == 0) counts_.erase(it);
  };
  auto count_block = [&](const std::shared_ptr<const Block>* block, int by) {
    if (block != nullptr && *block && !(*block)->icon.is_none()) add((*block)->icon.asset, by);
  };
  auto count_image = [&](const std::shared_ptr<const Image>* image, int by) {
    if (image != nullptr && *image) add((*image)->asset, by);
  };
  // With no earlier document, the counts are cleared and every record is counted afresh.
  if (!last_) {
    counts_.clear();
    document.blocks().for_each([&](doc::BlockId, const std::shared_ptr<const Block>& b) { count_block(&b, 1); });
    document.images().for_each([&](doc::ImageId, const std::shared_ptr<const Image>& i) { count_image(&i, 1); });
  } else {
    last_->blocks().diff(document.blocks(), [&](doc::BlockId, const auto* before, const auto* after) {
      // Either side is null for an added or removed record; the old digest is uncounted and the
      // new one counted.
      count_block(before, -1);
      count_block(after, 1);
      return true;
    });
    last_->images().diff(document.images(), [&](doc::ImageId, const auto* before, const auto* after) {
      count_image(before, -1);
      count_image(after, 1);
      return true;
    });
  }
  last_ = document;
  std::vector<AssetHash> out;
  out.reserve(counts_.size());
  for (const auto& [digest, n] : counts_) out.push_back(digest);
  return out;
}

}  // namespace tavrendol::store::revs
