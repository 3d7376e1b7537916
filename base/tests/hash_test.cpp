/*
 * Checks the BLAKE3 and SipHash-1-3 helpers against fixed expected outputs, and checks that
 * feeding the input in pieces, or as little-endian integers, gives the same result as feeding it
 * whole.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "base/blake3.hpp"
#include "base/debug.hpp"
#include "base/siphash.hpp"

namespace tavrendol::base {
namespace hash_cases {

TEST(Blake3, KnownDigests) {
  EXPECT_EQ(to_hex(blake3(std::string_view())), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
  EXPECT_EQ(to_hex(blake3(std::string_view("tavrendol.manifest.v1"))),
            "82d3dd734b507b5f48166074b1ab6196426800b91ad5787c46c880998420b7e1");
}

TEST(Blake3, IncrementalEqualsOneShotAcrossChunkBoundaries) {
  std::vector<std::uint8_t> data(5000);
  // The values wrap at 256 because the elements are bytes, so the input repeats 0 to 255.
  std::iota(data.begin(), data.end(), 0);
  Blake3 h;
  // The pieces are 1, 1023 and 3976 bytes, so the second write ends exactly at offset 1024, which
  // is one BLAKE3 chunk.
  h.update(std::span(data).first(1)).update(std::span(data).subspan(1, 1023)).update(std::span(data).subspan(1024));
  EXPECT_EQ(h.finalize(), blake3(data));
}

// Reference values: CPython 3.11 with PYTHONHASHSEED=0 hashes bytes with
// SipHash-1-3 under zero keys.
TEST(SipHash13, MatchesReferenceWithZeroKeys) {
  std::string range64;
  // 64 bytes, 0 to 63, which is several 8-byte blocks.
  for (int i = 0; i < 64; ++i) range64.push_back(static_cast<char>(i));
  struct Case {
    std::string input;
    std::uint64_t expected;
  } cases[] = {
      {"a", 4644417185603328019ULL},
      {"abc", 13851880170939887858ULL},
      {"0123456", 9298437322660316025ULL},
      {"01234567", 15725952933250624710ULL},
      {"tavrendol", 2860021587979348550ULL},
      {range64, 8493894268803903686ULL},
  };
  // The streamed input names the failing case.
  for (const Case& c : cases) EXPECT_EQ(SipHasher13().write(c.input).finish(), c.expected) << c.input;
}

TEST(SipHash13, PiecewiseWritesAndLittleEndianIntegers) {
  EXPECT_EQ(SipHasher13().write("tav").write("rend").write("ol").finish(),
            SipHasher13().write("tavrendol").finish());
  // The integers are written low byte first, so 0x33323130, 0x3534 and 0x36 add up to the same
  // seven bytes as "0123456".
  EXPECT_EQ(SipHasher13().write_u32(0x33323130).write_u16(0x3534).write_u8(0x36).finish(),
            SipHasher13().write("0123456").finish());
  EXPECT_EQ(SipHasher13().write_u64(0x3736353433323130ULL).finish(), SipHasher13().write("01234567").finish());
}

}  // namespace
}  // namespace tavrendol::base
