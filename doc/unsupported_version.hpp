#pragma once
// The refusal of a document text written by a newer build.

#include <cstdint>
#include <string>

namespace tavrendol::doc {

struct UnsupportedVersion {
  // The version the text carries, above VERSION.
  std::uint32_t version = 0;

  // "document format version {version} is newer than this build reads (up to 3)"
  std::string message() const;

  friend bool operator==(const UnsupportedVersion&, const UnsupportedVersion&) = default;
};

}  // namespace tavrendol::doc
