// The scene painter: conflict hatching, the order of passes and hooks,
// culling to the viewport through the spatial index, route hooks and the
// emphasised route, and the pass replacements.

#include "editor/widget/scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "editor/tests/call_log.hpp"
#include "editor/tests/records.hpp"
#include "editor/tests/scope_fixture.hpp"
#include "editor/widget/spatial.hpp"

namespace tavrendol::editor::widget {

namespace scene_cases {

using namespace doc::testing;
using doc::PinSide;
using geom::Pos2;
using geom::Rect;
using paint::Base;
using paint::Role;
using model::ShapeId;
using call_log::CallLog;
using testing::grid_rect;
using testing::px;

using namespace testing::shape_ids;

// A theme whose conflict hatching has a slot of its own.
paint::Theme hatch_theme() {
  paint::Theme t;
  t.entry(Role::StandingConflict) = {1.0f, Base::B07};
  return t;
}

const call_log::Stroke HATCH{1.5f, 1.0f, Base::B07};

std::vector<call_log::SegmentCall> hatching(const CallLog& r) {
  std::vector<call_log::SegmentCall> out;
  for (const call_log::SegmentCall& s : r.only<call_log::SegmentCall>())
    if (s.stroke == HATCH) out.push_back(s);
  return out;
}

// --- hatching -----------------------------------------------------------------------------------

TEST(SceneHatch, DiagonalsSevenAndAHalfApartClippedToTheRectangle) {
  const paint::Theme theme = hatch_theme();
  struct Case {
    const char* what;
    Pos2 origin;
    float w, h;
    std::optional<Rect> clip;
    std::vector<call_log::SegmentCall> expected;
  };
  const std::vector<call_log::SegmentCall> square = {
      {{0.0f, 7.5f}, {7.5f, 15.0f}, HATCH}, {{0.0f, 0.0f}, {15.0f, 15.0f}, HATCH}, {{7.5f, 0.0f}, {15.0f, 7.5f}, HATCH}};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"a 15 × 15 square: d = −7.5, 0, 7.5", {0.0f, 0.0f}, 15.0f, 15.0f, std::nullopt, square},
      {"moved with its origin",
       {30.0f, -15.0f},
       15.0f,
       15.0f,
       std::nullopt,
       {{{30.0f, -7.5f}, {37.5f, 0.0f}, HATCH},
        {{30.0f, -15.0f}, {45.0f, 0.0f}, HATCH},
        {{37.5f, -15.0f}, {45.0f, -7.5f}, HATCH}}},
      {"wide and flat",
       {0.0f, 0.0f},
       22.5f,
       7.5f,
       std::nullopt,
       {{{0.0f, 0.0f}, {7.5f, 7.5f}, HATCH}, {{7.5f, 0.0f}, {15.0f, 7.5f}, HATCH}, {{15.0f, 0.0f}, {22.5f, 7.5f}, HATCH}}},
      {"zero width", {0.0f, 0.0f}, 0.0f, 15.0f, std::nullopt, {}},
      {"zero height", {0.0f, 0.0f}, 15.0f, 0.0f, std::nullopt, {}},
      {"negative width", {0.0f, 0.0f}, -15.0f, 15.0f, std::nullopt, {}},
      {"NaN height", {0.0f, 0.0f}, 15.0f, nan, std::nullopt, {}},
      {"a clip that holds it", {0.0f, 0.0f}, 15.0f, 15.0f, Rect{{-100.0f, -100.0f}, {100.0f, 100.0f}}, square},
      {"a clip far away", {0.0f, 0.0f}, 15.0f, 15.0f, Rect{{500.0f, -600.0f}, {600.0f, -500.0f}}, {}},
      {"a clip far along the diagonals", {0.0f, 0.0f}, 15.0f, 15.0f, Rect{{500.0f, 500.0f}, {600.0f, 600.0f}}, {}},
      {"a clip beside the lowest diagonal's end", {0.0f, 0.0f}, 15.0f, 15.0f, Rect{{-20.0f, 14.0f}, {1.0f, 20.0f}}, {}},
      {"a clip that only the lowest diagonal reaches",
       {0.0f, 0.0f},
       15.0f,
       15.0f,
       Rect{{-20.0f, 14.0f}, {7.0f, 20.0f}},
       {square[0]}},
  };
  for (const Case& k : cases) {
    CallLog r;
    const model::Style style{theme, r, 1.0f};
    hatch(style, k.origin, k.w, k.h, k.clip);
    EXPECT_EQ(r.only<call_log::SegmentCall>(), k.expected) << k.what;
  }
}

