/*
 * Times manifest rows, containers and artwork from the store over in-memory storage. `seed_row`
 * builds one edit row touching blocks 1 to 2 501, and each row benchmark turns it into canonical
 * bytes, a digest or a manifest append. The container benchmarks wrap `Container::creating` over a
 * fresh `Memory` storage in `ready_now`, whose result is tested with `has_value` and dereferenced.
 * The artwork benchmark files a 4 KiB asset once before timing, so every timed put meets one that
 * is already there.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "store/container/artwork.hpp"
#include "store/container/container.hpp"
#include "store/manifest/row.hpp"
#include "store/memory/memory.hpp"
#include "store/storage/ready_now.hpp"

namespace {

using namespace tavrendol;
using tavrendol::store::manifest::Row;

// The seed row of the 50 × 50 grid: 2 501 blocks touched, 64 kept.
Row seed_row() {
  // Every field is set to a fixed value, so each benchmark sees identical bytes on every run.
  Row row;
  row.kind = tavrendol::store::manifest::row_kind::Edit{};
  row.author = {"ann", std::nullopt};
  row.label = "Generated";
  row.rev = 1;
  row.wall_time = 1700000000000;
  row.hash = tavrendol::store::record::Digest::of(std::string_view("revision one"));
  row.parent = tavrendol::store::record::Digest::genesis();
  row.camera = {0.0f, 0.0f, 1.0f};
  std::vector<tavrendol::doc::EntityRef> touched;
  // Runs from 1 to 2 501 inclusive, giving one `BlockId` entry per block of the grid.
  for (std::uint32_t i = 1; i <= 2501; ++i) touched.emplace_back(tavrendol::doc::BlockId(i));
  row.set_touched(std::move(touched));
  return row;
}

void BM_RowCanonicalBytes(benchmark::State& state) {
  const Row row = seed_row();
  // The row is built once outside the loop, so only the serialisation is timed, over the same 2
  // 501 touched entries each iteration.
  for (auto _ : state) benchmark::DoNotOptimize(row.canonical_bytes());
}
BENCHMARK(BM_RowCanonicalBytes);

void BM_RowDigest(benchmark::State& state) {
  const Row row = seed_row();
  for (auto _ : state) benchmark::DoNotOptimize(row.digest());
}
BENCHMARK(BM_RowDigest);

// Creating a container over a fresh in-memory storage: layout, note, lock.
void BM_ContainerCreation(benchmark::State& state) {
  // Storage, container and lock are all made inside the loop, so the cost of a fresh `Memory`
  // storage counts toward each iteration.
  for (auto _ : state) {
    auto c = tavrendol::store::storage::ready_now(
        tavrendol::store::container::Container::creating(tavrendol::store::storage::Any(tavrendol::store::memory::Memory::make("scale.tvd")), 1));
    benchmark::DoNotOptimize(c.has_value());
  }
}
BENCHMARK(BM_ContainerCreation);

// Appending a row to the manifest, as every recorded step does.
void BM_AppendRow(benchmark::State& state) {
  auto c = tavrendol::store::storage::ready_now(
      tavrendol::store::container::Container::creating(tavrendol::store::storage::Any(tavrendol::store::memory::Memory::make("scale.tvd")), 1));
  const Row row = seed_row();
  // One container and one row serve every iteration; only the append and the test of its result
  // are timed.
  for (auto _ : state) benchmark::DoNotOptimize(c->append_row(row).has_value());
}
BENCHMARK(BM_AppendRow);

// Putting an asset that is already filed: the exists test alone.
void BM_ArtworkPutKnown(benchmark::State& state) {
  auto c = tavrendol::store::storage::ready_now(
      tavrendol::store::container::Container::creating(tavrendol::store::storage::Any(tavrendol::store::memory::Memory::make("scale.tvd")), 1));
  tavrendol::store::container::Artwork art(*c);
  // A 4 096-byte payload of identical bytes, wrapped as a PNG asset so that its hash can be taken.
  const auto asset = tavrendol::doc::Asset::png(std::vector<std::uint8_t>(4096, 7));
  const auto hash = asset.hash();
  (void)art.put(hash, asset);
  for (auto _ : state) benchmark::DoNotOptimize(art.put(hash, asset).has_value());
}
BENCHMARK(BM_ArtworkPutKnown);

}  // namespace
