// Hostile documents, each at three sizes: what it costs to open one (read
// the document text, seed a store, open a session), draw its first frame
// (with the fit to its content) and export it as SVG and as PDF, all through
// the kernel as a shell would. A small file must never cost unbounded time or
// memory: time and peak memory should grow at most linearly with the input,
// or the work be refused with a clear error before it starts.
//
// The kinds: blocks of a huge size laid over one another (a few bytes of
// document, a conflict as large as the blocks); a chain of blocks each
// nested in the one before (one PDF page per level); a block and a diagram
// named by a very long title; a title of one letter under a long run of
// combining marks; a clipboard of many blocks pasted into a small document;
// blocks along a diagonal, wired one to the next, whose channels all cross
// and whose wires must all go round the whole of them; many containers each
// holding such a staircase (every scope is routed when the document opens).
//
// Kinds whose few bytes draw a great deal: one wire named by a long run of
// '@' (the glyph with the longest outline) shown by 100 labels; ten blocks
// titled by such a run; one short-named wire shown by very many labels; many
// image records naming one picture of 1 MB.
//
// Kinds that defeat a search by pairs: blocks of 300 × 300 stacked at one
// point (every pair overlaps and is hatched as a conflict); many wires
// between the same two pins, and blocks each wired to every other (wires
// meeting at one point cross pairwise); many ports of zero size at one point,
// opened as a document and pasted from a clipboard.
//
// Counters per case: the time of each phase in milliseconds and their sum
// (total_ms), the sizes of the exported files, whether each export was
// refused (svg_refused, pdf_refused: 1 when it handed out an empty file, as
// an export refused for its size does) and the peak resident memory of the
// case in MB (the process's high-water mark, reset before each case where the
// system allows it, else the high-water mark of the whole run so far; it
// includes what the process holds besides the case, some 10 MB, and the
// generated input itself).
//
// Where a kind's sizes are costly (the middle one where the kind was first
// found costly, the largest ten times that), only its first, small size runs
// in every run, the others only in a full run (TAVRENDOL_BENCH_FULL set, to
// any value): a smoke run stays within seconds. The two glyph kinds start
// below their three sizes, as the smallest of those draws 10⁵ outlines.
// A full run also pastes 14 999 blocks beside the host block: the 15 000
// blocks that a scope may hold and still be exported.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/opened_text.hpp"
#include "bench/smoke.hpp"
#include "doc/asset.hpp"
#include "doc/geometry.hpp"
#include "doc/hash.hpp"
#include "doc/index.hpp"
#include "doc/json/document.hpp"
#include "editor/edit/clipboard.hpp"
#include "editor/edit/delete.hpp"
#include "tools/action.hpp"

namespace {

using namespace tavrendol;
namespace cb = editor::edit;
namespace del = editor::edit;

// --- generated documents -----------------------------------------------------

// The maps that a generated document fills, in the order of the text.
enum class Map : std::uint8_t { Blocks, Pins, Routes, RouteLabels, Images, Assets };
constexpr std::array<std::string_view, 6> MAP_KEYS{"blocks", "pins", "routes", "route_labels", "images", "assets"};

// A document text put together member by member, each map one growing
// string (the largest documents hold millions of records). The generators
// add each map's members in increasing identifier order, as the writer
// would.
class DocumentText {
 public:
  DocumentText& name(std::string name) {
    name_ = std::move(name);
    return *this;
  }
  DocumentText& top(std::uint32_t block) {
    top_ = block;
    return *this;
  }
  // Appends one member, "key":{…}, to a map.
  DocumentText& add(Map map, std::string_view member) {
    std::string& members = maps_[static_cast<std::size_t>(map)];
    if (!members.empty()) members += ',';
    members += member;
    return *this;
  }

  std::string text() const {
    std::string s = "{\"version\":3";
    if (!name_.empty()) s.append(",\"name\":\"").append(name_).append("\"");
    if (top_ != 0) s.append(",\"top\":\"b").append(std::to_string(top_)).append("\"");
    for (std::size_t i = 0; i < maps_.size(); ++i) {
      if (maps_[i].empty()) continue;
      s.append(",\"").append(MAP_KEYS[i]).append("\":{").append(maps_[i]).append("}");
    }
    return s + "}";
  }