TEST(SceneHatch, AClipOnAHugeRectangleDrawsOnlyWhatCanReachIt) {
  const paint::Theme theme = hatch_theme();
  CallLog clipped, whole;
  const Rect clip{{1000.0f, 1000.0f}, {1100.0f, 1060.0f}};
  hatch(model::Style{theme, clipped, 1.0f}, {0.0f, 0.0f}, 3000.0f, 3000.0f, clip);
  hatch(model::Style{theme, whole, 1.0f}, {0.0f, 0.0f}, 3000.0f, 3000.0f);
  const auto kept = clipped.only<call_log::SegmentCall>();
  const auto all = whole.only<call_log::SegmentCall>();
  EXPECT_EQ(all.size(), 799u);
  // Every diagonal that crosses the clip, and a few beside it, drawn whole.
  EXPECT_LT(kept.size(), 30u);
  auto crosses = [&](const call_log::SegmentCall& s) {
    const float c = s.a.x - s.a.y;  // x − y along the diagonal
    return c >= clip.min.x - clip.max.y && c <= clip.max.x - clip.min.y;
  };
  for (const auto& s : all) {
    if (crosses(s)) {
      EXPECT_NE(std::find(kept.begin(), kept.end(), s), kept.end());
    }
  }
  for (const auto& s : kept) EXPECT_NE(std::find(all.begin(), all.end(), s), all.end());
}

TEST(SceneHatch, ALargeConflictSpreadsItsDiagonalsToStayWithinTheBudget) {
  const paint::Theme theme = hatch_theme();
  struct Case {
    const char* what;
    float w, h;
    std::size_t most;
    std::vector<call_log::SegmentCall> expected;
  };
  const Case cases[] = {
      // (60 + 30) / 4 = 22.5 between them: d = −7.5, 15, 37.5.
      {"a budget of four over 60 × 30",
       60.0f,
       30.0f,
       4,
       {{{0.0f, 7.5f}, {22.5f, 30.0f}, HATCH}, {{15.0f, 0.0f}, {45.0f, 30.0f}, HATCH}, {{37.5f, 0.0f}, {60.0f, 22.5f}, HATCH}}},
      // 30 / 4 is less than 7.5: the usual spacing.
      {"a budget the square stays within",
       15.0f,
       15.0f,
       4,
       {{{0.0f, 7.5f}, {7.5f, 15.0f}, HATCH}, {{0.0f, 0.0f}, {15.0f, 15.0f}, HATCH}, {{7.5f, 0.0f}, {15.0f, 7.5f}, HATCH}}},
      {"no budget", 15.0f, 15.0f, 0, {}},
  };
  for (const Case& k : cases) {
    CallLog r;
    hatch(model::Style{theme, r, 1.0f}, {0.0f, 0.0f}, k.w, k.h, std::nullopt, k.most);
    EXPECT_EQ(r.only<call_log::SegmentCall>(), k.expected) << k.what;
  }
  // A conflict a million grid units across: within the budget, also under a
  // viewport, which then draws what reaches it of the same diagonals.
  const float huge = 15.0e6f;
  CallLog whole, clipped;
  clipped.view = Rect{{0.0f, 0.0f}, {800.0f, 600.0f}};
  hatch(model::Style{theme, whole, 1.0f}, {0.0f, 0.0f}, huge, huge);
  hatch(model::Style{theme, clipped, 1.0f}, {0.0f, 0.0f}, huge, huge, clipped.view);
  const auto all = whole.only<call_log::SegmentCall>();
  EXPECT_LE(all.size(), HATCH_MOST);
  EXPECT_GE(all.size(), HATCH_MOST - 2);
  EXPECT_EQ(hatch_step(huge, huge), 2.0f * huge / static_cast<float>(HATCH_MOST));
  for (const auto& s : clipped.only<call_log::SegmentCall>()) EXPECT_NE(std::find(all.begin(), all.end(), s), all.end());
}

TEST(SceneHatch, AMeasuringRendererGetsTheDiagonalsThatBoundTheOthers) {
  const paint::Theme theme = hatch_theme();
  for (const float size : {15.0f, 37.5f, 3000.0f, 15.0e6f}) {
    CallLog drawn, measured;
    measured.measuring = true;
    hatch(model::Style{theme, drawn, 1.0f}, {-30.0f, 45.0f}, size, size * 0.5f);
    hatch(model::Style{theme, measured, 1.0f}, {-30.0f, 45.0f}, size, size * 0.5f);
    const auto all = drawn.only<call_log::SegmentCall>();
    ASSERT_FALSE(all.empty()) << size;
    const std::vector<call_log::SegmentCall> ends{all.front(), all.back()};
    EXPECT_EQ(measured.only<call_log::SegmentCall>(), all.size() == 1 ? std::vector<call_log::SegmentCall>{all.front()} : ends)
        << size;
  }
}

// --- painting a scope ---------------------------------------------------------------------------

