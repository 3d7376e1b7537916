// A scope's lattice lines read one at a time: every answer the route tool's
// window searches ask, against the lines read all at once and against a
// fresh build of the scope's lattice.

#include "editor/widget/scope_lines.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "doc/fixtures/scattered.hpp"
#include "editor/tests/routing_scene.hpp"
#include "editor/widget/healing.hpp"

namespace tavrendol::editor::widget {

namespace scope_lines_cases {

using doc::PinSide;
using doc::Waypoint;
using drawing::Drawing;
using router::ChannelSpan;
using router::LineAxis;
using router::Point;
using testing::RoutingScene;
using testing::RoutingSession;

// A few blocks placed at random, some overlapping, with pins on both sides;
// wires between random pins, some with waypoints (several on one line, some
// on a block), and one wire whose far pin is missing, which seeds its near
// end alone.
RoutingScene random_scene(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  RoutingScene sc;
  const std::vector<std::uint32_t> pins = sc.random_blocks(pick, pick(3, 8), -10, 50, -10, 50);
  const int routes = pick(2, 10);
  for (int r = 0; r < routes; ++r) {
    std::vector<Waypoint> waypoints;
    const int y = pick(-10, 60);
    for (int w = 0; w < pick(0, 3); ++w) {
      // Every other waypoint shares a row with the one before.
      waypoints.push_back({{pick(-15, 65), w % 2 == 1 ? y : pick(-15, 65)}, false});
    }
    sc.route(static_cast<std::uint32_t>(r + 1), pins[static_cast<std::size_t>(pick(0, static_cast<int>(pins.size()) - 1))],
             pins[static_cast<std::size_t>(pick(0, static_cast<int>(pins.size()) - 1))], waypoints);
  }
  sc.route(static_cast<std::uint32_t>(routes + 1), pins.front(), 999999, {{{pick(-15, 65), pick(-15, 65)}, false}});
  return sc;
}

// When the lines are told that every one of them will be read: never, at
// once, or after a few lines were read one band at a time.
enum class EveryLine { Never, AtOnce, AfterSome };

// Every line across the scope and a margin beyond it, every next lit line
// either way from each, the channel a seed would light at random points,
// the straight tests of random segments, the inputs and the oversized rule.
void expect_same_lines(const Drawing& d, std::mt19937& rng, const std::string& what,
                       EveryLine every = EveryLine::Never) {
  ScopeLines lazy(d);
  router::JobLines eager = scratch_lines(d);
  if (every == EveryLine::AfterSome) {
    for (const LineAxis axis : {LineAxis::Row, LineAxis::Column}) {
      if (const auto first = eager.next_lit(axis, std::numeric_limits<std::int32_t>::min(), true)) {
        (void)lazy.pieces(axis, *first);
        (void)lazy.next_lit(axis, std::int64_t{*first} + 40, true);
      }
    }
    // Counted from the parts of the shapes, some of them worked out for
    // the lines read and the rest now, as a build counts them.
    EXPECT_EQ(lazy.inputs(), eager.inputs()) << what << ", counted after some lines";
  }
  if (every != EveryLine::Never) lazy.reading_every_line();
  const router::ClosedRouter fresh = scratch_closed_router(d, {});
  EXPECT_EQ(lazy.inputs(), eager.inputs()) << what;
  EXPECT_EQ(lazy.inputs(), fresh.channels().inputs()) << what;
  EXPECT_LE(lazy.inputs_at_least(), lazy.inputs()) << what;
  EXPECT_EQ(lazy.oversized(), eager.oversized()) << what;
  EXPECT_EQ(lazy.free_crossings(), eager.free_crossings()) << what;
  for (const LineAxis axis : {LineAxis::Row, LineAxis::Column}) {
    EXPECT_GE(lazy.lit_bound(axis), eager.lit_bound(axis)) << what;
  }
  std::int32_t lo = 0;
  std::int32_t hi = 0;
  for (const LineAxis axis : {LineAxis::Row, LineAxis::Column}) {
    if (const auto first = eager.next_lit(axis, std::numeric_limits<std::int32_t>::min(), true)) {
      lo = std::min(lo, *first);
      hi = std::max(hi, *eager.next_lit(axis, std::numeric_limits<std::int32_t>::max(), false));
    }
  }
  lo -= 20;
  hi += 20;
  auto pick = [&] { return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng); };
  for (const LineAxis axis : {LineAxis::Row, LineAxis::Column}) {
    const char* name = axis == LineAxis::Row ? "row " : "column ";
    for (std::int32_t line = lo; line <= hi; ++line) {
      const std::span<const ChannelSpan> e = eager.pieces(axis, line);
      const std::span<const ChannelSpan> l = lazy.pieces(axis, line);
      ASSERT_EQ(std::vector<ChannelSpan>(l.begin(), l.end()), std::vector<ChannelSpan>(e.begin(), e.end()))
          << what << ' ' << name << line;
      for (const bool ascending : {true, false}) {
        ASSERT_EQ(lazy.next_lit(axis, line, ascending), eager.next_lit(axis, line, ascending))
            << what << ' ' << name << line << (ascending ? " up" : " down");
      }
      const std::int32_t at = pick();
      ASSERT_EQ(lazy.channel_through(axis, line, at).value_or(ChannelSpan{router::Cost{}, 1, 0}),
                eager.channel_through(axis, line, at).value_or(ChannelSpan{router::Cost{}, 1, 0}))
          << what << ' ' << name << line << " at " << at;
    }
    for (const bool ascending : {true, false}) {
      const std::int64_t beyond = ascending ? std::numeric_limits<std::int32_t>::min() - std::int64_t{5}
                                            : std::numeric_limits<std::int32_t>::max() + std::int64_t{5};
      EXPECT_EQ(lazy.next_lit(axis, beyond, ascending), eager.next_lit(axis, beyond, ascending)) << what << ' ' << name;
      EXPECT_EQ(lazy.next_lit(axis, -beyond, ascending), std::nullopt) << what << ' ' << name;
    }
  }
  for (int k = 0; k < 400; ++k) {
    const Point from{pick(), pick()};
    const std::int32_t length = std::uniform_int_distribution<std::int32_t>(0, 12)(rng);
    const Point to = k % 2 == 0 ? Point{from.x + length, from.y} : Point{from.x, from.y + length};
    ASSERT_EQ(lazy.blocked(from, to), fresh.is_wire_blocked(from, to)) << what << " segment " << k;
    ASSERT_EQ(lazy.hugs(from, to), fresh.wire_hugs_block(from, to)) << what << " segment " << k;
    ASSERT_EQ(router::is_node(lazy, from), fresh.channels().lattice().node_at(from).has_value()) << what << " node " << k;
  }
}

TEST(ScopeLines, ReadOneAtATimeTheyAnswerAsTheLinesReadAtOnceAndAFreshBuild) {
  std::mt19937 rng(20261216);
  for (int trial = 0; trial < 12; ++trial) {
    const RoutingScene sc = random_scene(rng);
    RoutingSession s(sc);
    const std::string what = "random scene " + std::to_string(trial);
    expect_same_lines(s.drawing(), rng, what);
    // Read all at once, the lines are those read one band at a time.
    expect_same_lines(s.drawing(), rng, what + ", every line at once", EveryLine::AtOnce);
    expect_same_lines(s.drawing(), rng, what + ", every line after some", EveryLine::AfterSome);
  }
  // Scattered blocks inside a container: the scope's own pins are ports,
  // and the wires carry the courses their healing laid.
  const doc::fixtures::ScatteredScope scope{30, 7, 20, geom::GridPoint{40, 40}};
  RoutingSession s(doc::fixtures::build_scattered({&scope, 1}), {doc::BlockId{1}});
  s.presentation.refresh_routes(s.index.view(s.head));
  expect_same_lines(s.drawing(), rng, "scattered container");
  expect_same_lines(s.drawing(), rng, "scattered container, every line at once", EveryLine::AtOnce);
}

// A frame of another drawing of the same document value reads the lines on:
// the lines kept stay, and those read later come from the new drawing.
TEST(ScopeLines, LinesReadThroughALaterFramesDrawingAreTheSame) {
  std::mt19937 rng(7);
  const RoutingScene sc = random_scene(rng);
  RoutingSession first(sc);
  RoutingSession second(sc);
  const Drawing d1 = first.drawing();
  ScopeLines lazy(d1);
  router::JobLines eager = scratch_lines(d1);
  const auto lit = eager.next_lit(LineAxis::Row, std::numeric_limits<std::int32_t>::min(), true);
  ASSERT_TRUE(lit.has_value());
  EXPECT_FALSE(lazy.pieces(LineAxis::Row, *lit).empty());
  const std::size_t read = lazy.lines_read();
  const Drawing d2 = second.drawing();
  lazy.read_from(d2);
  const auto next = eager.next_lit(LineAxis::Row, std::int64_t{*lit} + 1, true);
  EXPECT_EQ(lazy.next_lit(LineAxis::Row, std::int64_t{*lit} + 1, true), next);
  EXPECT_GT(lazy.lines_read(), read);
}

}  // namespace scope_lines_cases

}  // namespace tavrendol::editor::widget
