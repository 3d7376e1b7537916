#pragma once
// Memory for the few large arrays that are read at random all over: the
// router's search tables hold megabytes that a search walks in an order no
// cache can follow. On ordinary 4 KiB pages nearly every such read that
// misses the cache also misses the address translation buffer. Blocks of at
// least one 2 MiB large page are therefore mapped on their own, aligned to
// the large page, and offered to the kernel as large pages; smaller blocks
// come from the ordinary heap. Only the whole large pages of a block can be
// large: past the last of them it keeps small pages, so that a block holds
// no more memory resident than its own bytes take. Where the kernel
// declines, a block keeps small pages and works the same.
//
// Under AddressSanitizer every block comes from the heap, so that the arrays
// keep its checks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace tavrendol::base {

inline constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;
inline constexpr std::size_t LARGE_FROM = LARGE_PAGE;

// `at` rounded down (up) to a multiple of `page`, a power of two.
constexpr std::uintptr_t page_floor(std::uintptr_t at, std::size_t page) noexcept { return at & ~(page - 1); }
constexpr std::uintptr_t page_ceil(std::uintptr_t at, std::size_t page) noexcept {
  return page_floor(at + page - 1, page);
}
static_assert(page_floor(LARGE_PAGE + 5, LARGE_PAGE) == LARGE_PAGE &&
              page_ceil(LARGE_PAGE + 5, LARGE_PAGE) == 2 * LARGE_PAGE &&
              page_ceil(LARGE_PAGE, LARGE_PAGE) == LARGE_PAGE);

// The system's own page size: the unit in which the kernel maps memory,
// makes it resident and reports it (4 KiB where it cannot be asked).
std::size_t small_page() noexcept;

// Offers the kernel the whole large pages inside [begin, end) as large
// pages. Advice only: where the system declines, or has none, the memory
// keeps small pages and works the same.
void offer_large_pages(std::uintptr_t begin, std::uintptr_t end) noexcept;

// Whether a block of `bytes` is mapped in large pages (false under
// AddressSanitizer and for blocks under LARGE_FROM).
bool maps_large(std::size_t bytes) noexcept;
// A block of `bytes` for which maps_large holds, aligned to LARGE_PAGE;
// throws std::bad_alloc when there is no memory for it.
void* map_large(std::size_t bytes);
// Gives back a block from map_large, of the same size.
void unmap_large(void* block, std::size_t bytes) noexcept;

// The allocator of LargeVector: blocks for which maps_large holds from
// map_large, others as usual.
template <class T>
struct LargePages {
  using value_type = T;

  LargePages() noexcept = default;
  template <class U>
  LargePages(const LargePages<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    if (!maps_large(n * sizeof(T))) return std::allocator<T>{}.allocate(n);
    return static_cast<T*>(map_large(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (maps_large(n * sizeof(T))) {
      unmap_large(p, n * sizeof(T));
    } else {
      std::allocator<T>{}.deallocate(p, n);
    }
  }

  template <class U>
  bool operator==(const LargePages<U>&) const noexcept {
    return true;
  }
};

template <class T>
using LargeVector = std::vector<T, LargePages<T>>;

// For a program that builds a large model once and keeps it: has the C
// library's heap grow in steps of at least `step` bytes and keep what it
// grew to (memory freed goes back to the heap, not to the system, until
// the program ends), serve blocks of up to the library's largest threshold
// from the heap instead of mapping each on its own, and grows the heap by
// one step at once, offering that room to the kernel as large pages. A heap
// that grows and shrinks page by page takes one fault for every 4 KiB it
// touches anew, and a block mapped on its own takes them again each time it
// is made; on a large page one fault brings 2 MiB. Only the whole large
// pages of the first step can be large (the heap beyond it keeps small
// pages), and only pages that are touched become resident, so the program's
// resident memory stays about what it uses, rounded up to large pages.
//
// Call it once, first thing in main, before the heap holds much. Nothing
// happens under AddressSanitizer, or where the C library or the kernel
// offers no such settings; a kernel told to use no large pages keeps small
// ones.
void heap_on_large_pages(std::size_t step);

}  // namespace tavrendol::base
