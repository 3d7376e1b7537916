#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "kernel/frame.hpp"
#include "kernel/history_walk.hpp"
#include "kernel/tests/grid_session.hpp"
#include "store/revs/entry.hpp"
#include "store/storage/ready_now.hpp"
#include "tools/select/multi_select.hpp"
#include "tools/select/resize_block.hpp"

namespace tavrendol::kernel {
namespace history_walk_cases {

using namespace std::chrono_literals;
using namespace testing;
using base::CaptureSink;
using base::Level;
using doc::BlockId;
using doc::Rev;
using editor::model::ShapeId;
using editor::model::ShapeKind;
using store::memory::Memory;
using tools::history::Cause;

struct Captured {
  CaptureSink sink;
  base::Sink* previous = base::install(&sink);
  ~Captured() { base::install(previous); }

  std::vector<std::pair<Level, std::string>> events(std::string_view target = SESSION_TARGET) const {
    std::vector<std::pair<Level, std::string>> out;
    for (const auto& line : sink.lines())
      if (!line.is_span && line.target == target) out.emplace_back(line.level, line.message);
    return out;
  }
};

ShapeId block_shape(std::uint32_t id) { return ShapeId{ShapeKind::Block, id}; }

tools::Tool one(std::uint32_t block) { return tools::Tool{tools::select::ResizeBlock::selecting(block_shape(block))}; }

void rename_storage(Memory& m, std::string_view name) {
  ASSERT_TRUE(store::storage::ready_now(m.rename(*store::storage::Name::make(name))).has_value());
}

// A new block inside the container, recorded with the given camera.
void add_in_container(Session& s, std::uint32_t id, store::record::Camera camera) {
  const std::vector<BlockId> scope{BlockId{1}};
  const std::vector<std::string> names{"container"};
  doc::Block b = titled(1, "new");
  b.rect = geom::GridRect::from_two_pos(2, 2, 6, 6);
  const store::handle::WriteContext context{.author = ann(), .scope = scope, .scope_names = names, .camera = camera};
  ASSERT_TRUE(s.history.submit(commit("Add", {created<BlockOp>(id, std::move(b))}), context).has_value());
}

// ---------------------------------------------------------------- undo and redo

TEST(StepHistory, UndoWalksTheDocumentBackAndRedoForward) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  const geom::GridRect at_first = block_rect(s, 2);
  const tools::history::State before = s.state();
  move_block(s, 2);
  s.record_history(before, 1s);
  ASSERT_NE(block_rect(s, 2), at_first);

  step_history(s, false);
  EXPECT_TRUE(s.landed);
  EXPECT_EQ(s.history.trail().top, Rev{1});
  EXPECT_EQ(block_rect(s, 2), at_first);
  // What the step took back is ringed, in the scope it happened in.
  ASSERT_TRUE(s.spotlight.lit.has_value());
  EXPECT_EQ(s.spotlight.lit->scope, BlockId{1});
  EXPECT_EQ(s.cause, Cause::Focus);

  s.landed = false;
  step_history(s, true);
  EXPECT_TRUE(s.landed);
  EXPECT_EQ(s.history.trail().top, Rev{2});
  EXPECT_NE(block_rect(s, 2), at_first);
}

TEST(StepHistory, ASecondStepBeforeTheFrameRingsWhereTheWiresRanBeforeIt) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  const tools::history::State home = s.state();
  move_block(s, 2);
  s.record_history(home, 1s);
  const tools::history::State near = s.state();
  move_block(s, 2, 40.0f);
  s.record_history(near, 5s);
  const geom::GridRect far = block_rect(s, 2);
  { editor::drawing::Drawing presented = s.drawing(); }  // b2's wires run far right

  // Undos before a frame presents (the first brings its ring into view,
  // which makes a camera step of its own): each step presents where it
  // lands, so the step back to revision 1 rings where b2's wires ran in
  // revision 2, not far right.
  for (int i = 0; i < 4 && s.history.trail().top != Rev{1}; ++i) {
    step_history(s, false);
    s.record_history(s.state(), 6s);
  }
  ASSERT_EQ(s.history.trail().top, Rev{1});
  ASSERT_TRUE(s.spotlight.lit.has_value());
  const geom::GridRect& ring = s.spotlight.lit->region;
  EXPECT_LT(ring.top_left.x + ring.size.w, far.top_left.x);
}

