#pragma once
// What an export is stamped with: the revision, the digest of its stored
// copy and, once the exporter completes it, its provenance.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/record/digest.hpp"
#include "store/stamp/provenance.hpp"

namespace tavrendol::store::stamp {

struct Stamp {
  std::optional<Provenance> provenance;
  std::uint64_t rev = 0;
  record::Digest digest;  // of the revision's stored copy

  // The stamp's rev and digest with the provenance (name, author, tags, the
  // stamp's rev); a provenance the stamp had is dropped.
  static Stamp from(const Stamp& stamp, std::string name, std::string author, std::vector<std::string> tags);

  friend bool operator==(const Stamp&, const Stamp&) = default;
};

}  // namespace tavrendol::store::stamp
