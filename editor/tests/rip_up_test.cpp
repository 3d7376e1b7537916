// Rip-up and reroute: the waypoints go through one authored edit per route,
// the cached courses go at once and come back at the next refresh.

#include "editor/widget/rip_up.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "editor/tests/routing_scene.hpp"

namespace tavrendol::editor::widget {
namespace rip_up_cases {

using doc::RouteId;
using doc::PinSide;
using drawing::Drawing;
using testing::RoutingScene;
using testing::RoutingSession;

// b2 with p21 (east) and p22 (west); b3 with p31. r1 runs p21 → p31 with a
// locked and a free waypoint, r2 loops from p22 to p21 round the top of b2,
// r3 joins p31 to a pin that is gone, r4 runs p31 → p21 without waypoints.
RoutingScene scene() {
  RoutingScene s;
  s.block(2, 0, 0, 4, 5).block(3, 20, 6, 4, 5).block(6, 40, 40, 4, 4);
  s.pin(21, 2, PinSide::East, 0).pin(22, 2, PinSide::West, 0).pin(31, 3, PinSide::West, 0);
  s.route(1, 21, 31, {{{12, 2}, true}, {{12, 8}, false}});
  s.route(2, 22, 21, {{{-3, 2}, false}, {{-3, -3}, false}, {{7, -3}, false}, {{7, 2}, false}});
  s.route(3, 31, 99);
  s.route(4, 31, 21);
  return s;
}

RoutingSession session(bool read_only = false) {
  RoutingSession s(scene());
  s.gesture = present::Gesture::open(edit::Label::verb("reroute"), read_only);
  return s;
}

// The labels of the authoring spans, in order.
std::vector<std::string> authored(const base::CaptureSink& sink) {
  std::vector<std::string> out;
  for (const auto& line : sink.lines()) {
    if (line.is_span && line.message == "enter author") out.push_back(line.fields);
  }
  return out;
}

const doc::Route& route_in(const RoutingSession& s, std::uint32_t id) {
  const auto& document = s.gesture.staged ? s.gesture.staged->document : s.head;
  return *document.route(RouteId{id});
}

TEST(Reroute, EveryWaypointGoesLockedOnesTooAndTheCourseIsRebuilt) {
  RoutingSession s = session();
  {
    Drawing d = s.drawing();
    ASSERT_TRUE(d.presentation().route_geometry.contains(RouteId{1}));
    reroute(d, RouteId{1});
    EXPECT_FALSE(d.presentation().route_geometry.contains(RouteId{1}));
    EXPECT_TRUE(d.presentation().previewed.contains(RouteId{1}));
    EXPECT_TRUE(d.presentation().route_geometry.contains(RouteId{2}));
  }
  EXPECT_EQ(s.gesture.builder.ops.size(), 1u);
  EXPECT_TRUE(route_in(s, 1).waypoints.empty());
  // The next drawing presents the prediction and lays r1 again.
  Drawing d = s.drawing();
  EXPECT_TRUE(d.presentation().route_geometry.contains(RouteId{1}));
}

TEST(Reroute, AnEmptyOrMissingRouteAuthorsNothingButTheCourseIsStillRippedUp) {
  struct Case {
    const char* name;
    std::uint32_t route;
    bool read_only;
  };
  const Case cases[] = {
      {"already empty", 4, false},
      {"missing route", 77, false},
      {"read-only session", 1, true},
  };
  for (const Case& c : cases) {
    RoutingSession s = session(c.read_only);
    {
      Drawing d = s.drawing();
      reroute(d, RouteId{c.route});
      EXPECT_FALSE(d.presentation().route_geometry.contains(RouteId{c.route})) << c.name;
      EXPECT_TRUE(d.presentation().previewed.contains(RouteId{c.route})) << c.name;
    }
    EXPECT_TRUE(s.gesture.builder.ops.empty()) << c.name;
    // Same document: the refresh takes the ripped-up course back.
    Drawing d = s.drawing();
    EXPECT_EQ(d.presentation().route_geometry.contains(RouteId{c.route}), c.route != 77) << c.name;
    EXPECT_TRUE(d.presentation().previewed.empty()) << c.name;
  }
}

TEST(RerouteBlock, OneEditPerWireOnTheBlockThenOneRipUp) {
  struct Case {
    const char* name;
    std::uint32_t block;
    std::vector<std::string> edits;
    std::vector<RouteId> ripped;
  };
  const Case cases[] = {
      // r2 ends on b2 twice and is rerouted once; r4 is already empty and
      // declines, but its course goes too.
      {"b2", 2, {"label=reroute_block", "label=reroute_block", "label=reroute_block"},
       {RouteId{1}, RouteId{2}, RouteId{4}}},
      // r3's far pin is gone: its record still ends on b3.
      {"b3", 3, {"label=reroute_block", "label=reroute_block", "label=reroute_block"},
       {RouteId{1}, RouteId{3}, RouteId{4}}},
      {"a block without wires", 6, {}, {}},
      {"a missing block", 50, {}, {}},
  };
  for (const Case& c : cases) {
    RoutingSession s = session();
    base::CaptureSink sink;
    {
      Drawing d = s.drawing();
      base::ScopedSink scoped(sink);
      reroute_block(d, doc::BlockId{c.block});
    }
    EXPECT_EQ(authored(sink), c.edits) << c.name;
    std::vector<RouteId> previewed(s.presentation.previewed.begin(), s.presentation.previewed.end());
    std::sort(previewed.begin(), previewed.end());
    EXPECT_EQ(previewed, c.ripped) << c.name;
    for (RouteId id : c.ripped) {
      EXPECT_TRUE(route_in(s, id.value).waypoints.empty()) << c.name << " r" << id.value;
    }
  }
}

}  // namespace
}  // namespace tavrendol::editor::widget