TEST(StepHistory, AnOldRevisionOnViewTakesViewStepsAndRefusesEdits) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  tools::history::State before = s.state();
  move_block(s, 2);
  s.record_history(before, 1s);
  before = s.state();
  move_block(s, 3);
  s.record_history(before, 2s);
  // A settled camera move on top of the edits.
  s.camera.current.pan = {40.0f, 0.0f};
  s.undo.landed(s.state());
  s.camera.current.pan = {80.0f, 0.0f};

  view_rev(s, Rev{2});
  ASSERT_TRUE(s.read_only());
  const Rev top = s.history.trail().top;
  const std::uint64_t head = s.head().rev().value;
  bool any_taken = false;
  for (int i = 0; i < 5; ++i) {
    s.landed = false;
    step_history(s, false);
    any_taken = any_taken || s.landed;
  }
  EXPECT_TRUE(any_taken);
  EXPECT_EQ(s.camera.current.pan.x, 0.0f);
  EXPECT_EQ(s.history.trail().top, top);
  EXPECT_EQ(s.head().rev().value, head);
  // What is left to undo is the edit, held back.
  ASSERT_TRUE(s.consequences().undo.has_value());
  EXPECT_EQ(s.consequences().undo->situation, 0);

  // Back at the head, the same undo walks the document.
  view_head(s);
  step_history(s, false);
  EXPECT_EQ(s.history.trail().top, Rev{2});
}

TEST(StepHistory, ALandedPathThatNoLongerMatchesOpensItWithTheCurrentSelectionFirst) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  ASSERT_EQ(s.path.ids, std::vector<BlockId>{BlockId{1}});
  s.tool = one(3);
  s.undo.landed(s.state());
  // Up to the top level, where the undo point is taken with nothing
  // selected.
  s.path.ids.clear();
  s.tool = tools::Tool{};
  s.cause = Cause::ChangeOfScope;
  s.undo.landed(s.state());
  s.tool = one(2);

  step_history(s, false);
  EXPECT_EQ(s.path.ids, std::vector<BlockId>{BlockId{1}});
  // b2 (selected now) is shown again in the landed scope before b3 (selected
  // when the point was taken).
  EXPECT_EQ(s.tool.selection(), (editor::model::Deletable{editor::model::deletable::Shape{block_shape(2)}}));
  EXPECT_EQ(s.cause, Cause::CameraMove);
  EXPECT_TRUE(s.landed);
}

TEST(StepHistory, RenameStepsOweTheContainerItsNameBothWays) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  s.account_for_rename();
  rename_storage(m, "b.tvd");
  s.account_for_rename();

  step_history(s, false);
  EXPECT_EQ(s.naming, kernel::Naming(naming::Owed{"a.tvd"}));
  EXPECT_EQ(s.consequences().redo, (chrome::Consequence{"Rename document “a” to “b”", 1}));

  // The shell carries it out; the redo owes the other name and reads the
  // same rename from the other side.
  rename_storage(m, "a.tvd");
  s.account_for_rename();
  step_history(s, true);
  EXPECT_EQ(s.naming, kernel::Naming(naming::Owed{"b.tvd"}));
  EXPECT_EQ(s.consequences().undo, (chrome::Consequence{"Rename document “a” to “b”", 1}));
}

TEST(StepHistory, ARenameIsADocumentStepThatAReadOnlySessionHoldsBack) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  move_block(s, 2);
  move_block(s, 2);
  s.account_for_rename();
  rename_storage(m, "b.tvd");
  s.account_for_rename();
  view_rev(s, Rev{2});
  ASSERT_TRUE(s.viewed.has_value());
  step_history(s, false);
  EXPECT_FALSE(s.landed);
  EXPECT_EQ(s.naming, kernel::Naming(naming::Seen{"b.tvd"}));
}

// ---------------------------------------------------------------- walking the trail

