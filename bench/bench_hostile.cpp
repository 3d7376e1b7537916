// Hostile documents, each at three sizes: what it costs to open one (read
// the document text, seed a store, open a session), draw its first frame
// (with the fit to its content) and export it as SVG and as PDF, all through
// the kernel as a shell would. A small file must never cost unbounded time or
// memory: time and peak memory should grow at most linearly with the input.
//
// The kinds: blocks of a huge size laid over one another (a few bytes of
// document, a conflict as large as the blocks); a chain of blocks each
// nested in the one before (one PDF page per level); a block and a diagram
// named by a very long title; a title of one letter under a long run of
// combining marks; a clipboard of many blocks pasted into a small document;
// blocks along a diagonal, wired one to the next, whose channels all cross
// and whose wires must all go round the whole of them.
//
// Counters per case: the time of each phase in milliseconds and their sum
// (total_ms), the sizes of the exported files, whether each export was
// refused (svg_refused, pdf_refused: 1 when it handed out an empty file, as
// an export refused for its size does) and the peak resident memory of the
// case in MB (the process's high-water mark, reset before each case where the
// system allows it, else the high-water mark of the whole run so far; it
// includes what the process holds besides the case, some 10 MB).
//
// The largest sizes of the nesting, paste and staircase kinds run only in a
// full run (TAVRENDOL_BENCH_FULL set, to any value): a smoke run stays within
// seconds.
// A full run also pastes 14 999 blocks beside the host block: the 15 000
// blocks that a scope may hold and still be exported.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/smoke.hpp"
#include "doc/index.hpp"
#include "doc/json/document.hpp"
#include "editor/edit/clipboard.hpp"
#include "editor/edit/delete.hpp"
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

namespace {

using namespace tavrendol;
using tavrendol::kernel::Session;
namespace cb = editor::edit;
namespace del = editor::edit;

// --- generated documents -----------------------------------------------------

std::string block_json(std::uint32_t id, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                       std::uint32_t parent, const std::string& title) {
  std::string s = "\"b" + std::to_string(id) + "\":{";
  if (parent != 0) s += "\"parent\":\"b" + std::to_string(parent) + "\",";
  s += "\"rect\":{\"top_left\":{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "},\"size\":{\"w\":" +
       std::to_string(w) + ",\"h\":" + std::to_string(h) + "}}";
  if (!title.empty()) s += ",\"title\":{\"name\":\"" + title + "\"}";
  return s + "}";
}

std::string document_json(const std::vector<std::string>& blocks, const std::string& name = {}) {
  std::string s = "{\"version\":3";
  if (!name.empty()) s += ",\"name\":\"" + name + "\"";
  s += ",\"blocks\":{";
  for (std::size_t i = 0; i < blocks.size(); ++i) s += (i ? "," : "") + blocks[i];
  return s + "}}";
}

// `count` blocks of `units` × `units` grid units, each shifted by one unit
// from the one before: every pair overlaps almost whole.
std::string overlaps(std::int64_t units, std::uint32_t count) {
  std::vector<std::string> blocks;
  for (std::uint32_t i = 0; i < count; ++i) blocks.push_back(block_json(i + 1, i, i, units, units, 0, "Huge"));
  return document_json(blocks);
}

// A short title: the letter and the number.
std::string numbered(char letter, std::uint32_t n) {
  std::string title(1, letter);
  title.append(std::to_string(n));
  return title;
}

// A chain of `depth` blocks, each inside the one before.
std::string nesting(std::uint32_t depth) {
  std::vector<std::string> blocks;
  blocks.reserve(depth);
  for (std::uint32_t i = 1; i <= depth; ++i) blocks.push_back(block_json(i, 0, 0, 8, 4, i - 1, numbered('L', i)));
  return document_json(blocks);
}

// One block and the diagram, both named by `chars` letters.
std::string long_title(std::uint32_t chars) {
  std::string title;
  title.reserve(chars);
  for (std::uint32_t i = 0; i < chars; ++i) title += static_cast<char>('a' + i % 26);
  return document_json({block_json(1, 0, 0, 8, 4, 0, title)}, title);
}

// One block titled by an "a" under `marks` combining acute accents.
std::string mark_run(std::uint32_t marks) {
  std::string title = "a";
  title.reserve(1 + 2 * marks);
  for (std::uint32_t i = 0; i < marks; ++i) title += "\xCC\x81";
  return document_json({block_json(1, 0, 0, 8, 4, 0, title)});
}

