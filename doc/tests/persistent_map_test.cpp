#include <gtest/gtest.h>

#include <algorithm>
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
  // From every key, present or not, to past the last: the same entry, and
  // the same one after it (across leaf boundaries too).
  const std::uint32_t past = model.empty() ? 2 : model.rbegin()->first + 2;
  for (std::uint32_t k = 0; k <= past; ++k) {
    auto it = m.lower_bound(k);
    auto expected = model.lower_bound(k);
    ASSERT_EQ(it == m.end(), expected == model.end()) << k;
    if (expected == model.end()) continue;
    ASSERT_EQ(it->first, expected->first) << k;
    ASSERT_EQ(it->second, expected->second) << k;
    ++it;
    ++expected;
    ASSERT_EQ(it == m.end(), expected == model.end()) << k;
    if (expected != model.end()) {
      ASSERT_EQ(it->first, expected->first) << k;
    }
  }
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

// The cheap relatedness test: maps a few changes apart share nodes, also
// when the changes lie far apart and copied every child of the root, and
// maps built apart share none.
TEST(PersistentMap, MapsAFewChangesApartShareNodes) {
  using Map = PersistentMap<std::uint32_t, std::uint32_t>;
  Map grown;
  for (std::uint32_t k = 1; k <= 7550; ++k) grown.emplace(k, k);
  const Map apart = [] {
    Map m;
    for (std::uint32_t k = 1; k <= 7550; ++k) m.emplace(k, k);
    return m;
  }();
  struct Case {
    const char* name;
    std::vector<std::uint32_t> erased;
  };
  const std::vector<Case> cases{
      {"one change", {4000}},
      {"two far apart", {2600, 6300}},
      {"six in two runs", {2600, 2610, 2620, 6300, 6310, 6320}},
      {"one in every few hundred keys", {1, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4500, 5000, 5500, 6000,
                                         6500, 7000, 7500}},
  };
  for (const Case& c : cases) {
    Map changed = grown;
    for (std::uint32_t k : c.erased) changed.erase(k);
    EXPECT_TRUE(changed.shares_nodes_with(grown)) << c.name;
    EXPECT_TRUE(grown.shares_nodes_with(changed)) << c.name;
    EXPECT_FALSE(changed.shares_nodes_with(apart)) << c.name;
  }
  EXPECT_FALSE(grown.shares_nodes_with(apart));
  EXPECT_FALSE(Map().shares_nodes_with(grown));
}

// The differences `diff` tells against those of the two contents, for maps
// that share their history (one derived from the other by random changes,
// which split and merge nodes) and maps that share nothing.
TEST(PersistentMap, DiffTellsEveryDifferingKeyOnce) {
  struct Case {
    const char* name;
    std::uint32_t key_range;
    int base_steps;
    int changes;
    bool built_apart;  // `after` built anew from its contents
  } cases[] = {
      {"one change in many", 3000, 4000, 1, false},
      {"a few changes", 3000, 4000, 12, false},
      {"many changes, nodes split and merged", 800, 1500, 600, false},
      {"from empty and to empty", 50, 0, 60, false},
      {"the same contents built apart", 2000, 3000, 0, true},
      {"changes, built apart", 2000, 3000, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::uint32_t seed = 1; seed <= 6; ++seed) {
      std::mt19937 rng(seed);
      Small before;
      for (int i = 0; i < c.base_steps; ++i) before[rng() % c.key_range] = rng() % 5;
      Small after = before;
      for (int i = 0; i < c.changes; ++i) {
        const std::uint32_t key = rng() % c.key_range;
        if (rng() % 3 == 0) {
          after.erase(key);
        } else {
          after[key] = rng() % 5;  // often the value it had
        }
      }
      if (c.built_apart) {
        Small apart;
        for (const auto& [k, v] : after) apart.emplace(k, v);
        after = apart;
      }
      const Model b(before.begin(), before.end()), a(after.begin(), after.end());
      std::vector<std::pair<std::uint32_t, int>> want;  // 0 gone, 1 changed, 2 new
      for (const auto& [k, v] : b) {
        auto it = a.find(k);
        if (it == a.end()) want.emplace_back(k, 0);
        else if (it->second != v) want.emplace_back(k, 1);
      }
      for (const auto& [k, v] : a) {
        if (!b.contains(k)) want.emplace_back(k, 2);
      }
      std::sort(want.begin(), want.end());
      std::vector<std::pair<std::uint32_t, int>> told;
      const bool whole = before.diff(after, [&](std::uint32_t k, const std::uint64_t* was, const std::uint64_t* now) {
        EXPECT_TRUE(was != nullptr || now != nullptr);
        if (was != nullptr) {
          EXPECT_EQ(*was, b.at(k));
        }
        if (now != nullptr) {
          EXPECT_EQ(*now, a.at(k));
        }
        told.emplace_back(k, was == nullptr ? 2 : now == nullptr ? 0 : 1);
        return true;
      });
      EXPECT_TRUE(whole);
      EXPECT_EQ(told, want) << "seed " << seed;
      // Stopping at the first difference.
      int calls = 0;
      EXPECT_EQ(before.diff(after, [&](std::uint32_t, const std::uint64_t*, const std::uint64_t*) { return ++calls < 2; }),
                want.size() <= 1);
      EXPECT_EQ(calls, std::min<int>(static_cast<int>(want.size()), 2));
    }
  }
}

// A value that counts its comparisons.
struct Counted {
  std::uint32_t v = 0;
  static inline int compared = 0;
  friend bool operator==(const Counted& a, const Counted& b) {
    ++compared;
    return a.v == b.v;
  }
};

TEST(PersistentMap, DiffPassesOverSharedNodes) {
  PersistentMap<std::uint32_t, Counted, 8> before;
  for (std::uint32_t k = 0; k < 20000; ++k) before.emplace(k, Counted{k});
  PersistentMap<std::uint32_t, Counted, 8> after = before;
  after[777].v = 1;
  after.erase(15000);
  Counted::compared = 0;
  std::vector<std::uint32_t> told;
  before.diff(after, [&](std::uint32_t k, const Counted*, const Counted*) {
    told.push_back(k);
    return true;
  });
  EXPECT_EQ(told, (std::vector<std::uint32_t>{777, 15000}));
  // The entries of the leaves on the two changed paths, not the map's.
  EXPECT_LE(Counted::compared, 4 * 8);
}

}  // namespace
}  // namespace tavrendol::doc::testing
