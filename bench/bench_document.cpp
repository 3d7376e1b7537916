// Writing and reading the 50 × 50 grid's document text (2 501 blocks,
// 10 100 pins, 7 550 wires), beside nlohmann-json's dump and parse of the same
// text. Bytes per second count the document text in every case.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/json/document.hpp"

namespace {

using namespace tavrendol::doc;

// The grid document is built once, on the first call of any benchmark in this file, and every
// later call returns that same instance.
const tavrendol::doc::Document& grid() {
  static const tavrendol::doc::Document document = tavrendol::doc::fixtures::build_scale(50);
  return document;
}

// The text is written once from the shared grid and kept, so the readers parse identical input and
// count_bytes has a fixed size to report.
const std::string& grid_text() {
  static const std::string text = *tavrendol::doc::json::document_text(grid());
  return text;
}

// Every benchmark here reports the grid text's length per iteration, so the throughputs of
// writing, reading, dumping and parsing are measured against the same byte count.
void count_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * grid_text().size()));
}

void BM_WriteDocument(benchmark::State& state) {
  const tavrendol::doc::Document& document = grid();
  std::string out;
  for (auto _ : state) {
    // clear keeps the string's capacity, so after the first iteration the writer appends into a
    // buffer that is already large enough instead of growing a new one.
    out.clear();
    auto written = tavrendol::doc::json::write_document(out, document);
    benchmark::DoNotOptimize(written);
    benchmark::DoNotOptimize(out.data());
  }
  count_bytes(state);
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_ReadDocument(benchmark::State& state) {
  const std::string& text = grid_text();
  for (auto _ : state) {
    auto document = tavrendol::doc::json::read_document(text);
    // A failed read is reported with the reader's own error text as the benchmark's error.
    if (!document) state.SkipWithError(document.error().text().c_str());
    benchmark::DoNotOptimize(document);
  }
  count_bytes(state);
}
BENCHMARK(BM_ReadDocument)->Unit(benchmark::kMillisecond);

void BM_NlohmannDumpDocumentText(benchmark::State& state) {
  // The text is parsed into a JSON value once, before the loop, so only dump is timed.
  const nlohmann::json value = nlohmann::json::parse(grid_text());
  for (auto _ : state) {
    std::string out = value.dump();
    benchmark::DoNotOptimize(out.data());
  }
  count_bytes(state);
}
BENCHMARK(BM_NlohmannDumpDocumentText)->Unit(benchmark::kMillisecond);

void BM_NlohmannParseDocumentText(benchmark::State& state) {
  const std::string& text = grid_text();
  for (auto _ : state) {
    nlohmann::json value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  count_bytes(state);
}
BENCHMARK(BM_NlohmannParseDocumentText)->Unit(benchmark::kMillisecond);

}  // namespace
