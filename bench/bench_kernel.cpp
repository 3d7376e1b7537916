// The headless driver's frames over the 50 × 50 grid: the first frame of a
// new session (full presentation, document index and spatial index), a
// steady frame after the fit (nothing changed since the frame before), and
// beside them the painting alone: `display::render` of the same view into a
// fresh recording over the warm caches. A steady frame should cost little
// more than its painting.
//
// Text: the steady frame counts the distinct (text, size, width) keys it lays
// out and how many of them the frame before did not use (each of those is a
// shaping when the layout cache does not hold it); and it runs once more over
// a layout that answers one empty layout for every text, to show the frame's
// cost without text.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench/smoke.hpp"
#include "editor/widget/display.hpp"
#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"

#include "bench/allocation_count.hpp"
#include "bench/driven_session.hpp"

using bench_support::allocations;

namespace {

using namespace tavrendol;
using tavrendol::kernel::Session;

using bench_support::settled_grid;

using Key = std::tuple<std::string, std::uint32_t, std::uint32_t>;

std::uint32_t bits(float f) {
  std::uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The shaper, noting every key laid out since the last `turn`.
class CountingLayout final : public tavrendol::paint::TextLayout {
 public:
  tavrendol::paint::FaceIndex typeface() const override { return shaper_.typeface(); }
  tavrendol::paint::SharedLayout layout(std::string_view text, const tavrendol::paint::Font& font, float max_width) override {
    keys_.emplace(std::string(text), bits(font.size), bits(max_width));
    return shaper_.layout(text, font, max_width);
  }
  tavrendol::paint::LayoutSize size(std::string_view text, const tavrendol::paint::Font& font, float max_width) override {
    keys_.emplace(std::string(text), bits(font.size), bits(max_width));
    return shaper_.size(text, font, max_width);
  }
  // The keys of the frame just run, and how many of them the frame before
  // did not lay out.
  std::pair<std::size_t, std::size_t> turn() {
    std::size_t fresh = 0;
    for (const Key& k : keys_) fresh += previous_.count(k) == 0 ? 1 : 0;
    const std::size_t count = keys_.size();
    previous_ = std::exchange(keys_, {});
    return {count, fresh};
  }

 private:
  tavrendol::text::Shaper shaper_{tavrendol::paint::FaceIndex::Roboto};
  std::set<Key> keys_;
  std::set<Key> previous_;
};

// Every text an empty layout: the frame without the cost of text.
class NoText final : public tavrendol::paint::TextLayout {
 public:
  tavrendol::paint::FaceIndex typeface() const override { return tavrendol::paint::FaceIndex::Roboto; }
  tavrendol::paint::SharedLayout layout(std::string_view, const tavrendol::paint::Font&, float) override { return empty_; }

 private:
  tavrendol::paint::SharedLayout empty_ = std::make_shared<const tavrendol::paint::Layout>();
};

using bench_support::Driven;

void BM_FirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    tavrendol::text::Shaper text(tavrendol::paint::FaceIndex::Roboto);
    Session session = settled_grid().session();
    state.ResumeTiming();
    benchmark::DoNotOptimize(tavrendol::kernel::kernel(session, tavrendol::kernel::batch(16), text));
    state.PauseTiming();
    {
      Session gone = std::move(session);
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(bench_support::counted(5));

// Opening the driver's session on the settled grid: seeding the store with
// the grid's commit (its fold, its revision file) and taking the settled
// courses over. Arg 0 keeps the fixture and opens from copies of its commit
// and courses; arg 1 uses a fixture up, as the driver does, and hands them
// over (the fixture is copied outside the timing). Both run warm: what
// handing over spares the driver is mostly the first touch of a copy's
// memory, which a repeated run does not see.
void BM_OpenSession(benchmark::State& state) {
  const bool used_up = state.range(0) != 0;
  (void)settled_grid();  // settled once, before the timing
  for (auto _ : state) {
    std::optional<Session> session;
    if (used_up) {
      state.PauseTiming();
      tavrendol::kernel::SettledGrid fixture = settled_grid();
      state.ResumeTiming();
      session.emplace(std::move(fixture).session());
    } else {
      session.emplace(settled_grid().session());
    }
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenSession)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(bench_support::counted(10));

void BM_SteadyFrame(benchmark::State& state) {
  Driven<> driven;
  std::size_t ops = 0;
  const std::uint64_t before = allocations;
  for (auto _ : state) {
    tavrendol::kernel::View view = driven.frame();
    ops = view.ops.size();
    benchmark::DoNotOptimize(view);
  }
  state.counters["ops"] = static_cast<double>(ops);
  state.counters["allocs/frame"] =
      static_cast<double>(allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMillisecond);

void BM_SteadyFrameTextKeys(benchmark::State& state) {
  Driven<CountingLayout> driven;
  driven.text.turn();
  std::pair<std::size_t, std::size_t> keys;
  for (auto _ : state) {
    benchmark::DoNotOptimize(driven.frame());
    keys = driven.text.turn();
  }
  state.counters["text keys"] = static_cast<double>(keys.first);
  state.counters["new keys"] = static_cast<double>(keys.second);
}
BENCHMARK(BM_SteadyFrameTextKeys)->Unit(benchmark::kMillisecond);

void BM_SteadyFrameWithoutText(benchmark::State& state) {
  Driven<NoText> driven;
  for (auto _ : state) benchmark::DoNotOptimize(driven.frame());
}
BENCHMARK(BM_SteadyFrameWithoutText)->Unit(benchmark::kMillisecond);

void BM_PaintingAlone(benchmark::State& state) {
  Driven<> driven;
  Session& s = driven.session;
  for (auto _ : state) {
    tavrendol::paint::Recording recording = tavrendol::kernel::frame_recording(s, driven.text);
    const auto& spatial = s.spatial.get(s.index, s.on_view(), s.path.ids, s.presentation);
    auto drawing = tavrendol::editor::drawing::Drawing::make_indexed(s.on_view(), s.index, s.path.ids, spatial,
                                                                     s.presentation, s.gesture);
    tavrendol::editor::widget::render(drawing, tavrendol::editor::model::Style{s.theme, recording, 1.0f});
    benchmark::DoNotOptimize(std::move(recording).finish());
  }
}
BENCHMARK(BM_PaintingAlone)->Unit(benchmark::kMillisecond);

}  // namespace
