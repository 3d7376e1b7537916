#pragma once
// Records made by the thousand (a document read from its text, or created
// whole by one commit) share their allocations: they are placed many to a
// block, and each record's pointer shares the ownership of its block. A
// million records then cost a few hundred allocations instead of a million,
// and no allocator header or reference count of their own each.
//
// A block lives while any record of it does. A record that an edit replaces
// keeps its place until the rest of its block goes, so a block never holds
// more than it did when it was filled. Blocks start small and double up to
// a fixed size, so that a document of a few records takes little room.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "base/resident.hpp"

namespace tavrendol::doc {

template <class E>
class RecordBlocks {
 public:
  // The most room one block takes.
  static constexpr std::size_t BLOCK_BYTES = std::size_t{256} << 10;
  static constexpr std::size_t FIRST = 16;
  static constexpr std::size_t MOST = std::max(FIRST, BLOCK_BYTES / sizeof(E));

  // A new record made from the arguments, in the current block.
  template <class... Args>
  E& emplace(Args&&... args) {
    if (!block_ || block_->size() == block_->capacity()) {
      const std::size_t room = block_ ? std::min(2 * block_->capacity(), MOST) : FIRST;
      block_ = std::make_shared<std::vector<E>>();
      // Filled from end to end: its pages come in one go, not one fault each.
      base::reserve_resident(*block_, room);
    }
    return block_->emplace_back(std::forward<Args>(args)...);
  }
  // The record made last, sharing its block.
  std::shared_ptr<const E> last() const { return std::shared_ptr<const E>(block_, &block_->back()); }

  template <class... Args>
  std::shared_ptr<const E> make(Args&&... args) {
    emplace(std::forward<Args>(args)...);
    return last();
  }

 private:
  // Never grows past the room reserved: the records must not move.
  std::shared_ptr<std::vector<E>> block_;
};

}  // namespace tavrendol::doc
