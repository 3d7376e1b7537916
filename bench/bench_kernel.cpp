// The headless driver's frames over the 50 × 50 grid: the first frame of a
// new session (full presentation, document index and spatial index), a
// steady frame after the fit (nothing changed since the frame before), and
// beside them the painting alone: `display::render` of the same view into a
// fresh recording over the warm caches. A steady frame should cost little
// more than its painting.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "editor/widget/display.hpp"
#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"

#include "bench/allocation_count.hpp"

using bench_support::allocations;

namespace {

using namespace tavrendol;
using kernel::session::Session;

const kernel::driving::SettledGrid& grid() {
  static const kernel::driving::SettledGrid fixture(50);
  return fixture;
}

// The driver's start: two frames, the second asking for the fit, and the
// frame that fits.
struct Driven {
  text::shaper::Shaper text{paint::font::FaceIndex::Roboto};
  Session session = grid().session();
  std::uint64_t now = 16;

  Driven() {
    kernel::kernel(session, kernel::driving::batch(now), text);
    std::vector<kernel::Event> fit;
    fit.emplace_back(kernel::event::Action{tools::action::FitContent{}});
    kernel::kernel(session, kernel::driving::batch(now += 16, std::move(fit)), text);
    kernel::kernel(session, kernel::driving::batch(now += 16), text);
  }
  kernel::View frame() { return kernel::kernel(session, kernel::driving::batch(now += 16), text); }
};

void BM_FirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    text::shaper::Shaper text(paint::font::FaceIndex::Roboto);
    Session session = grid().session();
    state.ResumeTiming();
    benchmark::DoNotOptimize(kernel::kernel(session, kernel::driving::batch(16), text));
    state.PauseTiming();
    {
      Session gone = std::move(session);
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SteadyFrame(benchmark::State& state) {
  Driven driven;
  std::size_t ops = 0;
  const std::uint64_t before = allocations;
  for (auto _ : state) {
    kernel::View view = driven.frame();
    ops = view.ops.size();
    benchmark::DoNotOptimize(view);
  }
  state.counters["ops"] = static_cast<double>(ops);
  state.counters["allocs/frame"] =
      static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMillisecond);

void BM_PaintingAlone(benchmark::State& state) {
  Driven driven;
  Session& s = driven.session;
  for (auto _ : state) {
    paint::record::Recording recording = kernel::frame_recording(s, driven.text);
    const auto& spatial = s.spatial.get(s.index, s.on_view(), s.path.ids, s.presentation);
    auto drawing =
        kernel::session::Drawing::make_indexed(s.on_view(), s.index, s.path.ids, spatial, s.presentation, s.gesture);
    editor::widget::display::render(drawing, editor::Style{s.theme, recording, 1.0f});
    benchmark::DoNotOptimize(std::move(recording).finish());
  }
}
BENCHMARK(BM_PaintingAlone)->Unit(benchmark::kMillisecond);

}  // namespace
