#include "kernel/chrome/nav_tree.hpp"

#include "base/utf8.hpp"
#include "editor/model/content_path.hpp"
#include "kernel/chrome/scope_path.hpp"

namespace tavrendol::kernel::chrome {

using doc::DocIndex;
using doc::BlockId;

namespace {

std::optional<std::uint8_t> accent_of(const doc::Block& block) noexcept {
  const auto role = static_cast<std::uint8_t>(block.role);
  if (role == 0) return std::nullopt;
  return static_cast<std::uint8_t>(role - 1);
}

struct Names {
  std::string name;
  std::string label;
};

// The block's name (`content_path::name_of`) and its label from one lookup.
Names names_of(const doc::Block* record, BlockId block) {
  std::string_view title = record != nullptr ? base::trim(record->title.name) : std::string_view();
  Names names{title.empty() ? doc::to_string(block) : std::string(title), {}};
  std::string_view type = record != nullptr ? base::trim(record->type_label.name) : std::string_view();
  if (type.empty()) {
    names.label = names.name;
  } else {
    names.label.reserve(names.name.size() + 1 + type.size());
    names.label.append(names.name).append("/").append(type);
  }
  return names;
}

// The tree under `root` (0: the outermost level), level by level. The index
// lists each block under its one parent only, so a block is met a second
// time only through a loop of parent links, and every such loop that is
// reachable from the root runs through the root itself: leaving the root
// out wherever it turns up as a child meets each block once at most. The
// document's block count bounds the list all the same, whatever the index.
NavNodes tree_under(const DocIndex::View& view, BlockId root) {
  NavNodes tree;
  std::vector<NavNode>& all = tree.all;
  const std::size_t limit = view.document.blocks().size();
  const auto append_children = [&](BlockId parent) {
    const doc::BlockIndex* entry = view.index.scope(parent);
    if (entry == nullptr) return;
    for (BlockId id : entry->blocks) {
      if (all.size() >= limit) return;
      if (id == root) continue;
      const doc::Block* record = view.document.block(id);
      if (record == nullptr) continue;
      Names names = names_of(record, id);
      NavNode& node = all.emplace_back();
      node.name = std::move(names.name);
      node.label = std::move(names.label);
      node.block = id;
      node.accent = accent_of(*record);
    }
  };
  append_children(root);
  tree.root_count = static_cast<std::uint32_t>(all.size());
  // The list grows behind the cursor: each node's children are appended
  // when the cursor reaches it.
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::size_t first = all.size();
    append_children(all[i].block);
    all[i].first_child = static_cast<std::uint32_t>(first);
    all[i].child_count = static_cast<std::uint32_t>(all.size() - first);
  }
  return tree;
}

// Whether the tree of `after` has the nodes of the tree of `before`: the
// same top block, the same blocks under the same parents with the same
// titles, type labels and accents. False as well past a few hundred changed
// blocks, or for many blocks in maps that share no nodes (a document read
// anew), where building costs less than comparing.
bool same_nodes(const doc::Document& before, const doc::Document& after) {
  const doc::BlockMap& was = before.blocks();
  const doc::BlockMap& now = after.blocks();
  if (before.top() != after.top() || was.size() != now.size()) return false;
  if (was.shares_root_with(now)) return true;
  const std::size_t most = now.size() / 8 + 64;
  // The smallest maps share no nodes even one commit apart.
  if (now.size() > most && !was.shares_nodes_with(now)) return false;
  std::size_t changed = 0;
  return was.diff(now, [&](BlockId, const auto* old_record, const auto* new_record) {
    if (old_record == nullptr || new_record == nullptr || *old_record == nullptr || *new_record == nullptr) return false;
    const doc::Block& a = **old_record;
    const doc::Block& b = **new_record;
    return a.parent == b.parent && a.role == b.role && a.title.name == b.title.name &&
           a.type_label.name == b.type_label.name && ++changed <= most;
  });
}

}  // namespace

ScopePath ScopePath::of(const DocIndex::View& view, const editor::model::BlockPath& path) {
  return ScopePath{path.ids, editor::model::segments(view, path)};
}

struct NavTreeAccess {
  static NavTree built(const DocIndex::View& view, const NavTree* previous, const editor::model::BlockPath& path,
                       std::vector<BlockId> selected) {
    NavTree tree;
    const BlockId top = view.document.top();
    const bool has_top = !top.is_none() && view.document.block(top) != nullptr;
    if (has_top) {
      tree.root = top;
      tree.root_name = editor::model::name_of(view, top);
    }
    tree.stamp_ = view.document.stamp();
    tree.basis_ = view.document;
    if (previous != nullptr && previous->shared &&
        (previous->stamp_ == tree.stamp_ || (previous->basis_ && same_nodes(*previous->basis_, view.document)))) {
      tree.shared = previous->shared;
    } else {
      tree.shared = std::make_shared<const NavNodes>(tree_under(view, has_top ? top : BlockId{}));
    }
    tree.path = path.ids;
    tree.selected = std::move(selected);
    return tree;
  }
};

NavTree NavTree::of(const DocIndex::View& view, const editor::model::BlockPath& path, std::vector<BlockId> selected) {
  return NavTreeAccess::built(view, nullptr, path, std::move(selected));
}

NavTree NavTree::following(const NavTree& previous, const DocIndex::View& view, const editor::model::BlockPath& path,
                           std::vector<BlockId> selected) {
  return NavTreeAccess::built(view, &previous, path, std::move(selected));
}

std::span<const NavNode> NavTree::nodes() const noexcept {
  if (!shared) return {};
  return std::span(shared->all).first(shared->root_count);
}

std::span<const NavNode> NavTree::children(const NavNode& node) const noexcept {
  if (!shared) return {};
  return std::span(shared->all).subspan(node.first_child, node.child_count);
}

bool operator==(const NavTree& a, const NavTree& b) {
  static const NavNodes none;
  const NavNodes& a_nodes = a.shared ? *a.shared : none;
  const NavNodes& b_nodes = b.shared ? *b.shared : none;
  return a_nodes == b_nodes && a.path == b.path && a.selected == b.selected && a.root_name == b.root_name &&
         a.root == b.root;
}

std::vector<BlockId> selected_blocks(const std::optional<editor::model::Deletable>& selection) {
  std::vector<BlockId> blocks;
  if (!selection) return blocks;
  std::optional<std::vector<editor::model::ShapeId>> shapes = selection->shapes();
  if (!shapes) return blocks;
  for (const editor::model::ShapeId& shape : *shapes)
    if (shape.kind == editor::model::ShapeKind::Block) blocks.push_back(BlockId{shape.id});
  return blocks;
}

std::string block_label(const DocIndex::View& view, BlockId block) {
  return names_of(view.document.block(block), block).label;
}

}  // namespace tavrendol::kernel::chrome
