#pragma once
// A long run of floats for checking a number memo against the formatter it
// stands in for: most drawn from a small pool, so that they are met again
// after others took their slot, and one in four from all bit patterns (NaN,
// infinities and subnormals among them). The same run every time.

#include <bit>
#include <cstdint>
#include <vector>

namespace tavrendol::export_::testing {

inline std::vector<float> memo_run(std::size_t length = 2'000'000) {
  std::uint64_t seed = 0x9E3779B97F4A7C15u;
  auto next = [&seed] {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return static_cast<std::uint32_t>(seed >> 11);
  };
  std::vector<float> pool;
  for (int i = 0; i < 600; ++i) pool.push_back(static_cast<float>(next() % 100000) / 37.0f);
  std::vector<float> run;
  run.reserve(length);
  while (run.size() < length) {
    const std::uint32_t r = next();
    run.push_back(r % 4 == 0 ? std::bit_cast<float>(next()) : pool[r % pool.size()]);
  }
  return run;
}

}  // namespace tavrendol::export_::testing
