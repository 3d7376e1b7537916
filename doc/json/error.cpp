/*
 * Formats a reading error as its message followed by its line and column.
 */
#include "doc/json/error.hpp"

#include <fmt/format.h>

namespace tavrendol::doc::json {

std::string Error::text() const { return fmt::format("{} at line {} column {}", message, line, column); }

}  // namespace tavrendol::doc::json