// At the top level: b1 at (0, 0) 6 × 6 with an icon far to the right at
// (1500, 0), b2 at (20, 0), b3 at (4, 4) overlapping b1 by a 2 × 2 square;
// p1 on b1's east side wired to p2 on b2's west side by r1 "bus" with label
// l5; the top-level pin p3 shown as a port; text t1; area a1; image i1.
Content sample() {
  Content c;
  Block b1 = testing::block_at(grid_rect(0, 0, 6, 6));
  b1.icon.asset.bytes[0] = 7;
  b1.icon.rect = testing::screen_rect(1500.0, 0.0, 30.0, 30.0);
  c.blocks.emplace(BlockId{1}, shared(b1));
  c.blocks.emplace(BlockId{2}, shared(testing::block_at(grid_rect(20, 0, 6, 6))));
  c.blocks.emplace(BlockId{3}, shared(testing::block_at(grid_rect(4, 4, 6, 6))));
  c.pins.emplace(PinId{1}, shared(testing::pin_of(1, PinSide::East, 0, "out")));
  c.pins.emplace(PinId{2}, shared(testing::pin_of(2, PinSide::West, 0, "in")));
  Pin p3 = testing::pin_on(PinSide::West, 0, "port");
  p3.rect = grid_rect(0, 40, 4, 2);
  c.pins.emplace(PinId{3}, shared(p3));
  c.routes.emplace(RouteId{1}, shared(testing::route_between(1, 2, "bus")));
  c.route_labels.emplace(RouteLabelId{5}, shared(RouteLabel{RouteId{1}, px(60.0)}));
  c.texts.emplace(TextId{1}, shared(testing::text_at({0, 60}, "note")));
  c.areas.emplace(AreaId{1}, shared(testing::area_at(grid_rect(60, 60, 5, 5))));
  c.images.emplace(ImageId{1}, shared(testing::image_at(testing::screen_rect(0.0, 1500.0, 40.0, 40.0))));
  return c;
}

struct Session : testing::Presented {
  widget::CachedIndex cache;
  paint::Theme theme = hatch_theme();

  Session() : Presented(Document(sample())) {}

  // Through the session's cached spatial index, as the canvas draws.
  drawing::Drawing indexed() { return Presented::indexed(cache.get(index, head, path, presentation)); }
};

// Paints with hooks that note every shape and route they are asked about.
struct Asked {
  std::vector<ShapeId> shapes;
  std::vector<RouteId> routes;

  DrawingPasses passes(const drawing::Drawing& d) {
    return DrawingPasses(d)
        .shape_mode([this](ShapeId id) -> model::RenderMode {
          shapes.push_back(id);
          return model::render_mode::Normal{};
        })
        .route_mode([this](RouteId id) -> render::RouteMode {
          routes.push_back(id);
          return render::route_mode::Normal{};
        });
  }
};

// Past the scope's bound the conflicts are hatched as one region. The
// region is what they cover, not how they come: in any order, and with a
// wire conflict given many times over, it is hatched alike, and two equal
// blocks are in conflict over the whole of their rectangle just as a wire
// through it is. Given fifty times over, the wires would make the region
// seem costly enough to spread its diagonals if each copy counted.
TEST(SceneHatch, ARegionIsHatchedAlikeWhateverTheOrderAndRepeatsOfItsConflicts) {
  // Short wire conflicts on rows 15 units apart through a 120 × 60 region
  // of blocks, many more than one by one would take.
  std::vector<geom::GridRect> placed;
  for (std::int32_t i = 0; i < 40; ++i) placed.push_back(grid_rect(3 * i, (i % 6) * 10, 6, 5));
  std::vector<Rect> wires;
  for (std::int32_t row = 0; row < 60; ++row) {
    for (std::int32_t col = 0; col < 60; col += 3) {
      const float x = 30.0f * static_cast<float>(col), y = 15.0f * static_cast<float>(row);
      wires.push_back(Rect{{x - 7.5f, y - 7.5f}, {x + 52.5f, y + 7.5f}});
    }
  }
  const Rect pair_rect{{-150.0f, -150.0f}, {-60.0f, -90.0f}};
  const geom::GridRect pair = grid_rect(-10, -10, 6, 4);

  const paint::Theme theme = hatch_theme();
  auto hatched = [&](std::span<const geom::GridRect> blocks, std::span<const Rect> conflicts,
                     const std::optional<Rect>& clip) {
    CallLog r;
    hatch_conflicts(model::Style{theme, r, 1.0f}, blocks, conflicts, clip);
    return hatching(r);
  };

  std::vector<geom::GridRect> with_pair = placed;
  with_pair.push_back(pair);
  with_pair.push_back(pair);
  std::vector<Rect> with_wire = wires;
  with_wire.push_back(pair_rect);

  std::vector<geom::GridRect> shuffled_blocks = with_pair;
  std::vector<Rect> shuffled_wires = wires;
  std::reverse(shuffled_blocks.begin(), shuffled_blocks.end());
  for (std::size_t i = 0; i + 7 < shuffled_wires.size(); i += 7) std::swap(shuffled_wires[i], shuffled_wires[i + 7]);
  std::rotate(shuffled_wires.begin(), shuffled_wires.begin() + 333, shuffled_wires.end());
  std::vector<Rect> repeated;
  for (int copy = 0; copy < 50; ++copy) repeated.insert(repeated.end(), wires.begin(), wires.end());

  struct Case {
    const char* what;
    std::span<const geom::GridRect> blocks;
    std::span<const Rect> conflicts;
  };
  const Case cases[] = {
      {"in another order", shuffled_blocks, shuffled_wires},
      {"each wire conflict fifty times", with_pair, repeated},
      {"a wire through the pair's rectangle instead", placed, with_wire},
  };
  for (const std::optional<Rect>& clip : {std::optional<Rect>{}, std::optional<Rect>{Rect{{100.0f, 0.0f}, {1500.0f, 800.0f}}}}) {
    const auto expected = hatched(with_pair, wires, clip);
    ASSERT_GT(expected.size(), 100u);
    ASSERT_LE(expected.size(), HATCH_SCOPE_MOST);
    for (const Case& k : cases) {
      SCOPED_TRACE(::testing::Message() << k.what << (clip ? ", clipped" : ""));
      EXPECT_EQ(hatched(k.blocks, k.conflicts, clip), expected);
    }
  }
}

