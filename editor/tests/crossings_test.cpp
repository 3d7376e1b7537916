#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "editor/render/crossings.hpp"

namespace tavrendol::editor::render {
namespace crossings_cases {

using geom::GridPoint;
using model::Crossing;
using model::RouteEdge;
using model::RouteGeometry;
using Hops = std::vector<std::vector<Crossing>>;

// A course through the given corners, as route_hops receives it.
RouteCourse course(std::uint32_t id, std::initializer_list<GridPoint> corners) {
  auto g = std::make_shared<RouteGeometry>();
  const GridPoint* prev = nullptr;
  for (const GridPoint& p : corners) {
    if (prev != nullptr) g->edges.push(RouteEdge{*prev, p});
    prev = &p;
  }
  g->start = *corners.begin();
  g->end = *(corners.end() - 1);
  return {doc::RouteId{id}, g};
}

Hops hops_of(std::initializer_list<RouteCourse> routes) {
  const std::vector<RouteCourse> list(routes);
  return route_hops(list);
}

Crossing H(GridPoint at) { return Crossing{at, false}; }
Crossing V(GridPoint at) { return Crossing{at, true}; }

TEST(RouteHops, BetweenTwoSingleWiresTheLaterListedOneHops) {
  const RouteCourse across = course(1, {{0, 5}, {10, 5}});
  const RouteCourse down = course(2, {{4, 0}, {4, 9}});
  const struct {
    const char* name;
    std::vector<RouteCourse> routes;
    Hops expected;
  } cases[] = {
      {"horizontal first: the vertical hops", {across, down}, {{}, {V({4, 5})}}},
      {"vertical first: the horizontal hops", {down, across}, {{}, {H({4, 5})}}},
  };
  for (const auto& c : cases) EXPECT_EQ(route_hops(c.routes), c.expected) << c.name;
}

TEST(RouteHops, TouchesAreNoCrossings) {
  const RouteCourse across = course(1, {{0, 5}, {10, 5}});
  const struct {
    const char* name;
    RouteCourse other;
  } cases[] = {
      {"a T: a vertical ending on the horizontal", course(2, {{4, 0}, {4, 5}})},
      {"a vertical through the horizontal's end", course(2, {{10, 0}, {10, 9}})},
      {"a corner on the horizontal's start", course(2, {{0, 5}, {0, 9}})},
      {"a vertical starting on the horizontal", course(2, {{6, 5}, {6, 9}})},
      {"parallel on the same row", course(2, {{2, 5}, {8, 5}})},
      {"a diagonal edge is ignored", course(2, {{3, 0}, {5, 9}})},
  };
  for (const auto& c : cases) EXPECT_EQ(hops_of({across, c.other}), (Hops{{}, {}})) << c.name;
}

TEST(RouteHops, ARouteNeverCrossesItself) {
  // Right, down through its own first edge's row, and back up across it.
  EXPECT_EQ(hops_of({course(1, {{0, 5}, {10, 5}, {10, 0}, {5, 0}, {5, 9}})}), (Hops{{}}));
}

TEST(RouteHops, WhereBundlesMeetEveryVerticalWireHops) {
  const RouteCourse across = course(1, {{0, 5}, {10, 5}});
  // Three vertical wires on one column, listed after the horizontal one.
  EXPECT_EQ(hops_of({across, course(2, {{4, 0}, {4, 9}}), course(3, {{4, 1}, {4, 8}}), course(4, {{4, 2}, {4, 7}})}),
            (Hops{{}, {V({4, 5})}, {V({4, 5})}, {V({4, 5})}}));
  // Two horizontals on one row and a vertical listed first: still the
  // vertical, with its flag set.
  EXPECT_EQ(hops_of({course(1, {{4, 0}, {4, 9}}), across, course(3, {{1, 5}, {9, 5}})}),
            (Hops{{V({4, 5})}, {}, {}}));
}

TEST(RouteHops, EachRouteListsItsHopsByXThenY) {
  // A later-listed snake crossing an early vertical three times and an
  // early horizontal twice; the early pair cross as well.
  const RouteCourse down = course(1, {{5, -10}, {5, 20}});
  const RouteCourse across = course(2, {{-10, 14}, {30, 14}});
  const RouteCourse snake = course(3, {{0, 10}, {10, 10}, {10, 2}, {0, 2}, {0, 18}, {20, 18}, {20, 0}});
  EXPECT_EQ(hops_of({down, across, snake}), (Hops{{}, {H({5, 14})}, {V({0, 14}), H({5, 2}), H({5, 10}), H({5, 18}), V({20, 14})}}));
  // Zero-length and missing geometries contribute nothing.
  const RouteCourse dot = course(4, {{5, 5}, {5, 5}});
  EXPECT_EQ(route_hops(std::vector<RouteCourse>{dot, {doc::RouteId{5}, nullptr}, down}), (Hops{{}, {}, {}}));
}

TEST(ComputeCrossings, MatchesAnAllPairsSearchOnARandomTangle) {
  // Segments on a small board so that many cross, touch and overlap.
  std::vector<WireSegment> horizontal;
  std::vector<WireSegment> vertical;
  std::uint32_t seed = 12345;
  auto next = [&](std::uint32_t mod) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<std::int32_t>((seed >> 8) % mod);
  };
  const std::size_t routes = 12;
  // Rows seven apart, so that the active rows spread over several words of
  // the sweep's row set.
  for (int i = 0; i < 150; ++i) {
    const std::int32_t a = 7 * next(20);
    const std::int32_t b = a + 7 * (1 + next(8));
    WireSegment s{static_cast<std::size_t>(next(routes)), 7 * next(20), a, b};
    (i % 2 == 0 ? horizontal : vertical).push_back(s);
  }
  Hops expected(routes);
  for (std::int32_t x = -7; x <= 7 * 30; x += 7) {
    for (std::int32_t y = -7; y <= 7 * 30; y += 7) {
      CrossingSite site;
      for (const WireSegment& h : horizontal) {
        for (const WireSegment& v : vertical) {
          if (h.line != y || v.line != x || h.route == v.route) continue;
          if (!(h.lo < x && x < h.hi && v.lo < y && y < v.hi)) continue;
          site.horizontal.push_back(h.route);
          site.vertical.push_back(v.route);
        }
      }
      if (site.horizontal.empty()) continue;
      for (auto* set : {&site.horizontal, &site.vertical}) {
        std::sort(set->begin(), set->end());
        set->erase(std::unique(set->begin(), set->end()), set->end());
      }
      assign_hops(x, y, site, expected);
    }
  }
  std::size_t total = 0;
  for (const auto& list : expected) total += list.size();
  ASSERT_GT(total, 20u);
  EXPECT_EQ(compute_crossings(horizontal, vertical, routes), expected);
}

}  // namespace
}  // namespace tavrendol::editor::render
