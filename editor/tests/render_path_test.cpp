// Chamfered wire paths and the jumps spliced into them.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "editor/tests/call_log.hpp"
#include "editor/model/units.hpp"
#include "editor/render/path.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::render {

using model::Crossing;

namespace render_path_cases {

using geom::Pos2;
using paint::Role;
using call_log::CallLog;
using call_log::LineCall;

// Used to feed NaN coordinates through the path code, where `same` and `same_bits` treat NaN
// specially.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Builders for expected pieces: a straight piece and a chamfer piece from `a` to `b`.
Piece line(Pos2 a, Pos2 b) { return {PieceKind::Line, a, b}; }
Piece chamfer(Pos2 a, Pos2 b) { return {PieceKind::Chamfer, a, b}; }

// Prints each point with 2 decimals followed by a space, for failure messages.
std::string show(const std::vector<Pos2>& points) {
  std::string s;
  for (Pos2 p : points) s += geom::to_string(p, 2) + " ";
  return s;
}

// Compares point lists where a NaN coordinate matches a NaN.
bool same(const std::vector<Pos2>& a, const std::vector<Pos2>& b) {
  if (a.size() != b.size()) return false;
  // With `==`, -0 and +0 also match, so this is looser than `same_bits`, which compares raw bits.
  auto eq = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!eq(a[i].x, b[i].x) || !eq(a[i].y, b[i].y)) return false;
  return true;
}

// The corner cut is 3.75 px back along both legs, measured from the given points. With a 2 px leg,
// the first line ends at 2 - 3.75 = -1.75, past its own start. A zero-length leg has no direction,
// so it counts as a right angle and is cut. Collinear, folded-back and diagonal vertices stay
// plain joints with no chamfer.
TEST(ChamferedPath, PiecesByCornerKind) {
  struct Case {
    std::string name;
    std::vector<Pos2> points;
    std::vector<Piece> pieces;
  };
  const std::vector<Case> cases = {
      {"no points: one piece at the origin", {}, {line({0, 0}, {0, 0})}},
      {"one point", {{30, 45}}, {line({30, 45}, {30, 45})}},
      {"two points: one straight piece", {{0, 0}, {150, 0}}, {line({0, 0}, {150, 0})}},
      {"right angle cut back along both legs",
       {{0, 0}, {150, 0}, {150, 150}},
       {line({0, 0}, {146.25f, 0}), chamfer({146.25f, 0}, {150, 3.75f}), line({150, 3.75f}, {150, 150})}},
      {"collinear vertex kept as a plain joint",
       {{0, 0}, {75, 0}, {150, 0}},
       {line({0, 0}, {75, 0}), line({75, 0}, {150, 0})}},
      {"folded-back vertex kept as a plain joint",
       {{0, 0}, {150, 0}, {75, 0}},
       {line({0, 0}, {150, 0}), line({150, 0}, {75, 0})}},
      {"a leg shorter than the cut is still cut by the full amount",
       {{0, 0}, {2, 0}, {2, 60}},
       {line({0, 0}, {-1.75f, 0}), chamfer({-1.75f, 0}, {2, 3.75f}), line({2, 3.75f}, {2, 60})}},
      {"a repeated point has no direction, which counts as a right angle",
       {{0, 0}, {0, 0}, {0, 90}},
       {line({0, 0}, {0, 0}), chamfer({0, 0}, {0, 3.75f}), line({0, 3.75f}, {0, 90})}},
      {"a diagonal bend is not a right angle",
       {{0, 0}, {60, 0}, {120, 60}},
       {line({0, 0}, {60, 0}), line({60, 0}, {120, 60})}},
      {"two corners of a step, each cut from the given points",
       {{0, 0}, {60, 0}, {60, 45}, {120, 45}},
       {line({0, 0}, {56.25f, 0}), chamfer({56.25f, 0}, {60, 3.75f}), line({60, 3.75f}, {60, 41.25f}),
        chamfer({60, 41.25f}, {63.75f, 45}), line({63.75f, 45}, {120, 45})}},
  };
  for (const Case& c : cases) {
    RenderedPath path = render_path_with_chamfered_corners(c.points);
    EXPECT_EQ(path.pieces, c.pieces) << c.name;
  }
}