TEST(ScenePasses, EveryShapeOnceInPassOrderWithoutAViewport) {
  Session s;
  // With and without an index: a renderer without a viewport takes all.
  for (bool with_index : {false, true}) {
    Asked asked;
    CallLog r;
    {
      const drawing::Drawing d = with_index ? s.indexed() : s.drawing();
      asked.passes(d).draw(model::Style{s.theme, r, 1.0f});
    }
    EXPECT_EQ(asked.shapes, (std::vector<ShapeId>{image_id(1), area_id(1),                            // images, areas
                                                  block_id(1), block_id(2), block_id(3),              // bodies
                                                  icon_id(1),                                         // icons
                                                  block_id(1), block_id(2), block_id(3),              // pins
                                                  port_id(3), text_id(1)}))
        << with_index;
    EXPECT_EQ(asked.routes, std::vector<RouteId>{RouteId{1}});
    // b1 and b3 overlap in a 30 × 30 square at (60, 60): the d = −22.5 …
    // 22.5 diagonals.
    const auto hatched = hatching(r);
    ASSERT_EQ(hatched.size(), 7u);
    EXPECT_EQ(hatched[3], (call_log::SegmentCall{{60.0f, 60.0f}, {90.0f, 90.0f}, HATCH}));
  }
}

// Ports stand among the blocks in the conflict pass: a port laid over a
// block and a wire run through a port are hatched as a block's would be,
// whether the pass walks the whole scope or the visible set of an index.
TEST(ScenePasses, PortsAndBlocksMeetWiresAndEachOtherInTheConflictPass) {
  struct Case {
    const char* what;
    geom::GridRect port;
    std::vector<geom::GridPoint> course;
    bool hatched;
  };
  const Case cases[] = {
      {"a port over the block", grid_rect(4, 2, 4, 2), {{0, 30}, {10, 30}}, true},
      {"a wire through the port", grid_rect(20, 20, 4, 2), {{18, 21}, {30, 21}}, true},
      {"a wire through the block", grid_rect(20, 20, 4, 2), {{-2, 3}, {10, 3}}, true},
      {"all apart", grid_rect(20, 20, 4, 2), {{0, 30}, {10, 30}}, false},
  };
  for (const Case& k : cases) {
    Content c;
    c.blocks.emplace(BlockId{1}, shared(testing::block_at(grid_rect(0, 0, 6, 6))));
    c.pins.emplace(PinId{1}, shared(testing::pin_of(1, PinSide::East, 0, "out")));
    Pin port = testing::pin_on(PinSide::West, 0, "port");
    port.rect = k.port;
    c.pins.emplace(PinId{3}, shared(port));
    c.routes.emplace(RouteId{1}, shared(testing::route_between(1, 3)));
    testing::Presented p{Document(c)};
    const paint::Theme theme = hatch_theme();
    for (bool with_index : {false, true}) {
      CallLog r;
      if (with_index) r.view = Rect{{-1000.0f, -1000.0f}, {1000.0f, 1000.0f}};
      SpatialIndex spatial;
      {
        drawing::Drawing d = p.drawing();
        d.presentation().route_geometry.set(RouteId{1}, testing::course(k.course));
        spatial = SpatialIndex::from_drawing(d);
      }
      drawing::Drawing drawn = with_index ? p.indexed(spatial) : p.drawing();
      drawn.presentation().route_geometry.set(RouteId{1}, testing::course(k.course));
      DrawingPasses(drawn).draw(model::Style{theme, r, 1.0f});
      EXPECT_EQ(!hatching(r).empty(), k.hatched) << k.what << (with_index ? " through the index" : "");
    }
  }
}

