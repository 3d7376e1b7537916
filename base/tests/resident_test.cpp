#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "base/resident.hpp"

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

}  // namespace resident_cases
}  // namespace tavrendol::base