// `chamfer_into` replaces the pieces left in `path` rather than appending to them: after reuse,
// only the two-point line remains.
TEST(ChamferedPath, ReusedOutputHoldsOnlyTheNewPath) {
  RenderedPath path = render_path_with_chamfered_corners(std::vector<Pos2>{{0, 0}, {150, 0}, {150, 150}});
  chamfer_into(std::vector<Pos2>{{0, 0}, {30, 0}}, path);
  EXPECT_EQ(path.pieces, (std::vector<Piece>{line({0, 0}, {30, 0})}));
}

// Flattening keeps the first piece's start and every piece's end. A later piece's start is added
// only when it differs under `==` from the last point kept. With no points, the single origin
// piece gives its start and its end, so the origin appears twice. A NaN start never compares
// equal, so in the NaN case (NaN, 0) appears twice.
TEST(ChamferedPath, FlatteningDropsOnlyAnExactRepeatOfTheLastPoint) {
  struct Case {
    std::string name;
    std::vector<Pos2> points;
    std::vector<Pos2> flat;
  };
  const std::vector<Case> cases = {
      {"L-shape: four drawn points",
       {{0, 0}, {150, 0}, {150, 150}},
       {{0, 0}, {146.25f, 0}, {150, 3.75f}, {150, 150}}},
      {"two points", {{0, 0}, {0, 90}}, {{0, 0}, {0, 90}}},
      {"no points: the origin twice", {}, {{0, 0}, {0, 0}}},
      // The two cuts of a 7.5 px leg meet: the zero-length line between them
      // adds no point.
      {"chamfers that meet share their point",
       {{0, 0}, {100, 0}, {100, 7.5f}, {0, 7.5f}},
       {{0, 0}, {96.25f, 0}, {100, 3.75f}, {100, 3.75f}, {96.25f, 7.5f}, {0, 7.5f}}},
      {"a NaN start never equals the point before it",
       {{0, 0}, {NaN, 0}, {150, 0}},
       {{0, 0}, {NaN, 0}, {NaN, 0}, {150, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<Pos2> flat;
    flatten_into(render_path_with_chamfered_corners(c.points), flat);
    EXPECT_TRUE(same(flat, c.flat)) << c.name << ": " << show(flat);
  }
}

TEST(SpliceHops, JumpsOnAxisAlignedSegments) {
  const std::vector<Pos2> l_shape = {{0, 0}, {146.25f, 0}, {150, 3.75f}, {150, 150}};
  struct Case {
    std::string name;
    std::vector<Pos2> points;
    std::vector<Crossing> crossings;
    std::vector<Pos2> out;
  };
  const std::vector<Case> cases = {
      {"horizontal jump rises",
       l_shape,
       {{.at = {5, 0}, .vertical = false}},
       {{0, 0}, {70.5f, 0}, {73.5f, -3}, {76.5f, -3}, {79.5f, 0}, {146.25f, 0}, {150, 3.75f}, {150, 150}}},
      {"flag set: not on the horizontal segment", l_shape, {{.at = {5, 0}, .vertical = true}}, l_shape},
      {"vertical jump bulges to the right",
       l_shape,
       {{.at = {10, 5}, .vertical = true}},
       {{0, 0}, {146.25f, 0}, {150, 3.75f}, {150, 70.5f}, {153, 73.5f}, {153, 76.5f}, {150, 79.5f}, {150, 150}}},
      {"upward vertical segment still bulges to the right",
       {{0, 150}, {0, 0}},
       {{.at = {0, 5}, .vertical = true}},
       {{0, 150}, {0, 79.5f}, {3, 76.5f}, {3, 73.5f}, {0, 70.5f}, {0, 0}}},
      {"leftward horizontal segment still rises",
       {{150, 0}, {0, 0}},
       {{.at = {5, 0}, .vertical = false}},
       {{150, 0}, {79.5f, 0}, {76.5f, -3}, {73.5f, -3}, {70.5f, 0}, {0, 0}}},
      {"two crossings in order of distance whatever their order",
       {{0, 0}, {150, 0}},
       {{.at = {7, 0}, .vertical = false}, {.at = {3, 0}, .vertical = false}},
       {{0, 0}, {40.5f, 0}, {43.5f, -3}, {46.5f, -3}, {49.5f, 0}, {100.5f, 0}, {103.5f, -3}, {106.5f, -3},
        {109.5f, 0}, {150, 0}}},
      {"duplicate crossings both jump",
       {{0, 0}, {150, 0}},
       {{.at = {5, 0}, .vertical = false}, {.at = {5, 0}, .vertical = false}},
       {{0, 0}, {70.5f, 0}, {73.5f, -3}, {76.5f, -3}, {79.5f, 0}, {70.5f, 0}, {73.5f, -3}, {76.5f, -3},
        {79.5f, 0}, {150, 0}}},
      {"4 px from the segment's start: no jump", {{11, 0}, {150, 0}}, {{.at = {1, 0}}}, {{11, 0}, {150, 0}}},
      {"exactly 4.5 px from the start: a jump",
       {{10.5f, 0}, {150, 0}},
       {{.at = {1, 0}}},
       {{10.5f, 0}, {10.5f, 0}, {13.5f, -3}, {16.5f, -3}, {19.5f, 0}, {150, 0}}},
      {"exactly 4.5 px before the end: a jump",
       {{0, 0}, {19.5f, 0}},
       {{.at = {1, 0}}},
       {{0, 0}, {10.5f, 0}, {13.5f, -3}, {16.5f, -3}, {19.5f, 0}, {19.5f, 0}}},
      {"within 8.25 px of a chamfered corner: no jump", l_shape, {{.at = {10, 0}}}, l_shape},
      {"off the segment's line: skipped", {{0, 0}, {150, 0}}, {{.at = {5, 1}}}, {{0, 0}, {150, 0}}},
      {"diagonal segment: never a jump",
       {{0, 0}, {150, 150}},
       {{.at = {5, 5}, .vertical = false}, {.at = {5, 5}, .vertical = true}},
       {{0, 0}, {150, 150}}},
      {"a segment too short for either axis: no jump",
       {{75, 0}, {75.05f, 0.05f}},
       {{.at = {5, 0}, .vertical = false}, {.at = {5, 0}, .vertical = true}},
       {{75, 0}, {75.05f, 0.05f}}},
      {"no points", {}, {{.at = {5, 0}}}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Pos2> out = splice_hops(c.points, c.crossings);
    EXPECT_TRUE(same(out, c.out)) << c.name << ": " << show(out);
  }
}

// The routes pass builds its polyline in one pass; it must be exactly what
// flattening the chamfered pieces and splicing the jumps give.
TEST(PolylineWithHops, SameAsFlatteningThenSplicing) {
  // The crossings are deliberately not sorted. Each course is checked against every prefix of this
  // list, from none to all four.
  const std::vector<Crossing> crossings = {{.at = {5, 0}, .vertical = false}, {.at = {10, 5}, .vertical = true},
                                           {.at = {3, 0}, .vertical = false}, {.at = {4, 8}, .vertical = false}};
  const std::vector<std::vector<Pos2>> courses = {
      {},
      {{75, 0}},
      {{0, 0}, {150, 0}},
      {{0, 0}, {150, 0}, {150, 150}},
      {{0, 0}, {75, 0}, {150, 0}, {150, 120}, {0, 120}},
      {{0, 0}, {100, 0}, {100, 7.5f}, {0, 7.5f}},
      {{0, 0}, {150, 0}, {60, 0}, {60, 150}},
      {{0, 0}, {NaN, 0}, {150, 0}, {150, 90}},
      {{0, 0}, {60, 0}, {120, 60}, {120, 150}},
  };
  for (const std::vector<Pos2>& course : courses) {
    for (std::size_t n = 0; n <= crossings.size(); ++n) {
      std::span<const Crossing> some(crossings.data(), n);
      std::vector<Pos2> flat;
      flatten_into(render_path_with_chamfered_corners(course), flat);
      // With no crossings the reference is the flattened path itself; `splice_hops` is called only
      // when there is at least one crossing.
      std::vector<Pos2> expected = n == 0 ? flat : splice_hops(flat, some);
      std::vector<Pos2> fused = polyline_with_hops(course, some);
      EXPECT_TRUE(same(fused, expected)) << show(course) << "with " << n << " crossings: " << show(fused);
    }
  }
}

// Courses on grid lines are drawn in one pass: every coordinate must carry
// the same bits as flattening and splicing give,
// whatever the number of crossings, their order, the legs' directions, legs
// that run on or fold back over one line, and coordinates so large that the
// chamfer is lost in rounding.
TEST(PolylineWithHops, GridCoursesBitForBitAsFlatteningThenSplicing) {
  // A fixed seed keeps the 3000 rounds repeatable, so a failure's reported round number can be
  // rerun.
  std::mt19937 rng(20261212);
  // `uniform_int_distribution` includes both `lo` and `hi`.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Compares raw float bits, so -0 and +0 differ, and a NaN matches only a NaN with the same bit
  // pattern.
  auto bits = [](const std::vector<Pos2>& a, const std::vector<Pos2>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (std::bit_cast<std::uint32_t>(a[i].x) != std::bit_cast<std::uint32_t>(b[i].x) ||
          std::bit_cast<std::uint32_t>(a[i].y) != std::bit_cast<std::uint32_t>(b[i].y)) {
        return false;
      }
    }
    return true;
  };
  // The offset rotates with the round. At 2147483000, canvas coordinates are large enough that a
  // 3.75 px chamfer is lost in float rounding.
  constexpr std::int32_t OFFSETS[] = {0, -3, 1 << 20, 2147483000};
  for (int round = 0; round < 3000; ++round) {
    const std::int32_t offset = OFFSETS[round % 4];
    std::vector<geom::GridPoint> grid{{offset + pick(-6, 6), pick(-6, 6)}};
    // Each of the 1 to 7 legs changes exactly one coordinate by up to 8. The loop stops as soon as
    // `p` differs from the last point, so zero-length legs never occur. Legs may run back over
    // earlier ones.
    for (int legs = pick(1, 7); legs > 0; --legs) {
      geom::GridPoint p = grid.back();
      while (p == grid.back()) {
        if (pick(0, 1) == 0) {
          p.x = grid.back().x + pick(-8, 8);
        } else {
          p.y = grid.back().y + pick(-8, 8);
        }
      }
      grid.push_back(p);
    }
    // Mostly on the course's own lines, now and then off them; sometimes
    // more than a wire usually crosses.
    std::vector<Crossing> crossings;
    // Normally 0 to 4 crossings; every fifth round allows up to 40.
    for (int n = pick(0, round % 5 == 0 ? 40 : 4); n > 0; --n) {
      const std::size_t leg = static_cast<std::size_t>(pick(0, static_cast<int>(grid.size()) - 2));
      const geom::GridPoint a = grid[leg];
      const geom::GridPoint b = grid[leg + 1];
      // Picks a grid point on the chosen leg, endpoints included, so some crossings land on
      // corners.
      geom::GridPoint at = a.x == b.x ? geom::GridPoint{a.x, std::min(a.y, b.y) + pick(0, std::abs(b.y - a.y))}
                                      : geom::GridPoint{std::min(a.x, b.x) + pick(0, std::abs(b.x - a.x)), a.y};
      // One crossing in ten is moved to a random point near the start, which is usually off every
      // line.
      if (pick(0, 9) == 0) at = {offset + pick(-6, 6), pick(-6, 6)};
      // Three times in four the flag matches the leg's direction (`a.x == b.x` means a vertical
      // leg). Otherwise it matches the other axis, so the crossing must be ignored on that leg.
      crossings.push_back({.at = at, .vertical = pick(0, 3) == 0 ? a.y == b.y : a.x == b.x});
    }
    std::vector<Pos2> course;
    for (geom::GridPoint g : grid) course.push_back(model::to_canvas(g));
    std::vector<Pos2> flat;
    flatten_into(render_path_with_chamfered_corners(course), flat);
    const std::vector<Pos2> expected = crossings.empty() ? flat : splice_hops(flat, crossings);
    const std::vector<Pos2> fused = polyline_with_hops(course, crossings);
    // ASSERT stops at the first mismatching round, so the message shows the smallest failing input
    // in the sequence.
    ASSERT_TRUE(bits(fused, expected)) << "round " << round << ": " << show(course) << "with " << crossings.size()
                                       << " crossings: " << show(fused) << " expected " << show(expected);
  }
}

// What the general pass draws: the chamfered pieces flattened, then the jumps
// spliced in.
std::vector<Pos2> general(std::span<const Pos2> course, std::span<const Crossing> crossings) {
  // Reference result that every single-pass drawing is compared against.
  std::vector<Pos2> flat;
  flatten_into(render_path_with_chamfered_corners(course), flat);
  return crossings.empty() ? flat : splice_hops(flat, crossings);
}

bool same_bits(const std::vector<Pos2>& a, const std::vector<Pos2>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Casts a whole point to 64 bits, which compiles only if `Pos2` is exactly 8 bytes. Both
    // coordinates are compared bit for bit in one step.
    if (std::bit_cast<std::uint64_t>(a[i]) != std::bit_cast<std::uint64_t>(b[i])) return false;
  }
  return true;
}

// A wire with many crossings finds those on a segment's line by search when
// they come as the hop query lists them (by row, then by column) and reads
// them all otherwise: both find the same jumps.
TEST(PolylineWithHops, ManyCrossingsDrawTheSameInAnyOrder) {
  std::vector<geom::GridPoint> grid{{0, 0}};
  // 24 legs alternate +6 in x and +4 in y. Horizontal leg k runs from (6k, 4k) to (6k+6, 4k), and
  // vertical leg k runs from (6k+6, 4k) to (6k+6, 4k+4).
  for (int i = 0; i < 24; ++i) {
    const geom::GridPoint last = grid.back();
    grid.push_back(i % 2 == 0 ? geom::GridPoint{last.x + 6, last.y} : geom::GridPoint{last.x, last.y + 4});
  }
  std::vector<Pos2> course;
  for (geom::GridPoint g : grid) course.push_back(model::to_canvas(g));
  std::vector<Crossing> by_line;
  // Horizontal crossings sit at the middle of each horizontal leg, listed by row and then column.
  // Vertical ones follow at the middle of each vertical leg.
  for (std::int32_t k = 0; k < 12; ++k) by_line.push_back({.at = {6 * k + 3, 4 * k}, .vertical = false});
  by_line.push_back({.at = {2, 50}, .vertical = false});  // on no segment
  for (std::int32_t k = 0; k < 12; ++k) by_line.push_back({.at = {6 * k + 6, 4 * k + 2}, .vertical = true});
  const std::vector<Crossing> reversed(by_line.rbegin(), by_line.rend());

  const std::vector<Pos2> searched = polyline_with_hops(course, by_line);
  // 25 points give 2 × 25 - 2 = 48 flattened points: the ends plus two chamfer points at each of
  // the 23 corners. Each of the 24 mid-leg crossings adds a 4-point jump; the off-segment one adds
  // nothing.
  EXPECT_EQ(searched.size(), 2 * course.size() - 2 + 4 * 24);
  EXPECT_TRUE(same_bits(searched, polyline_with_hops(course, reversed)));
  EXPECT_TRUE(same_bits(searched, general(course, reversed)));
}

// Hand-made courses against hand-made crossing sets: whichever road a
// course takes, every coordinate carries the bits of the general pass,
// signed zeros and NaN included.
TEST(PolylineWithHops, EveryCourseDrawsAsTheGeneralPass) {
  // 80 legs alternating +45 and +30 px, 81 points in all.
  std::vector<Pos2> staircase{{0, 0}};
  for (int i = 0; i < 80; ++i) {
    const Pos2 last = staircase.back();
    staircase.push_back(i % 2 == 0 ? Pos2{last.x + 45, last.y} : Pos2{last.x, last.y + 30});
  }
  const std::vector<std::pair<std::string, std::vector<Pos2>>> courses = {
      {"no points", {}},
      {"one point", {{75, 0}}},
      {"a straight wire", {{0, 0}, {150, 0}}},
      {"an L", {{0, 0}, {150, 0}, {150, 150}}},
      {"an L that stops short of a crossing's reach", {{0, 0}, {142.5f, 0}, {142.5f, 150}}},
      {"a Z", {{0, 0}, {90, 0}, {90, 120}, {180, 120}}},
      {"collinear vertices", {{0, 0}, {75, 0}, {150, 0}, {150, 120}, {0, 120}}},
      {"folded back over itself", {{0, 0}, {150, 0}, {60, 0}, {60, 150}}},
      {"folded back at once", {{0, 0}, {150, 0}, {0, 0}}},
      {"legs shorter than two chamfers", {{0, 0}, {100, 0}, {100, 3}, {0, 3}, {0, 90}}},
      {"a diagonal leg", {{0, 0}, {60, 0}, {120, 60}, {120, 150}}},
      {"a zero-length leg", {{0, 0}, {75, 0}, {75, 0}, {75, 150}}},
      {"a NaN vertex", {{0, 0}, {NaN, 0}, {150, 0}, {150, 90}}},
      {"an infinite leg", {{0, 0}, {std::numeric_limits<float>::infinity(), 0}, {0, 0}}},
      {"negative zeros", {{-0.0f, -0.0f}, {-0.0f, 150}, {90, 150}, {90, -0.0f}, {-0.0f, -0.0f}}},
      {"towards −x and −y", {{300, 300}, {150, 300}, {150, 0}, {0, 0}}},
      {"a staircase longer than the stack's room", staircase},
  };
  std::vector<Crossing> on_lines;
  // 21 horizontal crossings in descending x, 21 vertical ones at x = 6 in ascending y, and one
  // more at {3, 0}: 43 in all, in an order no single sort gives.
  for (std::int32_t k = 19; k >= -1; --k) on_lines.push_back({.at = {k, 0}, .vertical = false});
  for (std::int32_t k = 0; k <= 20; ++k) on_lines.push_back({.at = {6, k}, .vertical = true});
  on_lines.push_back({.at = {3, 0}, .vertical = false});
  const std::vector<std::pair<std::string, std::vector<Crossing>>> crossing_sets = {
      {"none", {}},
      {"one mid-leg", {{.at = {5, 0}, .vertical = false}}},
      {"one on a vertical leg", {{.at = {10, 5}, .vertical = true}}},
      {"one at a corner", {{.at = {10, 0}, .vertical = false}}},
      {"next to a corner", {{.at = {9, 0}, .vertical = false}, {.at = {10, 1}, .vertical = true}}},
      {"on the far side of a folded leg", {{.at = {3, 0}, .vertical = false}, {.at = {7, 0}, .vertical = false}}},
      {"on both axes, out of order",
       {{.at = {10, 5}, .vertical = true}, {.at = {4, 0}, .vertical = false}, {.at = {2, 0}, .vertical = false},
        {.at = {6, 8}, .vertical = false}, {.at = {0, 3}, .vertical = true}, {.at = {2, 0}, .vertical = false}}},
      {"off every line", {{.at = {5, 1}, .vertical = false}, {.at = {1, 5}, .vertical = true}}},
      {"more than fit on the stack", on_lines},
  };
  for (const auto& [course_name, course] : courses) {
    for (const auto& [set_name, crossings] : crossing_sets) {
      // Every course is tried with every crossing set, and each drawing must match the reference
      // bit for bit.
      const std::vector<Pos2> drawn = polyline_with_hops(course, crossings);
      const std::vector<Pos2> expected = general(course, crossings);
      EXPECT_TRUE(same_bits(drawn, expected)) << course_name << ", crossings " << set_name << ": " << show(drawn)
                                              << " expected " << show(expected);
    }
  }
}

// A course read from its geometry draws as the same course read from its
// points.
TEST(PolylineWithHops, GeometryDrawsAsItsPoints) {
  using model::RouteEdge;
  using model::RouteGeometry;
  // Edges join consecutive points. `at` must not be empty, because `front` is read
  // unconditionally.
  auto geometry = [](std::vector<geom::GridPoint> at) {
    RouteGeometry g;
    g.start = at.front();
    g.end = at.back();
    for (std::size_t i = 1; i < at.size(); ++i) g.edges.push(RouteEdge{at[i - 1], at[i]});
    return g;
  };
  // 100 edges alternating +3 and +2 grid units.
  std::vector<geom::GridPoint> long_course{{0, 0}};
  for (int i = 0; i < 100; ++i) {
    const geom::GridPoint last = long_course.back();
    long_course.push_back(i % 2 == 0 ? geom::GridPoint{last.x + 3, last.y} : geom::GridPoint{last.x, last.y + 2});
  }
  constexpr std::int32_t FAR = 2147483000;
  const std::vector<std::pair<std::string, RouteGeometry>> courses = {
      {"no edges", [] {
         RouteGeometry g;
         g.start = {4, 2};
         g.end = {4, 2};
         return g;
       }()},
      {"one edge", geometry({{0, 0}, {10, 0}})},
      {"a Z", geometry({{0, 0}, {6, 0}, {6, 8}, {12, 8}})},
      {"folded back", geometry({{0, 0}, {10, 0}, {4, 0}, {4, 10}})},
      {"a diagonal edge", geometry({{0, 0}, {4, 0}, {8, 4}, {8, 10}})},
      {"edges too long for the stack", geometry(long_course)},
      {"so far out that the chamfers round away", geometry({{FAR, 0}, {FAR + 6, 0}, {FAR + 6, 8}, {FAR, 8}})},
  };
  const std::vector<Crossing> crossings = {{.at = {5, 0}, .vertical = false}, {.at = {6, 4}, .vertical = true},
                                           {.at = {2, 0}, .vertical = false}, {.at = {8, 6}, .vertical = true}};
  for (const auto& [name, g] : courses) {
    for (std::size_t n = 0; n <= crossings.size(); ++n) {
      const std::span<const Crossing> some(crossings.data(), n);
      // The geometry overload must draw exactly what the reference gives for `g.points()`, for
      // every prefix of the crossings.
      const std::vector<Pos2> drawn = polyline_with_hops(g, some);
      const std::vector<Pos2> expected = general(g.points(), some);
      EXPECT_TRUE(same_bits(drawn, expected)) << name << " with " << n << " crossings: " << show(drawn);
    }
  }
}

TEST(RenderWithHops, OnePolylineInTheRoleColourAtAClampedWidth) {
  paint::Theme theme;
  // The entry's first value is the opacity; the drawn opacity must be 0.8 times the style's
  // factor.
  theme.entry(Role::RouteNormal) = {0.8f, paint::Base::B0D};
  RenderedPath path = render_path_with_chamfered_corners(std::vector<Pos2>{{0, 0}, {150, 0}, {150, 150}});
  const std::vector<Crossing> hop = {{.at = {5, 0}, .vertical = false}};
  struct Case {
    std::string name;
    std::vector<Crossing> crossings;
    float width;
    float factor;
    std::vector<Pos2> points;
    float drawn_width;
  };
  // Width is passed through unscaled by the factor (2.3 stays 2.3 at factor 0.5). Negative and NaN
  // widths both stroke at 0.
  const std::vector<Case> cases = {
      {"no crossings", {}, 1.7f, 1.0f, {{0, 0}, {146.25f, 0}, {150, 3.75f}, {150, 150}}, 1.7f},
      {"a crossing splices a jump",
       hop,
       2.3f,
       0.5f,
       {{0, 0}, {70.5f, 0}, {73.5f, -3}, {76.5f, -3}, {79.5f, 0}, {146.25f, 0}, {150, 3.75f}, {150, 150}},
       2.3f},
      {"negative width strokes at 0", {}, -1.0f, 1.0f, {{0, 0}, {146.25f, 0}, {150, 3.75f}, {150, 150}}, 0.0f},
      {"NaN width strokes at 0", {}, NaN, 1.0f, {{0, 0}, {146.25f, 0}, {150, 3.75f}, {150, 150}}, 0.0f},
  };
  for (const Case& c : cases) {
    // A fresh log per case, so exactly one recorded call means one polyline for the whole path,
    // jumps included.
    CallLog r;
    model::Style style{theme, r, c.factor};
    path.render_with_hops(style, Role::RouteNormal, c.crossings, c.width);
    ASSERT_EQ(r.calls.size(), 1u) << c.name;
    // `std::get` throws if the only call is not a line call, which ends the test with an error.
    const LineCall& drawn = std::get<LineCall>(r.calls[0]);
    EXPECT_TRUE(same(drawn.points, c.points)) << c.name << ": " << show(drawn.points);
    EXPECT_EQ(drawn.stroke.width, c.drawn_width) << c.name;
    EXPECT_EQ(drawn.stroke.base, paint::Base::B0D) << c.name;
    EXPECT_FLOAT_EQ(drawn.stroke.opacity, 0.8f * c.factor) << c.name;
  }
}

}  // namespace
}  // namespace tavrendol::editor::render