// Two blocks a million grid units wide laid over one another: a document
// of a few bytes whose conflict has no end of diagonals at 7.5 apart.
TEST(ScenePasses, HugeOverlappingBlocksHatchWithinTheBudget) {
  Content c;
  c.blocks.emplace(BlockId{1}, shared(testing::block_at(grid_rect(0, 0, 1'000'000, 1'000'000))));
  c.blocks.emplace(BlockId{2}, shared(testing::block_at(grid_rect(1, 1, 1'000'000, 1'000'000))));
  testing::Presented p{Document(c)};
  const paint::Theme theme = hatch_theme();
  CallLog drawn, measured;
  measured.measuring = true;
  {
    const drawing::Drawing d = p.drawing();
    DrawingPasses(d).draw(model::Style{theme, drawn, 1.0f});
  }
  {
    const drawing::Drawing d = p.drawing();
    DrawingPasses(d).draw(model::Style{theme, measured, 1.0f});
  }
  const auto hatched = hatching(drawn);
  EXPECT_LE(hatched.size(), HATCH_MOST);
  EXPECT_GE(hatched.size(), HATCH_MOST / 2);
  // The overlap runs from (15, 15) to 15·10⁶ on both axes; the measurer's
  // two diagonals reach its corners.
  const auto ends = hatching(measured);
  ASSERT_EQ(ends.size(), 2u);
  // Within the rounding of floats this large (one unit apart).
  EXPECT_NEAR(ends[0].a.x, 15.0f, 2.0f);
  EXPECT_NEAR(ends[1].b.x, 15.0e6f, 2.0f);
  EXPECT_NEAR(ends[0].b.y, 15.0e6f, 2.0f);
  EXPECT_NEAR(ends[1].a.y, 15.0f, 2.0f);
}

// Shapes piled on one another overlap by the pair, and wires laid through a
// block each make a conflict of their own: however many there are, one
// paint draws at most HATCH_SCOPE_MOST hatching segments, drawn or
// measured, every one of them on the lattice of the diagonals (x − y a
// multiple of 7.5) and inside the region in conflict, and an ordinary
// overlap beside the pile is still hatched.
TEST(ScenePasses, ManyConflictsAtOnePointHatchWithinTheScopeBound) {
  struct Case {
    const char* what;
    std::uint32_t piled;   // blocks of 300 × 300 units at the origin
    std::uint32_t stairs;  // blocks of 20 × 20, each one unit down and right of the last
    std::uint32_t wires;   // routes through one 6 × 6 block at the origin
    Rect region;           // where every segment lies
  };
  const Case cases[] = {
      {"a hundred blocks at one point", 100, 0, 0, {{0.0f, 0.0f}, {4500.0f, 4500.0f}}},
      {"sixty blocks at one point", 60, 0, 0, {{0.0f, 0.0f}, {4500.0f, 4500.0f}}},
      {"a staircase of two hundred", 0, 200, 0, {{15.0f, 15.0f}, {3285.0f, 3285.0f}}},
      {"six hundred wires through a block", 0, 0, 600, {{-7.5f, -7.5f}, {97.5f, 97.5f}}},
  };
  for (const Case& k : cases) {
    Content c;
    std::uint32_t id = 0;
    for (std::uint32_t i = 0; i < k.piled; ++i) {
      c.blocks.emplace(BlockId{++id}, shared(testing::block_at(grid_rect(0, 0, 300, 300))));
    }
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(k.stairs); ++i) {
      c.blocks.emplace(BlockId{++id}, shared(testing::block_at(grid_rect(i, i, 20, 20))));
    }
    if (k.wires > 0) {
      c.blocks.emplace(BlockId{++id}, shared(testing::block_at(grid_rect(0, 0, 6, 6))));
      c.pins.emplace(PinId{1}, shared(testing::pin_of(id, PinSide::East, 0, "out")));
      c.pins.emplace(PinId{2}, shared(testing::pin_of(id, PinSide::West, 0, "in")));
      for (std::uint32_t r = 1; r <= k.wires; ++r) c.routes.emplace(RouteId{r}, shared(testing::route_between(1, 2)));
    }
    // The ordinary overlap, far from the rest: 2 × 2 units at (1002, 1002).
    c.blocks.emplace(BlockId{++id}, shared(testing::block_at(grid_rect(1000, 1000, 4, 4))));
    c.blocks.emplace(BlockId{++id}, shared(testing::block_at(grid_rect(1002, 1002, 4, 4))));
    testing::Presented p{Document(c)};
    const paint::Theme theme = hatch_theme();
    for (bool measuring : {false, true}) {
      SCOPED_TRACE(::testing::Message() << k.what << (measuring ? ", measured" : ", drawn"));
      CallLog r;
      r.measuring = measuring;
      {
        drawing::Drawing d = p.drawing();
        // Each wire on a row of its own through the block, back and forth.
        for (std::uint32_t w = 1; w <= k.wires; ++w) {
          const std::int32_t row = static_cast<std::int32_t>(w % 5) + 1;
          d.presentation().route_geometry.set(RouteId{w}, testing::course({{-2, row}, {10, row}}));
        }
        DrawingPasses(d).draw(model::Style{theme, r, 1.0f});
      }
      const auto hatched = hatching(r);
      EXPECT_LE(hatched.size(), HATCH_SCOPE_MOST);
      EXPECT_GE(hatched.size(), 20u);
      const Rect ordinary{{15030.0f, 15030.0f}, {15060.0f, 15060.0f}};
      auto inside = [](const Rect& box, Pos2 at) {
        return box.min.x <= at.x && at.x <= box.max.x && box.min.y <= at.y && at.y <= box.max.y;
      };
      bool ordinary_hatched = false;
      for (const call_log::SegmentCall& seg : hatched) {
        const bool in_ordinary = inside(ordinary, seg.a) && inside(ordinary, seg.b);
        ordinary_hatched = ordinary_hatched || in_ordinary;
        EXPECT_TRUE(in_ordinary || (inside(k.region, seg.a) && inside(k.region, seg.b)))
            << "(" << seg.a.x << ", " << seg.a.y << ") – (" << seg.b.x << ", " << seg.b.y << ")";
        EXPECT_EQ(std::fmod(seg.a.x - seg.a.y, 7.5f), 0.0f);
        EXPECT_EQ(seg.b.x - seg.a.x, seg.b.y - seg.a.y);
      }
      if (!measuring) {
        EXPECT_TRUE(ordinary_hatched);
      }
    }
  }
}

