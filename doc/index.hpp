#pragma once
// The reverse view of one document value: what each block holds, which labels
// sit on each wire, which wires end at each pin. Cached by stamp; rebuilt
// only when asked to view a different document value.
//
// The maps and sets are hash containers: readers that need an order sort.

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/rev.hpp"

namespace tavrendol::doc::document {

// What one block (or, under the zero identifier, the outermost level) holds
// directly.
struct BlockIndex {
  std::unordered_set<id::PinId> pins;
  std::unordered_set<id::RouteId> routes;
  std::unordered_set<id::TextId> texts;
  std::unordered_set<id::AreaId> areas;
  std::unordered_set<id::ImageId> images;
  std::unordered_set<id::BlockId> blocks;
};

struct DocIndex {
  // The stamp of the indexed document; none in a new index.
  std::optional<DocStamp> stamp;
  // One entry per block, and one under 0 for the outermost level.
  std::unordered_map<id::BlockId, BlockIndex> blocks;
  // One entry per route, possibly empty.
  std::unordered_map<id::RouteId, std::unordered_set<id::RouteLabelId>> route_labels;
  // An entry for every pin that is an end of at least one route.
  std::unordered_map<id::PinId, std::unordered_set<id::RouteId>> pin_routes;

  // Builds the index of a document in one pass. Dangling references are left
  // out.
  static DocIndex of(const Document& doc);

  struct View {
    const Document& document;
    const DocIndex& index;
  };
  // Rebuilds when the index was made from another document value (or from
  // none), then answers both for reading.
  View view(const Document& doc);

  // The entry of a block, or of the outermost level for 0; null when the
  // index has none.
  const BlockIndex* scope(id::BlockId block) const;

  // Whether the block exists in the indexed document; false for 0.
  bool holds_block(id::BlockId block) const;
};

}  // namespace tavrendol::doc::document
