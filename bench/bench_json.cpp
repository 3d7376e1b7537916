// Writing and reading the 50 × 50 grid (2 501 blocks, 10 100 pins, 7 550
// wires) as document text into typed records, and checking that it reads
// while keeping nothing, beside RapidJSON's DOM parse and writer and
// nlohmann-json's parse and dump of the same text.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/json/document.hpp"
#include "doc/json/reader.hpp"

namespace {

using namespace tavrendol::doc;

// Builds the 50 × 50 scale fixture once, on the first call, as a function-local static, so every
// benchmark reuses it and the build stays outside all timing loops.
const tavrendol::doc::Document& grid() {
  static const tavrendol::doc::Document document = tavrendol::doc::fixtures::build_scale(50);
  return document;
}

const std::string& grid_text() {
  // The text is made from grid() once and cached. The read, check, parse and skip benchmarks all
  // consume these same bytes, and the write benchmarks use its length as their byte count.
  static const std::string text = *tavrendol::doc::json::document_text(grid());
  return text;
}

void BM_WriteGridText(benchmark::State& state) {
  const tavrendol::doc::Document& document = grid();
  std::string out;
  for (auto _ : state) {
    // Clearing keeps the string's capacity, so after the first iteration the writer appends into
    // storage that has already grown, and reallocation drops out of the timing.
    out.clear();
    if (!tavrendol::doc::json::write_document(out, document)) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput is iterations times the cached text's length; for example, 100 iterations over a
  // text of n bytes report 100n bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * grid_text().size()));
}
BENCHMARK(BM_WriteGridText)->Unit(benchmark::kMillisecond);

void BM_ReadGridText(benchmark::State& state) {
  const std::string& text = grid_text();
  for (auto _ : state) {
    auto document = tavrendol::doc::json::read_document(text);
    // A failed read marks the run as errored with the reader's own message, rather than timing a
    // failure path.
    if (!document) state.SkipWithError(document.error().text().c_str());
    benchmark::DoNotOptimize(document);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadGridText)->Unit(benchmark::kMillisecond);

// The same text read only to tell whether it reads back, keeping nothing.
void BM_CheckGridText(benchmark::State& state) {
  const std::string& text = grid_text();
  for (auto _ : state) {
    auto checked = tavrendol::doc::json::check_document(text);
    if (!checked) state.SkipWithError(checked.error().text().c_str());
    // Passing the result to DoNotOptimize keeps the check from being discarded as unused.
    benchmark::DoNotOptimize(checked);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CheckGridText)->Unit(benchmark::kMillisecond);

void BM_RapidjsonParseGridText(benchmark::State& state) {
  const std::string& text = grid_text();
  for (auto _ : state) {
    // A new DOM is made each iteration, so building its tree is part of the measured cost.
    rapidjson::Document value;
    value.Parse(text.data(), text.size());
    if (value.HasParseError()) state.SkipWithError("rapidjson parse failed");
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_RapidjsonParseGridText)->Unit(benchmark::kMillisecond);

void BM_RapidjsonWriteGridText(benchmark::State& state) {
  rapidjson::Document value;
  // The DOM is parsed once before the loop, so only serialising it is timed.
  value.Parse(grid_text().data(), grid_text().size());
  for (auto _ : state) {
    // The buffer and writer are rebuilt each iteration, so each pass writes into an empty buffer.
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    value.Accept(writer);
    benchmark::DoNotOptimize(out.GetString());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * grid_text().size()));
}
BENCHMARK(BM_RapidjsonWriteGridText)->Unit(benchmark::kMillisecond);

void BM_NlohmannDumpGridText(benchmark::State& state) {
  // Parsing happens once outside the loop, so only dump is in the timing.
  const nlohmann::json value = nlohmann::json::parse(grid_text());
  for (auto _ : state) {
    std::string out = value.dump();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * grid_text().size()));
}
BENCHMARK(BM_NlohmannDumpGridText)->Unit(benchmark::kMillisecond);

void BM_NlohmannParseGridText(benchmark::State& state) {
  const std::string& text = grid_text();
  for (auto _ : state) {
    nlohmann::json value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_NlohmannParseGridText)->Unit(benchmark::kMillisecond);

// Skipping the whole text as one unknown value: the floor of reading.
void BM_SkipGridText(benchmark::State& state) {
  const std::string& text = grid_text();
  for (auto _ : state) {
    tavrendol::doc::json::Reader r(text);
    // skip() walks the whole text as one value. Its result is only shielded from elimination, and
    // a false result does not stop the run.
    bool ok = r.skip();
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SkipGridText)->Unit(benchmark::kMillisecond);

}  // namespace
