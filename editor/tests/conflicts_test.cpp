/*
 * Checks the overlap search over grid rectangles against plain references. standing_conflicts must
 * list the intersection of every overlapping pair, in first-to-last pair order.
 * standing_conflicts_at_most must give that whole list, or nothing once it holds more than the
 * bound. move_conflicts must report where moved blocks and ports, shifted by a pixel offset, meet
 * the standing shapes of their scope. every_pair is the reference for the first two, fixed seeds
 * keep the random layouts repeatable, and scope_with_overlap gives a small document for the move
 * and standing cases.
 */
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

// Builds a rectangle from its top-left corner and its width and height, in grid units.
GridRect rect(std::int32_t x, std::int32_t y, std::uint32_t w, std::uint32_t h) { return {{x, y}, {w, h}}; }

// Every pair, first to last, as the overlap markers are defined.
std::vector<GridRect> every_pair(const std::vector<GridRect>& rects) {
  std::vector<GridRect> out;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    // Starting j after i compares each unordered pair once, so overlaps come out ordered by the
    // first rectangle's index, then the second's.
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      // Only pairs whose intersection has a value are listed; touching edges give none, while a
      // zero-sized rectangle strictly inside another does.
      if (auto overlap = rects[i].intersection(rects[j])) out.push_back(*overlap);
    }
  }
  return out;
}

// Worked case: (0,0,4,4) and (2,2,4,4) share x 2..4 and y 2..4, giving rect(2,2,2,2); the third
// rectangle spans x 3..7 and y 1..3, giving rect(3,1,1,2) with the first and rect(3,2,3,1) with
// the second.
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
  // Each layout gives a rectangle count, the half-range of the corner coordinates, the largest
  // side length, how many wide bands to insert, and whether to add rectangles at the ends of the
  // 32-bit range.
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
    // Three fixed seeds per layout keep every run reproducible while still varying the placement.
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(::testing::Message() << l.name << ", seed " << seed);
      std::mt19937 random(seed);
      // below(n) yields a value in [0, n) by taking the remainder, so n must not be zero.
      auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
      std::vector<GridRect> rects;
      for (std::size_t i = 0; i < l.count; ++i) {
        // With spread 30, below(60) gives 0..59, so corners fall in -30..29.
        const std::int32_t x = static_cast<std::int32_t>(below(2 * l.spread)) - l.spread;
        const std::int32_t y = static_cast<std::int32_t>(below(2 * l.spread)) - l.spread;
        // Side lengths run from 0 to max_size inclusive, so zero-width and zero-height rectangles
        // occur.
        rects.push_back(rect(x, y, below(l.max_size + 1), below(l.max_size + 1)));
      }
      for (std::size_t i = 0; i < l.huge; ++i) {
        // Each band is inserted at a random index rather than appended, so long rectangles sit in
        // the middle of the pair order too.
        const auto at = rects.begin() + below(static_cast<std::uint32_t>(rects.size()));
        // A band starts at -spread and is 2 * spread wide, covering the whole horizontal range on
        // its three rows.
        rects.insert(at, rect(-l.spread, static_cast<std::int32_t>(below(l.spread)), 2 * l.spread, 3));
      }
      if (l.extremes) {
        // This one reaches far past the largest coordinate, and the next lies inside its corner;
        // the pair near INT32_MIN is a 3 by 3 square holding a point.
        rects.push_back(rect(INT32_MAX - 2, INT32_MAX - 2, UINT32_MAX, UINT32_MAX));
        rects.push_back(rect(INT32_MAX - 1, INT32_MAX - 3, 1, 5));
        rects.push_back(rect(INT32_MIN, INT32_MIN, 3, 3));
        rects.push_back(rect(INT32_MIN + 1, INT32_MIN + 2, 0, 0));
      }
      const std::vector<GridRect> expected = every_pair(rects);
      EXPECT_EQ(geometry::standing_conflicts(rects), expected);
      if (l.extremes) {
        // The extreme layouts must produce at least two overlaps, so the reference list cannot be
        // empty there.
        EXPECT_GE(expected.size(), 2u);
      }
    }
  }
}

