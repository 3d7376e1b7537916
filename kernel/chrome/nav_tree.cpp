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

// Appends the node of a block, without children yet.
NavNode& append_node(std::vector<NavNode>& all, const doc::Block& record, BlockId block) {
  Names names = names_of(&record, block);
  NavNode& node = all.emplace_back();
  node.name = std::move(names.name);
  node.label = std::move(names.label);
  node.block = block;
  node.accent = accent_of(record);
  return node;
}

// The tree under `root` (0: the outermost level), level by level. The index
// lists each block under its one parent only, so a block is met a second
// time only through a loop of parent links, and every such loop that is
// reachable from the root runs through the root itself: leaving the root
// out wherever it turns up as a child meets each block once at most. The
// document's block count bounds the list all the same, whatever the index.
// Calls f(id, record) for every child of `parent` the index lists, but
// `root` and blocks without a record, while f answers true; false when f
// stopped the walk.
template <class F>
bool each_child(const DocIndex::View& view, BlockId parent, BlockId root, F&& f) {
  const doc::BlockIndex* entry = view.index.scope(parent);
  if (entry == nullptr) return true;
  for (BlockId id : entry->blocks) {
    if (id == root) continue;
    const doc::Block* record = view.document.block(id);
    if (record != nullptr && !f(id, *record)) return false;
  }
  return true;
}

