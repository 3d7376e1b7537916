#pragma once
// Wall times of the history: the system clock in milliseconds since the Unix
// epoch, and dates worded in a time zone.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrendol::store::history {

// The last wall time the date formatter represents (in year 9999).
inline constexpr std::uint64_t LAST_WORDED_WALL_TIME = 253'402'207'200'000;

// The history's date form: "2026-12-11 01:23".
inline constexpr std::string_view DATE_FORMAT = "%Y-%m-%d %H:%M";

// The zones a wall time is worded in: offset zero, or the system's local
// zone as the C library finds it (TZ, else the system configuration, else
// offset zero).
enum class Zone : std::uint8_t { Utc, Local };

// Milliseconds since the Unix epoch from the system clock; 0 when the system
// time is before the epoch.
std::uint64_t now();

// The wall time as "%Y-%m-%d %H:%M" in the local zone, or empty.
std::string written_at(std::uint64_t wall_time);

// The wall time worded with a strftime format in the zone; empty past
// LAST_WORDED_WALL_TIME or when the zone cannot place it.
std::string written_as(std::uint64_t wall_time, Zone zone, std::string_view format);

}  // namespace tavrendol::store::history
