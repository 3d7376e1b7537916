/*
 * Builds and checks block paths by following the document's parent links. A scope's children are
 * listed through the index, leaving out ids the document no longer holds. showing extends
 * to_parent_of with the block itself, and child_blocks and structure both read a scope's index
 * entry.
 */
#include "editor/model/path.hpp"

#include <algorithm>

namespace tavrendol::editor::model {

using doc::BlockId;
using doc::Document;

std::optional<BlockId> BlockPath::scope() const {
  if (ids.empty()) return std::nullopt;
  return ids.back();
}

BlockPath BlockPath::opening(const Document& document) {
  BlockPath path;
  // A top id that names no block gives the empty path, just as a none top does.
  if (!document.top().is_none() && document.block(document.top()) != nullptr) path.push(document.top());
  return path;
}

std::optional<BlockPath> BlockPath::to_parent_of(const Document& document, BlockId block) {
  const auto* current = document.block(block);
  if (current == nullptr) return std::nullopt;
  BlockPath path;
  // Every ancestor is a distinct block, so a longer walk can only be a cycle.
  const std::size_t bound = document.blocks().size();
  while (!current->parent.is_none()) {
    // Checked before each step up. With 3 blocks the walk may take three steps, and a fourth
    // returns none.
    if (path.ids.size() >= bound) return std::nullopt;
    const BlockId parent = current->parent;
    current = document.block(parent);
    if (current == nullptr) return std::nullopt;
    path.push(parent);
  }
  // Ancestors are pushed innermost first while climbing, so reversing puts the outermost first.
  std::reverse(path.ids.begin(), path.ids.end());
  return path;
}

std::optional<BlockPath> BlockPath::showing(const Document& document, std::optional<BlockId> block) {
  if (!block) return BlockPath{};
  auto path = to_parent_of(document, *block);
  if (path) path->push(*block);
  return path;
}

bool BlockPath::is_held_by(const Document& document) const {
  return std::all_of(ids.begin(), ids.end(), [&](BlockId id) { return document.block(id) != nullptr; });
}

std::vector<BlockId> child_blocks(const doc::DocIndex::View& view, std::optional<BlockId> scope) {
  std::vector<BlockId> out;
  // The outermost level is looked up under a default-constructed id.
  const auto* entry = view.index.scope(scope.value_or(BlockId{}));
  if (entry == nullptr) return out;
  out.reserve(entry->blocks.size());
  // The index's sets are ascending already.
  for (BlockId child : entry->blocks)
    if (view.document.block(child) != nullptr) out.push_back(child);
  return out;
}

bool structure(const doc::DocIndex::View& view, BlockId block) {
  const auto* entry = view.index.scope(block);
  // A block with no index entry holds nothing.
  if (entry == nullptr) return false;
  return std::any_of(entry->blocks.begin(), entry->blocks.end(),
                     [&](BlockId child) { return view.document.block(child) != nullptr; });
}

}  // namespace tavrendol::editor::model
