#pragma once
// Counts every allocation of the benchmark program that includes it, so that a
// benchmark can report what one call on a hot path allocates. It replaces the
// global operator new: include it from exactly one source of a program.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace bench_support {
inline std::size_t allocations = 0;
// The largest single allocation asked for, for benchmarks that report how
// much one array of a call takes at once; reset it before the call.
inline std::size_t largest_allocation = 0;
}

// Kept out of line: inlined, the compiler pairs malloc with a delete
// expression and warns of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++bench_support::allocations;
  if (size > bench_support::largest_allocation) bench_support::largest_allocation = size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