// `count` blocks along a diagonal in one container, each two units short of
// the next on both axes, each wired from its east pin to the west pin of the
// next. No block stands in another's channels, so every channel crosses
// every other, and the gaps are too narrow for a wire: each wire must go
// round the whole staircase.
std::string staircase(std::uint32_t count) {
  std::vector<std::string> blocks;
  blocks.reserve(count + 1);
  const std::int64_t side = std::int64_t{count} * 10 + 40;
  blocks.push_back(block_json(1, -20, -20, side, side, 0, "Stairs"));
  for (std::uint32_t i = 0; i < count; ++i) {
    blocks.push_back(block_json(i + 2, i * 10, i * 6, 8, 4, 1, numbered('S', i)));
  }
  // Opened on the container, whose routes the first frame draws; the
  // document's closing brace comes after the pins and the routes.
  std::string s = document_json(blocks);
  s.insert(s.find(",\"blocks\""), ",\"top\":\"b1\"");
  s.pop_back();
  std::string pins = ",\"pins\":{";
  std::string routes = ",\"routes\":{";
  // Block b has the pins 2b (west, in) and 2b + 1 (east, out).
  for (std::uint32_t b = 2; b < count + 2; ++b) {
    const std::string owner = "\"owner\":\"b" + std::to_string(b) + "\",";
    pins += (b > 2 ? ",\"p" : "\"p") + std::to_string(2 * b) + "\":{" + owner + "\"name\":\"a\",\"type_name\":\"bit\"}";
    pins += ",\"p" + std::to_string(2 * b + 1) + "\":{" + owner +
            "\"name\":\"y\",\"type_name\":\"bit\",\"slot\":{\"side\":\"East\"},\"dir\":\"Output\"}";
    if (b + 1 < count + 2) {
      routes += (b > 2 ? ",\"r" : "\"r") + std::to_string(b) + "\":{\"owner\":\"b1\",\"name\":\"n\",\"from\":\"p" +
                std::to_string(2 * b + 1) + "\",\"to\":\"p" + std::to_string(2 * b + 2) + "\"}";
    }
  }
  return s + pins + "}" + routes + "}}";
}

// The clipboard text of `count` blocks in rows of 100, and the small
// document they are pasted into.
std::string paste_clipboard(std::uint32_t count) {
  std::vector<std::string> blocks;
  blocks.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i)
    blocks.push_back(block_json(i + 1, (i % 100) * 10, (i / 100) * 6, 8, 4, 0, numbered('P', i)));
  const auto document = tavrendol::doc::json::read_document(document_json(blocks));
  if (!document) std::abort();
  const tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(*document);
  std::vector<del::Item> items;
  items.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) items.push_back({del::ItemKind::Block, i + 1});
  const tavrendol::doc::DocIndex::View view{*document, index};
  return *cb::Clipboard::v2(cb::snapshot_of(*document, del::Closure::of(view, items)), cb::origin::Copy{}).to_json();
}

// --- measuring ---------------------------------------------------------------

// Resets the process's resident high-water mark to what is resident now,
// after handing the memory that earlier cases freed back to the system;
// false where the system does not allow it.
bool reset_peak() {
  malloc_trim(0);
  FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (f == nullptr) return false;
  const bool done = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && done;
}

double peak_mb() {
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f) != nullptr)
      if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    if (kb >= 0) return static_cast<double>(kb) / 1024.0;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

