// The edit route tool: which handle a press grabs (a waypoint within 9, a
// corner within 10.5, an edge within 9 with room for its handles), the
// handles an edge offers, the drags that follow the pointer on one axis, the
// commit on release, and the hover, select and delete reactions.
//
// Without waypoints the fixture's route r1 runs (75, 30), (150, 30),
// (150, 180), (285, 180): a horizontal edge from the start, a vertical
// middle edge, a horizontal edge to the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/log.hpp"
#include "editor/render/route.hpp"
#include "tools/route/edit_route.hpp"
#include "tools/tests/route_fixture.hpp"

namespace tavrendol::tools {
namespace edit_route_cases {

using namespace tools::testing;
using doc::FracVal;
using doc::Waypoint;
using editor::model::RouteGeometry;
using editor::testing::course;
using route::EditRoute;
namespace s = route::edit_route_state;

// The route every case works on; id 9 in the first test is one that is not there.
const RouteId R1{1};

// Runs the tool's preview, then its widget, as the tool frame does.
std::optional<Transition> step(Rig& rig, EditRoute& tool, const Pointer& p) {
  // Preview must run before widget. In the point-drag test, the preview is what lays the course
  // through the moved corner for that same frame.
  return rig.run(p, [&](const Frame& f) {
    preview(tool, f);
    return widget(tool, f);
  });
}

TEST(EditRoute, APressGrabsWaypointThenCornerThenEdge) {
  struct Case {
    const char* name;
    std::vector<Waypoint> waypoints;
    geom::Pos2 press;
    std::optional<EditRoute::State> grabbed;
  };
  const std::vector<Waypoint> none;
  // A free waypoint halfway down the middle edge: no corner, but an edge
  // on either side of it.
  const std::vector<Waypoint> middle{{{10, 7}, false}};
  // A waypoint wins within 9, even over an edge under the press. Corners grab within 10.5, edges
  // within 9. The first edge's handle sits at (90, 30), one step of 15 in from the start at 75.
  // The last edge's handle sits at 270, 15 short of the end at 285.
  const Case cases[] = {
      {"a waypoint 8.9 away wins over the edge under the press", middle, {158.9f, 105.0f},
       s::PointDrag{std::nullopt, {150.0f, 105.0f}, R1}},
      {"a waypoint exactly 9 away", middle, {150.0f, 114.0f}, s::PointDrag{std::nullopt, {150.0f, 105.0f}, R1}},
      {"9.5 from a waypoint, which ends both edges near it: nothing", middle, {159.5f, 105.0f}, std::nullopt},
      {"a corner 10 away", none, {160.0f, 30.0f}, s::PointDrag{std::nullopt, {150.0f, 30.0f}, R1}},
      {"a corner 10.5 away", none, {150.0f, 190.5f}, s::PointDrag{std::nullopt, {150.0f, 180.0f}, R1}},
      {"11 past a corner: nothing", none, {161.0f, 30.0f}, std::nullopt},
      {"an edge 9 away", none, {159.0f, 105.0f},
       s::EdgeDrag{std::nullopt, {150.0f, 30.0f}, {150.0f, 180.0f}, R1, true}},
      {"an edge 9.5 away is hovered but out of grab", none, {159.5f, 105.0f}, std::nullopt},
      {"the edge from the start gives its handle a step inside", none, {112.0f, 22.0f},
       s::EdgeDrag{std::nullopt, {90.0f, 30.0f}, {150.0f, 30.0f}, R1, false}},
      {"the edge to the end likewise", none, {220.0f, 180.0f},
       s::EdgeDrag{std::nullopt, {150.0f, 180.0f}, {270.0f, 180.0f}, R1, false}},
      {"far from the route", none, {400.0f, 400.0f}, std::nullopt},
  };
  for (const Case& c : cases) {
    Rig rig(routing_document(c.waypoints));
    // drag_from is asked directly with the frame's drawing, and only the state of its result is
    // compared.
    const auto got = rig.run({}, [&](const Frame& f) { return EditRoute::drag_from(f.drawing, R1, c.press); });
    EXPECT_EQ(got ? std::optional(got->state) : std::nullopt, c.grabbed) << c.name;
  }
  // A missing route, and any route of a read-only session, offer no drag.
  Rig rig(routing_document());
  EXPECT_FALSE(rig.run({}, [&](const Frame& f) { return EditRoute::drag_from(f.drawing, RouteId{9}, {159, 105}); }));
  Rig read_only(routing_document(), true);
  EXPECT_FALSE(read_only.run({}, [&](const Frame& f) { return EditRoute::drag_from(f.drawing, R1, {159, 105}); }));
}

TEST(EditRoute, EdgeHandlesKeepClearOfTheEndsAndOfEachOther) {
  using Seeds = std::optional<std::pair<geom::Pos2, geom::Pos2>>;
  struct Case {
    const char* name;
    RouteGeometry geometry;
    route::EdgeId edge;
    Seeds seeds;
  };
  // On the canvas z runs (0, 0), (60, 0), (60, 90), (135, 90); edges are numbered from 1.
  const RouteGeometry z = course({{0, 0}, {4, 0}, {4, 6}, {9, 6}});
  // An end edge steps 15 in from the route's end: 135 becomes 120. A lone edge of three steps
  // loses 15 at each end, giving 15 to 30. Two steps would shrink to a point, so nothing. Middle
  // edges keep their ends even at one step long.
  const Case cases[] = {
      {"a middle edge keeps its ends", z, 2, Seeds{{{60, 0}, {60, 90}}}},
      {"the first edge steps in from the start", z, 1, Seeds{{{15, 0}, {60, 0}}}},
      {"the last edge steps in from the end", z, 3, Seeds{{{60, 90}, {120, 90}}}},
      {"a lone edge of three steps", course({{0, 0}, {3, 0}}), 1, Seeds{{{15, 0}, {30, 0}}}},
      {"a lone edge of two steps leaves no room", course({{0, 0}, {2, 0}}), 1, std::nullopt},
      {"a one-step edge from the start", course({{0, 0}, {1, 0}, {1, 5}}), 1, std::nullopt},
      {"a middle edge of one step", course({{0, 0}, {3, 0}, {3, 1}, {6, 1}}), 2, Seeds{{{45, 0}, {45, 15}}}},
      {"a zero-length edge", course({{0, 0}, {2, 0}, {2, 0}, {2, 4}}), 2, std::nullopt},
      {"an edge that is not there", z, 7, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(route::boundary_seeds(c.geometry, c.edge), c.seeds) << c.name;
}

TEST(EditRoute, EdgesFollowThePointerAcrossThemOnly) {
  struct Case {
    const char* name;
    geom::Pos2 press;
    geom::Vec2 motion;
    geom::Pos2 a;
    geom::Pos2 b;
    std::vector<Waypoint> stored;
  };
  // Vertical case: x becomes 150 + 14 = 164 and the y motion is dropped. 164 rounds to grid 11,
  // and rows 2 and 12 are y 30 and 180. Horizontal case: y becomes 180 + 31 = 211, grid row 14. x
  // stays at 150 and 270 (grid 10 and 18), and each old corner is stored with false beside the two
  // new true ones.
  const Case cases[] = {
      {"a vertical edge moves sideways", {159.0f, 105.0f}, {14.0f, 13.0f}, {164.0f, 30.0f}, {164.0f, 180.0f},
       {{{11, 2}, true}, {{11, 12}, true}}},
      {"a horizontal edge moves up and down", {220.0f, 186.0f}, {13.0f, 31.0f}, {150.0f, 211.0f},
       {270.0f, 211.0f}, {{{10, 2}, false}, {{10, 14}, true}, {{18, 14}, true}, {{18, 12}, false}}},
  };
  for (const Case& c : cases) {
    Rig rig(routing_document());
    EditRoute tool = EditRoute::on(R1, c.press);
    // A DragStart on an edge enters EdgeDrag, with no selection yet.
    EXPECT_FALSE(step(rig, tool, {PointerKind::DragStart, c.press})) << c.name;
    ASSERT_TRUE(std::holds_alternative<s::EdgeDrag>(tool.state)) << c.name;
    EXPECT_FALSE(route::selection(tool)) << c.name;

    step(rig, tool, {PointerKind::Drag, {c.press.x + c.motion.x, c.press.y + c.motion.y}, c.motion});
    const auto& drag = std::get<s::EdgeDrag>(tool.state);
    EXPECT_TRUE(drag.session) << c.name;
    EXPECT_EQ(drag.a, c.a) << c.name;
    EXPECT_EQ(drag.b, c.b) << c.name;
    EXPECT_TRUE(rig.session.ops().empty()) << "a drag previews only: " << c.name;

    // The release is back at the press point, but motion has happened, so exactly one commit is
    // authored.
    const auto names = authored([&] { step(rig, tool, {PointerKind::DragEnd, c.press}); });
    EXPECT_EQ(names, std::vector<std::string>{"label=commit_route_edit"}) << c.name;
    // The selection point is the handles' midpoint.
    EXPECT_EQ(tool.state, (EditRoute::State{s::Selected{R1, {(c.a.x + c.b.x) / 2, (c.a.y + c.b.y) / 2}}})) << c.name;
    ASSERT_NE(rig.session.predicted().route(R1), nullptr);
    EXPECT_EQ(rig.session.predicted().route(R1)->waypoints, c.stored) << c.name;
  }
}

TEST(EditRoute, APointDragMovesFreelyAndSettlesOnItsPoint) {
  Rig rig(routing_document());
  EditRoute tool = EditRoute::on(R1, {150, 30});
  // Pressing (152, 33) grabs the corner at (150, 30).
  step(rig, tool, {PointerKind::DragStart, {152, 33}});
  ASSERT_EQ(tool.state, (EditRoute::State{s::PointDrag{std::nullopt, {150, 30}, R1}}));
  // q moves by the summed deltas: 150 + 20 + 163 = 333 and 30 - 8 + 8 = 30.
  step(rig, tool, {PointerKind::Drag, {172, 25}, {20, -8}});
  // The preview lays the course through the moved corner, for this frame.
  const auto course = rig.run({PointerKind::Drag, {335, 33}, {163, 8}}, [&](const Frame& f) {
    preview(tool, f);
    widget(tool, f);
    return f.drawing.route_geometry(R1)->points();
  });
  EXPECT_EQ(std::get<s::PointDrag>(tool.state).q, (geom::Pos2{333, 30}));
  // The course runs through 330, the grid point nearest 333, while q itself keeps 333.
  EXPECT_EQ(course, (std::vector<geom::Pos2>{{75, 30}, {330, 30}, {330, 180}, {285, 180}}));

  step(rig, tool, {PointerKind::DragEnd, {335, 33}});
  // Selected keeps the unsnapped 333 as its point.
  EXPECT_EQ(tool.state, (EditRoute::State{s::Selected{R1, {333, 30}}}));
  EXPECT_EQ(route::selection(tool), (std::optional<Deletable>{Deletable{editor::model::deletable::Route{R1}}}));
  // The dragged corner is stored locked at its grid point.
  const Route* wire = rig.session.predicted().route(R1);
  ASSERT_NE(wire, nullptr);
  // 330 is grid column 22. The false waypoint at (22, 12) is the other end of the moved vertical
  // edge.
  EXPECT_EQ(wire->waypoints, (std::vector<Waypoint>{{{22, 2}, true}, {{22, 12}, false}}));
}

// Where a frame writes the labels of the unnamed r1: (x, y, turned).
std::vector<std::tuple<float, float, bool>> label_places(const Rig& rig) {
  // Scans this frame's paint ops for the placeholder text of an unnamed route label. Plain Text
  // records its rect's corner; RotatedText records its position and sets turned.
  std::vector<std::tuple<float, float, bool>> out;
  for (const auto& op : rig.ops()) {
    if (const auto* t = std::get_if<paint::Text>(&op); t && t->text == "Add route label")
      out.emplace_back(t->rect.min.x, t->rect.min.y, false);
    if (const auto* t = std::get_if<paint::RotatedText>(&op); t && t->text == "Add route label")
      out.emplace_back(t->pos.x, t->pos.y, true);
  }
  return out;
}

TEST(EditRoute, ADraggedWireShowsEachLabelOnceWhereTheDragCarriesIt) {
  // One label on the first edge, one on the middle edge that the drag moves
  // sideways.
  const std::vector<OpCodes> labels{
      created<RouteLabelOp>(1, RouteLabel{R1, FracVal::from_canvas(30)}),
      created<RouteLabelOp>(2, RouteLabel{R1, FracVal::from_canvas(150)}),
  };
  Rig rig(routing_document({}, labels));
  EditRoute tool{s::NoRoute{}};
  // A None frame with no route in hand draws both labels at their stored places.
  step(rig, tool, {PointerKind::None, {}});
  const auto stored = label_places(rig);
  ASSERT_EQ(stored.size(), 2u);

  // Pressing (159, 105) grabs the middle vertical edge; the drag then moves it 30 sideways.
  tool = EditRoute::on(R1, {159, 105});
  step(rig, tool, {PointerKind::DragStart, {159, 105}});
  step(rig, tool, {PointerKind::Drag, {189, 110}, {30, 5}});
  ASSERT_TRUE(std::get<s::EdgeDrag>(tool.state).session);
  const auto dragged = label_places(rig);
  ASSERT_EQ(dragged.size(), 2u);
  // The middle edge's label runs beside the edge where it is dragged to,
  // and nowhere else.
  const auto turned = [](const auto& places) {
    return *std::find_if(places.begin(), places.end(), [](const auto& p) { return std::get<2>(p); });
  };
  // Exactly one turned label before and during the drag: the moved label is drawn once, not at
  // both places.
  ASSERT_EQ(std::count_if(stored.begin(), stored.end(), [](const auto& p) { return std::get<2>(p); }), 1);
  ASSERT_EQ(std::count_if(dragged.begin(), dragged.end(), [](const auto& p) { return std::get<2>(p); }), 1);
  // The turned label moves right by more than 15 of the edge's 30.
  EXPECT_GT(std::get<0>(turned(dragged)), std::get<0>(turned(stored)) + 15.0f);
}

TEST(EditRoute, AReleaseWithoutMotionCommitsNothing) {
  // One corner press and one edge press: both start a drag.
  for (const geom::Pos2 press : {geom::Pos2{152, 33}, geom::Pos2{159, 105}}) {
    Rig rig(routing_document());
    EditRoute tool = EditRoute::on(R1, press);
    step(rig, tool, {PointerKind::DragStart, press});
    ASSERT_TRUE(tool.dragging());
    const auto names = authored([&] { step(rig, tool, {PointerKind::DragEnd, press}); });
    // With no Drag frame in between, the release authors nothing yet still leaves the route
    // selected.
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(std::holds_alternative<s::Selected>(tool.state));
    EXPECT_TRUE(rig.session.ops().empty());
  }
}

TEST(EditRoute, HoverSelectAndDelete) {
  const geom::Pos2 on_route{153, 105};
  const geom::Pos2 off_route{400, 400};
  struct Case {
    const char* name;
    EditRoute::State from;
    Pointer pointer;
    EditRoute::State to;
    // The transition: none, a switch to the select tool, or deleting r1.
    enum { None, Select, Delete, Marquee } transition;
  };
  // Leaving a hovered route keeps Hovered but hands over to the select tool. A click selects at
  // the click point, even off the route. The delete case sets the pointer's last flag. From
  // Selected, a click on nothing returns to select, and a drag start off the route begins a
  // MultiSelect marquee.
  const Case cases[] = {
      {"nothing in hand: hovering a route", s::NoRoute{}, {PointerKind::Hover, on_route}, s::Hovered{R1}, Case::None},
      {"nothing in hand: hovering nothing", s::NoRoute{}, {PointerKind::Hover, off_route}, s::NoRoute{}, Case::None},
      {"nothing in hand: a click on a route selects it there", s::NoRoute{}, {PointerKind::Click, on_route},
       s::Selected{R1, on_route}, Case::None},
      {"hovered: leaving the route ends the tool", s::Hovered{R1}, {PointerKind::Hover, off_route}, s::Hovered{R1},
       Case::Select},
      {"hovered: a click selects it", s::Hovered{R1}, {PointerKind::Click, off_route}, s::Selected{R1, off_route},
       Case::None},
      {"selected: delete", s::Selected{R1, on_route}, {PointerKind::Hover, off_route, {}, false, true},
       s::Selected{R1, on_route}, Case::Delete},
      {"selected: a click on nothing goes back to select", s::Selected{R1, on_route}, {PointerKind::Click, off_route},
       s::Selected{R1, on_route}, Case::Select},
      {"selected: a drag start off the route starts the select tool's marquee", s::Selected{R1, on_route},
       {PointerKind::DragStart, off_route}, s::Selected{R1, on_route}, Case::Marquee},
      {"selected: hovering changes nothing", s::Selected{R1, on_route}, {PointerKind::Hover, off_route},
       s::Selected{R1, on_route}, Case::None},
      {"a drag ignores hovering", s::PointDrag{std::nullopt, {150, 30}, R1}, {PointerKind::Hover, off_route},
       s::PointDrag{std::nullopt, {150, 30}, R1}, Case::None},
  };
  // A fresh rig per case, so no case sees another's edits.
  for (const Case& c : cases) {
    Rig rig(routing_document());
    EditRoute tool{c.from};
    const std::optional<Transition> t = step(rig, tool, c.pointer);
    EXPECT_EQ(tool.state, c.to) << c.name;
    switch (c.transition) {
      case Case::None:
        EXPECT_FALSE(t) << c.name;
        break;
      case Case::Select:
        EXPECT_TRUE(t && t->tool() && t->tool()->is<select::SelectTool>()) << c.name;
        break;
      case Case::Marquee:
        EXPECT_TRUE(t && t->tool() && t->tool()->is<select::MultiSelect>()) << c.name;
        break;
      case Case::Delete:
        ASSERT_TRUE(t && t->action()) << c.name;
        EXPECT_EQ(*t->action(), Action{action::Delete{Deletable{editor::model::deletable::Route{R1}}}}) << c.name;
        break;
    }
  }
}

TEST(EditRoute, TheRouteIsDrawnByState) {
  struct Case {
    const char* name;
    EditRoute::State state;
    float width;
  };
  // Widths by state. A PointDrag that has not moved yet draws the selected underlay.
  const Case cases[] = {
      {"plain", s::NoRoute{}, editor::render::STROKE_WIDTH},
      {"hovered", s::Hovered{R1}, editor::render::HIGHLIGHTED_WIDTH},
      {"selected", s::Selected{R1, {}}, editor::render::SELECTED_UNDERLAY_WIDTH},
      {"a drag not yet moved shows it selected", s::PointDrag{std::nullopt, {150, 30}, R1},
       editor::render::SELECTED_UNDERLAY_WIDTH},
  };
  for (const Case& c : cases) {
    Rig rig(routing_document());
    EditRoute tool{c.state};
    step(rig, tool, {PointerKind::None, {}});
    bool drawn = false;
    // Any polyline of the expected width counts, as other paint of the frame may use other widths.
    for (const auto& op : rig.ops())
      if (const auto* p = std::get_if<paint::Polyline>(&op)) drawn = drawn || p->width == c.width;
    EXPECT_TRUE(drawn) << c.name;
  }
}

}  // namespace
}  // namespace tavrendol::tools
