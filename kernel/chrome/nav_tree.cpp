#include "kernel/chrome/nav_tree.hpp"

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

struct Names {
  std::string name;
  std::string label;
};

// The block's name (`content_path::name_of`) and its label from one lookup.
Names names_of(const doc::block_model::Block* record, BlockId block) {
  std::string_view title = record != nullptr ? base::utf8::trim(record->title.name) : std::string_view();
  Names names{title.empty() ? doc::id::to_string(block) : std::string(title), {}};
  std::string_view type = record != nullptr ? base::utf8::trim(record->type_label.name) : std::string_view();
  if (type.empty()) {
    names.label = names.name;
  } else {
    names.label.reserve(names.name.size() + 1 + type.size());
    names.label.append(names.name).append("/").append(type);
  }
  return names;
}

// Builds the subtree of every child of `parent`. Folding keeps parent links
// acyclic and the index lists a block under one parent only, yet the depth
// is bounded all the same so that a damaged document cannot exhaust the
// stack.
std::vector<NavNode> children_of(const DocIndex::View& view, std::optional<BlockId> parent, std::size_t depth) {
  std::vector<NavNode> nodes;
  if (depth > view.document.blocks().size()) return nodes;
  std::vector<BlockId> ids = editor::path::child_blocks(view, parent);
  nodes.reserve(ids.size());
  for (BlockId id : ids) {
    const doc::block_model::Block* record = view.document.block(id);
    Names names = names_of(record, id);
    NavNode& node = nodes.emplace_back();
    node.name = std::move(names.name);
    node.label = std::move(names.label);
    node.block = id;
    if (record != nullptr) node.accent = accent_of(*record);
    node.children = children_of(view, id, depth + 1);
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
  return names_of(view.document.block(block), block).label;
}

}  // namespace tavrendol::kernel::chrome
