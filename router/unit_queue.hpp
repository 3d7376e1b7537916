#pragma once
// A bucket queue by whole units, for the measuring passes: every move they
// price costs at least one unit, so all the states queued in the least
// unit are final once it is reached, and are taken in any order. A ring
// of buckets, one per unit, covers the SPAN units from the current one on;
// one move never reaches further, so only the passes' first entries (their
// sources, which may start far apart) can land beyond the ring, and wait
// in a heap until the ring comes within reach of them.
//
// Entries are bare states: a pass reads a taken state's cost from its own
// table, and a state whose cost has dropped to an earlier unit since it was
// queued is stale there (an entry queued again within the same unit is
// taken twice, and finds nothing left to lower the second time). The
// buckets keep their room between passes.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tavrendol::router {

class UnitQueue {
 public:
  // More units than a single move of any pass costs.
  static constexpr std::uint32_t SPAN = 8192;

  bool empty() const noexcept { return size_ == 0; }
  // The unit of the state last taken.
  std::uint32_t unit() const noexcept { return current_; }

  void clear() noexcept {
    for (std::vector<std::uint32_t>& b : ring_) b.clear();
    far_.clear();
    current_ = 0;
    in_ring_ = 0;
    size_ = 0;
  }

  // Contract: unit ≥ the unit of the state last taken.
  void push(std::uint32_t unit, std::uint32_t state) {
    if (unit - current_ < SPAN && !ring_.empty()) [[likely]] {
      ring_[unit % SPAN].push_back(state);
      ++in_ring_;
      ++size_;
    } else {
      push_far(unit, state);
    }
  }

  // Contract: not empty.
  std::uint32_t pop() {
    for (;;) {
      std::vector<std::uint32_t>& b = ring_[current_ % SPAN];
      if (!b.empty()) [[likely]] {
        const std::uint32_t state = b.back();
        b.pop_back();
        --in_ring_;
        --size_;
        return state;
      }
      advance();
    }
  }

 private:
  [[gnu::noinline]] void push_far(std::uint32_t unit, std::uint32_t state) {
    // The ring is made on first use: a router that never measures has none.
    if (ring_.empty()) ring_.resize(SPAN);
    if (unit - current_ < SPAN) {
      ring_[unit % SPAN].push_back(state);
      ++in_ring_;
    } else {
      far_.push_back({unit, state});
      std::push_heap(far_.begin(), far_.end(), std::greater<>{});
    }
    ++size_;
  }

  // On to the next unit, or to the first unit waiting beyond the ring when
  // the ring is empty, taking in what waits there within reach.
  void advance() {
    current_ = in_ring_ == 0 ? far_.front().first : current_ + 1;
    while (!far_.empty() && far_.front().first - current_ < SPAN) {
      ring_[far_.front().first % SPAN].push_back(far_.front().second);
      ++in_ring_;
      std::pop_heap(far_.begin(), far_.end(), std::greater<>{});
      far_.pop_back();
    }
  }

  std::vector<std::vector<std::uint32_t>> ring_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> far_;  // a min-heap by unit
  std::uint32_t current_ = 0;
  std::size_t in_ring_ = 0;
  std::size_t size_ = 0;
};

}  // namespace tavrendol::router
