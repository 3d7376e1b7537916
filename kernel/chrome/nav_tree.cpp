#include "kernel/chrome/nav_tree.hpp"

#include <algorithm>
#include <limits>
#include <utility>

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

NavNode node_of(const doc::Block& record, BlockId block) {
  Names names = names_of(&record, block);
  return NavNode{std::move(names.name), std::move(names.label), block, accent_of(record)};
}

using NodeMap = doc::PersistentMap<NavKey, NavNode>;

// The node of every block of the document, under its parent.
NavNodes nodes_of(const doc::Document& document) {
  std::vector<std::pair<NavKey, NavNode>> entries;
  entries.reserve(document.blocks().size());
  document.blocks().for_each([&](BlockId id, const auto& record) {
    entries.emplace_back(NavKey{record->parent, id}, node_of(*record, id));
  });
  std::ranges::sort(entries, {}, &std::pair<NavKey, NavNode>::first);
  std::vector<std::pair<BlockId, std::uint32_t>> counts;
  for (const auto& [key, node] : entries) {
    if (counts.empty() || counts.back().first != key.parent) counts.emplace_back(key.parent, 0);
    ++counts.back().second;
  }
  NavNodes nodes;
  nodes.by_parent.assign_sorted(std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
  nodes.counts.assign_sorted(counts.begin(), counts.end());
  return nodes;
}

// Puts a block's node in under its parent, or takes it out.
void put(NavNodes& nodes, const NavKey& key, NavNode node) {
  if (nodes.by_parent.insert_or_assign(key, std::move(node))) ++nodes.counts[key.parent];
}
void take(NavNodes& nodes, const NavKey& key) {
  if (nodes.by_parent.erase(key) == 0) return;
  std::uint32_t* count = nodes.counts.edit(key.parent);
  if (--*count == 0) nodes.counts.erase(key.parent);
}

// The root whose children the tree lists: the top block, or the outermost
// level (0) when the document has none.
BlockId root_of(const doc::Document& document) {
  const BlockId top = document.top();
  return !top.is_none() && document.block(top) != nullptr ? top : BlockId{};
}

bool shown_alike(const doc::Block& a, const doc::Block& b) {
  return a.parent == b.parent && a.role == b.role && a.title.name == b.title.name &&
         a.type_label.name == b.type_label.name;
}

// The nodes of `after` from those of `before`, whose nodes are `was`: the
// blocks whose nodes differ are found by comparing the block maps, which
// share what the commits left, and only their nodes are put in or taken out.
// The very nodes of `was` where no block the tree shows changed. None past
// a few hundred changed blocks, or for many blocks in maps that share no
// nodes (a document read anew), where building costs less than comparing.
std::optional<std::shared_ptr<const NavNodes>> nodes_after(const std::shared_ptr<const NavNodes>& was,
                                                           const doc::Document& before,
                                                           const doc::Document& after) {
  const doc::BlockMap& old_blocks = before.blocks();
  const doc::BlockMap& new_blocks = after.blocks();
  if (old_blocks.shares_root_with(new_blocks)) return was;
  const std::size_t most = new_blocks.size() / 8 + 64;
  // The smallest maps share no nodes even one commit apart.
  if (new_blocks.size() > most && !old_blocks.shares_nodes_with(new_blocks)) return std::nullopt;
  std::optional<NavNodes> nodes;
  std::size_t changed = 0;
  const bool told = old_blocks.diff(new_blocks, [&](BlockId id, const auto* old_record, const auto* new_record) {
    const doc::Block* a = old_record != nullptr ? old_record->get() : nullptr;
    const doc::Block* b = new_record != nullptr ? new_record->get() : nullptr;
    if (a != nullptr && b != nullptr && shown_alike(*a, *b)) return true;
    if (++changed > most) return false;
    if (!nodes) nodes = *was;
    if (a != nullptr) take(*nodes, NavKey{a->parent, id});
    if (b != nullptr) put(*nodes, NavKey{b->parent, id}, node_of(*b, id));
    return true;
  });
  if (!told) return std::nullopt;
  if (!nodes) return was;
  return std::make_shared<const NavNodes>(std::move(*nodes));
}

}  // namespace

ScopePath ScopePath::of(const DocIndex::View& view, const editor::model::BlockPath& path) {
  return ScopePath{path.ids, editor::model::segments(view, path)};
}

struct NavTreeAccess {
  // The previous tree's nodes where the edit since left what the tree shows
  // as it was; else the previous nodes patched where a few blocks changed;
  // else nodes built anew.
  static std::shared_ptr<const NavNodes> nodes_following(const NavTree* previous, const DocIndex::View& view) {
    if (previous != nullptr && previous->shared) {
      if (previous->stamp_ == view.document.stamp()) return previous->shared;
      if (previous->basis_) {
        if (auto patched = nodes_after(previous->shared, *previous->basis_, view.document)) return *patched;
      }
    }
    return std::make_shared<const NavNodes>(nodes_of(view.document));
  }

  static NavTree built(const DocIndex::View& view, const NavTree* previous, const editor::model::BlockPath& path,
                       std::vector<BlockId> selected) {
    NavTree tree;
    const BlockId root = root_of(view.document);
    if (!root.is_none()) {
      tree.root = root;
      tree.root_name = editor::model::name_of(view, root);
    }
    tree.shared = nodes_following(previous, view);
    tree.stamp_ = view.document.stamp();
    tree.basis_ = view.document;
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

NavNodeList NavTree::children_of(BlockId parent) const {
  if (!shared) return {};
  const std::uint32_t* count = shared->counts.get(parent);
  if (count == nullptr) return {};
  const NodeMap& map = shared->by_parent;
  const NodeMap::const_iterator first = map.lower_bound(NavKey{parent, BlockId{}});
  const NodeMap::const_iterator last = parent.value == std::numeric_limits<std::uint32_t>::max()
                                           ? map.end()
                                           : map.lower_bound(NavKey{BlockId{parent.value + 1}, BlockId{}});
  // The root is listed under its parent but never shown there.
  const bool holds_root = map.contains(NavKey{parent, root});
  return NavNodeList(first, last, root, *count - (holds_root ? 1 : 0));
}

NavNodeList NavTree::nodes() const { return children_of(root); }

NavNodeList NavTree::children(const NavNode& node) const { return children_of(node.block); }

bool operator==(const NavTree& a, const NavTree& b) {
  if (a.path != b.path || a.selected != b.selected || a.root_name != b.root_name || a.root != b.root) return false;
  if (a.shared == b.shared) return true;
  // Level by level from the root: the shown nodes form a tree, so the walk
  // meets each once.
  std::vector<BlockId> parents{a.root};
  while (!parents.empty()) {
    const BlockId parent = parents.back();
    parents.pop_back();
    const NavNodeList x = a.children_of(parent);
    const NavNodeList y = b.children_of(parent);
    if (x != y) return false;
    for (const NavNode& node : x) parents.push_back(node.block);
  }
  return true;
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
