// Undo and redo in a session attached to a container, by what the step
// restores: the grid settled at size n, opened on in-memory storage, one
// frame drawn; per iteration an edit made and drawn, a pause long enough for
// it to become an undo point, then the timed step and the frame after it.
//
//   BM_UndoMove:   an adder moved one cell, then undone: the restored records
//                  differ from the head's, so their courses are laid anew.
//   BM_RedoRename: a rename undone, then redone: the redone records equal the
//                  head's, so the courses carry over.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/scale_grid.hpp"
#include "bench/smoke.hpp"
#include "doc/commit.hpp"
#include "kernel/dispatch.hpp"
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

  explicit Opened(std::size_t n) : fixture(n), session(fixture.session()) { frame(); }

  void frame(std::vector<kernel::Event> extra = {}) {
    (void)kernel::kernel(session, kernel::batch(now += 16, std::move(extra)), text);
  }
  void rename() {
    session.begin_gesture("rename");
    session.gesture.builder.push(
        doc::DocumentUpdate{doc::document_update::SetName{"grid " + std::to_string(++renames)}});
    session.end_gesture();
    frame();
  }
  // The first adder one cell to the right, as a nudge moves it.
  void move() {
    kernel::commit_gesture(session, "Move", [](editor::drawing::Drawing& d) {
      d.move_shape(editor::model::ShapeId{editor::model::ShapeKind::Block, 2}, 15.0f, 0.0f);
    });
    frame();
  }
  // Long enough after the last change for the undo stack to take it.
  void pause() {
    now += 2000;
    frame();
  }
  void act(tools::Action action) {
    std::vector<kernel::Event> events;
    events.emplace_back(kernel::event::Action{std::move(action)});
    frame(std::move(events));
    frame();
  }
};

void BM_UndoMove(benchmark::State& state) {
  Opened& o = bench_support::grid_of<Opened>(static_cast<std::size_t>(state.range(0)));
  const std::uint64_t head_before = o.session.head().rev().value;
  for (auto _ : state) {
    state.PauseTiming();
    o.move();
    o.pause();
    state.ResumeTiming();
    o.act(tools::Action{tools::action::Undo{}});
  }
  if (o.session.head().rev().value < head_before + 2 * static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError("the undo did not land");
  }
}
BENCHMARK(BM_UndoMove)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_RedoRename(benchmark::State& state) {
  Opened& o = bench_support::grid_of<Opened>(static_cast<std::size_t>(state.range(0)));
  const std::uint64_t head_before = o.session.head().rev().value;
  for (auto _ : state) {
    state.PauseTiming();
    o.rename();
    o.pause();
    o.act(tools::Action{tools::action::Undo{}});
    o.pause();
    state.ResumeTiming();
    o.act(tools::Action{tools::action::Redo{}});
  }
  if (o.session.head().rev().value < head_before + 3 * static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError("the redo did not land");
  }
}
BENCHMARK(BM_RedoRename)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

}  // namespace
