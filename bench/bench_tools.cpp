// The commands on offer each frame, for the headless driver's state on the
// 50 × 50 grid (build_scale(50): nothing selected, the container open, the
// select tool active), beside a floor that fills a reserved vector with the
// same commands copied from static data. The kernel asks twice per frame.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "bench/allocation_count.hpp"
#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/drawing/drawing.hpp"
#include "editor/present/gesture.hpp"
#include "editor/present/presentation.hpp"
#include "tools/command.hpp"

namespace {

using namespace tavrendol;
using tavrendol::doc::DocIndex;
using tavrendol::doc::Document;
using tavrendol::editor::present::Gesture;
using tavrendol::editor::drawing::Drawing;
using tavrendol::tools::Command;
using tavrendol::tools::CommandContext;
using tavrendol::tools::CommandSet;

const Document& grid() {
  static const Document d = tavrendol::doc::fixtures::build_scale(50);
  return d;
}

const std::vector<tavrendol::doc::BlockId> CONTAINER = {tavrendol::doc::BlockId{1}};

struct Driver {
  const Document& head = grid();
  DocIndex index = DocIndex::of(head);
  tavrendol::editor::present::Presentation presentation;
  Gesture gesture = Gesture::open(tavrendol::editor::edit::Label::verb("Edit"), false);
  tavrendol::tools::Tool tool;
  // Presents the grid once; the drawing then finds it current.
  Drawing drawing = Drawing::make(head, index, CONTAINER, presentation, gesture);

  CommandContext context() const {
    return CommandContext{std::nullopt, tool, drawing, 0, 3, !drawing.current_locked(), false};
  }
};

void BM_CommandSetAvailable(benchmark::State& state) {
  Driver driver;
  const CommandContext context = driver.context();
  std::size_t offered = 0;
  const std::size_t before = bench_support::allocations;
  for (auto _ : state) {
    CommandSet set = CommandSet::available(context);
    offered = set.commands.size();
    benchmark::DoNotOptimize(set.commands.data());
  }
  state.counters["commands"] = static_cast<double>(offered);
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench_support::allocations - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CommandSetAvailable);

// The same commands, copied from a list made once.
void BM_FloorCopyCommands(benchmark::State& state) {
  Driver driver;
  static const std::vector<Command> made = CommandSet::available(driver.context()).commands;
  const std::size_t before = bench_support::allocations;
  for (auto _ : state) {
    std::vector<Command> commands;
    commands.reserve(48);
    for (const Command& command : made) commands.push_back(command);
    benchmark::DoNotOptimize(commands.data());
  }
  state.counters["commands"] = static_cast<double>(made.size());
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench_support::allocations - before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FloorCopyCommands);

}  // namespace
