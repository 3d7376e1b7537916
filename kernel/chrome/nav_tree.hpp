#pragma once
// The navigation panel's tree of blocks and the one-line label each block
// shows in it: built afresh every frame from the document on view, the
// opened path and the blocks the active tool has selected.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/id.hpp"
#include "doc/index.hpp"
#include "doc/rev.hpp"
#include "editor/model/deletable.hpp"
#include "editor/model/path.hpp"

namespace tavrendol::kernel::chrome {

struct NavNode {
  std::string name;   // `content_path::name_of`
  std::string label;  // `block_label`
  doc::BlockId block;
  // Accent k − 1 of a block whose role is k ≥ 1; none for the default role.
  std::optional<std::uint8_t> accent;
  // The children: `child_count` nodes of the tree's list from `first_child`
  // on (`NavTree::children`).
  std::uint32_t first_child = 0;
  std::uint32_t child_count = 0;

  friend bool operator==(const NavNode&, const NavNode&) = default;
};

// Every node under the root in one flat list, level by level: the root's
// children first, then the children of each node in the list's order, so
// that the children of any node lie together, ascending by id. A list
// rather than nested nodes: building, copying, comparing and dropping a
// tree of any depth then takes no recursion. Shared between the trees of
// one document value: they depend on nothing else, so frames that do not
// change the document hand out the same nodes.
struct NavNodes {
  std::vector<NavNode> all;
  std::uint32_t root_count = 0;  // the first nodes of `all`

  friend bool operator==(const NavNodes&, const NavNodes&) = default;
};

struct NavTree {
  // The children of the top block, or of the outermost level when the
  // document has no top block, with their descendants. Each block appears
  // once at most, also where the document's parent links run in a loop.
  std::shared_ptr<const NavNodes> shared;
  std::vector<doc::BlockId> path;
  std::vector<doc::BlockId> selected;
  // The top block's name; none without a top block.
  std::optional<std::string> root_name;
  doc::BlockId root;  // 0 when the document has no top block

  // Built afresh from the document.
  static NavTree of(const doc::DocIndex::View& view, const editor::model::BlockPath& path,
                    std::vector<doc::BlockId> selected);
  // The same, from the nodes of `previous`: its very nodes when it was built
  // for this document value (equal stamps), or for another value of the
  // diagram whose blocks differ from this one's only in what the tree does
  // not show (their places, sizes, icons, locks); where a few blocks were
  // created, deleted, moved to another parent, retitled or given another
  // role, a copy of them with those blocks' nodes built anew. Comparing the
  // block maps, which share what the commits left, costs what changed.
  static NavTree following(const NavTree& previous, const doc::DocIndex::View& view,
                           const editor::model::BlockPath& path, std::vector<doc::BlockId> selected);

  // The nodes under the root; empty for a tree made without a document.
  std::span<const NavNode> nodes() const noexcept;
  // The children of one of this tree's nodes, ascending by id.
  std::span<const NavNode> children(const NavNode& node) const noexcept;

  // Equal trees show the same nodes, shared or not.
  friend bool operator==(const NavTree& a, const NavTree& b);

 private:
  friend struct NavTreeAccess;
  // The document value the nodes were built for, and the document itself,
  // whose blocks another value's are compared with.
  std::optional<doc::DocStamp> stamp_;
  std::optional<doc::Document> basis_;
};

// The block shapes of a selection, in its order: the blocks the tree marks.
std::vector<doc::BlockId> selected_blocks(const std::optional<editor::model::Deletable>& selection);

// The trimmed title, or "b12" when it is blank or the block is missing;
// "Adder/ALU" when the trimmed type label is not blank.
std::string block_label(const doc::DocIndex::View& view, doc::BlockId block);

}  // namespace tavrendol::kernel::chrome
