#include "router/unit_queue.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>

namespace tavrendol::router {
namespace {

// Random runs shaped like the measuring passes: sources queued first at
// units far apart, then every state taken queues a few more, most within a
// move's reach of it and some far beyond the ring. The queue gives each
// state back once, always from the least unit waiting, and tells that unit;
// a queue cleared mid-run starts afresh.
TEST(UnitQueue, GivesEveryStateBackOnceFromTheLeastUnitWaiting) {
  std::mt19937 rng(4099);
  auto pick = [&](std::uint32_t lo, std::uint32_t hi) { return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng); };
  UnitQueue queue;
  for (int run = 0; run < 40; ++run) {
    queue.clear();
    std::multimap<std::uint32_t, std::uint32_t> waiting;  // unit → state
    std::uint32_t next_state = 0;
    auto push = [&](std::uint32_t unit) {
      queue.push(unit, next_state);
      waiting.emplace(unit, next_state++);
    };
    for (int i = static_cast<int>(pick(1, 6)); i > 0; --i) push(pick(0, 5 * UnitQueue::SPAN));
    std::size_t taken = 0;
    // Every fifth run stops half-way, leaving states for the clearing.
    const bool abandoned = run % 5 == 4;
    bool stopped = false;
    while (!queue.empty()) {
      if (abandoned && taken == 500) {
        stopped = true;
        break;
      }
      ASSERT_FALSE(waiting.empty());
      const std::uint32_t state = queue.pop();
      const std::uint32_t unit = queue.unit();
      ASSERT_EQ(unit, waiting.begin()->first) << "run " << run << " taken " << taken;
      auto [first, last] = waiting.equal_range(unit);
      bool found = false;
      for (auto it = first; it != last; ++it) {
        if (it->second != state) continue;
        waiting.erase(it);
        found = true;
        break;
      }
      ASSERT_TRUE(found) << "state " << state << " at unit " << unit;
      if (++taken < 3000) {
        for (int i = static_cast<int>(pick(0, 3)); i > 0; --i) {
          const std::uint32_t roll = pick(0, 19);
          // Beyond the ring, on either side of its edge, the unit taken,
          // or a move's reach.
          push(unit + (roll == 0   ? pick(UnitQueue::SPAN, 3 * UnitQueue::SPAN)
                       : roll == 1 ? UnitQueue::SPAN - 1
                       : roll == 2 ? UnitQueue::SPAN
                       : roll == 3 ? 0
                                   : pick(1, 40)));
        }
      }
    }
    EXPECT_EQ(waiting.empty(), !stopped);
  }
}

}  // namespace
}  // namespace tavrendol::router