TEST(ScenePasses, ViewportCullsShapesBeforeTheirHooksThroughTheIndex) {
  Session s;
  struct Case {
    const char* what;
    Rect view;
    std::vector<ShapeId> shapes;
    std::vector<RouteId> routes;
    std::size_t hatch_segments;
  };
  const Case cases[] = {
      // b1 and b3 and the wire's start; b2 lies at x = 300.
      {"the top-left corner",
       {{0.0f, 0.0f}, {100.0f, 100.0f}},
       {block_id(1), block_id(3), block_id(1), block_id(3)},
       {RouteId{1}},
       7},
      // Only b3 of the overlapping pair: b1's rectangle takes no part.
      {"below b1", {{100.0f, 140.0f}, {140.0f, 160.0f}}, {block_id(3), block_id(3)}, {}, 0},
      // The icon is culled by its own bounds, far from its block.
      {"around b1's icon", {{1490.0f, 10.0f}, {1500.0f, 20.0f}}, {icon_id(1)}, {}, 0},
      {"the image, the port and the text",
       {{0.0f, 600.0f}, {10.0f, 1500.0f}},
       {image_id(1), port_id(3), text_id(1)},
       {},
       0},
      {"empty canvas", {{5000.0f, 5000.0f}, {5800.0f, 5600.0f}}, {}, {}, 0},
  };
  for (const Case& k : cases) {
    Asked asked;
    CallLog r;
    r.view = k.view;
    {
      const drawing::Drawing d = s.indexed();
      asked.passes(d).draw(model::Style{s.theme, r, 1.0f});
    }
    EXPECT_EQ(asked.shapes, k.shapes) << k.what;
    EXPECT_EQ(asked.routes, k.routes) << k.what;
    EXPECT_EQ(hatching(r).size(), k.hatch_segments) << k.what;
  }
  // A block previewed on view while it is also stored on view is drawn once
  // per pass, at the one place it is drawn at.
  {
    Asked asked;
    CallLog r;
    r.view = cases[0].view;
    {
      drawing::Drawing d = s.indexed();
      const drawing::PreviewShape preview{block_id(3), {{70.0f, 70.0f}, {160.0f, 160.0f}}};
      d.preview_shapes(std::span(&preview, 1));
      asked.passes(d).draw(model::Style{s.theme, r, 1.0f});
    }
    EXPECT_EQ(asked.shapes, cases[0].shapes);
  }
  // Without an index the same viewport culls nothing.
  Asked asked;
  CallLog r;
  r.view = cases[4].view;
  {
    const drawing::Drawing d = s.drawing();
    asked.passes(d).draw(model::Style{s.theme, r, 1.0f});
  }
  EXPECT_EQ(asked.shapes.size(), 11u);
  EXPECT_EQ(asked.routes, std::vector<RouteId>{RouteId{1}});
}

std::size_t bus_labels(const CallLog& r) {
  std::size_t n = 0;
  for (const auto& t : r.only<call_log::TextCall>()) n += t.text == "bus";
  for (const auto& t : r.only<call_log::RotatedCall>()) n += t.text == "bus";
  return n;
}

