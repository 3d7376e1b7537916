// Riding wires: the drag, resize and pin previews, and `ride`, which sealing
// calls to settle the wires a gesture disturbed.

#include "editor/widget/riding.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "editor/edit/geometry.hpp"
#include "editor/present/gesture.hpp"
#include "editor/tests/routing_scene.hpp"
#include "editor/widget/closed_routing.hpp"
#include "editor/widget/reconstruct.hpp"

namespace tavrendol::editor::widget {

using doc::RouteId;
using drawing::Drawing;

namespace riding_cases {

using doc::PinSide;
using geom::GridPoint;
using model::RouteGeometry;
using testing::course;
using testing::RoutingScene;
using testing::RoutingSession;
using testing::shared;
using namespace testing::shape_ids;

// b2 upper left with p21 on its east side (anchor (5, 2)); b3 lower right
// (x 20…24, y 6…11) with p31 and p32 on its west side (anchors (19, 8) and
// (19, 11)) and p33 on its east side (anchor (25, 8)).
// r1 runs p21 → p31 with a detour down to row 14 that it takes at x 16 on
// its way in; r2 runs from p32 under b3 round to p33, both ends on b3.
// Text box t5 stands apart.
RoutingScene scene() {
  RoutingScene s;
  s.block(2, 0, 0, 4, 5).block(3, 20, 6, 4, 5);
  s.pin(21, 2, PinSide::East, 0);
  s.pin(31, 3, PinSide::West, 0).pin(32, 3, PinSide::West, 1).pin(33, 3, PinSide::East, 0);
  s.route(1, 21, 31, {{{12, 2}, false}, {{12, 14}, false}, {{16, 14}, false}, {{16, 8}, false}});
  s.route(2, 32, 33, {{{17, 11}, false}, {{17, 14}, false}, {{27, 14}, false}, {{27, 8}, false}});
  doc::Text t;
  t.text = "note";
  t.pos = {40, 40};
  s.content.texts.insert_or_assign(doc::TextId{5}, shared(t));
  return s;
}

std::vector<GridPoint> corners_of(const RouteGeometry* g) {
  std::vector<GridPoint> out;
  if (g == nullptr) return out;
  for (router::Point p : widget::geometry_corners(*g)) out.push_back(widget::to_grid(p));
  return out;
}

bool has_corner(const RouteGeometry* g, GridPoint p) {
  const auto c = corners_of(g);
  return std::find(c.begin(), c.end(), p) != c.end();
}

std::vector<RouteId> ids(std::span<const RouteId> s) { return {s.begin(), s.end()}; }

TEST(DragPreview, TextBoxesAloneRerouteNothing) {
  RoutingSession s(scene());
  Drawing d = s.drawing();
  const RouteGeometry before = *d.presentation().route_geometry.find(RouteId{1});
  const DragMove moves[] = {{text_id(5), {30, 45}}, {text_id(77), {30, 45}}};  // t77 is missing
  preview_drag(d, moves);
  ASSERT_EQ(d.previews().size(), 1u);
  EXPECT_EQ(d.previews()[0].shape, text_id(5));
  EXPECT_EQ(d.previews()[0].rect.min, (geom::Pos2{630, 645}));
  EXPECT_TRUE(d.preview_route_ids().empty());
  EXPECT_TRUE(d.presentation().previewed.empty());
  EXPECT_EQ(*d.presentation().route_geometry.find(RouteId{1}), before);
}

TEST(DragPreview, ABlockDragShiftsItsOwnWiresAndTrimsTheOthersAtItsEnd) {
  RoutingSession s(scene());
  Drawing d = s.drawing();
  const RouteGeometry loop = *d.presentation().route_geometry.find(RouteId{2});
  ASSERT_TRUE(has_corner(d.presentation().route_geometry.find(RouteId{1}), GridPoint{16, 14}));

  // 7 and 62 canvas units snap to 0 and 4 grid steps.
  const DragMove moves[] = {{block_id(3), {7, 62}}};
  preview_drag(d, moves);
  ASSERT_EQ(d.previews().size(), 1u);
  EXPECT_EQ(d.previews()[0].rect, (geom::Rect{{307, 152}, {367, 227}}));
  EXPECT_EQ(ids(d.preview_route_ids()), (std::vector<RouteId>{RouteId{1}, RouteId{2}}));
  EXPECT_TRUE(d.presentation().previewed.contains(RouteId{1}));
  EXPECT_TRUE(d.presentation().previewed.contains(RouteId{2}));

  // Both ends of r2 ride: its course moves whole by the grid delta.
  const RouteGeometry* shifted = d.presentation().route_geometry.find(RouteId{2});
  ASSERT_NE(shifted, nullptr);
  std::vector<GridPoint> expected = corners_of(&loop);
  for (GridPoint& p : expected) p.y += 4;
  EXPECT_EQ(corners_of(shifted), expected);

  // r1's riding end lost its approach: the detour's corners at x 16 are gone
  // and the course ends at the pin's new anchor (the override, not rounded).
  const RouteGeometry* trimmed = d.presentation().route_geometry.find(RouteId{1});
  ASSERT_NE(trimmed, nullptr);
  EXPECT_FALSE(has_corner(trimmed, GridPoint{16, 14}));
  EXPECT_FALSE(has_corner(trimmed, GridPoint{16, 8}));
  EXPECT_EQ(trimmed->end, (GridPoint{19, 12}));
}

TEST(DragPreview, ResizesAndSeveralPinsTrimNothingOnePinTrims) {
  struct Case {
    const char* name;
    void (*preview)(Drawing&);
    bool trimmed;
    GridPoint end;
  };
  const Case cases[] = {
      {"resize moves the anchor, keeps the approach",
       [](Drawing& d) {
         const ResizeEntry e[] = {{block_id(3), {{300, 135}, {360, 210}}}};
         preview_resize(d, e);
       },
       false, GridPoint{19, 11}},
      {"one pin relocated trims its approach",
       [](Drawing& d) { preview_pin_drag(d, doc::PinId{31}, 2, PinSide::West); }, true, GridPoint{19, 14}},
      {"several pins relocated trim nothing",
       [](Drawing& d) {
         const PinRelocation r[] = {{doc::PinId{31}, 2, PinSide::West}, {doc::PinId{99}, 0, PinSide::East}};
         preview_pin_drags(d, r);
       },
       false, GridPoint{19, 14}},
  };
  for (const Case& c : cases) {
    RoutingSession s(scene());
    Drawing d = s.drawing();
    c.preview(d);
    const RouteGeometry* g = d.presentation().route_geometry.find(RouteId{1});
    ASSERT_NE(g, nullptr) << c.name;
    EXPECT_EQ(g->end, c.end) << c.name;
    EXPECT_EQ(has_corner(g, GridPoint{16, 14}), !c.trimmed) << c.name;
    EXPECT_TRUE(d.presentation().previewed.contains(RouteId{1})) << c.name;
  }
}

// A drawing of the same value takes the last preview back; a preview then
// asked with the same moves over the courses as they stood before it lays
// the very courses it laid, and one asked otherwise re-solves, to the
// courses a session that never previewed finds.
TEST(DragPreview, AskedAgainOverTheSameCoursesLaysTheLastCoursesAgain) {
  struct Case {
    const char* name;
    geom::Pos2 offset;                   // of the second preview; the first is (7, 62)
    void (*between)(present::Presentation&);  // after the take-back
    bool again;
  };
  const Case cases[] = {
      {"the same moves", {7, 62}, [](present::Presentation&) {}, true},
      {"another offset", {7, 92}, [](present::Presentation&) {}, false},
      {"an offset snapping to the same grid step", {8, 61}, [](present::Presentation&) {}, false},
      {"a course of another route written",
       {7, 62},
       [](present::Presentation& p) { p.route_geometry.set(RouteId{9}, *p.route_geometry.find(RouteId{2})); },
       false},
      {"a previewed course left otherwise",
       {7, 62},
       [](present::Presentation& p) { p.route_geometry.set(RouteId{1}, *p.route_geometry.find(RouteId{2})); },
       false},
      {"the last preview let go of", {7, 62}, [](present::Presentation& p) { p.forget_drag_preview(); }, false},
  };
  const RouteId previewed[] = {RouteId{1}, RouteId{2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RoutingSession s(scene());
    std::vector<present::RouteGeometries::Shared> first;
    {
      Drawing d = s.drawing();
      const DragMove moves[] = {{block_id(3), {7, 62}}};
      preview_drag(d, moves);
      for (RouteId id : previewed) first.push_back(d.presentation().route_geometry.shared(id));
    }
    Drawing d = s.drawing();
    ASSERT_FALSE(d.presentation().previewed.contains(RouteId{1}));
    c.between(d.presentation());
    const DragMove moves[] = {{block_id(3), c.offset}};
    preview_drag(d, moves);

    RoutingSession once(scene());
    Drawing expected = once.drawing();
    c.between(expected.presentation());
    preview_drag(expected, moves);
    EXPECT_EQ(ids(d.preview_route_ids()), ids(expected.preview_route_ids()));
    for (std::size_t i = 0; i < std::size(previewed); ++i) {
      const auto now = d.presentation().route_geometry.shared(previewed[i]);
      const auto fresh = expected.presentation().route_geometry.shared(previewed[i]);
      ASSERT_NE(now, nullptr);
      ASSERT_NE(fresh, nullptr);
      EXPECT_EQ(*now, *fresh);
      EXPECT_EQ(now == first[i], c.again) << previewed[i].value;
    }
    EXPECT_EQ(d.presentation().previewed.contains(RouteId{1}), expected.presentation().previewed.contains(RouteId{1}));
  }
}

TEST(DragPreview, NothingToRerouteEmptiesThePreviewRoutes) {
  RoutingSession s(scene());
  Drawing d = s.drawing();
  d.preview_routes({RouteId{1}});
  const DragMove texts[] = {{text_id(5), {15, 0}}};
  preview_drag(d, texts);
  EXPECT_TRUE(d.preview_route_ids().empty());

  // A block dragged by nothing disturbs its wires but leaves them intact.
  d.preview_routes({RouteId{1}});
  const DragMove still[] = {{block_id(2), {0, 0}}};
  preview_drag(d, still);
  EXPECT_TRUE(d.preview_route_ids().empty());
}

// ---------------------------------------------------------------------------

// b4 stands between the pins of r1, which runs below it through waypoints;
// (14, 10) lies on a straight run and is no corner of the course.
RoutingScene blocked() {
  RoutingScene s;
  s.block(2, 0, 0, 4, 5).block(3, 30, 0, 4, 5).block(4, 12, -2, 4, 9);
  s.pin(21, 2, PinSide::East, 0).pin(31, 3, PinSide::West, 0);
  s.route(1, 21, 31, {{{10, 2}, false}, {{10, 10}, false}, {{14, 10}, false}, {{18, 10}, false}, {{18, 2}, false}});
  return s;
}

struct Geometries {
  std::vector<std::pair<RouteId, std::shared_ptr<const RouteGeometry>>> entries;
  explicit Geometries(const present::Presentation& p) {
    p.route_geometry.for_each([&](RouteId id, const RouteGeometry&) { entries.emplace_back(id, p.route_geometry.shared(id)); });
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  friend bool operator==(const Geometries&, const Geometries&) = default;
};

TEST(Ride, SettlesOnAScratchCopyAndLeavesThePresentationAsItWas) {
  RoutingScene sc = blocked();
  sc.route(2, 21, 98);      // not anchored: its to-pin is gone
  sc.route(5, 21, 31, {});  // through b4: healed round it
  RoutingSession s(sc);
  { Drawing d = s.drawing(); }
  const Geometries before(s.presentation);
  const auto stamp = s.presentation.routes_stamp;

  base::CaptureSink sink;
  doc::CommitBuilder builder{std::string()};
  std::optional<geom::Rect> answer;
  {
    base::ScopedSink scoped(sink);
    answer = ride({s.head, s.index}, s.path, s.presentation, std::nullopt, builder);
  }
  EXPECT_EQ(answer, std::nullopt);
  // Every anchored route whose waypoints differ from its settled corners.
  std::vector<RouteId> updated;
  for (const auto& op : builder.ops) updated.push_back(std::get<doc::RouteOp>(op).id);
  EXPECT_EQ(updated, (std::vector<RouteId>{RouteId{1}, RouteId{5}}));

  EXPECT_EQ(Geometries(s.presentation), before);
  EXPECT_EQ(s.presentation.routes_stamp, stamp);
  EXPECT_TRUE(s.presentation.previewed.empty());
  std::vector<std::string> spans;
  for (const auto& line : sink.lines()) {
    if (line.is_span && line.message.starts_with("enter ") && line.target == ROUTING_TARGET) spans.push_back(line.message);
  }
  ASSERT_GE(spans.size(), 2u);
  EXPECT_EQ(spans[0], "enter ride");
  EXPECT_EQ(spans[1], "enter rider_scratch");

  // Settled once, the document settles to nothing more.
  const auto settled = s.head.try_apply(*std::move(builder).seal());
  ASSERT_TRUE(settled);
  RoutingSession again(*settled);
  { Drawing d = again.drawing(); }
  doc::CommitBuilder more{std::string()};
  ride({again.head, again.index}, again.path, again.presentation, std::nullopt, more);
  EXPECT_TRUE(more.ops.empty());
}

TEST(Ride, ABlockMovedOffAWireSettlesItThroughItsOldPlace) {
  struct Case {
    const char* name;
    bool with_before;
    bool settles_r1;
  };
  const Case cases[] = {{"old place given", true, true}, {"old place not given", false, false}};
  for (const Case& c : cases) {
    RoutingSession s(blocked());
    { Drawing d = s.drawing(); }
    // b4 goes far below: nothing of r1 runs near its new place.
    s.gesture.author(s.head, s.index, "move_shape", [](const drawing::View& v, doc::CommitBuilder& b) {
      edit::move_shape(v, block_id(4), b, 0.0f, 900.0f);
    });
    ASSERT_EQ(s.gesture.builder.ops.size(), 1u);
    const std::vector<doc::OpCodes> written = s.gesture.builder.ops;
    const std::vector<geom::Rect> before{{{180, -30}, {240, 105}}};
    const WrittenGesture w{written, c.with_before ? std::span<const geom::Rect>(before) : std::span<const geom::Rect>()};
    doc::CommitBuilder builder{std::string()};
    const auto answer = ride(s.gesture.view(s.head, s.index), s.path, s.presentation, w, builder);
    ASSERT_TRUE(answer) << c.name;
    // Settled, r1 keeps its course and stores only its corners.
    std::vector<doc::OpCodes> expected;
    if (c.settles_r1) {
      using namespace doc;
      expected.push_back(RouteOp{RouteId{1}, Update<doc::RouteUpdate>{doc::route_update::Waypoints{
                                                 {{{10, 2}, false}, {{10, 10}, false}, {{18, 10}, false}, {{18, 2}, false}}}}});
    }
    EXPECT_EQ(builder.ops, expected) << c.name;
    // The answer spans b4's new place (y 870 to 1005), and r1's course from
    // x 75 on when r1 counted.
    EXPECT_LE(answer->min.y, 870.0f - 90.0f) << c.name;
    EXPECT_GE(answer->max.y, 1005.0f + 90.0f) << c.name;
    EXPECT_EQ(answer->min.x, c.settles_r1 ? 75.0f - 90.0f : 180.0f - 90.0f) << c.name;
  }
}

TEST(Ride, SealingAMoveCommitsTheMoveWithItsRidingWires) {
  RoutingSession s(scene());
  { Drawing d = s.drawing(); }
  s.gesture = present::Gesture::open(edit::Label::verb("move"), false);
  {
    Drawing d = s.drawing();
    d.move_shape(block_id(3), 0.0f, 60.0f);
  }
  auto sealed = present::seal(s.head, s.index, s.path, s.presentation, s.gesture);
  ASSERT_TRUE(sealed);
  ASSERT_TRUE(sealed->rider_region);
  std::vector<RouteId> routes;
  for (const auto& op : sealed->commit.ops) {
    if (const auto* r = std::get_if<doc::RouteOp>(&op)) routes.push_back(r->id);
  }
  EXPECT_TRUE(std::holds_alternative<doc::BlockOp>(sealed->commit.ops.front()));
  std::sort(routes.begin(), routes.end());
  EXPECT_EQ(routes, (std::vector<RouteId>{RouteId{1}, RouteId{2}}));

  // The committed waypoints lay both wires clear of the blocks.
  const auto next = s.head.try_apply(sealed->commit);
  ASSERT_TRUE(next);
  RoutingSession after(*next);
  Drawing d = after.drawing();
  const Obstacles obstacles = routing_obstacles(routing_shapes(d), {});
  for (RouteId id : {RouteId{1}, RouteId{2}}) {
    const RouteGeometry* g = d.presentation().route_geometry.find(id);
    ASSERT_NE(g, nullptr);
    for (const auto& [_, e] : g->edges) {
      EXPECT_FALSE(obstacles.blocked(widget::to_point(e.from), widget::to_point(e.to))) << id.value;
    }
  }
  EXPECT_EQ(d.presentation().route_geometry.find(RouteId{2})->end, (GridPoint{25, 12}));
}

}  // namespace
}  // namespace tavrendol::editor::widget
