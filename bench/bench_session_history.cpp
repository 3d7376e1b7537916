// An edit and its undo in a session attached to a container, as a user makes
// them: the grid settled at size n, opened on in-memory storage, one frame
// drawn; then, per iteration, a rename of the document submitted and drawn,
// a pause long enough for it to become an undo point, and the Undo action.
//
// Where the edit and undo benchmarks of bench_tool_scaling fold commits onto
// documents, these take the whole way through the store: every revision is
// written to the container as the whole document, and an undo reads the
// revision it lands on back from the container and presents it anew.
//   BM_SessionCommit: the rename sealed as a gesture and the frame after it.
//   BM_SessionUndo:   the frame that runs Undo and the frame after it.
//   BM_SessionMoveCommit: the adder in the middle of the grid moved one grid
//     step, right and back on alternate iterations, sealed as a gesture (its
//     wires settled), and the frame after it.
//   BM_SessionRouteCommit: a wire in the middle of the grid given a held
//     bend two steps below the middle of its course, and two above it on
//     alternate iterations, sealed as a gesture, and the frame after it.
//   BM_UndoMove: the move above undone: the restored records differ from
//     the head's, so their courses are laid anew.
//   BM_RedoRename: a rename undone, then redone: the redone records equal
//     the head's, so the courses carry over.
//
// Commits that create or delete, each taken back untimed before the next:
//   BM_SessionNewWire: the route tool, its preview already drawn, adds a
//     wire from the sum of the adder at (n/2, n/2) to the first input of the
//     adder diagonally below it, sealed as a gesture, and the frame after
//     it; the wire is deleted again, as a revision of its own, before the
//     next one is drawn.
//   BM_SessionDeleteWire: the Delete action on the wire from the sum of the
//     adder at (n/2, n/2) to its right neighbour, and the frame after it;
//     undone before the next delete.
//   BM_SessionPasteAdder: the Paste action with a copy of the adder at
//     (n/2 + 1, n/2), pasted into the gap between the four adders right of
//     and below (n/2, n/2), and the frame after it; the pasted adder is
//     deleted again before the next paste.
//   BM_SessionDeleteAdder: the Delete action on the adder at (n/2 + 1, n/2),
//     which takes its four pins and six wires with it, and the frame after
//     it; undone before the next delete.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bench/scale_grid.hpp"
#include "bench/smoke.hpp"
#include "doc/commit.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/edit/route_riders.hpp"
#include "editor/model/deletable.hpp"
#include "editor/widget/clipboard.hpp"
#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"
#include "tools/route/route_tool.hpp"
#include "tools/tool.hpp"

namespace {

using namespace tavrendol;

struct Opened {
  kernel::SettledGrid fixture;
  text::Shaper text{paint::FaceIndex::Roboto};
  kernel::Session session;
  std::uint64_t now = 16;
  int renames = 0;

  explicit Opened(std::size_t n) : fixture(n), session(fixture.session()), fixture_n(n) { frame(); }

  kernel::View frame(std::vector<kernel::Event> extra = {}) {
    return kernel::kernel(session, kernel::batch(now += 16, std::move(extra)), text);
  }
  void rename() {
    session.begin_gesture("rename");
    session.gesture.builder.push(
        doc::DocumentUpdate{doc::document_update::SetName{"grid " + std::to_string(++renames)}});
    session.end_gesture();
    frame();
  }
  // The adder at (n/2, n/2), one grid step right, or back where it was.
  void move() {
    const bool right = !moved;
    moved = !moved;
    const std::size_t n = fixture_n;
    const editor::model::ShapeId adder{editor::model::ShapeKind::Block,
                                       static_cast<std::uint32_t>((n / 2) * n + n / 2 + 2)};
    session.begin_gesture("Move");
    {
      editor::drawing::Drawing d = session.drawing();
      d.move_shape(adder, right ? 15.0f : -15.0f, 0.0f);
    }
    session.end_gesture();
    frame();
  }
  // A wire in the middle of the grid given one held bend, two grid steps
  // below the middle of its first course and two above it in turn.
  void bend() {
    const doc::RouteId route{static_cast<std::uint32_t>(session.head().routes().size() / 2)};
    if (!middle) {
      const auto* course = session.presentation.route_geometry.find(route);
      if (course == nullptr) return;
      const std::vector<geom::Pos2> points = course->points();
      const geom::Pos2 mid = points[points.size() / 2];
      middle = geom::GridPoint{static_cast<std::int32_t>(mid.x / 15.0f), static_cast<std::int32_t>(mid.y / 15.0f)};
    }
    below = !below;
    author_bends(route, {doc::Waypoint{{middle->x, middle->y + (below ? 2 : -2)}, true}});
  }
  void author_bends(doc::RouteId route, std::vector<doc::Waypoint> waypoints) {
    session.begin_gesture("Edit route");
    {
      editor::drawing::Drawing d = session.drawing();
      d.author(editor::present::EditName::CommitRouteEdit, [&](const editor::drawing::View& view, doc::CommitBuilder& b) {
        editor::edit::commit_route_edit(view, editor::edit::RouteEdit{route, waypoints, {}}, b);
      });
    }
    session.end_gesture();
    frame();
  }
  std::size_t fixture_n = 0;
  // Where the adder and the wire stand, kept across runs of a benchmark.
  bool moved = false;
  bool below = false;
  std::optional<geom::GridPoint> middle;

