#pragma once
// Fatal errors: states the engine cannot continue from. The message is printed
// to standard error and the process aborts.

#include <string_view>

namespace tavrendol::base {

[[noreturn]] void fatal(std::string_view message) noexcept;

// For states that cannot happen; prints
// "internal error: entered unreachable code: {what}".
[[noreturn]] void unreachable(std::string_view what) noexcept;

}  // namespace tavrendol::base
