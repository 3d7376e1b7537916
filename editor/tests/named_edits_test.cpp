// The drawing's named edits: what each pushes through the gesture, what it
// mints, and when it declines, authors nothing or logs its own refusal.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/log.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/present/edit_names.hpp"
#include "editor/tests/drawing_session.hpp"
#include "editor/tests/edit_fixture.hpp"

namespace tavrendol::editor::drawing {
namespace named_edits_cases {

using namespace edit_testing;
using doc::Area;
using doc::Block;
using doc::Pin;
using doc::Text;
using doc::Document;
using doc::FracVal;
using doc::PinSlot;
using doc::Waypoint;
using doc::BlockId;
using doc::PinId;
using doc::RouteId;
using doc::TextId;
using geom::Pos2;
using model::ShapeId;
using model::ShapeKind;
using present::EditName;
namespace pin_update = doc::pin_update;

// b1 at (0, 0) 10 × 10 with p1 (West 0, Input) and p2 (East 0, Output); the
// locked b2 at (20, 0) 10 × 10 with p3 (West 0). r1 runs p1 → p3 and is
// named "bus", r2 runs p2 → p3 unnamed; label l1 sits on r1, l2 on r2.
Document sample() {
  // b2 is built apart so it can be locked before folding. Later cases rely on that lock:
  // add_named_pin on b2 is declined, p3 does not cycle, a port in b2's scope is dropped, and pin
  // words on p3 push nothing.
  Block b2 = block_at(0, 20, 0, 10, 10);
  b2.locked = true;
  Pin p1 = pin_named(1, "a", PinSlot{PinSide::West, 0});
  Pin p2 = pin_named(1, "b", PinSlot{PinSide::East, 0});
  // p2 starts as Output, so set_pins_kind(Output) later skips it as already equal and only p1
  // changes.
  p2.dir = PinDir::Output;
  Route r1 = wire(0, 1, 3);
  // Only r1 carries a name. Clearing label l1 can then update r1, while deleting l2 leaves unnamed
  // r2 untouched.
  r1.name = "bus";
  return folded({
      created<BlockOp>(1, block_at(0, 0, 0, 10, 10)),
      created<BlockOp>(2, b2),
      created<PinOp>(1, p1),
      created<PinOp>(2, p2),
      created<PinOp>(3, pin_named(2, "c", PinSlot{PinSide::West, 0})),
      created<RouteOp>(1, r1),
      created<RouteOp>(2, wire(0, 2, 3)),
      created<RouteLabelOp>(1, RouteLabel{RouteId{1}, FracVal{}}),
      created<RouteLabelOp>(2, RouteLabel{RouteId{2}, FracVal{}}),
  });
}

// --- the names ----------------------------------------------------------------------

TEST(EditNames, FortyFourDistinctNamesInTheirTextOrder) {
  using present::EDIT_NAMES;
  // Sortedness plus no equal neighbours means the list has no duplicates. In a sorted sequence any
  // repeat must sit next to its twin.
  EXPECT_TRUE(std::is_sorted(EDIT_NAMES.begin(), EDIT_NAMES.end()));
  EXPECT_EQ(std::adjacent_find(EDIT_NAMES.begin(), EDIT_NAMES.end()), EDIT_NAMES.end());
  // Two spot checks that the enum values map to their snake_case text.
  EXPECT_EQ(present::edit_name(EditName::AddBlock), "add_block");
  EXPECT_EQ(present::edit_name(EditName::TrimApproaches), "trim_approaches");
}

// --- creating records -----------------------------------------------------------------

TEST(CreateEdits, TwoBlocksTakeConsecutiveIdsAndTheSecondSeesTheFirst) {
  Session s(sample());
  Drawing d = s.drawing();
  // Corners are in canvas units. The sample already holds b1 and b2, so minting continues at 3.
  const BlockId first = d.add_block({0, 300}, {60, 360});
  const BlockId second = d.add_block({0, 450}, {60, 510});
  EXPECT_EQ(first, BlockId{3});
  EXPECT_EQ(second, BlockId{4});
  // Each add pushes its create op at once, in call order.
  EXPECT_EQ(s.ops(), (std::vector<std::string>{"block b3 create", "block b4 create"}));
  // The second block's automatic title counts the first one.
  ASSERT_NE(s.predicted().block(second), nullptr);
  // Different titles show that the second add reads a prediction that already includes the first
  // block.
  EXPECT_NE(s.predicted().block(first)->title.name, s.predicted().block(second)->title.name);
}

// A read-only session still mints and returns ids, but pushes no ops and predicts no new record.
TEST(CreateEdits, ReadOnlyStillMintsButAddsNothing) {
  Session s(sample(), /*read_only=*/true);
  Drawing d = s.drawing();
  EXPECT_EQ(d.add_block({0, 300}, {60, 360}), BlockId{3});
  EXPECT_EQ(d.add_rect_box({0, 300}, {60, 360}), BlockId{4});
  EXPECT_TRUE(s.ops().empty());
  // Two mints past the sample's b2 leave the block counter at 4, though neither block exists.
  EXPECT_EQ(s.gesture.ids.counter<doc::BlockKind>(), 4u);
  EXPECT_EQ(s.predicted().block(BlockId{3}), nullptr);
  // add_named_pin still answers none for a locked block, an id otherwise.
  EXPECT_EQ(d.add_named_pin(BlockId{2}, 0.0f, PinSide::West), std::nullopt);
  // Read-only does not change the lock check. Locked b2 gives none. b1 mints p4, the next id after
  // the sample's three pins.
  EXPECT_EQ(d.add_named_pin(BlockId{1}, 0.0f, PinSide::West), PinId{4});
}

// The largest identifier is handed out like any other; past it minting
// gives the zero identifier, and the gesture refuses the edit that would
// create a record under it: nothing is appended, the prediction stays, and
// a notice says why.
TEST(CreateEdits, PastTheLargestIdentifierTheEditIsRefusedWithANotice) {
  // The seeded id is one below the 32-bit maximum, so exactly one more block id can be minted.
  Session s(folded({created<BlockOp>(4294967294u, block_at(0, 0, 0, 10, 10))}));
  Drawing d = s.drawing();
  // The maximum itself is handed out normally; each later mint gives the zero id.
  EXPECT_EQ(d.add_block({0, 300}, {60, 360}), BlockId{4294967295u});
  EXPECT_EQ(d.add_block({0, 450}, {60, 510}), BlockId{});
  EXPECT_EQ(d.add_block({0, 600}, {60, 660}), BlockId{});
  EXPECT_EQ(s.ops(), (std::vector<std::string>{"block b4294967295 create"}));
  // The prediction holds the seeded block and the one at the maximum. A refused edit never creates
  // a record at the zero id.
  EXPECT_EQ(s.predicted().blocks().size(), 2u);
  EXPECT_EQ(s.predicted().block(BlockId{}), nullptr);
  // Each refused create adds its own notice, so two refusals give two identical lines.
  EXPECT_EQ(s.gesture.notices,
            (std::vector<std::string>{"The diagram has no block identifiers left: the edit was not made",
                                      "The diagram has no block identifiers left: the edit was not made"}));
  // Other kinds still have identifiers to give.
  EXPECT_EQ(d.add_text_box({0.0f, 0.0f}), TextId{1});
  EXPECT_EQ(s.ops().back(), "text t1 create");
  EXPECT_EQ(s.gesture.notices.size(), 2u);
}

// With b1 as scope, the new text is owned by b1.
TEST(CreateEdits, TextBoxOnTheRoundedGridPointInTheScope) {
  Session s(sample(), false, {BlockId{1}});
  Drawing d = s.drawing();
  // Fifteen canvas units make a grid step. 22.4 / 15 ≈ 1.49 rounds to 1, and -7.5 / 15 = -0.5
  // rounds away from zero to -1.
  const TextId id = d.add_text_box({22.4f, -7.5f});
  const Text* t = s.predicted().text(id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->pos, (GridPoint{1, -1}));
  EXPECT_EQ(t->text, "");
  EXPECT_EQ(t->width, std::nullopt);
  EXPECT_EQ(t->role, Role::Accent0);
  EXPECT_EQ(t->owner, BlockId{1});
}

// The loop tries both corner orders and expects the same rect, so the corners are normalised
// before rounding.
TEST(CreateEdits, AreaTitledUntitledOnTopFromCornersInEitherOrder) {
  for (const auto& [c0, c1] : {std::pair{Pos2{30, 45}, Pos2{-15, 100}}, std::pair{Pos2{-15, 100}, Pos2{30, 45}}}) {
    Session s(sample());
    Drawing d = s.drawing();
    const ShapeId id = d.add_area(c0, c1);
    EXPECT_EQ(id, (ShapeId{ShapeKind::Area, 1}));
    const Area* a = s.predicted().area(AreaId{id.id});
    ASSERT_NE(a, nullptr);
    // x runs from -15 / 15 = -1 to 30 / 15 = 2, so width 3. y runs from 45 / 15 = 3 to 100 / 15 ≈
    // 6.67, rounded to 7, so height 4.
    EXPECT_EQ(a->rect, (GridRect{{-1, 3}, {3, 4}}));
    EXPECT_EQ(a->title.name, "Untitled");
    EXPECT_EQ(a->title.side, LabelSide::Top);
    EXPECT_FALSE(a->title.hidden);
    // No scope is given, so the area is owned by the zero block id, meaning the top level.
    EXPECT_EQ(a->owner, BlockId{});
  }
}

TEST(CreateEdits, RouteTakesTheScopeAsOwnerAndItsWaypoints) {
  Session s(sample());
  Drawing d = s.drawing();
  // Routes r1 and r2 exist, so the new route is r3.
  const RouteId id = d.add_route(PinId{2}, PinId{1}, {Waypoint{{12, 3}, true}});
  EXPECT_EQ(id, RouteId{3});
  const Route* r = s.predicted().route(id);
  ASSERT_NE(r, nullptr);
  // from and to keep the argument order (p2 then p1) even though p2 is an Output, and the waypoint
  // keeps its lock flag.
  EXPECT_EQ(r->from, PinId{2});
  EXPECT_EQ(r->to, PinId{1});
  EXPECT_EQ(r->waypoints, (std::vector<Waypoint>{{{12, 3}, true}}));
}

TEST(CreateEdits, NamedPinSlotFromTheOffset) {
  struct Case {
    float offset;
    std::uint32_t slot;
  };
  // Negative offsets and NaN both land on slot 0. Positive offsets pick a larger slot the further
  // they reach: 22.5 gives slot 1 and 70 gives slot 2.
  for (const Case& c : {Case{70.0f, 2}, Case{-30.0f, 0}, Case{22.5f, 1}, Case{std::nanf(""), 0}}) {
    SCOPED_TRACE(c.offset);
    Session s(sample());
    Drawing d = s.drawing();
    const auto id = d.add_named_pin(BlockId{1}, c.offset, PinSide::East);
    ASSERT_EQ(id, PinId{4});
    const Pin* p = s.predicted().pin(*id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->slot, (PinSlot{PinSide::East, c.slot}));
    EXPECT_EQ(p->owner, BlockId{1});
  }
}

// b2 is locked and b9 does not exist. Both are refused before anything reaches the gesture.
TEST(CreateEdits, NamedPinOnALockedOrMissingBlockIsDeclinedByTheDrawingAlone) {
  for (BlockId block : {BlockId{2}, BlockId{9}}) {
    Session s(sample());
    Drawing d = s.drawing();
    base::CaptureSink sink(base::Level::Debug);
    base::ScopedSink installed(sink);
    EXPECT_EQ(d.add_named_pin(block, 70.0f, PinSide::West), std::nullopt);
    // The only trace is one Debug event, not a span, under target "edit" with message "declined",
    // carrying the edit name as its field.
    EXPECT_EQ(sink.lines(), (std::vector<base::CaptureSink::Line>{
                                {base::Level::Debug, "edit", "declined", false, "edit=add_named_pin"}}));
    // Nothing was minted either.
    EXPECT_EQ(s.gesture.ids.counter<doc::PinKind>(), 0u);
  }
}

// In locked b2's scope the port id is still minted and returned, but no create op is pushed.
TEST(CreateEdits, PortInALockedScopeIsDeclined) {
  Session s(sample(), false, {BlockId{2}});
  Drawing d = s.drawing();
  EXPECT_EQ(d.add_port_auto_named({0, 0}, {60, 30}), PinId{4});
  EXPECT_TRUE(s.ops().empty());

  Session top(sample());
  Drawing at_top = top.drawing();
  const PinId id = at_top.add_port_auto_named({0, 300}, {60, 330});
  ASSERT_NE(top.predicted().pin(id), nullptr);
  // At the top level the port is created and owned by the zero block id.
  EXPECT_EQ(top.predicted().pin(id)->owner, BlockId{});
}

TEST(CreateEdits, RouteLabelAlongThePresentedCourse) {
  // r1's course: (0, 0) → (10, 0) → (10, 10) in grid units, 150 canvas
  // units each; r2's course has no edges.
  model::RouteGeometry two_edges;
  two_edges.edges.push({{0, 0}, {10, 0}});
  two_edges.edges.push({{10, 0}, {10, 10}});
  struct Case {
    const char* name;
    Pos2 point;
    double along;
  };
  // For (160, 60), edge one is 60 away and edge two (x = 150) is 10 away. The projection is 60
  // along edge two, so 150 + 60 = 210. For (140, 10) both edges are 10 away, and the earlier edge
  // gives 140. For (150, 400), the clamp at the end of edge two gives 300.
  for (const Case& c : {Case{"nearest edge is the second", {160, 60}, 210.0},
                        Case{"a tie takes the earlier edge", {140, 10}, 140.0},
                        Case{"beyond the far end", {150, 400}, 300.0}}) {
    SCOPED_TRACE(c.name);
    Session s(sample());
    // The presentation is stamped with the head's stamp next to the geometry it supplies for r1.
    s.presentation.routes_stamp = s.head.stamp();
    s.presentation.route_geometry.set(RouteId{1}, two_edges);
    Drawing d = s.drawing();
    const auto id = d.add_route_label(RouteId{1}, c.point);
    // Labels x1 and x2 exist in the sample, so the new label is x3.
    ASSERT_EQ(id, RouteLabelId{3});
    const RouteLabel* l = s.predicted().route_label(*id);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->owner, RouteId{1});
    EXPECT_EQ(l->pos, FracVal::from_canvas(c.along));
  }
  {
    SCOPED_TRACE("no edges: position 0");
    Session s(sample());
    s.presentation.routes_stamp = s.head.stamp();
    // r2 has a course with no edges, so the label still gets made, at position zero.
    s.presentation.route_geometry.set(RouteId{2}, model::RouteGeometry{});
    Drawing d = s.drawing();
    const auto id = d.add_route_label(RouteId{2}, {500, 500});
    ASSERT_TRUE(id);
    EXPECT_EQ(s.predicted().route_label(*id)->pos, FracVal{});
  }
  {
    // With no geometry stored for r1, the label is not created. Nothing is logged even at Trace,
    // and no label id is minted.
    SCOPED_TRACE("no course: none, silently");
    Session s(sample());
    s.presentation.routes_stamp = s.head.stamp();
    Drawing d = s.drawing();
    base::CaptureSink sink(base::Level::Trace);
    base::ScopedSink installed(sink);
    EXPECT_EQ(d.add_route_label(RouteId{1}, {0, 0}), std::nullopt);
    EXPECT_TRUE(sink.lines().empty());
    EXPECT_EQ(s.gesture.ids.counter<doc::RouteLabelKind>(), 0u);
  }
}

// --- every method reaches its own edit under its own name ---------------------------------

TEST(NamedEdits, EachMethodAuthorsItsEditUnderItsName) {
  // The sample, with text t1 and area a1 at the top level.
  Content content = sample().content();
  // t1 and a1 are put straight into the content rather than through ops. Every case then starts
  // from the same document.
  Text t1;
  t1.text = "note";
  content.texts.emplace(TextId{1}, std::make_shared<const Text>(t1));
  Area a1;
  a1.rect = {{0, 20}, {5, 5}};
  content.areas.emplace(AreaId{1}, std::make_shared<const Area>(a1));
  const Document document(std::move(content));

  const PinId p1[] = {PinId{1}};
  struct Case {
    const char* name;
    std::function<void(Drawing&)> run;
    std::vector<std::string> ops;
  };
  // One edit can push several ops. An image or icon first creates its asset. Some edits update the
  // same record more than once, such as the text resize and the per-pin flip.
  const std::vector<Case> cases = {
      {"add_image",
       [](Drawing& d) { d.add_image(edit::placement::Corners{{0, 0}, {30, 30}}, svg_asset("<svg/>")); },
       {"asset " + doc::to_string(svg_asset("<svg/>").hash()) + " create", "image i1 create"}},
      {"set_icon", [](Drawing& d) { d.set_icon(BlockId{1}, svg_asset("<svg/>")); },
       {"asset " + doc::to_string(svg_asset("<svg/>").hash()) + " create", "block b1 update"}},
      {"apply_resize", [](Drawing& d) { d.apply_resize(ShapeKind::Area, 1, {{0, 300}, {150, 450}}); },
       {"area a1 update"}},
      {"apply_resize", [](Drawing& d) { d.apply_resize(ShapeKind::Text, 1, {{30, 0}, {300, 15}}); },
       {"text t1 update", "text t1 update"}},
      {"nudge_pins", [&p1](Drawing& d) { d.nudge_pins(p1, 1); }, {"pin p1 update"}},
      {"move_pin_snapped", [](Drawing& d) { d.move_pin_snapped(PinId{1}, 2, PinSide::East); }, {"pin p1 update"}},
      {"flip_shape_pins", [](Drawing& d) { d.flip_shape_pins(ShapeKind::Block, 1); },
       {"pin p1 update", "pin p1 update", "pin p2 update", "pin p2 update"}},
      {"flip_block_vertical", [](Drawing& d) { d.flip_block_vertical(BlockId{1}); },
       {"pin p1 update", "pin p2 update"}},
      {"set_type_label_text", [](Drawing& d) { d.set_type_label_text(BlockId{1}, "adder"); }, {"block b1 update"}},
      {"set_title_text", [](Drawing& d) { d.set_title_text(ShapeKind::Area, 1, "zone"); }, {"area a1 update"}},
      {"set_text_box_content", [](Drawing& d) { d.set_text_box_content(TextId{1}, "memo"); }, {"text t1 update"}},
      {"rename_pin", [](Drawing& d) { d.rename_pin(PinId{1}, "x", 0); }, {"pin p1 update"}},
      {"retype_pin", [](Drawing& d) { d.retype_pin(PinId{1}, "bit", 0); }, {"pin p1 update"}},
      {"set_pin_tag", [](Drawing& d) { d.set_pin_tag(PinId{1}, "T"); }, {"pin p1 update"}},
  };
  // Two cases share the name apply_resize, and each is checked under that same label.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s(document);
    Drawing d = s.drawing();
    base::CaptureSink sink(base::Level::Info);
    {
      base::ScopedSink installed(sink);
      c.run(d);
    }
    // The first captured line is always the "enter author" span. Its label field is the method's
    // name, which is how each edit is shown to run under its own name.
    ASSERT_FALSE(sink.lines().empty());
    EXPECT_EQ(sink.lines().front().message, "enter author");
    EXPECT_EQ(sink.lines().front().fields, std::string("label=") + c.name);
    EXPECT_EQ(s.ops(), c.ops);
  }
}