TEST(WalkDocument, StepsBackOneAtATimeAndReturnsTheFirstStepsRegion) {
  // Revisions 2 … 8 move b2, b3, b4, b5, b2, b3, b4 in turn.
  auto eight = [] {
    Memory m = Memory::make("w.tvd");
    Session s = grid_in(m);
    for (std::uint32_t b : {2u, 3u, 4u, 5u, 2u, 3u, 4u}) move_block(s, b, 2.0f);
    return std::pair{std::move(m), std::move(s)};
  };
  auto [m, s] = eight();
  ASSERT_EQ(s.history.trail().top, Rev{8});
  Captured log;
  const std::optional<WorkedRegion> region = walk_document(s, Rev{5});
  EXPECT_EQ(s.history.trail().top, Rev{5});
  EXPECT_EQ(s.head().rev(), Rev{11});  // three undo revisions
  EXPECT_TRUE(log.events().empty());

  // The region is the one of the step from 8 alone: b4 where it stood.
  auto [m1, single] = eight();
  const std::optional<WorkedRegion> first = walk_document(single, Rev{7});
  ASSERT_TRUE(region.has_value());
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(region->region, first->region);
  EXPECT_EQ(region->scope, BlockId{1});
  auto [m2, later] = eight();
  walk_document(later, Rev{6});
  const std::optional<WorkedRegion> third = walk_document(later, Rev{5});
  ASSERT_TRUE(third.has_value());
  EXPECT_NE(third->region, region->region);

  // Forward again, three redos.
  walk_document(s, Rev{8});
  EXPECT_EQ(s.history.trail().top, Rev{8});
  EXPECT_EQ(s.head().rev(), Rev{14});
}

TEST(WalkDocument, AStepTheTrailNoLongerHoldsIsSkippedWithADebugEvent) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  Captured log;
  // Nothing stands on the redo stack.
  EXPECT_EQ(walk_document(s, Rev{5}), std::nullopt);
  EXPECT_EQ(s.history.trail().top, Rev{1});
  EXPECT_EQ(log.events(), (std::vector<std::pair<Level, std::string>>{
                              {Level::Debug, "the trail no longer holds the step the stack asked for"}}));
}

// ---------------------------------------------------------------- revisions

TEST(ViewRev, ARecordedCameraIsTakenWithinTheZoomLimits) {
  struct Case {
    store::record::Camera recorded;
    float zoom;
    geom::Vec2 pan;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {{100.0f, 50.0f, 2.0f}, 2.0f, {200.0f, 200.0f}},
      {{10.0f, 10.0f, 50.0f}, 10.0f, {300.0f, 200.0f}},
      {{0.0f, 0.0f, 0.01f}, 0.1f, {400.0f, 300.0f}},
      {{1000.0f, 0.0f, nan}, 0.1f, {300.0f, 300.0f}},
  };
  for (const Case& c : cases) {
    Memory m = Memory::make("a.tvd");
    Session s = grid_in(m);
    s.clock.instant = 5s;
    add_in_container(s, 900, c.recorded);
    add_in_container(s, 901, {0.0f, 0.0f, 1.0f});
    s.cause = Cause::Edit;

    view_rev(s, Rev{2});
    ASSERT_TRUE(s.viewed.has_value());
    EXPECT_EQ(s.viewed->rev, Rev{2});
    EXPECT_TRUE(s.read_only());
    EXPECT_EQ(s.camera.current.zoom, c.zoom);
    EXPECT_EQ(s.camera.current.pan, c.pan);
    EXPECT_FALSE(s.camera.animating);
    EXPECT_EQ(s.cause, Cause::Focus);
    EXPECT_EQ(s.path.ids, std::vector<BlockId>{BlockId{1}});
    ASSERT_TRUE(s.spotlight.lit.has_value());
    EXPECT_EQ(s.spotlight.lit->region, geom::GridRect::from_two_pos(2, 2, 6, 6));
    EXPECT_EQ(s.spotlight.lit->start, 5s);
    EXPECT_EQ(s.repaint, std::optional(Duration{0}));
  }
}

TEST(ViewRev, NothingHappensForRevisionZeroTheOneOnViewOrOnePastTheHead) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  add_in_container(s, 900, {0.0f, 0.0f, 1.0f});
  add_in_container(s, 901, {0.0f, 0.0f, 1.0f});

  view_rev(s, Rev{0});
  EXPECT_FALSE(s.viewed.has_value());
  view_rev(s, Rev{3});  // the head, on view already
  EXPECT_FALSE(s.viewed.has_value());
  view_rev(s, Rev{99});
  EXPECT_FALSE(s.viewed.has_value());

  view_rev(s, Rev{2});
  ASSERT_TRUE(s.viewed.has_value());
  s.camera.current.pan = {7.0f, 7.0f};
  view_rev(s, Rev{2});
  EXPECT_EQ(s.camera.current.pan, (geom::Vec2{7.0f, 7.0f}));
}

