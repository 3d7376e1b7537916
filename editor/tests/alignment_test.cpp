// Alignment guides: matching and merging of features, the features of each
// shape kind, drag and resize guides and their snapping, and pin rows.

#include "editor/widget/alignment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "base/log.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/tests/records_fixture.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "editor/tests/head_walk.hpp"
#include "editor/tests/records.hpp"
#include "editor/tests/scope_fixture.hpp"

namespace tavrendol::editor::widget {
namespace alignment_cases {

using namespace doc::testing;
using doc::PinSide;
using drawing::Drawing;
using geom::Pos2;
using model::ShapeId;
using model::ShapeKind;
using testing::grid_rect;

using namespace testing::shape_ids;

AlignmentGuide v_edge(float x, float lo, float hi) { return {x, lo, hi, EDGE, VERTICAL}; }
AlignmentGuide h_edge(float y, float lo, float hi) { return {y, lo, hi, EDGE, HORIZONTAL}; }

// --- matching -----------------------------------------------------------------------------------

TEST(AlignmentMatch, SameAxisAndKindWithinAStrictHalfUnit) {
  struct Case {
    const char* what;
    std::vector<AlignmentGuide> moving, others;
    std::vector<GuideSegment> expected;
  };
  const Case cases[] = {
      {"0.4 apart: at the moving feature, spanning both",
       {v_edge(90.4f, 100.0f, 190.0f)},
       {v_edge(90.0f, 0.0f, 90.0f)},
       {{{90.4f, 0.0f}, {90.4f, 190.0f}}}},
      {"0.5 apart: none", {v_edge(90.5f, 100.0f, 190.0f)}, {v_edge(90.0f, 0.0f, 90.0f)}, {}},
      {"horizontal", {h_edge(10.0f, 5.0f, 6.0f)}, {h_edge(10.2f, -4.0f, 0.0f)}, {{{-4.0f, 10.0f}, {6.0f, 10.0f}}}},
      {"an edge never meets a centre", {v_edge(0.0f, 0.0f, 1.0f)}, {{0.0f, 0.0f, 1.0f, CENTRE, VERTICAL}}, {}},
      {"a vertical never meets a horizontal", {v_edge(0.0f, 0.0f, 1.0f)}, {h_edge(0.0f, 0.0f, 1.0f)}, {}},
      {"no moving features", {}, {v_edge(0.0f, 0.0f, 1.0f)}, {}},
      {"no other features", {v_edge(0.0f, 0.0f, 1.0f)}, {}, {}},
      {"NaN never matches", {v_edge(std::numeric_limits<float>::quiet_NaN(), 0.0f, 1.0f)}, {v_edge(0.0f, 0.0f, 1.0f)}, {}},
      // Both others match the one moving edge: one guide, widened.
      {"two others merge into one guide",
       {v_edge(0.0f, 10.0f, 20.0f)},
       {v_edge(0.3f, 40.0f, 50.0f), v_edge(-0.3f, -50.0f, -40.0f)},
       {{{0.0f, -50.0f}, {0.0f, 50.0f}}}},
      // Merging looks at the axis only: a centre line match joins the edge
      // guide found first, 0.2 away.
      {"guides of two kinds merge by axis",
       {v_edge(0.0f, 0.0f, 10.0f), {0.2f, 0.0f, 10.0f, CENTRE, VERTICAL}},
       {v_edge(0.0f, 20.0f, 30.0f), {0.2f, -30.0f, -20.0f, CENTRE, VERTICAL}},
       {{{0.0f, -30.0f}, {0.0f, 30.0f}}}},
      {"apart guides in order of creation",
       {h_edge(50.0f, 0.0f, 10.0f), v_edge(5.0f, 0.0f, 10.0f)},
       {v_edge(5.0f, 0.0f, 1.0f), h_edge(50.0f, 20.0f, 30.0f)},
       {{{0.0f, 50.0f}, {30.0f, 50.0f}}, {{5.0f, 0.0f}, {5.0f, 10.0f}}}},
  };
  for (const Case& k : cases) EXPECT_EQ(match_guides(k.moving, k.others), k.expected) << k.what;
}

// --- a scope ------------------------------------------------------------------------------------

// b1 (0, 0)–(90, 90) with pins p1 (west, slot 0) and p2 (east, slot 1);
// b2 (150, 210)–(240, 300) with p3 (east, slot 0); b3 (300, 0)–(390, 90);
// the top-level port p4 at (600, 600)–(660, 630) facing right; text t1 at
// (450, 450); area a1 (900, 30)–(975, 105); images i1 (1200, 30)–(1260, 60)
// and i2 (50, 1000)–(60, 1010).
Content sample() {
  Content c;
  c.blocks.emplace(BlockId{1}, shared(testing::block_at(grid_rect(0, 0, 6, 6))));
  c.blocks.emplace(BlockId{2}, shared(testing::block_at(grid_rect(10, 14, 6, 6))));
  c.blocks.emplace(BlockId{3}, shared(testing::block_at(grid_rect(20, 0, 6, 6))));
  c.pins.emplace(PinId{1}, shared(testing::pin_of(1, PinSide::West, 0)));
  c.pins.emplace(PinId{2}, shared(testing::pin_of(1, PinSide::East, 1)));
  c.pins.emplace(PinId{3}, shared(testing::pin_of(2, PinSide::East, 0)));
  Pin p4 = testing::pin_on(PinSide::East, 0);
  p4.flip_lr = true;
  p4.rect = grid_rect(40, 40, 4, 2);
  c.pins.emplace(PinId{4}, shared(p4));
  c.texts.emplace(TextId{1}, shared(testing::text_at({30, 30}, "note")));
  c.areas.emplace(AreaId{1}, shared(testing::area_at(grid_rect(60, 2, 5, 5))));
  c.images.emplace(ImageId{1}, shared(testing::image_at(testing::screen_rect(1200.0, 30.0, 60.0, 30.0))));
  c.images.emplace(ImageId{2}, shared(testing::image_at(testing::screen_rect(50.0, 1000.0, 10.0, 10.0))));
  return c;
}

struct Scope {
  testing::Presented presented{Document(sample())};
  drawing::Drawing d = presented.drawing();
};

TEST(AlignmentFeatures, EachKindInItsOrder) {
  Scope s;
  struct Case {
    const char* what;
    ShapeId shape;
    std::vector<AlignmentGuide> expected;
  };
  const Case cases[] = {
      {"a block: edges, centres, pin rows in pin order",
       block_id(1),
       {v_edge(10.0f, 20.0f, 110.0f), v_edge(100.0f, 20.0f, 110.0f), h_edge(20.0f, 10.0f, 100.0f),
        h_edge(110.0f, 10.0f, 100.0f), {55.0f, 20.0f, 110.0f, CENTRE, VERTICAL},
        {65.0f, 10.0f, 100.0f, CENTRE, HORIZONTAL},
        // p1: row 0 + 30 on the west, stub middle 7.5 outside.
        {50.0f, 2.5f, 2.5f, PIN_ROW, HORIZONTAL},
        // p2: row 30 + 45 on the east.
        {95.0f, 107.5f, 107.5f, PIN_ROW, HORIZONTAL}}},
      {"a port: its row on the side it faces, then its side edges",
       {ShapeKind::Port, 4},
       {{635.0f, 677.5f, 677.5f, PIN_ROW, HORIZONTAL}, v_edge(610.0f, 620.0f, 650.0f),
        v_edge(670.0f, 620.0f, 650.0f)}},
      {"a text box: its top-left corner as two points",
       text_id(1),
       {v_edge(460.0f, 470.0f, 470.0f), h_edge(470.0f, 460.0f, 460.0f)}},
      {"an area: edges and centres",
       {ShapeKind::Area, 1},
       {v_edge(910.0f, 50.0f, 125.0f), v_edge(985.0f, 50.0f, 125.0f), h_edge(50.0f, 910.0f, 985.0f),
        h_edge(125.0f, 910.0f, 985.0f), {947.5f, 50.0f, 125.0f, CENTRE, VERTICAL},
        {87.5f, 910.0f, 985.0f, CENTRE, HORIZONTAL}}},
      {"an image: its centre as two points",
       image_id(1),
       {{1240.0f, 65.0f, 65.0f, CENTRE, VERTICAL}, {65.0f, 1240.0f, 1240.0f, CENTRE, HORIZONTAL}}},
  };
  for (const Case& k : cases) {
    std::vector<AlignmentGuide> out;
    const auto found = s.d.shape(k.shape);
    ASSERT_TRUE(found) << k.what;
    shape_candidates(k.shape.kind, *found, out, 10.0f, 20.0f);
    EXPECT_EQ(out, k.expected) << k.what;
  }
  // A port facing left has its stub middle 7.5 left of its rectangle.
  Pin left = testing::pin_on(PinSide::East, 0);
  left.rect = grid_rect(0, 0, 4, 2);
  std::vector<AlignmentGuide> out;
  shape_candidates(ShapeKind::Port, model::ShapeRef{model::PortShape{&left, PinId{9}}}, out, 0.0f, 0.0f);
  EXPECT_EQ(out.front(), (AlignmentGuide{15.0f, -7.5f, -7.5f, PIN_ROW, HORIZONTAL}));
}

bool has(const std::vector<GuideSegment>& v, GuideSegment s) { return std::find(v.begin(), v.end(), s) != v.end(); }

TEST(AlignmentDrag, EdgesMatchAcrossSidesStrictlyWithinHalfAUnit) {
  Scope s;
  const ShapeId b2 = block_id(2);
  // b2's left edge (150) dragged to 90.4, beside b1's right edge (90).
  const auto near = shape_drag_guides(s.d, std::span(&b2, 1), -59.6f, 0.0f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_FLOAT_EQ(near[0].from.x, 90.4f);
  EXPECT_EQ(near[0].from.y, 0.0f);
  EXPECT_EQ(near[0].to.y, 300.0f);
  EXPECT_TRUE(shape_drag_guides(s.d, std::span(&b2, 1), -59.5f, 0.0f).empty());
}

TEST(AlignmentDrag, TopsOnOneLineGiveOneGuideAcrossAllThree) {
  Scope s;
  const ShapeId b2 = block_id(2);
  // b2 lifted so that its top lies on the line of b1's and b3's tops.
  const auto guides = shape_drag_guides(s.d, std::span(&b2, 1), 0.0f, -210.0f);
  EXPECT_TRUE(has(guides, {{0.0f, 0.0f}, {390.0f, 0.0f}}));
  EXPECT_EQ(std::count_if(guides.begin(), guides.end(), [](const GuideSegment& g) { return g.from.y == 0.0f; }), 1);
  // The bottoms, the centre lines and the image's centre (y 45) as well.
  EXPECT_TRUE(has(guides, {{0.0f, 90.0f}, {390.0f, 90.0f}}));
  EXPECT_TRUE(has(guides, {{0.0f, 45.0f}, {1230.0f, 45.0f}}));
}

TEST(AlignmentDrag, CentresMatchCentresAndCornersMatchEdges) {
  Scope s;
  const ShapeId i1 = image_id(1), t1 = text_id(1);
  // The image's centre (1230, 45) moved onto b1's vertical centre line (45):
  // a guide; onto b1's right edge (90): none.
  EXPECT_EQ(shape_drag_guides(s.d, std::span(&i1, 1), -1185.0f, 1000.0f),
            (std::vector<GuideSegment>{{{45.0f, 0.0f}, {45.0f, 1045.0f}}}));
  EXPECT_TRUE(shape_drag_guides(s.d, std::span(&i1, 1), -1140.0f, 1000.0f).empty());
  // The text box's corner (450, 450) moved onto b3's left edge (300): a
  // guide; onto b1's centre line (45): none.
  EXPECT_EQ(shape_drag_guides(s.d, std::span(&t1, 1), -150.0f, 1000.0f),
            (std::vector<GuideSegment>{{{300.0f, 0.0f}, {300.0f, 1450.0f}}}));
  EXPECT_TRUE(shape_drag_guides(s.d, std::span(&t1, 1), -405.0f, 1000.0f).empty());
  // A shape that is not in the scope moves nothing.
  const ShapeId missing = block_id(99);
  EXPECT_TRUE(shape_drag_guides(s.d, std::span(&missing, 1), 0.0f, 0.0f).empty());
}

TEST(AlignmentDrag, SnapPullsEachAxisOnItsOwnUpToSixUnits) {
  Scope s;
  struct Case {
    const char* what;
    ShapeId shape;
    float dx, dy;
    geom::Vec2 expected;
  };
  // The text box's corner (450, 450) against the edges at x 0, 90, 150,
  // 240, 300, 390, 600, 660, 900, 975 and y 0, 30, 90, 105, 210, 300. The
  // image's centre (1230, 45) against the centres at x 45, 55 (i2), 195,
  // 345, 937.5.
  const Case cases[] = {
      {"4 from b3's left edge on x, far on y", text_id(1), -154.0f, 1000.0f, {-150.0f, 1000.0f}},
      {"exactly 6 on x snaps", text_id(1), -156.0f, 1000.0f, {-150.0f, 1000.0f}},
      {"6.5 on x does not", text_id(1), -156.5f, 1000.0f, {-156.5f, 1000.0f}},
      {"both axes on their own", text_id(1), -154.0f, -452.0f, {-150.0f, -450.0f}},
      {"a tie keeps the first candidate in feature order (b1 before i2)",
       image_id(1),
       -1180.0f,
       3000.0f,
       {-1185.0f, 3000.0f}},
      {"a strictly nearer one replaces it", image_id(1), -1179.5f, 3000.0f, {-1175.0f, 3000.0f}},
      {"centres never snap to edges", image_id(1), -1137.0f, 3000.0f, {-1137.0f, 3000.0f}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(snap_drag_offset(s.d, std::span(&k.shape, 1), k.dx, k.dy), k.expected) << k.what;
  }
}

TEST(AlignmentResize, GuidesAndCornerSnapsLeaveTheResizedShapeOut) {
  Scope s;
  // b1 resized so that its right edge lies 0.25 from b2's left edge (150);
  // its own old right edge (90) takes no part.
  const auto guides = resize_guides(s.d, ShapeKind::Block, 1, {{0.0f, 0.0f}, {150.25f, 90.0f}});
  EXPECT_TRUE(has(guides, {{150.25f, 0.0f}, {150.25f, 300.0f}}));
  EXPECT_TRUE(resize_guides(s.d, ShapeKind::Block, 1, {{1.0f, 500.0f}, {89.0f, 530.0f}}).empty());
  // A text box has no resize guides, wherever it goes.
  EXPECT_TRUE(resize_guides(s.d, ShapeKind::Text, 1, {{0.0f, 0.0f}, {90.0f, 90.0f}}).empty());
  // A port matches with its side edges only, an image with its edges.
  EXPECT_EQ(resize_guides(s.d, ShapeKind::Port, 4, {{300.0f, 1000.0f}, {330.0f, 1010.0f}}),
            (std::vector<GuideSegment>{{{300.0f, 0.0f}, {300.0f, 1010.0f}}}));
  EXPECT_EQ(resize_guides(s.d, ShapeKind::Image, 1, {{2000.0f, 210.0f}, {2010.0f, 3000.0f}}),
            (std::vector<GuideSegment>{{{150.0f, 210.0f}, {2010.0f, 210.0f}}}));

  struct Case {
    const char* what;
    ShapeKind kind;
    std::uint32_t id;
    Pos2 corner, expected;
  };
  const Case cases[] = {
      {"onto b2's left edge and b1's bottom", ShapeKind::Block, 3, {146.0f, 94.0f}, {150.0f, 90.0f}},
      {"its own edges do not pull", ShapeKind::Block, 1, {92.0f, 2000.0f}, {92.0f, 2000.0f}},
      // b1's centre line (45) is no edge: nothing within reach.
      {"centres never pull a corner", ShapeKind::Area, 1, {47.0f, 2000.0f}, {47.0f, 2000.0f}},
      {"out of reach", ShapeKind::Area, 1, {1500.0f, 2000.0f}, {1500.0f, 2000.0f}},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(snap_resize_corner(s.d, k.kind, k.id, k.corner.x, k.corner.y), k.expected) << k.what;
  }
}

TEST(AlignmentPins, DraggedPinRowsMeetOtherPinRows) {
  Scope s;
  // The rows: p1 30 (stub middle x −7.5), p2 75 (97.5), p3 240 (247.5), the
  // port p4 615 (667.5).
  struct Case {
    const char* what;
    std::vector<PinDragRequest> requests;
    std::vector<PinId> left_out;
    std::vector<GuideSegment> expected;
  };
  const Case cases[] = {
      {"onto nothing", {{PinId{3}, 1, PinSide::West}}, {}, {}},
      {"p1 to slot 1 on the east meets p2's row",
       {{PinId{1}, 1, PinSide::East}},
       {},
       {{{97.5f, 75.0f}, {97.5f, 75.0f}}}},
      {"p1 to slot 1 on the west, p2 beside it",
       {{PinId{1}, 1, PinSide::West}},
       {},
       {{{-7.5f, 75.0f}, {97.5f, 75.0f}}}},
      {"p2 left out", {{PinId{1}, 1, PinSide::West}}, {PinId{2}}, {}},
      {"a missing pin", {{PinId{77}, 1, PinSide::West}}, {}, {}},
  };
  for (const Case& k : cases) EXPECT_EQ(pin_drag_guides(s.d, k.requests, k.left_out), k.expected) << k.what;
}

// --- the scope's features, kept and asked by position ------------------------------------------

// An edit of each kind of record a feature is read from, on the sample
// scope: the features kept for the document before it are derived for the
// document after it, both as the fold of the edit and as that document
// restored from storage (no lineage, the same records), and equal those
// built for it.
TEST(AlignmentScope, FeaturesFollowAnEditOfEveryKindAsBuiltForIt) {
  struct Case {
    const char* what;
    std::vector<doc::OpCodes> ops;
  };
  const Case cases[] = {
      {"a text box moved", {updated<TextOp>(1, text_update::Pos{{35, 31}})}},
      {"a text box written", {created<TextOp>(2, testing::text_at({5, 40}, "new"))}},
      {"a text box deleted", {deleted<TextOp>(1)}},
      {"an area moved", {updated<AreaOp>(1, area_update::Rect{grid_rect(61, 3, 6, 5)})}},
      {"an image moved", {updated<ImageOp>(2, image_update::Rect{testing::screen_rect(55.0, 990.0, 10.0, 10.0)})}},
      {"an image deleted", {deleted<ImageOp>(1)}},
      {"a port moved", {updated<PinOp>(4, pin_update::Rect{grid_rect(41, 40, 4, 2)})}},
      {"a pin handed to another block", {updated<PinOp>(3, pin_update::Owner{BlockId{3}})}},
      {"a block moved", {updated<BlockOp>(2, block_update::Rect{grid_rect(11, 14, 6, 6)})}},
      {"a block created, a block deleted",
       {created<BlockOp>(9, testing::block_at(grid_rect(30, 30, 4, 4))), deleted<BlockOp>(3)}},
  };
  for (const Case& k : cases) {
    for (const bool restored : {false, true}) {
      SCOPED_TRACE(::testing::Message() << k.what << (restored ? ", restored" : ", folded"));
      testing::Presented presented{Document(sample())};
      (void)scope_features_of(presented.drawing());
      auto folded = presented.head.try_apply(doc::testing::commit_of(k.ops));
      ASSERT_TRUE(folded.has_value());
      const doc::Document after =
          restored ? doc::Document::restored(*folded, doc::Rev(folded->rev().value + 1), folded->allocator()) : *folded;
      presented.index = doc::DocIndex::following(presented.index, after);
      presented.head = after;
      base::CaptureSink sink(base::Level::Info);
      std::shared_ptr<const ScopeFeatures> kept;
      {
        base::ScopedSink installed(sink);
        kept = scope_features_of(presented.drawing());
      }
      const ScopeFeatures built = ScopeFeatures::of(presented.drawing());
      EXPECT_EQ(kept->stamp, built.stamp);
      EXPECT_EQ(kept->features, built.features);
      EXPECT_EQ(kept->owners, built.owners);
      EXPECT_EQ(kept->pins, built.pins);
      EXPECT_EQ(kept->lines, built.lines);
      const auto derived = std::count_if(sink.lines().begin(), sink.lines().end(), [](const auto& line) {
        return line.is_span && line.message == "enter scope_features_derived";
      });
      EXPECT_EQ(derived, 1);
    }
  }
}

// The scope's features as a walk of every shape gives them, but those of
// the left-out shapes.
std::vector<AlignmentGuide> walked_features(const Drawing& d, std::span<const ShapeId> left_out) {
  std::vector<AlignmentGuide> out;
  auto add = [&](ShapeId id, const model::ShapeRef& ref) {
    if (std::find(left_out.begin(), left_out.end(), id) == left_out.end()) shape_candidates(id.kind, ref, out, 0, 0);
  };
  d.shapes(add);
  d.areas(add);
  return out;
}

std::optional<float> nearest(std::optional<float> kept, float d) {
  if (!(std::fabs(d) <= SNAP_REACH)) return kept;
  if (!kept || std::fabs(d) < std::fabs(*kept)) return d;
  return kept;
}

// Blocks nudged and pins slid edit after edit on one presentation, now and
// then an undo landing as an earlier revision restored (sharing its records)
// or restored over the head: the features kept for one document are derived
// for the next and equal those built for it, and random drags and resizes
// give the guides and snaps that a walk of every shape gives.
TEST(AlignmentScope, DragAndResizeGuidesAndSnapsEqualAWalkOfTheScopeAfterRandomEdits) {
  constexpr std::uint32_t N = 4;
  std::mt19937 rng(7);
  testing::HeadWalk walk(doc::fixtures::build_scale(N));
  const doc::Document& d = walk.head;
  const doc::DocIndex& index = walk.index;
  const std::vector<doc::BlockId> scope{doc::BlockId{1}};
  present::Presentation p;
  base::CaptureSink sink(base::Level::Info);
  base::ScopedSink installed(sink);
  const auto small = [&] { return static_cast<float>(static_cast<int>(rng() % 97) - 48) / 4.0f; };
  for (int step = 0; step < 30; ++step) {
    std::optional<doc::Document> next;
    if (step % 5 == 4) {
      next = walk.undo(rng, true);
    } else {
      std::vector<doc::OpCodes> ops;
      for (int k = 1 + static_cast<int>(rng() % 3); k > 0; --k) {
        const std::uint32_t edited = 2 + static_cast<std::uint32_t>(rng() % (N * N));
        geom::GridRect rect = d.block(doc::BlockId{edited})->rect;
        rect.top_left.x += static_cast<std::int32_t>(rng() % 5) - 2;
        rect.top_left.y += static_cast<std::int32_t>(rng() % 5) - 2;
        ops.push_back(doc::testing::updated<doc::BlockOp>(edited, doc::block_update::Rect{rect}));
      }
      // A pin of some adder to another slot, or handed to another adder
      // below its rows: a row moves within its block, or leaves it for the
      // other one.
      const std::uint32_t pin = 2 * N + 4 * static_cast<std::uint32_t>(rng() % (N * N)) + 1 + rng() % 4;
      const bool handed = rng() % 3 == 0;
      ops.push_back(doc::testing::updated<doc::PinOp>(
          pin, doc::pin_update::Slot{doc::PinSlot{rng() % 2 == 0 ? PinSide::East : PinSide::West,
                                                  handed ? 8u + static_cast<std::uint32_t>(rng() % 4)
                                                         : static_cast<std::uint32_t>(rng() % 6)}}));
      if (handed) {
        const doc::BlockId to{2 + static_cast<std::uint32_t>(rng() % (N * N))};
        ops.push_back(doc::testing::updated<doc::PinOp>(pin, doc::pin_update::Owner{to}));
      }
      auto folded = d.try_apply(doc::testing::commit_of(std::move(ops)));
      ASSERT_TRUE(folded.has_value());
      next = *std::move(folded);
    }
    walk.land(*std::move(next));
    present::Gesture g;
    Drawing drawing = Drawing::make(d, index, scope, p, g);
    {
      const std::shared_ptr<const ScopeFeatures> kept = scope_features_of(drawing);
      const ScopeFeatures built = ScopeFeatures::of(drawing);
      ASSERT_EQ(kept->stamp, built.stamp);
      ASSERT_EQ(kept->features, built.features) << "step " << step;
      ASSERT_EQ(kept->owners, built.owners) << "step " << step;
      ASSERT_EQ(kept->pins, built.pins) << "step " << step;
      ASSERT_EQ(kept->lines, built.lines) << "step " << step;
    }
    for (int k = 0; k < 6; ++k) {
      SCOPED_TRACE(::testing::Message() << "step " << step << ", drag " << k);
      const ShapeId dragged = rng() % 5 == 0 ? port_id(1 + static_cast<std::uint32_t>(rng() % N))
                                             : block_id(2 + static_cast<std::uint32_t>(rng() % (N * N)));
      const float dx = small(), dy = small();
      std::vector<AlignmentGuide> moving;
      shape_candidates(dragged.kind, *drawing.shape(dragged), moving, dx, dy);
      const std::vector<AlignmentGuide> others = walked_features(drawing, std::span(&dragged, 1));
      EXPECT_EQ(shape_drag_guides(drawing, std::span(&dragged, 1), dx, dy), match_guides(moving, others));
      std::optional<float> on_x, on_y;
      for (const AlignmentGuide& m : moving) {
        for (const AlignmentGuide& o : others) {
          if (m.axis != o.axis || m.kind != o.kind) continue;
          (m.axis == VERTICAL ? on_x : on_y) = nearest(m.axis == VERTICAL ? on_x : on_y, o.position - m.position);
        }
      }
      const geom::Vec2 snapped = snap_drag_offset(drawing, std::span(&dragged, 1), dx, dy);
      EXPECT_EQ(snapped.x, dx + on_x.value_or(0.0f));
      EXPECT_EQ(snapped.y, dy + on_y.value_or(0.0f));

      const geom::Rect was = drawing.shape(dragged)->gui_rect();
      const geom::Rect resized{{was.min.x + small(), was.min.y + small()}, {was.max.x + small(), was.max.y + small()}};
      std::vector<AlignmentGuide> edges;
      if (dragged.kind == ShapeKind::Block) {
        push_rect_edges(resized.min.x, resized.min.y, resized.max.x, resized.max.y, edges);
        edges.push_back({(resized.min.x + resized.max.x) / 2.0f, resized.min.y, resized.max.y, CENTRE, VERTICAL});
        edges.push_back({(resized.min.y + resized.max.y) / 2.0f, resized.min.x, resized.max.x, CENTRE, HORIZONTAL});
      } else {
        edges.push_back({resized.min.x, resized.min.y, resized.max.y, EDGE, VERTICAL});
        edges.push_back({resized.max.x, resized.min.y, resized.max.y, EDGE, VERTICAL});
      }
      EXPECT_EQ(resize_guides(drawing, dragged.kind, dragged.id, resized), match_guides(edges, others));
      std::optional<float> cx, cy;
      for (const AlignmentGuide& o : others) {
        if (o.kind != EDGE) continue;
        if (o.axis == VERTICAL) {
          cx = nearest(cx, o.position - resized.max.x);
        } else {
          cy = nearest(cy, o.position - resized.max.y);
        }
      }
      const Pos2 corner = snap_resize_corner(drawing, dragged.kind, dragged.id, resized.max.x, resized.max.y);
      EXPECT_EQ(corner.x, resized.max.x + cx.value_or(0.0f));
      EXPECT_EQ(corner.y, resized.max.y + cy.value_or(0.0f));

      // A pin of some adder dragged to another slot: its row meets the rows
      // of every other pin of the scope's blocks and ports.
      const PinId pin{2 * N + 4 * static_cast<std::uint32_t>(rng() % (N * N)) + 1 + static_cast<std::uint32_t>(rng() % 4)};
      const PinDragRequest request{pin, static_cast<std::uint32_t>(rng() % 4),
                                   rng() % 2 == 0 ? PinSide::West : PinSide::East};
      std::vector<AlignmentGuide> rows;
      auto pin_rows = [&](ShapeId id, const model::ShapeRef& ref) {
        model::ShapeRef without = ref;
        if (auto* b = std::get_if<model::BlockShape>(&without.value)) {
          std::erase_if(b->pins, [&](const auto& entry) { return entry.id == pin; });
        } else if (std::get<model::PortShape>(without.value).id == pin) {
          return;
        }
        std::vector<AlignmentGuide> all;
        shape_candidates(id.kind, without, all, 0, 0);
        for (const AlignmentGuide& a : all) {
          if (a.kind == PIN_ROW) rows.push_back(a);
        }
      };
      drawing.blocks_layer(pin_rows);
      drawing.ports_layer(pin_rows);
      // The moving row as the request places it: beside the shape on the
      // target side, shifted by whole rows from the pin's own stub.
      std::vector<AlignmentGuide> moving_row;
      if (const auto found = drawing.pin_on_shape(pin)) {
        const auto& [ref, record] = *found;
        if (const auto stub = ref.pin_stub_rect(pin)) {
          const geom::Rect r = ref.gui_rect();
          const float half = (stub->max.x - stub->min.x) / 2.0f;
          const float x = request.side == PinSide::West ? r.min.x - half : r.max.x + half;
          const float rows_moved = static_cast<float>(static_cast<std::int64_t>(request.slot) -
                                                      static_cast<std::int64_t>(record->slot.offset));
          moving_row.push_back({(stub->min.y + stub->max.y) / 2.0f + 45.0f * rows_moved, x, x, PIN_ROW, HORIZONTAL});
        }
      }
      EXPECT_EQ(pin_drag_guides(drawing, std::span(&request, 1), std::span(&pin, 1)), match_guides(moving_row, rows));
    }
  }
  // Each document after the first took the features over from the last.
  const auto derived = std::count_if(sink.lines().begin(), sink.lines().end(), [](const auto& line) {
    return line.is_span && line.message == "enter scope_features_derived";
  });
  EXPECT_GE(derived, 29);
}

}  // namespace
}  // namespace tavrendol::editor::widget