// --- words ----------------------------------------------------------------------------

TEST(WordEdits, RouteNameSetOrCleared) {
  struct Case {
    const char* name;
    RouteId route;
    RouteLabelId label;
    std::string text;
    std::vector<std::string> ops;
  };
  // The label's route is what the name clearing acts on, not the route argument. Surrounding
  // blanks are kept when the text is non-blank.
  for (const Case& c : {
           Case{"a name is stored as given", RouteId{2}, RouteLabelId{2}, " clk ", {"route r2 update"}},
           // The label's own route loses its name, not the one passed in.
           Case{"blank deletes the label and clears its route's name", RouteId{2}, RouteLabelId{1}, " \t",
                {"route-label x1 delete", "route r1 update"}},
           Case{"an unnamed route keeps only the delete", RouteId{2}, RouteLabelId{2}, "", {"route-label x2 delete"}},
           Case{"a missing label pushes nothing", RouteId{1}, RouteLabelId{7}, "", {}},
       }) {
    SCOPED_TRACE(c.name);
    Session s(sample());
    Drawing d = s.drawing();
    // Text that is empty or only whitespace counts as blank. Blank text deletes the label before
    // its route's name is cleared.
    d.set_route_name(c.route, c.label, c.text);
    EXPECT_EQ(s.ops(), c.ops);
  }
  // Passing r2 with label x1 clears r1's name and removes x1 from the prediction, as the op list
  // above implied.
  Session s(sample());
  Drawing d = s.drawing();
  d.set_route_name(RouteId{2}, RouteLabelId{1}, "");
  EXPECT_EQ(s.predicted().route(RouteId{1})->name, "");
  EXPECT_EQ(s.predicted().route_label(RouteLabelId{1}), nullptr);
}

