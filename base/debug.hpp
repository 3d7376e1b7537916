#pragma once
// Debug forms: the texts that diagnostics and a few user-facing lines print
// for values (quoted strings, durations, optional values).

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavrendol::base {

// A string in double quotes with \t, \r, \n, \\ and \" escaped, and every other
// control character, NUL included, as \u{hex}: "a\"b", "b\u{0}".
std::string debug_string(std::string_view text);

// A duration with the largest unit of s, ms, µs and ns in which it is at
// least 1, its fraction with as many digits as it needs: 0ns, 16ms, 1.5s,
// 1.5µs.
std::string debug_string(std::chrono::nanoseconds duration);

// None, or Some(…) around the debug form of the value.
template <class T>
std::string debug_string(const std::optional<T>& value) {
  if (!value) return "None";
  return "Some(" + debug_string(*value) + ")";
}

// Lowercase hexadecimal, two digits a byte.
std::string to_hex(std::span<const std::uint8_t> bytes);

}  // namespace tavrendol::base
