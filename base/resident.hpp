#pragma once
// Making the pages of a big array resident in one go. An array that is about
// to be written from end to end takes its pages one fault at a time, each
// fault a trip into the kernel that costs far more than writing the page;
// asking the kernel for all of them at once costs a small part of that. The
// array takes exactly the memory it would have taken anyway: only pages that
// the writes would touch are asked for. The whole large pages among them are
// offered to the kernel as large pages: an array of megabytes read at random
// then misses the address translation buffer far less, and comes resident in
// a few steps instead of one per small page.
//
// Where the system cannot do it (another kernel or platform) nothing happens
// and the pages come one fault at a time as before.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace tavrendol::base {

// Below this many bytes an array is left to fault its few pages.
inline constexpr std::size_t RESIDENT_FROM = std::size_t{64} << 10;

// Makes resident every page that [data, data + bytes) touches. Contract:
// the range is writable memory of the caller's, and the caller writes all
// of it (a page that holds only part of it is written in that part).
void make_resident(void* data, std::size_t bytes) noexcept;

// Room in `v` for `n` elements, with the pages of the elements beyond its
// current size resident: for an array that is then filled up to `n`. Where
// it must grow it takes `capacity` (at least `n`), of which only the first
// `n` come resident.
template <class T, class A>
void reserve_resident(std::vector<T, A>& v, std::size_t n, std::size_t capacity = 0) {
  if (n <= v.capacity()) {
    if (n > v.size()) make_resident(v.data() + v.size(), (n - v.size()) * sizeof(T));
    return;
  }
  // The new array's pages come resident before the elements move in, so
  // that moving them does not fault page by page.
  std::vector<T, A> grown(v.get_allocator());
  grown.reserve(std::max(n, capacity));
  make_resident(grown.data(), n * sizeof(T));
  grown.insert(grown.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  v.swap(grown);
}

// Room in `v` for `extra` more elements, for a vector filled by appending:
// where it must grow it doubles, as appending would, and the pages of all
// its new room come resident at once. The room past what is appended then
// holds memory that appending alone would not have touched; for a vector
// that is trimmed to its size or dropped soon after it is filled.
template <class T, class A>
void grow_resident(std::vector<T, A>& v, std::size_t extra) {
  if (v.size() + extra <= v.capacity()) return;
  reserve_resident(v, std::max(2 * v.capacity(), v.size() + extra));
}

// The pages of a buffer filled from its start, made resident a stretch at a
// time ahead of the writes: for a buffer whose final size is not known when
// it is made (a generous bound reserved, or room doubled as it fills). Each
// stretch ends on a large page boundary, so that all but the first can come
// as large pages. At most a stretch past what is written becomes resident
// that the writes alone would not have touched; in a buffer with less room
// than a stretch left only what is about to be written comes resident.
class ResidentAhead {
 public:
  // The bytes of a stretch: one large page.
  static constexpr std::size_t STRETCH = std::size_t{2} << 20;

  // Called as the buffer fills, with its start, the bytes written or about
  // to be, and its room in bytes. A buffer at another address (moved or
  // regrown) starts again from what it holds.
  void fill(const void* data, std::size_t filled, std::size_t room) noexcept {
    if (data == data_ && filled <= ahead_) return;
    advance(data, filled, room);
  }

 private:
  void advance(const void* data, std::size_t filled, std::size_t room) noexcept;

  const void* data_ = nullptr;
  std::size_t ahead_ = 0;  // bytes from data_ that are resident or left to fault
};

// Room in `v` for `extra` more elements, for a vector filled by appending
// whose pages `ahead` makes resident as it fills: where it must grow it
// doubles, as appending would, and only the pages the moved elements take
// come resident at once, the rest a stretch at a time as they are written.
template <class T, class A>
void append_ahead(std::vector<T, A>& v, std::size_t extra, ResidentAhead& ahead) {
  if (v.size() + extra > v.capacity()) {
    std::vector<T, A> grown(v.get_allocator());
    grown.reserve(std::max(2 * v.capacity(), v.size() + extra));
    make_resident(grown.data(), v.size() * sizeof(T));
    grown.insert(grown.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
    v.swap(grown);
  }
  // An array new to `ahead` (first seen, or regrown) is told first what it
  // holds, not what is about to be appended: those elements come resident
  // with the rest rather than faulting page by page.
  ahead.fill(v.data(), v.size() * sizeof(T), v.capacity() * sizeof(T));
  ahead.fill(v.data(), (v.size() + extra) * sizeof(T), v.capacity() * sizeof(T));
}

// `v` holding `n` copies of `value`, its old contents dropped first, so that
// a vector that must grow never holds the old and the new array at once, and
// the new one's pages come resident in one go.
template <class T, class A>
void assign_resident(std::vector<T, A>& v, std::size_t n, const T& value) {
  if (v.capacity() < n) {
    v.clear();
    v.shrink_to_fit();
  }
  v.clear();
  reserve_resident(v, n);
  v.assign(n, value);
}

}  // namespace tavrendol::base
