#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "paint/canvas.hpp"
#include "paint/record.hpp"
#include "paint/theme.hpp"
#include "text/shaper.hpp"

#include "bench/allocation_count.hpp"

using bench_support::allocations;

namespace {

using namespace tavrendol::paint;
namespace geom = tavrendol::geom;
using geom::Pos2;
using geom::Rect;
using tavrendol::paint::Fill;
using tavrendol::paint::Stroke;
using tavrendol::paint::Role;

constexpr int CALLS = 100'000;

struct Session {
  tavrendol::text::Shaper shaper{tavrendol::paint::FaceIndex::Roboto};
  tavrendol::paint::Theme theme = tavrendol::paint::Theme::from_embedded();
  tavrendol::paint::SharedEasing easing = std::make_shared<tavrendol::paint::Cell<tavrendol::paint::Easing>>();
  std::vector<std::string> labels;

  Session() {
    for (int i = 0; i < 1000; ++i) labels.push_back("sum_" + std::to_string(i % 50) + "_" + std::to_string(i / 50));
  }

  tavrendol::paint::Recording frame() {
    return tavrendol::paint::Recording(shaper, tavrendol::paint::Vantage{{12.0f, -30.0f}, 1.5f}, Pos2{0.0f, 40.0f}, theme.palette,
                             tavrendol::paint::Tick{}, easing, std::nullopt);
  }
};

Session& session() {
  static Session s;
  return s;
}

enum class Kind { Segment, Rect, Circle, Polyline, Text };

// The mix of a diagram frame: mostly wire segments and block outlines, some
// pins, a few polylines and one text in five calls.
Kind kind_of(int i) {
  switch (i % 10) {
    case 0: case 1: case 2: case 3: return Kind::Segment;
    case 4: case 5: return Kind::Rect;
    case 6: return Kind::Circle;
    case 7: return Kind::Polyline;
    default: return Kind::Text;
  }
}

void draw(tavrendol::paint::Recording& r, const tavrendol::paint::Theme& t, const std::vector<std::string>& labels, Kind kind, int i) {
  float x = static_cast<float>(i % 500) * 15.0f;
  float y = static_cast<float>(i / 500) * 15.0f;
  Fill fill = t.color(Role::ShapeFill);
  Fill ink = t.color(Role::RouteNormal);
  Stroke stroke{1.0f, ink.opacity, ink.base};
  switch (kind) {
    case Kind::Segment: r.line_segment({x, y}, {x + 15.0f, y}, stroke); break;
    case Kind::Rect: r.rect(Rect{{x, y}, {x + 90.0f, y + 120.0f}}, 4.0f, fill, stroke); break;
    case Kind::Circle: r.circle({x, y}, 3.0f, fill, stroke); break;
    case Kind::Polyline: {
      const Pos2 corner[] = {{x, y}, {x + 15.0f, y}, {x + 15.0f, y + 30.0f}};
      r.line(corner, stroke);
      break;
    }
    case Kind::Text:
      r.text({x, y}, {}, labels[static_cast<std::size_t>(i) % labels.size()], t.pin, t.color(Role::PinText));
      break;
  }
}

// 100 000 mixed calls recorded into one frame's display list.
void BM_RecordMixedCalls(benchmark::State& state) {
  Session& s = session();
  {  // warm the shaper's layout cache, as the frames before would have
    tavrendol::paint::Recording warm = s.frame();
    for (int i = 0; i < CALLS; ++i) draw(warm, s.theme, s.labels, kind_of(i), i);
  }
  for (auto _ : state) {
    tavrendol::paint::Recording r = s.frame();
    r.reserve(CALLS);
    for (int i = 0; i < CALLS; ++i) draw(r, s.theme, s.labels, kind_of(i), i);
    benchmark::DoNotOptimize(r.ops().data());
  }
  state.SetItemsProcessed(state.iterations() * CALLS);
}
BENCHMARK(BM_RecordMixedCalls)->Unit(benchmark::kMillisecond);

// The same without texts: geometry only.
void BM_RecordGeometryCalls(benchmark::State& state) {
  Session& s = session();
  for (auto _ : state) {
    tavrendol::paint::Recording r = s.frame();
    r.reserve(CALLS);
    for (int i = 0; i < CALLS; ++i) draw(r, s.theme, s.labels, kind_of(i % 8), i);
    benchmark::DoNotOptimize(r.ops().data());
  }
  state.SetItemsProcessed(state.iterations() * CALLS);
}
BENCHMARK(BM_RecordGeometryCalls)->Unit(benchmark::kMillisecond);

// Allocations per call of each kind, after the display list has its room:
// geometry allocates nothing (a polyline's one allocation is its caller's
// point array, taken over as it is); a text copies its string (short labels
// fit inline) and gets its layout from the shaper's cache.
void BM_AllocationsPerCall(benchmark::State& state) {
  Session& s = session();
  const Kind kinds[] = {Kind::Segment, Kind::Rect, Kind::Circle, Kind::Polyline, Kind::Text};
  const char* names[] = {"segment", "rect", "circle", "polyline", "text"};
  constexpr int N = 10'000;
  std::size_t counted[5] = {};
  for (auto _ : state) {
    for (int k = 0; k < 5; ++k) {
      tavrendol::paint::Recording r = s.frame();
      r.reserve(N);
      for (int i = 0; i < N; ++i) draw(r, s.theme, s.labels, kinds[k], i);  // warm the cache
      tavrendol::paint::Recording counted_frame = s.frame();
      counted_frame.reserve(N);
      std::size_t before = allocations;
      for (int i = 0; i < N; ++i) draw(counted_frame, s.theme, s.labels, kinds[k], i);
      counted[k] = allocations - before;
    }
  }
  for (int k = 0; k < 5; ++k) state.counters[names[k]] = static_cast<double>(counted[k]) / N;
}
BENCHMARK(BM_AllocationsPerCall)->Iterations(1)->Unit(benchmark::kMillisecond);

// One keyed animation call through the recording.
void BM_Animate(benchmark::State& state) {
  Session& s = session();
  tavrendol::paint::Recording r = s.frame();
  std::uint64_t key = tavrendol::paint::hash_of("bench_grow", std::uint64_t{1}, std::uint32_t{2}, std::uint32_t{3});
  float target = 0.0f;
  for (auto _ : state) {
    target = target == 0.0f ? 1.0f : 0.0f;
    benchmark::DoNotOptimize(r.animate(key, std::chrono::milliseconds(150), target));
  }
}
BENCHMARK(BM_Animate);

}  // namespace
