#pragma once
// A monotone radix queue, for searches whose keys taken never decrease (a
// consistent bound, or plain distances). Keys are read as digits of DIGIT
// bits; each key sits in the bucket of the highest digit in which it differs
// from the last key taken, and of its own value of that digit, so an entry
// moves between buckets at most once per digit, and usually once or twice
// in all. Bucket 0 holds the keys equal to the last one taken, taken from
// the head on in the order they were queued; equal keys always share a
// bucket and keep that order when they move, so among equal keys the queue
// gives the earliest first. The buckets are the caller's (RadixBuckets): a
// queue lives for one search, and the searcher lends it the same buckets
// search after search, so that they keep their room.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrendol::router {

// A radix queue's buckets, one vector each, owned by whoever searches (a
// router keeps one for all its searches) and lent to one queue at a time.
// A table of thousands of vectors to allocate and fill afresh for each
// search would cost more than a small search; lent again, the buckets keep
// the room they grew to. Empty whenever no queue holds them.
template <class Entry>
struct RadixBuckets {
  std::vector<std::vector<Entry>> buckets;
};

// KeyOf{}(entry) is the entry's key, below 2^BITS.
template <class Entry, class KeyOf, std::size_t BITS>
class RadixQueue {
  static_assert(BITS >= 1 && BITS <= 64);
  // A byte per digit: costs are fixed point with 24 fraction bits, and the
  // keys of one search mostly differ within a few bytes, so an entry moves
  // fewer times than with narrower digits, and the buckets, found through
  // two levels of bitmaps, are as quickly found.
  static constexpr std::size_t DIGIT = 8;
  static constexpr std::size_t RADIX = std::size_t{1} << DIGIT;
  static constexpr std::size_t DIGITS = (BITS + DIGIT - 1) / DIGIT;
  // Bucket digit × RADIX + value, for the value of that digit in the key;
  // the value is above the last key's, so never 0, and bucket 0 is free for
  // the keys equal to the last one.
  static constexpr std::size_t BUCKETS = DIGITS * RADIX;
  static constexpr std::size_t WORDS = (BUCKETS + 63) / 64;
  static_assert(WORDS <= 64);

 public:
  using Buckets = RadixBuckets<Entry>;

  // Borrows `buckets` until the queue goes, which leaves them empty.
  // Contract: they are empty, and no other queue holds them.
  explicit RadixQueue(Buckets& buckets) : buckets_(buckets.buckets) {
    if (buckets_.size() < BUCKETS) buckets_.resize(BUCKETS);
  }
  RadixQueue(const RadixQueue&) = delete;
  RadixQueue& operator=(const RadixQueue&) = delete;
  ~RadixQueue() { clear(); }

  bool empty() const noexcept { return size_ == 0; }

  void clear() noexcept {
    buckets_[0].clear();
    for (std::uint64_t words = summary_; words != 0; words &= words - 1) {
      const auto w = static_cast<std::size_t>(__builtin_ctzll(words));
      for (std::uint64_t bits = occupied_[w]; bits != 0; bits &= bits - 1) {
        buckets_[w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits))].clear();
      }
      occupied_[w] = 0;
    }
    summary_ = 0;
    head_ = 0;
    last_ = 0;
    size_ = 0;
  }

  // Contract: key ≥ the last key taken; a smaller one is queued as equal.
  void push(const Entry& e) {
    place(e, std::max<std::uint64_t>(KeyOf{}(e), last_));
    ++size_;
  }

  // Contract: not empty.
  Entry pop() {
    if (head_ == buckets_[0].size()) {
      buckets_[0].clear();
      head_ = 0;
      const auto w = static_cast<std::size_t>(__builtin_ctzll(summary_));
      const std::size_t i = w * 64 + static_cast<std::size_t>(__builtin_ctzll(occupied_[w]));
      occupied_[w] &= occupied_[w] - 1;
      if (occupied_[w] == 0) summary_ &= summary_ - 1;
      std::vector<Entry>& from = buckets_[i];
      if (from.size() == 1) {
        // Most often alone there: it is the least, and nothing is left to move.
        const Entry e = from.front();
        last_ = KeyOf{}(e);
        from.clear();
        --size_;
        return e;
      }
      // Keys outside bucket 0 lie above the last key taken: they need no
      // raising to it.
      std::uint64_t least = UINT64_MAX;
      for (const Entry& e : from) least = std::min(least, KeyOf{}(e));
      last_ = least;
      // Every key of bucket i now differs from the last one in a lower digit.
      for (const Entry& e : from) place(e, KeyOf{}(e));
      from.clear();
    }
    --size_;
    return buckets_[0][head_++];
  }

 private:
  // Contract: k, the entry's key raised to the last key taken where below.
  void place(const Entry& e, std::uint64_t k) {
    if (k == last_) {
      buckets_[0].push_back(e);
      return;
    }
    const auto digit = static_cast<std::size_t>(63 - __builtin_clzll(k ^ last_)) / DIGIT;
    const std::size_t b = digit * RADIX + static_cast<std::size_t>(k >> (digit * DIGIT) & (RADIX - 1));
    buckets_[b].push_back(e);
    occupied_[b / 64] |= std::uint64_t{1} << (b % 64);
    summary_ |= std::uint64_t{1} << (b / 64);
  }

  std::vector<std::vector<Entry>>& buckets_;
  // Bit b % 64 of word b / 64 set where bucket b (b ≥ 1) holds entries.
  std::array<std::uint64_t, WORDS> occupied_{};
  // Bit w set where word w of occupied_ is not 0.
  std::uint64_t summary_ = 0;
  std::size_t head_ = 0;
  std::uint64_t last_ = 0;
  std::size_t size_ = 0;
};

}  // namespace tavrendol::router
