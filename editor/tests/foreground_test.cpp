// The foreground: raised shapes, the routes anchored to them or running
// through or alongside them, the shapes a gesture's operations touch, and
// the extent of it all.

#include "editor/widget/foreground.hpp"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "doc/fixtures/scale.hpp"
#include "doc/tests/records_fixture.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "editor/tests/routing_scene.hpp"

namespace tavrendol::editor::widget {

using doc::RouteId;
using drawing::Drawing;
using model::ShapeId;

namespace foreground_cases {

using doc::PinSide;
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

TEST(Foreground, CoursesOfAnotherScopeAlongsideAreNotDisturbed) {
  // Top level: b2 as above and b1 far from it; inside b1, r1 joins b5 and b6.
  RoutingScene sc;
  sc.block(2, 10, 10, 4, 8).block(1, 200, 0, 100, 100).block(5, 10, 10, 4, 4, 1).block(6, 40, 10, 4, 4, 1);
  sc.pin(21, 2, PinSide::East, 0).pin(51, 5, PinSide::East, 0).pin(61, 6, PinSide::West, 0);
  sc.route(1, 51, 61, {}, 1);
  RoutingSession s(sc);
  Drawing d = s.drawing();
  // Its course, laid out of its scope's place, runs alongside b2.
  d.presentation().route_geometry.set(RouteId{1}, course({{8, 4}, {16, 4}}));
  EXPECT_TRUE(Foreground::raising(std::vector<ShapeId>{block_id(2)}, d).disturbed.empty());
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
  RoutingSession s(sc, {doc::BlockId{1}});
  Drawing d = s.drawing();
  d.presentation().route_geometry.set(RouteId{1}, course({{200, 200}, {210, 200}}));
  EXPECT_TRUE(Foreground::raising(std::vector<ShapeId>{port_id(11)}, d).anchored_to_a_raised_shape(RouteId{1}, d));
  EXPECT_TRUE(Foreground::raising(std::vector<ShapeId>{port_id(11)}, d).disturbed.contains(RouteId{1}));
  EXPECT_TRUE(Foreground::raising(std::vector<ShapeId>{block_id(6)}, d).disturbed.empty());
}

TEST(Foreground, WrittenOperationsRaiseBlocksAndPinShapesAndDisturbRoutes) {
  using namespace doc;
  RoutingSession s(scene());
  Drawing d = s.drawing();
  far_courses(d);
  const std::vector<OpCodes> route_only{
      RouteOp{RouteId{4}, Update<doc::RouteUpdate>{doc::RouteUpdate{}}}};
  const Foreground one = Foreground::written(route_only, d);
  EXPECT_TRUE(one.raised.empty());
  EXPECT_EQ(one.disturbed, (std::set<RouteId>{RouteId{4}}));

  const std::vector<OpCodes> mixed{
      PinOp{doc::PinId{21}, Delete{}},
      PinOp{doc::PinId{99}, Delete{}},  // no such pin: skipped
      PinOp{doc::PinId{7}, Delete{}},
      AreaOp{doc::AreaId{1}, Delete{}},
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

// Random edits of a small grid, the index derived edit by edit: wires made
// and deleted (ends on missing pins now and then), pins moved between
// blocks, onto the opened block (where they show as ports) and onto missing
// blocks, blocks deleted (their pins left on a missing block) and moved
// between parents.
std::vector<doc::OpCodes> random_edit(const doc::Document& d, std::mt19937& rng) {
  namespace dt = doc::testing;
  using namespace doc;
  const auto pick = [&](std::uint32_t top) { return 1 + static_cast<std::uint32_t>(rng() % (top + 2)); };
  const std::uint32_t blocks = d.allocator().counter<doc::BlockKind>();
  const std::uint32_t pins = d.allocator().counter<doc::PinKind>();
  const std::uint32_t routes = d.allocator().counter<doc::RouteKind>();
  std::vector<OpCodes> ops;
  const int n = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < n; ++i) {
    switch (rng() % 7) {
      case 0:
      case 1: {
        const std::uint32_t from = pick(pins);
        const std::uint32_t to = rng() % 5 == 0 ? from : pick(pins);
        const std::uint32_t owner = rng() % 4 == 0 ? pick(blocks) : 1;
        ops.push_back(dt::created<RouteOp>(routes + 1 + static_cast<std::uint32_t>(i), dt::wire(owner, from, to)));
        break;
      }
      case 2: ops.push_back(dt::deleted<RouteOp>(pick(routes))); break;
      case 3:
        ops.push_back(dt::updated<PinOp>(pick(pins), doc::pin_update::Owner{doc::BlockId{pick(blocks)}}));
        break;
      case 4:
        ops.push_back(dt::created<PinOp>(pins + 1 + static_cast<std::uint32_t>(i), dt::pin_on(pick(blocks))));
        break;
      case 5: ops.push_back(dt::deleted<BlockOp>(1 + pick(blocks))); break;
      default:
        ops.push_back(dt::updated<BlockOp>(1 + pick(blocks),
                                           doc::block_update::Parent{doc::BlockId{pick(blocks)}}));
        break;
    }
  }
  return ops;
}

// Whatever the edits, the routes anchored to a shape, found from the
// shape's pins through the index, are those a walk of every scope route
// finds; and a derived foreground equals the one a walk of the scope gives.
TEST(Foreground, AnchoredRoutesFromThePinsEqualAWalkOfTheScopeAfterRandomEdits) {
  for (std::uint32_t seed = 1; seed <= 5; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    doc::Document d = *doc::Document().try_apply(doc::fixtures::scale_commit(3));
    doc::DocIndex index = doc::DocIndex::of(d);
    const std::vector<doc::BlockId> scope{doc::BlockId{1}};
    int folded = 0;
    for (int step = 0; step < 60; ++step) {
      auto next = d.try_apply(doc::testing::commit_of(random_edit(d, rng)));
      if (!next) continue;
      ++folded;
      index = doc::DocIndex::following(index, *next);
      d = *std::move(next);
      present::Presentation p;
      p.refresh_routes({d, index});
      present::Gesture g;
      Drawing drawing = Drawing::make(d, index, scope, p, g);
      const std::vector<RouteId> routes = drawing.scope_route_ids();

      std::vector<ShapeId> shapes;
      for (std::uint32_t b = 0; b <= d.allocator().counter<doc::BlockKind>() + 1; ++b) shapes.push_back(block_id(b));
      for (std::uint32_t pin = 0; pin <= d.allocator().counter<doc::PinKind>() + 1; ++pin) {
        shapes.push_back(port_id(pin));
      }
      for (const ShapeId& shape : shapes) {
        const Foreground one{{shape}, {}};
        std::vector<RouteId> walked;
        for (RouteId r : routes) {
          if (one.anchored_to_a_raised_shape(r, drawing)) walked.push_back(r);
        }
        ASSERT_EQ(drawing.scope_routes_anchored_to(shape), walked) << "step " << step;
      }

      std::set<ShapeId> raised;
      for (int k = 0; k < 3; ++k) raised.insert(shapes[rng() % shapes.size()]);
      Foreground walked{raised, {}};
      for (RouteId r : routes) {
        if (walked.anchored_to_a_raised_shape(r, drawing)) walked.disturbed.insert(r);
      }
      for (const ShapeId& id : raised) {
        if (const auto shape = drawing.shape(id)) {
          const geom::Rect rect = shape->gui_rect();
          walked.also_disturbed_by(rect.min.x, rect.min.y, rect.max.x, rect.max.y, drawing);
        }
      }
      ASSERT_EQ(Foreground::derive(raised, {}, drawing).disturbed, walked.disturbed) << "step " << step;
    }
    EXPECT_GT(folded, 20);
  }
}

}  // namespace
}  // namespace tavrendol::editor::widget
