// The overlap sweep against the plain test of every pair, on layouts where
// many shapes share one spot: ports of no size stacked at one point (inside
// blocks, or on their edges), equal blocks laid on one another, rectangles
// nested at one corner, lines of no height along one row, mixed with
// ordinary shapes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "editor/edit/overlap_pairs.hpp"

namespace tavrendol::editor::edit {
namespace overlap_pairs_cases {

using geom::GridRect;

GridRect rect(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) { return {{x, y}, {w, h}}; }

std::vector<std::uint64_t> every_pair(const std::vector<GridRect>& rects) {
  std::vector<std::uint64_t> out;
  for (std::uint32_t i = 0; i < rects.size(); ++i) {
    for (std::uint32_t j = i + 1; j < rects.size(); ++j) {
      if (rects[i].intersection(rects[j])) out.push_back(std::uint64_t{i} << 32 | j);
    }
  }
  return out;
}

std::vector<std::uint64_t> every_pair_across(const std::vector<GridRect>& a, const std::vector<GridRect>& b) {
  std::vector<std::uint64_t> out;
  for (std::uint32_t i = 0; i < a.size(); ++i) {
    for (std::uint32_t j = 0; j < b.size(); ++j) {
      if (a[i].intersection(b[j])) out.push_back(std::uint64_t{i} << 32 | j);
    }
  }
  return out;
}

struct Layout {
  const char* name;
  std::size_t stacked_points;   // zero-size rectangles at (5, 5)
  std::size_t stacked_blocks;   // 6 × 6 at (2, 2)
  std::size_t edge_blocks;      // 6 × 6 with (5, 5) on the top edge, and on the left edge
  std::size_t nested;           // k × k at (0, 0), k = 1, 2, …
  std::size_t lines;            // zero height on row 5, random x-extent
  std::size_t scattered;        // anywhere on the board, up to 4 × 4
  std::int32_t board = 14;      // its width and height
  std::size_t bars = 0;         // across the whole board, an eighth thick, half of them down
};

std::vector<GridRect> generated(const Layout& l, std::mt19937& random) {
  auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  std::vector<GridRect> rects;
  for (std::size_t i = 0; i < l.stacked_points; ++i) rects.push_back(rect(5, 5, 0, 0));
  for (std::size_t i = 0; i < l.stacked_blocks; ++i) rects.push_back(rect(2, 2, 6, 6));
  for (std::size_t i = 0; i < l.edge_blocks; ++i) {
    rects.push_back(rect(2, 5, 6, 6));
    rects.push_back(rect(5, 2, 6, 6));
  }
  for (std::size_t i = 0; i < l.nested; ++i) {
    const auto k = static_cast<std::uint32_t>(i % 12 + 1);
    rects.push_back(rect(0, 0, k, k));
  }
  for (std::size_t i = 0; i < l.lines; ++i) rects.push_back(rect(static_cast<std::int32_t>(below(10)), 5, below(8), 0));
  const auto board = static_cast<std::uint32_t>(l.board);
  for (std::size_t i = 0; i < l.scattered; ++i) {
    rects.push_back(rect(static_cast<std::int32_t>(below(board)) - 2, static_cast<std::int32_t>(below(board)) - 2,
                         below(5), below(5)));
  }
  for (std::size_t i = 0; i < l.bars; ++i) {
    const auto at = static_cast<std::int32_t>(below(board));
    const std::uint32_t thick = std::max<std::uint32_t>(board / 8, 2);
    rects.push_back(i % 2 == 0 ? rect(-2, at, board, thick) : rect(at, -2, thick, board));
  }
  std::shuffle(rects.begin(), rects.end(), random);
  return rects;
}

const Layout LAYOUTS[] = {
    {"ports of no size at one point: none overlaps", 300, 0, 0, 0, 0, 0},
    {"ports at one point inside stacked blocks", 80, 30, 0, 0, 0, 0},
    {"ports at one point on the edges of blocks", 60, 0, 20, 0, 0, 0},
    {"equal blocks laid on one another", 0, 60, 0, 0, 0, 0},
    {"rectangles nested at one corner", 0, 0, 0, 90, 0, 0},
    {"lines of no height along one row", 0, 10, 0, 0, 120, 0},
    {"everything together", 50, 20, 10, 30, 40, 80},
    {"scattered only", 0, 0, 0, 0, 0, 200},
    {"spread out, with bars across and down", 0, 0, 0, 0, 0, 400, 2000, 6},
};

TEST(OverlappingPairs, AreThePairsThatOverlapWhereShapesShareOneSpot) {
  for (const Layout& l : LAYOUTS) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(::testing::Message() << l.name << ", seed " << seed);
      std::mt19937 random(seed);
      const std::vector<GridRect> rects = generated(l, random);
      const std::vector<std::uint64_t> expected = every_pair(rects);
      std::vector<std::uint64_t> found;
      EXPECT_TRUE(overlapping_pairs(rects, expected.size(), found));
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, expected);
      // One fewer than there are: stopped, holding as many as allowed.
      if (!expected.empty()) {
        found.clear();
        EXPECT_FALSE(overlapping_pairs(rects, expected.size() - 1, found));
        EXPECT_EQ(found.size(), expected.size() - 1);
      }
    }
  }
}

TEST(OverlappingPairsAcross, AreThePairsOfOneFromEachSideThatOverlap) {
  for (const Layout& l : LAYOUTS) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(::testing::Message() << l.name << ", seed " << seed);
      std::mt19937 random(seed);
      const std::vector<GridRect> all = generated(l, random);
      // Split unevenly, so that some piles fall on one side only.
      const std::vector<GridRect> a(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(all.size() / 3));
      const std::vector<GridRect> b(all.begin() + static_cast<std::ptrdiff_t>(all.size() / 3), all.end());
      const std::vector<std::uint64_t> expected = every_pair_across(a, b);
      std::vector<std::uint64_t> found;
      EXPECT_TRUE(overlapping_pairs_across(a, b, expected.size(), found));
      std::sort(found.begin(), found.end());
      EXPECT_EQ(found, expected);
    }
  }
}

}  // namespace overlap_pairs_cases
}  // namespace tavrendol::editor::edit
