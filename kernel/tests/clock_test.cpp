/*
 * Checks duration_of, which folds a seconds count and a nanoseconds count into one Duration,
 * against a table of inputs and the Duration each must give.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "kernel/clock.hpp"

namespace tavrendol::kernel {
namespace clock_cases {

TEST(Clock, TickDurationsSaturateInsteadOfWrapping) {
  constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();
  constexpr std::uint32_t U32_MAX = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    std::uint64_t secs;
    std::uint32_t nanos;
    Duration expected;
  };
  // Expected values count nanoseconds: 3 s and 250'000'000 ns give 3'250'000'000. Every row from
  // 9'223'372'036 s 854'775'807 ns up expects Duration::max() rather than a wrapped value.
  const Case cases[] = {
      {0, 0, Duration{0}},
      {3, 250'000'000, Duration{3'250'000'000}},
      {0, U32_MAX, Duration{U32_MAX}},  // nanoseconds past a second still count
      {9'223'372'036, 854'775'807, Duration::max()},
      {9'223'372'036, 854'775'808, Duration::max()},
      {9'223'372'037, 0, Duration::max()},
      {U64_MAX, U32_MAX, Duration::max()},
  };
  // The streamed seconds and nanoseconds name the row that failed.
  for (const Case& k : cases) EXPECT_EQ(duration_of(k.secs, k.nanos), k.expected) << k.secs << " s " << k.nanos;
}

}  // namespace
}  // namespace tavrendol::kernel
