/*
 * Tests the helpers that rebuild a route's geometry. They reduce point lists to corners, number
 * edges, check whether promoting corners to waypoints would change a geometry, bend direct courses
 * with elbows, answer obstacle queries from an index, and lay a route leg by leg with or without a
 * router. Most tests run a table of named cases through one call each and stream the case name
 * into any failure. Rebuilds start from a sentinel geometry, so a failed call can be seen by the
 * geometry being left exactly as it was. Two randomized tests use fixed seeds: one compares
 * indexed obstacle queries with a per-block brute force, the other checks rebuilds_as against what
 * reconstruct_legs actually lays.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editor/tests/routing_fixture.hpp"
#include "editor/widget/reconstruct.hpp"

namespace tavrendol::editor::widget {

using model::RouteGeometry;

namespace reconstruct_cases {

using doc::Waypoint;
using model::RouteEdge;
using router::Block;
using router::Point;
using Points = std::vector<Point>;
using Waypoints = std::vector<Waypoint>;

// Differences between these bounds reach about 2^32, so a product of two such differences reaches
// about 2^64, more than a signed 64-bit value holds; the corner and obstacle tests use them to
// force wider arithmetic.
constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();

// The corners of a geometry as written: start, then every edge's end.
Points course_of(const RouteGeometry& g) {
  // Only start and each edge's end are read, in the container's iteration order; edges' from
  // points and g.end are ignored, so a broken chain of edges still reads as a clean list here.
  Points out{to_point(g.start)};
  for (const auto& [id, e] : g.edges) out.push_back(to_point(e.to));
  return out;
}

// Ids come out in iteration order, which lets tests check both the numbering and the order in one
// comparison.
std::vector<model::EdgeId> ids_of(const RouteGeometry& g) {
  std::vector<model::EdgeId> ids;
  for (const auto& [id, e] : g.edges) ids.push_back(id);
  return ids;
}

// Waypoints are unlocked unless asked otherwise, matching how most cases build them.
Waypoint wp(std::int32_t x, std::int32_t y, bool locked = false) { return Waypoint{{x, y}, locked}; }

// A geometry that no rebuild would write, to see whether one was written.
RouteGeometry untouched() {
  RouteGeometry g;
  // Whole-geometry comparisons against a fresh untouched() prove that a failed rebuild wrote
  // nothing.
  g.edges.push(RouteEdge{{-7, -7}, {-7, 7}});
  g.start = {-7, -7};
  g.end = {-7, 7};
  return g;
}

// Traced on the first case: the repeated (0,0) is dropped, (5,0) is replaced by (9,0) on the same
// line, and (9,4) turns, so it stays. A point that doubles back along the line also replaces the
// last one instead of becoming a corner.
TEST(CornersOf, DropsRepeatsAndLetsACollinearPointReplaceTheLast) {
  const struct {
    const char* name;
    Points in;
    Points out;
  } cases[] = {
      {"repeats and a straight run", {{0, 0}, {0, 0}, {5, 0}, {9, 0}, {9, 4}}, {{0, 0}, {9, 0}, {9, 4}}},
      {"a point behind the last on its line replaces it", {{0, 0}, {6, 0}, {3, 0}}, {{0, 0}, {3, 0}}},
      {"diagonal collinear points merge too", {{0, 0}, {2, 2}, {5, 5}, {5, 9}}, {{0, 0}, {5, 5}, {5, 9}}},
      {"nothing", {}, {}},
      {"one point", {{3, 4}}, {{3, 4}}},
      {"a 64-bit cross product would wrap", {{MIN, MIN}, {MAX, MIN}, {MIN, MAX}}, {{MIN, MIN}, {MAX, MIN}, {MIN, MAX}}},
      {"i32 bounds on one line", {{MIN, 0}, {0, 0}, {MAX, 0}}, {{MIN, 0}, {MAX, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(corners_of(c.in), c.out) << c.name;
}

TEST(EdgesOf, NumbersTheEdgesFromOne) {
  const Points corners{{0, 0}, {4, 0}, {4, 3}, {9, 3}};
  RouteGeometry g;
  // n corners give n-1 edges with ids 1 to n-1, and a single corner gives none.
  g.edges = edges_of(corners);
  EXPECT_EQ(ids_of(g), (std::vector<model::EdgeId>{1, 2, 3}));
  EXPECT_EQ(*g.edge(2), (RouteEdge{{4, 0}, {4, 3}}));
  EXPECT_TRUE(edges_of(Points{{1, 1}}).empty());
}

TEST(GeometryCorners, ReducesTheCourseIncludingStartAndEnd) {
  RouteGeometry g;
  g.start = {0, 0};
  g.edges.push(RouteEdge{{0, 0}, {3, 0}});
  g.edges.push(RouteEdge{{3, 0}, {6, 0}});
  g.edges.push(RouteEdge{{6, 0}, {6, 4}});
  g.end = {6, 4};
  // The course is start, then each edge end: (0,0),(3,0),(6,0),(6,4); the collinear (3,0) is
  // dropped.
  EXPECT_EQ(geometry_corners(g), (Points{{0, 0}, {6, 0}, {6, 4}}));

  const Waypoints waypoints{wp(3, 0, true), wp(6, 0, true)};
  // The locked (3,0) is no longer a corner, so it is not returned; (6,0) is, and keeps its lock.
  // The geometry is rewritten in place, as the next checks show.
  EXPECT_EQ(promote_corners_to_waypoints(waypoints, g), (Waypoints{wp(6, 0, true)}));
  EXPECT_EQ(course_of(g), (Points{{0, 0}, {6, 0}, {6, 4}}));
  // The two collinear edges are merged, and the edges are renumbered from one.
  EXPECT_EQ(ids_of(g), (std::vector<model::EdgeId>{1, 2}));
  EXPECT_EQ(g.start, (geom::GridPoint{0, 0}));
  EXPECT_EQ(g.end, (geom::GridPoint{6, 4}));
}

// A course whose promotion would leave it as it stands is answered without
// a copy: exactly then, and with the waypoints the promotion gives.
TEST(CornersAsWaypoints, AnswersExactlyWhenPromotingChangesNothing) {
  // Edges are inserted with explicit ids so cases can build misnumbered or out-of-order geometries
  // that push would never make.
  auto course = [](geom::GridPoint start, std::vector<std::pair<model::EdgeId, RouteEdge>> edges,
                   geom::GridPoint end) {
    RouteGeometry g;
    g.start = start;
    for (const auto& [id, e] : edges) g.edges.insert(id, e);
    g.end = end;
    return g;
  };
  const struct {
    const char* name;
    RouteGeometry g;
    Waypoints waypoints;
    bool answers;
  } cases[] = {
      {"corner to corner", course({0, 0}, {{1, {{0, 0}, {6, 0}}}, {2, {{6, 0}, {6, 4}}}}, {6, 4}), {wp(6, 0, true)}, true},
      {"three corners inside, none locked",
       course({0, 0}, {{1, {{0, 0}, {2, 0}}}, {2, {{2, 0}, {2, 5}}}, {3, {{2, 5}, {8, 5}}}, {4, {{8, 5}, {8, 9}}}}, {8, 9}),
       {wp(2, 5)},
       true},
      {"one straight edge", course({0, 0}, {{1, {{0, 0}, {0, 7}}}}, {0, 7}), {}, true},
      {"no edges where start and end meet", course({3, 3}, {}, {3, 3}), {}, true},
      {"no edges between two points", course({0, 0}, {}, {0, 5}), {}, false},
      {"a straight run in two edges", course({0, 0}, {{1, {{0, 0}, {3, 0}}}, {2, {{3, 0}, {6, 0}}}}, {6, 0}), {}, false},
      {"edges numbered from two", course({0, 0}, {{2, {{0, 0}, {6, 0}}}, {3, {{6, 0}, {6, 4}}}}, {6, 4}), {}, false},
      {"edges out of number order", course({0, 0}, {{2, {{0, 0}, {6, 0}}}, {1, {{6, 0}, {6, 4}}}}, {6, 4}), {}, false},
      {"an edge leaving where the last did not end",
       course({0, 0}, {{1, {{0, 0}, {6, 0}}}, {2, {{5, 0}, {5, 4}}}}, {5, 4}),
       {},
       false},
      {"an edge of no length", course({0, 0}, {{1, {{0, 0}, {0, 0}}}, {2, {{0, 0}, {4, 0}}}}, {4, 0}), {}, false},
      {"the end beyond the last edge", course({0, 0}, {{1, {{0, 0}, {4, 0}}}}, {4, 3}), {}, false},
  };
  // One buffer for every case, as a caller reuses it.
  Corners buffer{{99, 99}};
  // Each case first confirms its own answers flag against the real promotion, by testing whether a
  // promoted copy still equals the original.
  for (const auto& c : cases) {
    RouteGeometry promoted = c.g;
    const Waypoints want = promote_corners_to_waypoints(c.waypoints, promoted);
    ASSERT_EQ(promoted == c.g, c.answers) << c.name;
    // A value must come back exactly when promotion is a no-op, and it must equal the promoted
    // waypoints. The buffer's starting point and leftovers from earlier cases must not show up in
    // any result.
    const std::optional<Waypoints> got = corners_as_waypoints(c.waypoints, c.g, buffer);
    ASSERT_EQ(got.has_value(), c.answers) << c.name;
    if (got) {
      EXPECT_EQ(*got, want) << c.name;
    }
  }
}

// The elbow rule, traced on the vertical-middle case: (0,0) to (0,3) is vertical, so the middle
// pair goes down first through (0,5) to (4,5). The last pair goes down through (4,9) to (9,9).
// Collinear points are then merged.
TEST(ReconstructCornersDirect, BendsByTheElbowOrderRule) {
  const struct {
    const char* name;
    Points corners;
    Endpoints ends;
    Points expected;
  } cases[] = {
      {"no corners: across, then down", {}, {{0, 0}, {4, 3}}, {{0, 0}, {4, 0}, {4, 3}}},
      {"first pair across, last pair down", {{3, 2}}, {{0, 0}, {6, 5}}, {{0, 0}, {3, 0}, {3, 5}, {6, 5}}},
      {"a middle pair after a horizontal segment goes across",
       {{3, 0}, {5, 4}},
       {{0, 0}, {8, 9}},
       {{0, 0}, {5, 0}, {5, 9}, {8, 9}}},
      {"a middle pair after a vertical segment goes down",
       {{0, 3}, {4, 5}},
       {{0, 0}, {9, 9}},
       {{0, 0}, {0, 5}, {4, 5}, {4, 9}, {9, 9}}},
      {"aligned points need no elbow", {{4, 0}}, {{0, 0}, {4, 7}}, {{0, 0}, {4, 0}, {4, 7}}},
      {"a corner on the start is skipped", {{0, 0}}, {{0, 0}, {2, 2}}, {{0, 0}, {0, 2}, {2, 2}}},
  };
  for (const auto& c : cases) {
    RouteGeometry g = untouched();
    // The input geometry is the sentinel, so every field checked here must have been written by
    // the call.
    reconstruct_corners_direct(c.corners, g, c.ends);
    EXPECT_EQ(course_of(g), c.expected) << c.name;
    EXPECT_EQ(to_point(g.start), c.ends.from) << c.name;
    EXPECT_EQ(to_point(g.end), c.ends.to) << c.name;
  }
}

TEST(Obstacles, BlockedAndHuggingTestsLookOnlyAtTheSegmentsLines) {
  // Rows 4 … 6, columns 4 … 6.
  const Obstacles o = Obstacles::of({Block{4, 4, 6, 6}});
  // Block fields read as x0, y0, x1, y1 in the reference below. Touching the left edge only at an
  // endpoint is neither blocked nor hugging, so hugging needs the segment to run alongside the
  // block, not just lie on a nearby line.
  const struct {
    const char* name;
    Point from, to;
    bool blocked, hugs;
  } cases[] = {
      {"through the middle row, one from both edges", {0, 5}, {9, 5}, true, true},
      {"along the top edge", {0, 4}, {9, 4}, true, true},
      {"one row above", {0, 3}, {9, 3}, false, true},
      {"two rows above", {0, 2}, {9, 2}, false, false},
      {"down the middle column", {5, 0}, {5, 9}, true, true},
      {"down one column beside", {7, 0}, {7, 9}, false, true},
      {"ending on the left edge", {0, 5}, {4, 5}, false, false},
      {"diagonal through it", {0, 0}, {9, 9}, false, false},
      {"far out on the i32 bounds", {MIN, MAX}, {MAX, MAX}, false, false},
  };
  for (const auto& c : cases) {
    // Diagonals are never blocked and never hug, as the reference requires segments to be aligned.
    EXPECT_EQ(o.blocked(c.from, c.to), c.blocked) << c.name;
    EXPECT_EQ(o.hugs(c.from, c.to), c.hugs) << c.name;
  }
  // A block spanning every row costs one run, not four billion entries.
  const Obstacles tall = Obstacles::of({Block{0, MIN, 2, MAX}});
  // Columns 0 to 2 on every row, so any horizontal run across those columns is blocked, column 3
  // hugs from one beside, and the bound MAX itself counts as inside.
  EXPECT_TRUE(tall.blocked({-5, 7}, {5, 7}));
  EXPECT_TRUE(tall.hugs({3, MIN}, {3, MAX}));
  EXPECT_TRUE(tall.inside({1, MAX}));
}

// Every block's verdict, asked one by one: what the line index must agree
// with however it narrows the blocks it tries.
struct EveryBlock {
  // Brute-force reference that asks every block in turn, with no index.
  std::vector<Block> blocks;

  // A single point passes as aligned, since both coordinates match.
  static bool aligned(Point a, Point b) { return a.x == b.x || a.y == b.y; }
  // Diagonals are rejected before any block is asked; otherwise one edge crossing from any block
  // is enough.
  bool blocked(Point from, Point to) const {
    return aligned(from, to) &&
           std::any_of(blocks.begin(), blocks.end(), [&](const Block& b) { return b.edge_crossing(from, to).has_value(); });
  }
  // lo and hi are the block's extent across the segment's direction, and the block is a candidate
  // only if that extent comes within one of the segment's line. The 64-bit arithmetic keeps line±1
  // from overflowing at the i32 bounds.
  bool hugs(Point from, Point to) const {
    if (!aligned(from, to)) return false;
    const bool horizontal = from.y == to.y;
    const std::int64_t line = horizontal ? from.y : from.x;
    return std::any_of(blocks.begin(), blocks.end(), [&](const Block& b) {
      const std::int64_t lo = horizontal ? b.y0 : b.x0;
      const std::int64_t hi = horizontal ? b.y1 : b.x1;
      // A block reversed across the lines is on none of them.
      return lo <= hi && lo <= line + 1 && line - 1 <= hi && b.hugs_wire(from, to, 1);
    });
  }
  // Bounds are inclusive, so a reversed block, with x0 > x1 or y0 > y1, contains no point.
  bool inside(Point p) const {
    return std::any_of(blocks.begin(), blocks.end(),
                       [&](const Block& b) { return b.x0 <= p.x && p.x <= b.x1 && b.y0 <= p.y && p.y <= b.y1; });
  }
};

TEST(Obstacles, IndexedTestsAgreeWithAskingEveryBlock) {
  // Crowded, overlapping and some reversed blocks, alone and laid over a
  // shared layer with some of its blocks hidden; segments of every kind,
  // points and diagonals included.
  std::mt19937 rng(20261213);
  // Blocks lie in 0 to 30, while segment points range from -2 to 32, so segments also start, end
  // and pass outside every block.
  auto coordinate = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto random_blocks = [&](int count) {
    std::vector<Block> blocks;
    for (int i = 0; i < count; ++i) {
      const std::int32_t x = coordinate(0, 24);
      const std::int32_t y = coordinate(0, 24);
      Block b{x, y, x + coordinate(0, 6), y + coordinate(0, 6)};
      // About one block in ten is reversed on each axis, to cover blocks that lie on no line.
      if (coordinate(0, 9) == 0) std::swap(b.x0, b.x1);
      if (coordinate(0, 9) == 0) std::swap(b.y0, b.y1);
      blocks.push_back(b);
    }
    return blocks;
  };
  for (int round = 0; round < 40; ++round) {
    const std::vector<Block> lower = random_blocks(coordinate(0, 30));
    const std::vector<Block> upper = random_blocks(coordinate(0, 8));
    std::vector<std::uint32_t> hidden;
    EveryBlock layered{upper};
    // About a quarter of the lower blocks are hidden. The layered reference holds the upper blocks
    // plus every lower block that is not hidden, which is what Obstacles::over must answer as.
    for (std::uint32_t i = 0; i < lower.size(); ++i) {
      if (coordinate(0, 3) == 0) {
        hidden.push_back(i);
      } else {
        layered.blocks.push_back(lower[i]);
      }
    }
    const Obstacles alone = Obstacles::of(lower);
    const Obstacles over = Obstacles::over(std::make_shared<const Obstacles>(Obstacles::of(lower)), hidden, upper);
    const EveryBlock every{lower};
    for (int k = 0; k < 200; ++k) {
      const Point from{coordinate(-2, 32), coordinate(-2, 32)};
      Point to = from;
      // Cases give a horizontal segment, a vertical one, a free pair (mostly diagonal), or a
      // single point.
      switch (coordinate(0, 3)) {
        case 0: to.x = coordinate(-2, 32); break;
        case 1: to.y = coordinate(-2, 32); break;
        case 2: to = {coordinate(-2, 32), coordinate(-2, 32)}; break;
        default: break;
      }
      ASSERT_EQ(alone.blocked(from, to), every.blocked(from, to)) << round << " blocked " << from.x << "," << from.y << " " << to.x << "," << to.y;
      ASSERT_EQ(alone.hugs(from, to), every.hugs(from, to)) << round << " hugs " << from.x << "," << from.y << " " << to.x << "," << to.y;
      ASSERT_EQ(alone.inside(from), every.inside(from)) << round << " inside " << from.x << "," << from.y;
      ASSERT_EQ(over.blocked(from, to), layered.blocked(from, to)) << round << " layered blocked";
      ASSERT_EQ(over.hugs(from, to), layered.hugs(from, to)) << round << " layered hugs";
      ASSERT_EQ(over.inside(from), layered.inside(from)) << round << " layered inside";
    }
  }
}

TEST(ReconstructLegs, StraightClearPairsNeedNoRouter) {
  const Obstacles none = Obstacles::of({});
  RouteGeometry g = untouched();
  // With no obstacles and a straight pair, nullptr is passed for the router and the result is one
  // edge, no waypoints and no fallback.
  const auto rebuilt = reconstruct_legs({}, g, {{0, 0}, {8, 0}}, none, false, nullptr);
  ASSERT_TRUE(rebuilt);
  EXPECT_TRUE(rebuilt->waypoints.empty());
  EXPECT_FALSE(rebuilt->fallback);
  EXPECT_EQ(course_of(g), (Points{{0, 0}, {8, 0}}));
  EXPECT_EQ(ids_of(g), (std::vector<model::EdgeId>{1}));
}

TEST(ReconstructLegs, ToleratedStraightLegsStayWhileADiagonalPairFailsWithoutARouter) {
  // Wide enough that a line through its middle does not hug it.
  const Obstacles o = Obstacles::of({Block{2, -3, 8, 3}});
  const struct {
    const char* name;
    Waypoints waypoints;
    Endpoints ends;
    bool tolerate;
    std::optional<Points> course;
  } cases[] = {
      {"straight through the block, tolerated", {}, {{0, 0}, {10, 0}}, true, Points{{0, 0}, {10, 0}}},
      {"straight through the block, not tolerated", {}, {{0, 0}, {10, 0}}, false, std::nullopt},
      {"diagonal pair", {}, {{0, 0}, {10, 4}}, true, std::nullopt},
      {"a buried waypoint is kept without a router",
       {wp(5, 0)},
       {{0, 0}, {5, 8}},
       true,
       Points{{0, 0}, {5, 0}, {5, 8}}},
  };
  for (const auto& c : cases) {
    RouteGeometry g = untouched();
    // Without a router, a diagonal pair cannot be bent around anything, and a blocked straight leg
    // fails unless crossings are tolerated.
    const auto rebuilt = reconstruct_legs(c.waypoints, g, c.ends, o, c.tolerate, nullptr);
    ASSERT_EQ(rebuilt.has_value(), c.course.has_value()) << c.name;
    if (c.course) {
      EXPECT_EQ(course_of(g), *c.course) << c.name;
    } else {
      // A failed rebuild must leave the geometry exactly as it was given.
      EXPECT_EQ(g, untouched()) << c.name;
    }
  }
}

// The check that a rebuild would change nothing says yes exactly when the
// rebuild (crossings tolerated, no router) succeeds and lays the very course
// given: for random waypoints among random blocks, the laid course passes,
// and every course that differs from it in start, end, an edge or an edge's
// number fails, as does any course when the rebuild fails.
TEST(RebuildsAs, SaysYesExactlyForTheCourseTheRebuildLays) {
  std::mt19937 random(7);
  // Yields 0 to n-1 by taking the generator's output modulo n.
  auto below = [&](std::int32_t n) { return static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(n)); };
  std::vector<Point> points;
  Corners corners;
  int laid = 0;
  int failed = 0;
  for (int round = 0; round < 400; ++round) {
    std::vector<Block> blocks;
    for (int b = below(4); b > 0; --b) {
      const std::int32_t x = below(16), y = below(16);
      // Each block is at least one unit wide and tall.
      blocks.push_back(Block{x, y, x + 1 + below(4), y + 1 + below(4)});
    }
    const Obstacles o = Obstacles::of(std::move(blocks));
    // Mostly aligned steps, so that straight rebuilds are common.
    Point at{below(20), below(20)};
    // Only ends.from is used; the route's end is the point where the walk below stops.
    const Endpoints ends{at, {0, 0}};
    Waypoints waypoints;
    const int count = below(4);
    // The walk takes count+1 steps. Each step's point becomes a waypoint except the last, which
    // becomes the route's end. Four rolls in ten step across, four step down, and two jump
    // anywhere.
    for (int w = 0; w <= count; ++w) {
      const std::int32_t roll = below(10);
      Point next = roll < 4 ? Point{below(20), at.y} : roll < 8 ? Point{at.x, below(20)} : Point{below(20), below(20)};
      if (w < count) waypoints.push_back(Waypoint{to_grid(next), below(2) == 0});
      at = next;
    }
    const Endpoints route{ends.from, at};
    RouteGeometry g = untouched();
    // Crossings are tolerated and no router is given, matching the rebuild that rebuilds_as is
    // meant to predict.
    const bool rebuilt = reconstruct_legs(waypoints, g, route, o, true, nullptr).has_value();
    SCOPED_TRACE("round " + std::to_string(round));
    if (!rebuilt) {
      ++failed;
      // The course a rebuild ignoring the blocks would lay, and the one
      // left in place: neither passes.
      Points all{route.from};
      for (const Waypoint& w : waypoints) all.push_back(to_point(w.pos));
      all.push_back(route.to);
      // Straight edges through every waypoint, reduced to corners, as if no block stood in the
      // way.
      RouteGeometry straight;
      straight.edges = edges_of(corners_of(all));
      straight.start = to_grid(route.from);
      straight.end = to_grid(route.to);
      // points and corners are scratch buffers shared by every call in the run, so stale contents
      // must never change an answer.
      EXPECT_FALSE(rebuilds_as(waypoints, straight, route, o, points, corners));
      EXPECT_FALSE(rebuilds_as(waypoints, g, route, o, points, corners));
      continue;
    }
    ++laid;
    EXPECT_TRUE(rebuilds_as(waypoints, g, route, o, points, corners));
    std::vector<RouteGeometry> others;
    // Each variant differs from the laid course in one way, and each must be refused.
    RouteGeometry moved_start = g;
    moved_start.start.x += 1;
    others.push_back(moved_start);
    RouteGeometry moved_end = g;
    moved_end.end.y += 1;
    others.push_back(moved_end);
    RouteGeometry extra = g;
    // A zero-length edge appended at the end.
    extra.edges.push(RouteEdge{g.end, g.end});
    others.push_back(extra);
    if (!g.edges.empty()) {
      RouteGeometry renumbered;
      renumbered.start = g.start;
      renumbered.end = g.end;
      // The same edges with every id raised by one.
      for (const auto& [id, e] : g.edges) renumbered.edges.insert(id + 1, e);
      others.push_back(renumbered);
      RouteGeometry bent = g;
      bent.edges.clear();
      // Every edge's end moved down one, which also breaks the chain from each edge to the next.
      for (const auto& [id, e] : g.edges) bent.edges.push(RouteEdge{e.from, {e.to.x, e.to.y + 1}});
      others.push_back(bent);
      RouteGeometry shorter = g;
      shorter.edges.clear();
      // The last edge dropped.
      for (std::size_t i = 0; i + 1 < g.edges.size(); ++i) shorter.edges.push(g.edges.entry(i).second);
      others.push_back(shorter);
    }
    for (std::size_t k = 0; k < others.size(); ++k) {
      EXPECT_FALSE(rebuilds_as(waypoints, others[k], route, o, points, corners)) << "variant " << k;
    }
  }
  // Both outcomes were tried often.
  EXPECT_GT(laid, 50);
  EXPECT_GT(failed, 50);
}

TEST(ReconstructLegs, WithARouterABuriedWaypointIsDroppedAndTheCourseGoesAround) {
  const Obstacles o = Obstacles::of({Block{2, -3, 8, 3}});
  router::ClosedRouter r = testing::lattice({{0, 0}, {5, 8}}, {{2, -3, 8, 3}});
  RouteGeometry g = untouched();
  // Crossings are not tolerated and a router is given, so the locked waypoint buried in the block
  // is not kept, and no laid edge may cross the block.
  const auto rebuilt = reconstruct_legs(Waypoints{wp(5, 0, true)}, g, {{0, 0}, {5, 8}}, o, false, &r);
  ASSERT_TRUE(rebuilt);
  EXPECT_FALSE(rebuilt->fallback);
  for (const Waypoint& w : rebuilt->waypoints) EXPECT_NE(w.pos, (geom::GridPoint{5, 0}));
  for (const auto& [id, e] : g.edges) EXPECT_FALSE(o.blocked(to_point(e.from), to_point(e.to))) << id;
  EXPECT_EQ(to_point(g.start), (Point{0, 0}));
  EXPECT_EQ(to_point(g.end), (Point{5, 8}));

  // Tolerating crossings keeps the waypoint even with a router.
  router::ClosedRouter again = testing::lattice({{0, 0}, {5, 8}}, {{2, -3, 8, 3}});
  // With tolerance, the given waypoint is returned as it was, lock included.
  const auto kept = reconstruct_legs(Waypoints{wp(5, 0, true)}, g, {{0, 0}, {5, 8}}, o, true, &again);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->waypoints, (Waypoints{wp(5, 0, true)}));
}

TEST(ReconstructLegs, LocksFollowTheCornersThatStay) {
  // (5,0) stays a corner; (5,2) becomes collinear and goes; (5,6) stays
  // unlocked.
  const Obstacles none = Obstacles::of({});
  RouteGeometry g;
  const auto rebuilt =
      reconstruct_legs(Waypoints{wp(5, 0, true), wp(5, 2, true), wp(5, 6)}, g, {{0, 0}, {10, 6}}, none, false, nullptr);
  ASSERT_TRUE(rebuilt);
  EXPECT_EQ(rebuilt->waypoints, (Waypoints{wp(5, 0, true), wp(5, 6)}));

  // A corner made by routing is unlocked unless a locked waypoint stood
  // there, even one the rebuild dropped.
  router::ClosedRouter r = testing::lattice({{0, 0}, {4, 3}});
  RouteGeometry routed;
  // With no waypoints, the routed course between (0,0) and (4,3) has exactly one corner, and that
  // corner starts out unlocked.
  const auto searched = reconstruct_legs({}, routed, {{0, 0}, {4, 3}}, none, false, &r);
  ASSERT_TRUE(searched);
  ASSERT_EQ(searched->waypoints.size(), 1u);
  EXPECT_FALSE(searched->waypoints[0].locked);
  const geom::GridPoint corner = searched->waypoints[0].pos;

  // The same corner, now named by a locked waypoint buried in a block that
  // the lattice knows nothing of.
  const Obstacles burying = Obstacles::of({Block{corner.x, corner.y, corner.x, corner.y}});
  router::ClosedRouter fresh = testing::lattice({{0, 0}, {4, 3}});
  RouteGeometry relocked;
  // Crossings are not tolerated, so the buried waypoint cannot be kept as given. The routed corner
  // still lands on its position and takes its lock.
  const auto again = reconstruct_legs(Waypoints{Waypoint{corner, true}}, relocked, {{0, 0}, {4, 3}}, burying, false, &fresh);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->waypoints, (Waypoints{Waypoint{corner, true}}));
}

TEST(ReconstructLegs, ChargesEveryNewEdgeToTheRouter) {
  const Obstacles none = Obstacles::of({});
  router::ClosedRouter r = testing::lattice({{0, 0}, {4, 0}, {4, 3}, {8, 3}});
  // Weights are read before the rebuild: one on the leg from the waypoint (4,0) to the end, one on
  // an edge off the course.
  const auto before = testing::weight_between(r, {4, 0}, {4, 3});
  const auto aside = testing::weight_between(r, {4, 3}, {8, 3});
  RouteGeometry g;
  ASSERT_TRUE(reconstruct_legs(Waypoints{wp(4, 0)}, g, {{0, 0}, {4, 3}}, none, false, &r));
  // The laid edge's weight rises by exactly wire_units(10.0), and the edge off the course keeps
  // its weight.
  EXPECT_EQ(testing::weight_between(r, {4, 0}, {4, 3})->raw, before->raw + testing::wire_units(10.0).raw);
  EXPECT_EQ(testing::weight_between(r, {4, 3}, {8, 3}), aside);
}

}  // namespace
}  // namespace tavrendol::editor::widget
