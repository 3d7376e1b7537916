/*
 * Writes the whole document as one commit that would recreate it: every asset first, then every
 * record of each kind as a creation, then the name and the top when they are set.
 */
#include "base/resident.hpp"
#include "doc/commit.hpp"
#include "doc/document.hpp"

namespace tavrendol::doc {

std::optional<Commit> Document::creating_commit(std::string label) const {
  CommitBuilder builder(std::move(label));
  // The extra two cover the name and top updates that may follow, so the reserve covers every
  // push.
  std::size_t count = content_->assets.size() + 2;
  kind::for_each_kind([&]<class K>() { count += records<K>().size(); });
  // Every record's creation is written right away, end to end.
  base::reserve_resident(builder.ops, count);
  content_->assets.for_each([&](const AssetHash& digest, const Asset& asset) {
    builder.push(AssetOp{digest, asset});
  });
  kind::for_each_kind([&]<class K>() {
    records<K>().for_each([&](Id<K> id, const std::shared_ptr<const kind::Record<K>>& record) {
      builder.push(kind::Op<K>{id, Create<kind::Record<K>>{*record}});
    });
  });
  if (!name().empty()) builder.push(DocumentUpdate{document_update::SetName{name()}});
  if (!top().is_none()) builder.push(DocumentUpdate{document_update::SetTop{top()}});
  return std::move(builder).seal();
}

}  // namespace tavrendol::doc
