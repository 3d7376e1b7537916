#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "editor/drawing/drawing_view.hpp"
#include "editor/render/crossings.hpp"
#include "editor/render/path.hpp"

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

// Every horizontal segment against every vertical one, the sites gathered
// in a map, then the hop rule at each: the plain search the sweep must
// agree with.
Hops plain_crossings(const std::vector<WireSegment>& horizontal, const std::vector<WireSegment>& vertical,
                     std::size_t routes) {
  std::map<std::pair<std::int32_t, std::int32_t>, CrossingSite> sites;
  for (const WireSegment& h : horizontal) {
    for (const WireSegment& v : vertical) {
      if (h.route == v.route || !(h.lo < v.line && v.line < h.hi && v.lo < h.line && h.line < v.hi)) continue;
      CrossingSite& site = sites[{v.line, h.line}];
      site.horizontal.push_back(h.route);
      site.vertical.push_back(v.route);
    }
  }
  Hops hops(routes);
  for (auto& [at, site] : sites) {
    for (auto* set : {&site.horizontal, &site.vertical}) {
      std::sort(set->begin(), set->end());
      set->erase(std::unique(set->begin(), set->end()), set->end());
    }
    assign_hops(at.first, at.second, site, hops);
  }
  return hops;
}

// Boards where wires bundle: a few lines shared by many routes, so that
// several wires pass one point each way, a route may run twice along one
// line, segments end on other wires' lines (T-junctions) and some have no
// length or run backwards. The sweep finds what the plain search finds,
// with the segments in any order and listed route by route as route_hops
// lists them (where the points' records are put in order by counting, many
// of them tied on one point and some on one route there too).
TEST(ComputeCrossings, MatchesAPlainSearchWhereWiresBundle) {
  const struct {
    const char* name;
    std::uint32_t seed;
    std::size_t routes;
    std::int32_t lines;     // distinct rows and columns
    std::int32_t span;      // the board's extent along a line
    std::size_t segments;   // of each orientation
    bool crossing;          // whether any two routes cross
  } cases[] = {
      {"two lines, many routes: every point a bundle", 1, 40, 2, 6, 120, true},
      {"few lines and few routes: routes meet themselves", 2, 3, 4, 8, 90, true},
      {"one route apart from the others", 3, 2, 5, 10, 60, true},
      {"a wider board, sparse", 4, 25, 30, 40, 200, true},
      {"a single route never crosses itself", 5, 1, 4, 8, 40, false},
      {"many routes on one row and one column", 6, 60, 1, 4, 150, true},
      {"two routes, each crossing itself on many rows", 7, 2, 30, 60, 300, true},
      {"many routes bundled on many lines", 8, 50, 12, 30, 400, true},
  };
  for (const auto& c : cases) {
    std::mt19937 rng(c.seed);
    auto pick = [&](std::int32_t lo, std::int32_t hi) {
      return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
    };
    auto segment = [&] {
      const auto route = static_cast<std::size_t>(pick(0, static_cast<std::int32_t>(c.routes) - 1));
      WireSegment s{route, 2 * pick(0, c.lines - 1), pick(-1, c.span), pick(-1, c.span)};
      // Mostly well formed; now and then empty or backwards.
      if (pick(0, 9) != 0 && s.lo > s.hi) std::swap(s.lo, s.hi);
      if (pick(0, 9) != 0 && s.lo == s.hi) ++s.hi;
      return s;
    };
    std::vector<WireSegment> horizontal, vertical;
    for (std::size_t i = 0; i < c.segments; ++i) {
      horizontal.push_back(segment());
      vertical.push_back(segment());
    }
    const Hops expected = plain_crossings(horizontal, vertical, c.routes);
    std::size_t total = 0;
    for (const auto& list : expected) total += list.size();
    EXPECT_EQ(total > 0, c.crossing) << c.name;
    EXPECT_EQ(compute_crossings(horizontal, vertical, c.routes), expected) << c.name << ", in any order";
    auto by_route = [](const WireSegment& a, const WireSegment& b) { return a.route < b.route; };
    std::ranges::stable_sort(horizontal, by_route);
    std::ranges::stable_sort(vertical, by_route);
    EXPECT_EQ(compute_crossings(horizontal, vertical, c.routes), expected) << c.name << ", route by route";
  }
}

