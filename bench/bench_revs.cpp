// Writing the 50 × 50 grid's revision file (document text, gzip, BLAKE3),
// with the largest array one write allocates (a slice's text, not the whole
// document's), beside the floor of its parts: the document writer, one level-1 deflate of
// its text into a gzip member, and the BLAKE3 digest of the compressed bytes.
// Then the revisions a session writes one after another, through the texts
// it keeps, at the grid sizes of the scale benchmarks:
//   BM_RevsWriteRenamed: the grid under a new name each time.
//   BM_RevsWriteMoved:   one adder in the middle a step further each time.
//   BM_RevsReadKept:     the copy just written read back.

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/blake3.hpp"
#include "bench/allocation_count.hpp"
#include "bench/scale_grid.hpp"
#include "doc/fixtures/scale.hpp"
#include "doc/json/document.hpp"
#include "store/assets/held.hpp"
#include "store/revs/gzip.hpp"
#include "store/revs/memory.hpp"
#include "store/revs/revision_file.hpp"

namespace {

using namespace tavrendol;

const tavrendol::doc::Document& grid() {
  static const tavrendol::doc::Document g = tavrendol::doc::fixtures::build_scale(50);
  return g;
}

std::string grid_text() {
  std::string json;
  if (!tavrendol::doc::json::write_document(json, grid())) std::abort();
  return json;
}

// The bare zlib call: a gzip member at level 1 into a buffer of the bound.
std::vector<std::uint8_t> gzip_level_1(const std::string& json) {
  z_stream zs{};
  deflateInit2(&zs, 1, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(deflateBound(&zs, json.size()));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(json.data()));
  zs.avail_in = static_cast<uInt>(json.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  if (deflate(&zs, Z_FINISH) != Z_STREAM_END) std::abort();
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

void BM_RevsWriteGrid(benchmark::State& state) {
  const auto& d = grid();
  tavrendol::store::revs::Memory backing;
  tavrendol::store::assets::Held art;
  std::size_t largest = 0;
  for (auto _ : state) {
    bench_support::largest_allocation = 0;
    auto digest = tavrendol::store::revs::write(backing, 1, d, art);
    benchmark::DoNotOptimize(digest);
    if (bench_support::largest_allocation > largest) largest = bench_support::largest_allocation;
  }
  state.counters["largest_alloc"] = static_cast<double>(largest);
  state.counters["gz_bytes"] = static_cast<double>(backing.copies().at(1).size());
  state.counters["json_bytes"] = static_cast<double>(grid_text().size());
}
BENCHMARK(BM_RevsWriteGrid)->Unit(benchmark::kMillisecond);

// The floor: writer + zlib level 1 + BLAKE3, nothing else.
void BM_RevsFloorGrid(benchmark::State& state) {
  const auto& d = grid();
  for (auto _ : state) {
    std::string json;
    if (!tavrendol::doc::json::write_document(json, d)) std::abort();
    std::vector<std::uint8_t> gz = gzip_level_1(json);
    benchmark::DoNotOptimize(tavrendol::base::blake3(gz));
  }
}
BENCHMARK(BM_RevsFloorGrid)->Unit(benchmark::kMillisecond);

// The parts on their own.
void BM_DocumentWriterGrid(benchmark::State& state) {
  const auto& d = grid();
  for (auto _ : state) {
    std::string json;
    if (!tavrendol::doc::json::write_document(json, d)) std::abort();
    benchmark::DoNotOptimize(json.data());
  }
}
BENCHMARK(BM_DocumentWriterGrid)->Unit(benchmark::kMillisecond);

void BM_ZlibLevel1Grid(benchmark::State& state) {
  const std::string json = grid_text();
  for (auto _ : state) benchmark::DoNotOptimize(gzip_level_1(json));
}
BENCHMARK(BM_ZlibLevel1Grid)->Unit(benchmark::kMillisecond);

void BM_PackGrid(benchmark::State& state) {
  const std::string json = grid_text();
  for (auto _ : state) benchmark::DoNotOptimize(tavrendol::store::revs::pack(json));
}
BENCHMARK(BM_PackGrid)->Unit(benchmark::kMillisecond);

void BM_Blake3GridCopy(benchmark::State& state) {
  const std::vector<std::uint8_t> gz = gzip_level_1(grid_text());
  for (auto _ : state) benchmark::DoNotOptimize(tavrendol::base::blake3(gz));
}
BENCHMARK(BM_Blake3GridCopy)->Unit(benchmark::kMicrosecond);

// Reading it back: unpack and the document reader.
void BM_RevsReadGrid(benchmark::State& state) {
  tavrendol::store::revs::Memory backing;
  tavrendol::store::assets::Held art;
  if (!tavrendol::store::revs::write(backing, 1, grid(), art)) std::abort();
  for (auto _ : state) benchmark::DoNotOptimize(tavrendol::store::revs::read(backing, 1));
}
BENCHMARK(BM_RevsReadGrid)->Unit(benchmark::kMillisecond);

void BM_UnpackGrid(benchmark::State& state) {
  const std::vector<std::uint8_t> gz = gzip_level_1(grid_text());
  for (auto _ : state) benchmark::DoNotOptimize(tavrendol::store::revs::unpack(gz));
}
BENCHMARK(BM_UnpackGrid)->Unit(benchmark::kMillisecond);

// A session's store: the grid written once through kept texts, then one
// revision per iteration.
struct Session {
  tavrendol::doc::Document head;
  tavrendol::store::revs::Memory backing;
  tavrendol::store::assets::Held art;
  tavrendol::store::revs::Encodings kept;
  std::uint64_t rev = 1;
  std::size_t n;

  explicit Session(std::size_t size) : head(bench_support::grid_of(size).head), n(size) {
    if (!tavrendol::store::revs::write(backing, rev, head, art, &kept)) std::abort();
  }
  void rename() {
    tavrendol::doc::Content c = head.content();
    c.title_block.name = "grid " + std::to_string(rev);
    head = tavrendol::doc::Document(std::move(c));
  }
  void move() {
    tavrendol::doc::Content c = head.content();
    const tavrendol::doc::BlockId adder{static_cast<std::uint32_t>((n / 2) * n + n / 2 + 2)};
    tavrendol::doc::Block moved = **c.blocks.get(adder);
    moved.rect.top_left.x += 1;
    c.blocks.insert_or_assign(adder, std::make_shared<const tavrendol::doc::Block>(moved));
    head = tavrendol::doc::Document(std::move(c));
  }
};

template <class Change>
void time_writes(benchmark::State& state, Change change) {
  Session s(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    change(s);
    s.backing = tavrendol::store::revs::Memory();  // only the newest copy is kept
    state.ResumeTiming();
    benchmark::DoNotOptimize(tavrendol::store::revs::write(s.backing, ++s.rev, s.head, s.art, &s.kept));
  }
  state.counters["gz_bytes"] = static_cast<double>(s.backing.copies().at(s.rev).size());
}

void BM_RevsWriteRenamed(benchmark::State& state) {
  time_writes(state, [](Session& s) { s.rename(); });
}
BENCHMARK(BM_RevsWriteRenamed)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

void BM_RevsWriteMoved(benchmark::State& state) {
  time_writes(state, [](Session& s) { s.move(); });
}
BENCHMARK(BM_RevsWriteMoved)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

void BM_RevsReadKept(benchmark::State& state) {
  Session s(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(tavrendol::store::revs::read(s.backing, s.rev, &s.kept));
}
BENCHMARK(BM_RevsReadKept)->Apply(bench_support::scale_sizes)->Unit(benchmark::kMicrosecond);

}  // namespace
