/*
 * Builds the two lines an export prints from a provenance's rev, name, author and tags.
 */
#include "store/stamp/provenance.hpp"

#include <fmt/format.h>

namespace tavrendol::store::stamp {

std::string Provenance::line() const { return fmt::format("Rev {} of {}", rev, name); }

std::string Provenance::detail() const {
  std::string d = fmt::format("Exported by {}", author);
  if (tags.empty()) return d;
  // The join puts a closing quote, comma and opening quote between tags, and the outer quotes
  // close the run, so tags a and b give “a”, “b”.
  return fmt::format("{} — “{}”", d, fmt::join(tags, "”, “"));
}

}  // namespace tavrendol::store::stamp