TEST(ScenePasses, EmphasisedRouteFiltersOnlyItsOwnLabels) {
  Session s;
  using namespace render;
  struct Case {
    const char* what;
    std::optional<EmphasisedRoute> emphasised;
    std::size_t labels;
  };
  const Case cases[] = {
      {"none", std::nullopt, 1},
      {"r1 without labels", EmphasisedRoute{RouteId{1}, render::label_filter::NoLabels{}}, 0},
      {"r1 without l5", EmphasisedRoute{RouteId{1}, render::label_filter::AllBut{RouteLabelId{5}}}, 0},
      {"r1 without another label", EmphasisedRoute{RouteId{1}, render::label_filter::AllBut{RouteLabelId{6}}}, 1},
      {"a route not in the scope", EmphasisedRoute{RouteId{9}, render::label_filter::NoLabels{}}, 1},
  };
  for (const Case& k : cases) {
    CallLog r;
    {
      const drawing::Drawing d = s.drawing();
      DrawingPasses passes(d);
      passes.emphasised_route = k.emphasised;
      std::move(passes).draw(model::Style{s.theme, r, 1.0f});
    }
    EXPECT_EQ(bus_labels(r), k.labels) << k.what;
  }
}

TEST(ScenePasses, ReplacementsRunOnceInPlaceOfTheirPasses) {
  Session s;
  Asked asked;
  CallLog r;
  std::vector<std::string> ran;
  base::CaptureSink sink;
  {
    base::ScopedSink scoped(sink);
    const drawing::Drawing d = s.drawing();
    auto passes = asked.passes(d)
                      .blocks([&](const model::Style&) { ran.push_back("blocks"); })
                      .pins([&](const model::Style&) { ran.push_back("pins"); })
                      .routes([&](const model::Style&) { ran.push_back("dropped"); })
                      .routes([&](const model::Style&) { ran.push_back("routes"); })
                      .overlay([&](const model::Style&) { ran.push_back("overlay"); });
    passes.emphasised_route = EmphasisedRoute{RouteId{1}, render::label_filter::NoLabels{}};
    std::move(passes).draw(model::Style{s.theme, r, 1.0f});
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"blocks", "pins", "routes", "overlay"}));
  // No block reaches the hook; no route is drawn or asked about.
  EXPECT_EQ(asked.shapes, (std::vector<ShapeId>{image_id(1), area_id(1), icon_id(1), port_id(3), text_id(1)}));
  EXPECT_TRUE(asked.routes.empty());
  EXPECT_EQ(bus_labels(r), 0u);
  // Standing conflicts still hatch: they do not depend on the replaced passes.
  EXPECT_EQ(hatching(r).size(), 7u);

  std::vector<std::string> spans;
  for (const auto& l : sink.lines())
    if (l.is_span && l.target == SCENE_TARGET) spans.push_back(l.message);
  EXPECT_EQ(spans, (std::vector<std::string>{
                       "enter scene",
                       "enter visible", "exit visible",
                       "enter lists", "exit lists",
                       "enter pass_images", "exit pass_images",
                       "enter pass_areas", "exit pass_areas",
                       "enter pass_block_bodies", "exit pass_block_bodies",
                       "enter pass_icons", "exit pass_icons",
                       "enter pass_block_pins", "exit pass_block_pins",
                       "enter pass_ports", "exit pass_ports",
                       "enter pass_routes", "exit pass_routes",
                       "enter pass_texts", "exit pass_texts",
                       "enter pass_standing_conflicts", "exit pass_standing_conflicts",
                       "exit scene",
                   }));
}

TEST(ScenePasses, ModesFromTheHookReachTheShapes) {
  Session s;
  CallLog plain_r, hidden_r;
  {
    const drawing::Drawing d = s.drawing();
    DrawingPasses(d).draw(model::Style{s.theme, plain_r, 1.0f});
  }
  {
    const drawing::Drawing d = s.drawing();
    DrawingPasses(d)
        .shape_mode([](ShapeId id) -> model::RenderMode {
          if (id == text_id(1)) return model::render_mode::Hidden{};
          return model::render_mode::Normal{};
        })
        .draw(model::Style{s.theme, hidden_r, 1.0f});
  }
  auto notes = [](const CallLog& r) {
    return std::count_if(r.calls.begin(), r.calls.end(), [](const call_log::Call& c) {
      const auto* t = std::get_if<call_log::TextCall>(&c);
      return t != nullptr && t->text == "note";
    });
  };
  EXPECT_EQ(notes(plain_r), 1);
  EXPECT_EQ(notes(hidden_r), 0) << "a hidden text box draws nothing";
}

