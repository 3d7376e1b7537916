// A frame with an open edit field beside a steady frame of the same view:
// the title field of an adder of the 50 × 50 grid (the tool paints the scene,
// places its field and the kernel drops the text under it) against the select
// tool resting on the same view. An open field should cost about what the
// resting frame does: nothing is rebuilt per frame for it (no edit cycle, no
// layout of anything but its own words).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/create/text_edit.hpp"
#include "tools/select/select_tool.hpp"

#include "bench/allocation_count.hpp"
#include "bench/driven_session.hpp"

using bench_support::allocations;

namespace {

using namespace tavrendol;

// The driver's start, then the tool.
struct Driven : bench_support::Driven<> {
  explicit Driven(tavrendol::tools::Tool tool) {
    session.tool = std::move(tool);
    frame();
  }
};

template <class Check>
void run(benchmark::State& state, Driven& driven, Check check) {
  std::size_t ops = 0;
  const std::uint64_t before = allocations;
  for (auto _ : state) {
    tavrendol::kernel::View view = driven.frame();
    ops = view.ops.size();
    benchmark::DoNotOptimize(view);
  }
  if (!check(driven)) state.SkipWithError("the tool did not stay as set");
  state.counters["ops"] = static_cast<double>(ops);
  state.counters["allocs/frame"] =
      static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
}

void BM_SteadySelectFrame(benchmark::State& state) {
  Driven driven{tavrendol::tools::Tool{tavrendol::tools::select::SelectTool{}}};
  run(state, driven, [](Driven& d) { return d.session.tool.is<tavrendol::tools::select::SelectTool>(); });
}
BENCHMARK(BM_SteadySelectFrame)->Unit(benchmark::kMillisecond);

void BM_OpenTitleFieldFrame(benchmark::State& state) {
  Driven driven{tavrendol::tools::Tool{tavrendol::tools::select::SelectTool{}}};
  // b2 is the first adder inside the container on view.
  const std::string title = driven.session.on_view().block(tavrendol::doc::BlockId{2})->title.name;
  driven.session.tool = tavrendol::tools::Tool{tavrendol::tools::create::RenameTitle{title, tavrendol::tools::ShapeKind::Block, 2}};
  driven.frame();
  run(state, driven, [](Driven& d) {
    return d.session.tool.is<tavrendol::tools::create::RenameTitle>() && d.session.edit_field.has_value();
  });
}
BENCHMARK(BM_OpenTitleFieldFrame)->Unit(benchmark::kMillisecond);

}  // namespace
