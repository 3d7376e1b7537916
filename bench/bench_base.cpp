/*
 * Times BLAKE3 over one mebibyte holding the byte pattern 0…255 repeated, with throughput as
 * iterations times buffer size.
 */
#include <benchmark/benchmark.h>

#include <numeric>
#include <vector>

#include "base/blake3.hpp"

namespace {

void BM_Blake3_1MiB(benchmark::State& state) {
  std::vector<std::uint8_t> data(1 << 20);
  std::iota(data.begin(), data.end(), 0);
  for (auto _ : state) benchmark::DoNotOptimize(tavrendol::base::blake3(data));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(data.size()));
}
BENCHMARK(BM_Blake3_1MiB);

}  // namespace
