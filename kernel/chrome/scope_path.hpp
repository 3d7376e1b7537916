#pragma once
// The opened block path together with the names of its blocks, outermost
// first: what the top bar shows and what every recorded step carries as its
// scope.

#include <string>
#include <vector>

#include "doc/id.hpp"
#include "doc/index.hpp"
#include "editor/model/path.hpp"

namespace tavrendol::kernel::chrome {

struct ScopePath {
  std::vector<doc::BlockId> ids;
  std::vector<std::string> names;  // one per id, `content_path::name_of`

  // The path with the names its blocks have in the viewed document.
  static ScopePath of(const doc::DocIndex::View& view, const editor::model::BlockPath& path);

  friend bool operator==(const ScopePath&, const ScopePath&) = default;
};

}  // namespace tavrendol::kernel::chrome
