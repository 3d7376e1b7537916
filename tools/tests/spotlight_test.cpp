/*
 * Covers the spotlight that rings what an undo or redo step touched. `worked` compares the
 * document before and after the step and unites the grid regions of the touched records that lie
 * in the step's scope into one lit region; with no region the spotlighter is off. `strength` maps
 * the time since the spotlight started to full, fading or off. `ring` then paints one rectangle at
 * that strength in the shown scope, asks the recording for the next repaint that changes the
 * picture, and switches itself off once the fade has run out.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "doc/block_model.hpp"
#include "doc/document.hpp"
#include "doc/tests/records_fixture.hpp"
#include "editor/tests/records.hpp"
#include "paint/record.hpp"
#include "paint/tests/fake_layout.hpp"
#include "paint/theme.hpp"
#include "tools/spotlight.hpp"

namespace tavrendol::tools {
namespace spotlight_cases {

using namespace std::chrono_literals;
using namespace doc::testing;
using editor::present::Presentation;
using editor::testing::block_at;
using editor::testing::grid_rect;
using editor::testing::pin_on;
using editor::testing::px;
using geom::GridRect;
using store::worked::Worked;

Block block_in(BlockId parent, GridRect rect) {
  Block b = block_at(rect);
  b.parent = parent;
  return b;
}

// Before the step: block b1 at (10, 10) 6 × 4 holding block b2 at (0, 0)
// 4 × 4; pin p1 on b1's east side, slot 1; a route r1 from p1 to p2 (p2 on
// b3, which is gone in both documents) with no waypoints; a text t1 at
// (2, 30); an area a1; an image i1 inside b1. After the step b1 moved to
// (40, 40) and the text is gone.
struct Documents {
  // The two documents share every record but b1, which moved, and t1, which only the before
  // document holds.
  Document before;
  Document after;
  Presentation presentation;

  Documents() {
    Content c;
    c.blocks.emplace(BlockId{1}, shared(block_at(grid_rect(10, 10, 6, 4))));
    c.blocks.emplace(BlockId{2}, shared(block_in(BlockId{1}, grid_rect(0, 0, 4, 4))));
    Pin p1 = pin_on(doc::PinSide::East, 1);
    p1.owner = BlockId{1};
    c.pins.emplace(PinId{1}, shared(p1));
    Pin p2 = pin_on(doc::PinSide::West, 0);
    p2.owner = BlockId{3};
    p2.rect = grid_rect(20, 20, 3, 5);
    c.pins.emplace(PinId{2}, shared(p2));
    Route r1;
    r1.from = PinId{1};
    r1.to = PinId{2};
    c.routes.emplace(RouteId{1}, shared(r1));
    // A label on r1 at its default position.
    c.route_labels.emplace(RouteLabelId{1}, shared(RouteLabel{RouteId{1}, {}}));
    Text t1;
    t1.pos = {2, 30};
    c.texts.emplace(TextId{1}, shared(t1));
    Area a1;
    a1.rect = grid_rect(-5, -5, 2, 2);
    c.areas.emplace(AreaId{1}, shared(a1));
    Image i1;
    i1.owner = BlockId{1};
    i1.rect = {{px(16), px(29)}, {px(14), px(2)}};  // 16..30 × 29..31
    c.images.emplace(ImageId{1}, shared(i1));
    // Built before the edits below, because the same content is then changed to build the after
    // document.
    before = Document(c);
    c.blocks.insert_or_assign(BlockId{1}, shared(block_at(grid_rect(40, 40, 6, 4))));
    c.texts.erase(TextId{1});
    after = Document(c);
  }

  // A step that touched these records; the default scope is the top level.
  Spotlighter spot(std::vector<doc::EntityRef> touched, BlockId scope = BlockId{}) const {
    return worked(before, after, presentation, Worked{std::move(touched), scope});
  }
};

// The lit region, or none when the spotlighter is off.
std::optional<GridRect> region(const Spotlighter& s) {
  if (!s.lit) return std::nullopt;
  return s.lit->region;
}

TEST(SpotlightWorked, RegionOfEachTouchedEntity) {
  const Documents d;
  struct Case {
    std::string name;
    std::vector<doc::EntityRef> touched;
    std::optional<GridRect> region;
    BlockId scope{};
  };
  // The image case traced at 15 pixels a cell: 16 and 29 round down to cells 1 and 1, 30 and 31
  // round up to cells 2 and 3. In the last case the document ref and the missing b9 add nothing,
  // leaving a1 at (-5, -5) and t1, found in the before document, at (2, 30).
  const Case cases[] = {
      {"the document and an asset have none", {doc::DocumentRef{}, doc::AssetHash{}}, std::nullopt},
      {"a moved block rings where it was", {BlockId{1}}, grid_rect(10, 10, 6, 4)},
      // East edge x = 10 + 6, row 3 × 1 + 2 below the top.
      {"a pin at its anchor on its owner", {PinId{1}}, grid_rect(16, 15, 0, 0)},
      {"a pin whose owner is gone rings its rectangle's centre", {PinId{2}}, grid_rect(21, 22, 0, 0)},
      {"a route from its pins' anchors", {RouteId{1}}, GridRect::from_two_pos(16, 15, 21, 22)},
      {"a route label from its route", {RouteLabelId{1}}, GridRect::from_two_pos(16, 15, 21, 22)},
      {"a text deleted by the step at its position", {TextId{1}}, grid_rect(2, 30, 0, 0)},
      {"an area", {AreaId{1}}, grid_rect(-5, -5, 2, 2)},
      {"an image rounded outward to the grid", {ImageId{1}}, GridRect::from_two_pos(1, 1, 2, 3), BlockId{1}},
      {"missing records have none", {BlockId{9}, PinId{9}, RouteId{9}, RouteLabelId{9}}, std::nullopt},
      {"several widen the region", {doc::DocumentRef{}, AreaId{1}, TextId{1}, BlockId{9}},
       GridRect::from_two_pos(-5, -5, 2, 30)},
  };
  for (const Case& k : cases) {
    const Spotlighter s = d.spot(k.touched, k.scope);
    EXPECT_EQ(region(s), k.region) << k.name;
    EXPECT_EQ(s.is_on(), k.region.has_value()) << k.name;
    if (s.lit) {
      // A top-level scope is stored as no scope, and a fresh spotlight starts at time zero.
      EXPECT_EQ(s.lit->scope, k.scope.is_none() ? std::nullopt : std::optional{k.scope}) << k.name;
      EXPECT_EQ(s.lit->start, Duration{0}) << k.name;
    }
  }
}

TEST(SpotlightWorked, RingsOnlyWhatLiesInTheRecordsScope) {
  const Documents d;
  // b2 and i1 lie inside b1; b1 and a1 at the top level.
  const std::vector<doc::EntityRef> touched{BlockId{1}, BlockId{2}, AreaId{1}, ImageId{1}};
  Spotlighter top = d.spot(touched);
  // At the top level only b1 (10..16 × 10..14) and a1 (from -5, -5) count; b2 and i1 belong to b1.
  EXPECT_EQ(region(top), GridRect::from_two_pos(-5, -5, 16, 14));
  Spotlighter inside = d.spot(touched, BlockId{1});
  // Inside b1, b2 gives 0..4 × 0..4, and the image's cells 1..2 × 1..3 already lie within it.
  EXPECT_EQ(region(inside), GridRect::from_two_pos(0, 0, 4, 4));
  ASSERT_TRUE(inside.lit);
  EXPECT_EQ(inside.lit->scope, BlockId{1});
  // b2 alone is not at the top level, so the spotlight stays off.
  EXPECT_EQ(region(d.spot({BlockId{2}})), std::nullopt) << "nothing in the scope: off";
}

TEST(SpotlightRouteRegion, CourseThenPinsThenWaypoints) {
  Documents d;
  // A presented course wins over everything the records say.
  editor::model::RouteGeometry course;
  course.start = {3, 3};
  course.edges.push({{3, 3}, {8, 3}});
  course.edges.push({{8, 3}, {8, -1}});
  d.presentation.route_geometry.set(RouteId{1}, course);
  // The course passes (3, 3), (8, 3) and (8, -1), so its box is 3..8 by -1..3.
  EXPECT_EQ(route_region(d.before, d.after, d.presentation, RouteId{1}), GridRect::from_two_pos(3, -1, 8, 3));

  // No course, no pins found: the waypoints alone, or nothing.
  Content c;
  Route r;
  r.from = PinId{7};
  r.to = PinId{8};
  c.routes.emplace(RouteId{2}, shared(r));
  // The route is reused: r2 has no waypoints, r3 gets two, and the pins p7 and p8 exist in
  // neither.
  r.waypoints = {{{4, 9}, false}, {{-2, 5}, true}};
  c.routes.emplace(RouteId{3}, shared(r));
  const Document document(c);
  const Presentation none;
  EXPECT_EQ(route_region(document, document, none, RouteId{2}), std::nullopt);
  EXPECT_EQ(route_region(document, document, none, RouteId{3}), GridRect::from_two_pos(-2, 5, 4, 9));
  // A route that does not exist has no region.
  EXPECT_EQ(route_region(document, document, none, RouteId{4}), std::nullopt);
}

TEST(SpotlightStrength, FullForASecondThenFading) {
  struct Case {
    Duration elapsed;
    Strength expected;
  };
  const Case cases[] = {
      {0ms, {true, 1.0f}},     {500ms, {true, 1.0f}},  {1000ms, {true, 1.0f}},
      {1250ms, {true, 0.5f}},  {1500ms, {false, 0.0f}}, {3600s, {false, 0.0f}},
  };
  // Full up to one second, then a fade reaching zero at 1.5 seconds, where the spotlight is off:
  // 1250 ms gives 0.5.
  for (const Case& k : cases) EXPECT_EQ(strength(k.elapsed), k.expected) << k.elapsed.count();
}

// A recording whose clock reads now, with the default theme to resolve the ring's colour.
struct Frame {
  paint::testing::FakeLayout layout;
  paint::Theme theme;
  paint::Recording recording;

  explicit Frame(Duration now)
      : recording(layout, paint::Vantage{}, geom::Pos2{}, paint::default_palette(),
                  paint::Tick{now, std::nullopt}, std::make_shared<paint::Cell<paint::Easing>>(),
                  std::nullopt) {}

  FrameStyle style(float opacity = 1.0f) { return FrameStyle{theme, recording, opacity}; }
};

Spotlighter lit_at(Duration start, std::optional<BlockId> scope = std::nullopt) {
  // A spotlight on grid cells (1, 2) 3 × 4, started at start.
  return Spotlighter{Lit{scope, grid_rect(1, 2, 3, 4), start}};
}

TEST(SpotlightRing, DrawsAndAsksForTheNextFrameThatMatters) {
  struct Case {
    Duration now;
    std::optional<Duration> repaint;
    std::optional<float> strength;  // none: nothing drawn
    bool stays_on;
  };
  const Case cases[] = {
      {10s + 500ms, 500ms, 1.0f, true},  {11s, 0ms, 1.0f, true},          {11s + 250ms, 0ms, 0.5f, true},
      {11s + 500ms, std::nullopt, std::nullopt, false},
      {9s, 1s, 1.0f, true},  // a clock behind the start counts as no time
  };
  for (const Case& k : cases) {
    Frame f(k.now);
    Spotlighter s = lit_at(10s);
    s.ring(std::nullopt, f.style(0.5f));
    const std::string name = std::to_string(k.now.count());
    // Before the fade it asks to be repainted when the fade begins (10.5 s asks 500 ms, 9 s counts
    // as the start and asks 1 s); during the fade it asks for every frame; once off it asks for
    // nothing.
    EXPECT_EQ(f.recording.repaint(), k.repaint) << name;
    EXPECT_EQ(s.is_on(), k.stays_on) << name;
    if (!k.strength) {
      EXPECT_TRUE(f.recording.ops().empty()) << name;
      continue;
    }
    ASSERT_EQ(f.recording.ops().size(), 1u) << name;
    const auto role = f.theme.color(paint::Role::ChangeRing);
    // Grid (1, 2) 3 × 4 is 15..60 by 30..90 in pixels, grown by 9 on each side; the colour's
    // opacity is the role's times the strength times the frame's 0.5.
    const paint::Rect expected{geom::Rect{{15 - 9, 30 - 9}, {60 + 9, 90 + 9}}, 2.0f,
                                        paint::default_palette().resolve(role.base, role.opacity * *k.strength * 0.5f),
                                        7.5f, 0};
    EXPECT_EQ(std::get<paint::Rect>(f.recording.ops()[0]), expected) << name;
  }
}

TEST(SpotlightRing, AnEarlierRepaintRequestOfTheFrameStands) {
  Frame f(10s);
  f.recording.request_repaint(100ms);
  Spotlighter s = lit_at(10s);
  s.ring(std::nullopt, f.style());
  // The ring would ask for one second; the frame's earlier 100 ms request is kept.
  EXPECT_EQ(f.recording.repaint(), Duration{100ms});
}

TEST(SpotlightRing, AgesUnseenInAnotherScopeAndSwitchesOffOnTime) {
  Spotlighter s = lit_at(10s, BlockId{4});
  {
    Frame f(10s + 200ms);
    s.ring(std::nullopt, f.style());
    EXPECT_TRUE(f.recording.ops().empty()) << "the top level is shown, the ring is in b4";
    // The spotlight is not drawn while another scope is shown, yet its clock runs: 200 ms in, the
    // fade is still 800 ms away.
    EXPECT_EQ(f.recording.repaint(), Duration{800ms});
  }
  {
    Frame f(11s + 100ms);
    s.ring(BlockId{4}, f.style());
    EXPECT_EQ(f.recording.ops().size(), 1u) << "back in b4 during the fade";
  }
  {
    Frame f(11s + 600ms);
    s.ring(BlockId{5}, f.style());
    EXPECT_FALSE(s.is_on());
    // At 1.6 seconds the fade is over, so it switches off and asks for no repaint.
    EXPECT_FALSE(f.recording.repaint());
  }
}

}  // namespace
}  // namespace tavrendol::tools
