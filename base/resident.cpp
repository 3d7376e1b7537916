#include "base/resident.hpp"

#include <cstdint>

#include "base/large_pages.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tavrendol::base {

void make_resident(void* data, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (bytes < RESIDENT_FROM) return;
  const std::size_t page = small_page();
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t end = begin + bytes;
  // The whole large pages inside the range may come as such: the writes
  // touch all of them, and one large page spares the kernel 512 faults and
  // the processor as many translations.
  offer_large_pages(begin, end);
  const std::uintptr_t from = page_floor(begin, page);
  // A kernel without it answers EINVAL; the pages then fault in as written.
  madvise(reinterpret_cast<void*>(from), page_ceil(end, page) - from, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace tavrendol::base
