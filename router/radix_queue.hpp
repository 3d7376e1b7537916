#pragma once
// A monotone radix queue, for searches whose keys taken never decrease (a
// consistent bound, or plain distances): each key sits in the bucket of the
// highest bit in which it differs from the last key taken. Bucket 0 holds
// the keys equal to it, taken from the head on in the order they were
// queued; equal keys always share a bucket and keep that order when they
// move, so among equal keys the queue gives the earliest first. The
// buckets keep their room between searches.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrendol::router {

// KeyOf{}(entry) is the entry's key, below 2^BITS.
template <class Entry, class KeyOf, std::size_t BITS>
class RadixQueue {
  static_assert(BITS <= 64);

 public:
  bool empty() const noexcept { return size_ == 0; }

  void clear() noexcept {
    for (std::vector<Entry>& b : buckets_) b.clear();
    occupied_ = 0;
    head_ = 0;
    last_ = 0;
    size_ = 0;
  }

  // Contract: key ≥ the last key taken; a smaller one is queued as equal.
  void push(const Entry& e) {
    place(e);
    ++size_;
  }

  // Contract: not empty.
  Entry pop() {
    if (head_ == buckets_[0].size()) {
      buckets_[0].clear();
      head_ = 0;
      const std::size_t i = static_cast<std::size_t>(__builtin_ctzll(occupied_)) + 1;
      occupied_ &= occupied_ - 1;
      std::uint64_t least = UINT64_MAX;
      for (const Entry& e : buckets_[i]) least = std::min(least, key(e));
      last_ = least;
      // Every key of bucket i now differs from the last one in a lower bit.
      for (const Entry& e : buckets_[i]) place(e);
      buckets_[i].clear();
    }
    --size_;
    return buckets_[0][head_++];
  }

 private:
  std::uint64_t key(const Entry& e) const noexcept { return std::max<std::uint64_t>(KeyOf{}(e), last_); }
  void place(const Entry& e) {
    const std::size_t b = bucket_of(key(e));
    buckets_[b].push_back(e);
    if (b != 0) occupied_ |= std::uint64_t{1} << (b - 1);
  }
  std::size_t bucket_of(std::uint64_t key) const noexcept {
    return key == last_ ? 0 : static_cast<std::size_t>(64 - __builtin_clzll(key ^ last_));
  }

  std::array<std::vector<Entry>, BITS + 1> buckets_;
  // Bit b − 1 set where bucket b (b ≥ 1) holds entries.
  std::uint64_t occupied_ = 0;
  std::size_t head_ = 0;
  std::uint64_t last_ = 0;
  std::size_t size_ = 0;
};

}  // namespace tavrendol::router
