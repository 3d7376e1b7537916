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
// taken twice, and finds nothing left to lower the second time).
//
// A bucket is a stack of small chunks drawn from one pool and given back
// to it as they empty, so that the queue holds about as much memory as the
// entries waiting in it, and grows by a few large steps instead of one
// allocation per bucket.

#include <algorithm>
#include <array>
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

  // Empties the queue and starts its units afresh, keeping its room.
  void clear() noexcept {
    if (!heads_.empty()) heads_.assign(SPAN, NIL);
    chunks_.clear();
    free_ = NIL;
    far_.clear();
    current_ = 0;
    in_ring_ = 0;
    size_ = 0;
  }

  // Contract: unit ≥ the unit of the state last taken.
  void push(std::uint32_t unit, std::uint32_t state) {
    ++size_;
    if (unit - current_ >= SPAN || heads_.empty()) [[unlikely]] {
      push_far(unit, state);
      return;
    }
    into_ring(unit, state);
  }

  // Contract: not empty.
  std::uint32_t pop() {
    while (heads_[current_ % SPAN] == NIL) advance();
    std::uint32_t& head = heads_[current_ % SPAN];
    Chunk& chunk = chunks_[head];
    const std::uint32_t state = chunk.items[--chunk.count];
    if (chunk.count == 0) {
      const std::uint32_t emptied = head;
      head = chunk.next;
      chunk.next = free_;
      free_ = emptied;
    }
    --in_ring_;
    --size_;
    return state;
  }

 private:
  static constexpr std::uint32_t NIL = 0xFFFFFFFFu;
  // One cache line: the chunk below it in its bucket (or the next free
  // one), how many entries it holds, and the entries.
  struct Chunk {
    std::uint32_t next = NIL;
    std::uint32_t count = 0;
    std::array<std::uint32_t, 14> items;
  };

  void into_ring(std::uint32_t unit, std::uint32_t state) {
    std::uint32_t& head = heads_[unit % SPAN];
    if (head == NIL || chunks_[head].count == std::tuple_size_v<decltype(Chunk::items)>) {
      std::uint32_t fresh = free_;
      if (fresh != NIL) {
        free_ = chunks_[fresh].next;
      } else {
        fresh = static_cast<std::uint32_t>(chunks_.size());
        chunks_.emplace_back();
      }
      chunks_[fresh].next = head;
      chunks_[fresh].count = 0;
      head = fresh;
    }
    Chunk& chunk = chunks_[head];
    chunk.items[chunk.count++] = state;
    ++in_ring_;
  }

  [[gnu::noinline]] void push_far(std::uint32_t unit, std::uint32_t state) {
    // The ring is made on first use.
    if (heads_.empty()) heads_.assign(SPAN, NIL);
    if (unit - current_ < SPAN) {
      into_ring(unit, state);
    } else {
      far_.push_back({unit, state});
      std::push_heap(far_.begin(), far_.end(), std::greater<>{});
    }
  }

  // On to the next unit, or to the first unit waiting beyond the ring when
  // the ring is empty, taking in what waits there within reach.
  [[gnu::noinline]] void advance() {
    current_ = in_ring_ == 0 ? far_.front().first : current_ + 1;
    while (!far_.empty() && far_.front().first - current_ < SPAN) {
      into_ring(far_.front().first, far_.front().second);
      std::pop_heap(far_.begin(), far_.end(), std::greater<>{});
      far_.pop_back();
    }
  }

  std::vector<std::uint32_t> heads_;  // per bucket, its top chunk or NIL
  std::vector<Chunk> chunks_;
  std::uint32_t free_ = NIL;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> far_;  // a min-heap by unit
  std::uint32_t current_ = 0;
  std::size_t in_ring_ = 0;
  std::size_t size_ = 0;
};

}  // namespace tavrendol::router