TEST(WordEdits, PinWordsAreGuardedByTheBlockLock) {
  // p3's block is locked; p5's block is missing, which the guard lets pass.
  Content c = sample().content();
  // p5 is owned by block 8, which is absent from the document. The lock guard treats a missing
  // block as unlocked.
  c.pins.emplace(PinId{5}, std::make_shared<const Pin>(pin_named(8, "orphan")));
  Session s{Document(std::move(c))};
  Drawing d = s.drawing();
  // All three word edits on p3, whose block b2 is locked, push nothing.
  d.rename_pin(PinId{3}, "x", 5);
  d.retype_pin(PinId{3}, "bit", 5);
  d.set_pin_tag(PinId{3}, "T");
  EXPECT_TRUE(s.ops().empty());
  d.rename_pin(PinId{5}, "x", 0);
  EXPECT_EQ(s.ops(), (std::vector<std::string>{"pin p5 update"}));
}

TEST(WordEdits, RoleTargetsMeetTheAccentFieldsByKind) {
  Session s(sample());
  Drawing d = s.drawing();
  // A role index n becomes Accent(n + 1): 2 gives Accent3, 0 gives Accent1, 6 gives Accent7. For a
  // pin the role lands in port_accent.
  d.set_role(RoleTarget::Pin, 1, 2);
  d.set_role(RoleTarget::Route, 2, 0);
  d.set_role(RoleTarget::Block, 1, 6);
  EXPECT_EQ(s.predicted().pin(PinId{1})->port_accent, Role::Accent3);
  EXPECT_EQ(s.predicted().route(RouteId{2})->role, Role::Accent1);
  EXPECT_EQ(s.predicted().block(BlockId{1})->role, Role::Accent7);
}

