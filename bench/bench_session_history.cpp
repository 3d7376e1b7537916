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

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/scale_grid.hpp"
#include "bench/smoke.hpp"
#include "doc/commit.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/edit/route_riders.hpp"
#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"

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
  const std::uint64_t head_before = o.session.head().rev().value;
  for (auto _ : state) {
    state.PauseTiming();
    prepare(o);
    state.ResumeTiming();
    step(o);
  }
  if (o.session.head().rev().value < head_before + revisions * static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError(missed);
  }
}

// An edit sealed after a pause long enough to make the one before an undo
// point.
template <class Edit>
void time_commits(benchmark::State& state, const char* missed, Edit edit) {
  time_steps(state, 1, missed, [](Opened& o) { o.pause(); }, edit);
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

}  // namespace
