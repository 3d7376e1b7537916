#pragma once
// A session opened on a document text, as a shell opens a file, and driven
// through the kernel 16 ms a frame: the first frame, the fit to the content,
// the fitted frame, then further frames and exports. Benchmarks of small
// documents that must not cost much (many shapes at one point, many wires
// between the same pins, the hostile kinds) start from it, and those that
// time only opening, the first frames and the exports drive it through
// `drive_opened`.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "bench/smoke.hpp"
#include "doc/json/document.hpp"
#include "kernel/driving.hpp"
#include "kernel/frame.hpp"
#include "store/facade/doc.hpp"
#include "store/handle/clock.hpp"
#include "store/handle/store.hpp"
#include "store/memory/memory.hpp"
#include "store/record/identity.hpp"
#include "store/storage/any.hpp"
#include "text/shaper.hpp"
#include "tools/action.hpp"

namespace bench_support {

struct OpenedText {
  tavrendol::text::Shaper shaper{tavrendol::paint::FaceIndex::Roboto};
  tavrendol::kernel::Session session;
  std::uint64_t now = 16;

  explicit OpenedText(std::string_view text) : session(open(text)) {}

  // One frame with the given events.
  tavrendol::kernel::View frame(std::vector<tavrendol::kernel::Event> events = {}) {
    return tavrendol::kernel::kernel(session, tavrendol::kernel::batch(now += 16, std::move(events)), shaper);
  }
  tavrendol::kernel::View act(tavrendol::tools::Action action) {
    std::vector<tavrendol::kernel::Event> events;
    events.emplace_back(tavrendol::kernel::event::Action{std::move(action)});
    return frame(std::move(events));
  }
  // The first frame, the fit and the fitted frame, as the driver starts.
  tavrendol::kernel::View start() {
    frame();
    act(tavrendol::tools::action::FitContent{});
    return frame();
  }
  // The size of the file an export hands out (format 0 SVG, 2 PDF); 0 when
  // it is refused.
  std::size_t exported(std::uint8_t format) {
    const tavrendol::kernel::View view = act(tavrendol::tools::action::Export{format, std::nullopt});
    for (const tavrendol::kernel::Handoff& handoff : view.handoffs) {
      const auto* file = std::get_if<tavrendol::kernel::handoff::File>(&handoff.value);
      if (file == nullptr) continue;
      if (const auto* svg = std::get_if<tavrendol::kernel::exported::Svg>(&file->content)) return svg->text.size();
      if (const auto* pdf = std::get_if<tavrendol::kernel::exported::Pdf>(&file->content)) return pdf->bytes.size();
    }
    return 0;
  }

 private:
  static tavrendol::kernel::Session open(std::string_view text) {
    auto document = tavrendol::doc::json::read_document(text);
    if (!document) std::abort();
    auto store = tavrendol::store::handle::Store::opened(
        tavrendol::store::storage::Any(tavrendol::store::memory::Memory::make("opened.tvd")),
        tavrendol::store::handle::Clock::system(), *document, "Opened",
        tavrendol::store::record::Identity::from_environment());
    if (!store) std::abort();
    return tavrendol::kernel::Session::opening(tavrendol::store::facade::Doc::attached(std::move(*store)),
                                               tavrendol::store::record::Identity::from_environment());
  }
};

// Milliseconds between laps.
class Laps {
 public:
  double lap_ms() {
    const auto now = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    return ms;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Opening, the first frames (with the fit), one more frame with its draw
// operations, and with `exports` the SVG and the PDF, each phase timed into
// the state's counters.
inline void drive_opened(benchmark::State& state, const std::string& text, bool exports) {
  double open_ms = 0, start_ms = 0, frame_ms = 0, svg_ms = 0, pdf_ms = 0;
  std::size_t ops = 0, svg = 0, pdf = 0;
  for (auto _ : state) {
    Laps laps;
    OpenedText opened(text);
    open_ms = laps.lap_ms();
    opened.start();
    start_ms = laps.lap_ms();
    ops = opened.frame().ops.size();
    frame_ms = laps.lap_ms();
    if (exports) {
      svg = opened.exported(0);
      svg_ms = laps.lap_ms();
      pdf = opened.exported(2);
      pdf_ms = laps.lap_ms();
    }
  }
  state.counters["open_ms"] = open_ms;
  state.counters["start_ms"] = start_ms;
  state.counters["frame_ms"] = frame_ms;
  state.counters["ops"] = static_cast<double>(ops);
  if (exports) {
    state.counters["svg_ms"] = svg_ms;
    state.counters["svg_MB"] = static_cast<double>(svg) / 1e6;
    state.counters["pdf_ms"] = pdf_ms;
    state.counters["pdf_MB"] = static_cast<double>(pdf) / 1e6;
  }
  state.counters["input_KB"] = static_cast<double>(text.size()) / 1e3;
}

// The `smoke` sizes in every run and `full` only in a full run, each run
// once: a case opens a whole session.
inline void opened_sizes(benchmark::internal::Benchmark* b, std::initializer_list<std::int64_t> smoke,
                         std::int64_t full) {
  for (std::int64_t n : smoke) b->Arg(n);
  if (full_run()) b->Arg(full);
  b->Iterations(1)->Unit(benchmark::kMillisecond);
}

// JSON of a block record: "b<id>":{...} at (x, y), w × h grid units.
inline std::string block_record(std::uint32_t id, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h) {
  return "\"b" + std::to_string(id) + "\":{\"rect\":{\"top_left\":{\"x\":" + std::to_string(x) +
         ",\"y\":" + std::to_string(y) + "},\"size\":{\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) +
         "}}}";
}

}  // namespace bench_support
