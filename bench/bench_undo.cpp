// The undo stack's peek, which the kernel calls six times a frame (undo and
// redo for each of the frame's two command sets and for the top bar), on a
// full stack of 100 states that each hold a three-block path, a name and a
// selection; beside copying the stack's undo points alone, the cost of a peek
// that copies the stack to step it.

#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <vector>

#include "tools/history/undo_stack.hpp"

#include "bench/allocation_count.hpp"

using bench_support::allocations;

namespace {

using namespace tavrendol;
using tavrendol::tools::history::State;
using tavrendol::tools::history::UndoStack;

State state_at(int i) {
  State s;
  s.path = {tavrendol::doc::BlockId{3}, tavrendol::doc::BlockId{17}, tavrendol::doc::BlockId{static_cast<std::uint32_t>(40 + i % 7)}};
  s.name = "plan of the adder.tvd";
  std::vector<tavrendol::editor::model::ShapeId> shapes;
  for (std::uint32_t k = 0; k < 3; ++k) {
    shapes.push_back(tavrendol::editor::model::ShapeId{tavrendol::editor::model::ShapeKind::Block, 100 + k});
  }
  s.selection = tavrendol::tools::history::Selection{tavrendol::editor::model::Deletable{tavrendol::editor::model::deletable::Shapes{shapes}}, {}};
  s.rev = tavrendol::doc::Rev{static_cast<std::uint64_t>(i)};
  s.camera.pan = {static_cast<float>(i) * 3.0f, 12.0f};
  return s;
}

// 100 undo points, five of them stepped back onto the redo points, and the
// state that stands at the last undo point.
struct Full {
  UndoStack stack;
  State current;
  Full() {
    for (int i = 0; i < 105; ++i) stack.landed(state_at(i));
    current = state_at(104);
    for (int i = 0; i < 5; ++i) current = *stack.step(false, current);
  }
};

const Full& full() {
  static const Full f;
  return f;
}

void BM_PeekUndo(benchmark::State& st) {
  const Full& f = full();
  const std::size_t before = allocations;
  for (auto _ : st) benchmark::DoNotOptimize(f.stack.peek(false, f.current));
  st.counters["allocs/call"] = benchmark::Counter(static_cast<double>(allocations - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PeekUndo);

void BM_PeekRedo(benchmark::State& st) {
  const Full& f = full();
  const std::size_t before = allocations;
  for (auto _ : st) benchmark::DoNotOptimize(f.stack.peek(true, f.current));
  st.counters["allocs/call"] = benchmark::Counter(static_cast<double>(allocations - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PeekRedo);

// A frame's six peeks.
void BM_PeekFrame(benchmark::State& st) {
  const Full& f = full();
  for (auto _ : st) {
    for (int i = 0; i < 3; ++i) {
      benchmark::DoNotOptimize(f.stack.peek(false, f.current));
      benchmark::DoNotOptimize(f.stack.peek(true, f.current));
    }
  }
}
BENCHMARK(BM_PeekFrame);

// The floor a copying peek cannot beat: the undo points alone, copied.
void BM_CopyUndoPoints(benchmark::State& st) {
  const Full& f = full();
  const std::size_t before = allocations;
  for (auto _ : st) {
    std::deque<State> copy = f.stack.undoer().undos;
    benchmark::DoNotOptimize(copy);
  }
  st.counters["allocs/call"] = benchmark::Counter(static_cast<double>(allocations - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CopyUndoPoints);

}  // namespace
