#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "doc/id.hpp"
#include "doc/id_set.hpp"

namespace tavrendol::doc::testing {
namespace id_set_cases {

// Nodes of four make a few dozen identifiers span several levels, so that
// splits, merges and borrowing across node boundaries all happen.
using Tiny = IdSet<PinId, 4, 4>;
using Model = std::set<std::uint32_t>;

template <class Set>
std::vector<std::uint32_t> values(const Set& set) {
  std::vector<std::uint32_t> out;
  for (PinId id : set) out.push_back(id.value);
  return out;
}

template <class Set>
void expect_same(const Set& set, const Model& model, std::uint32_t range) {
  ASSERT_EQ(set.size(), model.size());
  ASSERT_EQ(set.empty(), model.empty());
  ASSERT_EQ(values(set), std::vector<std::uint32_t>(model.begin(), model.end()));
  // Copied out run by run, after what the vector holds already.
  std::vector<PinId> appended{PinId{7}};
  set.append_to(appended);
  std::vector<std::uint32_t> expected{7};
  expected.insert(expected.end(), model.begin(), model.end());
  std::vector<std::uint32_t> got;
  for (PinId id : appended) got.push_back(id.value);
  ASSERT_EQ(got, expected);
  for (std::uint32_t v = 0; v <= range; ++v) ASSERT_EQ(set.contains(PinId{v}), model.contains(v)) << v;
}

// Random inserts, erases and sorted erases, checked against std::set after
// each step, while copies taken along the way must keep their contents: a
// change to one set never shows in a copy of it.
template <class Set>
void run_against_model(std::uint32_t range, int steps, int erase_weight, int batch_weight) {
  std::mt19937 rng(11);
  Set set;
  Model model;
  std::vector<std::pair<Set, Model>> copies;
  for (int step = 0; step < steps; ++step) {
    const int what = static_cast<int>(rng() % 10);
    if (what < batch_weight) {
      // From one identifier to most of the range: both the path by path
      // erase and the rebuild of what stays.
      const std::uint32_t span = 1 + rng() % range;
      const std::uint32_t from = rng() % range;
      std::vector<PinId> ids;
      for (std::uint32_t v = from; v < from + span && v <= range; ++v) {
        if (rng() % 3 != 0) ids.push_back(PinId{v});
      }
      set.erase_sorted(std::span<const PinId>(ids));
      for (PinId id : ids) model.erase(id.value);
    } else if (what < batch_weight + erase_weight) {
      const std::uint32_t v = rng() % (range + 1);
      set.erase(PinId{v});
      model.erase(v);
    } else if (what < batch_weight + erase_weight + 2) {
      // Appends, the common case when records are visited in order.
      const std::uint32_t v = model.empty() ? 0 : *model.rbegin() + 1 + rng() % 3;
      if (v > range) continue;
      set.insert(PinId{v});
      model.insert(v);
    } else {
      const std::uint32_t v = rng() % (range + 1);
      set.insert(PinId{v});
      model.insert(v);
    }
    if (step % 37 == 0) copies.emplace_back(set, model);
    if (step % 101 == 0) expect_same(set, model, range);
  }
  expect_same(set, model, range);
  for (const auto& [copy, copy_model] : copies) expect_same(copy, copy_model, range);
}

TEST(IdSet, MatchesAnOrderedSetAndCopiesNeverChange) {
  struct Case {
    const char* name;
    std::uint32_t range;
    int steps;
    int erase_weight;  // out of 10, as the batch weight
    int batch_weight;
  } cases[] = {
      {"few identifiers, churn", 30, 3000, 4, 1},
      {"many identifiers, growing", 600, 4000, 2, 0},
      {"many identifiers, shrinking", 300, 4000, 5, 1},
      {"sorted batches", 400, 2000, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_against_model<Tiny>(c.range, c.steps, c.erase_weight, c.batch_weight);
  }
  // The sizes the index uses, grown past one leaf and past one branch.
  SCOPED_TRACE("default nodes");
  run_against_model<IdSet<PinId>>(6000, 12000, 2, 1);
}

// Appending packs the nodes; taking out every identifier from either end or
// every other one crosses each leaf and branch boundary.
TEST(IdSet, FillsAndEmptiesAcrossNodeBoundaries) {
  for (std::uint32_t n : {1u, 3u, 4u, 5u, 16u, 17u, 64u, 65u, 200u}) {
    SCOPED_TRACE(n);
    struct Order {
      const char* name;
      bool from_back;
      std::uint32_t stride;
    } orders[] = {{"from the front", false, 1}, {"from the back", true, 1}, {"every other first", false, 2}};
    for (const Order& order : orders) {
      SCOPED_TRACE(order.name);
      Tiny set;
      Model model;
      for (std::uint32_t v = 1; v <= n; ++v) {
        set.insert(PinId{v});
        model.insert(v);
      }
      expect_same(set, model, n + 1);
      const Tiny full = set;
      std::vector<std::uint32_t> sequence;
      for (std::uint32_t start = 0; start < order.stride; ++start) {
        for (std::uint32_t i = start; i < n; i += order.stride) sequence.push_back(order.from_back ? n - i : i + 1);
      }
      for (std::uint32_t v : sequence) {
        set.erase(PinId{v});
        model.erase(v);
        expect_same(set, model, n + 1);
      }
      EXPECT_TRUE(set.empty());
      expect_same(full, Model(sequence.begin(), sequence.end()), n + 1);
      // An emptied set takes identifiers again.
      set.insert(PinId{n});
      EXPECT_EQ(values(set), std::vector<std::uint32_t>{n});
    }
  }
}

// Equality is by contents, whatever shape each set's history gave it.
TEST(IdSet, EqualsBySameIdentifiersWhateverTheShape) {
  Tiny ascending;
  Tiny descending;
  for (std::uint32_t v = 1; v <= 50; ++v) ascending.insert(PinId{v});
  for (std::uint32_t v = 60; v >= 1; --v) descending.insert(PinId{v});
  EXPECT_NE(ascending, descending);
  for (std::uint32_t v = 51; v <= 60; ++v) descending.erase(PinId{v});
  EXPECT_EQ(ascending, descending);
  descending.erase(PinId{7});
  descending.insert(PinId{61});
  descending.erase(PinId{61});
  EXPECT_NE(ascending, descending);
  EXPECT_EQ(Tiny{}, Tiny{});
}

}  // namespace id_set_cases
}  // namespace tavrendol::doc::testing
