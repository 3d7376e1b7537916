#pragma once
// Counts the heap bytes a test program holds while a measurement runs, so
// that a test can bound the memory one call takes at its peak. It replaces
// every plain form of the global operator new and delete: include it from
// exactly one source of a program. Outside a measurement it only forwards
// to malloc and free.

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace peak_heap {

inline std::atomic<bool> measuring{false};
inline std::atomic<std::int64_t> live{0};
inline std::atomic<std::int64_t> peak{0};

inline void counted(void* p, bool allocated) {
  if (p == nullptr || !measuring.load(std::memory_order_relaxed)) return;
  const auto size = static_cast<std::int64_t>(malloc_usable_size(p));
  if (!allocated) {
    live -= size;
    return;
  }
  const std::int64_t now = live += size;
  std::int64_t seen = peak.load();
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
}

// Kept out of line: inlined, the compiler pairs malloc with a delete
// expression and warns of a mismatch that is not there.
[[gnu::noinline]] inline void* counted_new(std::size_t size) noexcept {
  void* p = std::malloc(size == 0 ? 1 : size);
  counted(p, true);
  return p;
}
[[gnu::noinline]] inline void counted_delete(void* p) noexcept {
  counted(p, false);
  std::free(p);
}

// The most bytes allocated and not yet freed at once while `run` runs,
// counting from none: what it frees of memory it did not allocate counts
// below that.
template <class Run>
std::int64_t during(Run&& run) {
  live = 0;
  peak = 0;
  measuring = true;
  run();
  measuring = false;
  return peak.load();
}

}  // namespace peak_heap

[[gnu::noinline]] void* operator new(std::size_t size) {
  if (void* p = peak_heap::counted_new(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
  if (void* p = peak_heap::counted_new(size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return peak_heap::counted_new(size);
}
[[gnu::noinline]] void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return peak_heap::counted_new(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { peak_heap::counted_delete(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { peak_heap::counted_delete(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { peak_heap::counted_delete(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { peak_heap::counted_delete(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { peak_heap::counted_delete(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { peak_heap::counted_delete(p); }
