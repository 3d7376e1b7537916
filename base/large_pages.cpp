#include "base/large_pages.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#else
#include <cstdlib>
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
constexpr std::size_t SMALL_PAGE = 4096;

// What a block of `bytes` takes: its whole large pages, and small pages for
// the rest.
std::size_t mapped_size(std::size_t bytes) { return (bytes + SMALL_PAGE - 1) / SMALL_PAGE * SMALL_PAGE; }
#endif

}  // namespace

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
  const std::uintptr_t aligned = (start + LARGE_PAGE - 1) & ~(std::uintptr_t{LARGE_PAGE} - 1);
  const std::uintptr_t end = start + span;
  if (aligned > start) munmap(mapped, aligned - start);
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  // Advice only: a kernel without large pages, or one told to use none,
  // leaves the block on small pages.
  madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

void unmap_large(void* block, std::size_t bytes) noexcept { munmap(block, mapped_size(bytes)); }

#else

void* map_large(std::size_t bytes) {
  void* block = std::aligned_alloc(LARGE_PAGE, (bytes + LARGE_PAGE - 1) / LARGE_PAGE * LARGE_PAGE);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void unmap_large(void* block, std::size_t) noexcept { std::free(block); }

#endif

}  // namespace tavrendol::base
