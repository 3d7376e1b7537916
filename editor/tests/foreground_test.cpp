// The foreground: raised shapes, the routes anchored to them or running
// through or alongside them, the shapes a gesture's operations touch, and
// the extent of it all.

#include "editor/widget/foreground.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "editor/tests/routing_scene.hpp"

namespace tavrendol::editor::widget::foreground {
namespace foreground_cases {

using doc::values::PinSide;
using geom::GridPoint;
using testing::course;
using testing::RoutingScene;
using testing::RoutingSession;

using namespace testing::shape_ids;

// Top level: b2 at grid (10, 10)–(14, 18) carries p21; b3 and b4 far to the
// right carry p31 and p41; p7 is a top-level port. r1 p31 → p41, r2 p21 →
// p41, r3 p7 → p41, r4 p31 → p41.
RoutingScene scene() {
  RoutingScene s;
  s.block(2, 10, 10, 4, 8).block(3, 60, 0, 4, 4).block(4, 60, 40, 4, 4);
  s.pin(21, 2, PinSide::East, 0).pin(31, 3, PinSide::West, 0).pin(41, 4, PinSide::West, 0);
  s.pin(7, 0, PinSide::West, 0, {{0, 60}, {4, 2}});
  s.route(1, 31, 41).route(2, 21, 41).route(3, 7, 41).route(4, 31, 41);
  return s;
}

// Every course far from b2.
void far_courses(Drawing& d) {
  for (std::uint32_t id : {1u, 2u, 3u, 4u}) {
    d.presentation().route_geometry.set(RouteId{id}, course({{100, 100}, {100, 120}, {130, 120}}));
  }
}

TEST(Foreground, CoursesAlongsideWithinSixStepsOrThroughTheShapeAreDisturbed) {
  struct Case {
    const char* name;
    std::vector<GridPoint> course;
    bool disturbed;
  };
  // b2's lattice rectangle is (10, 10)–(14, 18).
  const Case cases[] = {
      {"above at 6", {{8, 4}, {16, 4}}, true},
      {"above at 7", {{8, 3}, {16, 3}}, false},
      {"below at 6", {{8, 24}, {16, 24}}, true},
      {"below at 7", {{8, 25}, {16, 25}}, false},
      {"left at 6", {{4, 12}, {4, 16}}, true},
      {"left at 7", {{3, 12}, {3, 16}}, false},
      {"crossing after far edges", {{100, 0}, {12, 0}, {12, 30}, {100, 30}}, true},
  };
  for (const Case& c : cases) {
    RoutingSession s(scene());
    Drawing d = s.drawing();
    far_courses(d);
    d.presentation().route_geometry.set(RouteId{1}, course(c.course));
    const std::vector<ShapeId> raised{block_id(2)};
    const Foreground fg = Foreground::raising(raised, d);
    EXPECT_EQ(fg.disturbed.contains(RouteId{1}), c.disturbed) << c.name;
    EXPECT_FALSE(fg.disturbed.contains(RouteId{4})) << c.name;
  }
}

TEST(Foreground, RaisedShapesDisturbTheRoutesOnTheirPinsWhereverTheyRun) {
  RoutingSession s(scene());
  Drawing d = s.drawing();
  far_courses(d);
  d.presentation().route_geometry.erase(RouteId{2});  // disturbed through its pin alone
  struct Case {
    const char* name;
    std::vector<ShapeId> raised;
    std::set<RouteId> disturbed;
  };
  const Case cases[] = {
      {"a block", {block_id(2), block_id(2)}, {RouteId{2}}},
      {"a top-level port", {port_id(7)}, {RouteId{3}}},
      {"blocks that carry other pins", {block_id(3)}, {RouteId{1}, RouteId{4}}},
      {"a missing shape", {block_id(99)}, {}},
  };
  for (const Case& c : cases) {
    const Foreground fg = Foreground::raising(c.raised, d);
    EXPECT_EQ(fg.disturbed, c.disturbed) << c.name;
    EXPECT_EQ(fg.raised, std::set<ShapeId>(c.raised.begin(), c.raised.end())) << c.name;
  }
}

TEST(Foreground, APinOfTheOpenedBlockAnchorsOnItsPort) {
  // Inside b1: p11 is b1's own pin (a port here), b5 and b6 are children.
  RoutingScene sc;
  sc.block(1, 0, 0, 100, 100).block(5, 10, 10, 4, 4, 1).block(6, 40, 10, 4, 4, 1);
  sc.pin(11, 1, PinSide::West, 0, {{2, 40}, {4, 2}}).pin(51, 5, PinSide::East, 0).pin(61, 6, PinSide::West, 0);
  sc.route(1, 11, 51, {}, 1);
  RoutingSession s(sc, {doc::id::BlockId{1}});
  Drawing d = s.drawing();
  d.presentation().route_geometry.set(RouteId{1}, course({{200, 200}, {210, 200}}));
  EXPECT_TRUE(Foreground::raising(std::vector<ShapeId>{port_id(11)}, d).anchored_to_a_raised_shape(RouteId{1}, d));
  EXPECT_TRUE(Foreground::raising(std::vector<ShapeId>{port_id(11)}, d).disturbed.contains(RouteId{1}));
  EXPECT_TRUE(Foreground::raising(std::vector<ShapeId>{block_id(6)}, d).disturbed.empty());
}

TEST(Foreground, WrittenOperationsRaiseBlocksAndPinShapesAndDisturbRoutes) {
  using namespace doc::opcode;
  RoutingSession s(scene());
  Drawing d = s.drawing();
  far_courses(d);
  const std::vector<OpCodes> route_only{
      RouteOp{RouteId{4}, Update<doc::block_model::RouteUpdate>{doc::block_model::RouteUpdate{}}}};
  const Foreground one = Foreground::written(route_only, d);
  EXPECT_TRUE(one.raised.empty());
  EXPECT_EQ(one.disturbed, (std::set<RouteId>{RouteId{4}}));

  const std::vector<OpCodes> mixed{
      PinOp{doc::id::PinId{21}, Delete{}},
      PinOp{doc::id::PinId{99}, Delete{}},  // no such pin: skipped
      PinOp{doc::id::PinId{7}, Delete{}},
      AreaOp{doc::id::AreaId{1}, Delete{}},
  };
  const Foreground fg = Foreground::written(mixed, d);
  EXPECT_EQ(fg.raised, (std::set<ShapeId>{block_id(2), port_id(7)}));
  EXPECT_EQ(fg.disturbed, (std::set<RouteId>{RouteId{2}, RouteId{3}}));
}

TEST(Foreground, ExtentCoversShapesAndCoursesGrownByNinety) {
  RoutingSession s(scene());
  Drawing d = s.drawing();
  d.presentation().route_geometry.set(RouteId{1}, course({{0, 0}, {0, 30}, {-4, 30}}));
  d.presentation().route_geometry.erase(RouteId{4});
  struct Case {
    const char* name;
    Foreground fg;
    geom::Rect extent;
  };
  const Case cases[] = {
      {"nothing", {}, {{-90, -90}, {90, 90}}},
      {"missing shape and course", {{block_id(99)}, {RouteId{4}}}, {{-90, -90}, {90, 90}}},
      {"a block", {{block_id(2)}, {}}, {{60, 60}, {300, 360}}},
      {"a block and a course", {{block_id(2)}, {RouteId{1}}}, {{-150, -90}, {300, 540}}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fg.extent(d), c.extent) << c.name;
}

}  // namespace
}  // namespace tavrendol::editor::widget::foreground