class Stopwatch {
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

Session open_session(std::string_view text) {
  auto document = tavrendol::doc::json::read_document(text);
  if (!document) std::abort();
  auto commit = document->creating_commit("Opened");
  std::vector<tavrendol::doc::Commit> seeds;
  if (commit) seeds.push_back(std::move(*commit));
  auto store = tavrendol::store::handle::Store::seeded(tavrendol::store::storage::Any(tavrendol::store::memory::Memory::make("hostile.tvd")),
                                            tavrendol::store::handle::Clock::system(), std::move(seeds),
                                            tavrendol::store::record::Identity::from_environment());
  if (!store) std::abort();
  return Session::opening(tavrendol::store::facade::Doc::attached(std::move(*store)), tavrendol::store::record::Identity::from_environment());
}

// The size of the one file a frame handed out, 0 when it handed out none.
std::size_t exported_size(const tavrendol::kernel::View& view) {
  for (const tavrendol::kernel::Handoff& handoff : view.handoffs) {
    const auto* file = std::get_if<tavrendol::kernel::handoff::File>(&handoff.value);
    if (file == nullptr) continue;
    if (const auto* svg = std::get_if<tavrendol::kernel::exported::Svg>(&file->content)) return svg->text.size();
    if (const auto* pdf = std::get_if<tavrendol::kernel::exported::Pdf>(&file->content)) return pdf->bytes.size();
  }
  return 0;
}

tavrendol::kernel::View act(Session& session, tavrendol::text::Shaper& shaper, std::uint64_t& now, tavrendol::tools::Action action) {
  std::vector<tavrendol::kernel::Event> events;
  events.emplace_back(tavrendol::kernel::event::Action{std::move(action)});
  return tavrendol::kernel::kernel(session, tavrendol::kernel::batch(now += 16, std::move(events)), shaper);
}

// One case: open the document, run its first frames (the fit included),
// paste the clipboard when there is one, export SVG and PDF.
void run_case(benchmark::State& state, const std::string& document, const std::string& clipboard = {}) {
  double open_ms = 0, frame_ms = 0, paste_ms = 0, svg_ms = 0, pdf_ms = 0, peak = 0;
  std::size_t svg_bytes = 0, pdf_bytes = 0, ops = 0;
  const bool resets = reset_peak();
  for (auto _ : state) {
    reset_peak();
    tavrendol::text::Shaper shaper(tavrendol::paint::FaceIndex::Roboto);
    Stopwatch clock;
    Session session = open_session(document);
    open_ms = clock.lap_ms();
    std::uint64_t now = 16;
    tavrendol::kernel::kernel(session, tavrendol::kernel::batch(now), shaper);
    act(session, shaper, now, tavrendol::tools::action::FitContent{});
    ops = tavrendol::kernel::kernel(session, tavrendol::kernel::batch(now += 16), shaper).ops.size();
    frame_ms = clock.lap_ms();
    if (!clipboard.empty()) {
      act(session, shaper, now, tavrendol::tools::action::Paste{clipboard});
      ops = tavrendol::kernel::kernel(session, tavrendol::kernel::batch(now += 16), shaper).ops.size();
      paste_ms = clock.lap_ms();
    }
    svg_bytes = exported_size(act(session, shaper, now, tavrendol::tools::action::Export{0, std::nullopt}));
    svg_ms = clock.lap_ms();
    pdf_bytes = exported_size(act(session, shaper, now, tavrendol::tools::action::Export{2, std::nullopt}));
    pdf_ms = clock.lap_ms();
    peak = peak_mb();
  }
  state.counters["open_ms"] = open_ms;
  state.counters["frame_ms"] = frame_ms;
  if (!clipboard.empty()) state.counters["paste_ms"] = paste_ms;
  state.counters["svg_ms"] = svg_ms;
  state.counters["pdf_ms"] = pdf_ms;
  state.counters["ops"] = static_cast<double>(ops);
  state.counters["svg_MB"] = static_cast<double>(svg_bytes) / 1e6;
  state.counters["pdf_MB"] = static_cast<double>(pdf_bytes) / 1e6;
  state.counters["svg_refused"] = svg_bytes == 0 ? 1 : 0;
  state.counters["pdf_refused"] = pdf_bytes == 0 ? 1 : 0;
  state.counters["total_ms"] = open_ms + frame_ms + paste_ms + svg_ms + pdf_ms;
  state.counters["peak_MB"] = peak;
  state.counters["peak_reset"] = resets ? 1 : 0;
  state.counters["input_MB"] = static_cast<double>(document.size() + clipboard.size()) / 1e6;
}

// --- cases -------------------------------------------------------------------

// Five blocks of 10⁴, 10⁵ and 10⁶ grid units, overlapping.
void BM_HostileOverlaps(benchmark::State& state) {
  run_case(state, overlaps(state.range(0), 5));
}
BENCHMARK(BM_HostileOverlaps)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void nesting_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000);
  if (bench_support::full_run()) b->Arg(10'000)->Arg(100'000);
}
void BM_HostileNesting(benchmark::State& state) {
  run_case(state, nesting(static_cast<std::uint32_t>(state.range(0))));
}
BENCHMARK(BM_HostileNesting)->Apply(nesting_sizes)->Unit(benchmark::kMillisecond);

void BM_HostileLongTitle(benchmark::State& state) {
  run_case(state, long_title(static_cast<std::uint32_t>(state.range(0))));
}
BENCHMARK(BM_HostileLongTitle)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_HostileMarkRun(benchmark::State& state) {
  run_case(state, mark_run(static_cast<std::uint32_t>(state.range(0))));
}
BENCHMARK(BM_HostileMarkRun)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void staircase_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(50);
  if (bench_support::full_run()) b->Arg(100)->Arg(200)->Arg(400)->Arg(800);
}
void BM_HostileStaircase(benchmark::State& state) {
  run_case(state, staircase(static_cast<std::uint32_t>(state.range(0))));
}
BENCHMARK(BM_HostileStaircase)->Apply(staircase_sizes)->Unit(benchmark::kMillisecond);

void paste_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(10'000);
  if (bench_support::full_run()) b->Arg(14'999)->Arg(100'000);
}
void BM_HostilePaste(benchmark::State& state) {
  run_case(state, document_json({block_json(1, 0, 0, 8, 4, 0, "Host")}),
           paste_clipboard(static_cast<std::uint32_t>(state.range(0))));
}
BENCHMARK(BM_HostilePaste)->Apply(paste_sizes)->Unit(benchmark::kMillisecond);

}  // namespace
