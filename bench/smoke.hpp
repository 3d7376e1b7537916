#pragma once
// How long a benchmark program may run. A smoke run (./test.sh sets
// TAVRENDOL_BENCH_SMOKE) only shows that each benchmark still runs: the fixed
// iteration and repetition counts that make a figure steady shrink to one
// there, as --benchmark_min_time shrinks the others. The largest sizes, which
// take longer than any smoke run may (n = 100 grids, the peers, the biggest
// hostile documents), run only in a full run, with TAVRENDOL_BENCH_FULL set.

#include <cstdlib>

namespace bench_support {

inline bool smoke_run() {
  static const bool smoke = std::getenv("TAVRENDOL_BENCH_SMOKE") != nullptr;
  return smoke;
}

inline bool full_run() {
  static const bool full = std::getenv("TAVRENDOL_BENCH_FULL") != nullptr;
  return full;
}

// The count to measure with, or one in a smoke run.
inline int counted(int measured) { return smoke_run() ? 1 : measured; }

}  // namespace bench_support
