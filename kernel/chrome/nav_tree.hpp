#pragma once
// The navigation panel's tree of blocks and the one-line label each block
// shows in it: built afresh every frame from the document on view, the
// opened path and the blocks the active tool has selected.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "doc/id.hpp"
#include "doc/index.hpp"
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

struct NavTree {
  // The children of the top block, or of the outermost level when the
  // document has no top block, ascending by id, each with its own subtree.
  std::vector<NavNode> roots;
  std::vector<doc::id::BlockId> path;
  std::vector<doc::id::BlockId> selected;
  // The top block's name; none without a top block.
  std::optional<std::string> root_name;
  doc::id::BlockId root;  // 0 when the document has no top block

  static NavTree of(const doc::document::DocIndex::View& view, const editor::path::BlockPath& path,
                    std::vector<doc::id::BlockId> selected);

  friend bool operator==(const NavTree&, const NavTree&) = default;
};

// The block shapes of a selection, in its order: the blocks the tree marks.
std::vector<doc::id::BlockId> selected_blocks(const std::optional<editor::shape::Deletable>& selection);

// The trimmed title, or "b12" when it is blank or the block is missing;
// "Adder/ALU" when the trimmed type label is not blank.
std::string block_label(const doc::document::DocIndex::View& view, doc::id::BlockId block);

}  // namespace tavrendol::kernel::chrome