  // The grid's numbering (doc/fixtures/scale.hpp): pin j of an adder is
  // 0 "b0", 1 "b1", 2 "s", 3 "c".
  std::uint32_t middle_row() const { return static_cast<std::uint32_t>(fixture_n / 2); }
  doc::BlockId adder(std::uint32_t r, std::uint32_t c) const {
    return doc::BlockId{r * static_cast<std::uint32_t>(fixture_n) + c + 2};
  }
  doc::PinId adder_pin(std::uint32_t r, std::uint32_t c, std::uint32_t j) const {
    const auto n = static_cast<std::uint32_t>(fixture_n);
    return doc::PinId{2 * n + 4 * (r * n + c) + j + 1};
  }
  // The first of the two wires from the sum of adder (r, c) to its right
  // neighbour: the "in" wires come first, then two per sum, row by row.
  doc::RouteId sum_wire(std::uint32_t r, std::uint32_t c) const {
    const auto n = static_cast<std::uint32_t>(fixture_n);
    return doc::RouteId{2 * n + 2 * (n - 1) * r + 2 * c + 1};
  }

  // What a step found missing; the benchmark reports it.
  const char* fault = nullptr;
  void check(bool held, const char* otherwise) {
    if (!held && fault == nullptr) fault = otherwise;
  }

  // --- a wire drawn with the route tool --------------------------------------
  std::optional<doc::RouteId> drawn;
  // The route tool aiming at the wire's far end with its preview drawn, as
  // the frames before the click that ends the wire leave it.
  void aim_wire() {
    const std::uint32_t m = middle_row();
    tools::route::RouteTool tool;
    tool.phase = tools::route::route_phase::Targeting{
        {}, tools::route::finish_target::Pin{adder_pin(m + 1, m + 1, 0)}, adder_pin(m, m, 2)};
    tool.update_preview(session.drawing_view());
    session.tool = tools::Tool{std::move(tool)};
  }
  // The click on the far end: the tool adds the wire in the frame's gesture.
  void draw_wire() {
    const std::uint64_t routes = session.head().routes().size();
    auto& tool = std::get<tools::route::RouteTool>(session.tool.value);
    const auto aim = std::get<tools::route::route_phase::Targeting>(tool.phase);
    session.begin_gesture(session.tool.verb());
    {
      editor::drawing::Drawing d = session.drawing();
      tool.phase = tool.commit(d, aim.start, aim.target, aim.waypoints);
    }
    session.end_gesture();
    frame();
    const doc::RouteId id{session.head().allocator().counter<doc::RouteKind>()};
    const doc::Route* route = session.head().route(id);
    check(route != nullptr && route->from == aim.start && session.head().routes().size() == routes + 1 &&
              session.presentation.route_geometry.find(id) != nullptr,
          "the drawn wire did not appear");
    drawn = id;
  }
  // Deletes the drawn wire, if one is there, and leaves the select tool.
  void erase_wire() {
    if (drawn) {
      remove(editor::model::Deletable{editor::model::deletable::Route{*drawn}});
      check(session.head().route(*drawn) == nullptr, "the drawn wire was not deleted");
      drawn.reset();
    }
    session.tool = tools::Tool{};
  }

