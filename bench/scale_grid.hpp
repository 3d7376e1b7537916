#pragma once
// The headless driver's grid as benchmarks load it: build_scale(n) (n² adders
// wired in chains), indexed, with its one scope [b1]. Benchmarks that run at
// several sizes keep one grid per size for the whole run, made on first use,
// and run at the sizes of scale_sizes.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "doc/fixtures/scale.hpp"
#include "bench/smoke.hpp"
#include "doc/index.hpp"

namespace bench_support {

struct ScaleGrid {
  tavrendol::doc::Document head;
  tavrendol::doc::DocIndex index;
  std::vector<tavrendol::doc::BlockId> scope{tavrendol::doc::BlockId{1}};

  explicit ScaleGrid(std::size_t n)
      : head(tavrendol::doc::fixtures::build_scale(n)), index(tavrendol::doc::DocIndex::of(head)) {}
  tavrendol::doc::DocIndex::View view() const { return {head, index}; }
};

// The grid (or a fixture built over one) of size n, kept for the run.
template <class Grid = ScaleGrid>
Grid& grid_of(std::size_t n) {
  static std::map<std::size_t, Grid> grids;
  auto it = grids.find(n);
  if (it == grids.end()) it = grids.emplace(std::piecewise_construct, std::forward_as_tuple(n), std::forward_as_tuple(n)).first;
  return it->second;
}

// n = 10, 25, 50 and 100 side by side. Building the n = 100 grid alone
// takes about ten seconds, more than a smoke run may spend: that size runs
// only in a full run.
inline void scale_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(10)->Arg(25)->Arg(50);
  if (full_run()) b->Arg(100);
}

}  // namespace bench_support
