/*
 * Makes a stamp that keeps another stamp's rev and digest but carries a new provenance.
 */
#include "store/stamp/stamp.hpp"

namespace tavrendol::store::stamp {

Stamp Stamp::from(const Stamp& stamp, std::string name, std::string author, std::vector<std::string> tags) {
  // The provenance copies the stamp's rev, so its line() names the revision the stamp holds.
  return Stamp{
      .provenance = Provenance{std::move(name), std::move(author), std::move(tags), stamp.rev},
      .rev = stamp.rev,
      .digest = stamp.digest,
  };
}

}  // namespace tavrendol::store::stamp
