/*
 * Words the refusal of a text whose format version exceeds VERSION, naming both numbers.
 */
#include "doc/unsupported_version.hpp"

#include <fmt/format.h>

#include "doc/document.hpp"

namespace tavrendol::doc {

std::string UnsupportedVersion::message() const {
  return fmt::format("document format version {} is newer than this build reads (up to {})", version, VERSION);
}

}  // namespace tavrendol::doc