// A route laid as a comb crosses itself on every row its teeth pass; the
// other routes' rows beyond and between those must still be found, and the
// comb's own crossings never count. Route 0 is the comb, route 1 runs on
// the rows in `others`.
TEST(ComputeCrossings, ARouteCrossingItselfOnManyRowsStillMeetsTheOthers) {
  const struct {
    const char* name;
    std::vector<std::int32_t> others;
  } cases[] = {
      {"beyond all of the comb's rows", {35}},
      {"among them", {13, 22}},
      {"before and after them", {0, 34}},
      {"nowhere", {}},
  };
  for (const auto& c : cases) {
    std::vector<WireSegment> horizontal, vertical;
    for (std::int32_t row = 1; row <= 30; ++row) horizontal.push_back({0, row, 0, 100});
    for (std::int32_t column = 10; column <= 90; column += 10) vertical.push_back({0, column, -1, 40});
    for (std::int32_t row : c.others) horizontal.push_back({1, row, 0, 100});
    const Hops expected = plain_crossings(horizontal, vertical, 2);
    ASSERT_EQ(expected[1].size(), 9 * c.others.size()) << c.name;
    EXPECT_EQ(compute_crossings(horizontal, vertical, 2), expected) << c.name;
  }
}

// Courses of wires drawn between the same few points, as many wires between
// the same two pins are: they run over one another for long stretches and
// cross where their elbows differ.
TEST(RouteHops, MatchesAPlainSearchForBundledCourses) {
  std::mt19937 rng(91);
  auto pick = [&](std::int32_t lo, std::int32_t hi) {
    return std::uniform_int_distribution<std::int32_t>(lo, hi)(rng);
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    std::vector<RouteCourse> routes;
    const int count = pick(2, 40);
    for (int k = 0; k < count; ++k) {
      // From (0, 0) or (0, 6) to (12, 6) or (12, 0), turning on one of a
      // few columns and rows.
      const GridPoint from{0, 6 * pick(0, 1)};
      const GridPoint to{12, 6 * pick(0, 1)};
      const std::int32_t x = pick(1, 4) * 2;
      const std::int32_t y = pick(-1, 4) * 2;
      routes.push_back(
          course(static_cast<std::uint32_t>(k + 1), {from, {x, from.y}, {x, y}, {x + 3, y}, {x + 3, to.y}, to}));
    }
    std::vector<WireSegment> horizontal, vertical;
    for (std::size_t k = 0; k < routes.size(); ++k) {
      for (const auto& [id, e] : routes[k].second->edges) {
        if (e.from.y == e.to.y && e.from.x != e.to.x) {
          horizontal.push_back({k, e.from.y, std::min(e.from.x, e.to.x), std::max(e.from.x, e.to.x)});
        } else if (e.from.x == e.to.x && e.from.y != e.to.y) {
          vertical.push_back({k, e.from.x, std::min(e.from.y, e.to.y), std::max(e.from.y, e.to.y)});
        }
      }
    }
    EXPECT_EQ(route_hops(routes), plain_crossings(horizontal, vertical, routes.size()));
  }
}

