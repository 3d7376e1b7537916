#include "store/history/row.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>

namespace tavrendol::store::history {

namespace {

struct Unit {
  std::uint64_t seconds;
  std::string_view one;
  std::string_view many;
};

// Largest first. A month and a year are the averages the wording has always
// used, not calendar lengths.
constexpr std::array<Unit, 7> UNITS{{
    {31'536'036, "year", "years"},
    {2'628'003, "month", "months"},
    {604'800, "week", "weeks"},
    {86'400, "day", "days"},
    {3'600, "hour", "hours"},
    {60, "minute", "minutes"},
    {1, "second", "seconds"},
}};

}  // namespace

std::string Row::since(std::uint64_t now) const {
  if (!written || now < written->wall_time) return {};
  const std::uint64_t age = now - written->wall_time;
  for (const Unit& unit : UNITS) {
    const std::uint64_t length = unit.seconds * 1000;
    if (age < length) continue;
    const std::uint64_t n = age / length;
    return fmt::format("{} {} ago", n, n == 1 ? unit.one : unit.many);
  }
  return "now";
}

}  // namespace tavrendol::store::history
