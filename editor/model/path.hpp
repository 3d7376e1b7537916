#pragma once
// Block paths: the chain of opened blocks from the outermost to the scope on
// view, and the two scope queries that list what a scope holds. The session
// navigates with these (opening a document, going into a block, going up,
// showing a searched block); the drawing, the scene, the router and export
// list a scope's blocks through `child_blocks`.

#include <optional>
#include <vector>

#include "doc/document.hpp"
#include "doc/id.hpp"
#include "doc/index.hpp"

namespace tavrendol::editor::model {

using doc::DocIndex;
using doc::Document;
using doc::BlockId;

struct BlockPath {
  // Outermost first; the last is the scope on view; empty is the top level.
  std::vector<BlockId> ids;

  void push(BlockId block) { ids.push_back(block); }

  // The scope on view; none at the top level.
  std::optional<BlockId> scope() const;

  // The path holding only the document's top block, or the empty path when
  // the document has none.
  static BlockPath opening(const Document& document);

  // The blocks that enclose `block`, outermost first, without the block
  // itself; none when the block or one of its ancestors is missing. A walk
  // longer than the document has blocks (a cycle of parent links, which
  // folding never lets through) also gives none.
  static std::optional<BlockPath> to_parent_of(const Document& document, BlockId block);

  // The path that shows the block opened: its enclosing blocks and itself;
  // the empty path for no block; none when `to_parent_of` gives none.
  static std::optional<BlockPath> showing(const Document& document, std::optional<BlockId> block);

  // Whether every block of the path exists in the document.
  bool is_held_by(const Document& document) const;

  friend bool operator==(const BlockPath&, const BlockPath&) = default;
};

// The blocks directly inside the scope (none = the outermost level) that the
// document holds, ascending. An index entry for a block the document no
// longer holds is left out.
std::vector<BlockId> child_blocks(const DocIndex::View& view, std::optional<BlockId> scope);

// Whether the block directly holds at least one block the document holds.
bool structure(const DocIndex::View& view, BlockId block);

}  // namespace tavrendol::editor::model
