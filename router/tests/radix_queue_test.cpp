#include "router/radix_queue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <utility>

namespace tavrendol::router {
namespace {

struct Entry {
  std::uint64_t key;
  std::uint32_t id;
};
struct KeyOf {
  std::uint64_t operator()(const Entry& e) const noexcept { return e.key; }
};

// Random runs shaped like a search's: every entry taken queues a few more,
// at its own key, a little above it, or far above it (across the high bits
// too), and now and then below it, which counts as equal to it. The queue
// gives the entries back by key, equal keys in the order they were queued;
// a queue cleared mid-run starts afresh. The shapes differ in how far keys
// spread: within the lowest bits only, up to the top of a 64-bit key, and
// in a queue whose key width is not a whole number of its digits.
template <std::size_t BITS>
void take_in_order(std::uint64_t seed, std::uint64_t near, std::uint64_t far) {
  std::mt19937_64 rng(seed);
  auto pick = [&](std::uint64_t lo, std::uint64_t hi) { return std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng); };
  constexpr std::uint64_t TOP = UINT64_MAX >> (64 - BITS);
  auto above = [&](std::uint64_t last, std::uint64_t most) { return last + std::min(TOP - last, pick(1, most)); };
  RadixBuckets<Entry> buckets;
  RadixQueue<Entry, KeyOf, BITS> queue(buckets);
  for (int run = 0; run < 60; ++run) {
    queue.clear();
    // (key as queued, clamped to the last key taken; order queued) → id
    std::map<std::pair<std::uint64_t, std::uint32_t>, std::uint32_t> waiting;
    std::uint32_t next_id = 0;
    std::uint64_t last = 0;
    auto push = [&](std::uint64_t key) {
      queue.push({key, next_id});
      waiting.emplace(std::pair{std::max(key, last), next_id}, next_id);
      ++next_id;
    };
    for (int i = static_cast<int>(pick(1, 4)); i > 0; --i) push(pick(0, std::min<std::uint64_t>(near, 1000)));
    std::size_t taken = 0;
    const bool abandoned = run % 6 == 5;
    bool stopped = false;
    while (!queue.empty()) {
      if (abandoned && taken == 300) {
        stopped = true;
        break;
      }
      ASSERT_FALSE(waiting.empty());
      const Entry e = queue.pop();
      const auto want = waiting.begin();
      ASSERT_EQ(e.id, want->second) << "run " << run << " taken " << taken;
      last = want->first.first;
      waiting.erase(want);
      if (++taken < 2000) {
        for (int i = static_cast<int>(pick(0, 3)); i > 0; --i) {
          const std::uint64_t roll = pick(0, 19);
          const std::uint64_t key = roll == 0   ? above(last, far)
                                    : roll == 1 ? last - std::min(last, pick(1, 50))
                                    : roll < 5  ? last
                                                : above(last, near);
          push(key);
        }
      }
    }
    EXPECT_EQ(waiting.empty(), !stopped);
  }
}

TEST(RadixQueue, GivesEntriesBackByKeyAndEqualKeysInTheOrderQueued) {
  // A search's spread: steps of a few thousand, now and then far above.
  take_in_order<64>(8191, 5000, std::uint64_t{1} << 62);
  // Keys a step or two apart, within the lowest digit or just across it.
  take_in_order<64>(131071, 20, 300);
  // Keys climbing to the very top of their width.
  take_in_order<64>(524287, std::uint64_t{1} << 40, UINT64_MAX);
  take_in_order<10>(2147483647, 30, 1023);
}

// Queues borrow their buckets from the searcher, one after another: a queue
// dropped in the middle of a search must leave nothing behind in them, so
// that the next queue on the same buckets goes on exactly as one on buckets
// of its own does.
TEST(RadixQueue, LaterQueuesOnTheSameBucketsStartFromWhatTheyAreGiven) {
  std::mt19937_64 rng(65537);
  auto key = [&] { return std::uniform_int_distribution<std::uint64_t>(0, std::uint64_t{1} << 36)(rng); };
  RadixBuckets<Entry> lent;
  for (int round = 0; round < 3; ++round) {
    {
      RadixQueue<Entry, KeyOf, 64> dropped(lent);
      for (std::uint32_t i = 0; i < 5000; ++i) dropped.push({key(), i});
      for (int i = 0; i < 100; ++i) dropped.pop();
    }
    for (const std::vector<Entry>& bucket : lent.buckets) ASSERT_TRUE(bucket.empty()) << round;
    RadixBuckets<Entry> own;
    RadixQueue<Entry, KeyOf, 64> later(lent);
    RadixQueue<Entry, KeyOf, 64> alone(own);
    for (std::uint32_t i = 0; i < 3000; ++i) {
      const Entry e{key(), i};
      later.push(e);
      alone.push(e);
    }
    for (int i = 0; i < 2000; ++i) {
      const Entry a = later.pop();
      const Entry b = alone.pop();
      ASSERT_EQ(a.id, b.id) << i;
      ASSERT_EQ(a.key, b.key) << i;
      if (i % 3 == 0) {
        const Entry more{a.key + key() % 1000, 10000u + static_cast<std::uint32_t>(i)};
        later.push(more);
        alone.push(more);
      }
    }
  }
}

}  // namespace
}  // namespace tavrendol::router
