#pragma once
// The artwork digests a run of documents name, followed from each document
// to the next: the records that differ between the two are looked at, not
// the whole document.

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "doc/asset.hpp"
#include "doc/document.hpp"

namespace tavrendol::store::revs {

class References {
 public:
  // What Document::referenced_assets answers for the document, in the cost
  // of its differences from the document asked about before.
  std::vector<doc::AssetHash> of(const doc::Document& document);

 private:
  // The last document asked about, and how many of its records name each
  // digest.
  std::optional<doc::Document> last_;
  std::map<doc::AssetHash, std::size_t> counts_;
};

}  // namespace tavrendol::store::revs