// Shapes piled on one another overlap by the pair: the bounded list is the
// whole list while it fits, and none past it, on both sides of the size
// where the plain loop gives way to the sweep.
TEST(StandingConflictsAtMost, IsTheWholeListOrNoneWhenItHoldsMore) {
  // Blocks are identical 6 by 6 squares at the origin, so n blocks give n(n-1)/2 pairs, such as 10
  // for five and 780 for forty; points sit at (3, 3) strictly inside them.
  auto pile = [](std::size_t blocks, std::size_t points) {
    std::vector<GridRect> rects(blocks, rect(0, 0, 6, 6));
    rects.insert(rects.end(), points, rect(3, 3, 0, 0));
    return rects;
  };
  struct Case {
    const char* name;
    std::vector<GridRect> rects;
    std::size_t most;
    bool listed;
  };
  // Points alone yield no pairs, so even a bound of zero returns an empty list rather than none.
  const std::vector<Case> cases = {
      {"five blocks, ten pairs, ten allowed", pile(5, 0), 10, true},
      {"five blocks, ten pairs, nine allowed", pile(5, 0), 9, false},
      {"forty blocks, 780 pairs, 780 allowed", pile(40, 0), 780, true},
      {"forty blocks, 780 pairs, 779 allowed", pile(40, 0), 779, false},
      {"a thousand points and one block: a thousand pairs", pile(1, 1000), 1000, true},
      {"a thousand points alone: none", pile(0, 1000), 0, true},
      {"nothing allowed, one pair", pile(2, 0), 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto found = geometry::standing_conflicts_at_most(c.rects, c.most);
    // The bound is inclusive: a list exactly the size of most is returned, and one more pair gives
    // no value at all.
    ASSERT_EQ(found.has_value(), c.listed);
    if (found) EXPECT_EQ(*found, every_pair(c.rects));
  }
}

// A group moved among shapes piled on one another: many moved and many
// standing, so that the sweep answers, must give what the plain rule gives
// (each standing shape in scope order, each moved one in the given order;
// overlaps the moved shape already had are exempt), in the same order.
TEST(MoveConflicts, OfAGroupAmongPiledShapesAreWhatThePlainRuleGives) {
  // A fixed seed makes the six rounds repeat the same layouts and choices on every run.
  std::mt19937 random(5);
  auto below = [&](std::uint32_t n) { return static_cast<std::uint32_t>(random() % n); };
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::vector<OpCodes> ops;
    std::vector<GridRect> block_rects, port_rects;
    // Even ids share rect(4,4,6,6) and pile on one another; odd ids land on a 20 by 20 board with
    // sides from 0 to 6.
    for (std::uint32_t id = 1; id <= 60; ++id) {
      // Half of them piled at one spot, the rest on a small board.
      const GridRect r = id % 2 == 0 ? rect(4, 4, 6, 6)
                                     : rect(static_cast<std::int32_t>(below(20)), static_cast<std::int32_t>(below(20)),
                                            below(7), below(7));
      block_rects.push_back(r);
      // The first argument of block_at is the parent, as in scope_with_overlap, so every block
      // stands in the outermost scope.
      ops.push_back(created<BlockOp>(id, block_at(0, r.top_left.x, r.top_left.y, r.size.w, r.size.h)));
    }
    for (std::uint32_t id = 1; id <= 40; ++id) {
      // Even-numbered ports are points at (7, 7), strictly inside the piled blocks; odd ones are
      // two wide and flat on row 3.
      const GridRect r = id % 2 == 0 ? rect(7, 7, 0, 0) : rect(static_cast<std::int32_t>(below(20)), 3, 2, 0);
      port_rects.push_back(r);
      ops.push_back(created<PinOp>(id, pin_named(0, "p", {}, r)));
    }
    const Viewed v = viewed(std::move(ops));
    std::vector<ShapeId> shapes;
    // The moved flags are indexed by id minus one and decide which shapes stay standing.
    std::vector<bool> block_moved(60), port_moved(40);
    for (std::uint32_t id = 1; id <= 60; ++id) {
      if (below(2) == 0) {
        shapes.push_back({ShapeKind::Block, id});
        block_moved[id - 1] = true;
      }
    }
    for (std::uint32_t id = 1; id <= 40; ++id) {
      if (below(2) == 0) {
        shapes.push_back({ShapeKind::Port, id});
        port_moved[id - 1] = true;
      }
    }
    // Shuffling the moved list checks that results follow the order given, not id order.
    std::shuffle(shapes.begin(), shapes.end(), random);
    // The shift is -2..2 grid units on each axis; the call below passes it as pixels, 15 to a
    // unit.
    const std::int32_t gx = static_cast<std::int32_t>(below(5)) - 2;
    const std::int32_t gy = static_cast<std::int32_t>(below(5)) - 2;

    // Unmoved blocks come first, then unmoved ports, each in id order: the scope order the
    // reference walks.
    std::vector<GridRect> standing;
    for (std::size_t k = 0; k < 60; ++k) {
      if (!block_moved[k]) standing.push_back(block_rects[k]);
    }
    for (std::size_t k = 0; k < 40; ++k) {
      if (!port_moved[k]) standing.push_back(port_rects[k]);
    }
    std::vector<GridRect> expected;
    for (const GridRect& s : standing) {
      for (const ShapeId& m : shapes) {
        const GridRect old = m.kind == ShapeKind::Block ? block_rects[m.id - 1] : port_rects[m.id - 1];
        const GridRect moved{{old.top_left.x + gx, old.top_left.y + gy}, old.size};
        // A moved shape whose old rectangle already met this standing one is skipped, since the
        // call passes true for group.
        if (old.intersection(s)) continue;
        // Moved shapes are never compared with one another, only with standing ones.
        if (auto overlap = moved.intersection(s)) expected.push_back(*overlap);
      }
    }
    EXPECT_EQ(geometry::move_conflicts(v.view(), shapes, true, static_cast<float>(gx) * 15.0f,
                                       static_cast<float>(gy) * 15.0f),
              expected);
  }
}

