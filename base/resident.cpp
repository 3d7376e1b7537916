#include "base/resident.hpp"

#include <algorithm>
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

void ResidentAhead::advance(const void* data, std::size_t filled, std::size_t room) noexcept {
  if (data != data_) {
    // What a new buffer holds was written into it already.
    data_ = data;
    ahead_ = filled;
  }
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  if (ahead_ >= room || room - ahead_ < STRETCH) {
    // The last of the room, or a buffer too small to be worth a stretch:
    // what is about to be written comes resident at once (where it is
    // enough to be worth a call), the rest faults in as written.
    if (ahead_ < filled) make_resident(reinterpret_cast<void*>(begin + ahead_), std::min(filled, room) - ahead_);
    ahead_ = room;
    return;
  }
  const std::uintptr_t from = begin + ahead_;
  // Through the large page after the one the writes have reached.
  const std::uintptr_t to = std::min<std::uintptr_t>(page_floor(begin + filled, LARGE_PAGE) + 2 * LARGE_PAGE,
                                                     begin + room);
  if (to > from) make_resident(reinterpret_cast<void*>(from), to - from);
  ahead_ = std::max<std::size_t>(ahead_, to - begin);
}

}  // namespace tavrendol::base
