#pragma once
// The reverse view of one document value: what each block holds, which labels
// sit on each wire, which wires end at each pin. Cached by stamp; rebuilt
// only when asked to view a different document value.
//
// The maps and sets are flat vectors kept in ascending identifier order, so
// building costs a few allocations per scope rather than one per entry.

#include <optional>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/id_set.hpp"
#include "doc/rev.hpp"

namespace tavrendol::doc::document {

// What one block (or, under the zero identifier, the outermost level) holds
// directly.
struct BlockIndex {
  IdSet<id::PinId> pins;
  IdSet<id::RouteId> routes;
  IdSet<id::TextId> texts;
  IdSet<id::AreaId> areas;
  IdSet<id::ImageId> images;
  IdSet<id::BlockId> blocks;
};

struct DocIndex {
  // The stamp of the indexed document; none in a new index.
  std::optional<DocStamp> stamp;
  // One entry per block, and one under 0 for the outermost level.
  IdMap<id::BlockId, BlockIndex> blocks;
  // One entry per route, possibly empty.
  IdMap<id::RouteId, IdSet<id::RouteLabelId>> route_labels;
  // An entry for every pin that is an end of at least one route.
  IdMap<id::PinId, IdSet<id::RouteId>> pin_routes;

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
