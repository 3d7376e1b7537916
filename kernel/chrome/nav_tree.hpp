#pragma once
// The navigation panel's tree of blocks and the one-line label each block
// shows in it: built afresh every frame from the document on view, the
// opened path and the blocks the active tool has selected.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc/id.hpp"
#include "doc/index.hpp"
#include "doc/persistent_map.hpp"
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

  friend bool operator==(const NavNode&, const NavNode&) = default;
};

// Where a block's node is kept: under its parent, so that the children of
// a block lie together, ascending by id.
struct NavKey {
  doc::BlockId parent;
  doc::BlockId block;

  friend auto operator<=>(const NavKey&, const NavKey&) = default;
};

// The node of every block of one document value, shown or not, keyed by
// parent. A persistent map rather than nested nodes: building, copying and
// dropping a tree of any depth takes no recursion, and the tree of a
// document one commit on is the previous tree with the nodes of the blocks
// that commit changed put in or taken out. Shared between the trees of one
// document value.
struct NavNodes {
  doc::PersistentMap<NavKey, NavNode> by_parent;
  // How many nodes each parent holds; parents without any have no entry.
  doc::PersistentMap<doc::BlockId, std::uint32_t> counts;
};

// The children of one block, ascending by id, but the tree's root block
// wherever it turns up as a child: a view of the tree it came from, valid
// while a tree holding the same nodes lives.
class NavNodeList {
  using Map = doc::PersistentMap<NavKey, NavNode>;

 public:
  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using iterator_concept = std::bidirectional_iterator_tag;
    using value_type = NavNode;
    using difference_type = std::ptrdiff_t;
    using pointer = const NavNode*;
    using reference = const NavNode&;

    const_iterator() = default;

    reference operator*() const { return at_->second; }
    pointer operator->() const { return &at_->second; }
    const_iterator& operator++() {
      ++at_;
      pass_root_forward();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    const_iterator& operator--() {
      --at_;
      if (at_->first.block == skip_) --at_;
      return *this;
    }
    const_iterator operator--(int) {
      const_iterator old = *this;
      --*this;
      return old;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

   private:
    friend class NavNodeList;
    const_iterator(Map::const_iterator at, Map::const_iterator end, doc::BlockId skip)
        : at_(at), end_(end), skip_(skip) {
      pass_root_forward();
    }
    // The root shows once, as the root: a loop of parent links back to it
    // ends there.
    void pass_root_forward() {
      if (at_ != end_ && at_->first.block == skip_) ++at_;
    }

    Map::const_iterator at_;
    Map::const_iterator end_;
    doc::BlockId skip_;
  };
  using iterator = const_iterator;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  NavNodeList() = default;

  const_iterator begin() const { return {first_, last_, skip_}; }
  const_iterator end() const { return {last_, last_, skip_}; }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  const NavNode& front() const { return *begin(); }

  friend bool operator==(const NavNodeList& a, const NavNodeList& b) { return std::ranges::equal(a, b); }

 private:
  friend struct NavTree;
  NavNodeList(Map::const_iterator first, Map::const_iterator last, doc::BlockId skip, std::size_t size)
      : first_(first), last_(last), skip_(skip), size_(size) {}

  Map::const_iterator first_;
  Map::const_iterator last_;
  doc::BlockId skip_;
  std::size_t size_ = 0;
};

struct NavTree {
  // The nodes of every block; the tree shows the children of the top block,
  // or of the outermost level when the document has no top block, with
  // their descendants. Each block has one parent and the root is never shown
  // as a child, so each block appears once at most, also where the
  // document's parent links run in a loop, and blocks no chain of parents
  // leads from the root to do not appear at all.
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
  // role, its nodes with those blocks' nodes put in anew or taken out.
  // Comparing the block maps, which share what the commits left, costs what
  // changed.
  static NavTree following(const NavTree& previous, const doc::DocIndex::View& view,
                           const editor::model::BlockPath& path, std::vector<doc::BlockId> selected);

  // The nodes under the root; empty for a tree made without a document.
  NavNodeList nodes() const;
  // The children of one of this tree's nodes, ascending by id.
  NavNodeList children(const NavNode& node) const;

  // Equal trees show the same nodes, shared or not.
  friend bool operator==(const NavTree& a, const NavTree& b);

 private:
  friend struct NavTreeAccess;
  NavNodeList children_of(doc::BlockId parent) const;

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