TEST(ViewRev, ARevisionIsShownOnlyWhenTheOneBeforeItCanBeRead) {
  // Revisions 1 and 2 have rows; the container refused the row of revision
  // 3 after its file was written, so 3 can be read but recorded nothing of
  // what it worked on. Revision 1 is on view before each case.
  struct Case {
    const char* name;
    Rev target;
    bool earlier_lost;
    bool shown;
  };
  const Case cases[] = {
      {"a change record, the revision before it lost", Rev{2}, true, false},
      {"no change record, the revision before it lost", Rev{3}, true, false},
      {"no change record, the revision before it at hand", Rev{3}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Memory m = Memory::make("a.tvd");
    Session s = on_canvas(Session::opening(
        parted(m, {small_grid().commit(), commit("Add", {created<BlockOp>(901, titled(0, "kept"))})}), ann()));
    ASSERT_EQ(s.head().rev(), Rev{3});
    ASSERT_TRUE(s.history.worked_at(Rev{2}).has_value());
    ASSERT_FALSE(s.history.worked_at(Rev{3}).has_value());
    view_rev(s, Rev{1});
    ASSERT_TRUE(s.viewed.has_value());

    if (c.earlier_lost) {
      ASSERT_TRUE(
          store::storage::ready_now(m.remove(store::revs::entry(c.target.value - 1))).has_value());
    }
    view_rev(s, c.target);
    ASSERT_TRUE(s.viewed.has_value());
    EXPECT_EQ(s.viewed->rev, c.shown ? c.target : Rev{1});
  }
}

TEST(ViewRev, APathTheRevisionLacksGivesWayToItsOpeningPathAndAFit) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  add_in_container(s, 900, {0.0f, 0.0f, 1.0f});
  add_in_container(s, 901, {0.0f, 0.0f, 1.0f});
  s.path.push(BlockId{901});
  s.tool = one(2);

  view_rev(s, Rev{2});
  EXPECT_EQ(s.path.ids, std::vector<BlockId>{BlockId{1}});
  // The revision recorded where its author stood, which replaces the fit.
  EXPECT_FALSE(s.fit_pending);
  EXPECT_EQ(s.cause, Cause::Focus);
  EXPECT_EQ(s.camera.current.pan, (geom::Vec2{400.0f, 300.0f}));
  EXPECT_EQ(s.tool.kind(), editor::model::ToolKind::Select);

  // Back at the head the path is held: the select tool, nothing else.
  s.fit_pending = false;
  s.cause = Cause::CameraMove;
  view_head(s);
  EXPECT_FALSE(s.viewed.has_value());
  EXPECT_FALSE(s.read_only());
  EXPECT_FALSE(s.fit_pending);
  EXPECT_EQ(s.cause, Cause::CameraMove);
}

TEST(SettleOnViewed, OpensTheDocumentAfreshOnlyWhenThePathIsGone) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  s.tool = one(2);
  settle_on_viewed(s);
  EXPECT_EQ(s.tool.kind(), editor::model::ToolKind::Select);
  EXPECT_FALSE(s.fit_pending);

  s.path.push(BlockId{77});
  settle_on_viewed(s);
  EXPECT_EQ(s.path.ids, std::vector<BlockId>{BlockId{1}});
  EXPECT_TRUE(s.fit_pending);
  EXPECT_EQ(s.cause, Cause::ZoomToFit);
}

TEST(DocumentAt, ARefusalIsLoggedAsItsTextAndGivesNothing) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  Captured log;
  EXPECT_TRUE(document_at(s, Rev{1}).has_value());
  EXPECT_EQ(document_at(s, Rev{42}), std::nullopt);
  const auto events = log.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, Level::Error);
  const auto spans = std::count_if(log.sink.lines().begin(), log.sink.lines().end(), [](const auto& line) {
    return line.is_span && line.message == "enter read_rev" && line.fields == "rev=42";
  });
  EXPECT_EQ(spans, 1);
}

// ---------------------------------------------------------------- tags

TEST(TagRev, AnInMemoryHistoryTagsItsOwnRevisionsOnly) {
  std::vector<doc::Commit> ten;
  for (std::uint32_t i = 1; i <= 10; ++i) ten.push_back(commit("Add", {created<BlockOp>(i, titled(0, "x"))}));
  Session s = Session::opening(shelved(std::move(ten)), ann());
  ASSERT_EQ(s.head().rev(), Rev{10});
  Captured log;

  tag_rev(s, Rev{99}, "final", false);
  EXPECT_EQ(log.events(), (std::vector<std::pair<Level, std::string>>{
                              {Level::Warn, "rev 99 was not tagged: this history holds no rev 99"}}));
  EXPECT_TRUE(s.history.tags().all().empty());

  // Ill-formed bytes are repaired before the tag is kept.
  tag_rev(s, Rev{3}, "rel\xff", false);
  ASSERT_EQ(s.history.tags().of(3).size(), 1u);
  EXPECT_EQ(s.history.tags().of(3)[0], "rel\uFFFD");
  tag_rev(s, Rev{3}, "rel\xff", true);
  EXPECT_TRUE(s.history.tags().of(3).empty());
}

