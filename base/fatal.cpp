/*
 * Prints a single "fatal:" line to standard error, then flushes it so the line is out before abort
 * ends the process.
 */
#include "base/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace tavrendol::base {

void fatal(std::string_view message) noexcept {
  std::fprintf(stderr, "fatal: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

void unreachable(std::string_view what) noexcept {
  std::fprintf(stderr, "fatal: internal error: entered unreachable code: %.*s\n",
               static_cast<int>(what.size()), what.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace tavrendol::base
