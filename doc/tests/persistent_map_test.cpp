#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "doc/persistent_map.hpp"

namespace tavrendol::doc::testing {
namespace persistent_map_cases {

// A small node size makes a few hundred keys grow several levels.
using Small = PersistentMap<std::uint32_t, std::uint64_t, 8>;
using Model = std::map<std::uint32_t, std::uint64_t>;

std::vector<std::pair<std::uint32_t, std::uint64_t>> entries(const Small& m) {
  std::vector<std::pair<std::uint32_t, std::uint64_t>> out;
  for (const auto& [k, v] : m) out.emplace_back(k, v);
  return out;
}
std::vector<std::pair<std::uint32_t, std::uint64_t>> entries(const Model& m) { return {m.begin(), m.end()}; }

void expect_same(const Small& m, const Model& model) {
  ASSERT_EQ(m.size(), model.size());
  ASSERT_EQ(entries(m), entries(model));
  // Backwards too: the reverse walk starts one past the last leaf's end.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> back(m.rbegin(), m.rend());
  ASSERT_EQ(back, (std::vector<std::pair<std::uint32_t, std::uint64_t>>(model.rbegin(), model.rend())));
  std::vector<std::pair<std::uint32_t, std::uint64_t>> walked;
  m.for_each([&](std::uint32_t k, std::uint64_t v) { walked.emplace_back(k, v); });
  ASSERT_EQ(walked, entries(model));
}

// Random inserts, updates and erases, checked against std::map after each
// step, while snapshots taken along the way must keep their contents: a
// change to one map value never shows in a copy of it.
TEST(PersistentMap, MatchesAnOrderedMapAndCopiesNeverChange) {
  struct Case {
    const char* name;
    std::uint32_t key_range;
    int steps;
    int erase_weight;  // out of 10
  } cases[] = {
      {"few keys, churn", 40, 3000, 5},
      {"many keys, growing", 2000, 6000, 2},
      {"many keys, shrinking", 600, 6000, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(7);
    Small map;
    Model model;
    std::vector<std::pair<Small, Model>> snapshots;
    for (int step = 0; step < c.steps; ++step) {
      const std::uint32_t key = rng() % c.key_range;
      const int what = static_cast<int>(rng() % 10);
      if (what < c.erase_weight) {
        ASSERT_EQ(map.erase(key), model.erase(key));
      } else if (what < c.erase_weight + 2) {
        std::uint64_t* v = map.edit(key);
        auto it = model.find(key);
        ASSERT_EQ(v != nullptr, it != model.end());
        if (v != nullptr) *v = it->second = step;
      } else if (what < c.erase_weight + 3) {
        map[key] = step;
        model[key] = step;
      } else {
        ASSERT_EQ(map.try_emplace(key, step), model.try_emplace(key, step).second);
      }
      if (step % 97 == 0) snapshots.emplace_back(map, model);
      if (step % 251 == 0) expect_same(map, model);
    }
    expect_same(map, model);
    for (const auto& [snap, snap_model] : snapshots) expect_same(snap, snap_model);
  }
}

TEST(PersistentMap, FindsAndIteratesFromAKey) {
  Small map;
  for (std::uint32_t k = 0; k < 200; k += 2) map.emplace(k, k * 10);
  EXPECT_EQ(map.find(7), map.end());
  EXPECT_EQ(map.get(7), nullptr);
  auto it = map.find(100);
  ASSERT_NE(it, map.end());
  EXPECT_EQ(it->second, 1000u);
  ++it;
  EXPECT_EQ(it->first, 102u);
  --it;
  --it;
  EXPECT_EQ(it->first, 98u);
  EXPECT_EQ(std::prev(map.end())->first, 198u);
  EXPECT_EQ(map.rbegin()->first, 198u);
  EXPECT_EQ(Small().begin(), Small().end());
}

// Ascending appends keep nodes full, and a copy shares everything until one
// side changes; equality sees through sharing.
TEST(PersistentMap, CopiesShareUntilChanged) {
  PersistentMap<std::uint32_t, std::uint32_t> a;
  for (std::uint32_t k = 1; k <= 10000; ++k) a.emplace(k, k);
  PersistentMap<std::uint32_t, std::uint32_t> b = a;
  EXPECT_TRUE(b.shares_root_with(a));
  EXPECT_EQ(a, b);
  *b.edit(5000) = 0;
  EXPECT_FALSE(b.shares_root_with(a));
  EXPECT_EQ(*a.get(5000), 5000u);
  EXPECT_EQ(*b.get(5000), 0u);
  EXPECT_NE(a, b);
  b.erase(5000);
  a.erase(5000);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(b.try_emplace(1, 9));
  EXPECT_EQ(b.size(), 9999u);
}

}  // namespace
}  // namespace tavrendol::doc::testing