TEST(TagRev, AContainerTagsThroughItsStore) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  Captured log;
  tag_rev(s, Rev{1}, "first", false);
  ASSERT_EQ(s.history.tags().of(1).size(), 1u);
  EXPECT_EQ(s.history.tags().of(1)[0], "first");
  tag_rev(s, Rev{0}, "none", false);
  const auto events = log.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, Level::Warn);
  EXPECT_TRUE(events[0].second.starts_with("rev 0 was not tagged: "));
}

// ---------------------------------------------------------------- navigation

TEST(NavSelect, TogglesWithExtendAndOpensTheBlocksScope) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  using editor::model::Deletable;
  namespace deletable = editor::model::deletable;
  struct Step {
    std::uint32_t block;
    bool extend;
    std::optional<Deletable> selection;
  };
  const Step steps[] = {
      {2, false, Deletable{deletable::Shape{block_shape(2)}}},
      {3, true, Deletable{deletable::Shapes{{block_shape(2), block_shape(3)}}}},
      {4, true, Deletable{deletable::Shapes{{block_shape(2), block_shape(3), block_shape(4)}}}},
      {2, true, Deletable{deletable::Shapes{{block_shape(3), block_shape(4)}}}},
      {3, true, Deletable{deletable::Shape{block_shape(4)}}},
      {4, true, std::nullopt},
      {5, false, Deletable{deletable::Shape{block_shape(5)}}},
      {2, false, Deletable{deletable::Shape{block_shape(2)}}},
  };
  for (const Step& step : steps) {
    nav_select(s, BlockId{step.block}, step.extend);
    EXPECT_EQ(s.tool.selection(), step.selection) << "b" << step.block;
  }
  EXPECT_TRUE(s.camera.animating);
  EXPECT_EQ(s.cause, Cause::Focus);

  // The container sits at the top level: that scope opens, and an extend
  // from another scope starts a new selection.
  nav_select(s, BlockId{1}, true);
  EXPECT_TRUE(s.path.ids.empty());
  EXPECT_EQ(s.tool.selection(), (Deletable{deletable::Shape{block_shape(1)}}));
  nav_select(s, BlockId{3}, true);
  EXPECT_EQ(s.path.ids, std::vector<BlockId>{BlockId{1}});
  EXPECT_EQ(s.tool.selection(), (Deletable{deletable::Shape{block_shape(3)}}));
}

TEST(AfterNavigate, SelectsNothingAndFitsTheNewScope) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  s.tool = one(2);
  after_navigate(s);
  EXPECT_EQ(s.tool.kind(), editor::model::ToolKind::Select);
  EXPECT_TRUE(s.fit_pending);
  EXPECT_EQ(s.cause, Cause::ChangeOfScope);
}

TEST(ShowWhatChanged, RingsTheRegionAndOpensItsScopeWhenAnotherIsOpen) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  s.clock.instant = 3s;
  const WorkedRegion region{BlockId{1}, geom::GridRect::from_two_pos(200, 200, 204, 204), Duration{0}};

  // Same scope: brought into view with the least movement, at once.
  show_what_changed(s, region);
  ASSERT_TRUE(s.spotlight.lit.has_value());
  EXPECT_EQ(s.spotlight.lit->start, 3s);
  EXPECT_EQ(s.camera.current.zoom, 1.0f);
  EXPECT_LT(s.camera.current.pan.x, -2000.0f);
  EXPECT_EQ(s.cause, Cause::Focus);

  // From the top level: the container opens and the camera focuses.
  s.path.ids.clear();
  s.fit_pending = true;
  s.tool = one(1);
  show_what_changed(s, region);
  EXPECT_EQ(s.path.ids, std::vector<BlockId>{BlockId{1}});
  EXPECT_FALSE(s.fit_pending);
  EXPECT_EQ(s.tool.kind(), editor::model::ToolKind::Select);
  EXPECT_EQ(s.camera.current.zoom, 2.0f);

  // A scope the document lacks: nothing.
  s.spotlight.lit.reset();
  show_what_changed(s, WorkedRegion{BlockId{77}, region.region, Duration{0}});
  EXPECT_FALSE(s.spotlight.lit.has_value());
}

