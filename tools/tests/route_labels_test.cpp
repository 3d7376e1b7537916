// The route label tool: the midpoint of a course, which wire the pointer is
// on, its three modes, and where a new label leads (naming a wire's first
// label, else back to select).
//
// The fixture's route r1 runs (75, 30), (150, 30), (150, 180), (285, 180):
// 360 long, its midpoint (150, 135).

#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "tools/route/route_labels.hpp"
#include "tools/tests/route_fixture.hpp"

namespace tavrendol::tools {
namespace route_labels_cases {

using namespace tools::testing;
using route::AddRouteLabel;

// Tests for the route label tool: where a course's midpoint lies, which wire the pointer is on,
// how the tool moves between its nothing, hovered and labelling modes, where a new label is placed
// along the course, and where the tool goes after labelling. Each case runs frames through a Rig
// over the routing fixture. It then reads the labels back from the predicted document with
// `labels_of`.
const RouteId R1{1};
// ON_WIRE is 5 right of r1's vertical segment at x 150. NEAR_WIRE is 15 right of it. OFF_WIRE is
// far from every wire.
constexpr geom::Pos2 ON_WIRE{155.0f, 105.0f};
constexpr geom::Pos2 NEAR_WIRE{165.0f, 105.0f};
constexpr geom::Pos2 OFF_WIRE{400.0f, 400.0f};

// r1 with one label already on it.
Document labelled() { return routing_document({}, {created<RouteLabelOp>(1, RouteLabel{R1, {}})}); }

// Collects, in iteration order, the ids of every label whose owner is `route`.
std::vector<doc::RouteLabelId> labels_of(const Session& session, RouteId route) {
  std::vector<doc::RouteLabelId> out;
  session.predicted().route_labels().for_each([&](doc::RouteLabelId id, const auto& label) {
    if (label->owner == route) out.push_back(id);
  });
  return out;
}

TEST(AddRouteLabel, TheMidpointIsHalfTheLengthAlong) {
  using Points = std::vector<geom::Pos2>;
  struct Case {
    const char* name;
    Points points;
    std::optional<geom::Pos2> mid;
  };
  // The midpoint walks half the total length along the points. For the corner case, 30 + 30 = 60,
  // and 30 along ends at (30, 0). For the segment case, 10 + 30 = 40, and 20 along is (10, 10).
  // Zero-length segments add no length. One point is its own midpoint, and no points give none.
  const Case cases[] = {
      {"no points", {}, std::nullopt},
      {"one point", {{7, 8}}, geom::Pos2{7, 8}},
      {"a corner halfway", {{0, 0}, {30, 0}, {30, 30}}, geom::Pos2{30, 0}},
      {"one zero-length segment", {{0, 0}, {0, 0}}, geom::Pos2{0, 0}},
      {"inside a segment", {{0, 0}, {10, 0}, {10, 30}}, geom::Pos2{10, 10}},
      {"a leading zero-length segment", {{5, 5}, {5, 5}, {5, 25}}, geom::Pos2{5, 15}},
  };
  for (const Case& c : cases) EXPECT_EQ(route::route_midpoint(c.points), c.mid) << c.name;
}

TEST(AddRouteLabel, TheRouteHitIsAnEdgeNotACorner) {
  Rig rig(routing_document());
  struct Case {
    const char* name;
    geom::Pos2 at;
    std::optional<RouteId> hit;
  };
  // An edge still counts at 10.5 away. (155, 35) is 5 from both segments that meet at the corner
  // (150, 30), yet it finds no wire.
  const Case cases[] = {
      {"on an edge", ON_WIRE, R1},
      {"10.5 off an edge", {160.5f, 105.0f}, R1},
      {"beside a corner", {155.0f, 35.0f}, std::nullopt},
      {"nowhere near", OFF_WIRE, std::nullopt},
  };
  // run({}, …) uses a None pointer, so the recording knows no pointer while the hit test runs.
  for (const Case& c : cases)
    EXPECT_EQ(rig.run({}, [&](const Frame& f) { return route::route_hit(f.drawing, c.at); }), c.hit)
        << c.name;
}

TEST(AddRouteLabel, ModesFollowThePointer) {
  struct Case {
    const char* name;
    AddRouteLabel from;
    Pointer pointer;
    AddRouteLabel to;
    bool labels;
  };
  const AddRouteLabel nothing{};
  const AddRouteLabel hovered{AddRouteLabel::HOVERED, R1};
  // A hovered tool labels its wire on a click 25 off the wire, farther than the plain hit reaches.
  // Only hovering elsewhere drops the hover, and other pointer kinds leave it in place.
  // labelling(R1) labels at the midpoint on any frame. For the missing r9 it does nothing.
  const Case cases[] = {
      {"hovering a wire", nothing, {PointerKind::Hover, ON_WIRE}, hovered, false},
      {"hovering nothing", nothing, {PointerKind::Hover, OFF_WIRE}, nothing, false},
      {"a click on a wire labels it", nothing, {PointerKind::Click, ON_WIRE}, nothing, true},
      {"a click on nothing changes nothing", nothing, {PointerKind::Click, OFF_WIRE}, nothing, false},
      {"hovered: a click just off the wire labels it", hovered, {PointerKind::Click, {175.0f, 105.0f}}, nothing, true},
      {"hovered: leaving it", hovered, {PointerKind::Hover, OFF_WIRE}, nothing, false},
      {"hovered: other kinds keep it", hovered, {PointerKind::DragStart, OFF_WIRE}, hovered, false},
      {"midpoint: labels without a click", AddRouteLabel::labelling(R1), {PointerKind::None, OFF_WIRE}, nothing,
       true},
      {"midpoint of a route without a course: nothing", AddRouteLabel::labelling(RouteId{9}),
       {PointerKind::Hover, ON_WIRE}, nothing, false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh Rig over labelled(), so r1 starts with one label and a new one makes
    // two.
    Rig rig(labelled());
    AddRouteLabel tool = c.from;
    const std::optional<Transition> t = rig.frame(tool, c.pointer);
    EXPECT_EQ(tool.mode, c.to.mode) << c.name;
    if (tool.mode != AddRouteLabel::NOTHING) {
      EXPECT_EQ(tool.route, c.to.route) << c.name;
    }
    // Every mode, on every pointer kind tried here, sets the create hint.
    EXPECT_EQ(rig.recording->pointer_hint(), pointer_hint::CREATE) << c.name;
    EXPECT_EQ(labels_of(rig.session, R1).size(), c.labels ? 2u : 1u) << c.name;
    // r1 had a label: every labelling goes back to select.
    EXPECT_EQ(bool(t), c.labels) << c.name;
    if (t) {
      EXPECT_TRUE(t->tool() && t->tool()->is<select::SelectTool>()) << c.name;
    }
  }
}

TEST(AddRouteLabel, ALabelSitsOnTheCourseNearestTheClick) {
  // Each triple gives a starting mode, a click point and the distance along the course where the
  // label should sit. ON_WIRE projects to (150, 105), which is 75 along the first segment plus 75
  // down the second, so 150. NEAR_WIRE, in hovered mode, projects to the same point. The labelling
  // mode uses the midpoint, 360 / 2 = 180.
  for (const auto& [from, at, along] : {std::tuple{AddRouteLabel{}, ON_WIRE, 75.0f + 75.0f},
                                        std::tuple{AddRouteLabel{AddRouteLabel::HOVERED, R1}, NEAR_WIRE, 150.0f},
                                        std::tuple{AddRouteLabel::labelling(R1), OFF_WIRE, 180.0f}}) {
    Rig rig(routing_document());
    AddRouteLabel tool = from;
    rig.frame(tool, {PointerKind::Click, at});
    const std::vector<doc::RouteLabelId> labels = labels_of(rig.session, R1);
    ASSERT_EQ(labels.size(), 1u);
    const RouteLabel* label = rig.session.predicted().route_label(labels[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->pos.to_canvas(), along, 0.01f);
  }
}

TEST(AddRouteLabel, AWiresFirstLabelOpensItsName) {
  Rig rig(routing_document());
  // The fixture has no labels, so this click places r1's first label.
  AddRouteLabel tool;
  const std::optional<Transition> t = rig.frame(tool, {PointerKind::Click, ON_WIRE});
  ASSERT_TRUE(t && t->tool());
  const std::vector<doc::RouteLabelId> labels = labels_of(rig.session, R1);
  ASSERT_EQ(labels.size(), 1u);
  // The new label's name opens for editing.
  const std::optional<create::RenameRoute> naming = rig.run({}, [&](const Frame& f) {
    return create::RenameRoute::new_with_route_and_label(f.drawing, R1, labels[0], f.style);
  });
  ASSERT_TRUE(naming.has_value());
  ASSERT_TRUE(t->tool()->is<create::RenameRoute>());
  EXPECT_EQ(std::get<create::RenameRoute>(t->tool()->value), *naming);
}

}  // namespace
}  // namespace tavrendol::tools
