#pragma once
// A bucket queue by whole units, for the measuring passes: every move they
// price costs at least one unit, so all the states queued in the least
// unit are final once it is reached, and are taken in any order. A ring
// of buckets, one per unit, covers the SPAN units from the current one on;
// one move never reaches further, so only the passes' first entries (their
// sources, which may start far apart) can land beyond the ring, and wait
// in a heap until the ring comes within reach of them.
//
// A bucket is a list linked through its states: each state queued in the
// ring holds the next state of its bucket and the one before it (or its
// bucket, for the first), in room the pass lends the queue. A state queued
// again at a lower cost moves to its new bucket, so the ring holds a state
// at most once and never gives back one whose cost has dropped since: a
// pass takes about as many states as it measures, not one more for every
// time it lowered one. An entry waiting beyond the ring is not moved: when
// the ring reaches it, it is dropped if its state is queued in the ring by
// then, else taken in; a state taken before that is given back a second
// time, and the pass finds its cost in an earlier unit and nothing left
// to lower.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace tavrendol::router {

class UnitQueue {
 public:
  // More units than a single move of any pass costs.
  static constexpr std::uint32_t SPAN = 8192;
  // The room a state's links take.
  static constexpr std::size_t LINK_BYTES = 8;

  // Empties the queue and starts its units afresh, for states numbered
  // below room.size() / LINK_BYTES, whose links it keeps in `room` until
  // the next clear; what the room held is never read. Contract: fewer than
  // 2^31 states.
  void clear(std::span<std::byte> room) noexcept {
    heads_.assign(SPAN, NIL);
    far_.clear();
    current_ = 0;
    in_ring_ = 0;
    room_ = room.data();
    assert(room.size() / LINK_BYTES < HEAD);
  }

  bool empty() const noexcept { return in_ring_ == 0 && far_.empty(); }
  // The unit of the state last taken.
  std::uint32_t unit() const noexcept { return current_; }

  // Queues a state for the first time since the last clear. Contract:
  // unit ≥ the unit of the state last taken.
  void push_new(std::uint32_t unit, std::uint32_t state) {
    if (unit - current_ >= SPAN) [[unlikely]] {
      push_far(unit, state);
      return;
    }
    link(unit % SPAN, state);
  }
  // Queues again a state queued before, lower than then, and not taken
  // since, moving it to `unit` when it waits in the ring. Contract: unit ≥
  // the unit of the state last taken.
  void push(std::uint32_t unit, std::uint32_t state) {
    if (before(state) != UNQUEUED) unlink(state);
    push_new(unit, state);
  }

  // Contract: not empty.
  std::uint32_t pop() {
    while (heads_[current_ % SPAN] == NIL) advance();
    std::uint32_t& head = heads_[current_ % SPAN];
    const std::uint32_t state = head;
    const std::uint32_t next = after(state);
    head = next;
    if (next != NIL) set_before(next, HEAD | (current_ % SPAN));
    set_before(state, UNQUEUED);
    --in_ring_;
    return state;
  }

 private:
  static constexpr std::uint32_t NIL = 0xFFFFFFFFu;
  // A state's first word: the state before it in its bucket, or HEAD with
  // its bucket for the first, or UNQUEUED outside the ring. Its second: the
  // state after it, or NIL.
  static constexpr std::uint32_t HEAD = 0x80000000u;
  static constexpr std::uint32_t UNQUEUED = 0xFFFFFFFFu;

  std::uint32_t word(std::uint32_t state, std::size_t k) const noexcept {
    std::uint32_t w;
    std::memcpy(&w, room_ + state * LINK_BYTES + k * 4, 4);
    return w;
  }
  void set_word(std::uint32_t state, std::size_t k, std::uint32_t w) noexcept {
    std::memcpy(room_ + state * LINK_BYTES + k * 4, &w, 4);
  }
  std::uint32_t before(std::uint32_t state) const noexcept { return word(state, 0); }
  std::uint32_t after(std::uint32_t state) const noexcept { return word(state, 1); }
  void set_before(std::uint32_t state, std::uint32_t w) noexcept { set_word(state, 0, w); }
  void set_after(std::uint32_t state, std::uint32_t w) noexcept { set_word(state, 1, w); }

  void link(std::uint32_t bucket, std::uint32_t state) {
    const std::uint32_t first = heads_[bucket];
    set_before(state, HEAD | bucket);
    set_after(state, first);
    if (first != NIL) set_before(first, state);
    heads_[bucket] = state;
    ++in_ring_;
  }

  void unlink(std::uint32_t state) {
    const std::uint32_t prev = before(state);
    const std::uint32_t next = after(state);
    if ((prev & HEAD) != 0) {
      heads_[prev & ~HEAD] = next;
    } else {
      set_after(prev, next);
    }
    if (next != NIL) set_before(next, prev);
    set_before(state, UNQUEUED);
    --in_ring_;
  }

  [[gnu::noinline]] void push_far(std::uint32_t unit, std::uint32_t state) {
    set_before(state, UNQUEUED);
    far_.push_back({unit, state});
    std::push_heap(far_.begin(), far_.end(), std::greater<>{});
  }

  // On to the next unit, or to the first unit waiting beyond the ring when
  // the ring is empty, taking in what waits there within reach.
  [[gnu::noinline]] void advance() {
    current_ = in_ring_ == 0 ? far_.front().first : current_ + 1;
    while (!far_.empty() && far_.front().first - current_ < SPAN) {
      const auto [unit, state] = far_.front();
      std::pop_heap(far_.begin(), far_.end(), std::greater<>{});
      far_.pop_back();
      if (before(state) == UNQUEUED) link(unit % SPAN, state);
    }
  }

  std::vector<std::uint32_t> heads_;  // per bucket, its first state or NIL
  std::vector<std::pair<std::uint32_t, std::uint32_t>> far_;  // a min-heap by unit
  std::byte* room_ = nullptr;
  std::uint32_t current_ = 0;
  std::size_t in_ring_ = 0;
};

}  // namespace tavrendol::router