// A route listed twice (a caller's list is not checked for repeats) answers
// by its last listing that crosses anything, whichever order the routes come
// in.
TEST(FoundAmong, ARouteListedTwiceAnswersByItsLastListingThatCrosses) {
  const RouteCourse across = course(5, {{0, 5}, {20, 5}});
  const RouteCourse down = course(2, {{4, 0}, {4, 10}});
  const RouteCourse down_again = course(2, {{8, 0}, {8, 10}});
  const RouteCourse alone = course(2, {{30, 0}, {30, 10}});
  const RouteCourse late = course(1, {{16, 0}, {16, 10}});
  struct Case {
    const char* name;
    std::vector<RouteCourse> listed;
    std::vector<Crossing> of_two;
  };
  const Case cases[] = {
      {"the later listing crosses elsewhere", {across, down, down_again}, {V({8, 5})}},
      {"the later listing crosses nothing", {across, down, alone}, {V({4, 5})}},
      {"listed before the route it crosses", {down, across, late, down_again}, {V({8, 5})}},
      {"both listings cross nothing", {alone, alone}, {}},
  };
  for (const Case& c : cases) {
    const drawing::Hops found = drawing::found_among(c.listed);
    const auto got = found.of(doc::RouteId{2});
    EXPECT_EQ(std::vector<Crossing>(got.begin(), got.end()), c.of_two) << c.name;
    // Every other route answers as the search lists it.
    const Hops expected = route_hops(c.listed);
    for (std::size_t k = 0; k < c.listed.size(); ++k) {
      if (c.listed[k].first == doc::RouteId{2}) continue;
      const auto of = found.of(c.listed[k].first);
      EXPECT_EQ(std::vector<Crossing>(of.begin(), of.end()), expected[k]) << c.name << " route " << k;
    }
    EXPECT_TRUE(found.of(doc::RouteId{99}).empty()) << c.name;
  }
}

// The memo a frame's drawing finds crossings and drawn polylines through,
// asked step after step as frames ask it: now the courses of the last step
// again, now with one course replaced by an equal copy or by another course,
// a route left out or taken in, or the routes listed in another order (the
// later listed of two single wires hops). Its answers are route_hops's over
// the courses asked for and polyline_with_hops's of each course with its
// crossings, every time.
TEST(RoutesMemo, AnswersWhatAFreshSearchFindsAfterEachStep) {
  std::mt19937 rng(71);
  auto pick = [&](std::int32_t n) { return std::uniform_int_distribution<std::int32_t>(0, n - 1)(rng); };
  // A course of a few corners on a small board, so that many cross.
  auto random_course = [&](std::uint32_t id) {
    GridPoint at{pick(12), pick(12)};
    std::vector<GridPoint> corners{at};
    for (int k = 0, n = 2 + pick(4); k < n; ++k) {
      if (k % 2 == 0) at.x = pick(12); else at.y = pick(12);
      corners.push_back(at);
    }
    auto g = std::make_shared<RouteGeometry>();
    for (std::size_t k = 1; k < corners.size(); ++k) g->edges.push(RouteEdge{corners[k - 1], corners[k]});
    g->start = corners.front();
    g->end = corners.back();
    return RouteCourse{doc::RouteId{id}, g};
  };
  constexpr std::uint32_t ROUTES = 8;
  std::vector<RouteCourse> listed;
  for (std::uint32_t id = 1; id <= ROUTES; ++id) listed.push_back(random_course(id));

  drawing::RoutesMemo memo;
  std::size_t crossed = 0;
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    if (!listed.empty() && step % 2 == 1) {
      const std::size_t k = static_cast<std::size_t>(pick(static_cast<std::int32_t>(listed.size())));
      switch (pick(5)) {
        case 0:  // the same course, another value
          listed[k].second = std::make_shared<RouteGeometry>(*listed[k].second);
          break;
        case 1: listed[k] = random_course(listed[k].first.value); break;
        case 2: listed.erase(listed.begin() + static_cast<std::ptrdiff_t>(k)); break;
        case 3: std::swap(listed[k], listed[static_cast<std::size_t>(pick(static_cast<std::int32_t>(listed.size())))]); break;
        default: break;
      }
    }
    if (listed.size() < ROUTES && pick(4) == 0) {
      std::uint32_t id = 1;
      while (std::any_of(listed.begin(), listed.end(), [&](const RouteCourse& c) { return c.first.value == id; })) ++id;
      listed.insert(listed.begin() + pick(static_cast<std::int32_t>(listed.size()) + 1), random_course(id));
    }
    const Hops expected = route_hops(listed);
    // A reader apart (an export) is answered the same, or not at all, and
    // is answered once the frames asked for the same courses.
    auto same_as_expected = [&](const drawing::Hops& found) {
      for (std::size_t k = 0; k < listed.size(); ++k) {
        const auto got = found.of(listed[k].first);
        EXPECT_EQ(std::vector<Crossing>(got.begin(), got.end()), expected[k]) << "route " << listed[k].first.value;
      }
    };
    if (const auto known = memo.known_hops(listed)) same_as_expected(*known);
    same_as_expected(memo.hops(listed));
    const auto known = memo.known_hops(listed);
    ASSERT_TRUE(known.has_value());
    same_as_expected(*known);
    for (std::size_t k = 0; k < listed.size(); ++k) {
      crossed += expected[k].size();
      const std::vector<geom::Pos2> drawn = polyline_with_hops(*listed[k].second, expected[k]);
      EXPECT_EQ(memo.polyline(listed[k].first, listed[k].second, expected[k]), drawn)
          << "route " << listed[k].first.value;
      const auto* read = memo.known_polyline(listed[k].first, *listed[k].second, expected[k]);
      ASSERT_NE(read, nullptr) << "route " << listed[k].first.value;
      EXPECT_EQ(*read, drawn);
      std::vector<Crossing> other = expected[k];
      other.push_back(Crossing{listed[k].second->start, false});
      EXPECT_EQ(memo.known_polyline(listed[k].first, *listed[k].second, other), nullptr);
    }
    memo.sweep();
  }
  ASSERT_GT(crossed, 400u);
}