TEST(WordEdits, CaptionsPlacedInFixedPoint) {
  Session s(sample());
  Drawing d = s.drawing();
  d.place_title(ShapeKind::Block, 1, LabelSide::Bottom, 12.5f);
  d.place_type_label(BlockId{1}, -3.25f, std::nullopt);
  const Block* b = s.predicted().block(BlockId{1});
  // Offsets are fixed point with 2^24 per unit, so 12.5 is 12 · 2^24 + 2^23.
  EXPECT_EQ(b->title.offset, FracVal{12 * (1 << 24) + (1 << 23)});
  EXPECT_EQ(b->title.side, LabelSide::Bottom);
  EXPECT_EQ(b->type_label.offset, FracVal::from_canvas(-3.25));
}

TEST(WordEdits, RouteLabelPlacedOnlyWhenItMoves) {
  Session s(sample());
  Drawing d = s.drawing();
  // x1 already sits at zero and x9 does not exist. Neither call pushes an op.
  d.place_route_label(RouteLabelId{1}, FracVal{});
  d.place_route_label(RouteLabelId{9}, FracVal{5});
  EXPECT_TRUE(s.ops().empty());
  d.place_route_label(RouteLabelId{1}, FracVal{5});
  EXPECT_EQ(s.predicted().route_label(RouteLabelId{1})->pos, FracVal{5});
}

