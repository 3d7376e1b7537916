/*
 * Exercises Sessions opened over seeded histories: their defaults, repaint requests, and the clock
 * and camera easing driven by ticks. It also covers how gestures and submits become revisions or
 * log events, how undo points are named and labelled, and how container renames become undo steps.
 * Smaller tests cover assets, palette, tool display and text-field answers. Each test opens its
 * own session, either shelved, with nothing persisted, or attached to an in-memory store whose
 * writes and renames it can steer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/log.hpp"
#include "kernel/session.hpp"
#include "kernel/tests/doc_fixture.hpp"
#include "store/storage/ready_now.hpp"

namespace tavrendol::kernel {

namespace session_cases {

using namespace std::chrono_literals;
using base::CaptureSink;
using base::Level;
using store::facade::Doc;
using store::memory::Memory;
using tools::history::Cause;
using namespace testing;

// Submitting one whose id already exists is refused, which the refused-fold case relies on.
Commit add_block(std::uint32_t id, std::string label = "Add") {
  return commit(std::move(label), {created<BlockOp>(id, titled(0, "x"))});
}

Session open(Doc history) { return Session::opening(std::move(history), ann()); }

// Captures the session's events while alive.
struct Captured {
  CaptureSink sink;
  // Installed as the member initialises and restored by the destructor, so only events logged
  // during the object's life are captured; the tests create it after opening the session.
  base::Sink* previous = base::install(&sink);
  ~Captured() { base::install(previous); }

  // Keeps plain lines logged under SESSION_TARGET, in order, and skips spans.
  std::vector<std::pair<Level, std::string>> events() const {
    std::vector<std::pair<Level, std::string>> out;
    for (const auto& line : sink.lines())
      if (!line.is_span && line.target == SESSION_TARGET) out.emplace_back(line.level, line.message);
    return out;
  }
};

void rename_storage(Memory& m, std::string_view name) {
  // ready_now settles the rename at once; later checks assume the container already has the new
  // name.
  ASSERT_TRUE(store::storage::ready_now(m.rename(*store::storage::Name::make(name))).has_value());
}

// ---------------------------------------------------------------- opening

TEST(SessionOpening, StartsAtTheHeadWithItsDefaults) {
  Memory m = Memory::make("a.tvd");
  // set_top(1) is why the path opens as [1]; the second commit makes revision 2 the head.
  Session s = open(attached(m, {commit("Build", {created<BlockOp>(1, titled(0, "Top")), doc::testing::set_top(1)}),
                                add_block(2)}));
  EXPECT_EQ(s.window_title(), "a.tvd - TavRendol");
  EXPECT_EQ(s.path.ids, (std::vector<doc::BlockId>{doc::BlockId{1}}));
  EXPECT_EQ(s.seen_head.value, 2u);
  EXPECT_EQ(s.pending_name(), "a.tvd");
  EXPECT_EQ(s.camera.current, (paint::Vantage{{0.0f, 0.0f}, 1.0f}));
  EXPECT_TRUE(s.camera.move_noted);
  EXPECT_FALSE(kernel::valid(s.camera.inset));
  EXPECT_TRUE(s.tool.is<tools::select::SelectTool>());
  EXPECT_FALSE(s.read_only());
  EXPECT_EQ(s.repaint, std::nullopt);
  // Seeds leave nothing to undo: one undo point, at the head.
  ASSERT_EQ(s.undo.undoer().undos.size(), 1u);
  EXPECT_EQ(s.undo.undoer().undos.back().rev.value, 2u);

  Session shelf = open(shelved({add_block(1)}));
  EXPECT_EQ(shelf.window_title(), "TavRendol [nothing persisted]");
  EXPECT_EQ(shelf.pending_name(), std::nullopt);
  EXPECT_TRUE(shelf.path.ids.empty());
}

// ---------------------------------------------------------------- repaint and clock

TEST(AskedRepaint, KeepsTheEarliestRequest) {
  struct Case {
    std::vector<std::optional<Duration>> asks;
    std::optional<Duration> kept;
  };
  // The earlier request wins in either order, down to the nanosecond, and a nullopt request leaves
  // an earlier one in place.
  const Case cases[] = {
      {{16ms, 0ms}, 0ms},
      {{0ms, 16ms}, 0ms},
      {{std::nullopt}, std::nullopt},
      {{16ms, std::nullopt}, 16ms},
      {{1s + 5ns, 1s + 4ns}, 1s + 4ns},
  };
  for (const Case& c : cases) {
    Session s = open(shelved({add_block(1)}));
    for (auto ask : c.asks) s.asked_repaint(ask);
    EXPECT_EQ(s.repaint, c.kept);
  }
}

TEST(Ticks, EaseTheCameraToItsTargetAndStopExactly) {
  Session s = open(shelved({add_block(1)}));
  s.camera.target = paint::Vantage{{40.0f, -20.0f}, 2.0f};
  s.camera.animating = true;
  Duration now = 0ms;
  int frames = 0;
  // The 200-frame cap ends the loop even if the ease never settles. Clearing repaint each frame
  // lets the check see only that tick's request.
  while (s.camera.animating && frames < 200) {
    s.repaint.reset();
    now += 16ms;
    s.ticks(event::Tick{16ms, now});
    ++frames;
    if (s.camera.animating) {
      EXPECT_EQ(s.repaint, Duration{0}) << frames;
      EXPECT_LT(s.camera.current.zoom, 2.0f);
    }
  }
  ASSERT_FALSE(s.camera.animating);
  EXPECT_EQ(s.camera.current, s.camera.target);
  EXPECT_EQ(s.repaint, std::nullopt);
  EXPECT_GT(frames, 5);
  EXPECT_EQ(s.clock.instant, now);
  EXPECT_EQ(s.clock.elapsed, 16ms);
}

TEST(Ticks, OneStepMovesByTheEasingFactor) {
  struct Case {
    Duration elapsed;
    float factor;
  };
  // The factor is 1 − exp(−16 × seconds): 16 ms gives about 0.226, so zoom from 1 toward 3 becomes
  // about 1.45. Elapsed time over 100 ms is capped for the ease, so 100 ms + 1 ns and 5 s both
  // give 1 − exp(−1.6) ≈ 0.798, while clock.elapsed keeps the full time.
  const Case cases[] = {
      {16ms, 1.0f - std::exp(-16.0f * 0.016f)},
      {100ms, 1.0f - std::exp(-1.6f)},
      {100ms + 1ns, 0.79810345f},
      {5s, 0.79810345f},
  };
  for (const Case& c : cases) {
    Session s = open(shelved({add_block(1)}));
    s.clock.instant = 1s;
    s.camera.target = paint::Vantage{{100.0f, 0.0f}, 3.0f};
    s.camera.animating = true;
    s.ticks(event::Tick{std::nullopt, 1s + c.elapsed});
    EXPECT_NEAR(s.camera.current.zoom, 1.0f + 2.0f * c.factor, 1e-5f) << c.elapsed.count();
    EXPECT_NEAR(s.camera.current.pan.x, 100.0f * c.factor, 1e-3f);
    EXPECT_EQ(s.clock.elapsed, c.elapsed);
  }
}

TEST(Ticks, ATickBeforeTheClockLeavesTheCameraAndSetsTheClockBack) {
  Session s = open(shelved({add_block(1)}));
  s.clock.instant = 2s;
  s.camera.target = paint::Vantage{{50.0f, 50.0f}, 2.0f};
  s.camera.animating = true;
  // The tick's instant precedes the clock: the camera stays put, animation and an immediate
  // repaint continue, and the clock takes the earlier instant.
  s.ticks(event::Tick{std::nullopt, 1s});
  EXPECT_EQ(s.camera.current, (paint::Vantage{{0.0f, 0.0f}, 1.0f}));
  EXPECT_TRUE(s.camera.animating);
  EXPECT_EQ(s.repaint, Duration{0});
  EXPECT_EQ(s.clock.instant, 1s);
}

TEST(Ticks, ANotANumberZoomTargetClampsToTheLeastZoom) {
  Session s = open(shelved({add_block(1)}));
  s.camera.target = paint::Vantage{{0.0f, 0.0f}, std::nanf("")};
  s.camera.animating = true;
  s.ticks(event::Tick{16ms, 16ms});
  EXPECT_EQ(s.camera.current.zoom, 0.1f);
  EXPECT_TRUE(s.camera.animating);
}

// ---------------------------------------------------------------- gestures and submitting

TEST(Submit, AGestureEndsAsOneRevisionWithTheSessionsScope) {
  Memory m = Memory::make("a.tvd");
  Session s = open(attached(m, {add_block(1)}));
  // At pan (0, 0) and zoom 1, the camera saved with the revision is this canvas's centre, (400,
  // 300).
  s.camera.canvas = geom::Rect{{0.0f, 0.0f}, {800.0f, 600.0f}};
  s.begin_gesture("Add");
  {
    editor::drawing::Drawing d = s.drawing();
    d.add_block(geom::Pos2{300.0f, 300.0f}, geom::Pos2{420.0f, 390.0f});
  }
  s.end_gesture();
  EXPECT_EQ(s.head().rev().value, 2u);
  const auto rows = s.history.store()->rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].author.name, "ann");
  EXPECT_EQ(rows[1].camera, (store::record::Camera{400.0f, 300.0f, 1.0f}));

  // A gesture that authors nothing records nothing.
  s.begin_gesture("Edit");
  s.end_gesture();
  EXPECT_EQ(s.head().rev().value, 2u);
}

TEST(Submit, LogsWhatItDoesNotRecord) {
  Memory refusing = Memory::make("a.tvd");
  struct Case {
    std::string what;
    Session session;
    Commit commit;
    Level level;
    std::string message;
  };
  // Viewing a revision and a parted container over the refusing store are read-only and log one
  // Debug line. The shelf's fold refuses a second block 1 and logs one Error. In every case the
  // head stays put and exactly one event is logged.
  Session viewing = open(shelved({add_block(1), add_block(2)}));
  viewing.viewed = Viewed{viewing.head(), viewing.head().rev()};
  Session shelf = open(shelved({add_block(1)}));
  Session parted_session = open(parted(refusing, {add_block(1)}));

  std::vector<Case> cases;
  cases.push_back({"an old revision on view", std::move(viewing), add_block(3), Level::Debug,
                   "a read-only session sealed a gesture; it is not recorded"});
  cases.push_back({"a read-only container", std::move(parted_session), add_block(3), Level::Debug,
                   "a read-only session sealed a gesture; it is not recorded"});
  cases.push_back({"a refused fold", std::move(shelf), add_block(1), Level::Error, ""});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t head = c.session.head().rev().value;
    Captured captured;
    c.session.submit(std::move(c.commit));
    EXPECT_EQ(c.session.head().rev().value, head);
    const auto events = captured.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, c.level);
    if (c.level == Level::Error) {
      EXPECT_TRUE(events[0].second.starts_with("the document refused a gesture built on its own head: "))
          << events[0].second;
    } else {
      EXPECT_EQ(events[0].second, c.message);
    }
  }
}

TEST(Submit, AStoreThatStopsWritingWarnsAndTurnsTheSessionReadOnly) {
  Memory m = Memory::make("a.tvd");
  Session s = open(attached(m, {add_block(1)}));
  // Refusing the manifest makes the row append fail.
  m.refuse(store::storage::Entry("manifest.jsonl"));
  Captured captured;
  s.submit(add_block(2));
  const auto events = captured.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, Level::Warn);
  EXPECT_TRUE(events[0].second.starts_with("the edit was not recorded: the row could not be appended"));
  EXPECT_TRUE(s.read_only());
  EXPECT_EQ(s.window_title(), "a.tvd - TavRendol [read-only]");
  // The next gesture is read-only and authors nothing.
  s.begin_gesture("Add");
  EXPECT_TRUE(s.gesture.read_only);
}

// ---------------------------------------------------------------- undo recording

TEST(RecordHistory, NamesTheCauseOfTheChange) {
  Session s = open(shelved({add_block(1)}));
  const tools::history::State before = s.state();

  // A camera move is named once it is recorded.
  s.camera.current.pan.x = 30.0f;
  s.camera.move_noted = false;
  s.cause = Cause::Focus;
  // The move is named and noted, but only a pending flux is added, not a second point.
  s.record_history(before, 1s);
  EXPECT_EQ(s.cause, Cause::CameraMove);
  EXPECT_TRUE(s.camera.move_noted);
  EXPECT_EQ(s.undo.undoer().undos.size(), 1u);  // still settling
  EXPECT_TRUE(s.undo.undoer().flux.has_value());

  // An edit makes both states points at once.
  const tools::history::State edited_from = s.state();
  // The edit enters the history outside any gesture; record_history notices head 2 and grows the
  // stack from one point to three.
  ASSERT_TRUE(s.history.submit(add_block(2), plain_context()).has_value());
  s.record_history(edited_from, 2s);
  EXPECT_EQ(s.cause, Cause::Edit);
  EXPECT_EQ(s.seen_head.value, 2u);
  ASSERT_EQ(s.undo.undoer().undos.size(), 3u);
  EXPECT_EQ(s.undo.undoer().undos.back().rev.value, 2u);
  EXPECT_EQ(s.undo.undoer().undos.back().cause, Cause::Edit);

  // A landed step is a point at once and nothing else happens.
  s.landed = true;
  s.camera.current.zoom = 2.0f;
  s.camera.move_noted = false;
  // Landed is cleared, and the zoom change is neither noted nor named.
  s.record_history(s.state(), 3s);
  EXPECT_FALSE(s.landed);
  EXPECT_FALSE(s.camera.move_noted);
  EXPECT_EQ(s.undo.undoer().undos.size(), 4u);
}

TEST(Rename, AContainerRenamedBetweenFramesIsOneRenameStep) {
  Memory m = Memory::make("a.tvd");
  Session s = open(attached(m, {add_block(1)}));
  s.account_for_rename();
  EXPECT_EQ(s.undo.undoer().undos.size(), 1u);

  // Renaming outside the session gives one Rename point under the new name; the label drops the
  // extensions.
  rename_storage(m, "b.tvd");
  s.account_for_rename();
  EXPECT_EQ(s.cause, Cause::Rename);
  const auto& points = s.undo.undoer().undos;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].name, "a.tvd");
  EXPECT_EQ(points[1].name, "b.tvd");
  EXPECT_EQ(points[1].cause, Cause::Rename);
  const Consequences next = s.consequences();
  ASSERT_TRUE(next.undo.has_value());
  EXPECT_EQ(*next.undo, (chrome::Consequence{"Rename document “a” to “b”", 1}));
  EXPECT_EQ(next.redo, std::nullopt);

  // Nothing more while the name stays.
  s.account_for_rename();
  EXPECT_EQ(points.size(), 2u);
  EXPECT_EQ(s.owed_rename(), std::nullopt);

  // Undone, the rename is owed back; the redo reads the same rename.
  ASSERT_TRUE(s.undo.step(false, s.state()).has_value());
  // Set by hand after the undo step, the owed name makes owed_rename return a RenameDocument
  // effect and shows in the state.
  s.naming = naming::Owed{"a.tvd"};
  ASSERT_EQ(s.owed_rename(), (tools::Effect{tools::effect::RenameDocument{"a.tvd"}}));
  EXPECT_EQ(s.state().name, "a.tvd");
  EXPECT_EQ(s.consequences().redo, (chrome::Consequence{"Rename document “a” to “b”", 1}));
  // The shell carries it out: nothing more is recorded.
  rename_storage(m, "a.tvd");
  EXPECT_EQ(s.owed_rename(), std::nullopt);
  const std::size_t points_before = points.size();
  s.account_for_rename();
  EXPECT_EQ(points.size(), points_before);
  EXPECT_EQ(s.pending_name(), "a.tvd");
}

TEST(Rename, ARenameTheShellDidNotCarryOutIsAnUndoPointUnderTheKeptName) {
  Memory m = Memory::make("a.tvd");
  Session s = open(attached(m, {add_block(1)}));
  rename_storage(m, "b.tvd");
  s.account_for_rename();
  // Undone: the stack stands on the a.tvd point and owes that name.
  ASSERT_TRUE(s.undo.step(false, s.state()).has_value());
  s.naming = naming::Owed{"a.tvd"};
  const std::size_t before = s.undo.undoer().undos.size();
  ASSERT_EQ(s.undo.undoer().undos.back().name, "a.tvd");

  s.account_for_rename();  // the container is still b.tvd
  // The container is still b.tvd, so it gets a new point, naming becomes Seen b.tvd and nothing is
  // owed.
  ASSERT_EQ(s.undo.undoer().undos.size(), before + 1);
  EXPECT_EQ(s.undo.undoer().undos.back().name, "b.tvd");
  EXPECT_EQ(s.naming, Naming(naming::Seen{"b.tvd"}));
  EXPECT_EQ(s.owed_rename(), std::nullopt);
}

TEST(Rename, ANameThatComesOrGoesRecordsNothing) {
  Session s = open(shelved({add_block(1)}));
  s.naming = naming::Seen{"a.tvd"};
  const std::size_t before = s.undo.undoer().undos.size();
  s.account_for_rename();  // a shelf has no container name
  EXPECT_EQ(s.undo.undoer().undos.size(), before);
  // The shelf has no name to see, so the seen name is cleared without a point.
  EXPECT_EQ(s.naming, Naming(naming::Seen{std::nullopt}));
}

// ---------------------------------------------------------------- consequences

TEST(Consequences, LabelEditsByTheTrailAndViewsByTheirCause) {
  Session s = open(shelved({add_block(1)}));
  const tools::history::State before = s.state();
  ASSERT_TRUE(s.history.submit(add_block(2, "Move"), plain_context()).has_value());
  s.record_history(before, 1s);
  Consequences next = s.consequences();
  EXPECT_EQ(next.undo, (chrome::Consequence{"Move", 0}));
  EXPECT_EQ(next.redo, std::nullopt);

  // A settled camera move stands between: undo first takes it back.
  s.camera.current.pan = {10.0f, 0.0f};
  s.camera.move_noted = false;
  // Records 2 s apart settle the camera move into its own point, so undo no longer reads "Move".
  s.record_history(s.state(), 2s);
  s.record_history(s.state(), 4s);
  next = s.consequences();
  EXPECT_EQ(next.undo, (chrome::Consequence{"the edit", 2}));
}

// ---------------------------------------------------------------- assets, palette, tool

TEST(HandOutAssets, EachAssetGoesOutOncePerSessionInDigestOrder) {
  Session s = open(shelved({add_block(1)}));
  const auto a = doc::testing::svg_asset("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\"/>");
  const auto b = doc::testing::svg_asset("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\"/>");
  // Asset a is offered again, but it was already handed out, so no handoff is added; handed_out
  // remembers both digests.
  s.hand_out_assets({{a.hash(), a}, {b.hash(), b}});
  s.hand_out_assets({{a.hash(), a}});
  ASSERT_EQ(s.handoffs.size(), 2u);
  const auto& first = std::get<handoff::Asset>(s.handoffs[0].value);
  const auto& second = std::get<handoff::Asset>(s.handoffs[1].value);
  EXPECT_LT(first.digest, second.digest);
  EXPECT_EQ(s.handed_out.size(), 2u);
}

TEST(Palette, TonedWhileAnOldRevisionIsOnViewAndReplacedByPaintIn) {
  Session s = open(shelved({add_block(1)}));
  EXPECT_EQ(s.palette(), s.theme.palette);
  // Viewing a revision makes the session read-only and tones the palette, but the shelf's title
  // gains no read-only suffix.
  s.viewed = Viewed{s.head(), s.head().rev()};
  EXPECT_EQ(s.palette(), s.theme.palette.toned(true));
  EXPECT_TRUE(s.read_only());
  EXPECT_EQ(s.window_title(), "TavRendol [nothing persisted]");

  paint::Palette light = s.theme.palette;
  light.dark = false;
  // paint_in replaces the theme's palette and asks for an immediate repaint.
  s.paint_in(light);
  EXPECT_EQ(s.theme.palette, light);
  EXPECT_EQ(s.repaint, Duration{0});
}

TEST(DisplayedTool, CreationAndRouteToolsShowThemselves) {
  using editor::model::ToolKind;
  struct Case {
    ToolKind kind;
    ToolKind shown;
  };
  // Creation tools and Route show as themselves; moving, route editing, pin renaming and
  // multi-select show as Select.
  const Case cases[] = {
      {ToolKind::NewBlock, ToolKind::NewBlock}, {ToolKind::NewArea, ToolKind::NewArea},
      {ToolKind::AddPin, ToolKind::AddPin},     {ToolKind::AddPort, ToolKind::AddPort},
      {ToolKind::AddText, ToolKind::AddText},   {ToolKind::Route, ToolKind::Route},
      {ToolKind::MoveBlock, ToolKind::Select},  {ToolKind::EditRoute, ToolKind::Select},
      {ToolKind::RenamePin, ToolKind::Select},  {ToolKind::MultiSelect, ToolKind::Select},
  };
  for (const Case& c : cases) EXPECT_EQ(displayed_kind(c.kind), c.shown) << editor::model::name(c.kind);
}

TEST(TextAnswer, OnlyTheFieldOnShowKeepsItRepaired) {
  using paint::TextOutcome;
  namespace outcome = paint::text_outcome;
  Session s = open(shelved({add_block(1)}));
  // With no field on show the answer is dropped, as is one for field 8 while field 7 is shown.
  s.text(event::Text{7, TextOutcome{outcome::Commit{"lost"}}});
  EXPECT_EQ(s.pending_text, std::nullopt);

  s.edit_field = 7;
  s.text(event::Text{8, TextOutcome{outcome::Commit{"other field"}}});
  EXPECT_EQ(s.pending_text, std::nullopt);
  // For the field on show, the latest answer replaces the earlier one, and its invalid 0xFF byte
  // becomes U+FFFD.
  s.text(event::Text{7, TextOutcome{outcome::Commit{"first"}}});
  s.text(event::Text{7, TextOutcome{outcome::Advance{"Add\xFFr"}}});
  EXPECT_EQ(s.pending_text, (TextOutcome{outcome::Advance{"Add\uFFFDr"}}));
}

}  // namespace
}  // namespace tavrendol::kernel