// ---------------------------------------------------------------- in the frame

// Frames of the driver's kind over a session the test holds the container of.
struct Frames {
  Memory memory = Memory::make("a.tvd");
  Session session = grid_in(memory);
  std::uint64_t now = 0;

  View frame(std::vector<Event> extra = {}) {
    now += 16;
    return kernel(session, kernel::batch(now, std::move(extra)), roboto());
  }
  tools::CommandKey key_of(std::string_view label) {
    const tools::CommandSet set = session.available_commands(session.scope_unlocked());
    for (const auto& c : set.commands)
      if (c.text().starts_with(label)) return c.key;
    ADD_FAILURE() << "no command " << label;
    return {};
  }
};

TEST(HistoryInTheFrame, AnEffectComesBeforeTheRenameAnUndoOwes) {
  Frames run;
  run.frame();
  rename_storage(run.memory, "b.tvd");
  run.frame();
  std::vector<Event> extra;
  extra.emplace_back(event::Command{run.key_of("Search")});
  extra.emplace_back(event::Action{tools::action::Undo{}});
  const View view = run.frame(std::move(extra));
  ASSERT_EQ(view.effects.size(), 2u);
  EXPECT_EQ(tools::name(view.effects[0]), "Search");
  EXPECT_EQ(view.effects[1], (tools::Effect{tools::effect::RenameDocument{"a.tvd"}}));
}

// Every route of the document on view with its course as the presentation
// holds it now (nothing brings the presentation up to date first).
std::vector<std::pair<doc::RouteId, std::vector<geom::Pos2>>> courses(const Session& s) {
  std::vector<std::pair<doc::RouteId, std::vector<geom::Pos2>>> out;
  for (const auto& [route, record] : s.on_view().routes()) {
    const editor::model::RouteGeometry* geometry = s.presentation.route_geometry.find(route);
    out.emplace_back(route, geometry ? geometry->points() : std::vector<geom::Pos2>{});
  }
  return out;
}

TEST(HistoryInTheFrame, ANudgeAndTheUndoCommandRestoreTheBlock) {
  Frames run;
  run.frame();
  const geom::GridRect at_first = block_rect(run.session, 2);
  const auto courses_at_first = courses(run.session);
  ASSERT_FALSE(courses_at_first.empty());
  run.session.tool = one(2);
  std::vector<Event> nudge;
  nudge.emplace_back(event::Action{tools::action::Nudge{0, 2}});
  run.frame(std::move(nudge));
  EXPECT_EQ(block_rect(run.session, 2).top_left.y, at_first.top_left.y + 2);
  EXPECT_NE(courses(run.session), courses_at_first);
  EXPECT_EQ(run.session.history.trail().top, Rev{2});

  std::vector<Event> undo;
  undo.emplace_back(event::Command{run.key_of("Undo")});
  const View view = run.frame(std::move(undo));
  EXPECT_EQ(run.session.history.trail().top, Rev{1});
  EXPECT_EQ(block_rect(run.session, 2), at_first);
  // The wires run where they ran before the nudge.
  EXPECT_EQ(courses(run.session), courses_at_first);
  EXPECT_EQ(view.repaint, std::optional(Duration{0}));
  // The landed state is an undo point; the redo is on offer.
  bool redo = false;
  for (const auto& c : view.commands.commands) redo = redo || (c.text().starts_with("Redo") && !c.disabled);
  EXPECT_TRUE(redo);
}

TEST(StepHistory, AStepPresentsTheDocumentItLandsOn) {
  Memory m = Memory::make("a.tvd");
  Session s = grid_in(m);
  { editor::drawing::Drawing presented = s.drawing(); }
  const auto at_first = courses(s);
  ASSERT_FALSE(at_first.empty());
  const tools::history::State before = s.state();
  move_block(s, 2, 3.0f);
  s.record_history(before, 1s);
  ASSERT_NE(courses(s), at_first);

  // No frame runs: the undo itself leaves the presentation describing the
  // document it restored, so a route's course is where it was at first.
  step_history(s, false);
  ASSERT_EQ(s.history.trail().top, Rev{1});
  EXPECT_EQ(courses(s), at_first);
}

}  // namespace
}  // namespace tavrendol::kernel
