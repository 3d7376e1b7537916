#pragma once
// The calling thread's CPU time, for benchmarks that time two sides in turn
// inside one loop: a shared machine's changing load then hits both alike.

#include <ctime>

namespace bench_support {

inline double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace bench_support
