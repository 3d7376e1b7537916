/*
 * Tests the edit helpers that keep route waypoints in step with their pins: trimming the waypoints
 * beside a moved end, finding waypoints where the course turns back, pushing rider edits for moved
 * pins within given scopes, replacing waypoints from a computed course, and committing a hand edit
 * with its label positions. Each helper writes ops into a CommitBuilder and the tests compare that
 * op list, so a route left unchanged must add no op.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "edit_fixture.hpp"
#include "editor/edit/route_riders.hpp"
#include "editor/tests/records.hpp"

namespace tavrendol::editor::edit_testing {
namespace route_riders_cases {

using testing::px;
namespace geometry = edit;
using geometry::RouteCourse;
using geometry::RouteEdit;

Waypoint at(std::int32_t x, std::int32_t y) { return {{x, y}, false}; }
Waypoint locked(std::int32_t x, std::int32_t y) { return {{x, y}, true}; }

// Waypoints from a pattern, one letter each: 'u' unlocked, 'L' locked; the
// n-th sits at (n, 0).
std::vector<Waypoint> pattern(const std::string& flags) {
  std::vector<Waypoint> out;
  for (std::size_t i = 0; i < flags.size(); ++i) out.push_back({{static_cast<std::int32_t>(i), 0}, flags[i] == 'L'});
  return out;
}

// At most two waypoints go from the chosen end, stopping at the first locked one. At the end
// "uuLu" loses only index 3, and "uuuL" loses none. Indices come back ascending.
TEST(TrimmedApproach, DropsTheOuterWaypointAndTheOneNextToItWhileUnlocked) {
  struct Case {
    std::string flags;
    bool at_end;
    std::vector<std::size_t> dropped;
  };
  const std::vector<Case> cases = {
      {"", true, {}},          {"u", true, {0}},          {"L", true, {}},
      {"uuuu", true, {2, 3}},  {"uuLu", true, {3}},       {"uuuL", true, {}},
      {"uu", true, {0, 1}},    {"Lu", true, {1}},         {"uuuu", false, {0, 1}},
      {"uLuu", false, {0}},    {"Luuu", false, {}},       {"u", false, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags + (c.at_end ? " at the end" : " at the start"));
    const std::vector<Waypoint> w = pattern(c.flags);
    EXPECT_EQ(geometry::trimmed_ordinals(w, c.at_end), c.dropped);
    // The expected trimmed list is the pattern with the dropped indices taken out, order kept.
    std::vector<Waypoint> kept;
    for (std::size_t i = 0; i < w.size(); ++i) {
      if (std::find(c.dropped.begin(), c.dropped.end(), i) == c.dropped.end()) kept.push_back(w[i]);
    }
    EXPECT_EQ(geometry::trimmed_approach(w, c.at_end), kept);
  }
}

// The course runs start, waypoints, end, and a waypoint goes where the steps into and out of it
// run opposite ways on one axis. In the third case (4, 0) goes first. A fresh scan of (0, 0), (2,
// 0), (1, 0), (5, 0) then finds (2, 0), so the result lists original indices in removal order. A
// zero-length step is no turn.
TEST(BacktrackingOrdinals, TakesOutEachTurnBackAndScansAgainFromTheStart) {
  struct Case {
    const char* name;
    std::vector<Waypoint> w;
    GridPoint start, end;
    std::vector<std::size_t> removed;
  };
  const std::vector<Case> cases = {
      {"right then left", {at(2, 0), at(5, 0), at(3, 0)}, {0, 0}, {3, 5}, {1}},
      {"down then up", {at(0, 5), at(0, 2)}, {0, 0}, {0, 10}, {0}},
      {"a removal that uncovers an earlier one", {at(2, 0), at(4, 0), at(1, 0)}, {0, 0}, {5, 0}, {1, 0}},
      {"the last waypoint against the end point", {at(4, 0)}, {0, 0}, {2, 0}, {0}},
      {"straight on", {at(2, 0), at(4, 0)}, {0, 0}, {6, 0}, {}},
      {"a corner", {at(4, 0)}, {0, 0}, {4, 4}, {}},
      {"a repeated point is no turn", {at(0, 0), at(3, 0)}, {0, 0}, {5, 0}, {}},
      {"none", {}, {0, 0}, {5, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(geometry::backtracking_ordinals(c.w, c.start, c.end), c.removed);
  }
}

// b1 (pins p1, p3 inside it) and b2 (pin p2) at the outermost level. Wires:
// r1 p1 → p2 and r2 p2 → p1 outside, r3 p1 → p3 inside b1, r4 p1 → p2
// without waypoints, r5 p2 → p1 with a locked last waypoint.
Viewed wires() {
  auto route = [](std::uint32_t owner, std::uint32_t from, std::uint32_t to, std::vector<Waypoint> w) {
    Route r = wire(owner, from, to);
    r.waypoints = std::move(w);
    return r;
  };
  // r5 is created first, yet pushed ops below come out r1, r2, r5.
  return viewed({
      created<BlockOp>(1, block_at(0, 0, 0, 4, 4)),
      created<BlockOp>(2, block_at(0, 10, 0, 4, 4)),
      created<PinOp>(1, pin_named(1, "p1", {PinSide::East, 0})),
      created<PinOp>(2, pin_named(2, "p2", {PinSide::West, 0})),
      created<PinOp>(3, pin_named(1, "p3", {PinSide::West, 0}, GridRect{{9, 0}, {3, 2}})),
      created<RouteOp>(5, route(0, 2, 1, {at(9, 9), at(6, 1), locked(5, 1)})),
      created<RouteOp>(1, route(0, 1, 2, {at(5, 1), at(6, 1), at(6, 2), at(9, 2)})),
      created<RouteOp>(2, route(0, 2, 1, {locked(9, 3), at(6, 3), at(5, 3)})),
      created<RouteOp>(3, route(1, 1, 3, {at(2, 2), at(7, 2), at(7, 5)})),
      created<RouteOp>(4, route(0, 1, 2, {})),
  });
}

OpCodes waypoints_of(std::uint32_t route, std::vector<Waypoint> w) {
  return updated<RouteOp>(route, route_update::Waypoints{std::move(w)});
}

TEST(PushRouteRiders, ShiftsWiresWithBothEndsMovedAndTrimsThoseWithOneWithinTheGivenScopes) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> pins;
    std::vector<std::uint32_t> scopes;
    std::int32_t dx, dy;
    std::vector<OpCodes> pushed;
  };
  // With p1 moved, r1 starts there and loses its first two waypoints. r2 ends there and loses (5,
  // 3) and (6, 3) before its locked (9, 3). r5 keeps all, since its last waypoint is locked, and
  // r3 lies in scope 1. A repeated pin adds no second op. In the last case only p3 exists, and r3
  // has just that one end moved, so it is trimmed, not shifted.
  const std::vector<Case> cases = {
      {"one end moved: the approach at that end goes", {1}, {0}, 0, 0,
       {waypoints_of(1, {at(6, 2), at(9, 2)}), waypoints_of(2, {locked(9, 3)})}},
      {"both ends moved: shifted, locks kept", {2, 1, 2}, {0}, 2, -1,
       {waypoints_of(1, {at(7, 0), at(8, 0), at(8, 1), at(11, 1)}),
        waypoints_of(2, {locked(11, 2), at(8, 2), at(7, 2)}),
        waypoints_of(5, {at(11, 8), at(8, 0), locked(7, 0)})}},
      {"both ends moved by nothing: left alone", {1, 2}, {0}, 0, 0, {}},
      {"no scopes", {1}, {}, 0, 0, {}},
      {"another scope's wire at a moved pin", {1}, {1}, 0, 0, {waypoints_of(3, {at(7, 5)})}},
      {"pins without wires", {3, 8}, {0, 1}, 1, 1, {waypoints_of(3, {at(2, 2)})}},
  };
  const Viewed v = wires();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PinId> pins;
    for (std::uint32_t p : c.pins) pins.push_back(PinId{p});
    std::vector<BlockId> scopes;
    for (std::uint32_t s : c.scopes) scopes.push_back(BlockId{s});
    CommitBuilder builder("");
    geometry::push_route_riders(v.view(), pins, scopes, c.dx, c.dy, builder);
    EXPECT_EQ(builder.ops, c.pushed);
  }
}

TEST(Reroute, GivesTheRouteItsCourseOrClearsItsWaypoints) {
  struct Case {
    const char* name;
    std::uint32_t route;
    std::vector<RouteCourse> courses;
    std::vector<OpCodes> pushed;
  };
  // Courses are compared with lock flags included, so r2's own points unlocked still write an op.
  // Only the first course with the route's id counts, and clearing an already empty or missing
  // route writes nothing.
  const std::vector<Case> cases = {
      {"no course: every waypoint goes, locked ones too", 2, {}, {waypoints_of(2, {})}},
      {"the first matching course", 2,
       {{RouteId{1}, {at(0, 0)}}, {RouteId{2}, {at(1, 1)}}, {RouteId{2}, {at(2, 2)}}},
       {waypoints_of(2, {at(1, 1)})}},
      {"the same points, a lock differing", 2, {{RouteId{2}, {at(9, 3), at(6, 3), at(5, 3)}}},
       {waypoints_of(2, {at(9, 3), at(6, 3), at(5, 3)})}},
      {"the course it has", 3, {{RouteId{3}, {at(2, 2), at(7, 2), at(7, 5)}}}, {}},
      {"a route without waypoints", 4, {}, {}},
      {"a missing route", 9, {}, {}},
  };
  const Viewed v = wires();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommitBuilder builder("");
    geometry::reroute(v.view(), RouteId{c.route}, c.courses, builder);
    EXPECT_EQ(builder.ops, c.pushed);
  }
}

TEST(CommitRouteEdit, StoresChangedWaypointsThenEachLabelThatMoves) {
  std::vector<OpCodes> ops = {
      created<BlockOp>(1, block_at(0, 0, 0, 4, 4)),
      created<PinOp>(1, pin_named(1, "a", {PinSide::East, 0})),
      created<PinOp>(2, pin_named(1, "b", {PinSide::West, 0})),
      created<RouteOp>(1, with<Route>([](Route& r) {
        r = wire(0, 1, 2);
        r.waypoints = {at(6, 1)};
      })),
      created<RouteLabelOp>(1, RouteLabel{RouteId{1}, px(10)}),
      created<RouteLabelOp>(2, RouteLabel{RouteId{1}, px(20)}),
  };
  const Viewed v = viewed(ops);
  auto label_at = [](std::uint32_t label, double pos) {
    return updated<RouteLabelOp>(label, route_label_update::Pos{px(pos)});
  };
  struct Case {
    const char* name;
    RouteEdit edit;
    std::vector<OpCodes> pushed;
  };
  // r1 stores (6, 1), with l1 at 10 and l2 at 20. The waypoint op comes first, then each label
  // entry, in the edit's order, whose position differs: l9 does not exist and l1 at 10 matches, so
  // only l2 at 25 and l1 at 12 are written.
  const std::vector<Case> cases = {
      {"waypoints, then the labels that move, in order",
       {RouteId{1}, {at(6, 1), at(6, 4)}, {{RouteLabelId{2}, px(25)}, {RouteLabelId{9}, px(1)}, {RouteLabelId{1}, px(10)},
                                           {RouteLabelId{1}, px(12)}}},
       {waypoints_of(1, {at(6, 1), at(6, 4)}), label_at(2, 25), label_at(1, 12)}},
      {"a lock alone", {RouteId{1}, {locked(6, 1)}, {}}, {waypoints_of(1, {locked(6, 1)})}},
      {"labels alone", {RouteId{1}, {at(6, 1)}, {{RouteLabelId{1}, px(11)}}}, {label_at(1, 11)}},
      {"nothing changes", {RouteId{1}, {at(6, 1)}, {{RouteLabelId{2}, px(20)}}}, {}},
      {"a missing route moves no label either", {RouteId{4}, {}, {{RouteLabelId{1}, px(11)}}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommitBuilder builder("");
    geometry::commit_route_edit(v.view(), c.edit, builder);
    EXPECT_EQ(builder.ops, c.pushed);
  }
}

}  // namespace
}  // namespace tavrendol::editor::edit_testing