// Fitting the view measures every course, the next frame draws those on
// view and an export every course again: the crossings of the two lists
// asked for last are both answered, each as a fresh search finds them for
// that list in that order, and a list not among them is not answered.
TEST(RoutesMemo, KeepsTheLastTwoListsEachForItsOwnOrder) {
  // Route 1 runs across, 2 down through it, 3 down elsewhere through it.
  const RouteCourse across = course(1, {{0, 5}, {20, 5}});
  const RouteCourse down = course(2, {{4, 0}, {4, 10}});
  const RouteCourse other = course(3, {{12, 0}, {12, 10}});
  const std::vector<RouteCourse> all{across, down, other};
  const std::vector<RouteCourse> on_view{across, down};
  // The same routes in another order, where the other wire of each crossing
  // hops: a memo that ignored the order would answer it wrongly.
  const std::vector<RouteCourse> reordered{down, other, across};
  const std::vector<RouteCourse> last_two{down, other};
  const Hops by_reordered = route_hops(reordered);
  ASSERT_NE(route_hops(all), (Hops{by_reordered[2], by_reordered[0], by_reordered[1]}));

  auto answers = [](const drawing::Hops& found, const std::vector<RouteCourse>& listed) {
    const Hops expected = route_hops(listed);
    for (std::size_t k = 0; k < listed.size(); ++k) {
      const auto got = found.of(listed[k].first);
      EXPECT_EQ(std::vector<Crossing>(got.begin(), got.end()), expected[k]) << "route " << listed[k].first.value;
    }
  };
  drawing::RoutesMemo memo;
  answers(memo.hops(all), all);
  answers(memo.hops(on_view), on_view);
  for (const auto& listed : {all, on_view}) {
    const auto known = memo.known_hops(listed);
    ASSERT_TRUE(known.has_value());
    answers(*known, listed);
  }
  EXPECT_FALSE(memo.known_hops(reordered).has_value());
  // Asking for the older list makes it the latest; a third list then
  // replaces the one asked for longest ago.
  answers(memo.hops(all), all);
  answers(memo.hops(reordered), reordered);
  EXPECT_FALSE(memo.known_hops(on_view).has_value());
  ASSERT_TRUE(memo.known_hops(all).has_value());
  answers(*memo.known_hops(all), all);
  answers(*memo.known_hops(reordered), reordered);
  // Equal courses in new values are the same list.
  std::vector<RouteCourse> copied = reordered;
  for (RouteCourse& c : copied) c.second = std::make_shared<RouteGeometry>(*c.second);
  ASSERT_TRUE(memo.known_hops(copied).has_value());
  answers(memo.hops(last_two), last_two);
  EXPECT_FALSE(memo.known_hops(all).has_value());
}

}  // namespace
}  // namespace tavrendol::editor::render