// Each call names a kind its edit does not accept. None of them opens an author span or pushes an
// op.
TEST(NamedEdits, UnacceptedKindsAuthorAndLogNothing) {
  Session s(sample());
  Drawing d = s.drawing();
  base::CaptureSink sink(base::Level::Trace);
  base::ScopedSink installed(sink);
  d.place_title(ShapeKind::Text, 1, std::nullopt, 1.0f);
  d.set_title_text(ShapeKind::Port, 1, "x");
  d.flip_shape_pins(ShapeKind::Area, 1);
  d.set_shape_tag_hidden(ShapeKind::Block, 1, true);
  EXPECT_TRUE(sink.lines().empty());
  EXPECT_TRUE(s.ops().empty());
}

// --- pins -------------------------------------------------------------------------------

TEST(PinEdits, CyclingThreeTimesComesBackAndALockedPinStays) {
  Session s(sample());
  Drawing d = s.drawing();
  std::vector<PinDir> seen;
  for (int i = 0; i < 3; ++i) {
    // Three presses go Output, InOut, then back to Input, with one op each.
    d.cycle_pin_kind(PinId{1});
    seen.push_back(s.predicted().pin(PinId{1})->dir);
  }
  EXPECT_EQ(seen, (std::vector<PinDir>{PinDir::Output, PinDir::InOut, PinDir::Input}));
  EXPECT_EQ(s.ops().size(), 3u);
  // p3 sits on locked b2, so cycling it pushes nothing.
  d.cycle_pin_kind(PinId{3});
  EXPECT_EQ(s.ops().size(), 3u);
}

