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

// Builds the subtree of every child of `parent` (0: the outermost level)
// that the document holds, ascending. Folding keeps parent links acyclic and
// the index lists a block under one parent only, yet the depth is bounded all
// the same so that a damaged document cannot exhaust the stack.
std::vector<NavNode> children_of(const DocIndex::View& view, BlockId parent, std::size_t depth) {
  std::vector<NavNode> nodes;
  const doc::document::BlockIndex* entry = view.index.scope(parent);
  if (entry == nullptr || entry->blocks.size() == 0 || depth > view.document.blocks().size()) return nodes;
  nodes.reserve(entry->blocks.size());
  for (BlockId id : entry->blocks) {
    const doc::block_model::Block* record = view.document.block(id);
    if (record == nullptr) continue;
    Names names = names_of(record, id);
    NavNode& node = nodes.emplace_back();
    node.name = std::move(names.name);
    node.label = std::move(names.label);
    node.block = id;
    node.accent = accent_of(*record);
    node.children = children_of(view, id, depth + 1);
  }
  return nodes;
}

}  // namespace

ScopePath ScopePath::of(const DocIndex::View& view, const editor::path::BlockPath& path) {
  return ScopePath{path.ids, editor::content_path::segments(view, path)};
}

struct NavTreeAccess {
  static NavTree built(const DocIndex::View& view, const NavTree* previous, const editor::path::BlockPath& path,
                       std::vector<BlockId> selected) {
    NavTree tree;
    const BlockId top = view.document.top();
    const bool has_top = !top.is_none() && view.document.block(top) != nullptr;
    if (has_top) {
      tree.root = top;
      tree.root_name = editor::content_path::name_of(view, top);
    }
    tree.stamp_ = view.document.stamp();
    if (previous != nullptr && previous->stamp_ == tree.stamp_ && previous->roots) {
      tree.roots = previous->roots;
    } else {
      tree.roots = std::make_shared<const std::vector<NavNode>>(children_of(view, has_top ? top : BlockId{}, 0));
    }
    tree.path = path.ids;
    tree.selected = std::move(selected);
    return tree;
  }
};

NavTree NavTree::of(const DocIndex::View& view, const editor::path::BlockPath& path, std::vector<BlockId> selected) {
  return NavTreeAccess::built(view, nullptr, path, std::move(selected));
}

NavTree NavTree::following(const NavTree& previous, const DocIndex::View& view, const editor::path::BlockPath& path,
                           std::vector<BlockId> selected) {
  return NavTreeAccess::built(view, &previous, path, std::move(selected));
}

const std::vector<NavNode>& NavTree::nodes() const noexcept {
  static const std::vector<NavNode> none;
  return roots ? *roots : none;
}

bool operator==(const NavTree& a, const NavTree& b) {
  return a.nodes() == b.nodes() && a.path == b.path && a.selected == b.selected && a.root_name == b.root_name &&
         a.root == b.root;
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