  // --- deleting through the Delete action ------------------------------------
  void remove(editor::model::Deletable selection) {
    act(tools::Action{tools::action::Delete{std::move(selection)}});
  }
  void delete_wire() {
    const doc::RouteId wire = sum_wire(middle_row(), middle_row());
    const doc::Route* route = session.head().route(wire);
    check(route != nullptr && route->from == adder_pin(middle_row(), middle_row(), 2), "no wire to delete");
    remove(editor::model::Deletable{editor::model::deletable::Route{wire}});
    check(session.head().route(wire) == nullptr && session.presentation.route_geometry.find(wire) == nullptr,
          "the wire was not deleted");
  }
  doc::BlockId deleted_adder() const { return adder(middle_row() + 1, middle_row()); }
  void delete_adder() {
    const doc::BlockId block = deleted_adder();
    const std::size_t routes = session.head().routes().size();
    check(session.head().block(block) != nullptr, "no adder to delete");
    remove(editor::model::Deletable{
        editor::model::deletable::Shape{editor::model::ShapeId{editor::model::ShapeKind::Block, block.value}}});
    check(session.head().block(block) == nullptr && session.head().routes().size() + 6 == routes,
          "the adder was not deleted with its wires");
  }
  // Takes the last edit back: a pause to make it an undo point, then Undo
  // until the head moves on, and a pause to make the next edit one of its
  // own. A camera still easing (a paste eases it onto what landed) leaves
  // view points above the edit, which the first undos step back over.
  void take_back() {
    const std::uint64_t head = session.head().rev().value;
    for (int tries = 0; tries < 8 && session.head().rev().value == head; ++tries) {
      pause();
      undo();
    }
    pause();
  }

  // --- pasting through the Paste action --------------------------------------
  std::string copied;
  std::optional<editor::model::Deletable> pasted;
  void paste_adder() {
    const std::uint32_t m = middle_row();
    if (copied.empty()) {
      const editor::model::ShapeId shape{editor::model::ShapeKind::Block, adder(m + 1, m).value};
      const std::optional<editor::edit::Clipboard> clip =
          editor::widget::copy_selection(session.drawing_view(), std::span(&shape, 1));
      if (clip) copied = clip->to_json().value_or("");
    }
    // The pointer over the top-left corner of the gap right of and below
    // the middle adder, which is one adder wide.
    const float corner = 15.0f * static_cast<float>(16 * m + 8);
    session.last_hover = geom::Pos2{corner + 1.0f, corner + 1.0f};
    const std::size_t blocks = session.head().blocks().size();
    const std::size_t pins = session.head().pins().size();
    act(tools::Action{tools::action::Paste{copied}});
    pasted = session.tool.selection();
    check(pasted && session.head().blocks().size() == blocks + 1 && session.head().pins().size() == pins + 4,
          "the adder was not pasted");
  }
  void erase_paste() {
    if (!pasted) return;
    remove(*std::move(pasted));
    pasted.reset();
  }