 private:
  std::string name_;
  std::uint32_t top_ = 0;
  std::array<std::string, MAP_KEYS.size()> maps_;
};

std::string block_json(std::uint32_t id, std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h,
                       std::uint32_t parent, const std::string& title) {
  std::string s = "\"b" + std::to_string(id) + "\":{";
  if (parent != 0) s += "\"parent\":\"b" + std::to_string(parent) + "\",";
  s += "\"rect\":{\"top_left\":{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + "},\"size\":{\"w\":" +
       std::to_string(w) + ",\"h\":" + std::to_string(h) + "}}";
  if (!title.empty()) s += ",\"title\":{\"name\":\"" + title + "\"}";
  return s + "}";
}

// Which end of a wire a block's pin is: the west side going in, or the east
// side going out.
enum class PinEnd : std::uint8_t { In, Out };

std::string pin_json(std::uint32_t id, std::uint32_t owner, PinEnd end) {
  std::string s = "\"p" + std::to_string(id) + "\":{\"owner\":\"b" + std::to_string(owner) + "\",";
  if (end == PinEnd::In) return s + "\"name\":\"a\",\"type_name\":\"bit\"}";
  return s + "\"name\":\"y\",\"type_name\":\"bit\",\"slot\":{\"side\":\"East\"},\"dir\":\"Output\"}";
}

// A pin of no block: a port of zero size at (x, y) of the top level.
std::string port_json(std::uint32_t id, std::int64_t x, std::int64_t y) {
  return "\"p" + std::to_string(id) + "\":{\"rect\":{\"top_left\":{\"x\":" + std::to_string(x) +
         ",\"y\":" + std::to_string(y) + "}}}";
}

// A wire inside `owner` (0: the top level); an empty name is left out.
std::string route_json(std::uint32_t id, std::uint32_t owner, std::string_view name, std::uint32_t from,
                       std::uint32_t to) {
  std::string s = "\"r" + std::to_string(id) + "\":{";
  if (owner != 0) s += "\"owner\":\"b" + std::to_string(owner) + "\",";
  if (!name.empty()) s.append("\"name\":\"").append(name).append("\",");
  return s + "\"from\":\"p" + std::to_string(from) + "\",\"to\":\"p" + std::to_string(to) + "\"}";
}

// A label `canvas` canvas units along the course of wire `route`.
std::string label_json(std::uint32_t id, std::uint32_t route, double canvas) {
  return "\"x" + std::to_string(id) + "\":{\"owner\":\"r" + std::to_string(route) +
         "\",\"pos\":" + std::to_string(doc::FracVal::from_canvas(canvas).raw) + "}";
}

// An image of the picture `digest`, a square of `side` canvas units at (x, y).
std::string image_json(std::uint32_t id, const std::string& digest, double x, double y, double side) {
  const auto raw = [](double canvas) { return std::to_string(doc::FracVal::from_canvas(canvas).raw); };
  return "\"i" + std::to_string(id) + "\":{\"asset\":\"" + digest + "\",\"rect\":{\"top_left\":{\"x\":" + raw(x) +
         ",\"y\":" + raw(y) + "},\"size\":{\"w\":" + raw(side) + ",\"h\":" + raw(side) + "}}}";
}

// A document of blocks alone.
std::string document_json(const std::vector<std::string>& blocks, const std::string& name = {}) {
  DocumentText text;
  text.name(name);
  for (const std::string& block : blocks) text.add(Map::Blocks, block);
  return text.text();
}

// `count` blocks of `units` × `units` grid units, each shifted by one unit
// from the one before: every pair overlaps almost whole.
std::string overlaps(std::int64_t units, std::uint32_t count) {
  std::vector<std::string> blocks;
  for (std::uint32_t i = 0; i < count; ++i) blocks.push_back(block_json(i + 1, i, i, units, units, 0, "Huge"));
  return document_json(blocks);
}

