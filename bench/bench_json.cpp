// Writing and reading the records of the 50 × 50 grid (2 501 blocks, 10 100
// pins, 7 550 wires) as document text, beside nlohmann-json's dump and parse
// of the same text. The records sit in three maps keyed by identifier, as in
// the document text.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>
#include <tuple>

#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/json/block_model.hpp"
#include "doc/json/record.hpp"
#include "doc/json/text.hpp"

namespace {

using namespace tavrendol::doc;

struct Records {
  document::BlockMap blocks;
  document::PinMap pins;
  document::RouteMap routes;
};

struct RecordsCodec : json::Record<Records, RecordsCodec> {
  static constexpr std::string_view expecting = "struct Records";
  static constexpr json::Form form = json::Form::ObjectOnly;
  static constexpr auto fields = std::tuple{
      json::field("blocks", &Records::blocks),
      json::field("pins", &Records::pins),
      json::field("routes", &Records::routes),
  };
};

const Records& grid() {
  static const Records records = [] {
    const document::Document doc = fixtures::scale::build_scale(50);
    const document::Content& c = doc.content();
    return Records{c.blocks, c.pins, c.routes};
  }();
  return records;
}

const std::string& grid_text() {
  static const std::string text = json::to_text<Records, RecordsCodec>(grid());
  return text;
}

void BM_WriteGridRecords(benchmark::State& state) {
  const Records& records = grid();
  std::string out;
  for (auto _ : state) {
    out.clear();
    json::write_text<Records, RecordsCodec>(out, records);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * grid_text().size()));
}
BENCHMARK(BM_WriteGridRecords)->Unit(benchmark::kMillisecond);

void BM_ReadGridRecords(benchmark::State& state) {
  const std::string& text = grid_text();
  for (auto _ : state) {
    auto records = json::read_text<Records, RecordsCodec>(text);
    if (!records) state.SkipWithError(records.error().text().c_str());
    benchmark::DoNotOptimize(records);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadGridRecords)->Unit(benchmark::kMillisecond);

void BM_NlohmannDumpGridText(benchmark::State& state) {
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
    json::Reader r(text);
    bool ok = r.skip();
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SkipGridText)->Unit(benchmark::kMillisecond);

}  // namespace