// What the scene announces before its passes is what the counted passes
// (bodies, pins, ports, routes) then record: every operation when drawn
// plain, and no more than is drawn in other modes. A count that runs over
// makes memory resident for nothing; one that falls short lets the list
// double into fresh memory halfway through a frame.
TEST(ScenePasses, TheRoomAnnouncedIsWhatTheCountedPassesDraw) {
  auto with = [](auto&& change) {
    Content c;
    c.blocks.emplace(BlockId{1}, shared(testing::block_at(grid_rect(0, 0, 6, 6))));
    c.blocks.emplace(BlockId{2}, shared(testing::block_at(grid_rect(20, 0, 6, 6))));
    c.pins.emplace(PinId{1}, shared(testing::pin_of(1, PinSide::East, 0, "out")));
    c.pins.emplace(PinId{2}, shared(testing::pin_of(2, PinSide::West, 0, "in")));
    c.routes.emplace(RouteId{1}, shared(testing::route_between(1, 2, "bus")));
    change(c);
    return c;
  };
  auto pin = [](Content& c, PinId id, auto&& set) {
    Pin p = **c.pins.get(id);
    set(p);
    c.pins.insert_or_assign(id, shared(p));
  };
  auto block = [](Content& c, BlockId id, auto&& set) {
    Block b = **c.blocks.get(id);
    set(b);
    c.blocks.insert_or_assign(id, shared(b));
  };
  struct Case {
    const char* what;
    Content content;
    std::optional<ShapeId> selected;
  };
  const Case cases[] = {
      {"named pins and a route", with([](Content&) {}), std::nullopt},
      {"a pin without a direction, with a type, a tag and a hidden tag",
       with([&](Content& c) {
         pin(c, PinId{1}, [](Pin& p) {
           p.dir = doc::PinDir::InOut;
           p.type_name = "u8\nsecond line";
           p.tag = "t";
         });
         pin(c, PinId{2}, [](Pin& p) {
           p.tag = "hidden";
           p.tag_hidden = true;
           p.name = "\nonly a second line";
         });
       }),
       std::nullopt},
      {"titles hidden or typed, a block with a child",
       with([&](Content& c) {
         block(c, BlockId{1}, [](Block& b) {
           b.title.name = "adder";
           b.type_label.name = "add";
         });
         block(c, BlockId{2}, [](Block& b) {
           b.title.hidden = true;
           b.type_label.name = "hidden type";
           b.type_label.hidden = true;
         });
         Block child = testing::block_at(grid_rect(1, 1, 2, 2));
         child.parent = BlockId{1};
         c.blocks.emplace(BlockId{3}, shared(child));
       }),
       std::nullopt},
      {"ports of every direction, labelled and tagged",
       with([](Content& c) {
         for (std::uint32_t i = 0; i < 3; ++i) {
           Pin port = testing::pin_on(PinSide::West, i, i == 0 ? "" : "port", i == 2 ? "t" : "");
           port.rect = grid_rect(0, 40 + 4 * static_cast<std::int32_t>(i), 4, 2);
           port.dir = static_cast<doc::PinDir>(i);
           port.tag = i == 1 ? "tag" : "";
           c.pins.emplace(PinId{10 + i}, shared(port));
         }
       }),
       std::nullopt},
      {"route labels, and an unnamed route",
       with([](Content& c) {
         c.route_labels.emplace(RouteLabelId{5}, shared(RouteLabel{RouteId{1}, px(30.0)}));
         c.route_labels.emplace(RouteLabelId{6}, shared(RouteLabel{RouteId{1}, px(60.0)}));
         c.pins.emplace(PinId{3}, shared(testing::pin_of(2, PinSide::West, 1)));
         c.routes.emplace(RouteId{2}, shared(testing::route_between(1, 3)));
         c.route_labels.emplace(RouteLabelId{7}, shared(RouteLabel{RouteId{2}, px(10.0)}));
       }),
       std::nullopt},
      {"a selected block draws more than it counts", with([](Content&) {}), block_id(1)},
  };
  const paint::Theme theme;
  for (const Case& k : cases) {
    testing::Presented p{Document(k.content)};
    CallLog r;
    {
      const drawing::Drawing d = p.drawing();
      DrawingPasses(d)
          .shape_mode([&](ShapeId id) -> model::RenderMode {
            if (id == k.selected) return model::render_mode::Selected{false};
            return model::render_mode::Normal{};
          })
          .draw(model::Style{theme, r, 1.0f});
    }
    ASSERT_EQ(r.expected.size(), 1u) << k.what;
    const auto [before, room] = r.expected[0];
    const std::size_t drawn = r.calls.size() - before;
    std::size_t points = 0;
    for (std::size_t i = before; i < r.calls.size(); ++i) {
      if (const auto* line = std::get_if<call_log::LineCall>(&r.calls[i])) points += line->points.size();
      if (const auto* polygon = std::get_if<call_log::PolygonCall>(&r.calls[i])) points += polygon->points.size();
    }
    // Nothing but the counted passes draws here: no texts, areas, images
    // or icons, and nothing overlaps.
    EXPECT_TRUE(hatching(r).empty()) << k.what;
    if (k.selected) {
      EXPECT_LT(room.ops, drawn) << k.what;
    } else {
      EXPECT_EQ(room.ops, drawn) << k.what;
    }
    EXPECT_LE(room.points, points) << k.what;
    EXPECT_GT(room.points, 0u) << k.what;
  }
}

}  // namespace
}  // namespace tavrendol::editor::widget