// `count` blocks of 300 × 300 grid units, all at one point.
std::string stacked(std::uint32_t count) {
  DocumentText text;
  for (std::uint32_t i = 0; i < count; ++i) text.add(Map::Blocks, block_json(i + 1, 0, 0, 300, 300, 0, {}));
  return text.text();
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

// Ten blocks in a row, each titled by `chars` '@'.
std::string glyph_titles(std::uint32_t chars) {
  const std::string title(chars, '@');
  DocumentText text;
  for (std::uint32_t i = 0; i < 10; ++i) text.add(Map::Blocks, block_json(i + 1, i * 20, 0, 8, 4, 0, title));
  return text.text();
}

// Adds the container `first` at (x, y), holding `count` blocks along a
// diagonal, each two units short of the next on both axes, each wired from
// its east pin to the west pin of the next. No block stands in another's
// channels, so every channel crosses every other, and the gaps are too narrow
// for a wire: each wire must go round the whole staircase.
void add_staircase(DocumentText& text, std::uint32_t first, std::int64_t x, std::int64_t y, std::uint32_t count) {
  const std::int64_t side = std::int64_t{count} * 10 + 40;
  text.add(Map::Blocks, block_json(first, x, y, side, side, 0, "Stairs"));
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t b = first + 1 + i;
    text.add(Map::Blocks, block_json(b, i * 10, i * 6, 8, 4, first, numbered('S', i)));
    // Block b has the pins 2b (west, in) and 2b + 1 (east, out).
    text.add(Map::Pins, pin_json(2 * b, b, PinEnd::In)).add(Map::Pins, pin_json(2 * b + 1, b, PinEnd::Out));
    if (i + 1 < count) text.add(Map::Routes, route_json(b, first, "n", 2 * b + 1, 2 * b + 2));
  }
}

// One staircase of `count` blocks, opened on its container, whose routes the
// first frame draws.
std::string staircase(std::uint32_t count) {
  DocumentText text;
  add_staircase(text.top(1), 1, -20, -20, count);
  return text.text();
}

// `containers` staircases of 50 blocks, in rows of ten at the top level: some
// 15 KB of document each.
std::string staircases(std::uint32_t containers) {
  constexpr std::uint32_t count = 50;
  constexpr std::int64_t pitch = std::int64_t{count} * 10 + 60;
  DocumentText text;
  for (std::uint32_t k = 0; k < containers; ++k)
    add_staircase(text, 1 + k * (count + 1), (k % 10) * pitch, (k / 10) * pitch, count);
  return text.text();
}

// Two blocks 200 units apart, `drop` units lower the second, b1 with the
// output pin p1 and b2 with the input pin p2 facing it: the ends of every
// wire of the kinds below.
DocumentText wired_pair(std::int64_t drop) {
  DocumentText text;
  text.add(Map::Blocks, block_json(1, 0, 0, 8, 4, 0, "From")).add(Map::Blocks, block_json(2, 200, drop, 8, 4, 0, "To"));
  text.add(Map::Pins, pin_json(1, 1, PinEnd::Out)).add(Map::Pins, pin_json(2, 2, PinEnd::In));
  return text;
}
// The length of the wire between them when it runs straight, in canvas
// units.
constexpr double PAIR_COURSE = 192.0 * 15.0;

// The pair's one wire, named `name` and shown by `labels` labels spread
// evenly along it.
std::string labelled_wire(const std::string& name, std::uint32_t labels) {
  DocumentText text = wired_pair(0);
  text.add(Map::Routes, route_json(1, 0, name, 1, 2));
  for (std::uint32_t i = 0; i < labels; ++i)
    text.add(Map::RouteLabels, label_json(i + 1, 1, PAIR_COURSE * (i + 0.5) / labels));
  return text.text();
}

// `wires` wires from the pair's one pin to its other, each turning twice on
// the way, at the same points as all the others.
std::string bundle(std::uint32_t wires) {
  DocumentText text = wired_pair(40);
  for (std::uint32_t i = 0; i < wires; ++i) text.add(Map::Routes, route_json(i + 1, 0, {}, 1, 2));
  return text.text();
}

