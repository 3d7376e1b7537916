#include <gtest/gtest.h>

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

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
// A range that spans whole large pages and ends partway into small ones
// makes resident just the small pages it reaches: those inside as large
// pages may be, but none beyond either end.
TEST(Resident, MakesResidentOnlyThePagesOfTheRange) {
  // mincore tells one page of the system's size per entry, whatever that size is.
  const std::size_t page = small_page();
  constexpr std::size_t SPAN = 4 * LARGE_PAGE;
  // A fresh mapping large enough to hold an aligned span of large pages.
  auto* mapped = static_cast<unsigned char*>(
      mmap(nullptr, SPAN + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(mapped, MAP_FAILED);
  auto* aligned = reinterpret_cast<unsigned char*>(page_ceil(reinterpret_cast<std::uintptr_t>(mapped), LARGE_PAGE));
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
  munmap(mapped, SPAN + LARGE_PAGE);
}
#endif

}  // namespace resident_cases
}  // namespace tavrendol::base
