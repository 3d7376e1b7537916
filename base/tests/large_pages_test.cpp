#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "base/large_pages.hpp"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tavrendol::base {
namespace large_pages_cases {

// Every byte of a mapped block is usable and the block starts on a large
// page, whatever its size against the page size.
TEST(LargePages, MappedBlocksAreAlignedAndWhole) {
  for (const std::size_t bytes : {LARGE_FROM, LARGE_PAGE + 1, LARGE_PAGE + 4095, 3 * LARGE_PAGE + 4097}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<unsigned char*>(map_large(bytes));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % LARGE_PAGE, 0u);
    std::memset(block, 0xA5, bytes);
    EXPECT_EQ(block[0], 0xA5);
    EXPECT_EQ(block[bytes / 2], 0xA5);
    EXPECT_EQ(block[bytes - 1], 0xA5);
    unmap_large(block, bytes);
  }
}

#if defined(__linux__)
// A block maps no more than the small pages its bytes reach: a block that
// ends short of a large page holds nothing past its last small page, where
// a whole large page would be resident once touched.
TEST(LargePages, BlocksMapNothingPastTheirLastSmallPage) {
  // mincore asks about whole pages of the system's own size.
  const std::size_t small = small_page();
  for (const std::size_t bytes : {LARGE_PAGE, LARGE_PAGE + 1, LARGE_PAGE + 3 * small, 2 * LARGE_PAGE - small}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<unsigned char*>(map_large(bytes));
    const std::size_t last = page_ceil(bytes, small);
    unsigned char resident = 0;
    EXPECT_EQ(mincore(block + last - small, small, &resident), 0);
    EXPECT_EQ(mincore(block + last, small, &resident), -1) << "mapped past the block's last small page";
    unmap_large(block, bytes);
  }
}
#endif

// A vector that grows from the heap into mapped blocks and shrinks back keeps
// its elements at every step.
TEST(LargePages, VectorsKeepTheirElementsAcrossTheThreshold) {
  constexpr std::uint32_t COUNT = 3 * LARGE_PAGE / sizeof(std::uint32_t) + 7;
  LargeVector<std::uint32_t> grown;
  for (std::uint32_t i = 0; i < COUNT; ++i) grown.push_back(i * 2654435761u);
  LargeVector<std::uint32_t> copy = grown;
  ASSERT_EQ(copy.size(), COUNT);
  for (std::uint32_t i = 0; i < COUNT; i += 4093) ASSERT_EQ(copy[i], i * 2654435761u);
  EXPECT_EQ(copy.back(), (COUNT - 1) * 2654435761u);
  copy.resize(100);
  copy.shrink_to_fit();
  EXPECT_EQ(copy[99], 99u * 2654435761u);
  copy.assign(COUNT, 7u);
  EXPECT_EQ(copy.back(), 7u);
}

}  // namespace large_pages_cases
}  // namespace tavrendol::base
