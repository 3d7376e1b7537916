#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <iterator>
#include <utility>
#include <vector>

#include "doc/btree.hpp"

namespace tavrendol::doc::testing {
namespace btree_cases {

// Leaves that start with room for one entry and grow up to twelve, under
// branches of eight: a few hundred keys span several levels, small leaves
// grow, and leaves and branches fill, merge and borrow at different counts. The values
// are strings too long to sit inside the string, so that an entry copied
// where it should move, or kept or freed twice, shows under the sanitizers.
struct Policy {
  using Key = std::uint32_t;
  using Entry = std::pair<std::uint32_t, std::string>;
  static constexpr std::size_t LEAF_CAP = 12;
  static constexpr std::size_t FAN = 8;
  static constexpr std::size_t FIRST_LEAF = 1;
  static constexpr std::size_t MAX_DEPTH = 16;
  static constexpr const char* TOO_DEEP = "a test tree grew deeper than it can";
  static const std::uint32_t& key_of(const Entry& e) noexcept { return e.first; }
};
using Tree = BTree<Policy>;
using Model = std::map<std::uint32_t, std::string>;

std::string value_of(std::uint32_t key, int step) {
  return "value of key " + std::to_string(key) + " set at step " + std::to_string(step);
}

Model contents(const Tree& tree) {
  Model out;
  std::uint32_t previous = 0;
  bool first = true;
  tree.for_each_run([&](const Policy::Entry* run, std::size_t n) {
    EXPECT_GT(n, 0u);
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_TRUE(first || previous < run[i].first) << "keys out of order at " << run[i].first;
      first = false;
      previous = run[i].first;
      out.insert(run[i]);
    }
  });
  return out;
}

// Every leaf at one depth, each node within its room, and each branch key
// the least key below it; answers the least key under the node.
std::uint32_t check_shape(const Tree::Node* n, std::size_t depth, std::size_t& leaf_depth) {
  EXPECT_GT(n->count, 0u);
  if (Tree::is_leaf(n)) {
    EXPECT_LE(n->count, n->cap);
    EXPECT_LE(n->cap, Policy::LEAF_CAP);
    if (leaf_depth == 0) leaf_depth = depth;
    EXPECT_EQ(depth, leaf_depth) << "leaves at different depths";
    return Tree::as_leaf(n)->items()[0].first;
  }
  const Tree::Branch* b = Tree::as_branch(n);
  EXPECT_LE(b->count, Policy::FAN);
  // A branch holds all its children or borrows some from a lender that holds
  // all of its own, and holds none beyond its count.
  const Tree::Mask held_all = (Tree::Mask{1} << b->count) - 1;
  EXPECT_EQ(b->held & ~held_all, 0u) << "a held bit beyond the children";
  if (b->lender == nullptr) {
    EXPECT_EQ(b->held, held_all) << "a branch without a lender that does not hold a child";
  } else {
    EXPECT_EQ(b->lender->lender, nullptr) << "lenders chained";
    EXPECT_LE(static_cast<std::size_t>(std::popcount(b->held)), Policy::FAN / 4) << "a crowded borrower";
  }
  for (std::size_t i = 0; i < b->count; ++i) {
    EXPECT_EQ(b->keys[i], check_shape(b->kids[i], depth + 1, leaf_depth)) << "branch key " << i;
  }
  return b->keys[0];
}

void expect_same(const Tree& tree, const Model& model, std::uint32_t range) {
  ASSERT_EQ(contents(tree), model);
  if (tree.root() == nullptr) {
    ASSERT_TRUE(model.empty());
  } else {
    std::size_t leaf_depth = 0;
    check_shape(tree.root(), 1, leaf_depth);
    if (!Tree::is_leaf(tree.root())) {
      EXPECT_GE(tree.root()->count, 2u) << "a root branch of one child";
    }
    ASSERT_FALSE(model.empty());
    EXPECT_EQ(tree.back().first, model.rbegin()->first);
    EXPECT_EQ(tree.back().second, model.rbegin()->second);
  }
  for (std::uint32_t k = 0; k <= range; ++k) {
    const Policy::Entry* e = tree.find(k);
    const auto it = model.find(k);
    ASSERT_EQ(e != nullptr, it != model.end()) << k;
    if (e != nullptr) {
      ASSERT_EQ(e->second, it->second) << k;
    }
  }
}

// How often each change comes, out of 20; finds and inserts take the rest.
struct Mix {
  int erase;
  int append;
  int rebuild;
  int edit = 0;
};

// One random change to the tree and the same to its model.
void change(Tree& tree, Model& model, const Mix& mix, std::uint32_t range, int step, std::mt19937& rng) {
  const int what = static_cast<int>(rng() % 20);
  const std::uint32_t key = rng() % (range + 1);
  if (what < mix.rebuild) {
    std::vector<Policy::Entry> sorted(model.begin(), model.end());
    const std::size_t room = std::clamp<std::size_t>(sorted.size(), 1, Policy::LEAF_CAP);
    const std::size_t size =
        tree.assign_sorted(std::make_move_iterator(sorted.begin()), std::make_move_iterator(sorted.end()), room);
    ASSERT_EQ(size, model.size());
  } else if (what < mix.rebuild + mix.erase) {
    // The tree erases only keys it holds.
    if (model.erase(key) != 0) tree.erase(key);
  } else if (what < mix.rebuild + mix.erase + mix.edit) {
    // Changes a present key's value in place, and nothing for a missing one.
    Policy::Entry* e = tree.edit(key);
    const auto it = model.find(key);
    ASSERT_EQ(e != nullptr, it != model.end()) << key;
    if (e != nullptr) {
      ASSERT_EQ(e->second, it->second);
      e->second = it->second = value_of(key, step);
    }
  } else if (what < mix.rebuild + mix.erase + mix.edit + mix.append) {
    const std::uint32_t next = model.empty() ? 0 : model.rbegin()->first + 1 + rng() % 3;
    if (next > range) return;
    model[next] = value_of(next, step);
    // Straight to the end when the way there is private and has room.
    if (tree.root() == nullptr || !tree.try_append({next, value_of(next, step)})) {
      bool inserted = false;
      tree.put(next, inserted, [&] { return Policy::Entry(next, value_of(next, step)); });
      ASSERT_TRUE(inserted);
    }
  } else {
    bool inserted = false;
    Policy::Entry* e = tree.put(key, inserted, [&] { return Policy::Entry(key, value_of(key, step)); });
    auto [it, fresh] = model.try_emplace(key, value_of(key, step));
    ASSERT_EQ(inserted, fresh);
    ASSERT_EQ(e->first, key);
    ASSERT_EQ(e->second, it->second);
    if (!fresh && rng() % 2 == 0) e->second = it->second = value_of(key, step);
  }
}

// Random finds and inserts, changes through the entry `put` answers, erases,
// appends past the end and rebuilds from sorted entries, checked against
// std::map, while copies taken along the way (copies of copies among them)
// must keep their contents: a change to one tree never shows in another.
TEST(BTree, MatchesAnOrderedMapAndCopiesNeverChange) {
  const std::tuple<const char*, std::uint32_t, int, Mix> cases[] = {
      {"few keys, churn", 20, 3000, {.erase = 8, .append = 2, .rebuild = 0}},
      {"many keys, growing", 1500, 6000, {.erase = 4, .append = 6, .rebuild = 0}},
      {"many keys, shrinking", 800, 8000, {.erase = 11, .append = 1, .rebuild = 0}},
      {"rebuilt now and then", 500, 4000, {.erase = 7, .append = 3, .rebuild = 1}},
  };
  for (const auto& [name, range, steps, mix] : cases) {
    SCOPED_TRACE(name);
    std::mt19937 rng(5);
    std::pair<Tree, Model> now;
    std::vector<std::pair<Tree, Model>> copies;
    for (int step = 0; step < steps; ++step) {
      ASSERT_NO_FATAL_FAILURE(change(now.first, now.second, mix, range, step, rng));
      if (step % 29 == 0) copies.push_back(now);
      if (step % 89 == 0) copies.push_back(std::pair(copies[rng() % copies.size()]));
      if (step % 97 == 0) expect_same(now.first, now.second, range);
    }
    expect_same(now.first, now.second, range);
    for (const auto& [copy, copy_model] : copies) expect_same(copy, copy_model, range);
  }
}

// Trees that are copies of one another all change, are checked, and are
// dropped or replaced by copies of others in random order: a branch copied
// along a path borrows the children it does not replace from the branch it
// was copied from, so each tree must see only its own changes whichever of
// its relatives changes, grows, shrinks or goes first.
TEST(BTree, RelatedTreesChangeApart) {
  const std::tuple<const char*, std::uint32_t, int, Mix> cases[] = {
      {"growing", 1200, 6000, {.erase = 3, .append = 7, .rebuild = 0, .edit = 3}},
      {"churn", 400, 8000, {.erase = 9, .append = 2, .rebuild = 0, .edit = 4}},
      {"rebuilt now and then", 600, 5000, {.erase = 6, .append = 3, .rebuild = 1, .edit = 4}},
  };
  for (const auto& [name, range, steps, mix] : cases) {
    SCOPED_TRACE(name);
    std::mt19937 rng(11);
    std::vector<std::pair<Tree, Model>> trees(6);
    for (int step = 0; step < steps; ++step) {
      const std::size_t at = rng() % trees.size();
      ASSERT_NO_FATAL_FAILURE(change(trees[at].first, trees[at].second, mix, range, step, rng));
      if (step % 7 == 0) trees[rng() % trees.size()] = trees[at];
      if (step % 53 == 0) trees[rng() % trees.size()] = {};
      if (step % 101 == 0) {
        for (const auto& [tree, model] : trees) expect_same(tree, model, range);
      }
    }
    for (const auto& [tree, model] : trees) expect_same(tree, model, range);
  }
}

}  // namespace btree_cases
}  // namespace tavrendol::doc::testing
