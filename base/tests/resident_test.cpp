#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "base/large_pages.hpp"
#include "base/resident.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tavrendol::base {
namespace resident_cases {

// Sizes on both sides of the threshold, so that the pages are asked for in
// some cases and left alone in others.
constexpr std::size_t SMALL = 100;
constexpr std::size_t LARGE = 3 * RESIDENT_FROM / sizeof(std::uint32_t) + 17;

TEST(Resident, MakingPagesResidentKeepsWhatTheyHold) {
  for (std::size_t n : {SMALL, LARGE}) {
    std::vector<std::uint32_t> v(n);
    std::iota(v.begin(), v.end(), 7u);
    // An unaligned range in the middle, whose end pages are shared with the
    // parts of the array left outside it.
    make_resident(v.data() + 3, (n - 5) * sizeof(std::uint32_t));
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(v[i], 7u + i) << "n " << n << " at " << i;
  }
}

TEST(Resident, AssigningGivesExactlyTheCopiesAskedFor) {
  struct Case {
    std::size_t before;
    std::size_t capacity;
    std::size_t after;
  };
  const Case cases[] = {
      {0, 0, SMALL},         {0, 0, LARGE},         {SMALL, SMALL, LARGE}, {LARGE, LARGE, SMALL},
      {LARGE, LARGE, LARGE}, {SMALL, LARGE, LARGE}, {LARGE, LARGE, 0},     {SMALL, LARGE, SMALL + 1},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> v;
    v.reserve(c.capacity);
    v.assign(c.before, 0xAAAAAAAAu);
    assign_resident(v, c.after, 0x12345678u);
    EXPECT_EQ(v, std::vector<std::uint32_t>(c.after, 0x12345678u)) << c.before << " → " << c.after;
  }
}

TEST(Resident, ReservingKeepsTheElementsAndMakesRoom) {
  for (std::size_t n : {SMALL, LARGE}) {
    std::vector<std::uint32_t> v{1, 2, 3};
    reserve_resident(v, n);
    EXPECT_EQ(v, (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_GE(v.capacity(), n);
    // The room is usable without moving the array.
    const std::uint32_t* data = v.data();
    v.resize(n, 9u);
    EXPECT_EQ(v.data(), data);
    EXPECT_EQ(v.back(), 9u);
  }
}

// Growing for appends keeps the elements, leaves a vector with room alone,
// and otherwise at least doubles, so that appending stays linear.
TEST(Resident, GrowingForAppendsDoublesOnlyWhereRoomLacks) {
  struct Case {
    std::size_t size;
    std::size_t capacity;
    std::size_t extra;
    std::size_t least_capacity;  // afterwards
    bool moves;
  };
  const Case cases[] = {
      {0, 0, 40, 40, true},
      {3, 40, 37, 40, false},
      {3, 40, 38, 80, true},
      {LARGE, LARGE, 1, 2 * LARGE, true},
      {SMALL, SMALL, LARGE, SMALL + LARGE, true},
      {LARGE, 2 * LARGE, LARGE, 2 * LARGE, false},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> v;
    v.reserve(c.capacity);
    v.resize(c.size);
    std::iota(v.begin(), v.end(), 1u);
    const std::uint32_t* data = v.data();
    const std::size_t before = v.capacity();
    grow_resident(v, c.extra);
    EXPECT_GE(v.capacity(), c.least_capacity) << c.size << " + " << c.extra;
    EXPECT_EQ(v.data() != data, c.moves) << c.size << " + " << c.extra;
    if (!c.moves) {
      EXPECT_EQ(v.capacity(), before);
    }
    ASSERT_EQ(v.size(), c.size);
    for (std::size_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], 1u + i);
  }
}

// Appending through append_ahead gives the same elements as appending
// alone, whatever the steps and wherever the vector must grow.
TEST(Resident, AppendingAheadKeepsWhatPlainAppendingKeeps) {
  struct Case {
    std::size_t reserved;
    std::size_t step;  // elements per append; 0: a pseudo-random step
    std::size_t total;
  };
  const Case cases[] = {
      {0, 1, SMALL},           {0, 1, 2 * LARGE},    {SMALL, 7, LARGE}, {LARGE, 1, LARGE},
      {0, 0, 4 * LARGE},       {3 * LARGE, 0, LARGE}, {0, LARGE, 3 * LARGE},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> ahead_v;
    std::vector<std::uint32_t> plain;
    ahead_v.reserve(c.reserved);
    ResidentAhead ahead;
    std::uint32_t seed = 12345;
    std::uint32_t next = 0;
    while (plain.size() < c.total) {
      seed = seed * 1103515245u + 12345u;
      const std::size_t step = c.step != 0 ? c.step : 1 + (seed >> 16) % 5000;
      append_ahead(ahead_v, step, ahead);
      ASSERT_GE(ahead_v.capacity(), ahead_v.size() + step);
      for (std::size_t i = 0; i < step; ++i, ++next) {
        ahead_v.push_back(next * 2654435761u);
        plain.push_back(next * 2654435761u);
      }
    }
    ASSERT_EQ(ahead_v, plain) << "reserved " << c.reserved << " step " << c.step;
  }
}

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
// A fresh private mapping large enough to hold `span` bytes from a large
// page boundary on, none of it resident yet; unmapped when it goes.
struct FreshSpan {
  explicit FreshSpan(std::size_t span)
      : bytes(span + LARGE_PAGE),
        mapped(mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {}
  ~FreshSpan() {
    if (mapped != MAP_FAILED) munmap(mapped, bytes);
  }
  FreshSpan(const FreshSpan&) = delete;
  FreshSpan& operator=(const FreshSpan&) = delete;
  unsigned char* aligned() const {
    return reinterpret_cast<unsigned char*>(page_ceil(reinterpret_cast<std::uintptr_t>(mapped), LARGE_PAGE));
  }
  std::size_t bytes;
  void* mapped;
};

// A buffer filled from its start has its pages made resident through the
// large page after the one the writes reached, never further, and a buffer
// with less room than a stretch is left alone.
TEST(Resident, ResidentAheadStaysAStretchAheadOfTheWrites) {
  const std::size_t page = small_page();
  constexpr std::size_t SPAN = 8 * LARGE_PAGE;
  const FreshSpan fresh(SPAN);
  ASSERT_NE(fresh.mapped, MAP_FAILED);
  unsigned char* aligned = fresh.aligned();
  std::vector<unsigned char> resident(SPAN / page);
  auto resident_pages = [&] {
    EXPECT_EQ(mincore(aligned, SPAN, resident.data()), 0);
    std::size_t last = 0;  // one past the last resident page
    for (std::size_t p = 0; p < resident.size(); ++p)
      if ((resident[p] & 1) != 0) last = p + 1;
    return last;
  };

  ResidentAhead small;
  small.fill(aligned, 0, ResidentAhead::STRETCH - 1);
  EXPECT_EQ(resident_pages(), 0u) << "a buffer smaller than a stretch";

  ResidentAhead ahead;
  // Fills at the start, within a large page, across a boundary, several
  // large pages on and at the end of the room, which stops short of the
  // mapping's last large page.
  const std::size_t room = SPAN - LARGE_PAGE - 3 * page;
  const std::size_t fills[] = {0, 100, LARGE_PAGE + 5, 3 * LARGE_PAGE - 1, 5 * LARGE_PAGE, room};
  std::size_t written = 0;
  // A kernel that cannot populate leaves every page to fault in later:
  // nothing is resident after the first fill, before any write.
  bool populates = true;
  for (const std::size_t filled : fills) {
    ahead.fill(aligned, filled, room);
    if (filled == 0) populates = resident_pages() != 0;
    // What is written is then written, so the pages below it count too.
    for (; written < filled; written += page) aligned[written] = 1;
    // At least the whole large page the writes reached, at most the one
    // after it too.
    const std::size_t least = std::min(page_floor(filled, LARGE_PAGE) + LARGE_PAGE, room);
    const std::size_t most = std::min(page_floor(filled, LARGE_PAGE) + 2 * LARGE_PAGE, room);
    const std::size_t last = resident_pages();
    EXPECT_LE(last, page_ceil(most, page) / page) << "filled " << filled;
    if (populates) EXPECT_GE(last, least / page) << "filled " << filled;
  }
}

// Appending many elements at once, into an array that must grow to take
// them or that the helper has not seen before, makes their pages resident
// before they are written, up to the last of them.
TEST(Resident, AppendingManyAheadMakesTheirPagesResident) {
  const std::size_t page = small_page();
  struct Case {
    const char* name;
    std::size_t held;      // elements already in the array
    std::size_t reserved;  // room reserved before, 0: none
    std::size_t extra;     // elements about to be appended
  };
  const std::size_t many = 3 * LARGE_PAGE / sizeof(std::uint32_t) + 1000;
  const Case cases[] = {
      {"growing from one element", 1, 0, many},
      {"growing from many", 2 * RESIDENT_FROM / sizeof(std::uint32_t), 0, many},
      {"reserved, first seen", 0, 2 * many, many},
      {"room a little short of a stretch", 0, many, many},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> v(c.held, 9u);
    if (c.reserved != 0) v.reserve(c.reserved);
    ResidentAhead ahead;
    append_ahead(v, c.extra, ahead);
    // The whole pages between what the array holds and its last element
    // about to be appended.
    const auto begin = page_ceil(reinterpret_cast<std::uintptr_t>(v.data() + v.size()), page);
    const auto end = page_floor(reinterpret_cast<std::uintptr_t>(v.data() + v.size() + c.extra), page);
    ASSERT_LT(begin, end) << c.name;
    std::vector<unsigned char> resident((end - begin) / page);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()), 0) << c.name;
    // A kernel that cannot populate leaves every page to fault in later.
    if ((resident.back() & 1) == 0 && (resident.front() & 1) == 0) {
      std::vector<unsigned char> probe(1);
      make_resident(reinterpret_cast<void*>(begin), RESIDENT_FROM);
      ASSERT_EQ(mincore(reinterpret_cast<void*>(begin), page, probe.data()), 0);
      if ((probe[0] & 1) == 0) GTEST_SKIP() << "the system does not populate pages";
    }
    for (std::size_t p = 0; p < resident.size(); ++p)
      ASSERT_NE(resident[p] & 1, 0) << c.name << ": small page " << p << " of " << resident.size();
    const std::vector<std::uint32_t> kept(c.held, 9u);
    ASSERT_TRUE(std::equal(kept.begin(), kept.end(), v.begin(), v.end())) << c.name;
  }
}

// A range that spans whole large pages and ends partway into small ones
// makes resident just the small pages it reaches: those inside as large
// pages may be, but none beyond either end.
TEST(Resident, MakesResidentOnlyThePagesOfTheRange) {
  // mincore tells one page of the system's size per entry, whatever that size is.
  const std::size_t page = small_page();
  constexpr std::size_t SPAN = 4 * LARGE_PAGE;
  const FreshSpan fresh(SPAN);
  ASSERT_NE(fresh.mapped, MAP_FAILED);
  unsigned char* aligned = fresh.aligned();
  const std::size_t from = LARGE_PAGE / 2 + 100;
  const std::size_t to = 3 * LARGE_PAGE + LARGE_PAGE / 2 - 100;
  make_resident(aligned + from, to - from);
  std::vector<unsigned char> resident(SPAN / page);
  ASSERT_EQ(mincore(aligned, SPAN, resident.data()), 0);
  const std::size_t first = from / page;
  const std::size_t last = (to - 1) / page;
  // A kernel that cannot populate leaves every page to fault in later.
  const bool populated = (resident[first] & 1) != 0;
  for (std::size_t page = 0; page < resident.size(); ++page) {
    const bool inside = page >= first && page <= last;
    EXPECT_EQ((resident[page] & 1) != 0, inside && populated) << "small page " << page;
  }
}
#endif

}  // namespace resident_cases
}  // namespace tavrendol::base
