// The route edit session: which stored waypoints the dragged handles stand
// for and where new corners go, the corner lists, the preview and the
// committed waypoints and label positions.

#include "editor/widget/route_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "editor/tests/routing_scene.hpp"
#include "editor/widget/reconstruct.hpp"

namespace tavrendol::editor::widget {
namespace route_edit_cases {

using doc::FracVal;
using doc::RouteLabelId;
using doc::RouteId;
using doc::PinSide;
using drawing::Drawing;
using geom::Pos2;
using model::RouteGeometry;
using testing::course;
using testing::RoutingScene;
using testing::RoutingSession;
using testing::shared;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// p21 anchors at (5, 2), p31 at (19, 8). r1's course is set by the test:
// (5, 2) → (12, 2) → (12, 8) → (19, 8), 105 + 90 + 105 canvas units long.
// Its stored waypoints stand at (8, 2) (locked) and (16, 8), on the course
// but not at its corners. Label l7 sits 247.5 units along it, at (232.5, 120).
RoutingScene scene() {
  RoutingScene s;
  s.block(2, 0, 0, 4, 5).block(3, 20, 6, 4, 5);
  s.pin(21, 2, PinSide::East, 0).pin(31, 3, PinSide::West, 0);
  s.route(1, 21, 31, {{{8, 2}, true}, {{16, 8}, false}});
  doc::RouteLabel label;
  label.owner = RouteId{1};
  label.pos = FracVal::from_canvas(247.5);
  s.content.route_labels.insert_or_assign(RouteLabelId{7}, shared(label));
  return s;
}

const RouteGeometry COURSE = course({{5, 2}, {12, 2}, {12, 8}, {19, 8}});

struct Fixture {
  RoutingSession s{scene()};
  Drawing d = s.drawing();
  Fixture() { d.presentation().route_geometry.set(RouteId{1}, COURSE); }
};

TEST(RouteEditSession, HandlesReuseStoredWaypointsOrInsertCornersAlongTheCourse) {
  struct Case {
    const char* name;
    std::vector<Pos2> points;
    std::optional<std::vector<EditHandle>> handles;
  };
  const Case cases[] = {
      {"within 7.5 of a stored waypoint", {{124.5f, 30}}, std::vector<EditHandle>{{false, 0}}},
      {"just beyond 7.5 is a new corner", {{127.6f, 30}}, std::vector<EditHandle>{{true, 1}}},
      {"the corner between the two waypoints", {{180, 120}}, std::vector<EditHandle>{{true, 1}}},
      {"before every waypoint", {{90, 30}}, std::vector<EditHandle>{{true, 0}}},
      {"after every waypoint", {{270, 120}}, std::vector<EditHandle>{{true, 2}}},
      {"an edge drag inserts two corners in course order", {{180, 90}, {180, 60}},
       std::vector<EditHandle>{{true, 1}, {true, 1}}},
      {"an edge drag reusing a waypoint", {{240, 120}, {200, 120}}, std::vector<EditHandle>{{false, 1}, {true, 1}}},
      {"a second point on the first's new corner", {{180, 60}, {182, 62}}, std::nullopt},
      {"NaN is a new corner at the start", {{NaN, NaN}}, std::vector<EditHandle>{{true, 0}}},
  };
  for (const Case& c : cases) {
    Fixture f;
    const auto session = route_edit_session(f.d, RouteId{1}, c.points);
    ASSERT_EQ(session.has_value(), c.handles.has_value()) << c.name;
    if (!session) continue;
    EXPECT_EQ(session->handles, *c.handles) << c.name;
    ASSERT_EQ(session->labels.size(), 1u) << c.name;
    EXPECT_EQ(session->labels[0], (std::pair{RouteLabelId{7}, Pos2{232.5f, 120}})) << c.name;
  }
}

TEST(RouteEditSession, NoneForMissingRoutesAndCourses) {
  Fixture f;
  const Pos2 p[] = {{180, 120}};
  EXPECT_FALSE(route_edit_session(f.d, RouteId{9}, p));
  f.d.presentation().route_geometry.erase(RouteId{1});
  EXPECT_FALSE(route_edit_session(f.d, RouteId{1}, p));
}

TEST(RouteEditSession, CornersMoveAndInsertTheHandlesSnapped) {
  const std::vector<doc::Waypoint> stored{{{8, 2}, true}, {{16, 8}, false}};
  struct Case {
    const char* name;
    RouteEditSession session;
    std::vector<Pos2> moved;
    std::vector<EditCorner> corners;
  };
  const Case cases[] = {
      {"nothing moved", {{{false, 1}}, {}}, {}, {{{8, 2}, false}, {{16, 8}, true}}},
      {"a stored waypoint moved and held", {{{false, 1}}, {}}, {{247, 143}},
       {{{8, 2}, false}, {{16, 10}, false}}},
      {"a corner inserted between", {{{true, 1}}, {}}, {{200, 130}}, {{{8, 2}, false}, {{13, 9}, false}, {{16, 8}, true}}},
      {"two corners of an edge", {{{true, 1}, {true, 1}}, {}}, {{225, 90}, {225, 60}},
       {{{8, 2}, false}, {{15, 4}, false}, {{15, 6}, false}, {{16, 8}, true}}},
      {"an index past the end is clamped", {{{true, 9}}, {}}, {{0, 0}}, {{{8, 2}, false}, {{16, 8}, true}, {{0, 0}, false}}},
      {"extra moved points are ignored", {{{false, 0}}, {}}, {{30, 30}, {600, 600}},
       {{{2, 2}, false}, {{16, 8}, true}}},
      {"NaN and huge points snap to 0 and the bound", {{{false, 0}, {false, 1}}, {}}, {{NaN, 1e30f}, {-1e30f, NaN}},
       {{{0, 2147483647}, false}, {{-2147483647 - 1, 0}, false}}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.session.corners(stored, c.moved), c.corners) << c.name;
}

TEST(RouteEditSession, PreviewLaysTheCourseThroughTheCornersWithoutEditing) {
  Fixture f;
  const Pos2 at[] = {{240, 120}};
  const auto session = route_edit_session(f.d, RouteId{1}, at);
  ASSERT_TRUE(session);
  const Pos2 moved[] = {{330, 75}};  // the waypoint (16, 8) dragged to (22, 5)
  preview_route_edit(f.d, RouteId{1}, *session, moved);
  const RouteGeometry* g = f.d.presentation().route_geometry.find(RouteId{1});
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(*g, course({{5, 2}, {22, 2}, {22, 8}, {19, 8}}));
  EXPECT_TRUE(f.d.presentation().previewed.contains(RouteId{1}));
  EXPECT_TRUE(f.s.gesture.builder.ops.empty());
}

TEST(RouteEditSession, CommitLocksWhatWasDraggedAndKeepsTheLabelOnTheWire) {
  Fixture f;
  // The vertical edge at x 12 dragged 4 steps right by two handles.
  const Pos2 at[] = {{180, 60}, {180, 90}};
  const auto session = route_edit_session(f.d, RouteId{1}, at);
  ASSERT_TRUE(session);
  const Pos2 moved[] = {{240, 60}, {240, 90}};
  commit_route_edit(f.d, RouteId{1}, *session, moved);

  const RouteGeometry* g = f.d.presentation().route_geometry.find(RouteId{1});
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(widget::geometry_corners(*g),
            (widget::Corners{{5, 2}, {16, 2}, {16, 8}, {19, 8}}));
  EXPECT_TRUE(f.d.presentation().previewed.contains(RouteId{1}));

  const auto& document = f.s.gesture.staged->document;
  // The locked (8, 2) and the two dragged corners lie on straight runs of
  // the new course, so none of them is a corner: the course's own corners
  // become the waypoints, where no locked one stood.
  EXPECT_EQ(document.route(RouteId{1})->waypoints,
            (std::vector<doc::Waypoint>{{{16, 2}, false}, {{16, 8}, false}}));
  // l7 stood at (232.5, 120): the nearest point of the new course is the
  // corner (240, 120), 165 + 90 units along.
  EXPECT_EQ(document.route_label(RouteLabelId{7})->pos, FracVal::from_canvas(255.0));
}

TEST(RouteEditSession, CommitOfAVanishedRouteOrUnanchoredRouteDoesNothing) {
  RoutingScene sc = scene();
  sc.route(2, 21, 99, {{{3, 3}, false}});
  RoutingSession s(sc);
  Drawing d = s.drawing();
  const RouteEditSession session{{{false, 0}}, {}};
  const Pos2 moved[] = {{300, 300}};
  d.presentation().route_geometry.set(RouteId{2}, course({{0, 0}, {3, 0}}));
  for (RouteId id : {RouteId{2}, RouteId{8}}) {
    preview_route_edit(d, id, session, moved);
    commit_route_edit(d, id, session, moved);
  }
  EXPECT_TRUE(s.gesture.builder.ops.empty());
  EXPECT_TRUE(d.presentation().previewed.empty());
  EXPECT_EQ(*d.presentation().route_geometry.find(RouteId{2}), course({{0, 0}, {3, 0}}));
}

}  // namespace
}  // namespace tavrendol::editor::widget
