#pragma once
// The navigation panel's tree of blocks and the one-line label each block
// shows in it: built afresh every frame from the document on view, the
// opened path and the blocks the active tool has selected.

#include <cstdint>
#include <memory>
#include <optional>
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
  std::vector<NavNode> children;
  doc::id::BlockId block;
  // Accent k − 1 of a block whose role is k ≥ 1; none for the default role.
  std::optional<std::uint8_t> accent;

  friend bool operator==(const NavNode&, const NavNode&) = default;
};

// The nodes under the root, shared between the trees of one document value:
// they depend on nothing else, so frames that do not change the document
// hand out the same nodes.
using NavNodes = std::shared_ptr<const std::vector<NavNode>>;

struct NavTree {
  // The children of the top block, or of the outermost level when the
  // document has no top block, ascending by id, each with its own subtree.
  NavNodes roots;
  std::vector<doc::id::BlockId> path;
  std::vector<doc::id::BlockId> selected;
  // The top block's name; none without a top block.
  std::optional<std::string> root_name;
  doc::id::BlockId root;  // 0 when the document has no top block

  // Built afresh from the document.
  static NavTree of(const doc::document::DocIndex::View& view, const editor::path::BlockPath& path,
                    std::vector<doc::id::BlockId> selected);
  // The same, with the nodes of `previous` when it was built for this very
  // document value (equal stamps).
  static NavTree following(const NavTree& previous, const doc::document::DocIndex::View& view,
                           const editor::path::BlockPath& path, std::vector<doc::id::BlockId> selected);

  // The nodes under the root; empty for a tree made without a document.
  const std::vector<NavNode>& nodes() const noexcept;

  // Equal trees show the same nodes, shared or not.
  friend bool operator==(const NavTree& a, const NavTree& b);

 private:
  friend struct NavTreeAccess;
  // The document value the nodes were built for.
  std::optional<doc::rev::DocStamp> stamp_;
};

// The block shapes of a selection, in its order: the blocks the tree marks.
std::vector<doc::id::BlockId> selected_blocks(const std::optional<editor::shape::Deletable>& selection);

// The trimmed title, or "b12" when it is blank or the block is missing;
// "Adder/ALU" when the trimmed type label is not blank.
std::string block_label(const doc::document::DocIndex::View& view, doc::id::BlockId block);

}  // namespace tavrendol::kernel::chrome