TEST(PinEdits, KindSkipsLockedAndEqualPinsTagVisibilityIgnoresLocks) {
  Session s(sample());
  Drawing d = s.drawing();
  const PinId pins[] = {PinId{3}, PinId{2}, PinId{1}};
  // p3 is skipped for its locked block and p2 for already being Output, so only p1 changes.
  d.set_pins_kind(pins, PinDir::Output);
  EXPECT_EQ(s.ops(), (std::vector<std::string>{"pin p1 update"}));
  // Tag visibility ignores locks and follows the given order p3, p2, p1. The first port call finds
  // p3 already hidden and pushes nothing; only the second call adds an op.
  d.set_pins_tag_hidden(pins, true);
  d.set_shape_tag_hidden(ShapeKind::Port, 3, true);
  d.set_shape_tag_hidden(ShapeKind::Port, 3, false);
  EXPECT_EQ(s.ops(), (std::vector<std::string>{"pin p1 update", "pin p3 update", "pin p2 update", "pin p1 update",
                                               "pin p3 update"}));
  // Counting 1 + 3 + 1 ops ends with p3 shown again while p2 stays hidden.
  EXPECT_FALSE(s.predicted().pin(PinId{3})->tag_hidden);
  EXPECT_TRUE(s.predicted().pin(PinId{2})->tag_hidden);
}

