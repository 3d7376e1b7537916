#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "edit_fixture.hpp"
#include "editor/edit/conflicts.hpp"

namespace tavrendol::editor::edit_testing {
namespace conflicts_cases {

namespace geometry = edit;
using geometry::Standing;
using model::ShapeId;
using model::ShapeKind;

GridRect rect(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) { return {{x, y}, {w, h}}; }

// Every pair, first to last, as the overlap markers are defined.
std::vector<GridRect> every_pair(const std::vector<GridRect>& rects) {
  std::vector<GridRect> out;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      if (auto overlap = rects[i].intersection(rects[j])) out.push_back(*overlap);
    }
  }
  return out;
}

TEST(StandingConflicts, ListsTheOverlapOfEveryOverlappingPairInPairOrder) {
  struct Case {
    const char* name;
    std::vector<GridRect> rects;
    std::vector<GridRect> overlaps;
  };
  const std::vector<Case> cases = {
      {"none", {}, {}},
      {"three overlapping: (1,2), (1,3), (2,3)",
       {rect(0, 0, 4, 4), rect(2, 2, 4, 4), rect(3, 1, 4, 2)},
       {rect(2, 2, 2, 2), rect(3, 1, 1, 2), rect(3, 2, 3, 1)}},
      {"touching edges and corners do not overlap",
       {rect(0, 0, 4, 4), rect(4, 0, 4, 4), rect(0, 4, 4, 4), rect(4, 4, 1, 1)},
       {}},
      {"a zero-width rectangle strictly inside another counts", {rect(0, 0, 4, 4), rect(2, 1, 0, 2)},
       {rect(2, 1, 0, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(geometry::standing_conflicts(c.rects), c.overlaps);
  }
}

// The bucketed search must find exactly what comparing every pair finds, in
// the same order, whatever the layout: spread out, crowded, with zero-sized
// rectangles, with a few huge ones, and far apart at the ends of the range.
TEST(StandingConflicts, AgreesWithComparingEveryPair) {
  struct Layout {
    const char* name;
    std::size_t count;
    std::int32_t spread;
    std::uint32_t max_size;
    std::size_t huge;
    bool extremes;
  };
  const std::vector<Layout> layouts = {
      {"a few", 20, 30, 6, 0, false},
      {"sparse", 600, 2000, 10, 0, false},
      {"crowded", 400, 60, 12, 0, false},
      {"with zero sizes", 500, 100, 3, 0, false},
      {"with huge ones", 500, 400, 8, 5, false},
      {"at the ends of the range", 300, 50, 8, 2, true},
  };
  for (const Layout& l : layouts) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(::testing::Message() << l.name << ", seed " << seed);
      std::mt19937 random(seed);
      auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
      std::vector<GridRect> rects;
      for (std::size_t i = 0; i < l.count; ++i) {
        const std::int32_t x = static_cast<std::int32_t>(below(2 * l.spread)) - l.spread;
        const std::int32_t y = static_cast<std::int32_t>(below(2 * l.spread)) - l.spread;
        rects.push_back(rect(x, y, below(l.max_size + 1), below(l.max_size + 1)));
      }
      for (std::size_t i = 0; i < l.huge; ++i) {
        const auto at = rects.begin() + below(static_cast<std::uint32_t>(rects.size()));
        rects.insert(at, rect(-l.spread, static_cast<std::int32_t>(below(l.spread)), 2 * l.spread, 3));
      }
      if (l.extremes) {
        rects.push_back(rect(INT32_MAX - 2, INT32_MAX - 2, UINT32_MAX, UINT32_MAX));
        rects.push_back(rect(INT32_MAX - 1, INT32_MAX - 3, 1, 5));
        rects.push_back(rect(INT32_MIN, INT32_MIN, 3, 3));
        rects.push_back(rect(INT32_MIN + 1, INT32_MIN + 2, 0, 0));
      }
      const std::vector<GridRect> expected = every_pair(rects);
      EXPECT_EQ(geometry::standing_conflicts(rects), expected);
      if (l.extremes) {
        EXPECT_GE(expected.size(), 2u);
      }
    }
  }
}

// The outermost scope holds b1, b2 overlapping b1, and port p1; b3 sits in b2.
Viewed scope_with_overlap() {
  return viewed({
      created<BlockOp>(1, block_at(0, 0, 0, 4, 4)),
      created<BlockOp>(2, block_at(0, 2, 2, 4, 4)),
      created<BlockOp>(3, block_at(2, 0, 0, 4, 4)),
      created<PinOp>(1, pin_named(0, "p", {}, rect(8, 0, 4, 2))),
  });
}

TEST(MoveConflicts, AreTheOverlapsWithStandingBlocksAndPortsOfTheScope) {
  struct Case {
    const char* name;
    std::vector<ShapeId> shapes;
    bool group;
    float dx, dy;
    std::vector<GridRect> overlaps;
  };
  const std::vector<Case> cases = {
      {"nothing moved", {}, false, 15, 0, {}},
      {"a standing overlap counts alone", {{ShapeKind::Block, 1}}, false, 0, 0, {rect(2, 2, 2, 2)}},
      {"but not in a group", {{ShapeKind::Block, 1}}, true, 0, 0, {}},
      {"a new one does in a group", {{ShapeKind::Block, 1}}, true, 6 * 15, 0, {rect(8, 0, 2, 2)}},
      {"blocks, then ports", {{ShapeKind::Block, 1}}, false, 5 * 15, 0, {rect(5, 2, 1, 2), rect(8, 0, 1, 2)}},
      {"a port onto a block", {{ShapeKind::Port, 1}}, false, -6 * 15, 0, {rect(2, 0, 2, 2)}},
      {"blocks moved together ignore each other", {{ShapeKind::Block, 1}, {ShapeKind::Block, 2}}, true, 0, 15, {}},
      {"a block of an inner scope meets only its siblings", {{ShapeKind::Block, 3}}, false, 30, 30, {}},
      {"texts never conflict", {{ShapeKind::Text, 1}}, false, 0, 0, {}},
      {"missing records never conflict", {{ShapeKind::Block, 9}, {ShapeKind::Port, 9}}, true, 0, 0, {}},
  };
  const Viewed v = scope_with_overlap();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(geometry::move_conflicts(v.view(), c.shapes, c.group, c.dx, c.dy), c.overlaps);
  }
}

TEST(Standing, IsTheScopeAndRectangleOfBlocksAndPortsOnly) {
  const Viewed v = scope_with_overlap();
  struct Case {
    ShapeId shape;
    std::optional<Standing> placement;
  };
  const std::vector<Case> cases = {
      {{ShapeKind::Block, 2}, Standing{0, rect(2, 2, 4, 4)}},
      {{ShapeKind::Block, 3}, Standing{2, rect(0, 0, 4, 4)}},
      {{ShapeKind::Port, 1}, Standing{0, rect(8, 0, 4, 2)}},
      {{ShapeKind::Block, 9}, std::nullopt},
      {{ShapeKind::Icon, 1}, std::nullopt},
      {{ShapeKind::Area, 1}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shape.kind));
    EXPECT_EQ(geometry::standing(v.document, c.shape), c.placement);
  }
}

TEST(Artwork, IsTheIconWhenItsDigestIsNotAllZero) {
  doc::Icon none;
  none.rect.size.w = doc::FracVal{5};
  EXPECT_EQ(geometry::artwork(none), std::nullopt);
  doc::Icon last_byte = none;
  last_byte.asset.bytes[31] = 1;
  EXPECT_EQ(geometry::artwork(last_byte), last_byte);
}

}  // namespace
}  // namespace tavrendol::editor::edit_testing
