#include "router/unit_queue.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <random>
#include <utility>
#include <vector>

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
  // Room for the links of every state a run queues.
  std::vector<std::byte> room(20000 * UnitQueue::LINK_BYTES);
  for (int run = 0; run < 40; ++run) {
    queue.clear(room);
    std::multimap<std::uint32_t, std::uint32_t> waiting;  // unit → state
    std::uint32_t next_state = 0;
    auto push = [&](std::uint32_t unit) {
      queue.push_new(unit, next_state);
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

// Random runs where states are queued again at lower units while they
// wait, as the passes lower their costs, some beyond the ring. A state is
// given back from the last unit it was queued at, never before a lower unit
// waiting and never from a unit it was moved away from. An entry it left
// beyond the ring is dropped if, when the ring reaches it, the state waits
// queued lower, and gives the state back again otherwise. Every state
// queued is given back.
TEST(UnitQueue, GivesAStateQueuedAgainBackFromItsLastUnit) {
  std::mt19937 rng(4100);
  auto pick = [&](std::uint32_t lo, std::uint32_t hi) { return std::uniform_int_distribution<std::uint32_t>(lo, hi)(rng); };
  constexpr std::uint32_t STATES = 150;
  constexpr std::uint32_t NOWHERE = 0xFFFFFFFFu;
  UnitQueue queue;
  std::vector<std::byte> room(STATES * UnitQueue::LINK_BYTES);
  int moved = 0;
  int again = 0;
  for (int run = 0; run < 60; ++run) {
    queue.clear(room);
    // The last unit each state was queued at, whether it was taken since,
    // and the units of the entries it left beyond the ring.
    std::vector<std::uint32_t> last(STATES, NOWHERE);
    std::vector<bool> taken(STATES, false);
    std::vector<std::multiset<std::uint32_t>> far(STATES);
    std::uint32_t current = 0;
    auto push = [&](std::uint32_t unit, std::uint32_t state) {
      if (last[state] == NOWHERE) {
        queue.push_new(unit, state);
      } else {
        ++moved;
        queue.push(unit, state);
      }
      if (unit - current >= UnitQueue::SPAN) far[state].insert(unit);
      last[state] = unit;
      taken[state] = false;
    };
    // Queued again only lower while it waits, and never once taken, as
    // the passes do.
    auto lower = [&](std::uint32_t unit, std::uint32_t state) {
      if (taken[state] || (last[state] != NOWHERE && unit >= last[state])) return;
      push(unit, state);
    };
    for (int i = static_cast<int>(pick(1, 8)); i > 0; --i) lower(pick(0, 4 * UnitQueue::SPAN), pick(0, STATES - 1));
    int steps = 0;
    while (!queue.empty()) {
      ASSERT_LT(++steps, 100000);
      const std::uint32_t state = queue.pop();
      ASSERT_GE(queue.unit(), current);
      current = queue.unit();
      // The entries beyond the ring that it has reached by now: each is
      // dropped when its state waits, queued lower since, and kept to give
      // the state back again otherwise.
      for (std::uint32_t s = 0; s < STATES; ++s) {
        for (auto it = far[s].begin(); it != far[s].end() && *it - current < UnitQueue::SPAN;) {
          it = !taken[s] && last[s] < *it ? far[s].erase(it) : std::next(it);
        }
      }
      // Nothing waits at a lower unit.
      for (std::uint32_t s = 0; s < STATES; ++s) {
        if (last[s] != NOWHERE && !taken[s]) {
          ASSERT_GE(last[s], current) << "run " << run << " state " << s;
        }
        if (taken[s] && !far[s].empty()) {
          ASSERT_GE(*far[s].begin(), current) << "run " << run << " state " << s;
        }
      }
      if (!taken[state]) {
        ASSERT_EQ(last[state], current) << "run " << run << " state " << state;
        taken[state] = true;
        if (auto it = far[state].find(current); it != far[state].end()) far[state].erase(it);
      } else {
        const auto it = far[state].find(current);
        ASSERT_NE(it, far[state].end()) << "run " << run << " state " << state << " at " << current;
        far[state].erase(it);
        ++again;
      }
      if (steps < 3000) {
        for (int i = static_cast<int>(pick(0, 3)); i > 0; --i) {
          const std::uint32_t s = pick(0, STATES - 1);
          // Beyond the ring, mostly just beyond it, so that the state is
          // often queued lower within the ring before the ring reaches that
          // entry; or a move's reach.
          const std::uint32_t roll = pick(0, 9);
          const std::uint32_t unit = current + (roll == 0   ? pick(UnitQueue::SPAN, 2 * UnitQueue::SPAN)
                                                : roll <= 2 ? UnitQueue::SPAN + pick(0, 60)
                                                            : pick(1, 40));
          lower(unit, s);
        }
      }
    }
    for (std::uint32_t s = 0; s < STATES; ++s) {
      EXPECT_TRUE(last[s] == NOWHERE || taken[s]) << "run " << run << " state " << s;
      EXPECT_TRUE(far[s].empty()) << "run " << run << " state " << s;
    }
  }
  EXPECT_GT(moved, 300);
  EXPECT_GT(again, 0);
}

}  // namespace
}  // namespace tavrendol::router
