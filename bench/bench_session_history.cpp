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

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/scale_grid.hpp"
#include "bench/smoke.hpp"
#include "doc/commit.hpp"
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
  // Long enough after the last change for the undo stack to take it as a point.
  void pause() {
    now += 2000;
    frame();
  }
  void undo() {
    std::vector<kernel::Event> events;
    events.emplace_back(kernel::event::Action{tools::Action{tools::action::Undo{}}});
    frame(std::move(events));
    frame();
  }
};

void BM_SessionCommit(benchmark::State& state) {
  Opened& o = bench_support::grid_of<Opened>(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    o.rename();
    state.PauseTiming();
    o.pause();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SessionCommit)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

void BM_SessionUndo(benchmark::State& state) {
  Opened& o = bench_support::grid_of<Opened>(static_cast<std::size_t>(state.range(0)));
  const std::uint64_t head_before = o.session.head().rev().value;
  for (auto _ : state) {
    state.PauseTiming();
    o.rename();
    o.pause();
    state.ResumeTiming();
    o.undo();
  }
  // Each iteration wrote the rename and the undo as revisions of their own.
  if (o.session.head().rev().value < head_before + 2 * static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError("the undo did not land");
  }
}
BENCHMARK(BM_SessionUndo)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMillisecond);

}  // namespace
