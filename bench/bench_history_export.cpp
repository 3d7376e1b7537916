// History walking and the export bridge on the driver's 50 × 50 grid, each
// beside the store or export call it wraps:
// - undoing (and redoing) an adder's move through the session, which walks
//   the trail, restores the camera, rings what changed and picks the tool
//   again, beside `Doc::step` alone on a twin session;
// - exporting the scope on view as SVG through the session's export, beside
//   `render_svg` called directly over the same caches.
// Every step records a revision, so the containers grow as the benchmark
// runs; both sides of a pair grow alike.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/driven_session.hpp"
#include "bench/smoke.hpp"
#include "bench/thread_time.hpp"
#include "export/svg/level.hpp"
#include "kernel/dispatch.hpp"
#include "kernel/driving.hpp"
#include "kernel/export_bridge.hpp"
#include "kernel/frame.hpp"
#include "kernel/history_walk.hpp"
#include "text/shaper.hpp"

namespace {

using namespace tavrendol;
using tavrendol::kernel::Session;

using bench_support::settled_grid;

tavrendol::text::Shaper& shaper() {
  static tavrendol::text::Shaper layout(tavrendol::paint::FaceIndex::Roboto);
  return layout;
}

// The grid opened on the driver's canvas with the adder in its middle moved
// two cells to the right, and that move recorded as an undo point. The camera
// shows that adder and its wires, so a step rings them without moving it and
// every step stays a document step.
Session moved() {
  Session s = settled_grid().session();
  s.camera.canvas = tavrendol::geom::Rect{{0.0f, 0.0f}, {800.0f, 600.0f}};
  s.camera.current = tavrendol::paint::Vantage{{400.0f - 0.5f * 6060.0f, 300.0f - 0.5f * 6060.0f}, 0.5f};
  const tavrendol::tools::history::State before = s.state();
  tavrendol::kernel::commit_gesture(s, "Move", [](tavrendol::editor::drawing::Drawing& d) {
    d.move_shape(tavrendol::editor::model::ShapeId{tavrendol::editor::model::ShapeKind::Block, 1277}, 30.0f, 0.0f);
  });
  s.record_history(before, std::chrono::seconds{1});
  return s;
}

void BM_StepHistory(benchmark::State& state) {
  Session s = moved();
  bool redo = false;
  std::chrono::nanoseconds now{std::chrono::seconds{2}};
  for (auto _ : state) {
    const tavrendol::tools::history::State before = s.state();
    tavrendol::kernel::step_history(s, redo);
    // As the frame does after every dispatch: the landed state becomes an
    // undo point.
    s.record_history(before, now += std::chrono::milliseconds{16});
    redo = !redo;
  }
  state.counters["head"] = static_cast<double>(s.head().rev().value);
}
BENCHMARK(BM_StepHistory)->Unit(benchmark::kMillisecond)->Iterations(bench_support::counted(40))->Repetitions(bench_support::counted(3));

void BM_DocStepAlone(benchmark::State& state) {
  Session s = moved();
  const tavrendol::kernel::chrome::ScopePath standing = s.standing();
  bool redo = false;
  for (auto _ : state) {
    const auto& trail = s.history.trail();
    const tavrendol::doc::Rev named = redo ? trail.redo.back().rev : trail.undo.back().rev;
    auto landed = s.history.step(named, redo, s.write_context(standing));
    benchmark::DoNotOptimize(landed);
    redo = !redo;
  }
  state.counters["head"] = static_cast<double>(s.head().rev().value);
}
BENCHMARK(BM_DocStepAlone)->Unit(benchmark::kMillisecond)->Iterations(bench_support::counted(40))->Repetitions(bench_support::counted(3));

// The pair side by side: each iteration steps one session through
// `step_history` and its twin through `Doc::step`, timed in turn, so that a
// shared machine's changing load hits both alike. Reports the CPU time of
// each side per step and their ratio.
void BM_StepOverDocStep(benchmark::State& state) {
  Session walked = moved();
  Session twin = moved();
  const tavrendol::kernel::chrome::ScopePath standing = twin.standing();
  bool redo = false;
  std::chrono::nanoseconds now{std::chrono::seconds{2}};
  double walk_ms = 0.0, step_ms = 0.0;
  for (auto _ : state) {
    double t = bench_support::thread_cpu_ms();
    const tavrendol::tools::history::State before = walked.state();
    tavrendol::kernel::step_history(walked, redo);
    walked.record_history(before, now += std::chrono::milliseconds{16});
    walk_ms += bench_support::thread_cpu_ms() - t;

    t = bench_support::thread_cpu_ms();
    const auto& trail = twin.history.trail();
    const tavrendol::doc::Rev named = redo ? trail.redo.back().rev : trail.undo.back().rev;
    auto landed = twin.history.step(named, redo, twin.write_context(standing));
    benchmark::DoNotOptimize(landed);
    step_ms += bench_support::thread_cpu_ms() - t;
    redo = !redo;
  }
  const auto steps = static_cast<double>(state.iterations());
  state.counters["step_history_ms"] = walk_ms / steps;
  state.counters["doc_step_ms"] = step_ms / steps;
  state.counters["ratio"] = walk_ms / step_ms;
}
BENCHMARK(BM_StepOverDocStep)->Unit(benchmark::kMillisecond)->Iterations(bench_support::counted(40))->Repetitions(bench_support::counted(3));

// The same pair, each step followed by the frame that shows it: the
// presentation catches up with the restored document in the step (the
// drawing that picks the tool again) or in the frame, whichever comes first.
void BM_StepHistoryThenFrame(benchmark::State& state) {
  Session s = moved();
  bool redo = false;
  std::uint64_t now = 2000;
  for (auto _ : state) {
    std::vector<tavrendol::kernel::Event> extra;
    extra.emplace_back(tavrendol::kernel::event::Action{redo ? tavrendol::tools::Action{tavrendol::tools::action::Redo{}}
                                                  : tavrendol::tools::Action{tavrendol::tools::action::Undo{}}});
    tavrendol::kernel::View view = tavrendol::kernel::kernel(s, tavrendol::kernel::batch(now += 16, std::move(extra)), shaper());
    benchmark::DoNotOptimize(view);
    redo = !redo;
  }
  state.counters["head"] = static_cast<double>(s.head().rev().value);
}
BENCHMARK(BM_StepHistoryThenFrame)->Unit(benchmark::kMillisecond)->Iterations(bench_support::counted(40))->Repetitions(bench_support::counted(3));

void BM_DocStepThenFrame(benchmark::State& state) {
  Session s = moved();
  const tavrendol::kernel::chrome::ScopePath standing = s.standing();
  bool redo = false;
  std::uint64_t now = 2000;
  for (auto _ : state) {
    const auto& trail = s.history.trail();
    const tavrendol::doc::Rev named = redo ? trail.redo.back().rev : trail.undo.back().rev;
    auto landed = s.history.step(named, redo, s.write_context(standing));
    benchmark::DoNotOptimize(landed);
    tavrendol::kernel::View view = tavrendol::kernel::kernel(s, tavrendol::kernel::batch(now += 16), shaper());
    benchmark::DoNotOptimize(view);
    redo = !redo;
  }
  state.counters["head"] = static_cast<double>(s.head().rev().value);
}
BENCHMARK(BM_DocStepThenFrame)->Unit(benchmark::kMillisecond)->Iterations(bench_support::counted(40))->Repetitions(bench_support::counted(3));

void BM_ExportContentSvg(benchmark::State& state) {
  Session s = settled_grid().session();
  tavrendol::kernel::export_content(s, shaper(), 0, std::nullopt);  // warms the caches
  for (auto _ : state) {
    tavrendol::kernel::ExportedFile file = tavrendol::kernel::export_content(s, shaper(), 0, std::nullopt);
    benchmark::DoNotOptimize(file);
  }
}
BENCHMARK(BM_ExportContentSvg)->Unit(benchmark::kMillisecond)->Iterations(bench_support::counted(5))->Repetitions(bench_support::counted(3));

void BM_RenderSvgDirect(benchmark::State& state) {
  Session s = settled_grid().session();
  s.index.view(s.on_view());
  tavrendol::export_::svg::render_svg(s.theme, shaper(), s.on_view(), s.index, s.path.ids, s.presentation);
  for (auto _ : state) {
    s.index.view(s.on_view());
    std::string svg = tavrendol::export_::svg::render_svg(s.theme, shaper(), s.on_view(), s.index, s.path.ids, s.presentation);
    benchmark::DoNotOptimize(svg);
  }
}
BENCHMARK(BM_RenderSvgDirect)->Unit(benchmark::kMillisecond)->Iterations(bench_support::counted(5))->Repetitions(bench_support::counted(3));

// The export pair side by side over one session: each iteration exports
// through the session and renders directly, timed in turn; the fastest of
// each side and their ratio.
void BM_ExportOverRenderSvg(benchmark::State& state) {
  Session s = settled_grid().session();
  tavrendol::kernel::export_content(s, shaper(), 0, std::nullopt);  // warms the caches
  double exported = 1e30, rendered = 1e30;
  for (auto _ : state) {
    double t = bench_support::thread_cpu_ms();
    {
      tavrendol::kernel::ExportedFile file = tavrendol::kernel::export_content(s, shaper(), 0, std::nullopt);
      benchmark::DoNotOptimize(file);
    }
    exported = std::min(exported, bench_support::thread_cpu_ms() - t);
    t = bench_support::thread_cpu_ms();
    {
      s.index.view(s.on_view());
      std::string svg = tavrendol::export_::svg::render_svg(s.theme, shaper(), s.on_view(), s.index, s.path.ids, s.presentation);
      benchmark::DoNotOptimize(svg);
    }
    rendered = std::min(rendered, bench_support::thread_cpu_ms() - t);
  }
  state.counters["export_content_ms"] = exported;
  state.counters["render_svg_ms"] = rendered;
  state.counters["ratio"] = exported / rendered;
}
BENCHMARK(BM_ExportOverRenderSvg)->Unit(benchmark::kMillisecond)->Iterations(bench_support::counted(5))->Repetitions(bench_support::counted(3));

}  // namespace