// `count` blocks in rows of ten, each wired from its output to the input of
// every other: count × (count − 1) wires.
std::string all_to_all(std::uint32_t count) {
  DocumentText text;
  for (std::uint32_t b = 1; b <= count; ++b)
    text.add(Map::Blocks, block_json(b, (b - 1) % 10 * 30, (b - 1) / 10 * 20, 8, 4, 0, numbered('A', b)));
  // Block b has the pins 2b (west, in) and 2b + 1 (east, out).
  for (std::uint32_t b = 1; b <= count; ++b)
    text.add(Map::Pins, pin_json(2 * b, b, PinEnd::In)).add(Map::Pins, pin_json(2 * b + 1, b, PinEnd::Out));
  std::uint32_t route = 0;
  for (std::uint32_t from = 1; from <= count; ++from)
    for (std::uint32_t to = 1; to <= count; ++to)
      if (from != to) text.add(Map::Routes, route_json(++route, 0, {}, 2 * from + 1, 2 * to));
  return text.text();
}

// `count` ports of zero size, all at one point.
std::string ports_at_one_point(std::uint32_t count) {
  DocumentText text;
  for (std::uint32_t i = 0; i < count; ++i) text.add(Map::Pins, port_json(i + 1, 10, 10));
  return text.text();
}

// An SVG picture of some `bytes` bytes: a field of small squares, each a path
// of its own, so that reading it is work in proportion to its size.
std::string picture(std::size_t bytes) {
  static constexpr std::array<std::string_view, 4> FILLS{"#1f77b4", "#ff7f0e", "#2ca02c", "#d62728"};
  std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='1000' height='1000' viewBox='0 0 1000 1000'>";
  for (std::uint32_t i = 0; svg.size() < bytes; ++i) {
    svg.append("<path d='M").append(std::to_string(i % 100 * 10)).append(" ");
    svg.append(std::to_string(i / 100 % 100 * 10)).append("h8v8h-8z' fill='").append(FILLS[i % 4]).append("'/>");
  }
  return svg + "</svg>";
}

// `copies` images in rows of twenty, all of one picture of 1 MB, which the
// document carries once.
std::string image_copies(std::uint32_t copies) {
  const std::string svg = picture(1'000'000);
  const std::string digest = doc::to_string(doc::Asset::svg(doc::Bytes(svg.begin(), svg.end())).hash());
  DocumentText text;
  for (std::uint32_t i = 0; i < copies; ++i)
    text.add(Map::Images, image_json(i + 1, digest, (i % 20) * 165.0, (i / 20) * 165.0, 150.0));
  // The picture's source holds no character that a JSON string escapes.
  text.add(Map::Assets, "\"" + digest + "\":{\"svg\":\"" + svg + "\"}");
  return text.text();
}

// The clipboard text of the records 1 to `count` of one kind, copied from a
// document: shapes with what they drag along, or pins on their own.
std::string clipboard_of(const std::string& text, del::ItemKind kind, std::uint32_t count,
                         cb::Clipboard::Case clip = cb::Clipboard::Case::V2) {
  const auto document = tavrendol::doc::json::read_document(text);
  if (!document) std::abort();
  const tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(*document);
  std::vector<del::Item> items;
  items.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) items.push_back({kind, i + 1});
  const tavrendol::doc::DocIndex::View view{*document, index};
  return *cb::Clipboard{clip, cb::snapshot_of(*document, del::Closure::of(view, items)), cb::origin::Copy{}}.to_json();
}

// The clipboard text of `count` blocks in rows of 100.
std::string paste_clipboard(std::uint32_t count) {
  std::vector<std::string> blocks;
  blocks.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i)
    blocks.push_back(block_json(i + 1, (i % 100) * 10, (i / 100) * 6, 8, 4, 0, numbered('P', i)));
  return clipboard_of(document_json(blocks), del::ItemKind::Block, count);
}

