// The clipboard of all 2 500 adders of the 50 × 50 grid (their pins, the
// wires among them and their labels): writing and reading its text beside
// nlohmann-json's dump and parse (and RapidJSON's) of the same text, and
// pasting it beside folding the operations that the paste pushes.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "bench/allocation_count.hpp"
#include "doc/commit.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/index.hpp"
#include "editor/edit/clipboard.hpp"
#include "editor/edit/delete.hpp"
#include "editor/edit/paste.hpp"

namespace {

using namespace tavrendol;
namespace cb = editor::edit;
namespace del = editor::edit;

constexpr std::size_t N = 50;

// Built once through fixture(), so the grid, its index, the clipboard and its text are shared by
// every benchmark here and cost none of them timed work.
struct Fixture {
  tavrendol::doc::Document document = tavrendol::doc::fixtures::build_scale(N);
  tavrendol::doc::DocIndex index = tavrendol::doc::DocIndex::of(document);
  cb::Clipboard clipboard;
  std::string text;

  Fixture() {
    // Adders are blocks 2 … n² + 1 inside the container b1.
    std::vector<del::Item> adders;
    // With N = 50 this pushes ids 2 through 2501, 2 500 items.
    for (std::uint32_t id = 2; id < N * N + 2; ++id) adders.push_back({del::ItemKind::Block, id});
    const tavrendol::doc::DocIndex::View view{document, index};
    // The clipboard copies the snapshot of whatever Closure::of returns for these items over the
    // view, with a Copy origin.
    clipboard = cb::Clipboard::v2(cb::snapshot_of(document, del::Closure::of(view, adders)), cb::origin::Copy{});
    // Made once, this text is the input of all three parsers and of the two value trees whose
    // writers are timed against to_json.
    text = *clipboard.to_json();
  }
};

const Fixture& fixture() {
  // A function-local static: the first benchmark calls it before its timing loop, so construction
  // is never timed.
  static const Fixture f;
  return f;
}

void text_counters(benchmark::State& state) {
  const Fixture& f = fixture();
  // Every writer and parser reports throughput over the same text: 100 iterations of a 1 000-byte
  // text count as 100 000 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.text.size()));
  // The snapshot's counts show how much the text encodes, whichever library handled it.
  state.counters["blocks"] = static_cast<double>(f.clipboard.snapshot.blocks.size());
  state.counters["pins"] = static_cast<double>(f.clipboard.snapshot.pins.size());
  state.counters["wires"] = static_cast<double>(f.clipboard.snapshot.routes.size());
}

void BM_ClipboardToJson(benchmark::State& state) {
  const cb::Clipboard& clipboard = fixture().clipboard;
  for (auto _ : state) {
    std::optional<std::string> text = clipboard.to_json();
    benchmark::DoNotOptimize(text);
  }
  text_counters(state);
}
BENCHMARK(BM_ClipboardToJson)->Unit(benchmark::kMillisecond);

void BM_NlohmannDump(benchmark::State& state) {
  // The library's own tree is parsed from the clipboard text once, outside the loop, so only dump
  // is timed.
  const nlohmann::json value = nlohmann::json::parse(fixture().text);
  for (auto _ : state) {
    std::string text = value.dump();
    benchmark::DoNotOptimize(text);
  }
  text_counters(state);
}
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);

void BM_RapidjsonWrite(benchmark::State& state) {
  rapidjson::Document value;
  // Parsed once outside the loop, as for nlohmann, so only the writer's walk over the tree is
  // timed.
  value.Parse(fixture().text.data(), fixture().text.size());
  for (auto _ : state) {
    // The buffer and writer are made anew each iteration, so the buffer's growth counts in the
    // time.
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    value.Accept(writer);
    benchmark::DoNotOptimize(out.GetString());
  }
  text_counters(state);
}
BENCHMARK(BM_RapidjsonWrite)->Unit(benchmark::kMillisecond);

void BM_ClipboardFromJson(benchmark::State& state) {
  const std::string& text = fixture().text;
  for (auto _ : state) {
    std::optional<cb::Clipboard> clipboard = cb::Clipboard::from_json(text);
    // A refused parse marks the run as failed, so no result times an error path.
    if (!clipboard) state.SkipWithError("the clipboard text was refused");
    benchmark::DoNotOptimize(clipboard);
  }
  text_counters(state);
}
BENCHMARK(BM_ClipboardFromJson)->Unit(benchmark::kMillisecond);

void BM_NlohmannParse(benchmark::State& state) {
  const std::string& text = fixture().text;
  for (auto _ : state) {
    nlohmann::json value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  text_counters(state);
}
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_RapidjsonParse(benchmark::State& state) {
  const std::string& text = fixture().text;
  for (auto _ : state) {
    // A new Document per iteration, so its own allocations are timed, as the other parsers' are.
    rapidjson::Document value;
    value.Parse(text.data(), text.size());
    benchmark::DoNotOptimize(value);
  }
  text_counters(state);
}
BENCHMARK(BM_RapidjsonParse)->Unit(benchmark::kMillisecond);

// Pasting the adders into the container beside them, fresh identifiers.
cb::PasteRequest paste_request(const Fixture& f) {
  return cb::PasteRequest{tavrendol::doc::BlockId{1}, {2, 2}, f.clipboard, 7};
}

void BM_PasteAdders(benchmark::State& state) {
  const Fixture& f = fixture();
  const tavrendol::doc::DocIndex::View view{f.document, f.index};
  std::size_t ops = 0;
  std::size_t allocated = 0;
  for (auto _ : state) {
    // The count spans the whole paste, builder and allocator included; the counter keeps the last
    // iteration's figure.
    const std::size_t before = bench_support::allocations;
    tavrendol::doc::CommitBuilder builder("");
    // The builder and allocator are made anew from the unchanged fixture each iteration, so one
    // paste's state does not carry into the next.
    tavrendol::doc::Allocator allocator = f.document.allocator();
    std::vector<editor::model::ShapeId> roots = cb::paste(view, paste_request(f), allocator, builder);
    // The number of operations this paste pushed, reported as the ops counter.
    ops = builder.ops.size();
    benchmark::DoNotOptimize(roots.data());
    allocated = bench_support::allocations - before;
  }
  state.counters["ops"] = static_cast<double>(ops);
  state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(BM_PasteAdders)->Unit(benchmark::kMillisecond);

void BM_FoldPastedAdders(benchmark::State& state) {
  const Fixture& f = fixture();
  tavrendol::doc::CommitBuilder builder("");
  tavrendol::doc::Allocator allocator = f.document.allocator();
  (void)cb::paste(tavrendol::doc::DocIndex::View{f.document, f.index}, paste_request(f), allocator, builder);
  // The operations move into a commit named Paste; f.document is const here, so each try_apply
  // folds them onto the same unchanged grid.
  const tavrendol::doc::Commit commit{"Paste", std::move(builder.ops)};
  for (auto _ : state) {
    auto folded = f.document.try_apply(commit);
    if (!folded) state.SkipWithError("the paste does not fold");
    benchmark::DoNotOptimize(folded);
  }
  state.counters["ops"] = static_cast<double>(commit.ops.size());
}
BENCHMARK(BM_FoldPastedAdders)->Unit(benchmark::kMillisecond);

}  // namespace
