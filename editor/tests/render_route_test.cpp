// Drawing one route: strokes by mode and accent, labels under a filter, the
// handles of a selected route, and the label anchors they stand on.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "editor/tests/call_log.hpp"
#include "editor/model/wire.hpp"
#include "editor/render/route.hpp"
#include "paint/theme.hpp"

namespace tavrendol::editor::render {
namespace render_route_cases {

using doc::Route;
using doc::FracVal;
using doc::Waypoint;
using doc::RouteLabelId;
using geom::Pos2;
using paint::Base;
using model::Crossing;
using model::RouteGeometry;
using call_log::CallLog;
using call_log::Call;
using call_log::CircleCall;
using call_log::LineCall;
using call_log::PolygonCall;
using call_log::RotatedCall;
using call_log::TextCall;
using paint::Stroke;
using model::LabelPlacement;
using model::Wire;

// Quarter turn in radians: the rotation expected on every label drawn along a vertical leg.
constexpr float QUARTER = std::numbers::pi_v<float> / 2.0f;

// Every role the route drawing uses gets a slot of its own, so that a drawn
// slot names the role it came from.
paint::Theme distinct_theme() {
  paint::Theme t;
  // Each entry gets opacity 1 and a base of its own, so an expected call can name a role by its
  // base alone, with B06 standing for Accent2.
  auto set = [&](Role role, Base base) { t.entry(role) = {1.0f, base}; };
  set(Role::RouteNormal, Base::B01);
  set(Role::RouteHighlighted, Base::B02);
  set(Role::RouteSelected, Base::B03);
  set(Role::Accent2, Base::B06);
  set(Role::PinLabelPlaceholder, Base::B0C);
  set(Role::WaypointFill, Base::B0D);
  set(Role::ControlHandleFill, Base::B0E);
  set(Role::ControlHandleStroke, Base::B0F);
  return t;
}

RouteLabelId label_id(std::uint32_t n) { return RouteLabelId{n}; }
// Label positions are distances along the course in canvas pixels. 75 is 5 grid steps at the 15 px
// per step that the geometry uses.
FracVal px(double canvas) { return FracVal::from_canvas(canvas); }

// (0, 0) → (10, 0) → (10, 10) on the grid: (0, 0), (150, 0), (150, 150) px.
RouteGeometry l_geometry() {
  // Two 150 px edges make a 300 px course. A placement beyond 300 px lands on the end point, as
  // LabelAnchors checks.
  RouteGeometry g;
  g.start = {0, 0};
  g.end = {10, 10};
  g.edges.push({{0, 0}, {10, 0}});
  g.edges.push({{10, 0}, {10, 10}});
  return g;
}

// A label on each leg: l1 at 75 px (on the horizontal), l2 at 200 px (50 px
// down the vertical).
Wire wire_of(std::string name, doc::Role accent = doc::Role::Accent0) {
  Route r;
  r.name = std::move(name);
  r.role = accent;
  // A locked waypoint at the corner and a free one at (5, 0), in the same order as the expected
  // handle dots.
  r.waypoints = {Waypoint{{10, 0}, true}, Waypoint{{5, 0}, false}};
  return Wire{
      .labels = {LabelPlacement{label_id(1), px(75)}, LabelPlacement{label_id(2), px(200)}},
      .route = std::make_shared<const Route>(std::move(r)),
  };
}

// Renders the wire on the shared L geometry into a fresh call log, so each case sees only its own
// calls. The theme is static and built once.
CallLog draw(const Wire& wire, const RouteMode& mode, const LabelFilter& filter,
                     std::vector<Crossing> crossings = {}) {
  static const paint::Theme theme = distinct_theme();
  CallLog r;
  // The third Style argument is 1 here. RouteHandles passes 0.5, and there every fill and stroke
  // opacity comes out 0.5.
  model::Style style{theme, r, 1.0f};
  render_route(style, wire, l_geometry(), crossings, mode, filter);
  return r;
}

// A stroke reduced to base and width, so the cases compare colour and weight and ignore the
// points.
struct Stroked {
  std::optional<Base> base;
  float width;
  friend bool operator==(const Stroked&, const Stroked&) = default;
};

std::vector<Stroked> strokes(const CallLog& r) {
  std::vector<Stroked> out;
  // Only line calls count, so labels and handles drop out even in modes that draw them.
  for (const LineCall& l : r.only<LineCall>()) out.push_back({l.stroke.base, l.stroke.width});
  return out;
}

// A selected or editing route draws a wide underlay in the selection colour first, then the 1.7 px
// stroke on top. The top stroke takes the accent's colour when there is one. Highlighting widens
// the stroke to 2.3, but an accented route keeps its accent colour.
TEST(RenderRoute, StrokesByModeAndAccent) {
  using namespace route_mode;
  const auto A0 = doc::Role::Accent0;
  const auto A3 = doc::Role::Accent3;
  struct Case {
    std::string name;
    doc::Role accent;
    RouteMode mode;
    std::vector<Stroked> drawn;
  };
  const std::vector<Case> cases = {
      {"no accent, normal", A0, Normal{}, {{Base::B01, 1.7f}}},
      {"no accent, highlighted", A0, Highlighted{}, {{Base::B02, 2.3f}}},
      {"no accent, selected: underlay first", A0, Selected{false}, {{Base::B03, 2.8f}, {Base::B01, 1.7f}}},
      {"no accent, selected read-only", A0, Selected{true}, {{Base::B03, 2.8f}, {Base::B01, 1.7f}}},
      {"no accent, editing", A0, Editing{}, {{Base::B03, 2.8f}, {Base::B01, 1.7f}}},
      {"accent 3, normal", A3, Normal{}, {{Base::B06, 1.7f}}},
      {"accent 3, highlighted", A3, Highlighted{}, {{Base::B06, 2.3f}}},
      {"accent 3, selected", A3, Selected{false}, {{Base::B03, 2.8f}, {Base::B06, 1.7f}}},
  };
  for (const Case& c : cases) {
    CallLog r = draw(wire_of("clk", c.accent), c.mode, label_filter::NoLabels{});
    EXPECT_EQ(strokes(r), c.drawn) << c.name;
  }
}

// The crossing at grid (5, 0) lies at 75 px on the horizontal leg. The expected points hop from
// 70.5 to 79.5 px, raised 3 px, and the corner at (150, 0) is cut between (146.25, 0) and (150,
// 3.75). Underlay and stroke must carry the same points.
TEST(RenderRoute, BothStrokesCarryTheJumps) {
  CallLog r = draw(wire_of("clk"), route_mode::Editing{}, label_filter::NoLabels{},
                           {Crossing{.at = {5, 0}, .vertical = false}});
  const std::vector<Pos2> jumped = {{0, 0},         {70.5f, 0}, {73.5f, -3},  {76.5f, -3},
                                    {79.5f, 0},     {146.25f, 0}, {150, 3.75f}, {150, 150}};
  std::vector<LineCall> lines = r.only<LineCall>();
  // Editing with no labels draws exactly two lines: the underlay and the stroke.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].points, jumped);
  EXPECT_EQ(lines[1].points, jumped);
}

// The placement at 75 px sits on the horizontal leg and is drawn upright, centred above its
// anchor. The one at 200 px is 50 px down the vertical leg and is drawn rotated a quarter turn.
// AllBut drops only the named id, and an id that no placement has drops nothing.
TEST(RenderRoute, LabelsUnderTheFilter) {
  // "clk" in the 12 px route font measures 18 × 15.
  const TextCall above{{75, -2.625f}, {paint::HAlign::Centre, paint::VAlign::Bottom}, "clk", 12.0f,
                   {Base::B01, 1.0f}};
  // Rotated anchor: x is the leg's 150 plus the text's 15 px height plus the same 2.625 the
  // upright label sits above its leg. y is 50 less half of the 18 px width.
  const RotatedCall beside{{150 + 15 + 2.625f, 50 - 9},
                           {paint::HAlign::Start, paint::VAlign::Top},
                           "clk",
                           12.0f,
                           {Base::B01, 1.0f},
                           QUARTER};
  struct Case {
    std::string name;
    LabelFilter filter;
    std::vector<TextCall> texts;
    std::vector<RotatedCall> rotated;
  };
  const std::vector<Case> cases = {
      {"all: one per placement", label_filter::All{}, {above}, {beside}},
      {"all but the first", label_filter::AllBut{label_id(1)}, {}, {beside}},
      {"all but the second", label_filter::AllBut{label_id(2)}, {above}, {}},
      {"all but an unknown label", label_filter::AllBut{label_id(9)}, {above}, {beside}},
      {"no labels", label_filter::NoLabels{}, {}, {}},
  };
  for (const Case& c : cases) {
    CallLog r = draw(wire_of("clk"), route_mode::Normal{}, c.filter);
    EXPECT_EQ(r.only<TextCall>(), c.texts) << c.name;
    EXPECT_EQ(r.only<RotatedCall>(), c.rotated) << c.name;
  }
}

// The colour follows route_text_color: selection keeps the normal colour, and an accent holds in
// every mode. An empty name draws the placeholder text in B0C whatever the accent or mode. Its 90
// px width moves the rotated label's y to 50 − 45.
TEST(RenderRoute, LabelTextAndColour) {
  using namespace route_mode;
  // "Add route label" measures 90 × 15 in the route font.
  struct Case {
    std::string name;
    std::string route_name;
    doc::Role accent;
    RouteMode mode;
    std::string text;
    Base color;
    float rotated_half_width;
  };
  const std::vector<Case> cases = {
      {"named, normal", "clk", doc::Role::Accent0, Normal{}, "clk", Base::B01, 9.0f},
      {"named, highlighted", "clk", doc::Role::Accent0, Highlighted{}, "clk", Base::B02, 9.0f},
      {"named, selected keeps the normal colour", "clk", doc::Role::Accent0, Selected{}, "clk", Base::B01,
       9.0f},
      {"accent 3 in every mode", "clk", doc::Role::Accent3, Highlighted{}, "clk", Base::B06, 9.0f},
      {"unnamed: the placeholder", "", doc::Role::Accent0, Normal{}, "Add route label", Base::B0C, 45.0f},
      {"unnamed and highlighted: still the placeholder", "", doc::Role::Accent3, Highlighted{},
       "Add route label", Base::B0C, 45.0f},
  };
  for (const Case& c : cases) {
    CallLog r = draw(wire_of(c.route_name, c.accent), c.mode, label_filter::All{});
    std::vector<TextCall> texts = r.only<TextCall>();
    std::vector<RotatedCall> rotated = r.only<RotatedCall>();
    ASSERT_EQ(texts.size(), 1u) << c.name;
    ASSERT_EQ(rotated.size(), 1u) << c.name;
    EXPECT_EQ(texts[0].text, c.text) << c.name;
    EXPECT_EQ(texts[0].color.base, c.color) << c.name;
    EXPECT_EQ(rotated[0].text, c.text) << c.name;
    EXPECT_EQ(rotated[0].color.base, c.color) << c.name;
    EXPECT_EQ(rotated[0].pos, (Pos2{150 + 15 + 2.625f, 50 - c.rotated_half_width})) << c.name;
  }
}

// Handles appear only in writable Selected mode: one dot per waypoint and one diamond per label
// placement. This includes placements whose text the filter hides, and even NoLabels.
TEST(RenderRoute, HandlesOnlyWhenSelectedAndWritable) {
  using namespace route_mode;
  const Stroke handle_stroke{.width = 0.5f, .opacity = 1.0f, .base = Base::B0F};
  // The locked (10, 0) gets the larger dot in the waypoint fill. The free (5, 0) gets a smaller
  // dot in the control-handle fill. Both share the 0.5-wide handle stroke.
  const std::vector<CircleCall> dots = {
      {{150, 0}, 4.5f, {Base::B0D, 1.0f}, handle_stroke},  // locked
      {{75, 0}, 2.7f, {Base::B0E, 1.0f}, handle_stroke},   // unlocked
  };
  // Vertices 4.5 px above, right of, below and left of a label anchor.
  auto diamond = [&](Pos2 p) {
    return PolygonCall{{{p.x, p.y - 4.5f}, {p.x + 4.5f, p.y}, {p.x, p.y + 4.5f}, {p.x - 4.5f, p.y}},
                   {Base::B0D, 1.0f},
                   handle_stroke};
  };
  // The anchors of the two placements, 75 px and 200 px along the course.
  const std::vector<PolygonCall> diamonds = {diamond({75, 0}), diamond({150, 50})};
  struct Case {
    std::string name;
    RouteMode mode;
    LabelFilter filter;
    bool handles;
  };
  const std::vector<Case> cases = {
      {"selected", Selected{false}, label_filter::All{}, true},
      {"selected: the filtered label keeps its diamond", Selected{false}, label_filter::AllBut{label_id(1)}, true},
      {"selected with no labels drawn still has its diamonds", Selected{false}, label_filter::NoLabels{}, true},
      {"selected read-only", Selected{true}, label_filter::All{}, false},
      {"editing", Editing{}, label_filter::All{}, false},
      {"highlighted", Highlighted{}, label_filter::All{}, false},
      {"normal", Normal{}, label_filter::All{}, false},
  };
  for (const Case& c : cases) {
    CallLog r = draw(wire_of("clk"), c.mode, c.filter);
    EXPECT_EQ(r.only<CircleCall>(), c.handles ? dots : std::vector<CircleCall>{}) << c.name;
    EXPECT_EQ(r.only<PolygonCall>(), c.handles ? diamonds : std::vector<PolygonCall>{}) << c.name;
  }
}

TEST(RenderRoute, DrawingOrderOfASelectedRoute) {
  CallLog r = draw(wire_of("clk"), route_mode::Selected{false}, label_filter::All{});
  std::vector<std::size_t> kinds;
  // The kinds are variant indices of Call, so the expected numbers depend on the order of Call's
  // alternatives. Reordering them changes the list.
  for (const Call& c : r.calls) kinds.push_back(c.index());
  // Underlay, stroke, two labels, two dots, two diamonds.
  const std::vector<std::size_t> expected = {2, 2, 5, 6, 3, 3, 4, 4};
  EXPECT_EQ(kinds, expected);
}

// Compared with the route's dots, render_waypoint_handles swaps the flag's meaning: true gets the
// small control-handle dot and false the large waypoint dot. Grid (−5, 2) scales to (−75, 30) px.
// With the Style argument at 0.5, fills and stroke opacity are 0.5 and the stroke width stays 0.5.
TEST(RouteHandles, WaypointHandlesSwapTheDotsSizesAndFills) {
  static const paint::Theme theme = distinct_theme();
  CallLog r;
  model::Style style{theme, r, 0.5f};
  const std::vector<Waypoint> handles = {Waypoint{{10, 0}, true}, Waypoint{{-5, 2}, false}};
  render_waypoint_handles(style, handles);
  const Stroke stroke{.width = 0.5f, .opacity = 0.5f, .base = Base::B0F};
  const std::vector<CircleCall> expected = {
      {{150, 0}, 2.7f, {Base::B0E, 0.5f}, stroke},
      {{-75, 30}, 4.5f, {Base::B0D, 0.5f}, stroke},
  };
  EXPECT_EQ(r.only<CircleCall>(), expected);
}

// render_route_label_at draws a single call at the given point, used as pixels without scaling, in
// the role it is given (Accent2, so B06). An empty name draws the placeholder in B0C instead of
// that role.
TEST(RouteHandles, LabelDrawnAtAGivenPlaceInTheGivenColour) {
  static const paint::Theme theme = distinct_theme();
  struct Case {
    std::string name;
    std::string route_name;
    bool vertical;
    Call drawn;
  };
  const std::vector<Case> cases = {
      {"horizontal", "clk", false,
       TextCall{{30, 40 - 2.625f}, {paint::HAlign::Centre, paint::VAlign::Bottom}, "clk", 12.0f,
            {Base::B06, 1.0f}}},
      {"vertical", "clk", true,
       RotatedCall{{30 + 15 + 2.625f, 40 - 9},
                   {paint::HAlign::Start, paint::VAlign::Top},
                   "clk",
                   12.0f,
                   {Base::B06, 1.0f},
                   QUARTER}},
      {"unnamed", "", false,
       TextCall{{30, 40 - 2.625f},
            {paint::HAlign::Centre, paint::VAlign::Bottom},
            "Add route label",
            12.0f,
            {Base::B0C, 1.0f}}},
  };
  for (const Case& c : cases) {
    CallLog r;
    model::Style style{theme, r, 1.0f};
    Route route;
    route.name = c.route_name;
    render_route_label_at(style, route, {{30, 40}, c.vertical}, Role::Accent2);
    ASSERT_EQ(r.calls.size(), 1u) << c.name;
    EXPECT_EQ(r.calls[0], c.drawn) << c.name;
  }
}

// An accent maps to the role one step below it, so Accent3 gives Accent2. Accent0 gives
// RouteNormal, except under Highlighted, which gives RouteHighlighted.
TEST(RouteTextColor, OnlyHighlightingChangesTheUnaccentedColour) {
  using namespace route_mode;
  struct Case {
    doc::Role accent;
    RouteMode mode;
    Role role;
  };
  const std::vector<Case> cases = {
      {doc::Role::Accent0, Normal{}, Role::RouteNormal},
      {doc::Role::Accent0, Highlighted{}, Role::RouteHighlighted},
      {doc::Role::Accent0, Selected{true}, Role::RouteNormal},
      {doc::Role::Accent0, Editing{}, Role::RouteNormal},
      {doc::Role::Accent1, Highlighted{}, Role::Accent0},
      {doc::Role::Accent3, Normal{}, Role::Accent2},
      {doc::Role::Accent8, Highlighted{}, Role::Accent7},
  };
  for (const Case& c : cases) {
    Route route;
    route.role = c.accent;
    EXPECT_EQ(route_text_color(route, c.mode), c.role) << static_cast<int>(c.accent) << " " << c.mode.index();
  }
}

// Each placement becomes the point at its distance along the course, in input order. 200 px is 50
// px down the vertical leg, 1000 px, past the 300 px course, stops at the end, and 0 is the start.
// No placements give no anchors.
TEST(LabelAnchors, PlacementsMappedOntoTheCourse) {
  const RouteGeometry geometry = l_geometry();
  const std::vector<LabelPlacement> placements = {
      {label_id(3), px(200)}, {label_id(1), px(75)}, {label_id(2), px(1000)}, {label_id(4), px(0)}};
  const std::vector<Pos2> expected = {{150, 50}, {75, 0}, {150, 150}, {0, 0}};
  EXPECT_EQ(model::text_anchors(placements, geometry), expected);
  EXPECT_TRUE(model::text_anchors({}, geometry).empty());
}

}  // namespace
}  // namespace tavrendol::editor::render
