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

}  // namespace tavrendol::base
