#pragma once
// Why reading or writing a revision copy failed.

#include <cstdint>
#include <string>
#include <variant>

#include "doc/json/error.hpp"
#include "store/assets/asset_fault.hpp"
#include "store/record/digest.hpp"
#include "store/storage/io_error.hpp"

namespace tavrendol::store::revs {

namespace rev_fault {
// Nothing was ever put for the revision; `names` is where it would be.
struct NeverWritten {
  std::uint64_t rev = 0;
  std::string names;
  friend bool operator==(const NeverWritten&, const NeverWritten&) = default;
};
// The copy could not be fetched or does not decompress.
struct Unreadable {
  std::uint64_t rev = 0;
  storage::IoError error;
  friend bool operator==(const Unreadable&, const Unreadable&) = default;
};
// The copy decompresses to a text that is not a document this build reads.
struct NotADocument {
  std::uint64_t rev = 0;
  doc::json::Error error;
  friend bool operator==(const NotADocument&, const NotADocument&) = default;
};
struct HashMismatch {
  std::uint64_t rev = 0;
  record::Digest expected;
  record::Digest actual;
  friend bool operator==(const HashMismatch&, const HashMismatch&) = default;
};
// Artwork the document places could not be attached.
struct ArtworkFault {
  assets::AssetFault fault;
  friend bool operator==(const ArtworkFault&, const ArtworkFault&) = default;
};
struct WriteFailed {
  std::uint64_t rev = 0;
  storage::IoError error;
  friend bool operator==(const WriteFailed&, const WriteFailed&) = default;
};
}  // namespace rev_fault

using RevFault = std::variant<rev_fault::NeverWritten, rev_fault::Unreadable, rev_fault::NotADocument,
                              rev_fault::HashMismatch, rev_fault::ArtworkFault, rev_fault::WriteFailed>;

// "rev 5 was never written to revs/000005.json.gz of scale.tvd", …
std::string message(const RevFault& fault);

}  // namespace tavrendol::store::revs
