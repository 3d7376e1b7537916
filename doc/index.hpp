#pragma once
// The reverse view of one document value: what each block holds, which labels
// sit on each wire, which wires end at each pin. Cached by stamp. Asked to
// view a document folded from the one it indexes, it is derived from itself
// and the commit (only the touched entries change, and the maps share every
// other entry with the old index); any other document value is indexed anew.
//
// The sets and the maps are persistent and ascend by identifier, so copying
// an index costs nothing and deriving one copies only the touched paths.

#include <optional>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/id_set.hpp"
#include "doc/rev.hpp"

namespace tavrendol::doc {

// What one block (or, under the zero identifier, the outermost level) holds
// directly.
struct BlockIndex {
  IdSet<PinId> pins;
  IdSet<RouteId> routes;
  IdSet<TextId> texts;
  IdSet<AreaId> areas;
  IdSet<ImageId> images;
  IdSet<BlockId> blocks;

  friend bool operator==(const BlockIndex&, const BlockIndex&) = default;
};

struct DocIndex {
  // The stamp of the indexed document; none in a new index.
  std::optional<DocStamp> stamp;
  // One entry per block, and one under 0 for the outermost level.
  IdMap<BlockId, BlockIndex> blocks;
  // One entry per route, possibly empty.
  IdMap<RouteId, IdSet<RouteLabelId>> route_labels;
  // An entry for every pin that is an end of at least one route.
  IdMap<PinId, IdSet<RouteId>> pin_routes;
  // What records name a block or a route that is missing: not part of any
  // scope, but kept so that creating the block or route again (or deriving
  // the index of a commit that does) finds them without a search.
  IdMap<BlockId, BlockIndex> orphans;
  IdMap<RouteId, IdSet<RouteLabelId>> orphan_labels;

  // Builds the index of a document in one pass. Dangling references are left
  // out of the scopes.
  static DocIndex of(const Document& document);

  // The index of `document`: derived from `before` when `document` was folded
  // from the document `before` indexes, else built anew. Equal to
  // `of(document)` either way.
  static DocIndex following(const DocIndex& before, const Document& document);

  struct View {
    const Document& document;
    const DocIndex& index;
  };
  // Rebuilds when the index was made from another document value (or from
  // none), then answers both for reading.
  View view(const Document& document);

  // The entry of a block, or of the outermost level for 0; null when the
  // index has none.
  const BlockIndex* scope(BlockId block) const;

  // Whether the block exists in the indexed document; false for 0.
  bool holds_block(BlockId block) const;

  friend bool operator==(const DocIndex&, const DocIndex&) = default;

 private:
  // Turns this index of the lineage's source into the index of `document`.
  void advance(const Lineage& lineage, const Document& document);
};

}  // namespace tavrendol::doc
