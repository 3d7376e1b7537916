#include "kernel/chrome/nav_tree.hpp"

#include <fmt/format.h>

#include "base/utf8.hpp"
#include "editor/model/content_path.hpp"
#include "kernel/chrome/scope_path.hpp"

namespace tavrendol::kernel::chrome {

using doc::document::DocIndex;
using doc::id::BlockId;

namespace {

std::optional<std::uint8_t> accent_of(const doc::block_model::Block& block) noexcept {
  const auto role = static_cast<std::uint8_t>(block.role);
  if (role == 0) return std::nullopt;
  return static_cast<std::uint8_t>(role - 1);
}

// Builds the subtree of every child of `parent`. A parent chain that runs in
// a circle cannot reach here: the index lists a block under one parent only
// and folding keeps parent links acyclic, yet the depth is bounded all the
// same so that a damaged document cannot exhaust the stack.
std::vector<NavNode> children_of(const DocIndex::View& view, std::optional<BlockId> parent, std::size_t depth) {
  std::vector<NavNode> nodes;
  if (depth > view.document.blocks().size()) return nodes;
  std::vector<BlockId> ids = editor::path::child_blocks(view, parent);
  nodes.reserve(ids.size());
  for (BlockId id : ids) {
    NavNode node;
    node.name = editor::content_path::name_of(view, id);
    node.label = block_label(view, id);
    node.block = id;
    if (const auto* block = view.document.block(id)) node.accent = accent_of(*block);
    node.children = children_of(view, id, depth + 1);
    nodes.push_back(std::move(node));
  }
  return nodes;
}

}  // namespace

ScopePath ScopePath::of(const DocIndex::View& view, const editor::path::BlockPath& path) {
  return ScopePath{path.ids, editor::content_path::segments(view, path)};
}

NavTree NavTree::of(const DocIndex::View& view, const editor::path::BlockPath& path, std::vector<BlockId> selected) {
  NavTree tree;
  const BlockId top = view.document.top();
  const bool has_top = !top.is_none() && view.document.block(top) != nullptr;
  if (has_top) {
    tree.root = top;
    tree.root_name = editor::content_path::name_of(view, top);
  }
  tree.roots = children_of(view, has_top ? std::optional<BlockId>(top) : std::nullopt, 0);
  tree.path = path.ids;
  tree.selected = std::move(selected);
  return tree;
}

std::vector<BlockId> selected_blocks(const std::optional<editor::shape::Deletable>& selection) {
  std::vector<BlockId> blocks;
  if (!selection) return blocks;
  std::optional<std::vector<editor::shape::ShapeId>> shapes = selection->shapes();
  if (!shapes) return blocks;
  for (const editor::shape::ShapeId& shape : *shapes)
    if (shape.kind == editor::shape::ShapeKind::Block) blocks.push_back(BlockId{shape.id});
  return blocks;
}

std::string block_label(const DocIndex::View& view, BlockId block) {
  const auto* record = view.document.block(block);
  std::string_view title = record != nullptr ? base::utf8::trim(record->title.name) : std::string_view();
  std::string label = title.empty() ? doc::id::to_string(block) : std::string(title);
  if (record != nullptr) {
    std::string_view type = base::utf8::trim(record->type_label.name);
    if (!type.empty()) return fmt::format("{}/{}", label, type);
  }
  return label;
}

}  // namespace tavrendol::kernel::chrome
