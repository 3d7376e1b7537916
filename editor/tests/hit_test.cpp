// Hit testing of the scope on view: the pointer resolver's order and label
// boxes, and the hit queries on ports, routes, shapes, pins and anchors.
//
// Texts measure with the fake renderer: 0.5 × the font size per byte wide,
// 1.25 × the size high (title 15, block type 12.75, pin 13.5, pin subtitle
// 9, tag 11.25, route 12).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/drawing/drawing.hpp"
#include "editor/tests/call_log.hpp"
#include "editor/tests/records.hpp"
#include "editor/tests/scope_fixture.hpp"
#include "editor/widget/hit_queries.hpp"
#include "editor/widget/hit_resolution.hpp"
#include "editor/widget/spatial.hpp"

namespace tavrendol::editor::widget {
namespace hit_cases {

using doc::BlockId;
using doc::PinId;
using doc::RouteId;
using doc::TextId;
using drawing::Drawing;

using doc::RouteLabel;
using doc::Content;
using doc::FracVal;
using doc::AreaId;
using doc::ImageId;
using doc::RouteLabelId;
using doc::LabelSide;
using doc::PinSide;
using geom::GridPoint;
using geom::Pos2;
using geom::Rect;
using testing::course;
using testing::shared;
using namespace testing::shape_ids;
namespace ht = widget::hit_target;

doc::Block block(GridPoint at, std::uint32_t w, std::uint32_t h, std::string title = "",
            LabelSide side = LabelSide::Top) {
  doc::Block b;
  b.rect = {at, {w, h}};
  b.title.name = std::move(title);
  b.title.side = side;
  return b;
}

doc::Pin port(GridPoint at, PinSide side = PinSide::West) {
  doc::Pin p;
  p.rect = {at, {4, 2}};
  p.slot = {side, 0};
  return p;
}

// The top level of one diagram, in canvas units:
// - b1 [0,120]×[0,90], title "T" in its middle, no type (so "Add type"
//   above its top-left), p1 West slot 0 named "abcdefgh" (row 30, "+tag"
//   left of the stub), p2 East slot 1 named "o" with a hidden tag "x" (row
//   75);
// - area a1 [300,450]×[0,150] titled "Zone" in its middle, and over it b2
//   [330,450]×[30,120] titled "Y" in its middle;
// - b4 [0,90]×[300,390] with an icon at [30,50]×[330,350];
// - images i1 [600,650]×[0,50] and i2 [620,670]×[20,70];
// - ports p5 [0,60]×[600,630] and p6 [30,90]×[600,630];
// - b5 [900,960]×[0,150] (room for slots 0 … 2) with p7 West slot 3 and p8
//   East slot 4; b6 [1050,1110]×[0,150] with p9 West slot 0 and p10 East
//   slot 4;
// - routes r1 and r2 (courses set by the test), r3 "ab" and the unnamed r4,
//   each with one label (x1 at 60 on r3, x2 at 30 on r4).
Content scene() {
  Content c;
  c.blocks.emplace(doc::BlockId{1}, shared(block({0, 0}, 8, 6, "T", LabelSide::Center)));
  c.blocks.emplace(doc::BlockId{2}, shared(block({22, 2}, 8, 6, "Y", LabelSide::Center)));
  doc::Block b4 = block({0, 20}, 6, 6);
  b4.icon.asset.bytes[0] = 1;
  b4.icon.rect = testing::screen_rect(30, 330, 20, 20);
  c.blocks.emplace(doc::BlockId{4}, shared(b4));
  c.blocks.emplace(doc::BlockId{5}, shared(block({60, 0}, 4, 10)));
  c.blocks.emplace(BlockId{6}, shared(block({70, 0}, 4, 10)));

  c.pins.emplace(doc::PinId{1}, shared(testing::pin_of(1, PinSide::West, 0, "abcdefgh")));
  doc::Pin p2 = testing::pin_of(1, PinSide::East, 1, "o");
  p2.tag = "x";
  p2.tag_hidden = true;
  c.pins.emplace(doc::PinId{2}, shared(p2));
  c.pins.emplace(doc::PinId{5}, shared(port({0, 40})));
  c.pins.emplace(doc::PinId{6}, shared(port({2, 40})));
  c.pins.emplace(PinId{7}, shared(testing::pin_of(5, PinSide::West, 3)));
  c.pins.emplace(PinId{8}, shared(testing::pin_of(5, PinSide::East, 4)));
  c.pins.emplace(PinId{9}, shared(testing::pin_of(6, PinSide::West, 0)));
  c.pins.emplace(PinId{10}, shared(testing::pin_of(6, PinSide::East, 4)));

  doc::Area a1;
  a1.rect = {{20, 0}, {10, 10}};
  a1.title.name = "Zone";
  a1.title.side = LabelSide::Center;
  c.areas.emplace(AreaId{1}, shared(a1));
  c.images.emplace(ImageId{1}, shared(testing::image_at(testing::screen_rect(600, 0, 50, 50))));
  c.images.emplace(ImageId{2}, shared(testing::image_at(testing::screen_rect(620, 20, 50, 50))));

  c.routes.emplace(doc::RouteId{1}, shared(testing::route_between(1, 2)));
  c.routes.emplace(doc::RouteId{2}, shared(testing::route_between(1, 2)));
  c.routes.emplace(doc::RouteId{3}, shared(testing::route_between(1, 2, "ab")));
  c.routes.emplace(doc::RouteId{4}, shared(testing::route_between(1, 2)));
  c.route_labels.emplace(RouteLabelId{1}, shared(RouteLabel{RouteId{3}, FracVal::from_canvas(60.0)}));
  c.route_labels.emplace(RouteLabelId{2}, shared(RouteLabel{RouteId{4}, FracVal::from_canvas(30.0)}));
  return c;
}

struct Session : testing::Presented {
  call_log::StyleFixture fixture;

