// Painting a whole scope through the display entry points, and the pass
// replacements and overlays the move tools install, checked call by call
// against a capturing renderer.

#include "editor/widget/display.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "editor/render/pin.hpp"
#include "editor/render/pin_extent.hpp"
#include "editor/render/route.hpp"
#include "editor/render/shape_render.hpp"
#include "editor/tests/call_log.hpp"
#include "editor/tests/records.hpp"
#include "editor/tests/scope_fixture.hpp"
#include "editor/widget/scene.hpp"

namespace tavrendol::editor::widget {
namespace display_cases {

using namespace doc::testing;
using doc::FracVal;
using doc::PinSide;
using drawing::Drawing;
using geom::GridPoint;
using geom::Pos2;
using model::ShapeId;
using call_log::CallLog;
using testing::course;
using namespace testing::shape_ids;

// The top level: b1 [0,120]×[0,90] with p1 (West, slot 0, "a") and p2
// (East, slot 1, "b", tag "t"); b2 [300,420]×[0,90] with p3 (West, slot 0);
// a text box t1; r1 "wire one" from p2 to p3 with one label, r2 from p1 to
// p3, crossing r1.
Content scene() {
  // Builds the top-level content that every test below reads. Blocks get grid rectangles, and 15
  // pixels per grid unit turns them into the pixel boxes named above: 8×6 cells give 120×90, and x
  // 20 gives 300.
  Content c;
  // Each block gets an 8×6 grid rectangle and a title made from its number, so b2's title is
  // "block 2".
  auto block = [&](std::uint32_t id, GridPoint at) {
    Block b;
    b.rect = {at, {8, 6}};
    b.title.name = "block " + std::to_string(id);
    c.blocks.emplace(BlockId{id}, shared(b));
  };
  block(1, {0, 0});
  block(2, {20, 0});
  // pin_of takes the owning block, the side, the slot and the name. p1 and p3 both sit in slot 0
  // on the west side of their blocks.
  c.pins.emplace(PinId{1}, shared(testing::pin_of(1, PinSide::West, 0, "a")));
  Pin p2 = testing::pin_of(1, PinSide::East, 1, "b");
  // Only p2 carries a tag. On a selected b1 the "+tag" offer can therefore come only from p1,
  // which is what the selection test relies on.
  p2.tag = "t";
  c.pins.emplace(PinId{2}, shared(p2));
  c.pins.emplace(PinId{3}, shared(testing::pin_of(2, PinSide::West, 0, "c")));
  c.texts.emplace(TextId{1}, shared(testing::text_at({0, 20}, "note")));
  // r1 carries the name "wire one" that the label tests search for. r2 starts at p1, so r2 is the
  // route a drag of p1 concerns.
  c.routes.emplace(RouteId{1}, shared(testing::route_between(2, 3, "wire one")));
  c.routes.emplace(RouteId{2}, shared(testing::route_between(1, 3)));
  // The only route label belongs to r1 and stands 30 along its course. With r1 laid along y 750
  // from x 0, that is (30, 750) in the route-edit test.
  c.route_labels.emplace(RouteLabelId{1}, shared(RouteLabel{RouteId{1}, FracVal::from_canvas(30.0)}));
  return c;
}

// Wraps the presented scene together with one theme. That theme is used both for painting and for
// reading expected colours, so expected strokes and fills match the painted ones.
struct Session : testing::Presented {
  paint::Theme theme;

  Session() : Presented(Document(scene())) {}

  // r1 along y 750 (x 0 … 300), r2 down x 150 (y 675 … 825).
  Drawing drawing() {
    // Starts from the presented drawing and then overwrites both courses, so the expected
    // coordinates below do not depend on how routes would be laid automatically.
    Drawing d = Presented::drawing();
    // Grid points scale by 15. (0,50)–(20,50) runs along y 750 from x 0 to 300, and
    // (10,45)–(10,55) runs down x 150 from y 675 to 825, so the two routes cross once, at (150,
    // 750).
    d.presentation().route_geometry.set(RouteId{1}, course({{0, 50}, {20, 50}}));
    d.presentation().route_geometry.set(RouteId{2}, course({{10, 45}, {10, 55}}));
    return d;
  }