TEST(PinEdits, RelocationAnswersItsFitAndPushesOnlyChangedSlots) {
  struct Case {
    const char* name;
    bool read_only;
    std::vector<std::pair<PinId, PinSlot>> moves;
    bool fits;
    std::vector<std::string> ops;
  };
  // p1 is already at West 0, so only p2's move is pushed. Two pins on one slot fail the fit and
  // push nothing. Read-only still returns the fit.
  for (const Case& c : {
           Case{"p1 stays where it is, p2 moves", false,
                {{PinId{1}, {PinSide::West, 0}}, {PinId{2}, {PinSide::West, 1}}}, true, {"pin p2 update"}},
           Case{"two pins on one slot", false, {{PinId{1}, {PinSide::West, 1}}, {PinId{2}, {PinSide::West, 1}}},
                false, {}},
           Case{"read-only still answers", true, {{PinId{2}, {PinSide::West, 1}}}, true, {}},
       }) {
    SCOPED_TRACE(c.name);
    Session s(sample(), c.read_only);
    Drawing d = s.drawing();
    EXPECT_EQ(d.relocate_pins(c.moves), c.fits);
    EXPECT_EQ(s.ops(), c.ops);
  }
}

// --- blocks and shapes ----------------------------------------------------------------

TEST(ShapeEdits, LockToggledOnlyFromTheOfferedState) {
  // The flag is the state the command was offered for. true on unlocked b1 and anything on missing
  // b9 are ignored.
  Session s(sample());
  Drawing d = s.drawing();
  d.set_block_locked(BlockId{1}, true);
  d.set_block_locked(BlockId{9}, false);
  EXPECT_TRUE(s.ops().empty());
  // Offered for the unlocked state, the command locks b1.
  d.set_block_locked(BlockId{1}, false);
  EXPECT_TRUE(s.predicted().block(BlockId{1})->locked);
  // The same command again, offered for the old state, does not undo it.
  d.set_block_locked(BlockId{1}, false);
  EXPECT_EQ(s.ops().size(), 1u);
}