// The outermost scope holds b1, b2 overlapping b1, and port p1; b3 sits in b2.
Viewed scope_with_overlap() {
  // b1 and b2 overlap in rect(2,2,2,2), port p1 lies to the right of both, and b3 is in b2's
  // scope, not the outer one.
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
  // Worked case: b1 moved 5 units right becomes x 5..9, meeting b2 in rect(5,2,1,2) and then p1 in
  // rect(8,0,1,2), blocks listed before ports. Moved 6, b1 only touches b2 at x 6, so only the
  // port overlap rect(8,0,2,2) remains.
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
  // The first field of Standing is the scope, which is 0 for outer shapes and 2 for b3 inside b2.
  // Missing records, icons and areas get no value.
  const std::vector<Case> cases = {
      {{ShapeKind::Block, 2}, Standing{0, rect(2, 2, 4, 4)}},
      {{ShapeKind::Block, 3}, Standing{2, rect(0, 0, 4, 4)}},
      {{ShapeKind::Port, 1}, Standing{0, rect(8, 0, 4, 2)}},
      {{ShapeKind::Block, 9}, std::nullopt},
      {{ShapeKind::Icon, 1}, std::nullopt},
      {{ShapeKind::Area, 1}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Traces by kind as a number, since a shape id has no printable form here.
    SCOPED_TRACE(static_cast<int>(c.shape.kind));
    EXPECT_EQ(geometry::standing(v.document, c.shape), c.placement);
  }
}

TEST(Artwork, IsTheIconWhenItsDigestIsNotAllZero) {
  // A default icon with only its width set has no artwork; setting just the byte at index 31 of
  // the asset is enough to make it count, and the icon comes back equal.
  doc::Icon none;
  none.rect.size.w = doc::FracVal{5};
  EXPECT_EQ(geometry::artwork(none), std::nullopt);
  doc::Icon last_byte = none;
  last_byte.asset.bytes[31] = 1;
  EXPECT_EQ(geometry::artwork(last_byte), last_byte);
}

}  // namespace
}  // namespace tavrendol::editor::edit_testing
