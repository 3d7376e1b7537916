// Slot markers: where blocks offer new pins, which marker the pointer is at,
// how markers are drawn, and adding a pin at one.
//
// The sample's b1 stands at (0, 0)–(120, 105) with p1 (west) and p2 (east)
// on its first row, so it offers its second row on both sides; b3 is locked.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "editor/widget/spatial.hpp"
#include "paint/canvas.hpp"
#include "tools/create/text_edit.hpp"
#include "tools/route/new_pin.hpp"
#include "tools/select/pin_select.hpp"
#include "tools/select/resize_block.hpp"
#include "tools/tests/tool_fixture.hpp"
#include "tools/transition.hpp"

namespace tavrendol::tools {

using doc::BlockId;
using paint::Interaction;
using paint::PointerKind;

namespace new_pin_cases {

using namespace tools::testing;
using doc::PinId;
using route::SlotMarker;

// Builds a marker at (x, y). By default it belongs to block 1 at offset 0 on the west side, and
// the cases override only what they test.
SlotMarker marker(float x, float y, std::uint32_t block = 1, float offset = 0.0f,
                  PinSide side = PinSide::West) {
  return SlotMarker{{x, y}, BlockId{block}, offset, side};
}

// The stub line lies 15 pixels outside the block, so the west stub is at 0 − 15 = −15 and the east
// stub at 120 + 15 = 135. Rows sit 45 apart: row 1 has offset 45 and y 75.
TEST(NewPin, ABlockOffersItsFreeRowsOnTheStubLine) {
  Bench bench;
  auto drawing = bench.session.drawing();
  const std::vector<SlotMarker> expected = {
      {{-15.0f, 75.0f}, BlockId{1}, 45.0f, PinSide::West},
      {{135.0f, 75.0f}, BlockId{1}, 45.0f, PinSide::East},
  };
  EXPECT_EQ(route::markers_on(drawing, BlockId{1}), expected);
  // The locked block still has free rows; only the offer leaves it out.
  EXPECT_FALSE(route::markers_on(drawing, BlockId{3}).empty());
  // Asking for a block outside the current scope, or one that does not exist, gives an empty list
  // instead of failing.
  EXPECT_TRUE(route::markers_on(drawing, BlockId{5}).empty()) << "not a block of this scope";
  EXPECT_TRUE(route::markers_on(drawing, BlockId{42}).empty()) << "no such block";
}

TEST(NewPin, LockedBlocksAndReadOnlySessionsOfferNoMarkers) {
  {
    Bench bench;
    auto drawing = bench.session.drawing();
    // At the root scope, b3 is locked and b5 lies inside b1, so b1 is the only block whose markers
    // are offered.
    EXPECT_EQ(route::markers_in_scope(drawing), route::markers_on(drawing, BlockId{1}));
    // `offered_markers` takes an explicit list of blocks and drops the locked one, even though b3
    // is listed first.
    const BlockId both[] = {BlockId{3}, BlockId{1}};
    EXPECT_EQ(route::offered_markers(drawing, both), route::markers_on(drawing, BlockId{1}));
  }
  {
    // In a read-only bench no block offers markers at all.
    Bench bench(true);
    auto drawing = bench.session.drawing();
    EXPECT_TRUE(route::markers_in_scope(drawing).empty());
  }
  {
    // Inside b1 its child b5 is the one block on offer.
    Bench bench(false, {BlockId{1}});
    auto drawing = bench.session.drawing();
    const std::vector<SlotMarker> markers = route::markers_in_scope(drawing);
    ASSERT_FALSE(markers.empty());
    for (const SlotMarker& m : markers) EXPECT_EQ(m.block, BlockId{5});
  }
}

// Two radii apply here. A marker is active when it is strictly within 45 of the point, and
// accepted when strictly within 15. At (0, 15), m0 and m1 are both exactly 15 away: neither is
// accepted, and the tie leaves m0, the first, active.
TEST(NewPin, TheNearestMarkerStrictlyWithinEachRadius) {
  // Markers of blocks 1 and 2; m0 and m1 are equally far from (0, 15).
  const SlotMarker markers[] = {
      marker(0.0f, 0.0f, 1), marker(0.0f, 30.0f, 2), marker(100.0f, 0.0f, 1), marker(0.0f, 75.0f, 2)};
  struct Case {
    const char* name;
    geom::Pos2 point;
    std::optional<std::size_t> active;
    std::optional<std::size_t> accepted;
    std::optional<std::uint32_t> block;
  };
  const Case cases[] = {
      {"on a marker", {100.0f, 0.0f}, 2, 2, 1},
      {"a tie keeps the first", {0.0f, 15.0f}, 0, std::nullopt, 1},
      {"just inside 15", {0.0f, 89.9f}, 3, 3, 2},
      {"exactly 15 away: active, not accepted", {0.0f, 90.0f}, 3, std::nullopt, 2},
      {"just inside 45", {0.0f, 119.9f}, 3, std::nullopt, 2},
      {"exactly 45 away: nothing", {0.0f, 120.0f}, std::nullopt, std::nullopt, std::nullopt},
      {"NaN is near nothing", {NAN, 0.0f}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(route::active_marker(markers, c.point), c.active) << c.name;
    const std::optional<SlotMarker> accepted = route::marker_at(markers, c.point);
    EXPECT_EQ(accepted, c.accepted ? std::optional(markers[*c.accepted]) : std::nullopt) << c.name;
    // `nearest_block_markers` returns every marker of the nearest marker's block, in input order.
    // At (0, 15) that is block 1, so it returns m0 and m2.
    const std::vector<SlotMarker> own = route::nearest_block_markers(markers, c.point);
    if (!c.block) {
      EXPECT_TRUE(own.empty()) << c.name;
      continue;
    }
    // The expected list comes from filtering the input in its own order, so any reordering by the
    // function fails the case.
    std::vector<SlotMarker> expected;
    for (const SlotMarker& m : markers)
      if (m.block.value == *c.block) expected.push_back(m);
    EXPECT_EQ(own, expected) << c.name;
  }
  // An empty list of markers yields no active index.
  EXPECT_FALSE(route::active_marker({}, {0.0f, 0.0f}));
}

TEST(NewPin, MarkersNearAPointAnswerAsAllOfTheScope) {
  // Blocks side by side and one below the other, short and tall, some with
  // pins, one locked: at every point of a fine grid the markers near it,
  // found through the spatial index, give the same active, accepted and
  // nearest-block answers as every marker of the scope, and keep its order.
  const Document document = folded({
      created<BlockOp>(1, block_at(0, 0, 0, 8, 7)),
      created<BlockOp>(2, block_at(0, 10, 0, 4, 3)),
      created<BlockOp>(3, block_at(0, 0, 9, 6, 12)),
      created<BlockOp>(4, with<Block>([](Block& b) {
                         b.rect = GridRect{{9, 9}, {4, 4}};
                         b.locked = true;
                       })),
      created<BlockOp>(6, block_at(0, 16, 4, 3, 2)),
      created<PinOp>(1, pin_named(1, "a", PinSlot{PinSide::West, 0})),
      created<PinOp>(2, pin_named(3, "b", PinSlot{PinSide::East, 2})),
      created<PinOp>(3, pin_named(2, "c", PinSlot{PinSide::East, 4})),
  });
  Bench bench(document, false);
  // All markers are collected from an unindexed drawing; they serve as the reference answer for
  // every grid point.
  std::vector<SlotMarker> all;
  {
    auto drawing = bench.session.drawing();
    all = route::markers_in_scope(drawing);
  }
  ASSERT_GT(all.size(), 10u);
  // The spatial index is built from its own drawing before the indexed drawing is opened, so that
  // `markers_near` can query it.
  const editor::widget::SpatialIndex index = [&] {
    auto drawing = bench.session.drawing();
    return editor::widget::SpatialIndex::from_drawing(drawing);
  }();
  auto drawing = bench.session.indexed(index);
  std::size_t accepted = 0;
  for (float y = -60.0f; y < 400.0f; y += 2.5f) {
    for (float x = -60.0f; x < 400.0f; x += 2.5f) {
      const geom::Pos2 p{x, y};
      const std::vector<SlotMarker> near = route::markers_near(drawing, p);
      // Each find starts where the previous one stopped, so near markers must appear in the same
      // relative order as in the full list.
      auto from = all.begin();
      for (const SlotMarker& m : near) {
        from = std::find(from, all.end(), m);
        ASSERT_NE(from, all.end()) << x << " " << y;
      }
      const std::optional<SlotMarker> at = route::marker_at(all, p);
      EXPECT_EQ(route::marker_at(near, p), at) << x << " " << y;
      EXPECT_EQ(route::nearest_block_markers(near, p), route::nearest_block_markers(all, p)) << x << " " << y;
      const std::optional<std::size_t> active = route::active_marker(all, p);
      const std::optional<std::size_t> active_near = route::active_marker(near, p);
      ASSERT_EQ(active.has_value(), active_near.has_value()) << x << " " << y;
      // Indices differ between the two lists, so the test compares the markers those indices point
      // at.
      if (active) EXPECT_EQ(near[*active_near], all[*active]) << x << " " << y;
      accepted += at.has_value();
    }
  }
  // Guards the sweep against passing vacuously: more than 100 of the 2.5-pixel grid points must
  // hit an accepted marker.
  EXPECT_GT(accepted, 100u);
  EXPECT_TRUE(route::markers_near(drawing, {NAN, 0.0f}).empty());
}

// The key is built from the name, block, side and slot row, and ignores position. Offset 44 lands
// in the same row 1 as 45, so rows are rounded to the nearest; a NaN offset counts as row 0.
TEST(NewPin, AnimationKeysFollowTheNameBlockSideAndRow) {
  const SlotMarker m = marker(0.0f, 0.0f, 1, 45.0f, PinSide::West);
  const auto key = [](std::string_view name, SlotMarker x) { return route::anim_key(name, x); };
  // A canvas widget's identity: the name, the block, the side byte, the slot.
  EXPECT_EQ(key(route::MARKER_KEY, m), paint::hash_of(route::MARKER_KEY, 1u, std::uint8_t{0}, 1));
  EXPECT_EQ(key(route::MARKER_KEY, m), key(route::MARKER_KEY, marker(9.0f, 9.0f, 1, 44.0f)))
      << "the same row, wherever it is drawn";
  EXPECT_NE(key(route::MARKER_KEY, m), key(route::ROUTE_MARKER_KEY, m));
  EXPECT_NE(key(route::MARKER_KEY, m), key(route::MARKER_KEY, marker(0.0f, 0.0f, 2, 45.0f)));
  EXPECT_NE(key(route::MARKER_KEY, m), key(route::MARKER_KEY, marker(0.0f, 0.0f, 1, 45.0f, PinSide::East)));
  EXPECT_NE(key(route::MARKER_KEY, m), key(route::MARKER_KEY, marker(0.0f, 0.0f, 1, 90.0f)));
  EXPECT_EQ(key(route::MARKER_KEY, marker(0.0f, 0.0f, 1, NAN)), key(route::MARKER_KEY, marker(0.0f, 0.0f, 1, 0.0f)));
}

// The ring grows linearly with t from 0.49 to 1 times MARKER_RADIUS. At t 0.5 this is 0.745 times
// the radius, drawn after the dot that is still fading. The plus is two segments: the first starts
// at the left end of its arm, the second ends at the bottom end.
TEST(NewPin, AMarkerFadesFromADotIntoARingWithAPlus) {
  struct Case {
    const char* name;
    float t;
    std::vector<float> radii;
    std::size_t segments;
  };
  const Case cases[] = {
      {"at rest: the dot", 0.0f, {route::DOT_RADIUS}, 0},
      {"half open: both", 0.5f, {route::DOT_RADIUS, (0.51f * 0.5f + 0.49f) * route::MARKER_RADIUS}, 2},
      {"open: the ring and the plus", 1.0f, {route::MARKER_RADIUS}, 2},
  };
  for (const Case& c : cases) {
    Pointed p;
    route::draw_marker(p.style, {10.0f, 20.0f}, c.t);
    const auto circles = drawn<paint::Circle>(p.recording.ops());
    ASSERT_EQ(circles.size(), c.radii.size()) << c.name;
    for (std::size_t i = 0; i < circles.size(); ++i) EXPECT_FLOAT_EQ(circles[i].radius, c.radii[i]) << c.name;
    const auto segments = drawn<paint::Segment>(p.recording.ops());
    ASSERT_EQ(segments.size(), c.segments) << c.name;
    if (!segments.empty()) {
      EXPECT_EQ(segments[0].a, (geom::Pos2{10.0f - route::PLUS_ARM, 20.0f})) << c.name;
      EXPECT_EQ(segments[1].b, (geom::Pos2{10.0f, 20.0f + route::PLUS_ARM})) << c.name;
    }
  }
}

// The two markers are on rows 0 and 1 of block 1, so each eases under a distinct key. With the
// press at (0, 44) near the second marker, the second is drawn open with its plus while the first
// stays a dot.
TEST(NewPin, APressOnAMarkerDrawsItPressedAndAHoverOpensTheActiveOne) {
  // Rows of their own, so that each eases under its own key.
  const SlotMarker markers[] = {marker(0.0f, 0.0f, 1, 0.0f), marker(0.0f, 45.0f, 1, 45.0f)};
  const auto radii = [](const Pointed& p) {
    std::vector<float> out;
    for (const auto& c : drawn<paint::Circle>(p.recording.ops())) out.push_back(c.radius);
    return out;
  };
  {
    Pointed p({{0.0f, 40.0f}});
    auto drawing = p.session.drawing();
    const Interaction in = at(PointerKind::None, 0.0f, 40.0f, geom::Pos2{0.0f, 44.0f});
    route::draw_markers(markers, Frame{drawing, in, p.recording, p.style});
    EXPECT_EQ(radii(p), (std::vector<float>{route::DOT_RADIUS, route::MARKER_RADIUS}));
    EXPECT_EQ(drawn<paint::Segment>(p.recording.ops()).size(), 2u) << "the pressed marker's plus";
  }
  {
    // A press beside every marker draws them as the interaction says.
    Pointed p({{0.0f, 30.0f}});
    auto drawing = p.session.drawing();
    const Interaction in = at(PointerKind::Hover, 0.0f, 30.0f, geom::Pos2{50.0f, 50.0f});
    route::draw_markers(markers, Frame{drawing, in, p.recording, p.style});
    EXPECT_EQ(radii(p), (std::vector<float>{route::DOT_RADIUS, route::MARKER_RADIUS}));
  }
  {
    // A click at the same point leaves both as dots; only a hover opens a marker.
    Pointed p({{0.0f, 30.0f}});
    auto drawing = p.session.drawing();
    const Interaction in = at(PointerKind::Click, 0.0f, 30.0f);
    route::draw_markers(markers, Frame{drawing, in, p.recording, p.style});
    EXPECT_EQ(radii(p), (std::vector<float>{route::DOT_RADIUS, route::DOT_RADIUS})) << "only a hover opens";
  }
}

// Only markers strictly within 45 of the pointer are drawn. From (0, 5) the distances are 5, 40
// and 85, so two are drawn. From (0, 22.5) they are 22.5, 22.5 and 67.5. From (200, 0) none is
// drawn.
TEST(NewPin, TheRouteToolDrawsOnlyTheMarkersNearThePointer) {
  const SlotMarker markers[] = {marker(0.0f, 0.0f, 1, 0.0f), marker(0.0f, 45.0f, 1, 45.0f),
                               marker(0.0f, 90.0f, 1, 90.0f)};
  struct Case {
    const char* name;
    geom::Pos2 pointer;
    std::vector<float> radii;
  };
  const Case cases[] = {
      {"on the first: it opens, the second stays a dot", {0.0f, 5.0f}, {route::MARKER_RADIUS, route::DOT_RADIUS}},
      {"between two: neither opens", {0.0f, 22.5f}, {route::DOT_RADIUS, route::DOT_RADIUS}},
      {"far from all: nothing", {200.0f, 0.0f}, {}},
  };
  for (const Case& c : cases) {
    Pointed p(std::optional(c.pointer));
    auto drawing = p.session.drawing();
    const Interaction in = at(PointerKind::Hover, c.pointer.x, c.pointer.y);
    route::draw_route_markers(markers, Frame{drawing, in, p.recording, p.style}, c.pointer);
    std::vector<float> radii;
    for (const auto& circle : drawn<paint::Circle>(p.recording.ops())) radii.push_back(circle.radius);
    EXPECT_EQ(radii, c.radii) << c.name;
  }
}

TEST(NewPin, APinAddedAtAMarkerIsNumberedAfterTheLargestPortNumber) {
  // Block 1 is 8×10 cells, so its east stub is at 135. East rows 0 and 1 hold pins, so at 30 + 2 ×
  // 45 = 120 the free marker is east row 2.
  Session session(folded({
      created<BlockOp>(1, block_at(0, 0, 0, 8, 10)),
      created<BlockOp>(2, with<Block>([](Block& b) {
                         b.rect = GridRect{{20, 0}, {8, 7}};
                         b.locked = true;
                       })),
      created<PinOp>(1, pin_named(1, "Port 4", PinSlot{PinSide::West, 0})),
      created<PinOp>(2, pin_named(1, "Port 2", PinSlot{PinSide::East, 0})),
      created<PinOp>(3, pin_named(1, "Port x", PinSlot{PinSide::East, 1})),
  }));
  auto drawing = session.drawing();
  const std::optional<SlotMarker> free = route::marker_at(route::markers_in_scope(drawing), {135.0f, 120.0f});
  ASSERT_TRUE(free);
  EXPECT_EQ(free->side, PinSide::East);
  // The new pin is named after the largest port number among the existing names, 4 from "Port 4",
  // so it becomes "Port 5"; "Port x" carries no number and is ignored.
  const std::optional<Transition> next = route::add_pin(drawing, *free);
  ASSERT_TRUE(next && next->tool());
  // Naming the new pin comes next, or its selection when no name field opens.
  std::optional<PinId> pin;
  // Either tool may follow the add, so the pin's id is taken from whichever one came back.
  if (const auto* naming = std::get_if<create::RenamePin>(&next->tool()->value)) {
    EXPECT_FALSE(naming->tag);
    pin = naming->pin;
  } else if (const auto* selected = std::get_if<select::SelectPin>(&next->tool()->value)) {
    pin = selected->pin;
  }
  ASSERT_TRUE(pin);
  const Pin* added = session.predicted().pin(*pin);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->name, "Port 5");
  EXPECT_EQ(added->owner, BlockId{1});
  EXPECT_EQ(added->slot, (PinSlot{PinSide::East, 2}));

  // A locked block takes no pin: nothing is authored and the tool stays.
  const std::vector<std::string> before = session.ops();
  EXPECT_FALSE(route::add_pin(drawing, SlotMarker{{435.0f, 30.0f}, BlockId{2}, 0.0f, PinSide::East}));
  EXPECT_EQ(session.ops(), before);
}

}  // namespace
}  // namespace tavrendol::tools
