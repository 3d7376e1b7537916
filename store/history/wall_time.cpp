#include "store/history/wall_time.hpp"

#include <ctime>

namespace tavrendol::store::history {

std::uint64_t now() {
  timespec ts{};
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0 || ts.tv_sec < 0) return 0;
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000;
}

std::string written_at(std::uint64_t wall_time) { return written_as(wall_time, Zone::Local, DATE_FORMAT); }

std::string written_as(std::uint64_t wall_time, Zone zone, std::string_view format) {
  if (wall_time > LAST_WORDED_WALL_TIME) return {};
  // Only whole seconds reach the formats the history uses; the milliseconds
  // never round a minute up.
  const auto seconds = static_cast<std::time_t>(wall_time / 1000);
  std::tm parts{};
  if (zone == Zone::Local) {
    // localtime_r, unlike localtime, is not required to read TZ again.
    tzset();
    if (localtime_r(&seconds, &parts) == nullptr) return {};
  } else if (gmtime_r(&seconds, &parts) == nullptr) {
    return {};
  }
  const std::string pattern(format);
  // strftime answers 0 both for an output that does not fit and for an empty
  // one: grow a few times, then take the empty answer as the real one.
  std::string out(64, '\0');
  for (int attempt = 0; attempt < 6; ++attempt) {
    const std::size_t n = std::strftime(out.data(), out.size(), pattern.c_str(), &parts);
    if (n != 0) {
      out.resize(n);
      return out;
    }
    out.resize(out.size() * 4);
  }
  return {};
}

}  // namespace tavrendol::store::history
