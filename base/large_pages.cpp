#include "base/large_pages.hpp"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tavrendol::base {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool HEAP_ONLY = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool HEAP_ONLY = true;
#else
constexpr bool HEAP_ONLY = false;
#endif
#else
constexpr bool HEAP_ONLY = false;
#endif

#if defined(__linux__)
// What a block of `bytes` takes: its whole large pages, and small pages for
// the rest. Whole small pages, so that the tail past the block is unmapped
// from a page boundary, whatever the system's page size.
std::size_t mapped_size(std::size_t bytes) { return page_ceil(bytes, small_page()); }
#endif

}  // namespace

std::size_t small_page() noexcept {
#if defined(__linux__)
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return page;
#else
  return 4096;
#endif
}

void offer_large_pages(std::uintptr_t begin, std::uintptr_t end) noexcept {
#if defined(__linux__)
  const std::uintptr_t first = page_ceil(begin, LARGE_PAGE);
  const std::uintptr_t last = page_floor(end, LARGE_PAGE);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)begin;
  (void)end;
#endif
}

bool maps_large(std::size_t bytes) noexcept { return !HEAP_ONLY && bytes >= LARGE_FROM; }

#if defined(__linux__)

// Maps one large page more than the block takes and unmaps what lies before
// the first aligned address and after the block.
void* map_large(std::size_t bytes) {
  const std::size_t size = mapped_size(bytes);
  const std::size_t span = size + LARGE_PAGE;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = page_ceil(start, LARGE_PAGE);
  const std::uintptr_t end = start + span;
  if (aligned > start) munmap(mapped, aligned - start);
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  offer_large_pages(aligned, aligned + size);
  return reinterpret_cast<void*>(aligned);
}

void unmap_large(void* block, std::size_t bytes) noexcept { munmap(block, mapped_size(bytes)); }

#if defined(__GLIBC__)

void heap_on_large_pages(std::size_t step) {
  if (HEAP_ONLY) return;
  step = page_ceil(step, LARGE_PAGE);
  // glibc's largest mapping threshold: blocks above it are still mapped
  // on their own (and the router's large arrays map themselves anyway).
  constexpr int LARGEST_MMAP_THRESHOLD = 32 << 20;
  if (step > static_cast<std::size_t>(INT32_MAX / 2)) step = INT32_MAX / 2 / LARGE_PAGE * LARGE_PAGE;
  if (mallopt(M_MMAP_THRESHOLD, LARGEST_MMAP_THRESHOLD) == 0 || mallopt(M_TOP_PAD, static_cast<int>(step)) == 0 ||
      mallopt(M_TRIM_THRESHOLD, INT32_MAX) == 0) {
    return;
  }
  // A block bigger than any room left at the heap's top makes it grow by
  // the block and one step; freed, the block's room stays at the top.
  const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  void* grown = std::malloc(LARGE_PAGE);
  if (grown == nullptr) return;
  std::free(grown);
  const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
  offer_large_pages(before, after);
}

#else

void heap_on_large_pages(std::size_t) {}

#endif

#else

void* map_large(std::size_t bytes) {
  void* block = std::aligned_alloc(LARGE_PAGE, page_ceil(bytes, LARGE_PAGE));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void unmap_large(void* block, std::size_t) noexcept { std::free(block); }

void heap_on_large_pages(std::size_t) {}

#endif

}  // namespace tavrendol::base