  explicit Session(Content c = scene()) : Presented(doc::Document(std::move(c))) {}

  // The drawing of the top level with the routes' courses fixed: r1 along
  // y 750 and r2 along y 765 (x 0 … 300), r3 along y 900 (x 0 … 300), r4
  // down x 600 (y 900 … 1200).
  drawing::Drawing drawing() {
    drawing::Drawing d = Presented::drawing();
    d.presentation().route_geometry.set(doc::RouteId{1}, course({{0, 50}, {20, 50}}));
    d.presentation().route_geometry.set(doc::RouteId{2}, course({{0, 51}, {20, 51}}));
    d.presentation().route_geometry.set(RouteId{3}, course({{0, 60}, {20, 60}}));
    d.presentation().route_geometry.set(RouteId{4}, course({{40, 60}, {40, 80}}));
    return d;
  }
  const model::Style& style() { return fixture.style; }
};

widget::HitTarget pin_part(widget::PinPartKind kind, std::uint32_t pin, float row, PinSide side) {
  return widget::HitTarget{ht::PinPart{kind, doc::PinId{pin}, row, side}};
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// --- the resolver --------------------------------------------------------------------

TEST(ResolveAtPos, FirstMatchInTheFixedOrder) {
  Session s;
  drawing::Drawing d = s.drawing();
  struct Case {
    const char* name;
    Pos2 at;
    widget::HitTarget expected;
  };
  const std::vector<Case> cases{
      // b1's title box: x 46 … 74, y 33.5 … 56.5; p1's name box grown: x
      // 3.5 … 65.5, y 17.56 … 42.44.
      {"a title over a pin name is the title", {55, 36}, widget::HitTarget{ht::Title{block_id(1)}}},
      {"a pin's name", {20, 30}, pin_part(widget::PinPartKind::Name, 1, 0, PinSide::West)},
      {"the name's slack of 4", {65.5f, 30}, pin_part(widget::PinPartKind::Name, 1, 0, PinSide::West)},
      // "Add type" in the subtitle font one line below: x 3.5 … 47.5, y
      // 35.4 … 54.6 grown.
      {"a pin's type placeholder", {20, 48}, pin_part(widget::PinPartKind::Type, 1, 0, PinSide::West)},
      // "+tag" left of the stub, centred 9.45 above the row.
      {"a pin's tag placeholder", {-20, 20}, pin_part(widget::PinPartKind::Tag, 1, 0, PinSide::West)},
      {"5 below a stub's row", {-10, 35}, pin_part(widget::PinPartKind::Stub, 1, 0, PinSide::West)},
      {"5 above an east stub's row", {130, 70}, pin_part(widget::PinPartKind::Stub, 2, 45, PinSide::East)},
      {"5 below an east stub's row", {130, 80}, pin_part(widget::PinPartKind::Stub, 2, 45, PinSide::East)},
      {"just past a stub's reach, where a hidden tag would be", {130, 69.9f}, widget::HitTarget{ht::Nothing{}}},
      // "Add type" above b1's top-left: x −4 … 65, y −19 … 8.
      {"the type placeholder of an untyped block", {10, 0}, widget::HitTarget{ht::BlockType{doc::BlockId{1}}}},
      {"a block's body", {95, 65}, widget::HitTarget{ht::Shape{block_id(1)}}},
      {"an area's title under a block", {375, 75}, widget::HitTarget{ht::Title{area_id(1)}}},
      {"an area's middle is what lies there", {310, 140}, widget::HitTarget{ht::Nothing{}}},
      {"an area's band", {301, 140}, widget::HitTarget{ht::Shape{area_id(1)}}},
      {"an area's band over a block", {448, 100}, widget::HitTarget{ht::Shape{area_id(1)}}},
      {"an icon over its block", {40, 340}, widget::HitTarget{ht::Shape{icon_id(4)}}},
      {"the block beside its icon", {10, 380}, widget::HitTarget{ht::Shape{block_id(4)}}},
      {"overlapping images: the higher id", {630, 30}, widget::HitTarget{ht::Shape{image_id(2)}}},
      {"an image alone", {605, 5}, widget::HitTarget{ht::Shape{image_id(1)}}},
      {"a port away from its labels", {86, 628}, widget::HitTarget{ht::Port{doc::PinId{6}}}},
      {"equal route distances: the earlier", {150, 757.5f}, widget::HitTarget{ht::Route{doc::RouteId{1}}}},
      {"nearer the later route", {150, 760}, widget::HitTarget{ht::Route{RouteId{2}}}},
      {"a horizontal label box", {60, 890}, widget::HitTarget{ht::RouteLabel{RouteId{3}, RouteLabelId{1}}}},
      {"the course beside it", {80, 895}, widget::HitTarget{ht::Route{RouteId{3}}}},
      {"a vertical label box", {612, 960}, widget::HitTarget{ht::RouteLabel{RouteId{4}, RouteLabelId{2}}}},
      {"empty canvas", {500, 500}, widget::HitTarget{ht::Nothing{}}},
      {"not a number", {NaN, 30}, widget::HitTarget{ht::Nothing{}}},
      {"far away", {1e30f, -1e30f}, widget::HitTarget{ht::Nothing{}}},
      {"infinitely far", {std::numeric_limits<float>::infinity(), 0}, widget::HitTarget{ht::Nothing{}}},
  };
  for (const Case& k : cases) {
    const HitTarget got = resolve_at_pos(d, s.style(), k.at);
    EXPECT_EQ(got, k.expected) << k.name << ": got " << debug_string(got) << ", expected "
                               << debug_string(k.expected);
  }
}

TEST(ResolveAtPos, TitleBoxesKeepFourOfSlackAndIgnoreTheHiddenFlag) {
  // b1's title "T" measures 7.5: its box is 20 wide from x 50, 15 high from
  // y 37.5.
  Content c = scene();
  doc::Block b1 = *c.blocks.find(BlockId{1})->second;
  hit_cases::Session visible(c);
  b1.title.hidden = true;
  b1.type_label.hidden = true;
  c.blocks.insert_or_assign(doc::BlockId{1}, shared(b1));
  Session hidden(c);
  for (Session* s : {&visible, &hidden}) {
    Drawing d = s->drawing();
    struct Case {
      Pos2 at;
      bool hits;
    };
    for (const Case k : {Case{{46, 45}, true}, Case{{45.99f, 45}, false}, Case{{74, 45}, true},
                         Case{{74.01f, 45}, false}, Case{{60, 33.5f}, true}, Case{{60, 56.5f}, true},
                         Case{{60, 56.6f}, false}}) {
      EXPECT_EQ(title_at_pos(d, s->style(), k.at).has_value(), k.hits) << k.at.x << " " << k.at.y;
    }
    EXPECT_EQ(resolve_at_pos(d, s->style(), {10, 0}), widget::HitTarget{ht::BlockType{BlockId{1}}});
  }
}

TEST(ResolveAtPos, LabelsMeasuredInTheirFontsAndPlaceholders) {
  Session s;
  Drawing d = s.drawing();
  s.fixture.renderer.measured.clear();
  // Only b1 and its pins lie near (10, 0); "Add type" is the placeholder of
  // its empty type label.
  EXPECT_EQ(resolve_at_pos(d, s.style(), {10, 0}), widget::HitTarget{ht::BlockType{BlockId{1}}});
  const auto& measured = s.fixture.renderer.measured;
  EXPECT_NE(std::find(measured.begin(), measured.end(), "T"), measured.end());
  EXPECT_NE(std::find(measured.begin(), measured.end(), "Add type"), measured.end());
  // A stored type label is measured as it is and clamped into the block.
  Content c = scene();
  doc::Block b1 = *c.blocks.find(BlockId{1})->second;
  b1.type_label.name = "Adder";
  b1.type_label.offset = FracVal::from_canvas(500.0);
  c.blocks.insert_or_assign(BlockId{1}, shared(b1));
  Session typed(c);
  Drawing t = typed.drawing();
  // "Adder" is 31.875 wide; the offset is clamped to 120 − 31.875, so the
  // box runs from 88.125 − 4 to 88.125 + 41.875 + 4.
  EXPECT_EQ(resolve_at_pos(t, typed.style(), {85, 0}), widget::HitTarget{ht::BlockType{BlockId{1}}});
  EXPECT_EQ(resolve_at_pos(t, typed.style(), {10, -10}), widget::HitTarget{ht::Nothing{}});
}

TEST(ResolveAtPos, PinPartTestsOnTheirOwn) {
  Session s;
  Drawing d = s.drawing();
  const PinPartHit p1{PinId{1}, 0, PinSide::West};
  EXPECT_EQ(pin_part_at_pos(d, s.style(), {20, 30}, PinLabel::Name), p1);
  EXPECT_EQ(pin_part_at_pos(d, s.style(), {20, 30}, PinLabel::Tag), std::nullopt);
  EXPECT_EQ(pin_part_at_pos(d, s.style(), {-20, 20}, PinLabel::Tag), p1);
  // p2's tag "x" is hidden: it has no box, not even the placeholder's.
  EXPECT_EQ(pin_part_at_pos(d, s.style(), {126, 65.5f}, PinLabel::Tag), std::nullopt);
  EXPECT_EQ(pin_stub_at_pos(d, {-15, 25}), p1);
  EXPECT_EQ(pin_stub_at_pos(d, {-15.01f, 30}), std::nullopt);
  EXPECT_EQ(pin_stub_at_pos(d, {NaN, NaN}), std::nullopt);
  // A port's tag and stub lie on the side its flip flag faces: p6 faces
  // right, its stub at x 90 … 105 on its middle row.
  EXPECT_EQ(pin_stub_at_pos(d, {100, 615}), (PinPartHit{PinId{6}, 0, PinSide::West}));
}

// The scene with pins whose parts reach far from their shapes, right of
// everything else (canvas units):
// - b7 [1500,1560]×[0,60] (room for slot 0 only): p11 West slot 0 named
//   "abcdefghijklmnop" with the tag "abcdefgh"; p12 East slot 0 typed
//   "abcdefghijkl" with the tag "abcdefghijkl"; p13 West slot 3 (line 165,
//   below the block) named "n" with the tag "t";
// - b8 [1750,1810]×[0,150] titled "Q": p14 East slot 4 (line 210) with the
//   tag placeholder;
// - ports p15 [1500,1560]×[300,330] facing right and p16 [1500,1560]×
//   [450,480] facing left, each named "abcdefghijklmnop", typed "abcdefgh"
//   and tagged "abcdefgh".
Content far_reaching_pins() {
  Content c = scene();
  c.blocks.emplace(BlockId{7}, shared(block({100, 0}, 4, 4)));
  c.blocks.emplace(BlockId{8}, shared(block({116, 0}, 4, 10, "Q")));
  auto pin = [&c](std::uint32_t id, doc::Pin p, std::string tag, std::string type = "") {
    p.tag = std::move(tag);
    p.type_name = std::move(type);
    c.pins.emplace(PinId{id}, shared(std::move(p)));
  };
  pin(11, testing::pin_of(7, PinSide::West, 0, "abcdefghijklmnop"), "abcdefgh");
  pin(12, testing::pin_of(7, PinSide::East, 0), "abcdefghijkl", "abcdefghijkl");
  pin(13, testing::pin_of(7, PinSide::West, 3, "n"), "t");
  pin(14, testing::pin_of(8, PinSide::East, 4), "");
  doc::Pin right = port({100, 20});
  right.name = "abcdefghijklmnop";
  pin(15, right, "abcdefgh", "abcdefgh");
  doc::Pin left = port({100, 30});
  left.name = "abcdefghijklmnop";
  left.flip_lr = true;
  pin(16, left, "abcdefgh", "abcdefgh");
  return c;
}

TEST(ResolveAtPos, TheSpatialIndexFindsWhatTheWholeScopeDoes) {
  // Every point of a fine grid over the scene resolves alike through the
  // index and through every shape and route of the scope: the far ends of
  // long tags and labels on either side of blocks and ports, and the pins
  // that stand below blocks too short for them, included.
  Session s(far_reaching_pins());
  widget::SpatialIndex index;
  std::vector<HitTarget> plain;
  std::vector<Pos2> points;
  for (float y = -45.0f; y < 1250.0f; y += 6.5f) {
    for (float x = -45.0f; x < 1200.0f; x += 6.5f) points.push_back({x, y});
  }
  for (float y = -60.0f; y < 600.0f; y += 6.5f) {
    for (float x = 1250.0f; x < 2000.0f; x += 6.5f) points.push_back({x, y});
  }
  {
    Drawing d = s.drawing();
    index = widget::SpatialIndex::from_drawing(d);
    for (Pos2 p : points) plain.push_back(resolve_at_pos(d, s.style(), p));
  }
  Drawing d = Drawing::make_indexed(s.head, s.index, s.path, index, s.presentation, s.gesture);
  std::size_t found = 0;
  std::set<std::uint32_t> pins;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const HitTarget got = resolve_at_pos(d, s.style(), points[i]);
    EXPECT_EQ(got, plain[i]) << points[i].x << " " << points[i].y << ": " << debug_string(got) << " against "
                             << debug_string(plain[i]);
    found += !std::holds_alternative<ht::Nothing>(got.value);
    if (const auto* part = std::get_if<ht::PinPart>(&plain[i].value)) pins.insert(part->pin.value);
  }
  EXPECT_GT(found, points.size() / 20);
  // Every far-reaching pin was found somewhere, not only its shape.
  for (std::uint32_t pin : {7u, 8u, 10u, 11u, 12u, 13u, 14u, 15u, 16u}) EXPECT_EQ(pins.count(pin), 1u) << pin;
}

// --- the hit queries -------------------------------------------------------------------

TEST(HitQueries, TheSpatialIndexFindsTheAnchorsPortsAndIconsTheWholeScopeDoes) {
  // At every point of a fine grid over the scene, through the index: the
  // anchors within reach are all among the near ones, in the order of the
  // whole list, so the nearest is the same one; ports and icons are found
  // alike, overlapping ports and pins below blocks too short for them
  // included.
  Session s(far_reaching_pins());
  widget::SpatialIndex index;
  std::vector<AnchorTarget> all;
  std::vector<Pos2> points;
  for (float y = -60.0f; y < 700.0f; y += 4.5f) {
    for (float x = -60.0f; x < 1900.0f; x += 4.5f) points.push_back({x, y});
  }
  points.push_back({NaN, 30.0f});
  std::vector<std::optional<PinId>> ports;
  std::vector<std::optional<BlockId>> icons;
  {
    Drawing d = s.drawing();
    index = widget::SpatialIndex::from_drawing(d);
    all = anchor_targets(d);
    for (Pos2 p : points) {
      ports.push_back(port_at_pos(d, p));
      icons.push_back(icon_at_pos(d, p));
    }
  }
  Drawing d = Drawing::make_indexed(s.head, s.index, s.path, index, s.presentation, s.gesture);
  const auto distance = [](Pos2 a, Pos2 b) { return std::hypot(a.x - b.x, a.y - b.y); };
  std::size_t within = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Pos2 p = points[i];
    for (float reach : {13.5f, 45.0f}) {
      const std::vector<AnchorTarget> near = anchor_targets_near(d, p, reach);
      // The near list keeps the whole list's order.
      auto from = all.begin();
      for (const AnchorTarget& t : near) {
        from = std::find(from, all.end(), t);
        ASSERT_NE(from, all.end()) << p.x << " " << p.y << ": pin " << t.pin.value << " out of order";
      }
      for (const AnchorTarget& t : all) {
        if (!(distance(t.anchor, p) < reach)) continue;
        ++within;
        EXPECT_NE(std::find(near.begin(), near.end(), t), near.end())
            << p.x << " " << p.y << ": pin " << t.pin.value << " within " << reach << " missed";
      }
    }
    EXPECT_EQ(port_at_pos(d, p), ports[i]) << p.x << " " << p.y;
    EXPECT_EQ(icon_at_pos(d, p), icons[i]) << p.x << " " << p.y;
  }
  EXPECT_GT(within, 1000u);
  EXPECT_GT(std::count(ports.begin(), ports.end(), std::optional(PinId{6})), 0);
  EXPECT_GT(std::count(icons.begin(), icons.end(), std::optional(BlockId{4})), 0);
}

TEST(HitQueries, PortsAndShapesLastWins) {
  Session s;
  Drawing d = s.drawing();
  EXPECT_EQ(port_at_pos(d, {45, 615}), PinId{6});
  EXPECT_EQ(port_at_pos(d, {10, 615}), PinId{5});
  EXPECT_EQ(port_at_pos(d, {10, 631}), std::nullopt);
  EXPECT_EQ(icon_at_pos(d, {50, 350}), BlockId{4});
  EXPECT_EQ(icon_at_pos(d, {51, 350}), std::nullopt);
  EXPECT_EQ(area_at_pos(d, {296.25f, 75}), AreaId{1});
  EXPECT_EQ(area_at_pos(d, {296.2f, 75}), std::nullopt);
  EXPECT_EQ(area_at_pos(d, {375 + 11.9f, 75}), AreaId{1});
  EXPECT_EQ(shape_at_pos(d, {620, 20}), image_id(2));
  EXPECT_EQ(shape_at_pos(d, {60, 45}), block_id(1));
  EXPECT_EQ(shape_at_pos(d, {NaN, 45}), std::nullopt);
}

TEST(HitQueries, AnchorsFollowThePinAnchorRule) {
  Session s;
  Drawing d = s.drawing();
  struct Case {
    const char* name;
    std::uint32_t pin;
    std::optional<Pos2> anchor;
  };
  const std::vector<Case> cases{
      {"a west pin", 1, Pos2{-15, 30}},
      {"an east pin", 2, Pos2{135, 75}},
      // b5 holds slots 0 … 2: shift min(3, 4 − 2) = 2.
      {"slot 3 of a block too short for slot 4", 7, Pos2{885, 75}},
      {"slot 4 of that block", 8, Pos2{975, 120}},
      // b6's lowest pin is at slot 0: nothing moves.
      {"slot 0 holds the rows", 9, Pos2{1035, 30}},
      {"slot 4 beside slot 0", 10, Pos2{1125, 210}},
      {"a port facing right", 5, Pos2{75, 615}},
      {"a pin that does not exist", 42, std::nullopt},
  };
  for (const Case& k : cases) EXPECT_EQ(anchor(d, PinId{k.pin}), k.anchor) << k.name;

  // The same anchors, listed for every pin: blocks, then ports.
  const std::vector<AnchorTarget> targets = anchor_targets(d);
  const std::vector<AnchorTarget> expected{
      {PinId{1}, {-15, 30}},   {PinId{2}, {135, 75}},   {PinId{7}, {885, 75}}, {PinId{8}, {975, 120}},
      {PinId{9}, {1035, 30}}, {PinId{10}, {1125, 210}}, {PinId{5}, {75, 615}}, {PinId{6}, {105, 615}},
  };
  EXPECT_EQ(targets, expected);
}

TEST(HitQueries, AnAnchorSeenFromInsideItsBlock) {
  // Inside b1 its pins are ports; a top-level pin has no shape there.
  Content c = scene();
  doc::Pin p1 = *c.pins.find(PinId{1})->second;
  p1.rect = {{2, 2}, {4, 2}};
  p1.flip_lr = true;  // West and flipped: faces left
  c.pins.insert_or_assign(PinId{1}, shared(p1));
  Session s(c);
  s.path = {BlockId{1}};
  Drawing d = Drawing::make(s.head, s.index, s.path, s.presentation, s.gesture);
  EXPECT_EQ(anchor(d, PinId{1}), (Pos2{15, 45}));
  EXPECT_EQ(anchor(d, PinId{5}), std::nullopt);
  EXPECT_EQ(anchor(d, PinId{7}), std::nullopt);
  EXPECT_EQ(port_at_pos(d, {40, 40}), PinId{1});
}

TEST(HitQueries, AnchorAtPosReachesAroundTheStub) {
  Session s;
  Drawing d = s.drawing();
  struct Case {
    Pos2 at;
    std::optional<PinId> pin;
  };
  for (const Case& k : {
           Case{{135, 75}, PinId{2}},
           Case{{148.4f, 75}, PinId{2}},       // 13.4 from the anchor
           Case{{148.5f, 93.5f}, PinId{2}},    // the grown stub box's corner
           Case{{148.6f, 75}, std::nullopt},   // past it
           Case{{130, 93.6f}, std::nullopt},
           Case{{-20, 30}, PinId{1}},
           // b5's pins are found at their unshifted rows as well as at their
           // anchors.
           Case{{880, 165}, PinId{7}},
           Case{{880, 75}, PinId{7}},
           Case{{NaN, 75}, std::nullopt},
       }) {
    EXPECT_EQ(anchor_at_pos(d, k.at), k.pin) << k.at.x << " " << k.at.y;
  }
}

TEST(HitQueries, TitleAnchorsAreasFirst) {
  Session s;
  Drawing d = s.drawing();
  // b2's title anchor (390, 75) and a1's (375, 75) are both within 12 of
  // (381, 75): the area comes first.
  EXPECT_EQ(title_anchor_at_pos(d, {381, 75}), area_id(1));
  EXPECT_EQ(title_anchor_at_pos(d, {401, 75}), block_id(2));
  EXPECT_EQ(title_anchor_at_pos(d, {72, 45}), std::nullopt);
  EXPECT_EQ(title_anchor_at_pos(d, {71.9f, 45}), block_id(1));
}

TEST(HitQueries, PinsInRectListsBlockStubsOnly) {
  Session s;
  Drawing d = s.drawing();
  struct Case {
    const char* name;
    Rect band;
    std::vector<PinId> pins;
  };
  const std::vector<Case> cases{
      {"touching a stub's corner", {{-30, 35}, {-15, 50}}, {PinId{1}}},
      {"corners given the other way", {{-15, 50}, {-30, 35}}, {PinId{1}}},
      {"just off it", {{-30, 35.1f}, {-15, 50}}, {}},
      {"over the ports", {{0, 590}, {120, 640}}, {}},
      {"over b1 and b5", {{-20, 0}, {1000, 220}}, {PinId{1}, PinId{2}, PinId{7}, PinId{8}}},
      // The row is the stored one: b5's slot 3 is at y 165, not at its
      // shifted anchor.
      {"b5's slot 3 row", {{880, 160}, {890, 170}}, {PinId{7}}},
  };
  for (const Case& k : cases) EXPECT_EQ(pins_in_rect(d, k.band), k.pins) << k.name;
}

}  // namespace
}  // namespace tavrendol::editor::widget