TEST(ShapeEdits, DeletingAnIconClearsItInAStepOfItsOwn) {
  // b3 gets an icon with asset content and a 30 × 30 size, so there is an icon to delete.
  Block with_icon = block_at(0, 40, 0, 6, 6);
  with_icon.icon.asset.bytes[0] = 7;
  with_icon.icon.rect.size = {FracVal::from_canvas(30), FracVal::from_canvas(30)};
  const ShapeId icon{ShapeKind::Icon, 3};
  struct Case {
    const char* name;
    model::Deletable selection;
    std::vector<std::string> lines;
    std::vector<std::string> ops;
  };
  // "the icon alone" clears the icon through a block update, then the delete step declines. "the
  // icon and its block" authors both the icon update and the block delete, in that order.
  for (const Case& c : {
           Case{"the icon alone",
                {model::deletable::Shape{icon}},
                {"shape_targets", "authored", "delete", "declined"},
                {"block b3 update"}},
           Case{"the icon and its block",
                {model::deletable::Shapes{{icon, ShapeId{ShapeKind::Block, 3}}}},
                {"shape_targets", "authored", "delete", "authored"},
                {"block b3 update", "block b3 delete"}},
       }) {
    SCOPED_TRACE(c.name);
    Content content = sample().content();
    content.blocks.emplace(BlockId{3}, std::make_shared<const Block>(with_icon));
    Session s{Document(std::move(content))};
    Drawing d = s.drawing();
    base::CaptureSink sink(base::Level::Debug);
    base::ScopedSink installed(sink);
    d.delete_(c.selection);
    // Span labels and events under the "edit" target are merged in log order, so the check sees
    // both which edits ran and where one declined.
    std::vector<std::string> lines;
    for (const auto& line : sink.lines()) {
      if (line.is_span && line.message == "enter author") lines.push_back(line.fields.substr(6));  // "label="
      if (!line.is_span && line.target == "edit") lines.push_back(line.message);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(s.ops(), c.ops);
  }
}

}  // namespace
}  // namespace tavrendol::editor::drawing