  // Long enough after the last change for the undo stack to take it as a point.
  void pause() {
    now += 2000;
    frame();
  }
  // The frame that runs the action and the frame after it.
  void act(tools::Action action) {
    std::vector<kernel::Event> events;
    events.emplace_back(kernel::event::Action{std::move(action)});
    frame(std::move(events));
    frame();
  }
  void undo() { act(tools::Action{tools::action::Undo{}}); }
  void redo() { act(tools::Action{tools::action::Redo{}}); }
};

// Per iteration, `prepare` untimed and then `step` timed. Each iteration
// must move the head on by `revisions` revisions of its own; otherwise the
// benchmark reports `missed`.
template <class Prepare, class Step>
void time_steps(benchmark::State& state, std::uint64_t revisions, const char* missed, Prepare prepare, Step step) {
  Opened& o = bench_support::grid_of<Opened>(static_cast<std::size_t>(state.range(0)));
  o.fault = nullptr;
  const std::uint64_t head_before = o.session.head().rev().value;
  for (auto _ : state) {
    state.PauseTiming();
    prepare(o);
    state.ResumeTiming();
    step(o);
  }
  if (o.session.head().rev().value < head_before + revisions * static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError(missed);
  } else if (o.fault != nullptr) {
    state.SkipWithError(o.fault);
  }
}

// An edit sealed after a pause long enough to make the one before an undo
// point.
template <class Edit>
void time_commits(benchmark::State& state, const char* missed, Edit edit) {
  time_steps(state, 1, missed, [](Opened& o) { o.pause(); }, edit);
}

// An edit undone, untimed, before the next one, so that each iteration
// edits the same grid; the undo is a revision of its own. The last edit is
// undone after the run, for the benchmarks after this one.
template <class Edit>
void time_undone(benchmark::State& state, const char* missed, Edit edit) {
  bool edited = false;
  time_steps(
      state, 1, missed,
      [&](Opened& o) {
        if (edited) {
          o.take_back();
        } else {
          o.pause();
        }
      },
      [&](Opened& o) {
        edit(o);
        edited = true;
      });
  if (edited) bench_support::grid_of<Opened>(static_cast<std::size_t>(state.range(0))).take_back();
}

void BM_SessionCommit(benchmark::State& state) {
  time_commits(state, "a rename was not recorded", [](Opened& o) { o.rename(); });
}
BENCHMARK(BM_SessionCommit)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_SessionMoveCommit(benchmark::State& state) {
  time_commits(state, "a move was not recorded", [](Opened& o) { o.move(); });
}
BENCHMARK(BM_SessionMoveCommit)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_SessionRouteCommit(benchmark::State& state) {
  time_commits(state, "a route edit was not recorded", [](Opened& o) { o.bend(); });
}
BENCHMARK(BM_SessionRouteCommit)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

// Each iteration writes the edit and the undo as revisions of their own.
void BM_SessionUndo(benchmark::State& state) {
  time_steps(
      state, 2, "the undo did not land",
      [](Opened& o) {
        o.rename();
        o.pause();
      },
      [](Opened& o) { o.undo(); });
}
BENCHMARK(BM_SessionUndo)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_UndoMove(benchmark::State& state) {
  time_steps(
      state, 2, "the undo did not land",
      [](Opened& o) {
        o.move();
        o.pause();
      },
      [](Opened& o) { o.undo(); });
}
BENCHMARK(BM_UndoMove)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_RedoRename(benchmark::State& state) {
  time_steps(
      state, 3, "the redo did not land",
      [](Opened& o) {
        o.rename();
        o.pause();
        o.undo();
        o.pause();
      },
      [](Opened& o) { o.redo(); });
}
BENCHMARK(BM_RedoRename)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

// An edit that makes something, taken back untimed before the next one
// (`erase`, a revision of its own) and after the run, so that the
// benchmarks after this one find the grid as it was; `ready` readies the
// next edit, untimed.
template <class Erase, class Ready, class Make>
void time_made(benchmark::State& state, const char* missed, Erase erase, Ready ready, Make make) {
  time_steps(
      state, 1, missed,
      [&](Opened& o) {
        erase(o);
        o.pause();
        ready(o);
      },
      make);
  erase(bench_support::grid_of<Opened>(static_cast<std::size_t>(state.range(0))));
}

void BM_SessionNewWire(benchmark::State& state) {
  time_made(
      state, "a new wire was not recorded", [](Opened& o) { o.erase_wire(); }, [](Opened& o) { o.aim_wire(); },
      [](Opened& o) { o.draw_wire(); });
}
BENCHMARK(BM_SessionNewWire)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_SessionDeleteWire(benchmark::State& state) {
  time_undone(state, "a wire delete was not recorded", [](Opened& o) { o.delete_wire(); });
}
BENCHMARK(BM_SessionDeleteWire)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_SessionPasteAdder(benchmark::State& state) {
  time_made(
      state, "a paste was not recorded", [](Opened& o) { o.erase_paste(); }, [](Opened&) {},
      [](Opened& o) { o.paste_adder(); });
}
BENCHMARK(BM_SessionPasteAdder)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_SessionDeleteAdder(benchmark::State& state) {
  time_undone(state, "an adder delete was not recorded", [](Opened& o) { o.delete_adder(); });
}
BENCHMARK(BM_SessionDeleteAdder)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

}  // namespace