NavNodes tree_under(const DocIndex::View& view, BlockId root) {
  NavNodes tree;
  std::vector<NavNode>& all = tree.all;
  const std::size_t limit = view.document.blocks().size();
  const auto append_children = [&](BlockId parent) {
    each_child(view, parent, root, [&](BlockId id, const doc::Block& record) {
      if (all.size() >= limit) return false;
      append_node(all, record, id);
      return true;
    });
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

// The root whose children the tree lists: the top block, or the outermost
// level (0) when the document has none.
BlockId root_of(const doc::Document& document) {
  const BlockId top = document.top();
  return !top.is_none() && document.block(top) != nullptr ? top : BlockId{};
}

// What an edit changed of what the tree shows.
struct TreeEdit {
  // Ascending: the blocks created, deleted, or given another parent, role,
  // title or type label.
  std::vector<BlockId> blocks;
  // Those of them that the edit left in the document, by parent, then
  // ascending: the nodes to build, each under its parent.
  struct Arrival {
    BlockId parent;
    BlockId block;
    friend auto operator<=>(const Arrival&, const Arrival&) = default;
  };
  std::vector<Arrival> arrivals;
  // Ascending, once each: the parents the blocks left or joined, whose lists
  // of children are the only ones that change.
  std::vector<BlockId> parents;
  // Bit k set where a parent's identifier is k modulo 64: asked for every
  // node, the filter answers most of them without a search.
  std::uint64_t parent_bits = 0;

  bool touches(BlockId parent) const {
    return (parent_bits >> (parent.value % 64) & 1) != 0 && std::binary_search(parents.begin(), parents.end(), parent);
  }
};

bool shown_alike(const doc::Block& a, const doc::Block& b) {
  return a.parent == b.parent && a.role == b.role && a.title.name == b.title.name &&
         a.type_label.name == b.type_label.name;
}

// The blocks whose nodes differ between the trees of `before` and `after`,
// found by comparing the block maps, which share what the commits left.
// None past a few hundred changed blocks, or for many blocks in maps that
// share no nodes (a document read anew), where building costs less than
// comparing.
std::optional<TreeEdit> edit_between(const doc::Document& before, const doc::Document& after) {
  TreeEdit edit;
  const doc::BlockMap& was = before.blocks();
  const doc::BlockMap& now = after.blocks();
  if (was.shares_root_with(now)) return edit;
  const std::size_t most = now.size() / 8 + 64;
  // The smallest maps share no nodes even one commit apart.
  if (now.size() > most && !was.shares_nodes_with(now)) return std::nullopt;
  const bool told = was.diff(now, [&](BlockId id, const auto* old_record, const auto* new_record) {
    const doc::Block* a = old_record != nullptr ? old_record->get() : nullptr;
    const doc::Block* b = new_record != nullptr ? new_record->get() : nullptr;
    if (a != nullptr && b != nullptr && shown_alike(*a, *b)) return true;
    if (edit.blocks.size() >= most) return false;
    edit.blocks.push_back(id);
    if (a != nullptr) edit.parents.push_back(a->parent);
    if (b != nullptr) {
      edit.parents.push_back(b->parent);
      edit.arrivals.push_back({b->parent, id});
    }
    return true;
  });
  if (!told) return std::nullopt;
  std::sort(edit.arrivals.begin(), edit.arrivals.end());
  std::sort(edit.parents.begin(), edit.parents.end());
  edit.parents.erase(std::unique(edit.parents.begin(), edit.parents.end()), edit.parents.end());
  for (BlockId parent : edit.parents) edit.parent_bits |= std::uint64_t{1} << (parent.value % 64);
  return edit;
}

// A node whose block had no node in the previous tree, so no children to
// take from it.
constexpr std::uint32_t NO_CHILDREN = std::numeric_limits<std::uint32_t>::max();

// The tree of `view` from the previous tree of the same root, level by level
// as `tree_under` lays it, for an edit that changed the blocks of `edit`.
// Where the edit left a node's children alone, the node takes them from the
// previous tree as they stand, nodes and all, one run of copies with no
// lookups and no names built; where it touched them, runs of the previous
// children are copied between the changed blocks, whose nodes are built
// anew or left out. While the cursor has not reached a node, its
// `first_child` and `child_count` still point at its children in the
// previous tree (NO_CHILDREN where it had no node there, and its children
// are listed from the index). None where the list would pass the document's
// block count, which only a broken index brings about and which
// `tree_under` settles its own way.
std::optional<NavNodes> tree_after(const NavNodes& previous, const DocIndex::View& view, BlockId root,
                                   const TreeEdit& edit) {
  NavNodes tree;
  std::vector<NavNode>& all = tree.all;
  const std::size_t limit = view.document.blocks().size();
  all.reserve(std::min(limit, previous.all.size() + edit.arrivals.size()));
  const auto copy = [&](std::span<const NavNode> nodes) {
    if (all.size() + nodes.size() > limit) return false;
    all.insert(all.end(), nodes.begin(), nodes.end());
    return true;
  };
  const auto build = [&](const doc::Block& record, BlockId id) {
    if (all.size() >= limit) return false;
    append_node(all, record, id).first_child = NO_CHILDREN;
    return true;
  };
  // The children of a node new to the tree, all from the index.
  const auto list_children = [&](BlockId parent) {
    return each_child(view, parent, root, [&](BlockId id, const doc::Block& record) { return build(record, id); });
  };
  // The children of `parent` whose previous children are `was`, which the
  // edit touched: the blocks the edit left alone keep their nodes, those it
  // changed that are still under `parent` come in with new ones.
  const auto merge_children = [&](BlockId parent, std::span<const NavNode> was) {
    auto old = was.begin();
    auto changed = edit.blocks.begin();
    // Copies the previous children below `stop` but for the changed ones.
    const auto copy_below = [&](BlockId stop) {
      while (old != was.end() && old->block < stop) {
        changed = std::lower_bound(changed, edit.blocks.end(), old->block);
        if (changed != edit.blocks.end() && *changed == old->block) {
          ++old;
          continue;
        }
        const BlockId until = changed != edit.blocks.end() ? std::min(*changed, stop) : stop;
        const auto run = std::ranges::lower_bound(old, was.end(), until, {}, &NavNode::block);
        if (!copy(std::span(old, run))) return false;
        old = run;
      }
      return true;
    };
    for (const TreeEdit::Arrival& arrival :
         std::ranges::equal_range(edit.arrivals, parent, {}, &TreeEdit::Arrival::parent)) {
      const BlockId id = arrival.block;
      if (!copy_below(id)) return false;
      if (id == root) continue;
      const doc::Block* record = view.document.block(id);
      if (record == nullptr) continue;
      if (!build(*record, id)) return false;
      // A block that stays under its parent keeps its children's place.
      if (old != was.end() && old->block == id) {
        all.back().first_child = old->first_child;
        all.back().child_count = old->child_count;
        ++old;
      }
    }
    return copy_below(BlockId{std::numeric_limits<std::uint32_t>::max()});
  };
  const auto append_children = [&](BlockId parent, std::uint32_t first, std::uint32_t count) {
    if (first == NO_CHILDREN) return list_children(parent);
    const std::span<const NavNode> was = std::span(previous.all).subspan(first, count);
    return edit.touches(parent) ? merge_children(parent, was) : copy(was);
  };
  if (!append_children(root, 0, previous.root_count)) return std::nullopt;
  tree.root_count = static_cast<std::uint32_t>(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::uint32_t first = static_cast<std::uint32_t>(all.size());
    const std::uint32_t was_first = std::exchange(all[i].first_child, first);
    const std::uint32_t was_count = std::exchange(all[i].child_count, 0);
    // Most nodes are leaves the edit did not touch.
    if (was_count == 0 && was_first != NO_CHILDREN && !edit.touches(all[i].block)) continue;
    if (!append_children(all[i].block, was_first, was_count)) return std::nullopt;
    all[i].child_count = static_cast<std::uint32_t>(all.size() - first);
  }
  return tree;
}

}  // namespace

ScopePath ScopePath::of(const DocIndex::View& view, const editor::model::BlockPath& path) {
  return ScopePath{path.ids, editor::model::segments(view, path)};
}

struct NavTreeAccess {
  // The previous tree's nodes where the edit since left what the tree shows
  // as it was; else the previous nodes patched where a few blocks changed;
  // else nodes built anew.
  static std::shared_ptr<const NavNodes> nodes_following(const NavTree* previous, const DocIndex::View& view,
                                                         BlockId root) {
    if (previous != nullptr && previous->shared) {
      if (previous->stamp_ == view.document.stamp()) return previous->shared;
      const doc::Document* before = previous->basis_ ? &*previous->basis_ : nullptr;
      std::optional<TreeEdit> edit;
      if (before != nullptr && root_of(*before) == root) edit = edit_between(*before, view.document);
      if (edit && edit->blocks.empty()) return previous->shared;
      if (edit) {
        if (std::optional<NavNodes> patched = tree_after(*previous->shared, view, root, *edit)) {
          return std::make_shared<const NavNodes>(std::move(*patched));
        }
      }
    }
    return std::make_shared<const NavNodes>(tree_under(view, root));
  }

  static NavTree built(const DocIndex::View& view, const NavTree* previous, const editor::model::BlockPath& path,
                       std::vector<BlockId> selected) {
    NavTree tree;
    const BlockId root = root_of(view.document);
    if (!root.is_none()) {
      tree.root = root;
      tree.root_name = editor::model::name_of(view, root);
    }
    tree.shared = nodes_following(previous, view, root);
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
