// Seeding a new container with the 50 × 50 grid's creating commit, as the
// headless driver does at start-up, and the stages it is made of: the fold
// onto the empty document, the document text, its gzip member, the BLAKE3
// digest of that member, and the manifest row (the touched list, the
// canonical line and its digest, the append).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "doc/commit.hpp"
#include "doc/document.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/json/document.hpp"
#include "store/container/container.hpp"
#include "store/handle/named.hpp"
#include "store/handle/store.hpp"
#include "store/manifest/row.hpp"
#include "store/record/digest.hpp"
#include "store/revs/gzip.hpp"
#include "store/memory/memory.hpp"
#include "store/storage/ready_now.hpp"

namespace {

using namespace tavrendol;
using tavrendol::doc::Commit;
using tavrendol::doc::Document;
using tavrendol::store::handle::Clock;
using tavrendol::store::handle::Store;
using tavrendol::store::manifest::Row;

constexpr std::size_t SIDE = 50;

const Document& grid() {
  static const Document g = tavrendol::doc::fixtures::build_scale(SIDE);
  return g;
}

const Commit& generated() {
  static const Commit c = *grid().creating_commit("Generated");
  return c;
}

const tavrendol::store::record::Identity& ann() {
  static const tavrendol::store::record::Identity who{"ann", std::nullopt};
  return who;
}

std::string grid_text() {
  std::string json;
  json.reserve(128);
  if (!tavrendol::doc::json::write_document(json, grid().without_assets())) std::abort();
  return json;
}

// The whole: a fresh storage, the container created, the commit folded,
// revision 1 written and its row appended.
void BM_SeedGrid(benchmark::State& state) {
  std::size_t gz_bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<Commit> seeds{generated()};  // the driver hands its commit over
    tavrendol::store::memory::Memory m = tavrendol::store::memory::Memory::make("scale.tvd");
    state.ResumeTiming();
    auto seeded = Store::seeded(tavrendol::store::storage::Any(m), Clock::system(), std::move(seeds), ann());
    if (!seeded) std::abort();
    benchmark::DoNotOptimize(seeded->head());
    state.PauseTiming();
    gz_bytes = m.files().at(tavrendol::store::storage::Entry("revs/000001.json.gz")).size();
    {
      Store done = std::move(*seeded);  // releasing the lock is not seeding
    }
    state.ResumeTiming();
  }
  state.counters["gz_bytes"] = static_cast<double>(gz_bytes);
}
BENCHMARK(BM_SeedGrid)->Unit(benchmark::kMillisecond);

void BM_SeedFold(benchmark::State& state) {
  const Commit& commit = generated();
  for (auto _ : state) {
    auto folded = Document().try_apply(commit);
    if (!folded) std::abort();
    benchmark::DoNotOptimize(folded->rev());
    // The store keeps the document it folds: freeing it is not the fold's.
    state.PauseTiming();
    folded = std::unexpected(tavrendol::doc::FoldError{});
    state.ResumeTiming();
  }
  state.counters["ops"] = static_cast<double>(commit.ops.size());
}
BENCHMARK(BM_SeedFold)->Unit(benchmark::kMillisecond);

void BM_SeedDocumentText(benchmark::State& state) {
  const Document& d = grid();
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string json;
    json.reserve(128);
    if (!tavrendol::doc::json::write_document(json, d.without_assets())) std::abort();
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SeedDocumentText)->Unit(benchmark::kMillisecond);

void BM_SeedGzip(benchmark::State& state) {
  const std::string json = grid_text();
  for (auto _ : state) {
    auto gz = tavrendol::store::revs::pack(json);
    if (!gz) std::abort();
    benchmark::DoNotOptimize(gz->data());
  }
}
BENCHMARK(BM_SeedGzip)->Unit(benchmark::kMillisecond);

void BM_SeedBlake3(benchmark::State& state) {
  const auto gz = tavrendol::store::revs::pack(grid_text());
  if (!gz) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(tavrendol::store::record::Digest::of(*gz));
  state.counters["gz_bytes"] = static_cast<double>(gz->size());
}
BENCHMARK(BM_SeedBlake3)->Unit(benchmark::kMicrosecond);

// The row: the commit's first 65 entities, the row filled in, its canonical
// line appended to the manifest, and its digest taken as the chain head.
void BM_SeedRow(benchmark::State& state) {
  const Commit& commit = generated();
  const tavrendol::store::record::Digest hash = tavrendol::store::record::Digest::of(std::string_view("revision one"));
  tavrendol::store::memory::Memory m = tavrendol::store::memory::Memory::make("scale.tvd");
  auto container = tavrendol::store::storage::ready_now(tavrendol::store::container::Container::creating(tavrendol::store::storage::Any(m), 0));
  if (!container) std::abort();
  for (auto _ : state) {
    Row row;
    row.kind = tavrendol::store::manifest::row_kind::Edit{};
    row.author = ann();
    row.label = commit.label;
    row.set_touched(tavrendol::store::handle::named(commit, tavrendol::store::manifest::TOUCHED_LIMIT + 1));
    row.rev = 1;
    row.wall_time = 1700000000000;
    row.hash = hash;
    row.parent = tavrendol::store::record::Digest::genesis();
    row.camera = {0.0f, 0.0f, 1.0f};
    if (!container->append_row(row)) std::abort();
    benchmark::DoNotOptimize(row.digest());
    state.PauseTiming();
    if (!tavrendol::store::storage::ready_now(m.truncate(tavrendol::store::storage::Entry("manifest.jsonl"), 0))) std::abort();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SeedRow)->Unit(benchmark::kMicrosecond);

}  // namespace