  // Runs one painting step against a fresh recording renderer and returns its calls in order.
  // Every test checks drawing by comparing two such lists element by element.
  template <class F>
  std::vector<call_log::Call> captured(F&& paint) {
    CallLog r;
    const model::Style style{theme, r, 1.0f};
    paint(style);
    return std::move(r.calls);
  }
};

// --- entry points -------------------------------------------------------------------

TEST(DisplayEntryPoints, OnlyATextBoxHonoursHiding) {
  Session s;
  Drawing d = s.drawing();
  const auto plain = s.captured([&](const model::Style& st) { render(d, st); });
  ASSERT_FALSE(plain.empty());
  struct Case {
    const char* name;
    ShapeId shape;
    bool unchanged;
  };
  // The first three cases must paint exactly like a plain render. Hiding the text box must change
  // the output, and it must do so by dropping calls rather than adding any.
  for (const Case& k : {Case{"a block is still drawn", block_id(1), true},
                        Case{"a shape that is not there", block_id(99), true},
                        Case{"a port is still drawn", port_id(1), true},
                        Case{"the text box is left out", text_id(1), false}}) {
    const auto hidden = s.captured([&](const model::Style& st) { render_hidden(d, st, k.shape); });
    EXPECT_EQ(hidden == plain, k.unchanged) << k.name;
    if (!k.unchanged) {
      EXPECT_LT(hidden.size(), plain.size()) << k.name;
    }
  }
}

// Selection adds a frame, and withholding edits changes what is painted for the selected block.
// Selecting a shape that does not exist leaves the output identical to a plain render.
TEST(DisplayEntryPoints, SelectedShapeGetsItsFrame) {
  Session s;
  Drawing d = s.drawing();
  const auto plain = s.captured([&](const model::Style& st) { render(d, st); });
  const auto selected = s.captured([&](const model::Style& st) { render_selected(d, st, block_id(1), false); });
  const auto withheld = s.captured([&](const model::Style& st) { render_selected(d, st, block_id(1), true); });
  const auto missing = s.captured([&](const model::Style& st) { render_selected(d, st, block_id(99), false); });
  EXPECT_NE(selected, plain);
  EXPECT_NE(selected, withheld);
  EXPECT_EQ(missing, plain);
  // Selected and not withheld, a block offers "+tag" beside its untagged pin.
  auto texts_of = [](const std::vector<call_log::Call>& calls) {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (const auto* t = std::get_if<call_log::TextCall>(&c)) out.push_back(t->text);
    return out;
  };
  const auto shown = texts_of(selected);
  EXPECT_NE(std::find(shown.begin(), shown.end(), render::ADD_TAG), shown.end());
  const auto withheld_texts = texts_of(withheld);
  EXPECT_EQ(std::find(withheld_texts.begin(), withheld_texts.end(), render::ADD_TAG), withheld_texts.end());
}

// render opens an Info span under DISPLAY_TARGET around its work. render_hidden paints the scope
// without opening that span.
TEST(DisplayEntryPoints, RenderAloneOpensItsSpan) {
  Session s;
  Drawing d = s.drawing();
  base::CaptureSink sink;
  {
    // The sink is installed only for this block, so the lines checked below come from exactly one
    // render call.
    base::ScopedSink installed(sink);
    s.captured([&](const model::Style& st) { render(d, st); });
  }
  ASSERT_FALSE(sink.lines().empty());
  // The first and last captured lines must be the span's enter and exit, so render logs nothing
  // before or after its span.
  EXPECT_EQ(sink.lines().front(), (base::CaptureSink::Line{base::Level::Info, std::string(DISPLAY_TARGET), "enter render", true}));
  EXPECT_EQ(sink.lines().back(), (base::CaptureSink::Line{base::Level::Info, std::string(DISPLAY_TARGET), "exit render", true}));
  sink.clear();
  {
    base::ScopedSink installed(sink);
    s.captured([&](const model::Style& st) { render_hidden(d, st, text_id(1)); });
  }
  // No line from render_hidden may be the span's enter line.
  for (const auto& line : sink.lines()) EXPECT_NE(line.message, "enter render");
}

TEST(DisplayEntryPoints, SnappingToTheGrid) {
  struct Case {
    Pos2 in;
    Pos2 out;
  };
  // Each axis goes to the nearest multiple of 15. 7.5 → 15 and -7.5 → -15 show that halves go away
  // from zero; 7.4 → 0, 22.6 → 30, -22.5 → -30 and 44.9 → 45.
  for (const Case& k : {Case{{7.5f, -7.5f}, {15, -15}}, Case{{7.4f, 22.6f}, {0, 30}}, Case{{0, 0}, {0, 0}},
                        Case{{-22.5f, 44.9f}, {-30, 45}}}) {
    EXPECT_EQ(snap_to_grid(k.in), k.out) << k.in.x << " " << k.in.y;
  }
}

// --- pass replacements ----------------------------------------------------------------

TEST(DisplayReplacements, PinDragRoutesWithAndWithoutATarget) {
  Session s;
  Drawing d = s.drawing();
  const auto r1 = *d.find_wire(RouteId{1});
  const auto r2 = *d.find_wire(RouteId{2});
  const auto g1 = d.route_geometry(RouteId{1});
  const auto g2 = d.route_geometry(RouteId{2});
  // The expected output is built by calling render_route directly with the normal mode and all
  // labels, and it is compared with the pass under test.
  const render::RouteMode plain = render::route_mode::Normal{};
  const render::LabelFilter all = render::label_filter::All{};

  // Without a target the route ending at p1 goes, and r1 crosses nothing.
  const auto alone = s.captured([&](const model::Style& st) {
    render::render_route(st, r1, *g1, {}, plain, all);
  });
  EXPECT_EQ(s.captured([&](const model::Style& st) { draw_pin_drag_routes(d, st, PinId{1}, false); }), alone);

  // With one, both routes with their crossings of each other.
  const std::vector<RouteId> both{RouteId{1}, RouteId{2}};
  const drawing::Hops hops = d.hops(both);
  // At least one hop list must be non-empty. Otherwise the comparison below could not tell hopped
  // output from unhopped output.
  ASSERT_FALSE(hops.of(RouteId{1}).empty() && hops.of(RouteId{2}).empty());
  // With a target, both routes are drawn in ascending id order, each with its hops against the
  // other.
  const auto crossing = s.captured([&](const model::Style& st) {
    render::render_route(st, r1, *g1, hops.of(RouteId{1}), plain, all);
    render::render_route(st, r2, *g2, hops.of(RouteId{2}), plain, all);
  });
  EXPECT_EQ(s.captured([&](const model::Style& st) { draw_pin_drag_routes(d, st, PinId{1}, true); }), crossing);
  // A pin no route ends at keeps every route either way.
  EXPECT_EQ(s.captured([&](const model::Style& st) { draw_pin_drag_routes(d, st, PinId{9}, false); }), crossing);
}

TEST(DisplayReplacements, PinDragRoutesIgnoreTheEmphasisedRoute) {
  // Installed as the routes pass, the replacement keeps r1's label although
  // r1 is emphasised with no labels.
  Session s;
  Drawing d = s.drawing();
  // Paints the whole set of passes with r1 emphasised and showing no labels. With replaced set,
  // the routes pass is swapped for the pin-drag routes before emphasis is set.
  auto painted = [&](bool replaced) {
    return s.captured([&](const model::Style& st) {
      auto passes = widget::DrawingPasses(d);
      if (replaced) {
        passes = std::move(passes).routes([&d](const model::Style& inner) { draw_pin_drag_routes(d, inner, PinId{1}, true); });
      }
      passes.emphasised_route = widget::EmphasisedRoute{RouteId{1}, render::label_filter::NoLabels{}};
      std::move(passes).draw(st);
    });
  };
  // Counts "wire one" whether it is painted as plain text or as rotated text, since the label may
  // be painted either way.
  auto labels_of = [](const std::vector<call_log::Call>& calls) {
    int n = 0;
    for (const auto& c : calls) {
      if (const auto* t = std::get_if<call_log::TextCall>(&c); t && t->text == "wire one") ++n;
      if (const auto* t = std::get_if<call_log::RotatedCall>(&c); t && t->text == "wire one") ++n;
    }
    return n;
  };
  // Without the replacement, the emphasis suppresses r1's label. With the replacement, the label
  // is painted exactly once.
  EXPECT_EQ(labels_of(painted(false)), 0);
  EXPECT_EQ(labels_of(painted(true)), 1);
}

TEST(DisplayReplacements, BlockBodiesAndPinsBesideMovedOnes) {
  Session s;
  Drawing d = s.drawing();
  const present::ShapeAccents accents = d.shape_accents();
  const auto b1 = *d.shape(block_id(1));
  const auto b2 = *d.shape(block_id(2));
  // The block bodies pass must equal each block's render_ng with normal mode, b1 then b2.
  EXPECT_EQ(s.captured([&](const model::Style& st) { draw_block_bodies(d, st); }), s.captured([&](const model::Style& st) {
    render::render_ng(b1, accents, model::render_mode::Normal{}, st);
    render::render_ng(b2, accents, model::render_mode::Normal{}, st);
  }));

  // b1 holds the moved p1: its pins one by one, p1 at half opacity; b2 as
  // usual.
  const Pin& p1 = *d.pin_on_shape(PinId{1})->second;
  const Pin& p2 = *d.pin_on_shape(PinId{2})->second;
  const geom::Rect r1 = b1.gui_rect();
  const std::vector<PinId> moved{PinId{1}};
  EXPECT_EQ(s.captured([&](const model::Style& st) { draw_pins_beside_moved(d, st, moved); }),
            s.captured([&](const model::Style& st) {
              render::draw_pin(r1, p1, 0.0f, std::nullopt, accents.pin(PinId{1}), model::faded(st));
              render::draw_pin(r1, p2, 0.0f, std::nullopt, accents.pin(PinId{2}), st);
              render::render_pins_ng(b2, accents, model::render_mode::Normal{}, st);
            }));
  // Nothing moved: every block as usual.
  EXPECT_EQ(s.captured([&](const model::Style& st) { draw_pins_beside_moved(d, st, {}); }),
            s.captured([&](const model::Style& st) {
              render::render_pins_ng(b1, accents, model::render_mode::Normal{}, st);
              render::render_pins_ng(b2, accents, model::render_mode::Normal{}, st);
            }));
}

// --- overlays ---------------------------------------------------------------------------

TEST(DisplayOverlays, RefusedPinMovesStillShowThePinsAtTheirTargets) {
  Session s;
  Drawing d = s.drawing();
  const present::ShapeAccents accents = d.shape_accents();
  const Pin& p1 = *d.pin_on_shape(PinId{1})->second;
  const Pin& p2 = *d.pin_on_shape(PinId{2})->second;
  const geom::Rect rect = d.shape(block_id(1))->gui_rect();
  // p1 to slot 1 on the east side, p2 to slot 0 on the west; p7 is nowhere.
  const std::vector<widget::PinDragRequest> moves{
      {PinId{1}, 1, PinSide::East}, {PinId{2}, 0, PinSide::West}, {PinId{7}, 0, PinSide::West}};

  // The expected pins are drawn at their target sides against b1's rectangle. p7 is not in the
  // scope and contributes nothing.
  const auto pins = s.captured([&](const model::Style& st) {
    render::draw_pin(rect, p1, 45.0f, PinSide::East, accents.pin(PinId{1}), st);
    render::draw_pin(rect, p2, -45.0f, PinSide::West, accents.pin(PinId{2}), st);
  });
  // Whether refused or not, the output is the two pins followed by exactly one frame rectangle.
  // Only the frame's ink changes between the two cases.
  for (const bool refused : {false, true}) {
    const auto calls = s.captured([&](const model::Style& st) { draw_pin_moves(d, st, moves, refused); });
    ASSERT_EQ(calls.size(), pins.size() + 1) << refused;
    EXPECT_TRUE(std::equal(pins.begin(), pins.end(), calls.begin())) << refused;

    // Extents are measured on a separate recording renderer, so measuring adds nothing to the
    // calls being checked.
    CallLog measure;
    const model::Style st{s.theme, measure, 1.0f};
    const geom::Rect e1 = render::PinExtent{"a", "", "", rect, 1, true}.bbox(st);
    const geom::Rect e2 = render::PinExtent{"b", "", "t", rect, 0, false}.bbox(st);
    // The frame is the union of both pins' extent boxes, grown by 2 on every side.
    const geom::Rect frame{{std::min(e1.min.x, e2.min.x) - 2, std::min(e1.min.y, e2.min.y) - 2},
                           {std::max(e1.max.x, e2.max.x) + 2, std::max(e1.max.y, e2.max.y) + 2}};
    // A refused move uses the PinStem ink instead of the selection frame ink. The frame is drawn
    // with a transparent fill, a stroke of 1.5 and the value 2.0 passed before the fill.
    const paint::Role role = refused ? paint::Role::PinStem : paint::Role::SelectionFrame;
    const paint::Fill ink = st.color(role);
    EXPECT_EQ(calls.back(), call_log::Call(call_log::RectCall{frame, 2.0f, st.color(paint::Role::Transparent),
                                                              paint::Stroke{1.5f, ink.opacity, ink.base}}))
        << refused;
  }
  // No moved pin in the scope: no frame either.
  const std::vector<widget::PinDragRequest> nowhere{{PinId{7}, 0, PinSide::West}};
  // With only p7 requested there is neither a pin nor a frame, so nothing at all is painted.
  EXPECT_TRUE(s.captured([&](const model::Style& st) { draw_pin_moves(d, st, nowhere, true); }).empty());
}

TEST(DisplayOverlays, GuidesAndTheDraggedLabel) {
  Session s;
  Drawing d = s.drawing();
  const std::vector<widget::GuideSegment> guides{{{0, 0}, {0, 100}}, {{-5, 40}, {80, 40}}};
  // The extra segment is painted after the listed guides, with the same alignment-guide ink and a
  // width of 1.
  const auto calls = s.captured([&](const model::Style& st) { draw_guides(st, guides, widget::GuideSegment{{1, 1}, {2, 2}}); });
  const paint::Fill ink = paint::Theme{}.color(paint::Role::AlignmentGuide);
  const paint::Stroke stroke{1.0f, ink.opacity, ink.base};
  EXPECT_EQ(calls, (std::vector<call_log::Call>{call_log::SegmentCall{{0, 0}, {0, 100}, stroke},
                                                call_log::SegmentCall{{-5, 40}, {80, 40}, stroke},
                                                call_log::SegmentCall{{1, 1}, {2, 2}, stroke}}));

  // r1 runs along y 750: its label at 45 along stands over (45, 750).
  const auto label = s.captured([&](const model::Style& st) { draw_dragged_label(d, st, RouteId{1}, FracVal::from_canvas(45.0)); });
  const auto expected = s.captured([&](const model::Style& st) {
    const Route& r1 = *d.find_wire(RouteId{1})->route;
    render::render_route_label_at(st, r1, {{45, 750}, false},
                                         render::route_text_color(r1, render::route_mode::Highlighted{}));
  });
  EXPECT_EQ(label, expected);
  // The whole output is a single text call carrying r1's name.
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(std::get<call_log::TextCall>(label[0]).text, "wire one");
  // An unknown route paints nothing.
  EXPECT_TRUE(s.captured([&](const model::Style& st) { draw_dragged_label(d, st, RouteId{77}, FracVal::from_canvas(45.0)); }).empty());
  // Once r1's geometry is erased there is no course to place the label on, so again nothing is
  // painted.
  d.presentation().route_geometry.erase(RouteId{1});
  EXPECT_TRUE(s.captured([&](const model::Style& st) { draw_dragged_label(d, st, RouteId{1}, FracVal::from_canvas(45.0)); }).empty());
}

TEST(DisplayOverlays, RouteEditDragShowsCornersLabelsAndTheDraggedHandle) {
  Session s;
  Drawing d = s.drawing();
  const Route& r1 = *d.find_wire(RouteId{1})->route;
  const paint::Fill preview = paint::Theme{}.color(paint::Role::EdgeDragPreview);
  const paint::Fill handle = paint::Theme{}.color(paint::Role::ControlHandleFill);
  // r1 has no stored waypoint: every handle point is a new corner. Its
  // label stands 30 along, at (30, 750).
  auto common = [&](const model::Style& st, std::vector<doc::Waypoint> corners) {
    render::render_waypoint_handles(st, corners);
    render::render_text_anchors(st, std::vector<Pos2>{{30, 750}});
    render::render_route_label_at(st, r1, {{30, 750}, false},
                                         render::route_text_color(r1, render::route_mode::Editing{}));
  };

  // A corner dragged: the handle at the point snapped to the grid.
  const Pos2 corner[] = {{150, 750}};
  // route_edit_session works out what the given points grab on r1. A single point at (150, 750)
  // grabs a corner.
  const auto point_session = widget::route_edit_session(d, RouteId{1}, corner);
  ASSERT_TRUE(point_session);
  const Pos2 dragged[] = {{157, 790}};
  const auto point = s.captured([&](const model::Style& st) {
    // The drag point (157, 790) snaps to grid (10, 53). 157/15 ≈ 10.47 rounds to 10 and 790/15 ≈
    // 52.7 rounds to 53, which is (150, 795) in pixels.
    draw_route_edit(d, st, *point_session, RouteId{1}, dragged, Pos2{157, 790});
  });
  auto expected = s.captured([&](const model::Style& st) {
    common(st, {{{10, 53}, true}});
    // The dragged handle comes last: a circle of radius 4.5 at the snapped point, filled with the
    // waypoint ink and stroked with the handle ink.
    st.renderer.circle({150, 795}, 4.5f, st.color(paint::Role::WaypointFill),
                       paint::Stroke{1.0f, handle.opacity, handle.base});
  });
  EXPECT_EQ(point, expected);

  // An edge dragged: the course, snapped and chamfered, without jumps.
  const Pos2 edge[] = {{90, 750}, {210, 750}};
  // Two points at x 90 and 210 on y 750, which are grid 6 and 14 on row 50, grab the edge between
  // them.
  const auto edge_session = widget::route_edit_session(d, RouteId{1}, edge);
  ASSERT_TRUE(edge_session);
  // Both ends move to y 795, which is grid row 53, so the new corners expected below are (6, 53)
  // and (14, 53).
  const Pos2 moved[] = {{90, 795}, {210, 795}};
  const auto edges = s.captured([&](const model::Style& st) {
    draw_route_edit(d, st, *edge_session, RouteId{1}, moved, std::nullopt);
  });
  expected = s.captured([&](const model::Style& st) { common(st, {{{6, 53}, true}, {{14, 53}, true}}); });
  // After the shared calls comes exactly one line call, drawn with the edge-drag preview ink at
  // width 1.5.
  expected.push_back(
      call_log::LineCall{{{0, 750}, {300, 750}}, paint::Stroke{1.5f, preview.opacity, preview.base}});
  EXPECT_EQ(edges, expected);

  // Nothing for a route out of the scope or without a course.
  EXPECT_TRUE(s.captured([&](const model::Style& st) { draw_route_edit(d, st, *edge_session, RouteId{77}, moved, std::nullopt); })
                  .empty());
  // Erasing r1's geometry leaves no course, so the edit paints nothing.
  d.presentation().route_geometry.erase(RouteId{1});
  EXPECT_TRUE(s.captured([&](const model::Style& st) { draw_route_edit(d, st, *edge_session, RouteId{1}, moved, std::nullopt); })
                  .empty());
}

}  // namespace
}  // namespace tavrendol::editor::widget