// The small document that clipboards are pasted into.
std::string host_document() { return document_json({block_json(1, 0, 0, 8, 4, 0, "Host")}); }

// The same, opened on its block: pins pasted there become the block's own
// and show as its ports.
std::string opened_host_document() {
  DocumentText text;
  return text.top(1).add(Map::Blocks, block_json(1, 0, 0, 8, 4, 0, "Host")).text();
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

// One case: open the document, run its first frames (the fit included),
// paste the clipboard when there is one, export SVG and PDF.
void run_case(benchmark::State& state, const std::string& document, const std::string& clipboard = {}) {
  double open_ms = 0, frame_ms = 0, paste_ms = 0, svg_ms = 0, pdf_ms = 0, peak = 0;
  std::size_t svg_bytes = 0, pdf_bytes = 0, ops = 0;
  const bool resets = reset_peak();
  for (auto _ : state) {
    reset_peak();
    bench_support::Laps clock;
    bench_support::OpenedText opened(document);
    open_ms = clock.lap_ms();
    ops = opened.start().ops.size();
    frame_ms = clock.lap_ms();
    if (!clipboard.empty()) {
      opened.act(tavrendol::tools::action::Paste{clipboard});
      ops = opened.frame().ops.size();
      paste_ms = clock.lap_ms();
    }
    svg_bytes = opened.exported(0);
    svg_ms = clock.lap_ms();
    pdf_bytes = opened.exported(2);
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

// A kind's sizes: the first, small, in every run, the others only in a full
// run.
void sized(benchmark::internal::Benchmark* b, std::initializer_list<std::int64_t> sizes) {
  for (const std::int64_t size : sizes) {
    b->Arg(size);
    if (!bench_support::full_run()) return;
  }
}

std::uint32_t size_of(const benchmark::State& state) { return static_cast<std::uint32_t>(state.range(0)); }

// Five blocks of 10⁴, 10⁵ and 10⁶ grid units, overlapping.
void BM_HostileOverlaps(benchmark::State& state) {
  run_case(state, overlaps(state.range(0), 5));
}
BENCHMARK(BM_HostileOverlaps)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Blocks of 300 × 300 stacked at one point.
void BM_HostileStacked(benchmark::State& state) {
  run_case(state, stacked(size_of(state)));
}
BENCHMARK(BM_HostileStacked)
    ->Apply([](benchmark::internal::Benchmark* b) { sized(b, {10, 100, 500, 1'000}); })
    ->Unit(benchmark::kMillisecond);

void BM_HostileNesting(benchmark::State& state) {
  run_case(state, nesting(size_of(state)));
}
BENCHMARK(BM_HostileNesting)
    ->Apply([](benchmark::internal::Benchmark* b) { sized(b, {1'000, 10'000, 100'000}); })
    ->Unit(benchmark::kMillisecond);

void BM_HostileLongTitle(benchmark::State& state) {
  run_case(state, long_title(size_of(state)));
}
BENCHMARK(BM_HostileLongTitle)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_HostileMarkRun(benchmark::State& state) {
  run_case(state, mark_run(size_of(state)));
}
BENCHMARK(BM_HostileMarkRun)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Ten blocks titled by 10³, 10⁴ and 10⁵ '@' (10² in a smoke run).
void BM_HostileGlyphTitles(benchmark::State& state) {
  run_case(state, glyph_titles(size_of(state)));
}
BENCHMARK(BM_HostileGlyphTitles)
    ->Apply([](benchmark::internal::Benchmark* b) { sized(b, {100, 1'000, 10'000, 100'000}); })
    ->Unit(benchmark::kMillisecond);

// One wire named by 10³, 10⁴ and 10⁵ '@' (10² in a smoke run), shown by 100
// labels.
void BM_HostileGlyphRouteName(benchmark::State& state) {
  run_case(state, labelled_wire(std::string(size_of(state), '@'), 100));
}
BENCHMARK(BM_HostileGlyphRouteName)
    ->Apply([](benchmark::internal::Benchmark* b) { sized(b, {100, 1'000, 10'000, 100'000}); })
    ->Unit(benchmark::kMillisecond);

// One wire named "net", shown by 10⁴, 10⁵ and 10⁶ labels.
void BM_HostileRouteLabels(benchmark::State& state) {
  run_case(state, labelled_wire("net", size_of(state)));
}
BENCHMARK(BM_HostileRouteLabels)
    ->Apply([](benchmark::internal::Benchmark* b) { sized(b, {10'000, 100'000, 1'000'000}); })
    ->Unit(benchmark::kMillisecond);

// 26, 260 and 2 600 images of one picture of 1 MB.
void BM_HostileImageCopies(benchmark::State& state) {
  run_case(state, image_copies(size_of(state)));
}
BENCHMARK(BM_HostileImageCopies)
    ->Apply([](benchmark::internal::Benchmark* b) { sized(b, {26, 260, 2'600}); })
    ->Unit(benchmark::kMillisecond);

// 10³, 10⁴ and 10⁵ wires between the same two pins.
void BM_HostileBundle(benchmark::State& state) {
  run_case(state, bundle(size_of(state)));
}
BENCHMARK(BM_HostileBundle)
    ->Apply([](benchmark::internal::Benchmark* b) { sized(b, {1'000, 10'000, 100'000}); })
    ->Unit(benchmark::kMillisecond);

// 32, 100 and 316 blocks each wired to every other: some 10³, 10⁴ and 10⁵
// wires.
void BM_HostileAllToAll(benchmark::State& state) {
  run_case(state, all_to_all(size_of(state)));
}
BENCHMARK(BM_HostileAllToAll)
    ->Apply([](benchmark::internal::Benchmark* b) { sized(b, {32, 100, 316}); })
    ->Unit(benchmark::kMillisecond);

// 10⁴, 10⁵ and 10⁶ ports of zero size at one point.
void BM_HostilePortsAtOnePoint(benchmark::State& state) {
  run_case(state, ports_at_one_point(size_of(state)));
}
BENCHMARK(BM_HostilePortsAtOnePoint)
    ->Apply([](benchmark::internal::Benchmark* b) { sized(b, {10'000, 100'000, 1'000'000}); })
    ->Unit(benchmark::kMillisecond);

void BM_HostileStaircase(benchmark::State& state) {
  run_case(state, staircase(size_of(state)));
}
BENCHMARK(BM_HostileStaircase)
    ->Apply([](benchmark::internal::Benchmark* b) { sized(b, {50, 100, 200, 400, 800}); })
    ->Unit(benchmark::kMillisecond);

// Containers of 50-block staircases: some 60 KB, 190 KB and 600 KB of
// document.
void BM_HostileScopes(benchmark::State& state) {
  run_case(state, staircases(size_of(state)));
}
BENCHMARK(BM_HostileScopes)
    ->Apply([](benchmark::internal::Benchmark* b) { sized(b, {4, 12, 38}); })
    ->Unit(benchmark::kMillisecond);

void paste_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1'000)->Arg(10'000);
  if (bench_support::full_run()) b->Arg(14'999)->Arg(100'000);
}
void BM_HostilePaste(benchmark::State& state) {
  run_case(state, host_document(), paste_clipboard(size_of(state)));
}
BENCHMARK(BM_HostilePaste)->Apply(paste_sizes)->Unit(benchmark::kMillisecond);

// 10⁴, 10⁵ and 10⁶ pins copied from ports of zero size at one point, pasted
// into an opened block.
void BM_HostilePastePorts(benchmark::State& state) {
  const std::uint32_t count = size_of(state);
  run_case(state, opened_host_document(),
           clipboard_of(ports_at_one_point(count), del::ItemKind::Pin, count, cb::Clipboard::Case::PinsV2));
}
BENCHMARK(BM_HostilePastePorts)
    ->Apply([](benchmark::internal::Benchmark* b) { sized(b, {10'000, 100'000, 1'000'000}); })
    ->Unit(benchmark::kMillisecond);

}  // namespace
